/*
 * Keeps the catalogue of merge variables, in which a row ties a numbered record to a name, a
 * description, a value source, a form and a condition, and maintains the table whose FIELD_VALU
 * column receives the values. SectionTable holds the rows by section; MergeRows joins the sections
 * once and throws if CheckMergeRows finds a fault, and MergeSectionRows gives out one section
 * after that test. WriteMergeVariable reports, strips and hands a value to SetMergeValue, which
 * uses the variable's number as the record number, so ExtendMergeTable must have created the
 * records first. MergeTableLock is not taken by these writers; holding it around them is the
 * caller's part.
 */
#include "core/MergeTable.h"

#include "base/Clock.h"
#include "base/Format.h"
#include "core/DataFolder.h"
#include "core/Layouts.h"
#include "core/MergeForms.h"
#include "xbase/Field.h"
#include "xbase/Lock.h"
#include "xbase/Table.h"
#include "base/Trim.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <iterator>
#include <fcntl.h>
#include <unistd.h>
#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

namespace core {

namespace {

// Accepts a name of 1 to 40 letters, digits and underscores, so one with a space, a dot or a quote
// is refused. A leading digit and lower case pass. CheckMergeRows turns a refusal into a fault,
// and a single fault keeps MergeRows from giving out the catalogue.
bool ValidName(std::string_view name)
{
    // The empty case needs its own test because all_of is true for an empty range, so an empty
    // name would pass the character test below.
    if (name.empty() || name.size() > 40)
        return false;
    // The parameter is unsigned char because isalnum is undefined for negative values other than
    // EOF. Where plain char is signed, the byte 0xE9 would arrive as -23; through this parameter
    // it arrives as 233.
    return std::all_of(name.begin(), name.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

// Tells whether a name such as LOAN.RATE exists in the layouts, by taking the part before the dot
// as a table file and looking for the rest in that file's field list. CheckMergeRows uses it for a
// row's own field and also passes it on as a function for the fields named in conditions. It
// answers false instead of throwing, so a bad name becomes one listed fault and the check goes on.
bool FieldInLayouts(std::string_view tableField)
{
    // The first dot splits the name: LOAN.PAYMENT gives the table LOAN and the field PAYMENT. A
    // second dot would stay in the field part and be compared as part of the field name.
    const auto dot = tableField.find('.');
    // Without a dot there is no table to look in. The case has to end here, because npos + 1 wraps
    // to 0 and the whole text would then be taken as the field.
    if (dot == std::string_view::npos)
        return false;
    // An exception from the layout lookup or from the parser ends in the same false as a missing
    // field. The caller can then report the field with its record number and still go through the
    // remaining rows.
    try {
        // LOAN becomes LOAN.DBF, the name under which FieldList is asked. The result stays in a
        // named string, so its text lives through the loop below.
        const std::string list = FieldList(std::string(tableField.substr(0, dot)) + ".DBF");
        // A view into the caller's text, taken without a copy, and so valid as long as the
        // characters behind tableField are.
        const std::string_view field = tableField.substr(dot + 1);
        // The comparison is exact, so a field written in another case counts as missing. The list
        // is parsed afresh on each call; MergeRows pays for this during its one build of the
        // catalogue.
        for (const xbase::FieldDef& def : xbase::parseFieldList(list))
            if (def.name == field)
                return true;
    } catch (const std::exception&) {
    }
    // Reached when the table has no such field and also after a caught exception.
    return false;
}

} // namespace

namespace {

// One closing-cost item: its letter in LOAN.PPP_1 ("Y" paid to the broker) chooses which record
// of its pair gets the amount. An item without a position is written into its one record always.
struct ClosingCostItem {
    // The number goes into the condition text as an index, so 2 becomes LOAN.PPP_1[2], and two
    // items with the same number would follow the same letter. A 0 does not mean that the item is
    // a text: OTHER_FEES is an amount and has position 0.
    int position;  // of LOAN.PPP_1; 0: always
    // The bare field name; ClosingCostRows puts the table in front, so ESCROW is read as
    // LOAN.ESCROW. Items from another table cannot be expressed here.
    std::string_view field;
    int broker;  // the record when paid to the broker (the one record when always)
    // The record for a letter other than Y. It is written out and not derived from the broker's
    // record, because a pair need not be adjacent: APP_FEE uses 93 and 94, but ODD_DAYS uses 46
    // and 77. An item with position 0 repeats its one record here, and ClosingCostRows does not
    // read it.
    int other;
    // Becomes two names for a paired item, as in TITLE_BKR and TITLE_OTH, since a name may stand
    // for one record only. The suffix also keeps the paired APP_FEE apart from record 372, which
    // carries the plain name APP_FEE in the loan terms.
    std::string_view name;
    // A paired item gets the words "paid to broker" or "paid to others" added, so its two records
    // can be told apart by their FIELD_DESC. An item with position 0 uses the text as it stands.
    std::string_view description;
    // Passed unchanged to the rows of the item, so both records of a pair show the amount alike.
    // It has to be a form that IsMergeForm knows, or the check fails.
    std::string_view form;
};

// The closing-cost items in run order.
constexpr ClosingCostItem ClosingCostItems[] = {
    {2, "APP_FEE", 93, 94, "APP_FEE", "Application fee", "N2"},
    {3, "ESCROW", 95, 96, "ESCROW", "Escrow fee", "N2"},
    {4, "TITLE", 97, 98, "TITLE", "Title insurance", "N2"},
    {5, "NOTORY", 99, 100, "NOTORY", "Notary fee", "N2"},
    {6, "RECORDING", 101, 102, "RECORDING", "Recording fee", "N2"},
    {7, "CR_REPORT", 103, 104, "CR_REPORT", "Credit report", "N2"},
    {8, "PROC_FEE", 105, 106, "PROC_FEE", "Processing fee", "N2"},
    {9, "DOC_PREP", 107, 108, "DOC_PREP", "Document preparation", "N2"},
    {10, "ODD_DAYS", 46, 77, "ODD_DAYS", "Odd days interest", "N2"},
    {0, "ODD_DAY_N", 371, 371, "ODD_DAY_N", "Odd days", "text"},
    {0, "OTHER_FEED", 111, 111, "OTHER_FEED", "Other fee description", "text"},
    {0, "OTHER_FED2", 469, 469, "OTHER_FED2", "Other fee 2 description", "text"},
    {0, "OTHER_FED3", 470, 470, "OTHER_FED3", "Other fee 3 description", "text"},
    {0, "OTHER_FED4", 471, 471, "OTHER_FED4", "Other fee 4 description", "text"},
    {0, "OTHER_FED5", 472, 472, "OTHER_FED5", "Other fee 5 description", "text"},
    {0, "OTHER_FEES", 109, 109, "OTHER_FEES", "Other fee", "N2"},
    {32, "OTHER_FEE2", 461, 462, "OTHER_FEE2", "Other fee 2", "N2"},
    {33, "OTHER_FEE3", 463, 464, "OTHER_FEE3", "Other fee 3", "N2"},
    {34, "OTHER_FEE4", 465, 466, "OTHER_FEE4", "Other fee 4", "N2"},
    {35, "OTHER_FEE5", 467, 468, "OTHER_FEE5", "Other fee 5", "N2"},
    {12, "VA_FUNDING", 420, 421, "VA_FUNDING", "VA funding fee", "N2"},
    {13, "HAZARD_INS", 112, 113, "HAZARD_INS", "Hazard insurance", "N2"},
    {14, "CREDIT_INS", 114, 115, "CREDIT_INS", "Credit insurance", "N2"},
    {15, "TAX_SERV", 116, 117, "TAX_SERV", "Tax service", "N2"},
    {16, "PROP_TAXES", 118, 119, "PROP_TAXES", "Property taxes", "N2"},
    {17, "BENE_STAT", 120, 121, "BENE_STAT", "Beneficiary statement", "N2"},
    {18, "RECON", 122, 123, "RECON", "Reconveyance fee", "N2"},
    {0, "OTHER_OUTD", 124, 124, "OTHER_OUTD", "Other charge description", "text"},
    {19, "OTHER_OUT", 125, 126, "OTHER_OUT", "Other charge", "N2"},
    {20, "LENDORIG", 410, 411, "LENDORIG", "Lender origination fee", "N2"},
    {21, "LENDDISC", 412, 413, "LENDDISC", "Lender discount", "N2"},
    {22, "LENDINSP", 414, 415, "LENDINSP", "Lender inspection fee", "N2"},
    {23, "UNDERWRITE", 416, 417, "UNDERWRITE", "Underwriting fee", "N2"},
    {24, "WIREFEE", 418, 419, "WIREFEE", "Wire fee", "N2"},
    {25, "HAZ_RESERV", 422, 423, "HAZ_RESERV", "Hazard insurance reserve", "N2"},
    {26, "MOR_RESERV", 424, 425, "MOR_RESERV", "Mortgage insurance reserve", "N2"},
    {27, "PRO_RESERV", 426, 427, "PRO_RESERV", "Property tax reserve", "N2"},
    {28, "OTHER_RES", 428, 429, "OTHER_RES", "Other reserve", "N2"},
    {0, "OTHER_RESD", 430, 430, "OTHER_RESD", "Other reserve description", "text"},
    {29, "OTHER_TIT", 431, 432, "OTHER_TIT", "Other title charge", "N2"},
    {0, "OTHER_TITD", 433, 433, "OTHER_TITD", "Other title charge description", "text"},
    {30, "CITY_TAX", 434, 435, "CITY_TAX", "City transfer tax", "N2"},
    {31, "PEST_INSP", 436, 437, "PEST_INSP", "Pest inspection", "N2"},
};

// The rows of the items: an item with a position is two alternative rows, one per record of
// its pair; the texts they need live as long as the program.
std::vector<MergeRow> ClosingCostRows()
{
    // The rows hold views, so the built texts need an owner that outlives this call. It is a deque
    // because growth at its end leaves existing elements where they are. A vector would move its
    // strings when it grows, and since a short string keeps its characters inside the string
    // object, the earlier views would dangle. A second call would store the same texts again, but
    // the function runs while a static table is built, so once is enough.
    static std::deque<std::string> texts;
    // The return type is written out because a deduced one would be std::string: the lambda would
    // return a copy, and the view taken from it would point at a dead temporary. As written, the
    // view refers to the string stored in the deque.
    const auto keep = [](std::string text) -> std::string_view { return texts.emplace_back(std::move(text)); };
    std::vector<MergeRow> rows;
    // The order of the array becomes the order of the rows, and the two rows of a pair stand next
    // to each other, broker first.
    for (const ClosingCostItem& item : ClosingCostItems) {
        // Stored once and shared by both rows of a pair, since they read the same field and differ
        // in record and condition.
        const std::string_view field = keep("LOAN." + std::string(item.field));
        // One row with an empty condition. Its name, description and form are literals from the
        // array and need no keeping; only the field text was built. The continue prevents a pair
        // from being made with LOAN.PPP_1[0] as its condition.
        if (item.position == 0) {
            rows.push_back({item.broker, item.name, item.description, MergeSource::Field, field, item.form, ""});
            continue;
        }
        // The common start of both conditions: ESCROW has position 3 and gives LOAN.PPP_1[3]. This
        // string dies at the end of the pass, but the conditions below are new strings built from
        // it and then kept.
        const std::string at = "LOAN.PPP_1[" + std::to_string(item.position) + "]";
        // For ESCROW this is ESCROW_BKR in record 95, under LOAN.PPP_1[3] = 'Y'.
        rows.push_back({item.broker, keep(std::string(item.name) + "_BKR"),
                        keep(std::string(item.description) + " paid to broker"), MergeSource::Field, field, item.form,
                        keep(at + " = 'Y'")});
        // The complement of the row above: ESCROW_OTH in record 96, under LOAN.PPP_1[3] <> 'Y'. As
        // the two conditions are exact opposites, the amount has one destination, and a blank or
        // unexpected letter counts as paid to others. Changing one condition without the other
        // would allow both records or neither to be written.
        rows.push_back({item.other, keep(std::string(item.name) + "_OTH"),
                        keep(std::string(item.description) + " paid to others"), MergeSource::Field, field, item.form,
                        keep(at + " <> 'Y'")});
    }
    // The vector goes out by value, and its views still point into the static deque and the
    // literals, so nothing in it refers to this call's locals.
    return rows;
}

// The closing-cost items, then the reserves, the lien totals, the per-diem interest and the
// amounts in words, in run order.
std::vector<MergeRow> ClosingCostSection()
{
    // Starts with the generated rows, so the section becomes one vector and its users cannot tell
    // generated rows from listed ones.
    std::vector<MergeRow> rows = ClosingCostRows();
    // Rows that exclude each other share a limit: LEND_ADDIT above 0 marks 445 and writes 446,
    // while 0 or less marks 444, and the lien difference is split between 322 and 323 in the same
    // way. A changed limit has to be changed on both sides. The array is local, but its texts are
    // literals, so the rows copied from it stay valid.
    const MergeRow rest[] = {
        {438, "HAZ_R_MO", "Hazard insurance reserve months", MergeSource::Field, "LOAN.HAZ_R_MO", "integer",
         "LOAN.HAZ_R_MO > 0"},
        {439, "HAZ_R_AMT", "Hazard insurance reserve monthly amount", MergeSource::Field, "LOAN.HAZ_R_AMT", "N2",
         "LOAN.HAZ_R_AMT > 0"},
        {440, "MOR_R_MO", "Mortgage insurance reserve months", MergeSource::Field, "LOAN.MOR_R_MO", "text",
         "LOAN.MOR_R_MO > 0"},
        {441, "MOR_R_AMT", "Mortgage insurance reserve monthly amount", MergeSource::Field, "LOAN.MOR_R_AMT", "N2",
         "LOAN.MOR_R_AMT > 0"},
        {442, "PRO_R_MO", "Property tax reserve months", MergeSource::Field, "LOAN.PRO_R_MO", "text", "LOAN.PRO_R_MO > 0"},
        {443, "PRO_R_AMT", "Property tax reserve monthly amount", MergeSource::Field, "LOAN.PRO_R_AMT", "N2",
         "LOAN.PRO_R_AMT > 0"},
        {445, "LEND_ADDIT_YES", "Lender's additional amount (yes)", MergeSource::Fixed, "XX", "mark",
         "LOAN.LEND_ADDIT > 0"},
        {446, "LEND_ADDIT", "Lender's additional amount", MergeSource::Field, "LOAN.LEND_ADDIT", "N2",
         "LOAN.LEND_ADDIT > 0"},
        {444, "LEND_ADDIT_NO", "Lender's additional amount (no)", MergeSource::Fixed, "XX", "mark",
         "LOAN.LEND_ADDIT <= 0"},
        {260, "ENC_PAYOFF", "Liens paid off", MergeSource::Field, "LOAN.ENC_PAYOFF", "N2/13", ""},
        {245, "ENC_SENIOR", "Senior liens", MergeSource::Field, "LOAN.ENC_SENIOR", "N2/12", ""},
        {325, "ENC_EXPECT", "Expected liens", MergeSource::Field, "LOAN.ENC_EXPECT", "N2/12", ""},
        {324, "ENC_REMAIN", "Remaining liens", MergeSource::Field, "LOAN.ENC_REMAIN", "N2/12", ""},
        {375, "ENC_DEL", "Delinquent liens", MergeSource::Field, "LOAN.ENC_DEL", "N2/12", ""},
        {244, "STAY_LESS_SENIOR", "Liens staying less senior liens", MergeSource::Computation, "stay less senior", "N2/12",
         ""},
        {322, "STAY_LESS_SENIOR_YES", "Liens staying exceed senior liens", MergeSource::Fixed, "XX", "mark",
         "stay less senior above 0"},
        {323, "STAY_LESS_SENIOR_NO", "Liens staying do not exceed senior liens", MergeSource::Fixed, "XX", "mark",
         "stay less senior 0 or less"},
        {229, "SENIOR_PLUS_LOAN", "Senior liens plus the loan", MergeSource::Computation, "senior plus base", "N2/12", ""},
        {264, "PER_DIEM", "Per-diem interest", MergeSource::Computation, "per diem interest", "N2", ""},
        {280, "PAST_DUE", "Past due", MergeSource::Field, "LOAN.PAST_DUE", "N2/12", ""},
        {206, "LOAN_AMOUNT_WORDS", "Loan amount in words", MergeSource::Computation, "base amount in words", "text", ""},
        {205, "PAYMENT_WORDS", "Payment in words", MergeSource::Computation, "payment in words", "text", ""},
        {208, "INT_PAID_2", "Interest paid to", MergeSource::Field, "LOAN.INT_PAID_2", "long date",
         "LOAN.INT_PAID_2 <> ''"},
    };
    // Appending keeps the item rows ahead of the totals. The array's own order is the run order
    // too, which is why 444 comes after 446 and 208 comes last.
    rows.insert(rows.end(), std::begin(rest), std::end(rest));
    return rows;
}

// The custom fields of the commercial data: CUSTOMnn into record 839 + nn.
std::vector<MergeRow> CustomFieldRows()
{
    // A store separate from the one in ClosingCostRows, with the same duty: the characters behind
    // the views in these rows have to last for the life of the program.
    static std::deque<std::string> texts;
    // Returns a view of the stored string and not of the argument, which is moved from and gone
    // when the call ends.
    const auto keep = [](std::string text) -> std::string_view { return texts.emplace_back(std::move(text)); };
    std::vector<MergeRow> rows;
    // Forty fields fill records 840 to 879, and the block has no slack. Record 839 is the title
    // company's e-mail and 880 the borrower's present city, so with a 41st field this formula
    // would give record 880 two names and the check would fail.
    for (int n = 1; n <= 40; ++n) {
        // Pads to two digits: 7 becomes 07 and leads to COMMERC.CUSTOM07, while 12 stays 12.
        // Without the zero the first nine rows would ask for CUSTOM1 to CUSTOM9 instead.
        const std::string nn = (n < 10 ? "0" : "") + std::to_string(n);
        // For n = 7 this is CUSTOM07 in record 846. The condition is the one that the listed
        // COMMERC rows of the same section carry.
        rows.push_back({839 + n, keep("CUSTOM" + nn), keep("Commercial custom field " + nn), MergeSource::Field,
                        keep("COMMERC.CUSTOM" + nn), "text", "commercial row"});
    }
    return rows;
}

// Builds the section from listed rows, the generated custom fields and two single rows. Some loan
// values appear here a second time in another record and form: LOAN.NOTEPUR is N2/12 in record 335
// of the note sale and dollars in record 529. The NH_ prefix keeps the names distinct, as
// CheckMergeRows refuses one name for two records.
std::vector<MergeRow> NoteHolderSection()
{
    // The LOAN rows have no condition, while the COMMERC rows ask for a commercial row. A loan
    // without commercial data therefore still gets its note holder values. A further COMMERC row
    // needs the same condition.
    std::vector<MergeRow> rows = {
        {523, "NH_NOTEO", "Note holder", MergeSource::Field, "LOAN.NOTEO", "text", ""},
        {524, "NH_NOTEO_STR", "Note holder street", MergeSource::Field, "LOAN.NOTEO_STR", "text", ""},
        {525, "NH_NOTEO_CTY", "Note holder city", MergeSource::Field, "LOAN.NOTEO_CTY", "text", ""},
        {526, "NH_NOTEO2", "Note holder 2", MergeSource::Field, "LOAN.NOTEO2", "text", ""},
        {527, "NH_NOTEO3", "Note holder 3", MergeSource::Field, "LOAN.NOTEO3", "text", ""},
        {528, "NH_NOTEO4", "Note holder 4", MergeSource::Field, "LOAN.NOTEO4", "text", ""},
        {529, "NH_NOTEPUR", "Note purchase price", MergeSource::Field, "LOAN.NOTEPUR", "dollars", ""},
        {530, "NH_NOTESEL_L", "Note sale to the lender", MergeSource::Field, "LOAN.NOTESEL_L", "dollars", ""},
        {531, "NH_NOTESEL_R", "Note sale retained", MergeSource::Field, "LOAN.NOTESEL_R", "dollars", ""},
        {532, "NH_NOTEL_INT", "Note holder's interest from", MergeSource::Field, "LOAN.NOTEL_INT", "text", ""},
        {533, "NH_NOTEH_RATE", "Note holder's rate", MergeSource::Field, "LOAN.NOTEH_RATE", "\"##0.000%\"", ""},
        {534, "NH_NOTEH_BALL", "Note holder's balloon", MergeSource::Field, "LOAN.NOTEH_BALL", "dollars", ""},
        {535, "NH_NOTESEL", "Note sale price", MergeSource::Field, "LOAN.NOTESEL", "dollars", ""},
        {536, "NH_ORG_DOC_DD", "Original documents dated", MergeSource::Field, "LOAN.ORG_DOC_DD", "text", ""},
        {537, "NH_INT_PAID_2", "Interest paid to (date)", MergeSource::Field, "LOAN.INT_PAID_2", "text", ""},
        {538, "NH_NOTEH_DPOS", "Note holder's lien position", MergeSource::Field, "LOAN.NOTEH_DPOS", "text", ""},
        {539, "NH_NOTEH_PAMT", "Note holder's payment", MergeSource::Field, "LOAN.NOTEH_PAMT", "dollars", ""},
        {541, "NH_NOTEOR_B", "Note holder's representative", MergeSource::Field, "LOAN.NOTEOR_B", "text", ""},
        {542, "NH_NOTEOR_B2", "Note holder's representative 2", MergeSource::Field, "LOAN.NOTEOR_B2", "text", ""},
        {590, "BCORP_NAME", "Borrowing corporation", MergeSource::Field, "COMMERC.BCORP_NAME", "text", "commercial row"},
        {591, "DIRMEM1NAM", "Director or member 1", MergeSource::Field, "COMMERC.DIRMEM1NAM", "text", "commercial row"},
        {592, "DIRMEM2NAM", "Director or member 2", MergeSource::Field, "COMMERC.DIRMEM2NAM", "text", "commercial row"},
        {593, "DIRMEM3NAM", "Director or member 3", MergeSource::Field, "COMMERC.DIRMEM3NAM", "text", "commercial row"},
        {594, "DIRMEM4NAM", "Director or member 4", MergeSource::Field, "COMMERC.DIRMEM4NAM", "text", "commercial row"},
        {595, "OFFC1_NAME", "Officer 1", MergeSource::Field, "COMMERC.OFFC1_NAME", "text", "commercial row"},
        {596, "OFFC1TITLE", "Officer 1 title", MergeSource::Field, "COMMERC.OFFC1TITLE", "text", "commercial row"},
        {597, "OFFC2_NAME", "Officer 2", MergeSource::Field, "COMMERC.OFFC2_NAME", "text", "commercial row"},
        {598, "OFFC2TITLE", "Officer 2 title", MergeSource::Field, "COMMERC.OFFC2TITLE", "text", "commercial row"},
        {599, "GUAR1_NAME", "Guarantor 1", MergeSource::Field, "COMMERC.GUAR1_NAME", "text", "commercial row"},
        {600, "GUAR1_ADDR", "Guarantor 1 address", MergeSource::Field, "COMMERC.GUAR1_ADDR", "text", "commercial row"},
        {601, "GUAR2_NAME", "Guarantor 2", MergeSource::Field, "COMMERC.GUAR2_NAME", "text", "commercial row"},
        {602, "GUAR2_ADDR", "Guarantor 2 address", MergeSource::Field, "COMMERC.GUAR2_ADDR", "text", "commercial row"},
        {603, "PROP_NAME", "Property name", MergeSource::Field, "COMMERC.PROP_NAME", "text", "commercial row"},
        {604, "ANCT_CNAME", "Anchor tenant", MergeSource::Field, "COMMERC.ANCT_CNAME", "text", "commercial row"},
        {605, "ANCT1_NTTL", "Anchor tenant 1 name and title", MergeSource::Field, "COMMERC.ANCT1_NTTL", "text", "commercial row"},
        {606, "ANCT1_ADDR", "Anchor tenant 1 address", MergeSource::Field, "COMMERC.ANCT1_ADDR", "text", "commercial row"},
        {607, "ANCT2_NTTL", "Anchor tenant 2 name and title", MergeSource::Field, "COMMERC.ANCT2_NTTL", "text", "commercial row"},
        {608, "ANCT2_ADDR", "Anchor tenant 2 address", MergeSource::Field, "COMMERC.ANCT2_ADDR", "text", "commercial row"},
        {609, "IMPROVMENT", "Commercial improvements", MergeSource::Field, "COMMERC.IMPROVMENT", "text", "commercial row"},
        {610, "PARKGSPACE", "Parking spaces", MergeSource::Field, "COMMERC.PARKGSPACE", "text", "commercial row"},
        {611, "TAXINFODTE", "Tax information date", MergeSource::Field, "COMMERC.TAXINFODTE", "text", "commercial row"},
        {612, "EXCEPRELIN", "Exceptions (lien)", MergeSource::Field, "COMMERC.EXCEPRELIN", "text", "commercial row"},
        {613, "EXCEPRELEX", "Exceptions (other)", MergeSource::Field, "COMMERC.EXCEPRELEX", "text", "commercial row"},
        {614, "CONTRACTOR", "Contractor", MergeSource::Field, "COMMERC.CONTRACTOR", "text", "commercial row"},
        {615, "CONT_ADDR", "Contractor address", MergeSource::Field, "COMMERC.CONT_ADDR", "text", "commercial row"},
        {616, "CONT_CTSTZ", "Contractor city, state and zip", MergeSource::Field, "COMMERC.CONT_CTSTZ", "text", "commercial row"},
        {617, "CONT_BKNME", "Contractor's bank", MergeSource::Field, "COMMERC.CONT_BKNME", "text", "commercial row"},
        {618, "CONT_BKADD", "Contractor's bank address", MergeSource::Field, "COMMERC.CONT_BKADD", "text", "commercial row"},
        {619, "CONT_BKACT", "Contractor's bank account", MergeSource::Field, "COMMERC.CONT_BKACT", "text", "commercial row"},
        {620, "EST_COST", "Estimated cost", MergeSource::Field, "COMMERC.EST_COST", "text", "commercial row"},
        {621, "NONREFUND", "Non-refundable amount", MergeSource::Field, "COMMERC.NONREFUND", "text", "commercial row"},
        {622, "FUNDCNTFEE", "Fund control fee", MergeSource::Field, "COMMERC.FUNDCNTFEE", "text", "commercial row"},
    };
    // A local copy of the generated rows. Their texts stay in the deque inside CustomFieldRows, so
    // this vector can go away after the insert.
    const std::vector<MergeRow> custom = CustomFieldRows();
    rows.insert(rows.end(), custom.begin(), custom.end());
    // Added after the custom fields to keep the run order, although 628 and 629 are lower numbers
    // than 840. Rows are written in the order of the vector, not by record number, so sorting the
    // list would change the run.
    rows.push_back({628, "LOAN_DOC", "Loan documents (True or False)", MergeSource::Field, "LOAN.DOC", "logical", ""});
    rows.push_back({629, "INS_ONAME", "Hazard insurance owner name", MergeSource::Field, "PROPERTY.INS_ONAME", "text", ""});
    return rows;
}

// One table per section.
const std::vector<MergeRow>& SectionTable(MergeSection section)
{
    // The borrower section of the loan variables, in run order. The slots' rows follow their
    // writers; a remaining or expected slot writes the records it shares with existing slot k only
    // while that slot is free, so the two never describe two liens at once.
    static const std::vector<MergeRow> borrower = {
        {1, "DOC_KIND", "Document kind (B borrower, L lender)", MergeSource::Fixed, "B", "fixed", ""},
        {2, "ACCOUNT", "Borrower account", MergeSource::Field, "BORROWER.ACCOUNT", "text", ""},
        {3, "TODAY", "Today's date", MergeSource::Computation, "today", "long date", ""},
        {4, "B_MR_MRS", "Borrower title", MergeSource::Field, "BORROWER.MR_MRS", "text", ""},
        {5, "B_F_NAME", "Borrower first name", MergeSource::Field, "BORROWER.F_NAME", "text", ""},
        {6, "B_M_NAME", "Borrower middle name", MergeSource::Field, "BORROWER.M_NAME", "text", ""},
        {7, "B_L_NAME", "Borrower last name", MergeSource::Field, "BORROWER.L_NAME", "text", ""},
        {8, "B_AND", "And (when there is a co-borrower)", MergeSource::Fixed, "and", "fixed", "BORROWER.SF_NAME <> ''"},
        {9, "CB_MR_MRS", "Co-borrower title", MergeSource::Field, "BORROWER.SMR_MRS", "text", ""},
        {10, "CB_F_NAME", "Co-borrower first name", MergeSource::Field, "BORROWER.SF_NAME", "text", ""},
        {11, "CB_M_NAME", "Co-borrower middle name", MergeSource::Field, "BORROWER.SM_NAME", "text", ""},
        {12, "CB_L_NAME", "Co-borrower last name", MergeSource::Field, "BORROWER.SL_NAME", "text", ""},
        {13, "PRES_STREET", "Present street", MergeSource::Field, "BORROWER.PRES_STRET", "text", ""},
        {14, "PRES_ADD2", "Present address line 2", MergeSource::Field, "BORROWER.PRES_ADD2", "text", ""},
        {15, "PRES_CITY_LINE", "Present city, state and zip", MergeSource::Computation, "present city line", "text", ""},
        {880, "PRES_CITY", "Present city", MergeSource::Field, "BORROWER.PRES_CITY", "text", ""},
        {881, "PRES_ST", "Present state", MergeSource::Field, "BORROWER.PRES_ST", "text", ""},
        {882, "PRES_ZIP", "Present zip", MergeSource::Field, "BORROWER.PRES_ZIP", "text", ""},
        {16, "WORK_NO", "Work phone", MergeSource::Field, "BORROWER.WORK_NO", "text", ""},
        {17, "HOME_NO", "Home phone", MergeSource::Field, "BORROWER.HOME_NO", "text", ""},
        {645, "B_EMAIL", "Borrower e-mail", MergeSource::Field, "BORROWER.EMAIL", "text", ""},
        {647, "WEB_PWDB", "Borrower web access password", MergeSource::Field, "BORROWER.WEB_PWDB", "text", ""},
        {649, "NO_P1098_YES", "No P1098 (yes)", MergeSource::Fixed, "XX", "mark", "BORROWER.NO_P1098"},
        {650, "NO_P1098_NO", "No P1098 (no)", MergeSource::Fixed, "XX", "mark", "not BORROWER.NO_P1098"},
        {651, "NO_M1098_YES", "No M1098 (yes)", MergeSource::Fixed, "XX", "mark", "BORROWER.NO_M1098"},
        {652, "NO_M1098_NO", "No M1098 (no)", MergeSource::Fixed, "XX", "mark", "not BORROWER.NO_M1098"},
        {18, "B_PROP_STREET", "Property street (borrower)", MergeSource::Field, "BORROWER.PROP_STRET", "text", ""},
        {19, "B_PROP_CITY_LINE", "Property city, state and zip (borrower)", MergeSource::Computation, "property city line", "text", ""},
        {883, "B_PROP_CITY", "Property city (borrower)", MergeSource::Field, "BORROWER.PROP_CITY", "text", ""},
        {884, "B_PROP_ST", "Property state (borrower)", MergeSource::Field, "BORROWER.PROP_ST", "text", ""},
        {885, "B_PROP_ZIP", "Property zip (borrower)", MergeSource::Field, "BORROWER.PROP_ZIP", "text", ""},
        {68, "SS_NUM", "Borrower social security number", MergeSource::Field, "BORROWER.SS_NUM", "text", ""},
        {209, "DELINQ_YES", "Delinquent (yes)", MergeSource::Fixed, "XX", "mark", "BORROWER.DEL"},
        {210, "DELINQ_NO", "Delinquent (no)", MergeSource::Fixed, "XX", "mark", "not BORROWER.DEL"},
        {236, "EMP_TITLE", "Employment title", MergeSource::Field, "BORROWER.EMP_TITLE", "text", ""},
        {237, "EMP_CITY", "Employer city", MergeSource::Field, "BORROWER.EMP_CITY", "text", ""},
        {238, "EMP_NAME", "Employer name", MergeSource::Field, "BORROWER.EMP_NAME", "text", ""},
        {239, "EMP_ADDR", "Employer address", MergeSource::Field, "BORROWER.EMP_ADDR", "text", ""},
        {240, "YRS_AT_JOB", "Years at job", MergeSource::Field, "BORROWER.YRS_AT_JOB", "\"##0.0\"", ""},
        {241, "YRS_AT_J_S", "Years at job (co-borrower)", MergeSource::Field, "BORROWER.YRS_AT_J_S", "\"##0.0\"", ""},
        {242, "YRS_AT_PRO", "Years in profession", MergeSource::Field, "BORROWER.YRS_AT_PRO", "\"##0.0\"", ""},
        {243, "YRS_AT_P_S", "Years in profession (co-borrower)", MergeSource::Field, "BORROWER.YRS_AT_P_S", "\"##0.0\"", ""},
        {265, "B_PMT_1", "Borrower payment 1", MergeSource::Field, "BORROWER.B_PMT_1", "N2", ""},
        {266, "CR_PMT_1", "Creditor payment 1", MergeSource::Field, "BORROWER.CR_PMT_1", "N2", ""},
        {267, "B_PMT_2", "Borrower payment 2", MergeSource::Field, "BORROWER.B_PMT_2", "N2", ""},
        {268, "CR_PMT_2", "Creditor payment 2", MergeSource::Field, "BORROWER.CR_PMT_2", "N2", ""},
        {269, "B_PMT_3", "Borrower payment 3", MergeSource::Field, "BORROWER.B_PMT_3", "N2", ""},
        {270, "CR_PMT_3", "Creditor payment 3", MergeSource::Field, "BORROWER.CR_PMT_3", "N2", ""},
        {271, "B_PMT_4", "Borrower payment 4", MergeSource::Field, "BORROWER.B_PMT_4", "N2", ""},
        {272, "CR_PMT_4", "Creditor payment 4", MergeSource::Field, "BORROWER.CR_PMT_4", "N2", ""},
        {273, "B_PMT_5", "Borrower payment 5", MergeSource::Field, "BORROWER.B_PMT_5", "N2", ""},
        {274, "CR_PMT_5", "Creditor payment 5", MergeSource::Field, "BORROWER.CR_PMT_5", "text", ""},
        {275, "NET_WORTH", "Net worth", MergeSource::Field, "BORROWER.NET_WORTH", "text", ""},
        {276, "SUBORD_YES", "Subordination (yes)", MergeSource::Fixed, "XX", "mark", "BORROWER.SUBORD"},
        {278, "SUBORD_TXT", "Subordination text", MergeSource::Field, "BORROWER.SUBORD_TXT", "text", "BORROWER.SUBORD"},
        {277, "SUBORD_NO", "Subordination (no)", MergeSource::Fixed, "XX", "mark", "not BORROWER.SUBORD"},
        {296, "MARK_296", "Always marked", MergeSource::Fixed, "XX", "mark", ""},
        {281, "RENT", "Rent", MergeSource::Field, "BORROWER.RENT", "N2", ""},
        {282, "CHARGE_PMT", "Charge account payments", MergeSource::Field, "BORROWER.CHARGE_PMT", "N2", ""},
        {283, "MORT_PMT", "Mortgage payments", MergeSource::Field, "BORROWER.MORT_PMT", "N2", ""},
        {284, "CHILD_PMT", "Child support", MergeSource::Field, "BORROWER.CHILD_PMT", "N2", ""},
        {285, "LIFE_I_PMT", "Life insurance", MergeSource::Field, "BORROWER.LIFE_I_PMT", "N2", ""},
        {286, "VEHIC_PMT", "Vehicle payments", MergeSource::Field, "BORROWER.VEHIC_PMT", "N2", ""},
        {287, "OTHER_PMT", "Other payments", MergeSource::Field, "BORROWER.OTHER_PMT", "N2", ""},
        {288, "OTHER_DES", "Other payments description", MergeSource::Field, "BORROWER.OTHER_DES", "text", ""},
        {289, "TOT_INC", "Total income", MergeSource::Field, "BORROWER.TOT_INC", "N2", ""},
        {290, "TOT_EXP", "Total expenses", MergeSource::Field, "BORROWER.TOT_EXP", "N2", ""},
        {291, "BANKRUPT_YES", "Bankruptcy (yes)", MergeSource::Fixed, "XX", "mark", "BORROWER.BANKRUPT"},
        {293, "BR_TYPE_YES", "Bankruptcy type (yes)", MergeSource::Fixed, "XX", "mark", "BORROWER.BANKRUPT and BORROWER.BR_TYPE"},
        {294, "BR_TYPE_NO", "Bankruptcy type (no)", MergeSource::Fixed, "XX", "mark", "BORROWER.BANKRUPT and not BORROWER.BR_TYPE"},
        {292, "BANKRUPT_NO", "Bankruptcy (no)", MergeSource::Fixed, "XX", "mark", "not BORROWER.BANKRUPT"},
        {295, "CORP_YES", "Corporation", MergeSource::Fixed, "XX", "mark", "BORROWER.CORP"},
        {297, "CORP_BAL", "Corporation balance sheet date", MergeSource::Field, "BORROWER.CORP_BAL", "text", "BORROWER.CORP"},
        {298, "CORP_INC", "Corporation income", MergeSource::Field, "BORROWER.CORP_INC", "text", "BORROWER.CORP"},
        {299, "CORP_AUDIT_YES", "Corporation audited (yes)", MergeSource::Fixed, "XX", "mark", "BORROWER.CORP and BORROWER.CORP_AUDIT"},
        {300, "CORP_AUDIT_NO", "Corporation audited (no)", MergeSource::Fixed, "XX", "mark", "BORROWER.CORP and not BORROWER.CORP_AUDIT"},
        {312, "PO_ENC_YES", "Payoff encumbrance (yes)", MergeSource::Fixed, "XX", "mark", "BORROWER.PO_ENC"},
        {313, "PO_ENC_NO", "Payoff encumbrance (no)", MergeSource::Fixed, "XX", "mark", "not BORROWER.PO_ENC"},
        {314, "PO_DEL_YES", "Payoff delinquent (yes)", MergeSource::Fixed, "XX", "mark", "BORROWER.PO_DEL"},
        {316, "PO_NUMD", "Payoff number delinquent", MergeSource::Field, "BORROWER.PO_NUMD", "text", "BORROWER.PO_DEL"},
        {580, "PO_NATUR", "Payoff nature", MergeSource::Field, "BORROWER.PO_NATUR", "text", "BORROWER.PO_DEL"},
        {581, "PO_BAL", "Payoff balance", MergeSource::Field, "BORROWER.PO_BAL", "N2", "BORROWER.PO_DEL"},
        {582, "PO_TOTAL", "Payoff total", MergeSource::Field, "BORROWER.PO_TOTAL", "N2", "BORROWER.PO_DEL"},
        {583, "PO_NEED", "Payoff needed", MergeSource::Field, "BORROWER.PO_NEED", "N2", "BORROWER.PO_DEL"},
        {317, "PO_NEED_YES", "Payoff needed (yes)", MergeSource::Fixed, "XX", "mark", "BORROWER.PO_DEL and BORROWER.PO_NEED > 0"},
        {318, "PO_NEED_NO", "Payoff needed (no)", MergeSource::Fixed, "XX", "mark", "BORROWER.PO_DEL and BORROWER.PO_NEED <= 0"},
        {319, "DEL_CUR_YES", "Delinquency cured (yes)", MergeSource::Fixed, "XX", "mark", "BORROWER.PO_DEL and BORROWER.DEL_CUR"},
        {320, "DEL_CUR_NO", "Delinquency cured (no)", MergeSource::Fixed, "XX", "mark", "BORROWER.PO_DEL and not BORROWER.DEL_CUR"},
        {321, "PO_SOURCE", "Payoff source", MergeSource::Field, "BORROWER.PO_SOURCE", "text", "BORROWER.PO_DEL"},
        {315, "PO_DEL_NO", "Payoff delinquent (no)", MergeSource::Fixed, "XX", "mark", "not BORROWER.PO_DEL"},
        {450, "COBORR2", "Co-borrower 2", MergeSource::Field, "BORROWER.COBORR2", "text", ""},
        {451, "COBORR3", "Co-borrower 3", MergeSource::Field, "BORROWER.COBORR3", "text", ""},
        {452, "COBORR4", "Co-borrower 4", MergeSource::Field, "BORROWER.COBORR4", "text", ""},
        {453, "COBORR5", "Co-borrower 5", MergeSource::Field, "BORROWER.COBORR5", "text", ""},
        {454, "PROP2A", "Property 2 address", MergeSource::Field, "BORROWER.PROP2A", "text", ""},
        {455, "PROP2D", "Property 2 description", MergeSource::Field, "BORROWER.PROP2D", "text", ""},
        {456, "PROP3A", "Property 3 address", MergeSource::Field, "BORROWER.PROP3A", "text", ""},
        {457, "PROP3D", "Property 3 description", MergeSource::Field, "BORROWER.PROP3D", "text", ""},
        {799, "DOB", "Borrower date of birth", MergeSource::Field, "BORROWER.DOB", "text", ""},
    };
    // The loan terms, payment and prepayment penalty, in run order. One-letter codes compare
    // exactly; a value computed from a blank date is not written.
    static const std::vector<MergeRow> loanTerms = {
        {20, "LOAN_AMOUNT", "Loan amount (the document's base amount)", MergeSource::Computation, "base amount", "N2", ""},
        {21, "REM_BAL", "Remaining balance", MergeSource::Field, "LOAN.REM_BAL", "N2", ""},
        {22, "RATE", "Note rate", MergeSource::Field, "LOAN.RATE", "N3", ""},
        {23, "TERM", "Term in months", MergeSource::Field, "LOAN.TERM", "N0", ""},
        {673, "TERM_YEARS", "Term in years", MergeSource::Computation, "term in years", "N1", ""},
        {674, "CLOSING_TO_BALLOON_MONTHS", "Months from closing to the balloon date", MergeSource::Computation,
         "months to balloon", "N1", "LOAN.CLOSE_DATE <> '' and LOAN.BALLON_DAY <> ''"},
        {24, "PAYMENT", "Payment", MergeSource::Field, "LOAN.PAYMENT", "N2", ""},
        {25, "BALLON_AMT", "Balloon amount", MergeSource::Field, "LOAN.BALLON_AMT", "N2", ""},
        {26, "BALLON_MOS", "Balloon months", MergeSource::Field, "LOAN.BALLON_MOS", "text", ""},
        {665, "BALLOON_YEARS", "Balloon months in years", MergeSource::Computation, "balloon in years", "N1", ""},
        {27, "BALLON_DAY", "Balloon date", MergeSource::Field, "LOAN.BALLON_DAY", "text", ""},
        {28, "DATE_REC", "Date received", MergeSource::Field, "LOAN.DATE_REC", "text", ""},
        {29, "DATE_CANCL", "Cancellation date", MergeSource::Field, "LOAN.DATE_CANCL", "long date", ""},
        {30, "DATE_FUND", "Funding date", MergeSource::Field, "LOAN.DATE_FUND", "text", ""},
        {31, "DATE_PMT_1", "First payment date", MergeSource::Field, "LOAN.DATE_PMT_1", "text", ""},
        {32, "DATE_RECOR", "Recording date", MergeSource::Field, "LOAN.DATE_RECOR", "text", ""},
        {33, "NEXT_PMT", "Next payment date", MergeSource::Field, "LOAN.NEXT_PMT", "text", ""},
        {34, "TOTPOINTS", "Points to broker", MergeSource::Field, "LOAN.TOTPOINTS", "N2", ""},
        {35, "LATE_CHRG", "Late charge", MergeSource::Field, "LOAN.LATE_CHRG", "N2", ""},
        {36, "GRACE_DAYS", "Grace days", MergeSource::Field, "LOAN.GRACE_DAYS", "text", ""},
        {655, "ADJ_DATE", "Rate adjustment date", MergeSource::Field, "LOAN.ADJ_DATE", "text", ""},
        {45, "PAYMENT_DAY", "Day of the month of the payments", MergeSource::Fixed, "1st", "fixed", "first payment on the 1st"},
        {45, "PAYMENT_DAY", "Day of the month of the payments", MergeSource::Computation, "first payment day", "integer",
         "first payment on another day"},
        {59, "DOT_APN", "Deed of trust APN", MergeSource::Field, "LOAN.DOT_APN", "text", ""},
        {60, "DOT_NUM", "Deed of trust number", MergeSource::Field, "LOAN.DOT_NUM", "text", ""},
        {61, "DOT_BOOK", "Deed of trust book", MergeSource::Field, "LOAN.DOT_BOOK", "text", ""},
        {62, "DOT_PAGE", "Deed of trust page", MergeSource::Field, "LOAN.DOT_PAGE", "text", ""},
        {65, "LIEN_POSITION", "Lien position", MergeSource::Fixed, "First", "fixed", "LOAN.POSITION = 1"},
        {65, "LIEN_POSITION", "Lien position", MergeSource::Fixed, "Second", "fixed", "LOAN.POSITION = 2"},
        {65, "LIEN_POSITION", "Lien position", MergeSource::Fixed, "Third", "fixed", "LOAN.POSITION = 3"},
        {65, "LIEN_POSITION", "Lien position", MergeSource::Field, "LOAN.POSITION", "text",
         "LOAN.POSITION <> 1 and LOAN.POSITION <> 2 and LOAN.POSITION <> 3"},
        {66, "AGENT_OR_PRINCIPAL", "Broker acts as principal or agent", MergeSource::Fixed, "Principal", "fixed",
         "LOAN.AGT_PRIN = 'P'"},
        {214, "PRINCIPAL_MARK", "Broker acts as principal", MergeSource::Fixed, "XX", "mark", "LOAN.AGT_PRIN = 'P'"},
        {66, "AGENT_OR_PRINCIPAL", "Broker acts as principal or agent", MergeSource::Fixed, "Agent", "fixed",
         "LOAN.AGT_PRIN <> 'P'"},
        {213, "AGENT_MARK", "Broker acts as agent", MergeSource::Fixed, "XX", "mark", "LOAN.AGT_PRIN <> 'P'"},
        {67, "LOAN_TYPE", "Amortization type", MergeSource::Fixed, "Interest Only", "fixed", "LOAN.TYPE_LOAN = 'I'"},
        {216, "INTEREST_ONLY_MARK", "Interest only", MergeSource::Fixed, "XX", "mark", "LOAN.TYPE_LOAN = 'I'"},
        {67, "LOAN_TYPE", "Amortization type", MergeSource::Fixed, "Amortized", "fixed", "LOAN.TYPE_LOAN = 'A'"},
        {215, "AMORTIZED_MARK", "Amortized", MergeSource::Fixed, "XX", "mark", "LOAN.TYPE_LOAN = 'A'"},
        {67, "LOAN_TYPE", "Amortization type", MergeSource::Fixed, "Partially Amortized", "fixed", "LOAN.TYPE_LOAN = 'P'"},
        {217, "PARTIALLY_AMORTIZED_MARK", "Partially amortized", MergeSource::Fixed, "XX", "mark", "LOAN.TYPE_LOAN = 'P'"},
        {67, "LOAN_TYPE", "Amortization type", MergeSource::Field, "LOAN.TYPE_LOAN", "text",
         "LOAN.TYPE_LOAN <> 'I' and LOAN.TYPE_LOAN <> 'A' and LOAN.TYPE_LOAN <> 'P'"},
        {69, "MISC_1", "Miscellaneous 1", MergeSource::Field, "LOAN.MISC_1", "text", ""},
        {70, "MISC_2", "Miscellaneous 2", MergeSource::Field, "LOAN.MISC_2", "text", ""},
        {71, "MISC_3", "Miscellaneous 3", MergeSource::Field, "LOAN.MISC_3", "text", ""},
        {72, "MISC_4", "Miscellaneous 4", MergeSource::Field, "LOAN.MISC_4", "text", ""},
        {73, "MISC_5", "Miscellaneous 5", MergeSource::Field, "LOAN.MISC_5", "text", ""},
        {74, "MISC_6", "Miscellaneous 6", MergeSource::Field, "LOAN.MISC_6", "text", ""},
        {127, "CLOSING_COSTS_TOTAL", "Total of the closing-cost items", MergeSource::Computation, "closing cost sum", "N2/12", ""},
        {128, "FURTHER_CHARGES_TOTAL", "Total of the further charges", MergeSource::Computation, "further charges sum", "N2/12",
         ""},
        {129, "TOTFEES", "Total fees", MergeSource::Field, "LOAN.TOTFEES", "N2", ""},
        {130, "LOAN_NET_PROCEEDS", "Net proceeds to the borrower", MergeSource::Computation, "loan net proceeds", "N2", ""},
        {258, "NET_PROCEEDS_DUE", "Net proceeds paid to the borrower", MergeSource::Fixed, "XX", "mark",
         "loan net proceeds 0 or more"},
        {259, "NET_PROCEEDS_OWED", "Net proceeds owed by the borrower", MergeSource::Fixed, "XX", "mark",
         "loan net proceeds below 0"},
        {131, "LATE_PRC", "Late charge percent", MergeSource::Field, "LOAN.LATE_PRC", "N2", ""},
        {132, "APR", "Annual percentage rate", MergeSource::Field, "LOAN.APR", "N3", ""},
        {134, "APR_AMOUNT_FINANCED", "Amount financed (less the APR fees)", MergeSource::Computation,
         "amount financed less APR fees", "N2", ""},
        {200, "BENE", "Beneficiary", MergeSource::Field, "LOAN.BENE", "text", ""},
        {201, "BENE_2", "Beneficiary 2", MergeSource::Field, "LOAN.BENE_2", "text", ""},
        {220, "TODAY_PLUS_5", "Today plus 5 days", MergeSource::Computation, "today plus 5 days", "long date", ""},
        {221, "APRTOTPMTS", "Total of payments", MergeSource::Field, "LOAN.APRTOTPMTS", "N2", ""},
        {659, "CROSSCOL_MARK", "Cross-collateralized", MergeSource::Fixed, "XX", "mark", "LOAN.CROSSCOL"},
        {660, "ARTICLE7_MARK", "Article 7 loan", MergeSource::Fixed, "XX", "mark", "LOAN.ARTICLE7"},
        {661, "SEC32_MARK", "Section 32 loan", MergeSource::Fixed, "XX", "mark", "LOAN.SEC32"},
        {133, "APRFINCHRG", "Finance charge", MergeSource::Field, "LOAN.APRFINCHRG", "N2", ""},
        {263, "REGULAR_PAYMENTS", "Number of regular payments", MergeSource::Field, "LOAN.TERM", "text",
         "LOAN.BALLON_AMT = 0"},
        {263, "REGULAR_PAYMENTS", "Number of regular payments", MergeSource::Computation, "balloon months less one",
         "integer", "LOAN.BALLON_AMT <> 0"},
        {372, "APP_FEE", "Application fee", MergeSource::Field, "LOAN.APP_FEE", "N2", ""},
        {373, "POINTS", "Points in percent", MergeSource::Field, "LOAN.POINTS", "N3", ""},
        {374, "PPP_2", "Prepayment penalty text", MergeSource::Field, "LOAN.PPP_2", "text", ""},
        {408, "LATE_CHARGE_YES", "Late charge (yes)", MergeSource::Fixed, "XX", "mark", "LOAN.LATE_CHRG > 0"},
        {409, "LATE_CHARGE_NO", "Late charge (no)", MergeSource::Fixed, "XX", "mark", "LOAN.LATE_CHRG <= 0"},
        {447, "TOT_TO_BKR", "Total paid to broker", MergeSource::Field, "LOAN.TOT_TO_BKR", "N2", ""},
        {448, "TOT_TO_OTH", "Total paid to others", MergeSource::Field, "LOAN.TOT_TO_OTH", "N2", ""},
        {481, "CREDIT_LIF", "Credit life insurance", MergeSource::Field, "LOAN.CREDIT_LIF", "N2", ""},
        {482, "OTHER_OBLD", "Other obligations description", MergeSource::Field, "LOAN.OTHER_OBLD", "text", ""},
        {483, "OTHER_OBL", "Other obligations", MergeSource::Field, "LOAN.OTHER_OBL", "N2", ""},
        {484, "TOTAL_DEDUCTIONS", "Total deductions from the loan", MergeSource::Computation, "total deductions", "N2", ""},
        {512, "APRFEES", "APR fees", MergeSource::Field, "LOAN.APRFEES", "N2", ""},
        {518, "BORR_FEE", "Borrower fee", MergeSource::Field, "LOAN.BORR_FEE", "N2", ""},
        {584, "CLOSE_DATE", "Closing date", MergeSource::Field, "LOAN.CLOSE_DATE", "text", ""},
        {585, "SERV_AGT", "Servicing agent", MergeSource::Field, "LOAN.SERV_AGT", "text", ""},
        {586, "SERV_PHONE", "Servicing agent phone", MergeSource::Field, "LOAN.SERV_PHONE", "text", ""},
        {587, "SERV_STR", "Servicing agent street", MergeSource::Field, "LOAN.SERV_STR", "text", ""},
        {588, "SERV_CITY", "Servicing agent city", MergeSource::Field, "LOAN.SERV_CITY", "text", ""},
        {589, "SERV_REL", "Servicing agent relation", MergeSource::Field, "LOAN.SERV_REL", "text", ""},
        {219, "BENE_MULTIPLE", "Two or more beneficiaries", MergeSource::Fixed, "XX", "mark", "LOAN.BENE_NUM >= 2"},
        {218, "BENE_SINGLE", "One beneficiary", MergeSource::Fixed, "XX", "mark", "LOAN.BENE_NUM <= 1"},
        {224, "BALLOON_YES", "Balloon payment (yes)", MergeSource::Fixed, "XX", "mark", "LOAN.BALLON_AMT > 1.00"},
        {226, "BALLOON_WORD", "BALLOON or FINAL", MergeSource::Fixed, "BALLOON", "fixed", "LOAN.BALLON_AMT > 1.00"},
        {225, "BALLOON_NO", "Balloon payment (no)", MergeSource::Fixed, "XX", "mark", "LOAN.BALLON_AMT <= 1.00"},
        {226, "BALLOON_WORD", "BALLOON or FINAL", MergeSource::Fixed, "FINAL", "fixed", "LOAN.BALLON_AMT <= 1.00"},
        {223, "FIXED_RATE", "Fixed rate", MergeSource::Fixed, "XX", "mark", "LOAN.ADJUSTABLE = 'F'"},
        {222, "ADJUSTABLE_RATE", "Adjustable rate", MergeSource::Fixed, "XX", "mark", "LOAN.ADJUSTABLE <> 'F'"},
        {485, "PURCHASE_MARK", "Purchase", MergeSource::Fixed, "XX", "mark", "LOAN.P_OR_R = 'P'"},
        {227, "REFINANCE_MARK", "Refinance", MergeSource::Fixed, "XX", "mark", "LOAN.P_OR_R = 'R'"},
        {228, "OTHER_PURPOSE_MARK", "Neither purchase nor refinance", MergeSource::Fixed, "XX", "mark",
         "LOAN.P_OR_R <> 'P' and LOAN.P_OR_R <> 'R'"},
        {257, "PPP_YES", "Prepayment penalty (yes)", MergeSource::Fixed, "XX", "mark", "LOAN.PPP_USED"},
        {666, "PPP_MO", "Prepayment penalty months", MergeSource::Field, "LOAN.PPP_MO", "text", "LOAN.PPP_USED"},
        {667, "PPP_BASIS", "Prepayment penalty basis", MergeSource::Computation, "prepayment basis unpaid balance", "text",
         "LOAN.PPP_USED and LOAN.PPP_UNPBAL"},
        {667, "PPP_BASIS", "Prepayment penalty basis", MergeSource::Computation, "prepayment basis loan amount", "text",
         "LOAN.PPP_USED and not LOAN.PPP_UNPBAL"},
        {668, "PPP_EXP", "Prepayment penalty expiry", MergeSource::Field, "LOAN.PPP_EXP", "text", "LOAN.PPP_USED"},
        {678, "PPP_YEARS", "Years of prepayment penalty", MergeSource::Computation, "prepayment years", "N1",
         "LOAN.PPP_USED and LOAN.DATE_FUND <> '' and LOAN.PPP_EXP <> ''"},
        {679, "PPP_AMOUNT", "Prepayment penalty amount", MergeSource::Computation, "prepayment amount", "N2",
         "LOAN.PPP_USED"},
        {677, "PPP_TEXT", "Prepayment penalty months or none", MergeSource::Field, "LOAN.PPP_MO", "text", "LOAN.PPP_USED"},
        {256, "PPP_NO", "Prepayment penalty (no)", MergeSource::Fixed, "XX", "mark", "not LOAN.PPP_USED"},
        {677, "PPP_TEXT", "Prepayment penalty months or none", MergeSource::Fixed, "No pre-payment penalty", "fixed",
         "not LOAN.PPP_USED"},
    };
    // Built by a function because its item rows are generated. Like the tables around it, it is a
    // function-local static, so the first call of SectionTable builds the complete set, whatever
    // section that call asks for, and later calls just pick one.
    static const std::vector<MergeRow> closingCosts = ClosingCostSection();
    // The note sale and the disclosure texts, in run order.
    static const std::vector<MergeRow> noteSale = {
        {207, "NOTEO", "Note owner", MergeSource::Field, "LOAN.NOTEO", "text", ""},
        {347, "NOTEO_STR", "Note owner street", MergeSource::Field, "LOAN.NOTEO_STR", "text", ""},
        {348, "NOTEO_CTY", "Note owner city", MergeSource::Field, "LOAN.NOTEO_CTY", "text", ""},
        {344, "NOTEO2", "Note owner 2", MergeSource::Field, "LOAN.NOTEO2", "text", ""},
        {345, "NOTEO3", "Note owner 3", MergeSource::Field, "LOAN.NOTEO3", "text", ""},
        {346, "NOTEO4", "Note owner 4", MergeSource::Field, "LOAN.NOTEO4", "text", ""},
        {353, "NOTEOR_B", "Note owner's representative (broker)", MergeSource::Field, "LOAN.NOTEOR_B", "text", ""},
        {520, "NOTEOR_B2", "Note owner's representative (broker) 2", MergeSource::Field, "LOAN.NOTEOR_B2", "text", ""},
        {354, "NOTEOR_L", "Note owner's representative (lender)", MergeSource::Field, "LOAN.NOTEOR_L", "text", ""},
        {521, "NOTEOR_L2", "Note owner's representative (lender) 2", MergeSource::Field, "LOAN.NOTEOR_L2", "text", ""},
        {355, "NOTEOR_T", "Note owner's representative (trustee)", MergeSource::Field, "LOAN.NOTEOR_T", "text", ""},
        {522, "NOTEOR_T2", "Note owner's representative (trustee) 2", MergeSource::Field, "LOAN.NOTEOR_T2", "text", ""},
        {356, "NOTEOR_I", "Note owner's representative (investor)", MergeSource::Field, "LOAN.NOTEOR_I", "text", ""},
        {334, "NOTEBAL", "Note balance", MergeSource::Field, "LOAN.NOTEBAL", "N2/12", ""},
        {335, "NOTEPUR", "Note amount", MergeSource::Field, "LOAN.NOTEPUR", "N2/12", ""},
        {336, "NOTESEL", "Note sale price", MergeSource::Field, "LOAN.NOTESEL", "N2/12", ""},
        {656, "NOTESEL_D_MARK", "Note sold at a discount", MergeSource::Fixed, "XX", "mark", "LOAN.NOTESEL_D"},
        {662, "NOTESEL_D_E", "Note sold at a discount (E)", MergeSource::Fixed, "E", "fixed", "LOAN.NOTESEL_D"},
        {657, "COMM_OTHLN_C", "Commercial or other loan (C)", MergeSource::Fixed, "C", "fixed", "LOAN.COMM_OTHLN = 'C'"},
        {349, "NOTESEL_L", "Note sale loan", MergeSource::Field, "LOAN.NOTESEL_L", "N2/12", ""},
        {519, "ORG_DOC_DD", "Original document date", MergeSource::Field, "LOAN.ORG_DOC_DD", "long date",
         "LOAN.ORG_DOC_DD <> ''"},
        {486, "NOTESEL_Y", "Note sale yield", MergeSource::Field, "LOAN.NOTESEL_Y", "N3/12", ""},
        {487, "NOTESEL_R", "Note sale rate", MergeSource::Field, "LOAN.NOTESEL_R", "N2/12", ""},
        {343, "NOTED", "Note date", MergeSource::Field, "LOAN.NOTED", "long date", "LOAN.NOTED <> ''"},
        {350, "NOTEPDUE", "Note paid to", MergeSource::Field, "LOAN.NOTEPDUE", "long date", "LOAN.NOTEPDUE <> ''"},
        {351, "NOTEL_1ST", "Note last first payment", MergeSource::Field, "LOAN.NOTEL_1ST", "long date",
         "LOAN.NOTEL_1ST <> ''"},
        {352, "NOTEL_INT", "Note last interest paid", MergeSource::Field, "LOAN.NOTEL_INT", "long date",
         "LOAN.NOTEL_INT <> ''"},
        {340, "NOTE_PREMIUM", "Note premium or discount in percent", MergeSource::Computation, "note premium percent", "N2",
         ""},
        {342, "NOTE_YIELD", "Note yield", MergeSource::Computation, "note yield", "N2", ""},
        {341, "NOTEUPI", "Unpaid interest", MergeSource::Field, "LOAN.NOTEUPI", "N2/11", ""},
        {357, "NOTEUPI_F", "Unpaid interest from", MergeSource::Field, "LOAN.NOTEUPI_F", "long date", "LOAN.NOTEUPI_F <> ''"},
        {358, "NOTEUPI_T", "Unpaid interest to", MergeSource::Field, "LOAN.NOTEUPI_T", "long date", "LOAN.NOTEUPI_T <> ''"},
        {359, "NOTEUPPDSC", "Unpaid principal description", MergeSource::Field, "LOAN.NOTEUPPDSC", "text", ""},
        {360, "NOTEUPP", "Unpaid principal", MergeSource::Field, "LOAN.NOTEUPP", "N2/11", ""},
        {361, "NOTEUPP_F", "Unpaid principal from", MergeSource::Field, "LOAN.NOTEUPP_F", "long date", "LOAN.NOTEUPP_F <> ''"},
        {362, "NOTEUPP_T", "Unpaid principal to", MergeSource::Field, "LOAN.NOTEUPP_T", "long date", "LOAN.NOTEUPP_T <> ''"},
        {654, "CONS_LOAN_MARK", "Consumer loan", MergeSource::Fixed, "XX", "mark", "LOAN.CONS_LOAN"},
        {816, "ADDIT_FIN", "Additional financing", MergeSource::Field, "LOAN.ADDIT_FIN", "text", ""},
        {680, "MISC_INSTR", "Miscellaneous instructions", MergeSource::Field, "LOAN.MISC_INSTR", "text", ""},
        {681, "RECIND_DT", "Rescission date", MergeSource::Field, "LOAN.RECIND_DT", "text", ""},
        {682, "PRO_I_MO", "Prepaid interest months", MergeSource::Field, "LOAN.PRO_I_MO", "text", ""},
        {683, "GFE_GOODTH", "Good-faith estimate good through", MergeSource::Field, "LOAN.GFE_GOODTH", "text", ""},
        {684, "GFE_ESTSTL", "Good-faith estimate settlement", MergeSource::Field, "LOAN.GFE_ESTSTL", "text", ""},
        {685, "GFE_RLOCK", "Good-faith estimate rate lock days", MergeSource::Field, "LOAN.GFE_RLOCK", "text", ""},
        {686, "GFE_DAYSTL", "Good-faith estimate days to settlement", MergeSource::Field, "LOAN.GFE_DAYSTL", "text", ""},
        {687, "DRE_YSPR", "Yield spread premium", MergeSource::Field, "LOAN.DRE_YSPR", "text", ""},
        {688, "DRE_LYSPR", "Yield spread premium (lender)", MergeSource::Field, "LOAN.DRE_LYSPR", "text", ""},
        {689, "DRE_BYSPR", "Yield spread premium (broker)", MergeSource::Field, "LOAN.DRE_BYSPR", "text", ""},
        {693, "DRE_GOVDSC", "Government fee description", MergeSource::Field, "LOAN.DRE_GOVDSC", "text", ""},
        {690, "DRE_ASSFEE", "Assumption fee", MergeSource::Field, "LOAN.DRE_ASSFEE", "text", ""},
        {691, "DRE_FORFEE", "Forwarding fee", MergeSource::Field, "LOAN.DRE_FORFEE", "text", ""},
        {692, "DRE_TRNFEE", "Transfer fee", MergeSource::Field, "LOAN.DRE_TRNFEE", "text", ""},
        {817, "DRE_OT1FEE", "Other lender fee 1", MergeSource::Field, "LOAN.DRE_OT1FEE", "text", ""},
        {818, "DRE_OT2FEE", "Other lender fee 2", MergeSource::Field, "LOAN.DRE_OT2FEE", "text", ""},
        {820, "DRE_OPTEND", "Payment option end", MergeSource::Field, "LOAN.DRE_OPTEND", "text", ""},
        {821, "DRE_IOMO", "Interest-only months", MergeSource::Field, "LOAN.DRE_IOMO", "text", ""},
        {822, "DRE_PRNMAX", "Principal maximum", MergeSource::Field, "LOAN.DRE_PRNMAX", "text", ""},
        {823, "PRELIMDATE", "Preliminary report date", MergeSource::Field, "LOAN.PRELIMDATE", "long date",
         "preliminary report after 1900"},
        {828, "DAY_BEFORE_CLOSING", "The day before closing, or the balloon months after the principal-only months",
         MergeSource::Computation, "day before closing", "long date", "closing after 1900"},
        {828, "DAY_BEFORE_CLOSING", "The day before closing, or the balloon months after the principal-only months",
         MergeSource::Computation, "balloon less principal months", "N0", "closing 1900 or earlier"},
        {888, "DEFRATE", "Default rate", MergeSource::Field, "LOAN.DEFRATE", "text", ""},
        {889, "DEFRDAYS", "Default rate days", MergeSource::Field, "LOAN.DEFRDAYS", "text", ""},
        {836, "PER_PERIOD", "Payment period", MergeSource::Field, "LOAN.PER_PERIOD", "text", ""},
        {837, "DAY_BASIS", "Day basis of the interest", MergeSource::Fixed, "365", "fixed", "LOAN.TYPE_LOAN = '5'"},
        {837, "DAY_BASIS", "Day basis of the interest", MergeSource::Fixed, "365", "fixed", "LOAN.TYPE_LOAN = 'D'"},
        {837, "DAY_BASIS", "Day basis of the interest", MergeSource::Fixed, "360", "fixed",
         "LOAN.TYPE_LOAN <> '5' and LOAN.TYPE_LOAN <> 'D'"},
        {910, "PIA_OTH1D", "Paid in advance 1 description", MergeSource::Field, "LOAN.PIA_OTH1D", "text", ""},
        {911, "PIA_OTH1", "Paid in advance 1", MergeSource::Field, "LOAN.PIA_OTH1", "N2/11", ""},
        {912, "PIA_OTH2D", "Paid in advance 2 description", MergeSource::Field, "LOAN.PIA_OTH2D", "text", ""},
        {913, "PIA_OTH2", "Paid in advance 2", MergeSource::Field, "LOAN.PIA_OTH2", "N2/11", ""},
        {914, "PIA_OTH3D", "Paid in advance 3 description", MergeSource::Field, "LOAN.PIA_OTH3D", "text", ""},
        {915, "PIA_OTH3", "Paid in advance 3", MergeSource::Field, "LOAN.PIA_OTH3", "N2/11", ""},
        {916, "OTHER_TI2D", "Additional title charge 2 description", MergeSource::Field, "LOAN.OTHER_TI2D", "text", ""},
        {917, "OTHER_TI2", "Additional title charge 2", MergeSource::Field, "LOAN.OTHER_TI2", "N2/11", ""},
        {918, "OTHER_TI3D", "Additional title charge 3 description", MergeSource::Field, "LOAN.OTHER_TI3D", "text", ""},
        {919, "OTHER_TI3", "Additional title charge 3", MergeSource::Field, "LOAN.OTHER_TI3", "N2/11", ""},
        {920, "OTHER_TI4D", "Additional title charge 4 description", MergeSource::Field, "LOAN.OTHER_TI4D", "text", ""},
        {921, "OTHER_TI4", "Additional title charge 4", MergeSource::Field, "LOAN.OTHER_TI4", "N2/11", ""},
    };
    // The property, escrow, title, insurance and appraisal, in run order.
    static const std::vector<MergeRow> property = {
        {47, "ESCROW_CO", "Escrow company", MergeSource::Field, "PROPERTY.ESCROW_CO", "text", ""},
        {48, "ESCROW_NUM", "Escrow number", MergeSource::Field, "PROPERTY.ESCROW_NUM", "text", ""},
        {49, "ESC_AGT", "Escrow agent", MergeSource::Field, "PROPERTY.ESC_AGT", "text", ""},
        {50, "ESC_STREET", "Escrow street", MergeSource::Field, "PROPERTY.ESC_STREET", "text", ""},
        {51, "ESC_CITY", "Escrow city", MergeSource::Field, "PROPERTY.ESC_CITY", "text", ""},
        {368, "ESCR_PHONE", "Escrow phone", MergeSource::Field, "PROPERTY.ESCR_PHONE", "text", ""},
        {579, "ESCR_FAX", "Escrow fax", MergeSource::Field, "PROPERTY.ESCR_FAX", "text", ""},
        {838, "ESC_EMAIL", "Escrow e-mail", MergeSource::Field, "PROPERTY.ESC_EMAIL", "text", ""},
        {88, "TITLE_CO", "Title company", MergeSource::Field, "PROPERTY.TITLE_CO", "text", ""},
        {89, "TITLE_AGT", "Title agent", MergeSource::Field, "PROPERTY.TITLE_AGT", "text", ""},
        {90, "TITLE_NUM", "Title order number", MergeSource::Field, "PROPERTY.TITLE_NUM", "text", ""},
        {91, "TITLE_STR", "Title street", MergeSource::Field, "PROPERTY.TITLE_STR", "text", ""},
        {92, "TITLE_CITY", "Title city", MergeSource::Field, "PROPERTY.TITLE_CITY", "text", ""},
        {370, "TITL_PHONE", "Title phone", MergeSource::Field, "PROPERTY.TITL_PHONE", "text", ""},
        {839, "TITL_EMAIL", "Title e-mail", MergeSource::Field, "PROPERTY.TITL_EMAIL", "text", ""},
        {52, "INS_CO", "Hazard insurance company", MergeSource::Field, "PROPERTY.INS_CO", "text", ""},
        {53, "INS_AGENT", "Hazard insurance agent", MergeSource::Field, "PROPERTY.INS_AGENT", "text", ""},
        {54, "INS_STREET", "Hazard insurance street", MergeSource::Field, "PROPERTY.INS_STREET", "text", ""},
        {55, "INS_CITY", "Hazard insurance city", MergeSource::Field, "PROPERTY.INS_CITY", "text", ""},
        {56, "INS_AMT", "Hazard insurance amount", MergeSource::Field, "PROPERTY.INS_AMT", "N2/13", ""},
        {57, "INS_DUE", "Hazard insurance due", MergeSource::Field, "PROPERTY.INS_DUE", "long date", "PROPERTY.INS_DUE <> ''"},
        {58, "INS_NUM", "Hazard insurance policy number", MergeSource::Field, "PROPERTY.INS_NUM", "text", ""},
        {79, "INS_COST", "Hazard insurance cost", MergeSource::Field, "PROPERTY.INS_COST", "N2", ""},
        {369, "INS_PHONE", "Hazard insurance phone", MergeSource::Field, "PROPERTY.INS_PHONE", "text", ""},
        {491, "RE_AGT", "Real-estate agent", MergeSource::Field, "PROPERTY.RE_AGT", "text", ""},
        {492, "RE_CO", "Real-estate company", MergeSource::Field, "PROPERTY.RE_CO", "text", ""},
        {493, "RE_STREET", "Real-estate street", MergeSource::Field, "PROPERTY.RE_STREET", "text", ""},
        {494, "RE_PHONE", "Real-estate phone", MergeSource::Field, "PROPERTY.RE_PHONE", "text", ""},
        {495, "RE_CITY", "Real-estate city", MergeSource::Field, "PROPERTY.RE_CITY", "text", ""},
        {63, "PROP_CONTY", "Property county", MergeSource::Field, "PROPERTY.PROP_CONTY", "text", ""},
        {64, "INS_NOTES", "Hazard insurance notes", MergeSource::Field, "PROPERTY.INS_NOTES", "text", ""},
        {75, "REP", "Representative", MergeSource::Field, "PROPERTY.REP", "text", ""},
        {76, "REP_NUM", "Representative number", MergeSource::Field, "PROPERTY.REP_NUM", "text", ""},
        {663, "RE_LIC", "Real-estate licence", MergeSource::Field, "PROPERTY.RE_LIC", "text", ""},
        {664, "RE_FEE", "Real-estate fee", MergeSource::Field, "PROPERTY.RE_FEE", "text", ""},
        {248, "TAXES", "Property taxes", MergeSource::Field, "PROPERTY.TAXES", "N2/12", ""},
        {305, "TAX_SOURCE", "Tax source", MergeSource::Field, "PROPERTY.TAX_SOURCE", "text", ""},
        {301, "TAX_NOTICE_MARK", "Taxes from the tax notice", MergeSource::Fixed, "XX", "mark", "tax notice"},
        {302, "TAX_OTHER_MARK", "Taxes from another source", MergeSource::Fixed, "XX", "mark", "not tax notice"},
        {304, "TAX_DEL_MARK", "Taxes delinquent", MergeSource::Fixed, "XX", "mark", "PROPERTY.TAX_DEL <> 0"},
        {249, "TAX_DEL", "Delinquent taxes", MergeSource::Field, "PROPERTY.TAX_DEL", "N2/12", "PROPERTY.TAX_DEL <> 0"},
        {303, "TAX_CURRENT_MARK", "Taxes not delinquent", MergeSource::Fixed, "XX", "mark", "PROPERTY.TAX_DEL = 0"},
        {250, "APP_VALUE", "Appraised value", MergeSource::Field, "PROPERTY.APP_VALUE", "N2/13", ""},
        {251, "APP_DATE", "Appraisal date", MergeSource::Field, "PROPERTY.APP_DATE", "long date", "PROPERTY.APP_DATE <> ''"},
        {252, "APPRAISER", "Appraiser", MergeSource::Field, "PROPERTY.APPRAISER", "text", ""},
        {253, "APP_RELATE", "Appraiser's relation", MergeSource::Field, "PROPERTY.APP_RELATE", "text", ""},
        {254, "APPRAISER_ADDRESS", "Appraiser street and city", MergeSource::Computation, "appraiser address", "text", ""},
        {255, "BKR_VALUE", "Broker's estimated value", MergeSource::Field, "PROPERTY.BKR_VALUE", "N2/13", ""},
        {488, "APP_PHONE", "Appraiser phone", MergeSource::Field, "PROPERTY.APP_PHONE", "text", ""},
        {489, "APP_EMPLOY", "Appraiser employer", MergeSource::Field, "PROPERTY.APP_EMPLOY", "text", ""},
        {490, "APP_CITY", "Appraiser city", MergeSource::Field, "PROPERTY.APP_CITY", "text", ""},
        {279, "SALESPRICE", "Sales price", MergeSource::Field, "PROPERTY.SALESPRICE", "N2/13", ""},
        {247, "LENDING_VALUE", "Value for lending", MergeSource::Computation, "value for lending", "N2/13", ""},
        {246, "EQUITY", "Equity", MergeSource::Computation, "property equity", "N2", ""},
        {172, "COMBINED_LTV", "Combined loan-to-value percent", MergeSource::Computation, "combined loan to value", "N2",
         "value for lending not 0"},
        {204, "HOW_TITLE", "Title vesting", MergeSource::Field, "PROPERTY.HOW_TITLE", "text", ""},
        {211, "OWNER_OCC_YES", "Owner occupied", MergeSource::Fixed, "XX", "mark", "PROPERTY.OWNER_OCC"},
        {212, "OWNER_OCC_NO", "Not owner occupied", MergeSource::Fixed, "XX", "mark", "not PROPERTY.OWNER_OCC"},
        {306, "IMPROVEMEN", "Improvements", MergeSource::Field, "PROPERTY.IMPROVEMEN", "text", ""},
        {307, "IMP_AGE", "Age of the improvements", MergeSource::Field, "PROPERTY.IMP_AGE", "integer", ""},
        {308, "IMP_SIZE", "Size of the improvements", MergeSource::Field, "PROPERTY.IMP_SIZE", "text", ""},
        {309, "IMP_TYPE", "Type of the improvements", MergeSource::Field, "PROPERTY.IMP_TYPE", "text", ""},
        {653, "INCOME_MARK", "Income property", MergeSource::Fixed, "XX", "mark", "PROPERTY.INC_Y_N"},
        {310, "INC_GROSS", "Gross income", MergeSource::Field, "PROPERTY.INC_GROSS", "N2/11", "PROPERTY.INC_Y_N"},
        {311, "INC_NET", "Net income", MergeSource::Field, "PROPERTY.INC_NET", "N2/11", "PROPERTY.INC_Y_N"},
        {449, "PROCESSOR", "Processor", MergeSource::Field, "PROPERTY.PROCESSOR", "text", ""},
        {672, "RE_NMLS", "Real-estate NMLS number", MergeSource::Field, "PROPERTY.RE_NMLS", "text", ""},
        {830, "DMD_CO", "Demand company", MergeSource::Field, "PROPERTY.DMD_CO", "text", ""},
        {831, "DMD_AGT", "Demand agent", MergeSource::Field, "PROPERTY.DMD_AGT", "text", ""},
        {832, "DMD_STREET", "Demand street", MergeSource::Field, "PROPERTY.DMD_STREET", "text", ""},
        {833, "DMD_CITY", "Demand city", MergeSource::Field, "PROPERTY.DMD_CITY", "text", ""},
        {834, "DMD_PHONE", "Demand phone", MergeSource::Field, "PROPERTY.DMD_PHONE", "text", ""},
        {835, "DMD_FAX", "Demand fax", MergeSource::Field, "PROPERTY.DMD_FAX", "text", ""},
    };
    // The property's broker in the company's records.
    static const std::vector<MergeRow> servicerBroker = {
        {80, "CO_NAME", "Company name", MergeSource::Field, "PROPERTY.RE_CO", "text", "third party servicer"},
        {81, "CO_STREET", "Company street", MergeSource::Field, "PROPERTY.RE_STREET", "text", "third party servicer"},
        {82, "CO_CITY", "Company city", MergeSource::Field, "PROPERTY.RE_CITY", "text", "third party servicer"},
        {83, "CO_STATE", "Company state", MergeSource::Fixed, "", "fixed", "third party servicer"},
        {84, "CO_PHONE", "Company phone", MergeSource::Field, "PROPERTY.RE_PHONE", "text", "third party servicer"},
        {85, "CO_LICENSE", "Company licence", MergeSource::Field, "PROPERTY.RE_LIC", "text", "third party servicer"},
        {671, "CO_NMLS_NUM", "Company NMLS number", MergeSource::Field, "PROPERTY.RE_NMLS", "text", "third party servicer"},
    };
    // The legal description in six lines of 65 and the shared prepayment clause in five of 70.
    static const std::vector<MergeRow> legalAndLiens = {
        {189, "LEGAL_DESC_1", "Legal description line 1", MergeSource::Computation, "legal piece 1", "text", "legal description"},
        {190, "LEGAL_DESC_2", "Legal description line 2", MergeSource::Computation, "legal piece 2", "text", "legal description"},
        {191, "LEGAL_DESC_3", "Legal description line 3", MergeSource::Computation, "legal piece 3", "text", "legal description"},
        {192, "LEGAL_DESC_4", "Legal description line 4", MergeSource::Computation, "legal piece 4", "text", "legal description"},
        {193, "LEGAL_DESC_5", "Legal description line 5", MergeSource::Computation, "legal piece 5", "text", "legal description"},
        {194, "LEGAL_DESC_6", "Legal description line 6", MergeSource::Computation, "legal piece 6", "text", "legal description"},
        {195, "PPP_CLAUSE_1", "Prepayment clause line 1", MergeSource::Computation, "clause piece 1", "text", "prepayment clause"},
        {196, "PPP_CLAUSE_2", "Prepayment clause line 2", MergeSource::Computation, "clause piece 2", "text", "prepayment clause"},
        {197, "PPP_CLAUSE_3", "Prepayment clause line 3", MergeSource::Computation, "clause piece 3", "text", "prepayment clause"},
        {198, "PPP_CLAUSE_4", "Prepayment clause line 4", MergeSource::Computation, "clause piece 4", "text", "prepayment clause"},
        {199, "PPP_CLAUSE_5", "Prepayment clause line 5", MergeSource::Computation, "clause piece 5", "text", "prepayment clause"},
    };
    // The note holder, the commercial data with its custom fields, then the last loan and
    // property values, in run order.
    static const std::vector<MergeRow> noteHolder = NoteHolderSection();
    // The step-rate schedule, in run order.
    static const std::vector<MergeRow> stepRates = {
        {367, "STEP1TERM", "Step 1 term", MergeSource::Field, "LOAN.STEP1TERM", "text", ""},
        {630, "STEP2_START", "Step 2 start", MergeSource::Computation, "step 2 start", "text", "step 2 dated"},
        {631, "STEP2TERM", "Step 2 term", MergeSource::Field, "LOAN.STEP2TERM", "text", ""},
        {632, "STEP2RATE", "Step 2 rate", MergeSource::Field, "LOAN.STEP2RATE", "\"#0.000%\"", ""},
        {633, "STEP2PMT", "Step 2 payment", MergeSource::Field, "LOAN.STEP2PMT", "dollars", ""},
        {634, "STEP2_INTEREST", "Step 2 interest on the loan amount", MergeSource::Computation, "step 2 interest", "dollars", ""},
        {635, "STEP3_START", "Step 3 start", MergeSource::Computation, "step 3 start", "text", "step 3 dated"},
        {636, "STEP3TERM", "Step 3 term", MergeSource::Field, "LOAN.STEP3TERM", "text", ""},
        {637, "STEP3RATE", "Step 3 rate", MergeSource::Field, "LOAN.STEP3RATE", "\"#0.000%\"", ""},
        {638, "STEP3PMT", "Step 3 payment", MergeSource::Field, "LOAN.STEP3PMT", "dollars", ""},
        {639, "STEP3_INTEREST", "Step 3 interest on the loan amount", MergeSource::Computation, "step 3 interest", "dollars", ""},
        {640, "STEP4_START", "Step 4 start", MergeSource::Computation, "step 4 start", "text", "step 4 dated"},
        {641, "STEP4TERM", "Step 4 term", MergeSource::Field, "LOAN.STEP4TERM", "text", ""},
        {642, "STEP4RATE", "Step 4 rate", MergeSource::Field, "LOAN.STEP4RATE", "\"#0.000%\"", ""},
        {643, "STEP4PMT", "Step 4 payment", MergeSource::Field, "LOAN.STEP4PMT", "dollars", ""},
        {644, "STEP4_INTEREST", "Step 4 interest on the loan amount", MergeSource::Computation, "step 4 interest", "dollars", ""},
        {669, "INCR_LOAN_YES", "Incremental loan", MergeSource::Fixed, "XX", "mark", "LOAN.INCR_LOAN"},
        {670, "INCR_LOAN_NO", "Not an incremental loan", MergeSource::Fixed, "XX", "mark", "not LOAN.INCR_LOAN"},
        {695, "STEP_RATE_MARK", "Step-rate schedule written", MergeSource::Fixed, "XX", "mark", ""},
    };
    // The disclosure scenarios, the impounds and the loan's own summary, in run order.
    static const std::vector<MergeRow> disclosure = {
        {700, "DRE_OPT_IN", "Option loan initial rate", MergeSource::Field, "LOAN.DRE_OPT_IN", "\"#0.000%\"", ""},
        {701, "DRE_OPT_RT", "Option loan rate", MergeSource::Field, "LOAN.DRE_OPT_RT", "\"#0.000%\"", ""},
        {702, "DRE_OPT_IN_IO", "Option loan interest at the initial rate", MergeSource::Figure, "", "dollars", ""},
        {703, "DRE_OPT_MX", "Option loan maximum rate", MergeSource::Field, "LOAN.DRE_OPT_MX", "\"#0.000%\"", ""},
        {706, "DRE_OPT_MX_IO", "Option loan interest at the maximum rate", MergeSource::Figure, "", "dollars", ""},
        {707, "DRE_ARM_MONTHS_12", "Months between adjustments", MergeSource::Fixed, "12", "fixed", ""},
        {708, "DRE_ARM_RT", "Adjustable loan rate", MergeSource::Field, "LOAN.DRE_ARM_RT", "\"#0.000%\"", ""},
        {709, "DRE_ARM_MONTHS_60", "Months of the first rate", MergeSource::Fixed, "60", "fixed", ""},
        {710, "DRE_ARM_RT_IO", "Adjustable loan interest at its rate", MergeSource::Figure, "", "dollars", ""},
        {711, "DRE_ARM_MX", "Adjustable loan maximum rate", MergeSource::Field, "LOAN.DRE_ARM_MX", "\"#0.000%\"", ""},
        {712, "DRE_ARM_MX_IO", "Adjustable loan interest at its maximum rate", MergeSource::Figure, "", "dollars", ""},
        {716, "DRE_ARM_MX_IO_2", "Adjustable loan interest at its maximum rate (2)", MergeSource::Figure, "", "dollars", ""},
        {717, "DRE_OPT_MONTHS_60", "Months of the option", MergeSource::Fixed, "60", "fixed", ""},
        {718, "DRE_OPT_IN_2", "Option loan initial rate (2)", MergeSource::Field, "LOAN.DRE_OPT_IN", "\"#0.000%\"", ""},
        {719, "DRE_OPT_MONTHS_1", "Months of the initial rate", MergeSource::Fixed, "1", "fixed", ""},
        {720, "DRE_OPT_IN_IO_2", "Option loan interest at the initial rate (2)", MergeSource::Figure, "", "dollars", ""},
        {721, "DRE_OPT_RT_2", "Option loan rate (2)", MergeSource::Field, "LOAN.DRE_OPT_RT", "\"#0.000%\"", ""},
        {722, "DRE_OPT_MX_2", "Option loan maximum rate (2)", MergeSource::Field, "LOAN.DRE_OPT_MX", "\"#0.000%\"", ""},
        {725, "DRE_OPT_RT_IO", "Option loan interest at its rate", MergeSource::Figure, "", "dollars", ""},
        {726, "DRE_OPT_MX_IO_2", "Option loan interest at the maximum rate (2)", MergeSource::Figure, "", "dollars", ""},
        {727, "DRE_OPT_MIN_MONTHS", "Months of the minimum payment", MergeSource::Figure, "", "dollars", ""},
        {729, "DRE_DOCREQ_YES", "Documentation required", MergeSource::Fixed, "XX", "mark", "LOAN.DRE_DOCREQ"},
        {728, "DRE_DOCREQ_NO", "No documentation required", MergeSource::Fixed, "XX", "mark", "not LOAN.DRE_DOCREQ"},
        {730, "DRE_IMPOUND_YES", "Impounds", MergeSource::Fixed, "XX", "mark", "LOAN.DRE_IMP_MO <> 0"},
        {735, "DRE_IMPOUND_NO", "No impounds", MergeSource::Fixed, "XX", "mark", "LOAN.DRE_IMP_MO = 0"},
        {731, "DRE_IMP_MO", "Monthly impound", MergeSource::Field, "LOAN.DRE_IMP_MO", "dollars", ""},
        {732, "DRE_IMP_TAX_MARK", "Impound for property taxes", MergeSource::Fixed, "XX", "mark", "PROPERTY.TAXES <> 0"},
        {733, "DRE_IMP_HZ_MARK", "Impound for hazard insurance", MergeSource::Fixed, "XX", "mark", "LOAN.DRE_IMP_HZ <> 0"},
        {734, "DRE_IMP_MI_MARK", "Impound for mortgage insurance", MergeSource::Fixed, "XX", "mark", "LOAN.DRE_IMP_MI <> 0"},
        {734, "DRE_IMP_MI_MARK", "Impound for mortgage insurance", MergeSource::Field, "LOAN.DRE_IMP_MI", "dollars", "LOAN.DRE_IMP_MI = 0"},
        {736, "DRE_IMP_TOTAL", "Annual impounds", MergeSource::Computation, "impound total", "dollars", ""},
        {737, "DRE_IMP_OT_MARK", "Impound for other", MergeSource::Fixed, "XX", "mark", "LOAN.DRE_IMP_OT <> 0"},
        {738, "DRE_IMP_FL_MARK", "Impound for flood insurance", MergeSource::Fixed, "XX", "mark", "LOAN.DRE_IMP_FL <> 0"},
        {739, "DRE_AMT_RT", "Amortized loan rate", MergeSource::Computation, "amortized rate", "\"##0.000\"", ""},
        {740, "DRE_AMT_PMT", "Amortized loan payment", MergeSource::Figure, "", "dollars", ""},
        {741, "DRE_AMT_INCOME_LEFT", "Income left after the amortized payment", MergeSource::Figure, "", "dollars", ""},
        {742, "DRE_AMT_BAL_60", "Amortized loan balance after five years", MergeSource::Figure, "", "dollars", ""},
        {743, "DRE_AMT_PAID_60", "Amortized loan principal paid in five years", MergeSource::Figure, "", "dollars", ""},
        {746, "DRE_INT_RT", "Interest-only loan rate", MergeSource::Field, "LOAN.DRE_INT_RT", "\"#0.000%\"", "LOAN.DRE_INT_RT > 0"},
        {747, "DRE_INT_PMT", "Interest-only payment", MergeSource::Figure, "", "dollars", ""},
        {750, "DRE_INT_PMT_2", "Interest-only payment (2)", MergeSource::Figure, "", "dollars", ""},
        {751, "DRE_INT_INCOME_LEFT", "Income left after the interest-only payment", MergeSource::Figure, "", "dollars", ""},
        {748, "DRE_INT_PMT_3", "Interest-only payment (3)", MergeSource::Figure, "", "dollars", ""},
        {749, "DRE_INT_PMT_PLUS2", "Interest-only payment at 2 % more", MergeSource::Figure, "", "dollars", ""},
        {752, "DRE_INT_PMT_PLUS5", "Interest-only payment at 5 % more", MergeSource::Figure, "", "dollars", ""},
        {753, "DRE_INT_INCOME_LEFT_PLUS5", "Income left at 5 % more", MergeSource::Figure, "", "dollars", ""},
        {754, "DRE_INT_BAL_60", "Interest-only balance after five years", MergeSource::Figure, "", "dollars", ""},
        {756, "DRE_ARM_RT_2", "Adjustable loan rate (2)", MergeSource::Field, "LOAN.DRE_ARM_RT", "\"#0.000%\"", "LOAN.DRE_ARM_RT > 0"},
        {757, "DRE_ARM_MX_2", "Adjustable loan maximum rate (2)", MergeSource::Field, "LOAN.DRE_ARM_MX", "\"#0.000%\"", "LOAN.DRE_ARM_RT > 0"},
        {758, "DRE_ARM_PMT", "Adjustable loan payment", MergeSource::Figure, "", "dollars", ""},
        {765, "DRE_ARM_BAL_60", "Adjustable loan balance after five years", MergeSource::Figure, "", "dollars", ""},
        {766, "DRE_ARM_PAID_60", "Adjustable loan principal paid in five years", MergeSource::Figure, "", "dollars", ""},
        {759, "DRE_ARM_PMT_2", "Adjustable loan payment (2)", MergeSource::Figure, "", "dollars", ""},
        {761, "DRE_ARM_PMT_3", "Adjustable loan payment (3)", MergeSource::Figure, "", "dollars", ""},
        {762, "DRE_ARM_INCOME_LEFT", "Income left after the adjustable payment", MergeSource::Figure, "", "dollars", ""},
        {760, "DRE_ARM_PMT_PLUS2", "Adjustable loan payment at 2 % more", MergeSource::Figure, "", "dollars", ""},
        {763, "DRE_ARM_PMT_PLUS5", "Adjustable loan payment at 5 % more", MergeSource::Figure, "", "dollars", ""},
        {764, "DRE_ARM_INCOME_LEFT_PLUS5", "Income left at 5 % more (adjustable)", MergeSource::Figure, "", "dollars", ""},
        {771, "DRE_ARM_RT_3", "Adjustable interest-only rate", MergeSource::Field, "LOAN.DRE_ARM_RT", "\"#0.000%\"", "LOAN.DRE_ARM_RT > 0"},
        {772, "DRE_ARM_MX_3", "Adjustable interest-only maximum rate", MergeSource::Field, "LOAN.DRE_ARM_MX", "\"#0.000%\"", "LOAN.DRE_ARM_RT > 0"},
        {773, "DRE_ARMIO_PMT", "Adjustable interest-only payment", MergeSource::Figure, "", "dollars", ""},
        {776, "DRE_ARMIO_PMT_2", "Adjustable interest-only payment (2)", MergeSource::Figure, "", "dollars", ""},
        {777, "DRE_ARMIO_INCOME_LEFT", "Income left after the adjustable interest-only payment", MergeSource::Figure, "", "dollars", ""},
        {774, "DRE_ARMIO_PMT_LATER", "Adjustable interest-only payment afterwards", MergeSource::Figure, "", "dollars", ""},
        {775, "DRE_ARMIO_PMT_PLUS2", "Adjustable interest-only payment afterwards at 2 % more", MergeSource::Figure, "", "dollars", ""},
        {778, "DRE_ARMIO_PMT_PLUS5", "Adjustable interest-only payment afterwards at 5 % more", MergeSource::Figure, "", "dollars", ""},
        {779, "DRE_ARMIO_INCOME_LEFT_PLUS5", "Income left at 5 % more (adjustable interest only)", MergeSource::Figure, "", "dollars", ""},
        {780, "DRE_ARMIO_BAL_60", "Adjustable interest-only balance after five years", MergeSource::Figure, "", "dollars", ""},
        {786, "DRE_OPT_IN_3", "Option loan initial rate (3)", MergeSource::Field, "LOAN.DRE_OPT_IN", "\"#0.000%\"", ""},
        {787, "DRE_OPT_RT_3", "Option loan rate (3)", MergeSource::Field, "LOAN.DRE_OPT_RT", "\"#0.000%\"", ""},
        {788, "DRE_OPT_MX_3", "Option loan maximum rate (3)", MergeSource::Field, "LOAN.DRE_OPT_MX", "\"#0.000%\"", ""},
        {789, "DRE_OPT_MIN_PMT", "Option loan minimum payment", MergeSource::Figure, "", "dollars", ""},
        {792, "DRE_OPT_MIN_PMT_2", "Option loan minimum payment (2)", MergeSource::Figure, "", "dollars", ""},
        {793, "DRE_OPT_INCOME_LEFT", "Income left after the minimum payment", MergeSource::Figure, "", "dollars", ""},
        {796, "DRE_OPT_BAL_59", "Option loan balance after the minimum payments", MergeSource::Figure, "", "dollars", ""},
        {797, "DRE_OPT_GROWTH", "Option loan balance growth", MergeSource::Figure, "", "dollars", ""},
        {790, "DRE_OPT_PMT_LATER", "Option loan payment afterwards", MergeSource::Figure, "", "dollars", ""},
        {791, "DRE_OPT_PMT_PLUS2", "Option loan payment afterwards at 2 % more", MergeSource::Figure, "", "dollars", ""},
        {794, "DRE_OPT_PMT_MAX", "Option loan payment afterwards at the maximum rate", MergeSource::Figure, "", "dollars", ""},
        {795, "DRE_OPT_INCOME_LEFT_MAX", "Income left at the maximum rate (option)", MergeSource::Figure, "", "dollars", ""},
        {801, "LOAN_RATE_KIND", "Fixed or adjustable", MergeSource::Fixed, "Fixed", "fixed", "LOAN.ADJUSTABLE = 'F'"},
        {801, "LOAN_RATE_KIND", "Fixed or adjustable", MergeSource::Fixed, "Adjustable", "fixed", "LOAN.ADJUSTABLE <> 'F'"},
        {802, "LOAN_PAYMENT_KIND", "Kind of the payments", MergeSource::Fixed, "Interest Only", "fixed", "LOAN.TYPE_LOAN = 'I'"},
        {802, "LOAN_PAYMENT_KIND", "Kind of the payments", MergeSource::Fixed, "Manual", "fixed", "LOAN.TYPE_LOAN = 'M'"},
        {802, "LOAN_PAYMENT_KIND", "Kind of the payments", MergeSource::Fixed, "Partially Amortized", "fixed", "LOAN.TYPE_LOAN = 'P'"},
        {802, "LOAN_PAYMENT_KIND", "Kind of the payments", MergeSource::Fixed, "Amortized", "fixed", "LOAN.TYPE_LOAN <> 'I' and LOAN.TYPE_LOAN <> 'M' and LOAN.TYPE_LOAN <> 'P'"},
        {803, "LOAN_FIXED_RATE", "Fixed rate text", MergeSource::Computation, "fixed rate text", "text", ""},
        {804, "LOAN_PAYMENT_1", "Loan payment (1)", MergeSource::Field, "LOAN.PAYMENT", "dollars", ""},
        {805, "LOAN_PAYMENT_2", "Loan payment (2)", MergeSource::Field, "LOAN.PAYMENT", "dollars", ""},
        {806, "LOAN_PAYMENT_3", "Loan payment (3)", MergeSource::Field, "LOAN.PAYMENT", "dollars", ""},
        {807, "LOAN_PAYMENT_4", "Loan payment (4)", MergeSource::Field, "LOAN.PAYMENT", "dollars", ""},
        {808, "LOAN_INCOME_LEFT", "Income left after the loan payment", MergeSource::Figure, "", "dollars", ""},
        {809, "LOAN_PAYMENT_5", "Loan payment (5)", MergeSource::Field, "LOAN.PAYMENT", "dollars", ""},
        {810, "LOAN_INCOME_LEFT_2", "Income left after the loan payment (2)", MergeSource::Figure, "", "dollars", ""},
        {811, "LOAN_BAL_60", "Loan balance after five years", MergeSource::Figure, "", "dollars", ""},
        {812, "LOAN_BAL_CHANGES", "Loan balance changes (Yes or No)", MergeSource::Figure, "", "text", ""},
        {813, "LOAN_BAL_CHANGE", "Loan balance increase or decrease", MergeSource::Figure, "", "text", ""},
        {814, "LOAN_PAID_60", "Loan principal paid in five years", MergeSource::Figure, "", "dollars", ""},
    };
    // Records 80 to 85 and 671 also appear in servicerBroker, under the same names as the check
    // demands. The rows there carry a condition and these do not. A new company value that a
    // servicer's data must replace therefore needs a row in both tables, with the same record and
    // name; a value listed here alone keeps coming from COMPANY.
    static const std::vector<MergeRow> company = {
        {80, "CO_NAME", "Company name", MergeSource::Computation, "company name", "text", ""},
        {81, "CO_STREET", "Company street", MergeSource::Field, "COMPANY.CO_STREET", "text", ""},
        {82, "CO_CITY", "Company city", MergeSource::Field, "COMPANY.CO_CITY", "text", ""},
        {83, "CO_STATE", "Company state", MergeSource::Field, "COMPANY.CO_STATE", "text", ""},
        {84, "CO_PHONE", "Company phone", MergeSource::Field, "COMPANY.CO_PHONE", "text", ""},
        {85, "CO_LICENSE", "Company licence", MergeSource::Field, "COMPANY.CO_LICENSE", "text", ""},
        {86, "CO_OPER", "Company operator", MergeSource::Field, "COMPANY.CO_OPER", "text", ""},
        {87, "CO_FAX", "Company fax", MergeSource::Field, "COMPANY.CO_FAX", "text", ""},
        {577, "CO_TAX_ID", "Company tax id", MergeSource::Field, "COMPANY.ID", "text", ""},
        {578, "CO_BANK_N", "Company bank", MergeSource::Field, "COMPANY.CO_BANK_N", "text", ""},
        {671, "CO_NMLS_NUM", "Company NMLS number", MergeSource::Field, "COMPANY.NMLS_NUM", "text", ""},
        {890, "CO_DTOTPOINTS", "Company default text DTOTPOINTS", MergeSource::Field, "COMPANY.DTOTPOINTS", "text", ""},
        {891, "CO_DLENDORIG", "Company default text DLENDORIG", MergeSource::Field, "COMPANY.DLENDORIG", "text", ""},
        {892, "CO_DAPP_FEE", "Company default text DAPP_FEE", MergeSource::Field, "COMPANY.DAPP_FEE", "text", ""},
        {893, "CO_DCR_REPORT", "Company default text DCR_REPORT", MergeSource::Field, "COMPANY.DCR_REPORT", "text", ""},
        {894, "CO_DLENDINSP", "Company default text DLENDINSP", MergeSource::Field, "COMPANY.DLENDINSP", "text", ""},
        {895, "CO_DPROC_FEE", "Company default text DPROC_FEE", MergeSource::Field, "COMPANY.DPROC_FEE", "text", ""},
        {896, "CO_DUNDERWRIT", "Company default text DUNDERWRIT", MergeSource::Field, "COMPANY.DUNDERWRIT", "text", ""},
        {897, "CO_DWIREFEE", "Company default text DWIREFEE", MergeSource::Field, "COMPANY.DWIREFEE", "text", ""},
        {898, "CO_DTAX_SERV", "Company default text DTAX_SERV", MergeSource::Field, "COMPANY.DTAX_SERV", "text", ""},
        {899, "CO_DCREDIT_IN", "Company default text DCREDIT_IN", MergeSource::Field, "COMPANY.DCREDIT_IN", "text", ""},
        {900, "CO_DHAZARD_IN", "Company default text DHAZARD_IN", MergeSource::Field, "COMPANY.DHAZARD_IN", "text", ""},
        {901, "CO_DPROP_TAXE", "Company default text DPROP_TAXE", MergeSource::Field, "COMPANY.DPROP_TAXE", "text", ""},
        {902, "CO_DVA_FUNDIN", "Company default text DVA_FUNDIN", MergeSource::Field, "COMPANY.DVA_FUNDIN", "text", ""},
        {903, "CO_DMOR_RESER", "Company default text DMOR_RESER", MergeSource::Field, "COMPANY.DMOR_RESER", "text", ""},
        {904, "CO_DPEST_INSP", "Company default text DPEST_INSP", MergeSource::Field, "COMPANY.DPEST_INSP", "text", ""},
        {905, "CO_DBENE_STAT", "Company default text DBENE_STAT", MergeSource::Field, "COMPANY.DBENE_STAT", "text", ""},
        {906, "CO_DRECON", "Company default text DRECON", MergeSource::Field, "COMPANY.DRECON", "text", ""},
        {907, "CO_DCREDIT_LI", "Company default text DCREDIT_LI", MergeSource::Field, "COMPANY.DCREDIT_LI", "text", ""},
    };
    // Repeats records 1 and 3 of the borrower table: 3 with the same computation, 1 with L in
    // place of B, so record 1 shows which kind of document the values were written for. The
    // amounts of the investor's share are left to the shares table, whose records 42, 43, 230 to
    // 232 and 234 lie between the numbers used here.
    static const std::vector<MergeRow> investor = {
        {1, "DOC_KIND", "Document kind (B borrower, L lender)", MergeSource::Fixed, "L", "fixed", ""},
        {3, "TODAY", "Today's date", MergeSource::Computation, "today", "long date", ""},
        {37, "INV_NUM", "Investor number", MergeSource::Field, "INVESTOR.INV_NUM", "text", ""},
        {38, "INV_NAME", "Investor name", MergeSource::Field, "INVESTOR.INV_NAME", "text", ""},
        {39, "INV_CO", "Investor company", MergeSource::Field, "INVESTOR.INV_CO", "text", ""},
        {40, "INV_STREET", "Investor street", MergeSource::Field, "INVESTOR.INV_STREET", "text", ""},
        {41, "INV_CITY_LINE", "Investor city, state and zip", MergeSource::Computation, "investor city line", "text", ""},
        {44, "INV_DEAR", "Investor salutation", MergeSource::Field, "INVESTOR.INV_DEAR", "text", ""},
        {233, "INV_SSN", "Investor tax id", MergeSource::Field, "INVESTOR.INV_SSN", "text", ""},
        {235, "PAY_TO_1", "Payee 1", MergeSource::Field, "INVESTOR.PAY_TO_1", "text", ""},
        {363, "VESTING", "Vesting", MergeSource::Field, "INVESTOR.VESTING", "text", ""},
        {364, "INV_PHONE", "Investor phone", MergeSource::Field, "INVESTOR.INV_PHONE", "text", ""},
        {365, "COUNSELOR", "Counselor", MergeSource::Field, "INVESTOR.COUNSELOR", "text", ""},
        {366, "COMMENTS", "Investor comments", MergeSource::Field, "INVESTOR.COMMENTS", "text", ""},
        {458, "COUNS_LIC", "Counselor licence", MergeSource::Field, "INVESTOR.COUNS_LIC", "text", ""},
        {459, "VESTING2", "Vesting 2", MergeSource::Field, "INVESTOR.VESTING2", "text", ""},
        {460, "VESTING3", "Vesting 3", MergeSource::Field, "INVESTOR.VESTING3", "text", ""},
        {513, "PAY_TO_2", "Payee 2", MergeSource::Field, "INVESTOR.PAY_TO_2", "text", ""},
        {514, "PAY_TO_3", "Payee 3", MergeSource::Field, "INVESTOR.PAY_TO_3", "text", ""},
        {515, "PAY_TO_4", "Payee 4", MergeSource::Field, "INVESTOR.PAY_TO_4", "text", ""},
        {516, "INV_PHONE2", "Investor phone 2", MergeSource::Field, "INVESTOR.INV_PHONE2", "text", ""},
        {517, "INV_FAX", "Investor fax", MergeSource::Field, "INVESTOR.INV_FAX", "text", ""},
        {576, "REF_NAME", "Investor referred by", MergeSource::Field, "INVESTOR.REF_NAME", "text", ""},
        {646, "INV_EMAIL", "Investor e-mail", MergeSource::Field, "INVESTOR.EMAIL", "text", ""},
    };
    // Five computed amounts without conditions, for records 623 to 627. They are found by the text
    // of the computation, so a misspelled one stops the catalogue at first use instead of leaving
    // an amount out.
    static const std::vector<MergeRow> feetotals = {
        {623, "AMT_FINANCED", "Amount financed", MergeSource::Computation, "amount financed", "money", ""},
        {624, "NET_PROCEEDS", "Net proceeds", MergeSource::Computation, "net proceeds", "money", ""},
        {625, "REFI_PAYOFF", "Refinance payoff", MergeSource::Computation, "refinance payoff", "money", ""},
        {626, "OTHER_COSTS", "Other costs", MergeSource::Computation, "other costs", "money", ""},
        {627, "FINANCE_CHARGES", "Finance charges", MergeSource::Computation, "finance charges", "money", ""},
    };
    // Slots 1 to 4 have the same fields and forms and differ in their records. For most values the
    // slots take neighbouring records, so nature is 135 to 138 and type 139 to 142; other blocks
    // are grouped by slot, with 496 to 499 here and 500 to 503 for slot 2. The rows name ENCUMBER
    // fields without saying which lien, so whoever runs the section decides that.
    static const std::vector<MergeRow> slot1 = {
        {135, "ENC1_NATURE", "Encumbrance 1 nature", MergeSource::Field, "ENCUMBER.ORIG_NATUR", "text", ""},
        {139, "ENC1_TYPE", "Encumbrance 1 type", MergeSource::Field, "ENCUMBER.ORIG_TYPE", "text", ""},
        {143, "ENC1_HOLDER", "Encumbrance 1 holder", MergeSource::Field, "ENCUMBER.ORIG_WHO", "text", ""},
        {147, "ENC1_BALANCE", "Encumbrance 1 balance", MergeSource::Field, "ENCUMBER.ORIG_BAL", "money", ""},
        {163, "ENC1_MATURITY", "Encumbrance 1 maturity", MergeSource::Field, "ENCUMBER.ORIG_MATUR", "long date", ""},
        {376, "ENC1_HOLDER_ST", "Encumbrance 1 holder st", MergeSource::Field, "ENCUMBER.ORIG_W_ST", "text", ""},
        {380, "ENC1_HOLDER_CTY", "Encumbrance 1 holder cty", MergeSource::Field, "ENCUMBER.ORIG_W_CTY", "text", ""},
        {384, "ENC1_REC_BOOK", "Encumbrance 1 rec book", MergeSource::Field, "ENCUMBER.REC_BOOK", "text", ""},
        {388, "ENC1_REC_PAGE", "Encumbrance 1 rec page", MergeSource::Field, "ENCUMBER.REC_PAGE", "text", ""},
        {392, "ENC1_REC_COUNTY", "Encumbrance 1 rec county", MergeSource::Field, "ENCUMBER.REC_COUNTY", "text", ""},
        {396, "ENC1_TRUSTEE", "Encumbrance 1 trustee", MergeSource::Field, "ENCUMBER.TRUSTEE", "text", ""},
        {400, "ENC1_TRUST_ST", "Encumbrance 1 trust st", MergeSource::Field, "ENCUMBER.TRUST_ST", "text", ""},
        {404, "ENC1_TRUST_CTY", "Encumbrance 1 trust cty", MergeSource::Field, "ENCUMBER.TRUST_CTY", "text", ""},
        {473, "ENC1_REC_NUM", "Encumbrance 1 rec num", MergeSource::Field, "ENCUMBER.REC_NUM", "text", ""},
        {477, "ENC1_REC_DATE", "Encumbrance 1 rec date", MergeSource::Field, "ENCUMBER.REC_DATE", "short date", ""},
        {496, "ENC1_TERM", "Encumbrance 1 term", MergeSource::Field, "ENCUMBER.ORIG_TERM", "text", ""},
        {497, "ENC1_PMT_PERIOD", "Encumbrance 1 pmt period", MergeSource::Field, "ENCUMBER.ORIG_PMTPR", "text", ""},
        {498, "ENC1_BALLOON_DATE", "Encumbrance 1 balloon date", MergeSource::Field, "ENCUMBER.ORIG_BALON", "short date", ""},
        {499, "ENC1_DEL_MONTHS", "Encumbrance 1 del months", MergeSource::Field, "ENCUMBER.DEL_MO", "text", ""},
        {555, "ENC1_ADJ_FIX", "Encumbrance 1 adj fix", MergeSource::Field, "ENCUMBER.ADJ_FIX", "text", ""},
        {556, "ENC1_TAX_INS", "Encumbrance 1 tax ins", MergeSource::Field, "ENCUMBER.TAX_INS", "text", ""},
        {557, "ENC1_DEL_AMT", "Encumbrance 1 del amt", MergeSource::Field, "ENCUMBER.DEL_AMT", "money", ""},
        {558, "ENC1_TRUST_LOAN_NO", "Encumbrance 1 trust loan no", MergeSource::Field, "ENCUMBER.TRUST_LNNO", "text", ""},
        {559, "ENC1_TRUST_PHONE", "Encumbrance 1 trust phone", MergeSource::Field, "ENCUMBER.TRUST_PHNO", "text", ""},
    };
    // Slot 2 lies one above slot 1 in the neighbouring groups, as with the holder in 143 and 144.
    // It lies four above for the block from term to delinquent months, 496 against 500, and five
    // above for the last block, 555 against 560. A row added to one of the four slots belongs in
    // the others with the matching step.
    static const std::vector<MergeRow> slot2 = {
        {136, "ENC2_NATURE", "Encumbrance 2 nature", MergeSource::Field, "ENCUMBER.ORIG_NATUR", "text", ""},
        {140, "ENC2_TYPE", "Encumbrance 2 type", MergeSource::Field, "ENCUMBER.ORIG_TYPE", "text", ""},
        {144, "ENC2_HOLDER", "Encumbrance 2 holder", MergeSource::Field, "ENCUMBER.ORIG_WHO", "text", ""},
        {148, "ENC2_BALANCE", "Encumbrance 2 balance", MergeSource::Field, "ENCUMBER.ORIG_BAL", "money", ""},
        {164, "ENC2_MATURITY", "Encumbrance 2 maturity", MergeSource::Field, "ENCUMBER.ORIG_MATUR", "long date", ""},
        {377, "ENC2_HOLDER_ST", "Encumbrance 2 holder st", MergeSource::Field, "ENCUMBER.ORIG_W_ST", "text", ""},
        {381, "ENC2_HOLDER_CTY", "Encumbrance 2 holder cty", MergeSource::Field, "ENCUMBER.ORIG_W_CTY", "text", ""},
        {385, "ENC2_REC_BOOK", "Encumbrance 2 rec book", MergeSource::Field, "ENCUMBER.REC_BOOK", "text", ""},
        {389, "ENC2_REC_PAGE", "Encumbrance 2 rec page", MergeSource::Field, "ENCUMBER.REC_PAGE", "text", ""},
        {393, "ENC2_REC_COUNTY", "Encumbrance 2 rec county", MergeSource::Field, "ENCUMBER.REC_COUNTY", "text", ""},
        {397, "ENC2_TRUSTEE", "Encumbrance 2 trustee", MergeSource::Field, "ENCUMBER.TRUSTEE", "text", ""},
        {401, "ENC2_TRUST_ST", "Encumbrance 2 trust st", MergeSource::Field, "ENCUMBER.TRUST_ST", "text", ""},
        {405, "ENC2_TRUST_CTY", "Encumbrance 2 trust cty", MergeSource::Field, "ENCUMBER.TRUST_CTY", "text", ""},
        {474, "ENC2_REC_NUM", "Encumbrance 2 rec num", MergeSource::Field, "ENCUMBER.REC_NUM", "text", ""},
        {478, "ENC2_REC_DATE", "Encumbrance 2 rec date", MergeSource::Field, "ENCUMBER.REC_DATE", "short date", ""},
        {500, "ENC2_TERM", "Encumbrance 2 term", MergeSource::Field, "ENCUMBER.ORIG_TERM", "text", ""},
        {501, "ENC2_PMT_PERIOD", "Encumbrance 2 pmt period", MergeSource::Field, "ENCUMBER.ORIG_PMTPR", "text", ""},
        {502, "ENC2_BALLOON_DATE", "Encumbrance 2 balloon date", MergeSource::Field, "ENCUMBER.ORIG_BALON", "short date", ""},
        {503, "ENC2_DEL_MONTHS", "Encumbrance 2 del months", MergeSource::Field, "ENCUMBER.DEL_MO", "text", ""},
        {560, "ENC2_ADJ_FIX", "Encumbrance 2 adj fix", MergeSource::Field, "ENCUMBER.ADJ_FIX", "text", ""},
        {561, "ENC2_TAX_INS", "Encumbrance 2 tax ins", MergeSource::Field, "ENCUMBER.TAX_INS", "text", ""},
        {562, "ENC2_DEL_AMT", "Encumbrance 2 del amt", MergeSource::Field, "ENCUMBER.DEL_AMT", "money", ""},
        {563, "ENC2_TRUST_LOAN_NO", "Encumbrance 2 trust loan no", MergeSource::Field, "ENCUMBER.TRUST_LNNO", "text", ""},
        {564, "ENC2_TRUST_PHONE", "Encumbrance 2 trust phone", MergeSource::Field, "ENCUMBER.TRUST_PHNO", "text", ""},
    };
    // Slot 3 follows the same steps: holder 145, term 504, first record of the last block 565.
    // Slot 7 reuses the rows for holder 145, maturity 165, recording date 479 and balloon date
    // 506, so a name changed here has to be changed there as well, or the check finds two names
    // for one record.
    static const std::vector<MergeRow> slot3 = {
        {137, "ENC3_NATURE", "Encumbrance 3 nature", MergeSource::Field, "ENCUMBER.ORIG_NATUR", "text", ""},
        {141, "ENC3_TYPE", "Encumbrance 3 type", MergeSource::Field, "ENCUMBER.ORIG_TYPE", "text", ""},
        {145, "ENC3_HOLDER", "Encumbrance 3 holder", MergeSource::Field, "ENCUMBER.ORIG_WHO", "text", ""},
        {149, "ENC3_BALANCE", "Encumbrance 3 balance", MergeSource::Field, "ENCUMBER.ORIG_BAL", "money", ""},
        {165, "ENC3_MATURITY", "Encumbrance 3 maturity", MergeSource::Field, "ENCUMBER.ORIG_MATUR", "long date", ""},
        {378, "ENC3_HOLDER_ST", "Encumbrance 3 holder st", MergeSource::Field, "ENCUMBER.ORIG_W_ST", "text", ""},
        {382, "ENC3_HOLDER_CTY", "Encumbrance 3 holder cty", MergeSource::Field, "ENCUMBER.ORIG_W_CTY", "text", ""},
        {386, "ENC3_REC_BOOK", "Encumbrance 3 rec book", MergeSource::Field, "ENCUMBER.REC_BOOK", "text", ""},
        {390, "ENC3_REC_PAGE", "Encumbrance 3 rec page", MergeSource::Field, "ENCUMBER.REC_PAGE", "text", ""},
        {394, "ENC3_REC_COUNTY", "Encumbrance 3 rec county", MergeSource::Field, "ENCUMBER.REC_COUNTY", "text", ""},
        {398, "ENC3_TRUSTEE", "Encumbrance 3 trustee", MergeSource::Field, "ENCUMBER.TRUSTEE", "text", ""},
        {402, "ENC3_TRUST_ST", "Encumbrance 3 trust st", MergeSource::Field, "ENCUMBER.TRUST_ST", "text", ""},
        {406, "ENC3_TRUST_CTY", "Encumbrance 3 trust cty", MergeSource::Field, "ENCUMBER.TRUST_CTY", "text", ""},
        {475, "ENC3_REC_NUM", "Encumbrance 3 rec num", MergeSource::Field, "ENCUMBER.REC_NUM", "text", ""},
        {479, "ENC3_REC_DATE", "Encumbrance 3 rec date", MergeSource::Field, "ENCUMBER.REC_DATE", "short date", ""},
        {504, "ENC3_TERM", "Encumbrance 3 term", MergeSource::Field, "ENCUMBER.ORIG_TERM", "text", ""},
        {505, "ENC3_PMT_PERIOD", "Encumbrance 3 pmt period", MergeSource::Field, "ENCUMBER.ORIG_PMTPR", "text", ""},
        {506, "ENC3_BALLOON_DATE", "Encumbrance 3 balloon date", MergeSource::Field, "ENCUMBER.ORIG_BALON", "short date", ""},
        {507, "ENC3_DEL_MONTHS", "Encumbrance 3 del months", MergeSource::Field, "ENCUMBER.DEL_MO", "text", ""},
        {565, "ENC3_ADJ_FIX", "Encumbrance 3 adj fix", MergeSource::Field, "ENCUMBER.ADJ_FIX", "text", ""},
        {566, "ENC3_TAX_INS", "Encumbrance 3 tax ins", MergeSource::Field, "ENCUMBER.TAX_INS", "text", ""},
        {567, "ENC3_DEL_AMT", "Encumbrance 3 del amt", MergeSource::Field, "ENCUMBER.DEL_AMT", "money", ""},
        {568, "ENC3_TRUST_LOAN_NO", "Encumbrance 3 trust loan no", MergeSource::Field, "ENCUMBER.TRUST_LNNO", "text", ""},
        {569, "ENC3_TRUST_PHONE", "Encumbrance 3 trust phone", MergeSource::Field, "ENCUMBER.TRUST_PHNO", "text", ""},
    };
    // Slot 4 fills the groups: 138 is followed by 139, the type of slot 1, then 511 by 512, the
    // APR fees, and 574 by 575, the servicing fee minimum. The numbering has no room for a fifth
    // slot of this kind, and slots 5 to 8 use other records and hold fewer values.
    static const std::vector<MergeRow> slot4 = {
        {138, "ENC4_NATURE", "Encumbrance 4 nature", MergeSource::Field, "ENCUMBER.ORIG_NATUR", "text", ""},
        {142, "ENC4_TYPE", "Encumbrance 4 type", MergeSource::Field, "ENCUMBER.ORIG_TYPE", "text", ""},
        {146, "ENC4_HOLDER", "Encumbrance 4 holder", MergeSource::Field, "ENCUMBER.ORIG_WHO", "text", ""},
        {150, "ENC4_BALANCE", "Encumbrance 4 balance", MergeSource::Field, "ENCUMBER.ORIG_BAL", "money", ""},
        {166, "ENC4_MATURITY", "Encumbrance 4 maturity", MergeSource::Field, "ENCUMBER.ORIG_MATUR", "long date", ""},
        {379, "ENC4_HOLDER_ST", "Encumbrance 4 holder st", MergeSource::Field, "ENCUMBER.ORIG_W_ST", "text", ""},
        {383, "ENC4_HOLDER_CTY", "Encumbrance 4 holder cty", MergeSource::Field, "ENCUMBER.ORIG_W_CTY", "text", ""},
        {387, "ENC4_REC_BOOK", "Encumbrance 4 rec book", MergeSource::Field, "ENCUMBER.REC_BOOK", "text", ""},
        {391, "ENC4_REC_PAGE", "Encumbrance 4 rec page", MergeSource::Field, "ENCUMBER.REC_PAGE", "text", ""},
        {395, "ENC4_REC_COUNTY", "Encumbrance 4 rec county", MergeSource::Field, "ENCUMBER.REC_COUNTY", "text", ""},
        {399, "ENC4_TRUSTEE", "Encumbrance 4 trustee", MergeSource::Field, "ENCUMBER.TRUSTEE", "text", ""},
        {403, "ENC4_TRUST_ST", "Encumbrance 4 trust st", MergeSource::Field, "ENCUMBER.TRUST_ST", "text", ""},
        {407, "ENC4_TRUST_CTY", "Encumbrance 4 trust cty", MergeSource::Field, "ENCUMBER.TRUST_CTY", "text", ""},
        {476, "ENC4_REC_NUM", "Encumbrance 4 rec num", MergeSource::Field, "ENCUMBER.REC_NUM", "text", ""},
        {480, "ENC4_REC_DATE", "Encumbrance 4 rec date", MergeSource::Field, "ENCUMBER.REC_DATE", "short date", ""},
        {508, "ENC4_TERM", "Encumbrance 4 term", MergeSource::Field, "ENCUMBER.ORIG_TERM", "text", ""},
        {509, "ENC4_PMT_PERIOD", "Encumbrance 4 pmt period", MergeSource::Field, "ENCUMBER.ORIG_PMTPR", "text", ""},
        {510, "ENC4_BALLOON_DATE", "Encumbrance 4 balloon date", MergeSource::Field, "ENCUMBER.ORIG_BALON", "short date", ""},
        {511, "ENC4_DEL_MONTHS", "Encumbrance 4 del months", MergeSource::Field, "ENCUMBER.DEL_MO", "text", ""},
        {570, "ENC4_ADJ_FIX", "Encumbrance 4 adj fix", MergeSource::Field, "ENCUMBER.ADJ_FIX", "text", ""},
        {571, "ENC4_TAX_INS", "Encumbrance 4 tax ins", MergeSource::Field, "ENCUMBER.TAX_INS", "text", ""},
        {572, "ENC4_DEL_AMT", "Encumbrance 4 del amt", MergeSource::Field, "ENCUMBER.DEL_AMT", "money", ""},
        {573, "ENC4_TRUST_LOAN_NO", "Encumbrance 4 trust loan no", MergeSource::Field, "ENCUMBER.TRUST_LNNO", "text", ""},
        {574, "ENC4_TRUST_PHONE", "Encumbrance 4 trust phone", MergeSource::Field, "ENCUMBER.TRUST_PHNO", "text", ""},
    };
    // Slot 5 has records of its own, such as 151, 155 and 159, and borrows four from slot 1: 143,
    // 163, 477 and 498. The borrowed rows repeat the names of slot 1 and demand that it is free;
    // the three dates must also be filled. The holder goes to 181 without condition and to 143 as
    // well when slot 1 is free. The balloon marks 326 and 327 are opposites that depend on
    // ORIG_BAMT.
    static const std::vector<MergeRow> slot5 = {
        {143, "ENC1_HOLDER", "Encumbrance 1 holder", MergeSource::Field, "ENCUMBER.ORIG_WHO", "text", "slot 1 free"},
        {151, "ENC5_REM_NATURE", "Encumbrance 5 rem nature", MergeSource::Field, "ENCUMBER.ORIG_NATUR", "text", ""},
        {155, "ENC5_REM_RATE", "Encumbrance 5 rem rate", MergeSource::Field, "ENCUMBER.ORIG_RATE", "rate", ""},
        {159, "ENC5_REM_PAYMENT", "Encumbrance 5 rem payment", MergeSource::Field, "ENCUMBER.ORIG_PMT", "money", ""},
        {163, "ENC1_MATURITY", "Encumbrance 1 maturity", MergeSource::Field, "ENCUMBER.ORIG_MATUR", "long date", "slot 1 free and ENCUMBER.ORIG_MATUR <> ''"},
        {167, "ENC5_REM_BALLOON", "Encumbrance 5 rem balloon", MergeSource::Field, "ENCUMBER.ORIG_BAMT", "money", ""},
        {173, "ENC5_REM_AMOUNT", "Encumbrance 5 rem amount", MergeSource::Field, "ENCUMBER.ORIG_AMT", "money", ""},
        {177, "ENC5_REM_TYPE", "Encumbrance 5 rem type", MergeSource::Field, "ENCUMBER.ORIG_TYPE", "text", ""},
        {181, "ENC5_REM_HOLDER", "Encumbrance 5 rem holder", MergeSource::Field, "ENCUMBER.ORIG_WHO", "text", ""},
        {185, "ENC5_REM_BALANCE", "Encumbrance 5 rem balance", MergeSource::Field, "ENCUMBER.ORIG_BAL", "money", ""},
        {326, "ENC5_BALLOON_YES", "Encumbrance 5 has a balloon", MergeSource::Fixed, "XX", "mark", "ENCUMBER.ORIG_BAMT <> 0"},
        {327, "ENC5_BALLOON_NO", "Encumbrance 5 has no balloon", MergeSource::Fixed, "XX", "mark", "ENCUMBER.ORIG_BAMT = 0"},
        {477, "ENC1_REC_DATE", "Encumbrance 1 rec date", MergeSource::Field, "ENCUMBER.REC_DATE", "short date", "slot 1 free and ENCUMBER.REC_DATE <> ''"},
        {498, "ENC1_BALLOON_DATE", "Encumbrance 1 balloon date", MergeSource::Field, "ENCUMBER.ORIG_BALON", "short date", "slot 1 free and ENCUMBER.ORIG_BALON <> ''"},
    };
    // Slot 6 borrows 144, 164, 478 and 502 from slot 2. Its own records lie one above those of
    // slot 5, except for the balloon marks: these come in pairs and move by two, so 326 and 327
    // become 328 and 329.
    static const std::vector<MergeRow> slot6 = {
        {144, "ENC2_HOLDER", "Encumbrance 2 holder", MergeSource::Field, "ENCUMBER.ORIG_WHO", "text", "slot 2 free"},
        {152, "ENC6_REM_NATURE", "Encumbrance 6 rem nature", MergeSource::Field, "ENCUMBER.ORIG_NATUR", "text", ""},
        {156, "ENC6_REM_RATE", "Encumbrance 6 rem rate", MergeSource::Field, "ENCUMBER.ORIG_RATE", "rate", ""},
        {160, "ENC6_REM_PAYMENT", "Encumbrance 6 rem payment", MergeSource::Field, "ENCUMBER.ORIG_PMT", "money", ""},
        {164, "ENC2_MATURITY", "Encumbrance 2 maturity", MergeSource::Field, "ENCUMBER.ORIG_MATUR", "short date", "slot 2 free and ENCUMBER.ORIG_MATUR <> ''"},
        {168, "ENC6_REM_BALLOON", "Encumbrance 6 rem balloon", MergeSource::Field, "ENCUMBER.ORIG_BAMT", "money", ""},
        {174, "ENC6_REM_AMOUNT", "Encumbrance 6 rem amount", MergeSource::Field, "ENCUMBER.ORIG_AMT", "money", ""},
        {178, "ENC6_REM_TYPE", "Encumbrance 6 rem type", MergeSource::Field, "ENCUMBER.ORIG_TYPE", "text", ""},
        {182, "ENC6_REM_HOLDER", "Encumbrance 6 rem holder", MergeSource::Field, "ENCUMBER.ORIG_WHO", "text", ""},
        {186, "ENC6_REM_BALANCE", "Encumbrance 6 rem balance", MergeSource::Field, "ENCUMBER.ORIG_BAL", "money", ""},
        {328, "ENC6_BALLOON_YES", "Encumbrance 6 has a balloon", MergeSource::Fixed, "XX", "mark", "ENCUMBER.ORIG_BAMT <> 0"},
        {329, "ENC6_BALLOON_NO", "Encumbrance 6 has no balloon", MergeSource::Fixed, "XX", "mark", "ENCUMBER.ORIG_BAMT = 0"},
        {478, "ENC2_REC_DATE", "Encumbrance 2 rec date", MergeSource::Field, "ENCUMBER.REC_DATE", "short date", "slot 2 free and ENCUMBER.REC_DATE <> ''"},
        {502, "ENC2_BALLOON_DATE", "Encumbrance 2 balloon date", MergeSource::Field, "ENCUMBER.ORIG_BALON", "short date", "slot 2 free and ENCUMBER.ORIG_BALON <> ''"},
    };
    // Slot 7 belongs to slot 3 in the same way and borrows 145, 165, 479 and 506. CheckMergeRows
    // tests a condition without knowing its record, so a row that asks whether the wrong slot is
    // free would not be reported; the slot number has to be compared with the borrowed records by
    // hand.
    static const std::vector<MergeRow> slot7 = {
        {145, "ENC3_HOLDER", "Encumbrance 3 holder", MergeSource::Field, "ENCUMBER.ORIG_WHO", "text", "slot 3 free"},
        {153, "ENC7_REM_NATURE", "Encumbrance 7 rem nature", MergeSource::Field, "ENCUMBER.ORIG_NATUR", "text", ""},
        {157, "ENC7_REM_RATE", "Encumbrance 7 rem rate", MergeSource::Field, "ENCUMBER.ORIG_RATE", "rate", ""},
        {161, "ENC7_REM_PAYMENT", "Encumbrance 7 rem payment", MergeSource::Field, "ENCUMBER.ORIG_PMT", "money", ""},
        {165, "ENC3_MATURITY", "Encumbrance 3 maturity", MergeSource::Field, "ENCUMBER.ORIG_MATUR", "short date", "slot 3 free and ENCUMBER.ORIG_MATUR <> ''"},
        {169, "ENC7_REM_BALLOON", "Encumbrance 7 rem balloon", MergeSource::Field, "ENCUMBER.ORIG_BAMT", "money", ""},
        {175, "ENC7_REM_AMOUNT", "Encumbrance 7 rem amount", MergeSource::Field, "ENCUMBER.ORIG_AMT", "money", ""},
        {179, "ENC7_REM_TYPE", "Encumbrance 7 rem type", MergeSource::Field, "ENCUMBER.ORIG_TYPE", "text", ""},
        {183, "ENC7_REM_HOLDER", "Encumbrance 7 rem holder", MergeSource::Field, "ENCUMBER.ORIG_WHO", "text", ""},
        {187, "ENC7_REM_BALANCE", "Encumbrance 7 rem balance", MergeSource::Field, "ENCUMBER.ORIG_BAL", "money", ""},
        {330, "ENC7_BALLOON_YES", "Encumbrance 7 has a balloon", MergeSource::Fixed, "XX", "mark", "ENCUMBER.ORIG_BAMT <> 0"},
        {331, "ENC7_BALLOON_NO", "Encumbrance 7 has no balloon", MergeSource::Fixed, "XX", "mark", "ENCUMBER.ORIG_BAMT = 0"},
        {479, "ENC3_REC_DATE", "Encumbrance 3 rec date", MergeSource::Field, "ENCUMBER.REC_DATE", "short date", "slot 3 free and ENCUMBER.REC_DATE <> ''"},
        {506, "ENC3_BALLOON_DATE", "Encumbrance 3 balloon date", MergeSource::Field, "ENCUMBER.ORIG_BALON", "short date", "slot 3 free and ENCUMBER.ORIG_BALON <> ''"},
    };
    // Slot 8 belongs to slot 4 and borrows 146, 166, 480 and 510. Its balloon amount is 170, and
    // the next two numbers are taken by the addendum mark 171 and the combined loan-to-value 172,
    // which is why the lien amounts of slots 5 to 8 go on at 173.
    static const std::vector<MergeRow> slot8 = {
        {146, "ENC4_HOLDER", "Encumbrance 4 holder", MergeSource::Field, "ENCUMBER.ORIG_WHO", "text", "slot 4 free"},
        {154, "ENC8_REM_NATURE", "Encumbrance 8 rem nature", MergeSource::Field, "ENCUMBER.ORIG_NATUR", "text", ""},
        {158, "ENC8_REM_RATE", "Encumbrance 8 rem rate", MergeSource::Field, "ENCUMBER.ORIG_RATE", "rate", ""},
        {162, "ENC8_REM_PAYMENT", "Encumbrance 8 rem payment", MergeSource::Field, "ENCUMBER.ORIG_PMT", "money", ""},
        {166, "ENC4_MATURITY", "Encumbrance 4 maturity", MergeSource::Field, "ENCUMBER.ORIG_MATUR", "short date", "slot 4 free and ENCUMBER.ORIG_MATUR <> ''"},
        {170, "ENC8_REM_BALLOON", "Encumbrance 8 rem balloon", MergeSource::Field, "ENCUMBER.ORIG_BAMT", "money", ""},
        {176, "ENC8_REM_AMOUNT", "Encumbrance 8 rem amount", MergeSource::Field, "ENCUMBER.ORIG_AMT", "money", ""},
        {180, "ENC8_REM_TYPE", "Encumbrance 8 rem type", MergeSource::Field, "ENCUMBER.ORIG_TYPE", "text", ""},
        {184, "ENC8_REM_HOLDER", "Encumbrance 8 rem holder", MergeSource::Field, "ENCUMBER.ORIG_WHO", "text", ""},
        {188, "ENC8_REM_BALANCE", "Encumbrance 8 rem balance", MergeSource::Field, "ENCUMBER.ORIG_BAL", "money", ""},
        {332, "ENC8_BALLOON_YES", "Encumbrance 8 has a balloon", MergeSource::Fixed, "XX", "mark", "ENCUMBER.ORIG_BAMT <> 0"},
        {333, "ENC8_BALLOON_NO", "Encumbrance 8 has no balloon", MergeSource::Fixed, "XX", "mark", "ENCUMBER.ORIG_BAMT = 0"},
        {480, "ENC4_REC_DATE", "Encumbrance 4 rec date", MergeSource::Field, "ENCUMBER.REC_DATE", "short date", "slot 4 free and ENCUMBER.REC_DATE <> ''"},
        {510, "ENC4_BALLOON_DATE", "Encumbrance 4 balloon date", MergeSource::Field, "ENCUMBER.ORIG_BALON", "short date", "slot 4 free and ENCUMBER.ORIG_BALON <> ''"},
    };
    // A single mark in a section of its own, so it can be run apart from the eight slots and is
    // not tied to the data of one lien. The condition decides whether it is written.
    static const std::vector<MergeRow> addendum = {
        {171, "ENC_ADDENDUM", "More encumbrances than slots", MergeSource::Fixed, "XX", "mark", "lien addendum"},
    };
    // The investor's share figures, written after the investor chose one share or all of his.
    static const std::vector<MergeRow> shares = {
        {42, "SHARE_INVESTED", "Amount invested", MergeSource::Computation, "share invested", "share money", ""},
        {43, "SHARE_PERCENT", "Percentage of the loan", MergeSource::Computation, "share percent", "percentage", ""},
        {230, "SHARE_PAYMENT", "Share of the payment", MergeSource::Computation, "share payment", "share money", ""},
        {231, "SHARE_INVESTED_PLUS", "Invested plus payment share, or balloon share", MergeSource::Computation, "share invested plus", "share money", ""},
        {232, "SHARE_SERVICING_FEE", "Servicing fee", MergeSource::Computation, "share fee text", "text", ""},
        {234, "SHARE_OF_LOAN", "Share of the loan amount", MergeSource::Computation, "share of base", "share money", ""},
        {337, "SHARE_OF_NOTE", "Share of the note amount", MergeSource::Computation, "share of note", "percentage", "one share row"},
        {337, "SHARE_OF_NOTE", "Share of the note amount", MergeSource::Computation, "share of note", "share money", "all share rows"},
        {575, "SHARE_SERVICING_MIN", "Servicing fee minimum", MergeSource::Computation, "share fee minimum", "share money", ""},
        {675, "SHARE_OF_BALANCE", "Share of the remaining balance", MergeSource::Computation, "share of balance", "percentage", "all share rows"},
        {338, "SHARE_PPP", "Investor's percentage of prepayment penalties", MergeSource::Computation, "share prepayment", "whole number", ""},
        {339, "SHARE_LATE", "Investor's percentage of late charges", MergeSource::Computation, "share late charge", "whole number", ""},
    };
    // The counterpart of the shares table, with record 261 as its one mark. The row needs no
    // condition, because choosing this section instead of the other is already the decision.
    static const std::vector<MergeRow> noShares = {
        {261, "NO_DISTRIBUTION", "The loan has no investor share", MergeSource::Fixed, "XX", "mark", ""},
    };
    // Static because the function returns a reference, and a temporary would be gone by the time
    // the caller reads it.
    static const std::vector<MergeRow> none;
    // The switch picks among finished tables and builds nothing. A new section needs a table above
    // and a case here; without the case it falls to the default and adds no rows to the catalogue,
    // and no fault is reported for it.
    switch (section) {
    case MergeSection::Borrower:
        return borrower;
    case MergeSection::LoanTerms:
        return loanTerms;
    case MergeSection::ClosingCosts:
        return closingCosts;
    case MergeSection::NoteSale:
        return noteSale;
    case MergeSection::FeeTotals:
        return feetotals;
    // Shares and their absence are two sections and not two conditions, so the caller chooses
    // between them after finding out whether the loan has investor shares.
    case MergeSection::InvestorShares:
        return shares;
    case MergeSection::NoShareRows:
        return noShares;
    case MergeSection::Company:
        return company;
    case MergeSection::Investor:
        return investor;
    case MergeSection::Property:
        return property;
    case MergeSection::LegalAndLiens:
        return legalAndLiens;
    case MergeSection::NoteHolder:
        return noteHolder;
    case MergeSection::StepRates:
        return stepRates;
    case MergeSection::Disclosure:
        return disclosure;
    // These rows aim at records that the Company section fills too, so in a run with both sections
    // the later one decides what stays in records 80 to 85 and 671 when the condition holds.
    case MergeSection::ServicerBroker:
        return servicerBroker;
    // The eight lien slots are separate sections, so a run can take them one at a time, each for a
    // different lien.
    case MergeSection::LienSlot1:
        return slot1;
    case MergeSection::LienSlot2:
        return slot2;
    case MergeSection::LienSlot3:
        return slot3;
    case MergeSection::LienSlot4:
        return slot4;
    // From here on the slots depend on slots 1 to 4: their borrowed rows ask whether the matching
    // slot is free, so the use of the first four has to be settled before these rows are
    // evaluated.
    case MergeSection::LienSlot5:
        return slot5;
    case MergeSection::LienSlot6:
        return slot6;
    case MergeSection::LienSlot7:
        return slot7;
    case MergeSection::LienSlot8:
        return slot8;
    // Not a ninth slot: its table reads no ENCUMBER field and holds nothing but the addendum mark.
    case MergeSection::LienAddendum:
        return addendum;
    // Catches Count and a section without a case, so the function returns a valid reference for
    // such values as well.
    default:
        return none;
    }
}

} // namespace

// Gives the whole catalogue, with the sections joined in the order of their MergeSection numbers.
// The rows are copies of those in SectionTable, and the returned reference stays valid for the
// rest of the run. A faulty catalogue shows itself as a logic_error from the first function that
// needs a row, which may be a mere name lookup.
const std::vector<MergeRow>& MergeRows()
{
    // Checked once, when first used: a faulty row would write the wrong record or nothing.
    static const std::vector<MergeRow> rows = [] {
        // While this lambda runs, the static is not ready, so nothing called from it may come back
        // to MergeRows. That rules out MergeFieldName and MergeFieldDescription for the check, and
        // it is why CheckMergeRows gets the rows as an argument.
        std::vector<MergeRow> all;
        // Counting from 0 relies on enumerators without gaps and on Count being the last one. A
        // section numbered at or past Count would be missing from the catalogue and from the
        // check.
        for (int s = 0; s < static_cast<int>(MergeSection::Count); ++s) {
            // The first pass builds the section tables as a side effect; the later passes just
            // fetch references to them.
            const auto& part = SectionTable(static_cast<MergeSection>(s));
            // Alternative rows for one record are all taken over, so the catalogue has more rows
            // than records in use. Record 65, for example, has four.
            all.insert(all.end(), part.begin(), part.end());
        }
        // The exception carries the first fault alone, while a direct call of CheckMergeRows gives
        // the complete list. A throw leaves the static unset, so the next call builds and checks
        // again and ends with the same exception.
        if (const auto faults = CheckMergeRows(all); !faults.empty())
            throw std::logic_error("merge rows: " + faults.front());
        return all;
    }();
    return rows;
}

// Gives the rows of one section in their run order. Nothing is evaluated here: the conditions are
// untested texts and the values are not yet fetched, which is left to the caller. A section
// without a table gives an empty list.
const std::vector<MergeRow>& MergeSectionRows(MergeSection section)
{
    // Called for the check alone, and the result is dropped. Without it, a caller that asks for a
    // single section could work with rows that were not tested. Once the catalogue exists, the
    // call costs next to nothing.
    MergeRows();
    // Returns the section's own table and not a part of the joined rows. Pointers into this result
    // and into MergeRows therefore differ even for the same row, so rows should be matched by
    // record or name and not by address.
    return SectionTable(section);
}

// Lists the faults of the given rows, and returns an empty list when there are none. It collects
// faults and does not stop at the first, so one row can yield several entries. The rows come in as
// an argument, so a list other than the built-in catalogue can be tested too.
std::vector<std::string> CheckMergeRows(const std::vector<MergeRow>& rows)
{
    std::vector<std::string> faults;
    // The first record seen under a name. The keys are views into the rows, which outlive this
    // local map. Together with the next map it enforces a one-to-one tie between names and
    // records.
    std::map<std::string_view, int> recordOfName;
    // The reverse direction is needed as well: if record 65 had two names, each name would still
    // point to a single record and the first map would find nothing wrong.
    std::map<int, std::string_view> nameOfRecord;
    for (const MergeRow& row : rows) {
        // The common start of the messages, so a fault can be traced to its row by record number
        // even if the name is the faulty part.
        const std::string at = "record " + std::to_string(row.record) + ": ";
        // SetMergeValue later moves straight to the table record with this number, and
        // ExtendMergeTable creates records up to MergeRecordCount. A number outside that range has
        // no record prepared for its value. The remaining tests are still made for such a row.
        if (row.record < 1 || row.record > MergeRecordCount)
            faults.push_back(at + "outside 1.." + std::to_string(MergeRecordCount));
        // The message puts the name in quotes, so an empty name or one with a trailing space can
        // be recognised.
        if (!ValidName(row.name))
            faults.push_back(at + "bad name \"" + std::string(row.name) + "\"");
        // A repeated name is right as long as the record is the same: LIEN_POSITION stands four
        // times for record 65, under conditions for first, second, third and other positions. The
        // same name on a second record is a fault, since it would no longer identify one record.
        if (auto it = recordOfName.find(row.name); it != recordOfName.end() && it->second != row.record)
            faults.push_back(at + "name \"" + std::string(row.name) + "\" also names record " +
                             std::to_string(it->second));
        // The call leaves an existing entry alone, so the first record stays the reference. If a
        // name is used for records 5, 6 and 6, both later rows are reported against 5.
        recordOfName.emplace(row.name, row.record);
        // Slot 5, for example, writes record 143 and has to call it ENC1_HOLDER, as slot 1 does;
        // another name would be a fault. Descriptions are not compared, so alternatives for a
        // record may word them differently.
        if (auto it = nameOfRecord.find(row.record); it != nameOfRecord.end() && it->second != row.name)
            faults.push_back(at + "two names");
        // The first name stays the reference here too. With the names A, B and A for one record,
        // the row with B is reported and the third row is not.
        nameOfRecord.emplace(row.record, row.name);
        // Tested whatever the source is, so Fixed and Figure rows also have to name a known form.
        if (!IsMergeForm(row.form))
            faults.push_back(at + "unknown form \"" + std::string(row.form) + "\"");
        // For a computation the text is the name of a formula. A Field row holds a field name
        // there and a Fixed row the literal value, so this lookup is limited to the one source for
        // which it makes sense.
        if (row.source == MergeSource::Computation && !IsMergeComputation(row.what))
            faults.push_back(at + "unknown computation \"" + std::string(row.what) + "\"");
        // Finds a misspelled table or field before a value is fetched. The table has to stand in
        // front: LOAN.RATE can pass, but RATE alone cannot.
        if (row.source == MergeSource::Field && !FieldInLayouts(row.what))
            faults.push_back(at + "field " + std::string(row.what) + " not in the layouts");
        // An empty text from MergeConditionFault means that the condition is usable, and this has
        // to be its answer for an empty condition too, because many rows have none. FieldInLayouts
        // is handed over so that fields inside a condition meet the same test as the row's own
        // field. Each condition is judged by itself: whether the alternatives for a record exclude
        // each other is not tested and is up to whoever edits the tables.
        if (const std::string fault = MergeConditionFault(row.condition, FieldInLayouts); !fault.empty())
            faults.push_back(at + fault);
    }
    // The order follows the rows, so the first entry belongs to the earliest faulty row; MergeRows
    // uses that entry for its exception.
    return faults;
}

namespace {
// Finds the first row of a record, or gives null if no row uses the number. When several rows
// share a record, the first in section order stands for them. The callers read the name, which the
// check keeps equal among such rows, and the description, which it does not. The pointer leads
// into the static catalogue and stays valid.
const MergeRow* RowOf(int record)
{
    // Going through MergeRows means that even this lookup triggers the build and the check on
    // first use. The scan is linear, and ExtendMergeTable causes one scan per added record.
    for (const MergeRow& row : MergeRows())
        if (row.record == record)
            return &row;
    // Also the answer for 0, a negative number or one past MergeRecordCount, since the check keeps
    // such numbers out of the catalogue.
    return nullptr;
}
} // namespace

// Gives the name of a record, or a made-up one when no row uses it. Callers that go through the
// numbers one by one therefore get a name for the gaps too and need no special case.
std::string MergeFieldName(int record)
{
    // The view is copied into a string, so the result belongs to the caller and has no tie to the
    // catalogue.
    if (const MergeRow* row = RowOf(record))
        return std::string(row->name);
    // UNUSED_ takes 7 characters and the closing zero takes 1, which leaves 8 for the number.
    char buffer[16];
    // At least four digits with leading zeros, so 110 would give UNUSED_0110, and the names have
    // equal length up to 9999. The call is limited by the size of the buffer, so an overlong
    // number would be cut and could not run past its end.
    std::snprintf(buffer, sizeof buffer, "UNUSED_%04d", record);
    return buffer;
}

// Works like MergeFieldName, but gives unused numbers one common text. ExtendMergeTable stores the
// result in FIELD_DESC at the moment it creates a record, so a description changed in the
// catalogue later does not reach the records a table already has.
std::string MergeFieldDescription(int record)
{
    if (const MergeRow* row = RowOf(record))
        return std::string(row->description);
    return "(not used)";
}

// Joins two callbacks into one status function: each message goes to show, while repaint runs no
// more than once per interval. A loop such as the one in ClearMergeVariables reports for each
// record, and without the limit it would repaint just as often. Either callback may be empty. The
// time of the last repaint is shared without a lock, so the calls belong on one thread.
MergeStatus ThrottledStatus(std::function<void(const std::string&)> show, std::function<void()> repaint,
                            std::chrono::milliseconds every)
{
    using Clock = std::chrono::steady_clock;
    // The time is held by pointer for two reasons. The captures of this lambda are const, and
    // std::function copies its target, so a time held by value would be separate in each copy and
    // each copy would repaint at its own pace. Starting one full interval in the past makes the
    // first message repaint at once.
    auto last = std::make_shared<Clock::time_point>(Clock::now() - every);
    // Both callbacks are moved into the lambda, so the returned function owns them. Whatever they
    // refer to must still live for as long as the status function is used.
    return [show = std::move(show), repaint = std::move(repaint), every, last](const std::string& text) {
        // Calling an empty std::function throws, so it is tested first. The text is handed over
        // before the timing test, so a message is shown even when no repaint is due.
        if (show)
            show(text);
        // Read after show has run, so the time spent there counts towards the interval. The steady
        // clock does not jump when the system time is set, which would otherwise hold repaints
        // back or let them through too early.
        const auto now = Clock::now();
        // With an interval of 100 ms, messages at 0, 40, 90 and 110 ms repaint at 0 and 110. The
        // new time is stored before repaint runs, so a message sent from inside the repaint does
        // not start another one within the same interval, and a slow repaint uses up part of the
        // next wait.
        if (now - *last >= every) {
            *last = now;
            if (repaint)
                repaint();
        }
    };
}

// Removes exclamation marks and double quotes and puts nothing in their place, so Unit "4"!
// becomes Unit 4. Other characters, spaces included, stay in order. WriteMergeVariable applies it
// to each value it writes, while a direct call of SetMergeValue stores the text without it.
std::string MergeValueText(std::string_view value)
{
    std::string out;
    // The result cannot be longer than the input, so this one reservation covers the whole loop.
    out.reserve(value.size());
    for (char c : value)
        if (c != '!' && c != '"')
            out += c;
    return out;
}

// Stores a value in the record with the given number, with neither stripping nor a status message.
// The table has to be open for writing and must already have the record, which ExtendMergeTable
// provides. An empty value blanks the field.
void SetMergeValue(xbase::Table& table, int number, std::string_view value)
{
    // The variable's number serves directly as the record number. That works because
    // ExtendMergeTable appends the records in ascending order from 1, so records must not be
    // removed from the table or put in another order. The cast turns a negative number into a very
    // large one, so staying within 1 to MergeRecordCount is the caller's duty.
    table.go(static_cast<std::uint32_t>(number));
    // The change is made between edit and post, and it is finished within this call, before a
    // later call moves to another record.
    table.edit();
    // Passes on the first 70 characters at most; a shorter or empty value goes through whole, as
    // substr from 0 accepts both. The cut is silent and falls where it falls, even within a word,
    // so longer texts have to be split beforehand, as is done for the legal description and the
    // prepayment clause.
    table.setString("FIELD_VALU", value.substr(0, 70));
    table.post();
}

// Writes one variable in three steps: report, strip, store. Stripping comes before the cut at 70
// in SetMergeValue, so removed characters take up no room: a value of 72 characters, two of them
// quotes, is stored without losing anything else. In the opposite order its last two characters
// would be cut.
void WriteMergeVariable(xbase::Table& table, int number, std::string_view value, const MergeStatus& status)
{
    // The status function is optional, and calling an empty one would throw. It hears of the
    // record before the write, so if the write throws, the last message names the record
    // concerned.
    if (status)
        status("Writing record# " + std::to_string(number));
    SetMergeValue(table, number, MergeValueText(value));
}

// Blanks records 1 to MergeRecordCount, so that a value from an earlier run cannot remain where
// the conditions of the next run skip a record. Records beyond that number, should the table have
// them, stay as they are; BlankMergeTable covers those too.
void ClearMergeVariables(xbase::Table& table, const MergeStatus& status)
{
    // Has to come first: the loop moves to records by number, and a table with fewer records would
    // not have the last ones.
    ExtendMergeTable(table);
    // Goes through WriteMergeVariable and not directly to SetMergeValue in order to give a message
    // per record. The stripping does nothing to an empty value.
    for (int n = 1; n <= MergeRecordCount; ++n)
        WriteMergeVariable(table, n, "", status);
}

// Blanks FIELD_VALU by walking through the records the table has instead of counting to
// MergeRecordCount. It adds no missing records and reports no progress, so it needs no earlier
// extension and works on a table of another length. The descriptions are kept.
void BlankMergeTable(xbase::Table& table)
{
    // With an empty table the loop relies on eof being true right after first, so the body is not
    // entered.
    for (table.first(); !table.eof(); table.next()) {
        // Each record is posted before next moves on, so no edit is pending when the position
        // changes.
        table.edit();
        table.setString("FIELD_VALU", "");
        table.post();
    }
}

// Reads the values in table order. As long as the walk follows the record numbers, index 0 belongs
// to record 1 and index 64 to record 65, so a caller subtracts one from the variable's number. The
// walk moves the table's position and leaves it at the end.
std::vector<std::string> MergeValues(xbase::Table& table)
{
    std::vector<std::string> values;
    // A size hint to avoid regrowth; the number of values is decided by the walk below.
    values.reserve(table.recordCount());
    // Character fields in a DBF file are padded with spaces on the right. Trimming them makes an
    // unwritten variable an empty string and not a run of spaces. Spaces at the front are part of
    // the value and stay.
    for (table.first(); !table.eof(); table.next())
        values.push_back(base::trimRight(table.asString("FIELD_VALU")));
    return values;
}

// Sets the code page to Windows-1252 and leaves the other creation options at their defaults. It
// is a function of its own so that a merge table created elsewhere can be given the same options
// as in CreateMergeTable.
xbase::CreateOptions MergeTableOptions()
{
    xbase::CreateOptions options;
    options.codePage = xbase::CodePage::Win1252;
    return options;
}

// Makes the table in two steps: first a file with the fields of the layout, then its records.
// Afterwards variable n has record n with its description and an empty value, so values can be
// written by number without a further extension.
void CreateMergeTable(const std::string& folder)
{
    const std::string path = FileInFolder(folder, MergeTableFile);
    // One constant names the file and selects the layout, so the two belong together without a
    // second name to maintain.
    xbase::createTable(path, FieldList(MergeTableFile), MergeTableOptions());
    xbase::Table table(path);
    // Opened exclusively, so nobody else can use the table before it has its records, or append to
    // it at the same time and upset the match between record and variable numbers.
    table.open(xbase::OpenMode::Exclusive);
    // The new table is empty, so this adds the full set from 1 to MergeRecordCount, and the
    // returned count tells nothing new.
    ExtendMergeTable(table);
    // Ends the exclusive use. A caller that wants to write values opens the table again in the
    // mode it needs.
    table.close();
}

// Brings a table up to MergeRecordCount records and returns how many were added, which is 0 when
// it was already long enough. Existing records keep their descriptions and values, and a longer
// table is not shortened. A second call adds nothing, so callers such as ClearMergeVariables can
// use it without looking at the length first.
int ExtendMergeTable(xbase::Table& table)
{
    int added = 0;
    // Starts behind the last record: a table with 900 records goes on at 901, so the number of the
    // appended record equals n. The count is read once, before the first append changes it. If a
    // call breaks off midway, a later one goes on after the records that were completed.
    for (int n = static_cast<int>(table.recordCount()) + 1; n <= MergeRecordCount; ++n, ++added) {
        table.append();
        // Numbers without a row get a record too, described as not used. Leaving them out would
        // give the records behind the gap a lower number than their variable, and SetMergeValue
        // would write into the wrong ones.
        table.setString("FIELD_DESC", MergeFieldDescription(n));
        table.setString("FIELD_VALU", "");
        table.post();
    }
    return added;
}

// Gives the lock back when the object leaves its scope, also when an exception is the cause. After
// an explicit Release it has nothing left to do.
MergeTableLock::~MergeTableLock()
{
    Release();
}

// Takes a write lock on one byte of the merge table's file and waits for it as long as the given
// time allows. The outcomes are kept apart: false means that the lock was not granted, while a
// file that cannot be opened or an error raised during locking comes as an exception. After true,
// the lock is held until Release or the destructor.
bool MergeTableLock::Acquire(const std::string& dataFolder, std::chrono::milliseconds wait)
{
    // An object holds one lock at most. If it has one, the call succeeds at once without looking
    // at its arguments, so asking for a different folder does not lock that folder; Release has to
    // come first.
    if (fd_ >= 0)
        return true;
    const std::string path = FileInFolder(dataFolder, MergeTableFile);
    // A descriptor of its own, independent of a Table object on the same file. It is opened for
    // writing because a POSIX write lock demands it, although nothing is written through it.
    // Without O_CREAT a missing table is an error and not a new empty file. O_CLOEXEC keeps the
    // descriptor from being inherited by programs started while the lock is held.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("Cannot open " + path + ": " + std::strerror(errno));
    bool granted = false;
    // Until fd_ is set, the local variable is the only owner of the descriptor and the destructor
    // does not know of it. An exception from lockRange has to be caught here so that the
    // descriptor is closed and not leaked.
    try {
        // The single byte at the Content offset stands for the contents of the whole table. Such a
        // lock is advisory on POSIX systems: it holds off others who ask for the same byte, so a
        // writer that wants this protection has to take it as well.
        granted = xbase::lockRange(fd, xbase::lockbyte::Content, 1, xbase::LockType::Write, wait, path);
    } catch (...) {
        ::close(fd);
        // Passes the original exception on unchanged. The object holds no lock at this point and
        // can be used for another try.
        throw;
    }
    // The lock was not granted. The descriptor is closed and fd_ stays negative, so the object is
    // as it was before the call and the caller may try again or give up.
    if (!granted) {
        ::close(fd);
        return false;
    }
    // Set only after the lock was granted, so fd_ >= 0 means exactly that the lock is held. The
    // early return in Acquire and the one in Release both rest on this.
    fd_ = fd;
    return true;
}

// May be called more than once and also without a lock, in which case it returns at once; the
// destructor depends on that.
void MergeTableLock::Release()
{
    if (fd_ < 0)
        return;
    // Comes before the close because it needs the open descriptor. Offset and length have to be
    // the same as in Acquire, so that the byte locked there is the one given back.
    xbase::unlockRange(fd_, xbase::lockbyte::Content, 1);
    ::close(fd_);
    // Without this, a second Release, such as the one from the destructor, would close the same
    // number again, and by then the system may have given it to another file. It also lets a later
    // Acquire start afresh.
    fd_ = -1;
}

} // namespace core
