/*
 * Checks the table layouts and index tags that core supplies as text against literal expectations
 * and the limits of the file format. AllLayouts names the tables and their web variants, Fields
 * passes each list from core::FieldList through the local Parse, and the tests examine the
 * resulting Field records. For the tags, KeyParts splits the index expression and Find looks up
 * each field it names. The tests share no state and can run in any order. Counts, positions and
 * widths are written out here, so an intended change of a layout has to be made in these tables as
 * well.
 */
#include "core/Layouts.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A field list parsed by a reader of its own, so that a fault in the engine's parser and one in the
// lists cannot hide each other.
struct Field {
    std::string name;
    std::string type;
    // Empty when the item gives no width, as for Logical and Memo, or when the width is not a
    // plain number.
    std::optional<int> width;
    // No decimals and zero decimals are kept apart: "Numeric,2" leaves this empty while
    // "Numeric,1,0" sets it to 0, and the spot checks compare the difference.
    std::optional<int> decimals;
};

// Removes blanks at both ends, so "ACCOUNT   " becomes "ACCOUNT". A text of blanks alone needs the
// early return, since substr would throw for a start of npos.
std::string Trim(const std::string& s)
{
    const auto a = s.find_first_not_of(' ');
    if (a == std::string::npos)
        return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

std::string Upper(std::string s)
{
    // The cast to unsigned char is required: toupper is undefined for negative values other than
    // EOF.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Accepts digits only, so a sign, a blank or an empty text gives no value. The limit of five
// digits still admits 65535 and keeps stoi from overflowing.
std::optional<int> Number(const std::string& text)
{
    if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), ::isdigit))
        return std::nullopt;
    return std::stoi(text);
}

// Parses "NAME,Type,w[,d];..." and records every malformed item in `errors`.
std::vector<Field> Parse(const std::string& list, std::vector<std::string>& errors)
{
    std::vector<Field> fields;
    // A missing last semicolon is recorded, but reading goes on so that faults in the items are
    // reported too.
    if (list.empty() || list.back() != ';')
        errors.push_back("list does not end with ';'");
    std::size_t start = 0;
    // After a closing semicolon start equals the size, so no empty item is read at the end.
    // Without one, end is set to the size and the last item is still taken.
    while (start < list.size()) {
        auto end = list.find(';', start);
        if (end == std::string::npos)
            end = list.size();
        // Kept untrimmed because the padding check needs the raw positions. In "ACCOUNT
        // ,Char,10" seven letters and three blanks put the comma at index 10, and the first blank,
        // at 7, does not come before the end of the name. A name of ten letters has no blank, and
        // find returns npos, which passes as well.
        const std::string item = list.substr(start, end - start);
        start = end + 1;
        std::vector<std::string> parts;
        std::size_t p = 0;
        // Splits at each comma and keeps empty parts, so "NAME,Char," has three parts and fails on
        // its empty width instead of passing as two.
        while (true) {
            const auto comma = item.find(',', p);
            parts.push_back(Trim(item.substr(p, comma == std::string::npos ? std::string::npos : comma - p)));
            if (comma == std::string::npos)
                break;
            p = comma + 1;
        }
        Field f;
        f.name = parts[0];
        f.type = parts.size() > 1 ? parts[1] : "";
        bool ok = parts.size() >= 2;
        if (parts.size() > 2) {
            f.width = Number(parts[2]);
            ok = ok && f.width.has_value();
        }
        if (parts.size() > 3) {
            f.decimals = Number(parts[3]);
            ok = ok && f.decimals.has_value();
        }
        // Numeric may have width and decimals, Char a width, Date an optional width, the others
        // neither. Char and Numeric must give their width. An unknown type counts as one without a
        // width and is caught by the set of types in the first test.
        const std::size_t maxParts = f.type == "Numeric" ? 4 : f.type == "Char" || f.type == "Date" ? 3 : 2;
        const std::size_t minParts = f.type == "Char" || f.type == "Numeric" ? 3 : 2;
        ok = ok && parts.size() >= minParts && parts.size() <= maxParts;
        // The padding to ten characters belongs between the name and its comma, nowhere else.
        ok = ok && item.size() > 10 && item[10] == ',' && item.find(' ', 0) >= f.name.size();
        if (!ok)
            errors.push_back("malformed item '" + item + "'");
        // A malformed item is added as well, so the fields after it keep their positions.
        fields.push_back(f);
    }
    return fields;
}

