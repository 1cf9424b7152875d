#pragma once
#include <exception>
// The data module: the one connection to the data folder, one table component per data file,
// the values the whole program treats as current, and the shared access to the tables.
#include "core/Options.h"
#include "ui/DataSource.h"
#include "xbase/Connection.h"
#include "xbase/Query.h"
#include "xbase/Table.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class TData {
public:
    TData();
    ~TData();
    TData(const TData&) = delete;
    TData& operator=(const TData&) = delete;

    // ---- the connection: the data folder every table component and query lives in; names in
    // it are matched without regard to case.
    xbase::Connection AdsConnection;
    void Disconnect();
    void Connect(const std::string& folder);
    bool Connected() const { return connected_; }
    const std::string& ConnectionPath() const { return AdsConnection.path(); }

    // ---- table components, in component order. All start closed.
    xbase::Table tblCompany, tblUsers, tblBorrowers, tblInvestors, tblLoans, tblEncum, tblWpTable,
        tblProperties, tblWpDocs, tblNotes, tblShare, tblLookUp, tblLupAdj, tblLupFund, tblLupLStat,
        tblLupLType, tblLupAmort, tblServFile, tblChkHist, tblReports, tblCommerce, tblLupPStat,
        tblChkFile, tblUnApplied, tblBankTrust, tblTrust1, tblTrustDbf,
        tblTemp,  // no file of its own: windows point it at a work table
        tblVendors, tblIFund, tblWebQv, tblWebQvBor, tblWebQvBPm, tblWebQvInv, tblWebQvISt, tblWebQvPw,
        tblCrossP, tblCrossE, tblReferral, tblTBill, tblRptGen, tblWebQvIPm, tblWebQvIPo, tblTasks,
        tblAcctLink, tblTaud, tblInventory,
        tblPostUndo;  // the postings' undo records (servicing/PostingUndo opens its own cursors)

    // Data sources of the components that data-aware controls bind to, each giving its fields
    // the component's display formats and edit masks. srcReferral's controls do not start
    // editing by themselves.
    ui::DataSource srcCompany{tblCompany}, srcUsers{tblUsers}, srcBorrowers{tblBorrowers},
        srcInvestors{tblInvestors}, srcLoans{tblLoans}, srcEncum{tblEncum}, srcWpTable{tblWpTable},
        srcProperties{tblProperties}, srcWpdocs{tblWpDocs}, srcNotes{tblNotes}, srcShare{tblShare},
        srcLookUp{tblLookUp}, srcLupAdj{tblLupAdj}, srcLupFund{tblLupFund}, srcLupLStat{tblLupLStat},
        srcLupLType{tblLupLType}, srcLupAmort{tblLupAmort}, srcLupPStat{tblLupPStat}, srcServFile{tblServFile},
        srcChkHist{tblChkHist}, srcReports{tblReports}, srcCommerce{tblCommerce}, srcChkFile{tblChkFile},
        srcUnApplied{tblUnApplied}, srcBankTrust{tblBankTrust}, srcTrust1{tblTrust1}, srcTrustDbf{tblTrustDbf},
        srcVendors{tblVendors}, srcIFund{tblIFund}, srcCrossP{tblCrossP}, srcCrossE{tblCrossE},
        srcReferral{tblReferral}, srcTBill{tblTBill}, srcTasks{tblTasks}, srcAcctLink{tblAcctLink},
        srcTaud{tblTaud}, srcInventory{tblInventory};

    // The active borrowers, investors and vendors that the pick lists show, and a free query
    // whose statement the using window sets.
    xbase::Query qryActiveB, qryActiveI, qryActiveV, qTemp;
    static constexpr const char* qryActiveBText =
        "SELECT ACCOUNT, F_NAME, L_NAME FROM BORROWER WHERE INACTIVE = FALSE ORDER BY ACCOUNT";
    static constexpr const char* qryActiveIText =
        "SELECT INV_NUM, INV_NAME FROM INVESTOR WHERE INACTIVE = FALSE ORDER BY INV_NUM";
    static constexpr const char* qryActiveVText = "SELECT VEND_NUM, VEND_NAME FROM VENDOR ORDER BY VEND_NUM";

    // ---- current values
    std::string CompanyName;
    std::string CompanyTaxId;
    std::string CompanyAccount;   // the installation's customer code
    std::string TrustAccount;
    std::string CurAccount;
    std::string CurInvestor;
    std::string CurVendor;
    std::string UserName;
    int UserLevel = 0;
    bool ReadOnlyUser = false;
    std::string UserFolder;
    std::string ProductCode;
    bool InvestorDocs = false;
    bool AccountExportMode = false;
    bool VendorAdded = false;
    // Open flags of the single-instance windows.
    bool BorrowerEditorOpen = false;
    bool InvestorEditorOpen = false;
    bool PaymentWindowOpen = false;
    bool VendorWindowOpen = false;
    bool AdjustmentEditorOpen = false;
    bool TasksWindowOpen = false;
    // Set once the administrator was told that plain-text passwords of older data stay so until
    // the tables are updated.
    bool PlainPasswordNoticeShown = false;

    // The company's option strings: AdvancedOptions (COMPANY.DEF_PPP2) and AprFeeFlags
    // (COMPANY.DEF_PPP), each padded with blanks to 40 characters.
    core::OptionStrings Options;
    const std::string& AdvancedOptions() const { return Options.advancedOptions(); }
    const std::string& AprFeeFlags() const { return Options.aprFeeFlags(); }

    // ---- shared table access
    // Opens the table when no window holds it (read-only for a read-only user when the table is
    // protected) and counts one more user in every case. An open failure is shown, not raised;
    // the table then stays closed, and its next use raises an error naming its file.
    void AcquireTable(xbase::Table& table);
    // Counts one user less (never below 0); settles a pending edit (posted when modified, else
    // cancelled) and closes the table when the last user has gone.
    void ReleaseTable(xbase::Table& table);
    int UseCount(const xbase::Table& table) const;

    // Opens and closes once every table file of the module that exists and is not open; the first
    // one that cannot be opened is named in a message and the result is false.
    bool CheckTableLocks();
    // "2,COMPANY,USERS": how many table files of the module exist and their base names, in
    // component order; empty when none exists. Closes those tables and clears their use counts.
    std::string ListDataTables();
    // The base names of every table file of the module, whether or not it exists, in component order.
    std::vector<std::string> DataTableNames() const;

    // The index tag a component opens with; applied at once when the table is open.
    void SetIndexName(xbase::Table& table, std::string_view tag);
    std::string IndexName(const xbase::Table& table) const;

    // The base name of the next temporary merge document: "WPDOCUMENT_" + user when the documents
    // live in the program folder; otherwise user + "_" + the next value of COMPANY.DOC_CTR
    // (1 to 99, 99 followed by 1), skipping numbers whose document still lies in the documents folder.
    // A read-only user (COMPANY.DBF open read-only) gets the next free name, the counter unstored.
    std::string NextTempDocName();
    // LOAN.TOTFEES of the current loan row := the sum of its 41 fee fields; posted.
    void TotalFees();

    // ---- event handlers of the components
    void OnNewRecord(xbase::Table& table);
    void tblIFundNewRecord(xbase::Table& table);
    void tblEncumAfterInsert(xbase::Table& table);
    void tblCrossPnEAfterInsert(xbase::Table& table);
    // Gives the opened table's numeric fields their display formats and its date fields their
    // edit mask. Windows may hand their own tables to it under their component name.
    void onAfterOpen(xbase::Table& table, std::string_view componentName);
    // Stops keeping formats for a window's table that is going away.
    void ForgetTable(const xbase::Table& table);

    // The display pattern of a numeric field (empty for other fields), as the data-aware
    // controls show it: "##0.00000" share percentages, "##0.000" rates, "#######0" check and
    // ledger numbers and every field without decimals, "###,###,##0.00" other amounts.
    std::string DisplayFormat(const xbase::Table& table, std::string_view field) const;
    // "!99/99/0000;1;_" for a date field, else empty.
    std::string EditMask(const xbase::Table& table, std::string_view field) const;
    // What a data source over the table shows: the formats above, field by field.
    std::function<ui::FieldFormat(const xbase::FieldDef&)> FormatProvider(const xbase::Table& table) const;
    // The rule behind both: the pattern of a numeric field by its name and the name of the table
    // component it belongs to (SRVC_FEE is a rate only in a component whose name holds "SHARE").
    static std::string DisplayFormatFor(std::string_view componentName, std::string_view fieldName);
    // The same for a field of an opened table: a whole-number field (no decimals) is "#######0"
    // whatever its name.
    static std::string DisplayFormatFor(std::string_view componentName, const xbase::FieldDef& field);
    static constexpr const char* DateEditMask = "!99/99/0000;1;_";

    // The component's name ("tblCompany") and data file ("COMPANY.DBF"; empty for tblTemp).
    std::string ComponentName(const xbase::Table& table) const;
    std::string ComponentFile(const xbase::Table& table) const;
    // Every table component in component order.
    std::vector<xbase::Table*> Components() const;
    bool IsProtected(const xbase::Table& table) const;

    // Whether the switch file "debug.txt" lies in the data folder.
    bool DebugMode() const;

