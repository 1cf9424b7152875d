#pragma once
// The merge-variable table WPTABLE.DBF: record n is merge variable n. The rows below say which
// record holds which variable; from them a new table gets its descriptions and the header files
// their field names. The writers address records by physical number only.
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace xbase {
class Table;
struct CreateOptions;
}

namespace core {

inline constexpr int MergeRecordCount = 1023;
inline constexpr std::string_view MergeTableFile = "WPTABLE.DBF";

// Where a row's value comes from.
// Figure: a value the writer computed for the record (MergeContext::figures), blank without one.
enum class MergeSource { Field, Fixed, Computation, Figure };

// One write of one record. Two alternative writes of a record are two rows.
struct MergeRow {
    int record = 0;
    std::string_view name;         // the merge field name of the header files
    std::string_view description;  // WPTABLE.FIELD_DESC
    MergeSource source = MergeSource::Fixed;
    std::string_view what;         // TABLE.FIELD, the fixed text, or the computation's name
    std::string_view form;         // "text", "fixed", "long date", ...
    std::string_view condition;    // empty: always written (core/MergeForms.h)
};

// The sections of rows, one table each, in the order the writers run them: the loan variables'
// seven sections, then the fee totals, the share, company and investor variables.
enum class MergeSection {
    Borrower,
    LoanTerms,
    ClosingCosts,
    NoteSale,
    Property,
    LegalAndLiens,
    NoteHolder,  // the note holder, the commercial data and the last loan and property values
    StepRates,
    Disclosure,  // the California disclosure scenarios, the impounds and the loan's own summary
    FeeTotals,
    InvestorShares,
    Company,
    Investor,
    ServicerBroker,  // the property's broker in place of the company (OptThirdPartyServicer)
    // The encumbrance slots: existing liens 1 to 4, remaining and expected liens 5 to 8, and the
    // mark of more liens than slots.
    LienSlot1,
    LienSlot2,
    LienSlot3,
    LienSlot4,
    LienSlot5,
    LienSlot6,
    LienSlot7,
    LienSlot8,
    LienAddendum,
    NoShareRows,
    Count
};
const std::vector<MergeRow>& MergeSectionRows(MergeSection section);
// Every row of every section, in section order.
const std::vector<MergeRow>& MergeRows();

// The rows' faults (unknown form or computation, record outside 1..1023, a bad or repeated
// name, two names for one record, a field missing from the layouts); empty when sound.
std::vector<std::string> CheckMergeRows(const std::vector<MergeRow>& rows);

// The header name and description of record n: "UNUSED_0123" and "(not used)" for a record no
// row names.
std::string MergeFieldName(int record);
std::string MergeFieldDescription(int record);

// The status text the writers show; the main window repaints it.
using MergeStatus = std::function<void(const std::string&)>;

// The status of a long writer: every text goes to show at once, the repaint (which lets the
// event loop run) at most every `every`, so the text stays current without a repaint per record.
MergeStatus ThrottledStatus(std::function<void(const std::string&)> show, std::function<void()> repaint,
                            std::chrono::milliseconds every = std::chrono::milliseconds(100));

// The value WriteMergeVariable stores: every "!" and double quote removed.
std::string MergeValueText(std::string_view value);
// WriteMergeVariable: "Writing record# n" in the status, "!" and '"' removed, stored in record n.
void WriteMergeVariable(xbase::Table& table, int number, std::string_view value, const MergeStatus& status = {});
// The plain setter of the other writers: the value as it comes.
void SetMergeValue(xbase::Table& table, int number, std::string_view value);
// Records 1 to 1023 emptied through WriteMergeVariable, in ascending order.
void ClearMergeVariables(xbase::Table& table, const MergeStatus& status = {});
// Every record emptied, first to last, without status text.
void BlankMergeTable(xbase::Table& table);

// The table's values, first record to last, without the field's padding blanks.
std::vector<std::string> MergeValues(xbase::Table& table);

// WPTABLE.DBF is marked Windows-1252 (code page mark 0x03), not OEM like the other tables: it
// holds nothing but the program's own text of the last preparation, rewritten every time, and
// the account import and the other writers hand it any Windows-1252 character, which the OEM
// code page would refuse. Readers go by the mark.
xbase::CreateOptions MergeTableOptions();
// Creates (or replaces) WPTABLE.DBF in folder with 1023 records carrying their descriptions.
void CreateMergeTable(const std::string& folder);
// A table holding fewer than 1023 records gets the missing ones at its end (description, empty
// value); no record moves. The table must be open. Returns the number of records added.
int ExtendMergeTable(xbase::Table& table);

// One preparation at a time per data folder: whoever fills the table for a document (the
// preparation window, the 851D and 856 documents, the account export and import, the Calyx
// Point import) holds this lock from the first value written until the data file is written, so
// two users' values never mix. It is the content lock of WPTABLE.DBF (docs/locking.md), held on a
// descriptor of its own: two windows of one program exclude each other as two programs do.
inline constexpr std::string_view MergeTableBusyText =
    "Another user is preparing a document (WPTABLE.DBF). Please try again.";
class MergeTableLock {
public:
    MergeTableLock() = default;
    ~MergeTableLock();
    MergeTableLock(const MergeTableLock&) = delete;
    MergeTableLock& operator=(const MergeTableLock&) = delete;

    // Waits up to `wait` for the lock of the data folder's WPTABLE.DBF; false when another
    // holds it still. Raises std::runtime_error naming the file when it cannot be opened.
    bool Acquire(const std::string& dataFolder, std::chrono::milliseconds wait = std::chrono::milliseconds(2000));
    void Release();
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace core