// Bytes the field takes in a record. Logical, Date and Memo have fixed sizes whatever the list
// says; for the rest a missing width counts as 0.
int StoredWidth(const Field& f)
{
    if (f.type == "Logical")
        return 1;
    if (f.type == "Date")
        return 8;
    if (f.type == "Memo")
        return 10;
    return f.width.value_or(0);
}

struct Layout {
    std::string table;
    core::LayoutOptions options;
    // Appears in failure messages, where the table name alone would not tell the variants of a web
    // table apart.
    std::string label;
};

// Builds the options for a web variant: the expansion option and, if given, the customer code.
core::LayoutOptions Web(char option, std::string customer = {})
{
    core::LayoutOptions o;
    o.expandedWebFields = option;
    o.customerCode = std::move(customer);
    return o;
}

// Every layout there is: each table once, and the web tables in each of their variants.
std::vector<Layout> AllLayouts()
{
    std::vector<Layout> all;
    for (const auto& t : core::PermanentTables())
        all.push_back({t, {}, t});
    // These four have a layout but are not among the permanent tables, as
    // PermanentTablesInCreationOrder checks.
    for (const char* t : {"NOTES.DBF", "INVENTORY.DBF", "TEMPCHK.DBF", "TEMPCHKE.DBF"})
        all.push_back({t, {}, t});
    // The plain variants are already in from the loop above. WEBQVIPO.DBF is listed with '2'
    // because 'Y' leaves it at its 15 fields, while the other two grow to the same number of
    // fields with either option.
    all.push_back({"WEBQVBOR.DBF", Web('Y'), "WEBQVBOR.DBF expanded"});
    all.push_back({"WEBQVINV.DBF", Web('Y'), "WEBQVINV.DBF expanded"});
    all.push_back({"WEBQVIPO.DBF", Web('2'), "WEBQVIPO.DBF option 2"});
    all.push_back({"WEBQVIPO.DBF", Web('2', "JOSTEVIK"), "WEBQVIPO.DBF option 2 JOSTEVIK"});
    return all;
}

std::vector<Field> Fields(const std::string& table, const core::LayoutOptions& options = {})
{
    // Reports the first parse fault as a non-fatal failure and still returns the fields, so the
    // calling test goes on and may fail again as a consequence.
    std::vector<std::string> errors;
    auto fields = Parse(core::FieldList(table, options), errors);
    EXPECT_TRUE(errors.empty()) << table << ": " << (errors.empty() ? "" : errors.front());
    return fields;
}

// Ignores case, as the lists contain names such as "Type" and "MO_IMP_TXb". The pointer leads into
// the vector passed in and is valid only as long as that vector; nullptr means there is no such
// field, and with a repeated name the first one is returned.
const Field* Find(const std::vector<Field>& fields, const std::string& name)
{
    for (const auto& f : fields)
        if (Upper(f.name) == Upper(name))
            return &f;
    return nullptr;
}

// Tables whose Char fields may be wider than 254. rfind with position 0 tests for the prefix
// alone, without searching the rest of the name.
bool IsWideCharTable(const std::string& table)
{
    return table.rfind("WEBQV", 0) == 0 || table == "TEMPCHKE.DBF";
}