private:
    struct Component {
        Component(const char* n, xbase::Table* t, const char* f, const char* flt, bool prot)
            : name(n), table(t), file(f), filter(flt), isProtected(prot)
        {
        }
        const char* name;
        xbase::Table* table;
        const char* file;      // nullptr: no file of its own
        const char* filter;    // the filtered views of LOOKUP.DBF
        bool isProtected;      // opened read-only for read-only users
        int useCount = 0;
        std::string indexName;
    };
    Component* find(const xbase::Table& table);
    const Component* find(const xbase::Table& table) const;
    void DataCreate();
    void openComponent(Component& c);

    struct Formats {
        std::string component;
        std::map<std::string, std::string, std::less<>> display;  // by field name, upper case
        std::map<std::string, std::string, std::less<>> mask;
    };

    std::vector<Component> components_;
    std::map<const xbase::Table*, int> foreignCounts_;
    std::map<const xbase::Table*, Formats> formats_;
    bool connected_ = false;
};

// Acquires a table of the data module for a scope and gives it back also when the work in
// between fails (a failure to settle the edit at release is not raised out of clean-up).
class HeldTable {
public:
    HeldTable(TData& data, xbase::Table& table) : data_(data), table_(table) { data_.AcquireTable(table_); }
    ~HeldTable()
    {
        try {
            data_.ReleaseTable(table_);
        } catch (const std::exception&) {
        }
    }
    HeldTable(const HeldTable&) = delete;
    HeldTable& operator=(const HeldTable&) = delete;

private:
    TData& data_;
    xbase::Table& table_;
};

// The data module of the program (set while one exists).
extern TData* Data;

namespace core {
// The base name of temporary merge document n of a user: "A_11". The separator keeps the
// documents of users "A" and "A1" apart.
std::string TempDocumentName(std::string_view userName, int n);
// ".DOC" for the Word layouts (OptWordProcessor "7", "D" or "R"), ".FRM" for WordPerfect.
std::string TempDocumentExtension(char wordProcessor);
} // namespace core
