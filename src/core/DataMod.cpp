/*
 * Gives the program shared, counted access to its data tables and works out how their fields are
 * shown. The constructor builds one registry, components_, which ties a table object to its file,
 * filter and protection. AcquireTable, ReleaseTable, CheckTableLocks and the listing methods work
 * through it. When a registered table opens, its listener calls onAfterOpen, which stores display
 * patterns and edit masks in formats_; the data sources read them from there each time they ask.
 * Connect has to run before tables are acquired, because openComponent resolves file names against
 * the connection's folder. An acquired table needs a matching release, or its count never returns
 * to zero and it stays open.
 */
#include "core/DataMod.h"
#include "core/SwitchFiles.h"

#include "core/DataFolder.h"
#include "core/Main.h"
#include "core/UserNames.h"
#include "ui/Prompt.h"

#include <QApplication>
#include <QCursor>

#include <algorithm>
#include <array>
#include <exception>

// Set by the first TData to be constructed and cleared by that same object's destructor, so a
// second module built meanwhile does not replace it.
TData* Data = nullptr;

namespace {

// Only the letters a to z change, whatever the locale; other bytes pass through untouched. Field
// and component names are compared in this form, so both sides of a comparison must be upper case.
std::string Upper(std::string_view text)
{
    std::string s(text);
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Cuts at the first dot: "BORROWER.DBF" gives "BORROWER". A name without a dot is kept whole,
// because find then returns npos and substr takes everything.
std::string BaseNameOf(std::string_view file)
{
    return Upper(file.substr(0, file.find('.')));
}

bool IsNumeric(xbase::FieldType t)
{
    return t == xbase::FieldType::Numeric || t == xbase::FieldType::Float;
}

// The hourglass while a walk over the tables runs.
class BusyCursor {
public:
    BusyCursor()
    {
        // Qt keeps override cursors on a stack, so each set needs exactly one restore; tying the
        // pair to a scope keeps them matched on early returns and exceptions. Without an
        // application object both halves do nothing.
        if (qApp)
            QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~BusyCursor()
    {
        if (qApp)
            QApplication::restoreOverrideCursor();
    }
};

// The columns that TotalFees adds up. The size has to match the list: a larger number would still
// compile and leave null pointers at the end, which the loop would pass on as field names.
constexpr std::array<const char*, 41> kFeeFields = {
    "TOTPOINTS",  "PROC_FEE",   "DOC_PREP",   "APP_FEE",    "ESCROW",     "TITLE",      "NOTORY",
    "RECORDING",  "CR_REPORT",  "OTHER_FEES", "ODD_DAYS",   "TAX_SERV",   "CREDIT_INS", "HAZARD_INS",
    "PROP_TAXES", "VA_FUNDING", "BENE_STAT",  "MOR_RESERV", "RECON",      "OTHER_OUT",  "LENDORIG",
    "LENDDISC",   "LENDINSP",   "UNDERWRITE", "WIREFEE",    "HAZ_RESERV", "PRO_RESERV", "OTHER_RES",
    "OTHER_TIT",  "CITY_TAX",   "PEST_INSP",  "OTHER_FEE2", "OTHER_FEE3", "OTHER_FEE4", "OTHER_FEE5",
    "PIA_OTH1",   "PIA_OTH2",   "PIA_OTH3",   "OTHER_TI2",  "OTHER_TI3",  "OTHER_TI4",
};

// Fields shown with three decimals by DisplayFormatFor, matched by whole name in upper case.
// SRVC_FEE is listed although it counts as a rate only in some components; the exception is made
// there.
constexpr std::array<const char*, 38> kRateFields = {
    "RATE",       "NOTESEL_Y",  "APR",        "NOTEH_RATE", "POINTS",     "POINTPCT",   "DEF_RATE",
    "ORIG_RATE",  "CD_RATE",    "DEF_AMT_RT", "DEF_INT_RT", "DEF_ARM_RT", "DEF_ARM_MX", "DEF_OPT_RT",
    "DEF_OPT_IN", "DEF_OPT_MX", "DRE_AMT_RT", "DRE_INT_RT", "DRE_ARM_RT", "DRE_ARM_MX", "DRE_OPT_RT",
    "DRE_OPT_IN", "DRE_OPT_MX", "LATE_PRC",   "SRVC_FEE",   "STEP1RATE",  "STEP2RATE",  "STEP3RATE",
    "STEP4RATE",  "YR_1",       "YR_2",       "YR_3",       "YR_5",       "YR_10",      "YR_20",
    "YR_30",      "DEFRATE",    "ADJ_MARGIN",
};

} // namespace

// The steps build on each other: the registry is filled first, then the listeners are attached by
// walking it, then the data sources get their format providers. The registry points at members of
// this object, which is why the class cannot be copied. It is not resized afterwards, so pointers
// returned by find stay valid for the life of the module.
TData::TData() : qryActiveB(AdsConnection), qryActiveI(AdsConnection), qryActiveV(AdsConnection), qTemp(AdsConnection)
{
    qryActiveB.setSql(qryActiveBText);
    qryActiveI.setSql(qryActiveIText);
    qryActiveV.setSql(qryActiveVText);
    // Component order matters: the table list and the lock test walk it.
    components_ = {
        {"tblCompany", &tblCompany, "COMPANY.DBF", nullptr, true},
        {"tblUsers", &tblUsers, "USERS.DBF", nullptr, false},
        {"tblBorrowers", &tblBorrowers, "BORROWER.DBF", nullptr, true},
        {"tblInvestors", &tblInvestors, "INVESTOR.DBF", nullptr, true},
        {"tblLoans", &tblLoans, "LOAN.DBF", nullptr, true},
        {"tblEncum", &tblEncum, "ENCUMBER.DBF", nullptr, true},
        {"tblWpTable", &tblWpTable, "WPTABLE.DBF", nullptr, false},
        {"tblProperties", &tblProperties, "PROPERTY.DBF", nullptr, true},
        {"tblWpDocs", &tblWpDocs, "WPDOCS.DBF", nullptr, true},
        {"tblNotes", &tblNotes, "NOTES.DBF", nullptr, false},
        {"tblShare", &tblShare, "SHARE.DBF", nullptr, false},
        {"tblLookUp", &tblLookUp, "LOOKUP.DBF", nullptr, false},
        {"tblLupAdj", &tblLupAdj, "LOOKUP.DBF", "TYPE = 'T' And VALUE <> ' '", false},
        {"tblLupFund", &tblLupFund, "LOOKUP.DBF", "TYPE = 'F' And VALUE <> ' '", false},
        {"tblLupLStat", &tblLupLStat, "LOOKUP.DBF", "TYPE = 'L' And VALUE <> ''", false},
        {"tblLupLType", &tblLupLType, "LOOKUP.DBF", "TYPE = 'N' And VALUE <> ' '", false},
        {"tblLupAmort", &tblLupAmort, "LOOKUP.DBF", "TYPE = 'Z' And VALUE <> ' '", false},
        {"tblServFile", &tblServFile, "SERVFILE.DBF", nullptr, false},
        {"tblChkHist", &tblChkHist, "CHK_HIST.DBF", nullptr, true},
        {"tblReports", &tblReports, "REPORTS.DBF", nullptr, false},
        {"tblCommerce", &tblCommerce, "COMMERC.DBF", nullptr, true},
        {"tblLupPStat", &tblLupPStat, "LOOKUP.DBF", "TYPE = 'P' And VALUE <> ''", false},
        {"tblChkFile", &tblChkFile, "CHK_FILE.DBF", nullptr, false},
        {"tblUnApplied", &tblUnApplied, "UNAPPLI.DBF", nullptr, true},
        {"tblBankTrust", &tblBankTrust, "BANKTRST.DBF", nullptr, true},
        {"tblTrust1", &tblTrust1, "TRUST1.DBF", nullptr, true},
        {"tblTrustDbf", &tblTrustDbf, "TRUST1.DBF", nullptr, false},
        {"tblTemp", &tblTemp, nullptr, nullptr, false},
        {"tblVendors", &tblVendors, "VENDOR.DBF", nullptr, true},
        {"tblIFund", &tblIFund, "IFUND.DBF", nullptr, false},
        {"tblWebQv", &tblWebQv, "WEBQV.DBF", nullptr, false},
        {"tblWebQvBor", &tblWebQvBor, "WEBQVBOR.DBF", nullptr, false},
        {"tblWebQvBPm", &tblWebQvBPm, "WEBQVBPM.DBF", nullptr, false},
        {"tblWebQvInv", &tblWebQvInv, "WEBQVINV.DBF", nullptr, false},
        {"tblWebQvISt", &tblWebQvISt, "WEBQVIST.DBF", nullptr, false},
        {"tblWebQvPw", &tblWebQvPw, "WEBQVPW.DBF", nullptr, false},
        {"tblCrossP", &tblCrossP, "CROSSP.DBF", nullptr, false},
        {"tblCrossE", &tblCrossE, "CROSSE.DBF", nullptr, false},
        {"tblReferral", &tblReferral, "REFERRAL.DBF", nullptr, false},
        {"tblTBill", &tblTBill, "TBILL.DBF", nullptr, true},
        {"tblRptGen", &tblRptGen, "TRPT_GEN.DBF", nullptr, false},
        {"tblWebQvIPm", &tblWebQvIPm, "WEBQVIPM.DBF", nullptr, false},
        {"tblWebQvIPo", &tblWebQvIPo, "WEBQVIPO.DBF", nullptr, false},
        {"tblTasks", &tblTasks, "TASKS.DBF", nullptr, true},
        {"tblAcctLink", &tblAcctLink, "ACCTLINK.DBF", nullptr, true},
        {"tblTaud", &tblTaud, "TAUD.DBF", nullptr, true},
        {"tblInventory", &tblInventory, "INVENTORY.DBF", nullptr, false},
        {"tblPostUndo", &tblPostUndo, "POSTUNDO.DBF", nullptr, false},
    };

    for (Component& c : components_) {
        xbase::Table* t = c.table;
        const std::string name = c.name;
        // The name is captured by value, so the listener does not depend on the loop variable.
        // Only registered tables get this listener; a window that wants formats for its own table
        // has to call onAfterOpen itself.
        t->addListener([this, name](xbase::Table& table, xbase::TableEvent e, int) {
            switch (e) {
            case xbase::TableEvent::AfterOpen:
                onAfterOpen(table, name);
                break;
            case xbase::TableEvent::NewRecord:
                // Tables are told apart by address, not by name. tblIFund has its own handler,
                // which calls OnNewRecord first, so the general defaults are not lost.
                if (&table == &tblIFund)
                    tblIFundNewRecord(table);
                else
                    OnNewRecord(table);
                break;
            case xbase::TableEvent::AfterCancel:
                // The check history's formats are set again after a cancelled edit.
                if (&table == &tblChkHist)
                    onAfterOpen(table, name);
                break;
            case xbase::TableEvent::AfterInsert:
                if (&table == &tblEncum)
                    tblEncumAfterInsert(table);
                else if (&table == &tblCrossP || &table == &tblCrossE)
                    tblCrossPnEAfterInsert(table);
                break;
            default:
                break;
            }
        });
    }
    for (ui::DataSource* src :
         {&srcCompany, &srcUsers, &srcBorrowers, &srcInvestors, &srcLoans, &srcEncum, &srcWpTable, &srcProperties,
          &srcWpdocs, &srcNotes, &srcShare, &srcLookUp, &srcLupAdj, &srcLupFund, &srcLupLStat, &srcLupLType,
          &srcLupAmort, &srcLupPStat, &srcServFile, &srcChkHist, &srcReports, &srcCommerce, &srcChkFile,
          &srcUnApplied, &srcBankTrust, &srcTrust1, &srcTrustDbf, &srcVendors, &srcIFund, &srcCrossP, &srcCrossE,
          &srcReferral, &srcTBill, &srcTasks, &srcAcctLink, &srcTaud, &srcInventory})
        src->setFormatProvider(FormatProvider(*src->table()));
    srcReferral.setAutoEdit(false);
    DataCreate();
    if (!Data)
        Data = this;
}

TData::~TData()
{
    // Pending edits are not posted when the module goes away; the components close their files.
    for (Component& c : components_) {
        // An exception leaving a destructor would end the program, so a failed close is swallowed
        // and the remaining tables still get their turn.
        try {
            c.table->close();
        } catch (const std::exception&) {
        }
    }
    if (Data == this)
        Data = nullptr;
}

void TData::DataCreate()
{
    ProductCode = "QUORVANE";
    InvestorDocs = false;
}

// Only the flag changes. Open tables stay open and the connection keeps its path.
void TData::Disconnect()
{
    connected_ = false;
}

void TData::Connect(const std::string& folder)
{
    std::string path = folder;
    // Trailing slashes are dropped, so "/data/" and "/data//" both become "/data". The size test
    // keeps the root "/" from turning into an empty path.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    AdsConnection.setPath(path);
    connected_ = true;
}

// Searches by address. A null result means the table belongs to a window and not to the module,
// and callers use that to choose between the registry and foreignCounts_.
TData::Component* TData::find(const xbase::Table& table)
{
    for (Component& c : components_)
        if (c.table == &table)
            return &c;
    return nullptr;
}

const TData::Component* TData::find(const xbase::Table& table) const
{
    for (const Component& c : components_)
        if (c.table == &table)
            return &c;
    return nullptr;
}

std::vector<xbase::Table*> TData::Components() const
{
    std::vector<xbase::Table*> tables;
    for (const Component& c : components_)
        tables.push_back(c.table);
    return tables;
}

std::string TData::ComponentName(const xbase::Table& table) const
{
    const Component* c = find(table);
    if (c)
        return c->name;
    // A window's table has a name only after onAfterOpen has recorded one for it; before that, and
    // after ForgetTable, the result is empty.
    auto it = formats_.find(&table);
    return it != formats_.end() ? it->second.component : std::string();
}

std::string TData::ComponentFile(const xbase::Table& table) const
{
    const Component* c = find(table);
    return c && c->file ? c->file : std::string();
}

bool TData::IsProtected(const xbase::Table& table) const
{
    const Component* c = find(table);
    return c && c->isProtected;
}

namespace {
// The answer of the run under way (core::SwitchFilesOnce): -1 none under way, else 0 or 1.
thread_local int debugOnce = -1;
// The run's answers of core::SwitchFileIn: folder and name, and whether the file was there.
struct SwitchAnswer {
    std::string folder, name;
    bool there = false;
};
thread_local std::vector<SwitchAnswer> switchAnswers;
thread_local int switchRuns = 0;
} // namespace

bool TData::DebugMode() const
{
    // Inside a run the stored answer is used, so the file appearing or vanishing midway cannot
    // change the mode halfway through the work.
    if (debugOnce >= 0)
        return debugOnce != 0;
    return AdsConnection.exists("debug.txt");
}

// Runs may nest. Only the outermost one, which finds -1, looks at the disk; an inner one sees 0 or
// 1 and keeps that answer. The count goes up last, so if the look-up throws, no run is left
// counted that no destructor would end.
core::SwitchFilesOnce::SwitchFilesOnce(const TData& data) : outer_(debugOnce)
{
    if (outer_ < 0)
        debugOnce = data.DebugMode() ? 1 : 0;
    ++switchRuns;
}

core::SwitchFilesOnce::~SwitchFilesOnce()
{
    // Puts back what was there before: the outer run's answer, or -1 when this was the outermost.
    // The file answers are kept until the last run ends, so an inner run does not throw away what
    // the outer one still relies on.
    debugOnce = outer_;
    if (--switchRuns == 0)
        switchAnswers.clear();
}

// Outside a run every call asks the disk. Within one, the first answer for a folder and name is
// repeated, including "not there". The two are compared exactly, so another spelling of the same
// file gets its own entry.
bool core::SwitchFileIn(const std::string& folder, std::string_view name)
{
    if (switchRuns == 0)
        return FileExistsInFolder(folder, name);
    for (const SwitchAnswer& a : switchAnswers)
        if (a.folder == folder && a.name == name)
            return a.there;
    const bool there = FileExistsInFolder(folder, name);
    switchAnswers.push_back({folder, std::string(name), there});
    return there;
}

// Opens with the tag saved in indexName and the component's filter. Errors are passed on to the
// caller, which decides how to report them.
void TData::openComponent(Component& c)
{
    xbase::Table& t = *c.table;
    // A component without a file keeps the path a window has given it.
    if (c.file)
        t.setPath(AdsConnection.resolve(c.file));
    // Read-only users may read the protected tables but change none of them.
    const xbase::OpenMode mode = c.isProtected && ReadOnlyUser ? xbase::OpenMode::ReadOnly : xbase::OpenMode::Shared;
    t.open(mode);
    try {
        if (!c.indexName.empty())
            t.setIndexTag(c.indexName);
        if (c.filter)
            t.setFilter(c.filter);
    } catch (...) {
        // A table whose tag or filter failed must not stay open: a LOOKUP.DBF view without its
        // filter would show rows of the other types.
        t.close();
        throw;
    }
}

// The count goes up even when the open fails, so callers can always pair this with ReleaseTable. A
// failed open is not tried again while the count is above zero; the next attempt comes after all
// users have released it. A table that is already open at count zero is taken as it is, in
// whatever mode it was opened.
void TData::AcquireTable(xbase::Table& table)
{
    Component* c = find(table);
    if (!c) {
        // A window's own table handed to the module: counted the same way.
        int& count = foreignCounts_[&table];
        if (count < 0)
            count = 0;
        if (count == 0 && !table.isOpen()) {
            try {
                table.open(xbase::OpenMode::Shared);
            } catch (const std::exception&) {
                ui::prompt().error("Could not open all databases (" + table.fileName() + "). Run QV_reset.");
            }
        }
        ++count;
        return;
    }
    if (c->useCount < 0)
        c->useCount = 0;
    if (c->useCount == 0 && !table.isOpen()) {
        try {
            openComponent(*c);
        } catch (const std::exception&) {
            const std::string file = c->file ? std::string(c->file) : table.fileName();
            ui::prompt().error("Could not open all databases (" + file + "). Run QV_reset.");
        }
    }
    ++c->useCount;
}

// Surplus calls do no harm, since the count stops at 0. The edit is settled before the close and
// at every release, even while other users still hold the table: going from 2 to 1 posts or
// cancels a pending row, but leaves the table open.
void TData::ReleaseTable(xbase::Table& table)
{
    Component* c = find(table);
    int* count = c ? &c->useCount : &foreignCounts_[&table];
    *count = std::max(0, *count - 1);
    if (!table.isOpen())
        return;
    const xbase::State s = table.state();
    // commitControlsOf has to run before the row is settled, because its result decides between
    // posting and cancelling.
    if (s == xbase::State::Edit || s == xbase::State::Insert) {
        // A value still held by a control (a date half typed) counts as a change of the row.
        if (ui::DataSource::commitControlsOf(table)) {
            try {
                table.post();
            } catch (const std::exception& e) {
                // The row cannot be stored (a value that does not fit, a read-only table): say
                // so rather than lose the edit without a word.
                ui::prompt().error(e.what());
                table.cancel();
            }
        } else {
            table.cancel();
        }
    }
    if (*count == 0) {
        // The tag in use is saved before closing, so the next AcquireTable brings the table back
        // in the same order.
        if (c)
            c->indexName = table.indexTag();
        table.close();
    }
}

int TData::UseCount(const xbase::Table& table) const
{
    const Component* c = find(table);
    if (c)
        return c->useCount;
    auto it = foreignCounts_.find(&table);
    return it == foreignCounts_.end() ? 0 : it->second;
}

// For a window's own table nothing is remembered: the tag takes effect only if the table is open
// at this moment.
void TData::SetIndexName(xbase::Table& table, std::string_view tag)
{
    Component* c = find(table);
    if (c)
        c->indexName = std::string(tag);
    if (table.isOpen())
        table.setIndexTag(tag);
}

std::string TData::IndexName(const xbase::Table& table) const
{
    if (table.isOpen())
        return table.indexTag();
    const Component* c = find(table);
    return c ? c->indexName : std::string();
}

bool TData::CheckTableLocks()
{
    BusyCursor busy;
    for (Component& c : components_) {
        // Open tables are left out, because the close below would take them away from the windows
        // using them. Missing files are no lock problem and are passed over too.
        if (!c.file || c.table->isOpen() || !AdsConnection.exists(c.file))
            continue;
        try {
            openComponent(c);
            c.table->close();
        } catch (const std::exception&) {
            // openComponent closes the table itself when the tag or filter fails; this second
            // close covers the case where the close after a good open was what failed.
            try {
                c.table->close();
            } catch (const std::exception&) {
            }
            ui::prompt().warning(std::string(14, ' ') + "Cannot lock files:\n\n" + std::string(13, ' ') + c.file +
                                 "\n\n" + std::string(14, ' ') +
                                 "Please make sure no one is doing account maintenance.");
            return false;
        }
    }
    return true;
}

std::string TData::ListDataTables()
{
    std::vector<std::string> names;
    for (Component& c : components_) {
        // tblTemp may point at a user's work table: that is no data file of the folder.
        if (!c.file || !AdsConnection.exists(c.file))
            continue;
        if (c.table->isOpen()) {
            c.indexName = c.table->indexTag();
            c.table->close();
        }
        // Cleared although windows may still believe they hold the table. Their later releases are
        // harmless, because ReleaseTable does not go below 0 and returns early on a closed table.
        c.useCount = 0;
        const std::string base = BaseNameOf(c.file);
        // Several components share a file, such as the LOOKUP.DBF views and the two on TRUST1.DBF,
        // so a base name is listed and counted only once. Each component is still closed above.
        if (std::find(names.begin(), names.end(), base) == names.end())
            names.push_back(base);
    }
    if (names.empty())
        return {};
    std::string list = std::to_string(names.size());
    for (const std::string& n : names)
        list += "," + n;
    return list;
}

std::vector<std::string> TData::DataTableNames() const
{
    std::vector<std::string> names;
    for (const Component& c : components_) {
        if (!c.file)
            continue;
        const std::string base = BaseNameOf(c.file);
        if (std::find(names.begin(), names.end(), base) == names.end())
            names.push_back(base);
    }
    return names;
}

std::string TData::NextTempDocName()
{
    // One fixed name per user and no counter, so COMPANY.DBF is not touched at all on this path.
    if (Options.OptDocsInProgramFolder() == 'Y')
        return "WPDOCUMENT_" + core::UserFileName(UserName);

    AcquireTable(tblCompany);
    std::string name;
    try {
        tblCompany.first();
        int counter = static_cast<int>(tblCompany.asInteger("DOC_CTR"));
        const std::string extension = core::TempDocumentExtension(Options.OptWordProcessor());
        // A number whose document is still there (open in the word processor, or kept) is
        // passed over; when all 99 are taken the next one is used again.
        for (int tries = 0; tries < 99; ++tries) {
            // Steps before testing: a stored 7 tries 8 first, 99 goes to 1, and values outside the
            // range, such as 0 or 120, also start at 1.
            counter = counter >= 99 || counter < 1 ? 1 : counter + 1;
            name = core::TempDocumentName(UserName, counter);
            if (!core::FileExistsInFolder(DocFolder, name + extension))
                break;
        }
        // A read-only user cannot store the counter; the name is free all the same.
        if (!tblCompany.readOnly()) {
            // A table already being edited or inserted into is not put into edit again; the
            // counter is then posted together with that pending change.
            if (tblCompany.state() == xbase::State::Browse)
                tblCompany.edit();
            tblCompany.setInteger("DOC_CTR", counter);
            tblCompany.post();
        }
    } catch (...) {
        // Also reached when the table could not be opened: AcquireTable only shows that failure,
        // so the error comes from the first use above. Releasing here keeps the count right before
        // the error goes on to the caller.
        ReleaseTable(tblCompany);
        throw;
    }
    ReleaseTable(tblCompany);
    return name;
}

// Needs tblLoans open on the wanted row. If the row is already being edited, the post stores its
// other pending changes along with the total.
void TData::TotalFees()
{
    base::Currency total;
    for (const char* f : kFeeFields)
        total += tblLoans.asCurrency(f);
    if (tblLoans.state() != xbase::State::Edit && tblLoans.state() != xbase::State::Insert)
        tblLoans.edit();
    tblLoans.setCurrency("TOTFEES", total);
    tblLoans.post();
}

void TData::OnNewRecord(xbase::Table& table)
{
    core::SetNewRecordDefaults(table, UserName);
}

void TData::tblIFundNewRecord(xbase::Table& table)
{
    // The general defaults come first, so the account and date set below win if both write the
    // same field.
    OnNewRecord(table);
    table.setString("ACCOUNT", CurAccount);
    table.setDate("FUND_DATE", base::Date::today());
}

void TData::tblEncumAfterInsert(xbase::Table& table)
{
    // The account comes from the row tblBorrowers is on at this moment, so that table must be open
    // and standing on the right borrower.
    table.setString("ACCOUNT", tblBorrowers.asString("ACCOUNT"));
    table.setString("ORIG_NATUR", "Deed of Trust");
    table.setBoolean("SENIOR", true);
    table.setBoolean("ORIG_CURR", true);
}

void TData::tblCrossPnEAfterInsert(xbase::Table& table)
{
    table.setString("ACCOUNT", tblBorrowers.asString("ACCOUNT"));
    // Shared by tblCrossP and tblCrossE. Only the latter also takes the property number, from the
    // current row of tblCrossP, so that table must be on the parent property before a row is
    // inserted.
    if (Upper(ComponentName(table)) == "TBLCROSSE") {
        table.setString("PROPERTYNO", tblCrossP.asString("PROPERTYNO"));
        table.setBoolean("SENIOR", true);
    }
}

std::string TData::DisplayFormatFor(std::string_view componentName, const xbase::FieldDef& field)
{
    // A number field without decimals holds counts, levels and codes (PMT_NUM, LEVEL, PRIORITY):
    // it shows as the whole number it is, never as "1.00".
    if (IsNumeric(field.type) && field.decimals == 0)
        return "#######0";
    return DisplayFormatFor(componentName, field.name);
}

// The first matching rule wins, and anything not recognised ends as an amount. For example,
// SRVC_FEE in "tblShare" gives "##0.000", while in "tblServFile", whose name lacks SHARE, it falls
// through to "###,###,##0.00".
std::string TData::DisplayFormatFor(std::string_view componentName, std::string_view fieldName)
{
    const std::string field = Upper(fieldName);
    if (field == "INV_PRCT" || field == "PRCT_SHARE")
        return "##0.00000";
    const bool rate = std::any_of(kRateFields.begin(), kRateFields.end(), [&](const char* r) { return field == r; });
    if (rate && (field != "SRVC_FEE" || Upper(componentName).find("SHARE") != std::string::npos))
        return "##0.000";
    if (field == "CHK_NUM" || field == "SRVC_FEE_C" || field == "TR_CHK_NUM" || field == "GL_ACT")
        return "#######0";
    return "###,###,##0.00";
}

// Builds the formats afresh from the table's actual fields and replaces the earlier set, so a
// table reopened on another file, as tblTemp can be, keeps nothing from the old one. Keys are
// upper case because DisplayFormat and EditMask look names up that way. Fields that are neither
// numeric nor dates get no entry.
void TData::onAfterOpen(xbase::Table& table, std::string_view componentName)
{
    Formats f;
    f.component = std::string(componentName);
    for (const xbase::FieldDef& def : table.fields()) {
        if (IsNumeric(def.type))
            f.display[Upper(def.name)] = DisplayFormatFor(componentName, def);
        else if (def.type == xbase::FieldType::Date)
            f.mask[Upper(def.name)] = DateEditMask;
    }
    formats_[&table] = std::move(f);
}

// Both maps are keyed by address, so a stale entry could be mistaken for that of a new table
// created in the same place.
void TData::ForgetTable(const xbase::Table& table)
{
    formats_.erase(&table);
    foreignCounts_.erase(&table);
}

std::string TData::DisplayFormat(const xbase::Table& table, std::string_view field) const
{
    auto it = formats_.find(&table);
    if (it == formats_.end())
        return {};
    auto f = it->second.display.find(Upper(field));
    return f == it->second.display.end() ? std::string() : f->second;
}

// The returned function holds plain pointers to this module and the table, so both must outlive
// whatever keeps it. Until the table has been opened once, it yields empty formats.
std::function<ui::FieldFormat(const xbase::FieldDef&)> TData::FormatProvider(const xbase::Table& table) const
{
    const xbase::Table* t = &table;
    return [this, t](const xbase::FieldDef& f) {
        ui::FieldFormat format;
        format.displayFormat = DisplayFormat(*t, f.name);
        format.editMask = EditMask(*t, f.name);
        return format;
    };
}

std::string TData::EditMask(const xbase::Table& table, std::string_view field) const
{
    auto it = formats_.find(&table);
    if (it == formats_.end())
        return {};
    auto f = it->second.mask.find(Upper(field));
    return f == it->second.mask.end() ? std::string() : f->second;
}

namespace core {

std::string TempDocumentName(std::string_view userName, int n)
{
    return UserFileName(userName) + "_" + std::to_string(n);
}

std::string TempDocumentExtension(char wordProcessor)
{
    return wordProcessor == '7' || wordProcessor == 'D' || wordProcessor == 'R' ? ".DOC" : ".FRM";
}

} // namespace core