TEST(Layouts, EveryFieldListIsWellFormedAndWithinTheFileFormat)
{
    for (const auto& layout : AllLayouts()) {
        SCOPED_TRACE(layout.label);
        // Calls Parse directly instead of Fields, so that each malformed item is reported and not
        // just the first.
        std::vector<std::string> errors;
        const auto fields = Parse(core::FieldList(layout.table, layout.options), errors);
        for (const auto& e : errors)
            ADD_FAILURE() << e;
        long recordLength = 1;  // the deletion flag
        // Collects the positions, counted from 1, under the upper-case name, so two names
        // differing only in case count as a repetition.
        std::map<std::string, std::vector<int>> positions;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const Field& f = fields[i];
            SCOPED_TRACE(f.name);
            EXPECT_GE(f.name.size(), 1u);
            EXPECT_LE(f.name.size(), 10u);
            EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(f.name[0])));
            EXPECT_TRUE(std::all_of(f.name.begin(), f.name.end(),
                                    [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }));
            const std::set<std::string> types = {"Char", "Numeric", "Date", "Logical", "Memo"};
            EXPECT_TRUE(types.count(f.type)) << f.type;
            if (f.type == "Char") {
                // Fatal, because the width is dereferenced next; it ends the whole test, not just
                // this field.
                ASSERT_TRUE(f.width);
                EXPECT_GE(*f.width, 1);
                EXPECT_LE(*f.width, IsWideCharTable(layout.table) ? 65535 : 254);
            } else if (f.type == "Numeric") {
                ASSERT_TRUE(f.width);
                EXPECT_GE(*f.width, 1);
                EXPECT_LE(*f.width, 20);
                const int dec = f.decimals.value_or(0);
                EXPECT_LE(dec, 15);
                if (dec > 0) {
                    // The point and at least one digit before it take two places: a width of 7
                    // with 3 decimals passes, since 3 <= 5, while 4 with 3 would not.
                    EXPECT_LE(dec, *f.width - 2) << "no room for the point and a digit";
                }
            } else if (f.type == "Date" && f.width) {
                EXPECT_EQ(*f.width, 8);
            }
            recordLength += StoredWidth(f);
            positions[Upper(f.name)].push_back(static_cast<int>(i) + 1);
        }
        // The file header stores the record length in two bytes, which bounds the sum of all
        // widths including the deletion flag.
        EXPECT_LT(recordLength, 65535);
        for (const auto& [name, at] : positions) {
            // The one accepted repetition: INV_NAME stands at positions 2 and 21. Both positions
            // are fixed, so moving either field fails here.
            if (layout.table == "INVESTOR.DBF" && name == "INV_NAME") {
                EXPECT_EQ(at, (std::vector<int>{2, 21}));
            } else {
                EXPECT_EQ(at.size(), 1u) << name << " occurs more than once";
            }
        }
    }
}

TEST(Layouts, KeyFieldsHaveTheirWidthInEveryTable)
{
    // A key field has one width wherever it occurs, so that a value taken from one table fits the
    // field of the same name in another. Names that are not in this map are passed over.
    const std::map<std::string, int> keys = {{"ACCOUNT", 10},  {"INV_NUM", 8},    {"VEND_NUM", 8},
                                             {"VENDOR_NUM", 8}, {"TRUST_NAME", 8}, {"POOL_NUM", 8}};
    for (const auto& layout : AllLayouts()) {
        SCOPED_TRACE(layout.label);
        for (const auto& f : Fields(layout.table, layout.options)) {
            const auto key = keys.find(Upper(f.name));
            if (key == keys.end())
                continue;
            // The web updater's settings keep its own login under the name ACCOUNT.
            if (layout.table == "WEBQV.DBF" && key->first == "ACCOUNT") {
                EXPECT_EQ(f.width, 30);
                continue;
            }
            EXPECT_EQ(f.type, "Char") << f.name;
            EXPECT_EQ(f.width, key->second) << f.name;
        }
    }
}

