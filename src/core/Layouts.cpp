/*
 * Answers, for a table file name, which fields the table has, which index tags it carries and
 * which index files belong to it. Every lookup first reduces the name to an upper-case base name,
 * which is the key of two constant maps, one for field lists and one for tags. Three web tables
 * are missing from the field map because their layout depends on the caller's options, so
 * ChosenLayout is asked before it. An unknown table raises std::out_of_range, whereas a table that
 * has a layout but no tags gives empty lists. Adding a table therefore means touching the layout
 * map, the tag map if it is indexed, and PermanentTables if it belongs there.
 */
#include "core/Layouts.h"

#include "core/LayoutsData.h"
#include "base/Trim.h"
#include "core/Installation.h"

#include <map>
#include <stdexcept>

namespace core {

namespace {

using namespace layout_data;

// "C:\QV\Loan.New" -> "LOAN": the folder and everything from the first "." dropped, upper case.
std::string BaseName(std::string_view fileName)
{
    // The folder goes first, because a folder name may itself hold a dot: cutting
    // "C:\data.v2\LOAN.DBF" at its first dot would leave "data" instead of "LOAN". Both kinds of
    // slash are accepted on every platform.
    const auto slash = fileName.find_last_of("/\\");
    if (slash != std::string_view::npos)
        fileName.remove_prefix(slash + 1);
    // Without a dot, find gives npos and substr keeps the whole name.
    fileName = fileName.substr(0, fileName.find('.'));
    std::string base(fileName);
    for (char& c : base)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return base;
}

// Keys must be written as BaseName returns them, upper case and without extension, or they are
// never found. The values are views of the layout constants and do not own their text. The map is
// built on the first call and shared from then on.
const std::map<std::string, std::string_view, std::less<>>& FixedLayouts()
{
    static const std::map<std::string, std::string_view, std::less<>> layouts = {
        {"COMPANY", kCompany},   {"USERS", kUsers},       {"LOOKUP", kLookup},     {"REPORTS", kReports},
        {"TASKS", kTasks},       {"TAUD", kTaud},         {"TRPT_GEN", kTrptGen},  {"TEMPCHK", kTempChk},
        {"TEMPCHKE", kTempChkE}, {"BORROWER", kBorrower}, {"LOAN", kLoan},         {"PROPERTY", kProperty},
        {"COMMERC", kCommerc},   {"ENCUMBER", kEncumber}, {"CROSSP", kCrossP},     {"CROSSE", kCrossE},
        {"INVESTOR", kInvestor}, {"SHARE", kShare},       {"IFUND", kIFund},       {"NOTES", kNotes},
        {"TBILL", kTBill},       {"REFERRAL", kReferral}, {"INVENTORY", kInventory},
        {"SERVFILE", kServFile}, {"CHK_FILE", kChkFile},  {"CHK_HIST", kChkHist},  {"UNAPPLI", kUnappli},  {"POSTUNDO", kPostUndo},
        {"WPDOCS", kWpDocs},     {"WPTABLE", kWpTable},   {"ACCTLINK", kAcctLink}, {"BANKTRST", kBankTrst},
        {"TRUST1", kTrust1},     {"VENDOR", kVendor},     {"WEBQV", kWebQv},       {"WEBQVPW", kWebQvPw},
        {"WEBQVBPM", kWebQvBPm}, {"WEBQVIST", kWebQvISt}, {"WEBQVIPM", kWebQvIPm}, {"WEBQVX1", kWebQvX1},
        {"TEMPSHAR", kTempShar},
    };
    return layouts;
}

// The three web tables whose layout the options choose; null for any other table.
const std::string_view* ChosenLayout(const std::string& base, const LayoutOptions& options)
{
    // 'Y' and '2' both widen WEBQVBOR and WEBQVINV, but WEBQVIPO below widens only for '2'. With
    // 'Y' the first two are therefore expanded while WEBQVIPO keeps its plain layout.
    const bool expanded = options.expandedWebFields == 'Y' || options.expandedWebFields == '2';
    if (base == "WEBQVBOR")
        return expanded ? &kWebQvBorExpanded : &kWebQvBor;
    if (base == "WEBQVINV")
        return expanded ? &kWebQvInvExpanded : &kWebQvInv;
    if (base == "WEBQVIPO") {
        if (options.expandedWebFields != '2')
            return &kWebQvIPo;
        // One installation has an expanded layout of its own; its customer code matters only here,
        // once the option is '2'.
        return core::IsInstallation(options.customerCode, "JOSTEVIK") ? &kWebQvIPoExpandedJostevik : &kWebQvIPoExpanded;
    }
    return nullptr;
}

// Default options are enough, because they decide which layout ChosenLayout returns for its three
// tables, never whether it returns one.
bool HasLayout(const std::string& base)
{
    return FixedLayouts().count(base) != 0 || ChosenLayout(base, {}) != nullptr;
}

// What the tag map holds for one table: the index files that belong to it and the tags to build.
struct TagTable {
    // Where the list is not empty it names the table's .CDX file as well as any .Ntx files.
    // TEMPSHAR has tags but an empty list.
    std::vector<std::string> staleFiles;
    std::vector<IndexTag> tags;
};

// Each tag is a name and a key expression, with a third value given for just two of them. The name
// does not always tell the key: in CHK_HIST, CHK_DATE sorts by INV_NUM and then date, while
// CHK_DATE1 is the date alone. The order of the parts decides what can be searched, since an index
// finds a key by its leading part: SHARE has ACCOUNT+INV_NUM and INV_NUM+ACCOUNT so that either
// side can be looked up.
const std::map<std::string, TagTable, std::less<>>& Tags()
{
    // Dates and numbers are turned into text before they are joined to other fields. DTOS writes
    // year, month, day, so text order is date order, and STR right-aligns the number, so 9 sorts
    // before 10. UPPER makes the order ignore case, and a search on such a tag needs an upper-case
    // value.
    static const std::map<std::string, TagTable, std::less<>> tags = {
        {"BANKTRST", {{"BANKTRST.Ntx", "BANKTRST.CDX"},
            {{"TRUST_NAME", "UPPER(TRUST_NAME)"}}}},
        {"BORROWER", {{"BORROWER.Ntx", "BName.Ntx", "BorrPool.Ntx", "BORROWER.CDX"},
            {{"ACCOUNT", "ACCOUNT"},
             {"L_NAME", "UPPER(L_NAME)"},
             {"POOL_NUM", "POOL_NUM+ACCOUNT"},
             {"PROP_STRET", "PROP_STRET"},
             {"BREF_NUM", "UPPER(BREF_NUM)"}}}},
        {"CHK_FILE", {{"ChkNdx1.Ntx", "ChkNdx2.Ntx", "CHK_FILE.CDX"},
            {{"INV_NUM", "INV_NUM+ACCOUNT"},
             {"ACCOUNT", "ACCOUNT+INV_NUM+STR(CHK_NUM)"}}}},
        {"CHK_HIST", {{"ChkHst1.Ntx", "ChkHst2.Ntx", "ChkHst3.Ntx", "ChkHst4.Ntx", "CHK_HIST.CDX"},
            {{"INV_NUM", "INV_NUM+ACCOUNT"},
             {"ACCOUNT", "ACCOUNT+INV_NUM+DTOS(CHK_DATE)"},
             {"CHK_NUM", "CHK_NUM"},
             {"CHK_DATE", "INV_NUM+DTOS(CHK_DATE)"},
             {"CHK_DATE1", "CHK_DATE"}}}},
        {"COMMERC", {{"COMMERC.Ntx", "COMMERC.CDX"},
            {{"ACCOUNT", "ACCOUNT"}}}},
        {"COMPANY", {{"COMPANY.Ntx", "COMPANY.CDX"},
            {{"LINK", "LINK"}}}},
        {"CROSSE", {{"CROSSE.Ntx", "CROSSE.CDX"},
            {{"ACCOUNT", "ACCOUNT+PROPERTYNO"}}}},
        {"CROSSP", {{"CROSSP.Ntx", "CROSSP.CDX"},
            {{"ACCOUNT", "ACCOUNT+PROPERTYNO"}}}},
        {"ENCUMBER", {{"ENCUMBER.Ntx", "ENCUMBER.CDX"},
            {{"ACCOUNT", "ACCOUNT"}}}},
        {"IFUND", {{"IFUND.Ntx", "IFUND.CDX"},
            {{"ACCOUNT", "ACCOUNT+DTOS(FUND_DATE)"}}}},
        {"INVESTOR", {{"INVESTOR.Ntx", "IName.Ntx", "ICouns.Ntx", "INVESTOR.CDX"},
            {{"INV_NUM", "INV_NUM"},
             {"REF_NAME", "UPPER(REF_NAME)"},
             {"COUNSELOR", "UPPER(COUNSELOR)+INV_NUM"}}}},
        {"LOAN", {{"LOAN.Ntx", "LoanLink.Ntx", "LOAN.CDX"},
            {{"ACCOUNT", "ACCOUNT"},
             {"LINK", "LINK"}}}},
        {"LOOKUP", {{"Lookup.Ntx", "LupValue.Ntx", "Lookup.CDX"},
            {{"TYPE", "UPPER(TYPE)+UPPER(VALUE)"},
             {"VALUE", "UPPER(VALUE)"},
             {"LINK", "LINK"}}}},
        {"NOTES", {{"NOTES.Ntx", "NOTES.CDX"},
            {{"ACCOUNT", "ACCOUNT+CODE"}}}},
        {"PROPERTY", {{"PROPERTY.Ntx", "PROPERTY.CDX"},
            {{"ACCOUNT", "ACCOUNT"}}}},
        {"REFERRAL", {{"REFERRAL.Ntx", "REFERRAL.CDX"},
            {{"RE_AGT", "UPPER(RE_AGT)"}}}},
        {"REPORTS", {{"REPORTS.Ntx", "REPORTS.CDX"},
            {{"TITLE", "UPPER(TITLE)"}}}},
        {"TEMPSHAR", {{}, {{"INV_NUM", "INV_NUM"}}}},
        {"SHARE", {{"SHARE.Ntx", "Share2.Ntx", "SHARE.CDX"},
            {{"ACCOUNT", "ACCOUNT+INV_NUM"},
             {"INV_NUM", "INV_NUM+ACCOUNT"}}}},
        {"SERVFILE", {{"ServFile.Ntx", "ServDate.Ntx", "ServFilP.Ntx", "SERVFILE.CDX"},
            {{"ACCOUNT", "ACCOUNT+STR(PMT_NUM)+STR(PMT_NUM_2)"},
             {"ACCOUNT2", "ACCOUNT"},
             {"DEP_DATE", "DEP_DATE"},
             {"AC_RDATE", "ACCOUNT+DTOS(DATE_REC)"}}}},
        {"TASKS", {{"TASKS.CDX"},
            {{"ACCOUNT", "ACCOUNT"},
             {"DATE_DUE", "DATE_DUE", true},
             {"PRIORITY", "PRIORITY"}}}},
        {"TBILL", {{"TBILL.Ntx", "TBILL.CDX"},
            {{"PUB_DATE", "PUB_DATE", true}}}},
        {"TRUST1", {{"Trust1.Ntx", "TrustINV.Ntx", "TrustBOR.Ntx", "TrustV.Ntx", "TRUST1.CDX"},
            {{"POOL_NUM", "POOL_NUM+UPPER(TRUST_NAME)+DTOS(REC_DATE)"},
             {"TRUST_NAME", "UPPER(TRUST_NAME)+DTOS(REC_DATE)"},
             {"ACCOUNT", "ACCOUNT"},
             {"INV_NUM", "INV_NUM"},
             {"VENDOR_NUM", "VENDOR_NUM"},
             {"REC_DATE", "REC_DATE"},
             {"ACCT_DATE", "ACCOUNT+DTOS(REC_DATE)"}}}},
        {"UNAPPLI", {{"UNAPPLI.Ntx", "UNAPPLI.CDX"},
            {{"ACCOUNT", "ACCOUNT"}}}},
        {"POSTUNDO", {{"POSTUNDO.CDX"},
            {{"ACCOUNT", "ACCOUNT"}}}},
        {"USERS", {{"USERS.Ntx", "USERS.CDX"},
            {{"NAME", "NAME"}}}},
        {"VENDOR", {{"VENDOR.Ntx", "VENDOR.CDX"},
            {{"VEND_NUM", "UPPER(VEND_NUM)"}}}},
        {"WPDOCS", {{"Wpdocs.Ntx", "Wpdocsg.Ntx", "WPDOCS.CDX"},
            {{"TITLE", "TITLE"},
             {"GROUP", "GROUP+TITLE"}}}},
        {"TRPT_GEN", {{"TRPT_GEN.CDX"},
            {{"C_FLD1", "C_FLD1"}}}},
        {"WEBQV", {{"WEBQV.CDX"},
            {{"HOST", "HOST"}}}},
        {"WEBQVPW", {{"WEBQVPW.CDX"},
            {{"CUST_NUM", "CUST_NUM"}}}},
        {"WEBQVBOR", {{"WEBQVBOR.CDX"},
            {{"ACCOUNT", "ACCOUNT"}}}},
        {"WEBQVBPM", {{"WEBQVBPM.CDX"},
            {{"ACCOUNT", "ACCOUNT"}}}},
        {"WEBQVINV", {{"WEBQVINV.CDX"},
            {{"INV_NUM", "INV_NUM"}}}},
        {"WEBQVIST", {{"WEBQVIST.CDX"},
            {{"INV_NUM", "INV_NUM"}}}},
        {"WEBQVIPM", {{"WEBQVIPM.CDX"},
            {{"INV_NUM", "INV_NUM"}}}},
        {"WEBQVIPO", {{"WEBQVIPO.CDX"},
            {{"INV_NUM", "INV_NUM+ACCOUNT"}}}},
        {"ACCTLINK", {{"ACCTLINK.CDX"},
            {{"GL_ACT", "GL_ACT"}}}},
        {"TAUD", {{"TAUD.CDX"},
            {{"ENTRY_DAY", "ENTRY_DAY"}}}},
        {"INVENTORY", {{"INVENTORY.CDX"},
            {{"UNIT_NUM", "UNIT_NUM"},
             {"ACCOUNT", "ACCOUNT"}}}},
    };
    return tags;
}

// Returns a reference into static data, valid for the whole run. The tags are looked up first,
// then the layouts, which separates a known table without tags from a misspelt name.
const TagTable& TagsOf(std::string_view fileName)
{
    // Static because a reference to it is returned; a local object would be gone by then.
    static const TagTable none;
    const std::string base = BaseName(fileName);
    const auto& tags = Tags();
    if (const auto it = tags.find(base); it != tags.end())
        return it->second;
    // Reached by tables such as WPTABLE and WEBQVX1, which have fields but no index.
    if (HasLayout(base))
        return none;
    throw std::out_of_range("No table " + std::string(fileName));
}

} // namespace

// Narrower than the set of tables with a layout: NOTES, INVENTORY and the TEMP tables can be
// described by FieldList but are not listed here. Each name listed does have a layout, so passing
// it on to FieldList or IndexTags does not throw.
const std::vector<std::string>& PermanentTables()
{
    static const std::vector<std::string> tables = {
        "BANKTRST.DBF", "BORROWER.DBF", "CHK_FILE.DBF", "CHK_HIST.DBF", "COMMERC.DBF", "COMPANY.DBF",
        "CROSSP.DBF", "CROSSE.DBF", "ENCUMBER.DBF", "IFUND.DBF", "INVESTOR.DBF", "LOAN.DBF",
        "LOOKUP.DBF", "PROPERTY.DBF", "REFERRAL.DBF", "SERVFILE.DBF", "SHARE.DBF", "TASKS.DBF",
        "TBILL.DBF", "TRUST1.DBF", "UNAPPLI.DBF", "USERS.DBF", "VENDOR.DBF", "WPDOCS.DBF",
        "WPTABLE.DBF", "WEBQV.DBF", "WEBQVPW.DBF", "WEBQVBOR.DBF", "WEBQVBPM.DBF", "WEBQVINV.DBF",
        "WEBQVIST.DBF", "WEBQVIPM.DBF", "WEBQVIPO.DBF", "WEBQVX1.DBF", "TRPT_GEN.DBF", "ACCTLINK.DBF",
        "TAUD.DBF", "REPORTS.DBF", "POSTUNDO.DBF",
    };
    return tables;
}

// The options matter only for the three web tables; for any other table they are ignored.
std::string FieldList(std::string_view fileName, const LayoutOptions& options)
{
    const std::string base = BaseName(fileName);
    if (const std::string_view* chosen = ChosenLayout(base, options))
        return std::string(*chosen);
    const auto& layouts = FixedLayouts();
    const auto it = layouts.find(base);
    // Throwing keeps a mistyped name from passing as a table without fields. The message quotes
    // the name as given, not the reduced one.
    if (it == layouts.end())
        throw std::out_of_range("No layout for table " + std::string(fileName));
    return std::string(it->second);
}

// Gives a copy, so the caller may change it without touching the shared map. An empty result means
// the table has no tags; an unknown table throws.
std::vector<IndexTag> IndexTags(std::string_view fileName)
{
    return TagsOf(fileName).tags;
}

// Names come back in the spelling of the map, such as "BName.Ntx", and without a folder. Like
// IndexTags it throws for an unknown table, and it looks at no disk, so a listed file need not
// exist.
std::vector<std::string> StaleIndexFiles(std::string_view fileName)
{
    return TagsOf(fileName).staleFiles;
}

} // namespace core