TEST(Layouts, FieldCountsOfEveryTable)
{
    struct Count {
        std::string table;
        std::size_t fields;
        core::LayoutOptions options;
    };
    // Lets the entries leave out the options when they want the plain layout.
    auto C = [](const char* table, std::size_t fields, core::LayoutOptions options = {}) {
        return Count{table, fields, std::move(options)};
    };
    // For WEBQVBOR.DBF and WEBQVINV.DBF both options add four fields, 20 to 24 and 7 to 11.
    // WEBQVIPO.DBF grows from 15 to 24 with '2' alone, and the customer code does not change that
    // number.
    const std::vector<Count> counts = {
        C("COMPANY.DBF", 156),  C("USERS.DBF", 14),     C("LOOKUP.DBF", 4),     C("REPORTS.DBF", 4),
        C("TASKS.DBF", 8),      C("TAUD.DBF", 5),       C("TRPT_GEN.DBF", 28),  C("TEMPCHK.DBF", 43),
        C("TEMPCHKE.DBF", 27),  C("BORROWER.DBF", 113), C("LOAN.DBF", 288),     C("PROPERTY.DBF", 103),
        C("COMMERC.DBF", 74),   C("ENCUMBER.DBF", 36),  C("CROSSP.DBF", 42),    C("CROSSE.DBF", 21),
        C("INVESTOR.DBF", 47),  C("SHARE.DBF", 16),     C("IFUND.DBF", 5),      C("NOTES.DBF", 3),
        C("TBILL.DBF", 9),      C("REFERRAL.DBF", 9),   C("INVENTORY.DBF", 18), C("SERVFILE.DBF", 51),
        C("CHK_FILE.DBF", 37),  C("CHK_HIST.DBF", 39),  C("UNAPPLI.DBF", 10),   C("WPDOCS.DBF", 4),
        C("WPTABLE.DBF", 2),    C("ACCTLINK.DBF", 6),   C("BANKTRST.DBF", 15),  C("TRUST1.DBF", 24),
        C("VENDOR.DBF", 17),    C("WEBQV.DBF", 14),     C("WEBQVPW.DBF", 3),    C("WEBQVBPM.DBF", 23),
        C("WEBQVIST.DBF", 8),   C("WEBQVIPM.DBF", 10),  C("WEBQVX1.DBF", 43),
        C("WEBQVBOR.DBF", 20),  C("WEBQVBOR.DBF", 24, Web('Y')), C("WEBQVBOR.DBF", 24, Web('2')),
        C("WEBQVINV.DBF", 7),   C("WEBQVINV.DBF", 11, Web('Y')), C("WEBQVINV.DBF", 11, Web('2')),
        C("WEBQVIPO.DBF", 15),  C("WEBQVIPO.DBF", 15, Web('Y')), C("WEBQVIPO.DBF", 24, Web('2')),
        C("WEBQVIPO.DBF", 24, Web('2', "JOSTEVIK")),
    };
    for (const auto& c : counts)
        EXPECT_EQ(Fields(c.table, c.options).size(), c.fields)
            << c.table << " option '" << c.options.expandedWebFields << "' " << c.options.customerCode;
}

TEST(Layouts, SpotChecksOfPositionWidthAndDecimals)
{
    struct Spot {
        const char* table;
        // Counted from 1, as in the first test, hence the position - 1 when the field is fetched.
        int position;
        const char* name;
        const char* type;
        std::optional<int> width;
        std::optional<int> decimals;
    };
    // Some names recur on purpose with other sizes: TOTAL_CHK is 15,4 in CHK_FILE.DBF and 13,2 in
    // CHK_HIST.DBF, IMP_AGE is 4 wide in PROPERTY.DBF and 3 in CROSSP.DBF. Making them alike would
    // fail here. Empty braces mean that the list gives no number, which is not the same as 0.
    const std::vector<Spot> spots = {
        {"COMPANY.DBF", 15, "CO_PA", "Char", 8, {}},
        {"COMPANY.DBF", 22, "CUR_CHOICE", "Numeric", 2, {}},
        {"COMPANY.DBF", 27, "DEF_CUSH", "Numeric", 1, 0},
        {"COMPANY.DBF", 77, "LASTUPD", "Char", 6, {}},
        {"COMPANY.DBF", 142, "DMOR_RESER", "Char", 17, {}},
        {"COMPANY.DBF", 146, "DCREDIT_LI", "Char", 30, {}},
        {"USERS.DBF", 3, "LEVEL", "Numeric", 1, 0},
        {"LOOKUP.DBF", 2, "Type", "Char", 1, {}},
        {"BORROWER.DBF", 59, "L_NAME", "Char", 120, {}},
        {"BORROWER.DBF", 108, "YRS_AT_JOB", "Numeric", 4, 1},
        {"BORROWER.DBF", 113, "WEB_PWDB", "Char", 10, {}},
        {"LOAN.DBF", 91, "GFE_GOODTH", "Date", {}, {}},
        {"LOAN.DBF", 102, "INT_PAID_2", "Date", {}, {}},
        {"LOAN.DBF", 131, "MO_IMP_TXb", "Logical", {}, {}},
        {"LOAN.DBF", 212, "POINTS", "Numeric", 8, 3},
        {"LOAN.DBF", 239, "RATE", "Numeric", 7, 3},
        {"LOAN.DBF", 288, "WIREFEE", "Numeric", 10, 2},
        {"PROPERTY.DBF", 46, "IMP_AGE", "Numeric", 4, 0},
        {"CROSSP.DBF", 19, "HOW_TITLE", "Char", 200, {}},
        {"CROSSP.DBF", 26, "IMP_AGE", "Numeric", 3, 0},
        {"CROSSE.DBF", 3, "ENCUM_NUM", "Numeric", 1, 0},
        {"INVESTOR.DBF", 2, "INV_NAME", "Char", 80, {}},
        {"INVESTOR.DBF", 21, "INV_NAME", "Char", 80, {}},
        {"INVESTOR.DBF", 47, "WEB_PWDI", "Char", 10, {}},
        {"SHARE.DBF", 8, "PRCT_SHARE", "Numeric", 13, 8},
        {"SHARE.DBF", 9, "SRVC_FEE", "Numeric", 9, 3},
        {"NOTES.DBF", 3, "COMMENT", "Memo", {}, {}},
        {"TBILL.DBF", 9, "YR_30", "Numeric", 13, 2},
        {"SERVFILE.DBF", 7, "COMMENTS", "Char", 160, {}},
        {"SERVFILE.DBF", 16, "LATE_OWED", "Numeric", 12, 2},
        {"SERVFILE.DBF", 43, "PRINC_OWED", "Numeric", 13, 2},
        {"CHK_FILE.DBF", 13, "INTEREST", "Numeric", 14, 4},
        {"CHK_FILE.DBF", 17, "INV_PRCT", "Numeric", 11, 8},
        {"CHK_FILE.DBF", 25, "SVCDIF_FEE", "Numeric", 9, 2},
        {"CHK_FILE.DBF", 34, "TOTAL_CHK", "Numeric", 15, 4},
        {"CHK_HIST.DBF", 3, "TOTAL_CHK", "Numeric", 13, 2},
        {"CHK_HIST.DBF", 15, "INTEREST", "Numeric", 12, 2},
        {"CHK_HIST.DBF", 25, "POOL_NUM", "Char", 8, {}},
        {"UNAPPLI.DBF", 9, "UNA_RATE", "Numeric", 7, 3},
        {"ACCTLINK.DBF", 1, "GL_ACT", "Numeric", 3, 0},
        {"ACCTLINK.DBF", 6, "AMOUNT", "Numeric", 14, 2},
        {"BANKTRST.DBF", 9, "TR_BKCITY", "Char", 20, {}},
        {"TRUST1.DBF", 7, "CHK_AMOUNT", "Numeric", 13, 2},
        {"TRUST1.DBF", 14, "DESC", "Char", 100, {}},
        {"TEMPCHK.DBF", 15, "INV_PRCT", "Numeric", 10, 8},
        {"TEMPCHK.DBF", 22, "PRTJRNL", "Logical", {}, {}},
        {"TEMPCHKE.DBF", 8, "COMMENT", "Char", 500, {}},
        {"INVENTORY.DBF", 16, "LIST_PRICE", "Numeric", 15, 4},
        {"WEBQVIPO.DBF", 7, "LOAN_STAT", "Char", 1, {}},
        {"WEBQVIPO.DBF", 15, "WEB_NOTES", "Char", 8000, {}},
        {"WEBQVX1.DBF", 4, "C1", "Char", 100, {}},
    };
    for (const auto& s : spots) {
        const auto fields = Fields(s.table);
        // Stops the test before a list that is too short is indexed beyond its end.
        ASSERT_GE(fields.size(), static_cast<std::size_t>(s.position)) << s.table;
        const Field& f = fields[s.position - 1];
        EXPECT_EQ(f.name, s.name) << s.table << " position " << s.position;
        EXPECT_EQ(f.type, s.type) << s.table << "." << s.name;
        EXPECT_EQ(f.width, s.width) << s.table << "." << s.name;
        EXPECT_EQ(f.decimals, s.decimals) << s.table << "." << s.name;
    }
}

// Compares the raw text, which the parser would partly hide: names are padded to ten characters,
// Date is written with its width 8, Memo without one, and a name of ten characters such as
// FIELD_DESC gets no blank.
TEST(Layouts, ListsAreWrittenInTheCreateForm)
{
    EXPECT_EQ(core::FieldList("TAUD.DBF"),
              "ACCOUNT   ,Char,10;ADD_EDIT  ,Char,4;ENTRY     ,Char,30;ENTRY_DAY ,Date,8;USER      ,Char,8;");
    EXPECT_EQ(core::FieldList("NOTES.DBF"), "ACCOUNT   ,Char,10;CODE      ,Char,8;COMMENT   ,Memo;");
    EXPECT_EQ(core::FieldList("WPTABLE.DBF"), "FIELD_DESC,Char,60;FIELD_VALU,Char,70;");
}

TEST(Layouts, WidenedFieldsHoldWhatIsStoredInThem)
{
    // Password hashes in their libsodium text form.
    const std::vector<std::pair<std::string, std::string>> passwords = {
        {"USERS.DBF", "PW"}, {"COMPANY.DBF", "CK_PASS"}, {"COMPANY.DBF", "DEF_ACCT"}};
    for (const auto& [table, name] : passwords) {
        const auto fields = Fields(table);
        const Field* f = Find(fields, name);
        ASSERT_TRUE(f) << name;
        EXPECT_EQ(f->type, "Char");
        // crypto_pwhash_STRBYTES counts the closing zero byte, which need not be stored, so the
        // field may be one character shorter.
        EXPECT_GE(*f->width, static_cast<int>(crypto_pwhash_STRBYTES - 1)) << table << "." << name;
    }
    // Every check number field takes the ten digits of the check counters.
    for (const auto& layout : AllLayouts())
        for (const auto& f : Fields(layout.table, layout.options))
            if (f.name == "CHK_NUM" || f.name == "SRVC_FEE_C" || f.name == "TR_CHK_NUM") {
                // Width 10 without decimals leaves all ten places for digits. A list that omits
                // the decimals is accepted like one that says 0.
                EXPECT_EQ(f.type, "Numeric") << layout.label << "." << f.name;
                EXPECT_EQ(f.width, 10) << layout.label << "." << f.name;
                EXPECT_EQ(f.decimals.value_or(0), 0) << layout.label << "." << f.name;
            }
    // The distributed fraction / 100 keeps four decimals: 0.0075 for a loan 75% distributed.
    const auto loan = Fields("LOAN.DBF");
    const Field* dist = Find(loan, "PRC_DIST");
    ASSERT_TRUE(dist);
    EXPECT_GE(dist->decimals.value_or(0), 4);
    // With four decimals the width must therefore be at least 7, enough for a value such as
    // -0.0075.
    EXPECT_GE(*dist->width - dist->decimals.value_or(0), 3) << "room for the sign, a digit and the point";
    // The old start-up password is only emptied, never hashed.
    const auto company = Fields("COMPANY.DBF");
    EXPECT_EQ(Find(company, "CO_PA")->width, 8);
}

TEST(Layouts, WebTablesFollowTheOptionsAndOthersDoNot)
{
    // The pointer from Find leads into a temporary vector, which lives until the end of the full
    // expression. It may be used within the statement but not kept.
    EXPECT_EQ(Find(Fields("WEBQVBOR.DBF", Web('Y')), "NAME")->width, 120);
    EXPECT_EQ(Find(Fields("WEBQVBOR.DBF", Web('N')), "NAME")->width, 20);
    // MISC1 belongs to the expanded layout and is missing with 'N'.
    EXPECT_EQ(Find(Fields("WEBQVBOR.DBF", Web('N')), "MISC1"), nullptr);
    EXPECT_EQ(Find(Fields("WEBQVIPO.DBF", Web('2')), "MISC3")->width, 30);
    // Blanks around the customer code do not matter: the wide MISC4 is still chosen.
    EXPECT_EQ(Find(Fields("WEBQVIPO.DBF", Web('2', "  JOSTEVIK  ")), "MISC4")->width, 8000);
    // With option 'Y' the customer code does not bring the extra fields either.
    EXPECT_EQ(Fields("WEBQVIPO.DBF", Web('Y', "JOSTEVIK")).size(), 15u);
    for (const auto& table : core::PermanentTables()) {
        if (table == "WEBQVBOR.DBF" || table == "WEBQVINV.DBF" || table == "WEBQVIPO.DBF")
            continue;
        // Compares the unparsed lists, so even a difference in padding would show that a table
        // reacts to options it should not know.
        EXPECT_EQ(core::FieldList(table, Web('2', "JOSTEVIK")), core::FieldList(table)) << table;
    }
}

TEST(Layouts, TableNamesAreMatchedByBaseNameWithoutRegardToCase)
{
    const std::string loan = core::FieldList("LOAN.DBF");
    // Folder, separator style, extension and case are all disregarded: "Loan.New" and
    // "C:\QV\Loan.DBF" both come down to LOAN.
    for (const char* name : {"LOAN", "loan", "Loan.New", "loan.dbf", "C:\\QV\\Loan.DBF", "/data/LOAN.DBF"})
        EXPECT_EQ(core::FieldList(name), loan) << name;
    // An unknown name throws instead of giving an empty list, for layouts and tags alike. An empty
    // tag list therefore means a known table without tags.
    EXPECT_THROW(core::FieldList("NOSUCH.DBF"), std::out_of_range);
    EXPECT_THROW(core::FieldList("TRPT_GNA.DBF"), std::out_of_range);
    EXPECT_THROW(core::IndexTags("NOSUCH.DBF"), std::out_of_range);
    EXPECT_EQ(core::IndexTags("Lookup.cdx").size(), 3u);
}

TEST(Layouts, PermanentTablesInCreationOrder)
{
    const auto& tables = core::PermanentTables();
    // Fatal, since the fixed indexes below need the full number of tables.
    ASSERT_EQ(tables.size(), 39u);
    EXPECT_EQ(tables.front(), "BANKTRST.DBF");
    EXPECT_EQ(tables[5], "COMPANY.DBF");
    EXPECT_EQ(tables[25], "WEBQV.DBF");
    EXPECT_EQ(tables[33], "WEBQVX1.DBF");
    EXPECT_EQ(tables[37], "REPORTS.DBF");
    EXPECT_EQ(tables.back(), "POSTUNDO.DBF");
    // A set drops repetitions, so equal sizes mean that no table is listed twice.
    EXPECT_EQ(std::set<std::string>(tables.begin(), tables.end()).size(), tables.size());
    for (const char* absent : {"NOTES.DBF", "INVENTORY.DBF", "TEMPCHK.DBF", "TEMPCHKE.DBF"})
        EXPECT_EQ(std::count(tables.begin(), tables.end(), absent), 0) << absent;
}

// Field names an index expression refers to, with the width each part adds to the key.
std::vector<std::pair<std::string, std::string>> KeyParts(const std::string& expression)
{
    // Splits at '+', then takes a function name off each part: "ACCOUNT+STR(PMT_NUM)" gives ("",
    // "ACCOUNT") and ("STR", "PMT_NUM"). It handles one function with one argument per part;
    // nested calls or further arguments are not taken apart.
    std::vector<std::pair<std::string, std::string>> parts;  // (function or "", field)
    std::size_t start = 0;
    // The <= is needed so that a trailing '+' yields an empty last part, which then fails the
    // field lookup instead of going unnoticed.
    while (start <= expression.size()) {
        auto plus = expression.find('+', start);
        if (plus == std::string::npos)
            plus = expression.size();
        std::string part = expression.substr(start, plus - start);
        std::string function;
        if (const auto open = part.find('('); open != std::string::npos) {
            EXPECT_EQ(part.back(), ')') << expression;
            function = part.substr(0, open);
            // Drops the opening and closing parentheses: for "STR(PMT_NUM)" open is 3 and the size
            // 12, so seven characters are taken from index 4.
            part = part.substr(open + 1, part.size() - open - 2);
        }
        parts.emplace_back(function, part);
        start = plus + 1;
    }
    return parts;
}

TEST(Layouts, EveryTagNamesFieldsOfItsTableAndFitsACdxKey)
{
    std::vector<std::string> tables = core::PermanentTables();
    // NOTES.DBF and INVENTORY.DBF have tags although they are not permanent tables.
    tables.insert(tables.end(), {"NOTES.DBF", "INVENTORY.DBF"});
    int tagged = 0;
    for (const auto& table : tables) {
        // Under every variant: the tags are the same whatever layout the options chose.
        for (const auto& options : {Web(' '), Web('Y'), Web('2'), Web('2', "JOSTEVIK")}) {
            const auto fields = Fields(table, options);
            for (const auto& tag : core::IndexTags(table)) {
                SCOPED_TRACE(table + " tag " + tag.name);
                EXPECT_LE(tag.name.size(), 10u);
                // Adds up the key bytes part by part: ACCOUNT+STR(PMT_NUM)+STR(PMT_NUM_2) makes 10
                // + 10 + 10 = 30. Because the widths come from the variant at hand, a field
                // widened by an option is measured at its larger size.
                int keyLength = 0;
                const auto parts = KeyParts(tag.expression);
                for (const auto& [function, name] : parts) {
                    const Field* f = Find(fields, name);
                    // A tag naming a field that one of the variants lacks fails here, before f is
                    // dereferenced.
                    ASSERT_TRUE(f) << "no field " << name;
                    if (function == "UPPER") {
                        EXPECT_EQ(f->type, "Char");
                        keyLength += StoredWidth(*f);
                    } else if (function == "DTOS") {
                        EXPECT_EQ(f->type, "Date");
                        keyLength += 8;
                    } else if (function == "STR") {
                        EXPECT_EQ(f->type, "Numeric");
                        // STR with a single argument gives ten characters whatever the width of
                        // the field.
                        keyLength += 10;
                    } else {
                        EXPECT_EQ(function, "");
                        // A lone numeric or date field makes an 8-byte key; in a joined key only text.
                        if (parts.size() > 1) {
                            EXPECT_EQ(f->type, "Char") << name;
                        }
                        keyLength += f->type == "Char" ? StoredWidth(*f) : 8;
                    }
                }
                EXPECT_LE(keyLength, 240);
            }
        }
        // Counts tables, not tags or variants, so it stands outside the loop over the options. Of
        // the 39 permanent tables two have no tags, and the two added above make it 39 again.
        tagged += core::IndexTags(table).empty() ? 0 : 1;
    }
    EXPECT_EQ(tagged, 39);  // every table but WPTABLE and WEBQVX1
    EXPECT_TRUE(core::IndexTags("WPTABLE.DBF").empty());
    EXPECT_TRUE(core::IndexTags("WEBQVX1.DBF").empty());
    EXPECT_TRUE(core::IndexTags("TEMPCHK.DBF").empty());
}

TEST(Layouts, TagOrderDirectionAndStaleFiles)
{
    // Reduces the tags to their names in the given order, so that the comparisons also fix the
    // order.
    auto names = [](const std::vector<core::IndexTag>& tags) {
        std::vector<std::string> out;
        for (const auto& t : tags)
            out.push_back(t.name);
        return out;
    };
    EXPECT_EQ(names(core::IndexTags("SERVFILE.DBF")),
              (std::vector<std::string>{"ACCOUNT", "ACCOUNT2", "DEP_DATE", "AC_RDATE"}));
    EXPECT_EQ(core::IndexTags("SERVFILE.DBF")[0].expression, "ACCOUNT+STR(PMT_NUM)+STR(PMT_NUM_2)");
    EXPECT_EQ(names(core::IndexTags("TRUST1.DBF")),
              (std::vector<std::string>{"POOL_NUM", "TRUST_NAME", "ACCOUNT", "INV_NUM", "VENDOR_NUM", "REC_DATE",
                                        "ACCT_DATE"}));
    EXPECT_EQ(core::IndexTags("NOTES.DBF")[0].expression, "ACCOUNT+CODE");

    std::vector<std::string> descending;
    std::vector<std::string> tables = core::PermanentTables();
    tables.insert(tables.end(), {"NOTES.DBF", "INVENTORY.DBF"});
    for (const auto& table : tables)
        for (const auto& tag : core::IndexTags(table))
            if (tag.descending)
                descending.push_back(table + " " + tag.name);
    // Follows the order in which the tables are listed, so TASKS.DBF comes before TBILL.DBF. A
    // further descending tag in any of these tables would fail here.
    EXPECT_EQ(descending, (std::vector<std::string>{"TASKS.DBF DATE_DUE", "TBILL.DBF PUB_DATE"}));

    // The names are compared exactly, including their mixed case and order, with the table's own
    // CDX file last. A table with no tags, such as WPTABLE.DBF, has no such files at all.
    EXPECT_EQ(core::StaleIndexFiles("BORROWER.DBF"),
              (std::vector<std::string>{"BORROWER.Ntx", "BName.Ntx", "BorrPool.Ntx", "BORROWER.CDX"}));
    EXPECT_EQ(core::StaleIndexFiles("TASKS.DBF"), (std::vector<std::string>{"TASKS.CDX"}));
    EXPECT_TRUE(core::StaleIndexFiles("WPTABLE.DBF").empty());
}

} // namespace
