#include "documents/AccountBuilder.h"

#include "base/Date.h"
#include "base/Text1252.h"
#include "core/DataFolder.h"
#include "core/DataMod.h"
#include "core/Vem32.h"
#include "records/NewAccount.h"
#include "ui/Prompt.h"
#include "xbase/Field.h"
#include "xbase/Table.h"
#include "xbase/Transaction.h"
#include "base/Trim.h"

#include <array>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>

namespace documents {

namespace {

using S = MergeSetter;

const xbase::FieldDef* FieldOf(const xbase::Table& table, std::string_view field)
{
    const int at = table.fieldIndex(field);
    return at < 0 ? nullptr : &table.fields()[static_cast<std::size_t>(at)];
}

void ClearQuietly(xbase::Table& table, std::string_view field)
{
    try {
        table.clearField(field);
    } catch (const std::exception&) {
    }
}

// The padded key of a text field: "INV1" must not find "INV10".
std::string PaddedKey(const xbase::Table& table, std::string_view field, std::string value)
{
    if (const xbase::FieldDef* def = FieldOf(table, field))
        value.resize(static_cast<std::size_t>(def->width), ' ');
    return value;
}

} // namespace

// ---- the maps ------------------------------------------------------------------------------

const std::vector<MergeFieldRead>& BorrowerReads()
{
    static const std::vector<MergeFieldRead> reads = {
        {4, "MR_MRS"},        {5, "F_NAME"},          {6, "M_NAME"},          {7, "L_NAME"},
        {9, "SMR_MRS"},       {10, "SF_NAME"},        {11, "SM_NAME"},        {12, "SL_NAME"},
        {450, "COBORR2"},     {451, "COBORR3"},       {452, "COBORR4"},       {453, "COBORR5"},
        {13, "PRES_STRET"},   {14, "PRES_ADD2"},      {15, "PRES_CITY"},      {16, "WORK_NO"},
        {17, "HOME_NO"},      {454, "PROP2A"},        {455, "PROP2D"},        {456, "PROP3A"},
        {457, "PROP3D"},      {18, "PROP_STRET"},     {19, "PROP_CITY"},      {68, "SS_NUM"},
        {209, "DEL", S::Boolean},  {645, "EMAIL"},    {647, "WEB_PWDB"},      {649, "NO_P1098", S::Boolean},
        {651, "NO_M1098", S::Boolean}, {236, "EMP_TITLE"}, {237, "EMP_CITY"}, {238, "EMP_NAME"},
        {239, "EMP_ADDR"},    {240, "YRS_AT_JOB"},    {241, "YRS_AT_J_S"},    {242, "YRS_AT_PRO"},
        {243, "YRS_AT_P_S"},  {265, "B_PMT_1"},       {266, "CR_PMT_1"},      {267, "B_PMT_2"},
        {268, "CR_PMT_2"},    {269, "B_PMT_3"},       {270, "CR_PMT_3"},      {271, "B_PMT_4"},
        {272, "CR_PMT_4"},    {273, "B_PMT_5"},       {274, "CR_PMT_5"},      {275, "NET_WORTH"},
        {276, "SUBORD", S::Boolean}, {278, "SUBORD_TXT"}, {281, "RENT"},      {282, "CHARGE_PMT"},
        {283, "MORT_PMT"},    {284, "CHILD_PMT"},     {285, "LIFE_I_PMT"},    {286, "VEHIC_PMT"},
        {287, "OTHER_PMT"},   {288, "OTHER_DES"},     {289, "TOT_INC"},       {290, "TOT_EXP"},
        {291, "BANKRUPT", S::Boolean}, {295, "CORP", S::Boolean}, {297, "CORP_BAL"}, {298, "CORP_INC"},
        {299, "CORP_AUDIT", S::Boolean}, {312, "PO_ENC", S::Boolean}, {314, "PO_DEL", S::Boolean},
        {319, "DEL_CUR", S::Boolean},
        {293, "BR_TYPE", S::Boolean}, {316, "PO_NUMD"}, {580, "PO_NATUR"},    {581, "PO_BAL"},
        {582, "PO_TOTAL"},    {583, "PO_NEED"},       {321, "PO_SOURCE"},
    };
    return reads;
}

const std::vector<MergeFieldRead>& LoanReads()
{
    static const std::vector<MergeFieldRead> reads = {
        {20, "LOANAMT"},     {21, "REM_BAL"},    {22, "RATE"},       {23, "TERM"},
        {24, "PAYMENT"},     {25, "BALLON_AMT"}, {26, "BALLON_MOS"}, {27, "BALLON_DAY"},
        {28, "DATE_REC"},    {29, "DATE_CANCL"}, {30, "DATE_FUND"},  {584, "CLOSE_DATE"},
        {31, "DATE_PMT_1"},  {32, "DATE_RECOR"}, {33, "NEXT_PMT"},   {34, "TOTPOINTS"},
        {35, "LATE_CHRG"},   {36, "GRACE_DAYS"}, {59, "DOT_APN"},    {60, "DOT_NUM"},
        {61, "DOT_BOOK"},    {62, "DOT_PAGE"},   {655, "ADJ_DATE"},  {65, "POSITION"},
        {69, "MISC_1"},      {70, "MISC_2"},     {71, "MISC_3"},     {72, "MISC_4"},
        {73, "MISC_5"},      {74, "MISC_6"},     {518, "BORR_FEE"},  {585, "SERV_AGT"},
        {586, "SERV_PHONE"}, {587, "SERV_STR"},  {588, "SERV_CITY"}, {589, "SERV_REL"},
    };
    return reads;
}

// OTHER_FEES has no position of its own: the writers put it into record 109 always (the Calyx
// import into 110), so its pair chooses the record but marks no broker position.
const std::vector<FeePairRead>& FeePairReads()
{
    static const std::vector<FeePairRead> reads = {
        {"APP_FEE", 93, 94, 2},       {"ESCROW", 95, 96, 3},        {"TITLE", 97, 98, 4},
        {"NOTORY", 99, 100, 5},       {"RECORDING", 101, 102, 6},   {"CR_REPORT", 103, 104, 7},
        {"PROC_FEE", 105, 106, 8},    {"DOC_PREP", 107, 108, 9},    {"ODD_DAYS", 46, 77, 10},
        {"ODD_DAY_N", 371, 0, 0},     {"OTHER_FEES", 109, 110, 0},  {"OTHER_FEED", 111, 0, 0},
        {"OTHER_FEE2", 461, 462, 32}, {"OTHER_FED2", 469, 0, 0},    {"OTHER_FEE3", 463, 464, 33},
        {"OTHER_FED3", 470, 0, 0},    {"OTHER_FEE4", 465, 466, 34}, {"OTHER_FED4", 471, 0, 0},
        {"OTHER_FEE5", 467, 468, 35}, {"OTHER_FED5", 472, 0, 0},    {"CREDIT_LIF", 481, 0, 0},
        {"OTHER_OBLD", 482, 0, 0},    {"OTHER_OBL", 483, 0, 0},     {"HAZARD_INS", 112, 113, 13},
        {"CREDIT_INS", 114, 115, 14}, {"TAX_SERV", 116, 117, 15},   {"PROP_TAXES", 118, 119, 16},
        {"BENE_STAT", 120, 121, 17},  {"RECON", 122, 123, 18},      {"OTHER_OUTD", 124, 0, 0},
        {"OTHER_OUT", 125, 126, 19},  {"LENDORIG", 410, 411, 20},   {"LENDDISC", 412, 413, 21},
        {"LENDINSP", 414, 415, 22},   {"UNDERWRITE", 416, 417, 23}, {"WIREFEE", 418, 419, 24},
        {"HAZ_RESERV", 422, 423, 25}, {"MOR_RESERV", 424, 425, 26}, {"PRO_RESERV", 426, 427, 27},
        {"OTHER_RES", 428, 429, 28},  {"OTHER_RESD", 430, 0, 0},    {"OTHER_TIT", 431, 432, 29},
        {"OTHER_TITD", 433, 0, 0},    {"CITY_TAX", 434, 435, 30},   {"PEST_INSP", 436, 437, 31},
        {"VA_FUNDING", 420, 421, 12},
    };
    return reads;
}

// APRFEES comes from record 512, where the loan variables write it (372 holds APP_FEE).
const std::vector<MergeFieldRead>& LoanSecondReads()
{
    static const std::vector<MergeFieldRead> reads = {
        {438, "HAZ_R_MO"},   {439, "HAZ_R_AMT"},  {440, "MOR_R_MO"},   {441, "MOR_R_AMT"},
        {442, "PRO_R_MO"},   {443, "PRO_R_AMT"},  {374, "PPP_2"},      {446, "LEND_ADDIT"},
        {131, "LATE_PRC"},   {132, "APR"},        {200, "BENE"},       {201, "BENE_2"},
        {208, "INT_PAID_2"}, {213, "AGT_PRIN", S::Flag, 'A'}, {214, "AGT_PRIN", S::Flag, 'P'},
        {215, "TYPE_LOAN", S::Flag, 'A'}, {216, "TYPE_LOAN", S::Flag, 'I'}, {217, "TYPE_LOAN", S::Flag, 'P'},
        {222, "ADJUSTABLE", S::Flag, 'V'}, {223, "ADJUSTABLE", S::Flag, 'F'},
        {485, "P_OR_R", S::Flag, 'P'}, {227, "P_OR_R", S::Flag, 'R'}, {228, "P_OR_R", S::Flag, 'N'},
        {280, "PAST_DUE"},   {512, "APRFEES"},    {373, "POINTS"},     {207, "NOTEO"},
        {334, "NOTEBAL"},    {335, "NOTEPUR"},    {336, "NOTESEL"},    {341, "NOTEUPI"},
        {343, "NOTED"},      {344, "NOTEO2"},     {345, "NOTEO3"},     {346, "NOTEO4"},
        {347, "NOTEO_STR"},  {348, "NOTEO_CTY"},  {349, "NOTESEL_L"},  {350, "NOTEPDUE"},
        {351, "NOTEL_1ST"},  {352, "NOTEL_INT"},  {353, "NOTEOR_B"},   {354, "NOTEOR_L"},
        {355, "NOTEOR_T"},   {356, "NOTEOR_I"},   {357, "NOTEUPI_F"},  {358, "NOTEUPI_T"},
        {359, "NOTEUPPDSC"}, {360, "NOTEUPP"},    {361, "NOTEUPP_F"},  {362, "NOTEUPP_T"},
        {486, "NOTESEL_Y"},  {487, "NOTESEL_R"},  {519, "ORG_DOC_DD"}, {520, "NOTEOR_B2"},
        {521, "NOTEOR_L2"},  {522, "NOTEOR_T2"},  {657, "COMM_OTHLN"}, {662, "EXNOT_TYPE"},
        {656, "EXNOTE", S::Boolean}, {658, "STEPRT_YN", S::Boolean}, {659, "CROSSCOL", S::Boolean},
        {660, "ARTICLE7", S::Boolean}, {661, "SEC32", S::Boolean}, {628, "DOC", S::Boolean},
    };
    return reads;
}

// Record 254 (APP_STREET) is read by its own rule; 247 and 255 both go to BKR_VALUE, 255 last.
const std::vector<MergeFieldRead>& PropertyReads()
{
    static const std::vector<MergeFieldRead> reads = {
        {47, "ESCROW_CO"},   {48, "ESCROW_NUM"}, {49, "ESC_AGT"},    {50, "ESC_STREET"},
        {51, "ESC_CITY"},    {52, "INS_CO"},     {53, "INS_AGENT"},  {54, "INS_STREET"},
        {55, "INS_CITY"},    {79, "INS_COST"},   {56, "INS_AMT"},    {57, "INS_DUE"},
        {58, "INS_NUM"},     {63, "PROP_CONTY"}, {64, "INS_NOTES"},  {75, "REP"},
        {76, "REP_NUM"},     {88, "TITLE_CO"},   {89, "TITLE_AGT"},  {90, "TITLE_NUM"},
        {91, "TITLE_STR"},   {92, "TITLE_CITY"}, {491, "RE_AGT"},    {492, "RE_CO"},
        {493, "RE_STREET"},  {494, "RE_PHONE"},  {495, "RE_CITY"},   {204, "HOW_TITLE"},
        {629, "INS_ONAME"},  {663, "RE_LIC"},    {664, "RE_FEE"},    {211, "OWNER_OCC", S::Boolean},
        {247, "BKR_VALUE"},  {248, "TAXES"},     {250, "APP_VALUE"}, {251, "APP_DATE"},
        {252, "APPRAISER"},  {253, "APP_RELATE"}, {255, "BKR_VALUE"},
        {279, "SALESPRICE"}, {488, "APP_PHONE"}, {489, "APP_EMPLOY"}, {490, "APP_CITY"},
        {305, "TAX_SOURCE"}, {306, "IMPROVEMEN"}, {307, "IMP_AGE"},  {308, "IMP_SIZE"},
        {309, "IMP_TYPE"},   {310, "INC_GROSS"}, {311, "INC_NET"},   {653, "INC_Y_N", S::Boolean},
        {368, "ESCR_PHONE"}, {579, "ESCR_FAX"},  {369, "INS_PHONE"}, {370, "TITL_PHONE"},
        {449, "PROCESSOR"},  {249, "TAX_DEL"},
    };
    return reads;
}

// Record 41 (the investor's city line) is split by its own rule.
const std::vector<MergeFieldRead>& InvestorReads()
{
    static const std::vector<MergeFieldRead> reads = {
        {37, "INV_NUM"},    {38, "INV_NAME"},   {576, "REF_NAME"},  {39, "INV_CO"},
        {40, "INV_STREET"}, {44, "INV_DEAR"},   {233, "INV_SSN"},   {235, "PAY_TO_1"},
        {513, "PAY_TO_2"},  {514, "PAY_TO_3"},  {515, "PAY_TO_4"},  {516, "INV_PHONE2"},
        {517, "INV_FAX"},   {363, "VESTING"},   {364, "INV_PHONE"}, {365, "COUNSELOR"},
        {366, "COMMENTS"},  {458, "COUNS_LIC"}, {459, "VESTING2"},  {460, "VESTING3"},
    };
    return reads;
}

// Record 43 (PRCT_SHARE) is a percentage and read by its own rule.
const std::vector<MergeFieldRead>& ShareReads()
{
    static const std::vector<MergeFieldRead> reads = {{7, "BORR_LNAME"}, {42, "AMT_INVEST"}};
    return reads;
}

const std::vector<MergeFieldRead>& CommercialReads()
{
    static const std::vector<MergeFieldRead> reads = [] {
        std::vector<MergeFieldRead> r = {
            {590, "BCORP_NAME"}, {591, "DIRMEM1NAM"}, {592, "DIRMEM2NAM"}, {593, "DIRMEM3NAM"},
            {594, "DIRMEM4NAM"}, {595, "OFFC1_NAME"}, {596, "OFFC1TITLE"}, {597, "OFFC2_NAME"},
            {598, "OFFC2TITLE"}, {599, "GUAR1_NAME"}, {600, "GUAR1_ADDR"}, {601, "GUAR2_NAME"},
            {602, "GUAR2_ADDR"}, {603, "PROP_NAME"},  {604, "ANCT_CNAME"}, {605, "ANCT1_NTTL"},
            {606, "ANCT1_ADDR"}, {607, "ANCT2_NTTL"}, {608, "ANCT2_ADDR"}, {609, "IMPROVMENT"},
            {610, "PARKGSPACE"}, {611, "TAXINFODTE"}, {612, "EXCEPRELIN"}, {613, "EXCEPRELEX"},
            {614, "CONTRACTOR"}, {615, "CONT_ADDR"},  {616, "CONT_CTSTZ"}, {617, "CONT_BKNME"},
            {618, "CONT_BKADD"}, {619, "CONT_BKACT"}, {620, "EST_COST"},   {621, "NONREFUND"},
            {622, "FUNDCNTFEE"},
        };
        // The custom fields the note-holder variables write into 840 to 879.
        static const std::array<const char*, 40> custom = {
            "CUSTOM01", "CUSTOM02", "CUSTOM03", "CUSTOM04", "CUSTOM05", "CUSTOM06", "CUSTOM07", "CUSTOM08",
            "CUSTOM09", "CUSTOM10", "CUSTOM11", "CUSTOM12", "CUSTOM13", "CUSTOM14", "CUSTOM15", "CUSTOM16",
            "CUSTOM17", "CUSTOM18", "CUSTOM19", "CUSTOM20", "CUSTOM21", "CUSTOM22", "CUSTOM23", "CUSTOM24",
            "CUSTOM25", "CUSTOM26", "CUSTOM27", "CUSTOM28", "CUSTOM29", "CUSTOM30", "CUSTOM31", "CUSTOM32",
            "CUSTOM33", "CUSTOM34", "CUSTOM35", "CUSTOM36", "CUSTOM37", "CUSTOM38", "CUSTOM39", "CUSTOM40"};
        for (int n = 0; n < 40; ++n)
            r.push_back({840 + n, custom[static_cast<std::size_t>(n)]});
        return r;
    }();
    return reads;
}

// ---- the setters ---------------------------------------------------------------------------

namespace {
// The debug switch's boxes of a build in progress: the build is one transaction, and no question or
// message waits for a user while it holds its tables, so they are shown once it has ended.
std::vector<std::string>* pendingDebugBoxes = nullptr;

void DebugBox(const std::string& text)
{
    if (pendingDebugBoxes)
        pendingDebugBoxes->push_back(text);
    else
        ui::prompt().information(text);
}

// Collects the boxes for the scope of a build and shows them when it ends, committed or not.
class DebugBoxesAfterBuild {
public:
    DebugBoxesAfterBuild() { pendingDebugBoxes = &boxes_; }
    ~DebugBoxesAfterBuild()
    {
        pendingDebugBoxes = nullptr;
        for (const std::string& b : boxes_)
            try {
                ui::prompt().information(b);
            } catch (...) {
            }
    }
    DebugBoxesAfterBuild(const DebugBoxesAfterBuild&) = delete;
    DebugBoxesAfterBuild& operator=(const DebugBoxesAfterBuild&) = delete;

private:
    std::vector<std::string> boxes_;
};
} // namespace

void SetFieldFromMergeValue(xbase::Table& target, std::string_view field, const std::string& value, int record,
                            bool debug)
{
    const xbase::FieldDef* def = FieldOf(target, field);
    if (!def)
        return;
    target.editRow();
    using T = xbase::FieldType;
    const std::string n = std::to_string(record);
    try {
        switch (def->type) {
        case T::Numeric:
        case T::Float:
        case T::Integer:
            if (debug)
                DebugBox(" Numeric: " + n);
            if (def->type == T::Integer || def->decimals == 0)
                target.setInteger(field, static_cast<std::int64_t>(std::llround(vem32::ParseMoneyText(value))));
            else
                target.setFloat(field, vem32::ParseMoneyText(value));
            break;
        case T::Date: {
            if (debug)
                DebugBox(" date: " + n);
            const std::string text = vem32::ParseMonthNameDate(value);
            if (text.empty())
                target.clearField(field);
            else
                target.setDate(field, base::Date::fromMdy(text));
            break;
        }
        case T::Char:
        case T::Memo:
            if (debug)
                DebugBox(" String: " + n);
            target.setString(field, value);
            break;
        default:
            if (debug)
                DebugBox("Unknown type: " + n);
            target.setString(field, value);
            break;
        }
    } catch (const std::exception&) {
        ClearQuietly(target, field);
    }
}

void SetBooleanFromMergeValue(xbase::Table& target, std::string_view field, const std::string& value)
{
    if (!FieldOf(target, field))
        return;
    target.editRow();
    // The document writers mark a true flag with "XX"; the logical records read "True".
    target.setBoolean(field, value == "True" || value == "XX");
}

void SetFieldIfMergeFlag(xbase::Table& target, std::string_view field, const std::string& value, char letter)
{
    if (value.empty() || (value[0] != 'X' && value[0] != 'x') || !FieldOf(target, field))
        return;
    target.editRow();
    target.setString(field, std::string(1, letter));
}

// ---- the named rules -----------------------------------------------------------------------

CityLine SplitCityLine(std::string_view line)
{
    CityLine out;
    const auto comma = line.find(',');
    if (comma == std::string_view::npos) {
        out.city = base::trim(line);
        return out;
    }
    out.city = base::trim(line.substr(0, comma));
    if (comma + 2 < line.size())
        out.state = base::trim(line.substr(comma + 2, 2));
    if (comma + 4 < line.size())
        out.zip = base::trim(line.substr(comma + 4));
    return out;
}

int LienPositionOf(std::string_view text)
{
    const std::string word = base::cp1252::upper(base::trim(text));
    if (word == "FIRST")
        return 1;
    if (word == "SECOND")
        return 2;
    if (word == "THIRD")
        return 3;
    if (word.empty())
        return 1;
    std::size_t i = word[0] == '-' || word[0] == '+' ? 1 : 0;
    if (i == word.size())
        return 1;
    for (std::size_t k = i; k < word.size(); ++k)
        if (word[k] < '0' || word[k] > '9')
            return 1;
    try {
        return std::stoi(word);
    } catch (const std::exception&) {
        return 1;
    }
}

std::string JoinLegalPieces(const std::vector<std::string>& pieces)
{
    std::string out;
    for (const std::string& piece : pieces) {
        out += piece;
        if (piece.size() < 65)
            out += ' ';
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

std::string AppraiserStreetOf(std::string_view line, std::string_view city)
{
    const std::string tail = ", " + std::string(city);
    std::string street(line);
    while (!street.empty() && street.back() == ' ')
        street.pop_back();
    if (street.size() >= tail.size() && street.compare(street.size() - tail.size(), tail.size(), tail) == 0)
        street.resize(street.size() - tail.size());
    else if (city.empty() && street.size() >= 1 && street.back() == ',')
        street.pop_back();  // ", " with an empty city lost its blank to the table
    return street;
}

PenaltyBasis PenaltyBasisOf(std::string_view text)
{
    PenaltyBasis out;
    const auto pct = text.find('%');
    out.percent = vem32::ParseMoneyText(pct == std::string_view::npos ? text : text.substr(0, pct));
    out.unpaidBalance = text.find("unpaid") != std::string_view::npos;
    return out;
}

bool BuilderDebugSwitch(const std::string& folder)
{
    return core::FileExistsInFolder(folder, "debug.txtXX");
}

// ---- the build -----------------------------------------------------------------------------

namespace {

// The tables of one build: acquired with the builder's tags, given back with their own.
class BuildTables {
public:
    explicit BuildTables(TData& d) : d_(d) {}
    ~BuildTables() { Release(); }
    void Take(xbase::Table& table, const char* tag)
    {
        saved_.emplace_back(&table, d_.IndexName(table));
        d_.SetIndexName(table, tag);
        d_.AcquireTable(table);
        held_.push_back(&table);
    }
    void Release()
    {
        for (auto it = held_.rbegin(); it != held_.rend(); ++it) {
            try {
                d_.ReleaseTable(**it);
            } catch (const std::exception&) {
            }
        }
        held_.clear();
        for (const auto& [table, tag] : saved_)
            d_.SetIndexName(*table, tag);
        saved_.clear();
    }

private:
    TData& d_;
    std::vector<xbase::Table*> held_;
    std::vector<std::pair<xbase::Table*, std::string>> saved_;
};

class Builder {
public:
    Builder(const std::vector<std::string>& values, const AccountBuild& build) : values_(values), build_(build) {}

    const std::string& V(int record) const
    {
        static const std::string empty;
        return record >= 1 && static_cast<std::size_t>(record) <= values_.size()
                   ? values_[static_cast<std::size_t>(record - 1)]
                   : empty;
    }

    void Read(xbase::Table& t, const MergeFieldRead& r) const
    {
        switch (r.setter) {
        case S::Value:
            SetFieldFromMergeValue(t, r.field, V(r.record), r.record, build_.debug);
            break;
        case S::Boolean:
            SetBooleanFromMergeValue(t, r.field, V(r.record));
            break;
        case S::Flag:
            SetFieldIfMergeFlag(t, r.field, V(r.record), r.letter);
            break;
        }
    }
    void ReadAll(xbase::Table& t, const std::vector<MergeFieldRead>& reads) const
    {
        for (const MergeFieldRead& r : reads)
            Read(t, r);
    }
    void Value(xbase::Table& t, std::string_view field, int record) const
    {
        SetFieldFromMergeValue(t, field, V(record), record, build_.debug);
    }
    static void Text(xbase::Table& t, std::string_view field, const std::string& text)
    {
        t.editRow();
        try {
            t.setString(field, text);
        } catch (const std::exception&) {
            ClearQuietly(t, field);
        }
    }

    // The account's row by the account tag; a new one (ACCOUNT set and posted) for a new account
    // or when the row is missing.
    void RowOf(xbase::Table& t) const
    {
        if (!build_.newAccount && t.findKey(records::AccountKey(build_.account)))
            return;
        t.insert();
        t.setString("ACCOUNT", build_.account);
        t.post();
    }

    void SplitCity(xbase::Table& t, int record, const char* city, const char* state, const char* zip) const
    {
        const CityLine line = SplitCityLine(V(record));
        Text(t, city, line.city);
        Text(t, state, line.state);
        Text(t, zip, line.zip);
    }

    void Borrower(xbase::Table& b) const
    {
        RowOf(b);
        b.editRow();
        for (const MergeFieldRead& r : BorrowerReads()) {
            Read(b, r);
            if (r.record == 15)
                SplitCity(b, 15, "PRES_CITY", "PRES_ST", "PRES_ZIP");
            else if (r.record == 19)
                SplitCity(b, 19, "PROP_CITY", "PROP_ST", "PROP_ZIP");
        }
        b.post();
    }

    void FixedLoanValues(xbase::Table& l) const
    {
        l.editRow();
        l.setString("LOAN_STAT", "C");
        l.setString("PIPESTAT", "A");
        l.setBoolean("REPORT", true);
        l.setInteger("BENE_NUM", 1);
        l.setDate("DATE_REC", base::Date::today());
    }

    void LienPosition(xbase::Table& l) const
    {
        l.editRow();
        l.setInteger("POSITION", LienPositionOf(V(65)));
    }

    // Each fee from the record of its pair that holds it: a paid-to-broker fee (a credit too)
    // lies in the first record and marks its position.
    std::string Fees(xbase::Table& l) const
    {
        std::string ppp1(35, ' ');
        for (const FeePairRead& f : FeePairReads()) {
            if (f.second == 0) {
                Value(l, f.field, f.first);
                continue;
            }
            if (!base::trim(V(f.first)).empty()) {
                Value(l, f.field, f.first);
                if (f.position > 0)
                    ppp1[static_cast<std::size_t>(f.position - 1)] = 'Y';
            } else {
                Value(l, f.field, f.second);
            }
        }
        return ppp1;
    }

    // The prepayment penalty as the loan variables wrote it: 257 marks it, 666 to 668 its terms.
    void Penalty(xbase::Table& l) const
    {
        l.editRow();
        const bool used = V(257) == "XX";
        l.setBoolean("PPP_USED", used);
        if (!used)
            return;
        Value(l, "PPP_MO", 666);
        const PenaltyBasis basis = PenaltyBasisOf(V(667));
        try {
            l.setFloat("PPP_BAL", basis.percent);
        } catch (const std::exception&) {
            ClearQuietly(l, "PPP_BAL");
        }
        l.setBoolean("PPP_UNPBAL", basis.unpaidBalance);
        Value(l, "PPP_EXP", 668);
    }

    void Loan(xbase::Table& l) const
    {
        FixedLoanValues(l);
        for (const MergeFieldRead& r : LoanReads()) {
            Read(l, r);
            if (r.record == 65)
                LienPosition(l);
        }
        const std::string ppp1 = Fees(l);
        ReadAll(l, LoanSecondReads());
        Text(l, "PPP_1", ppp1);
        Penalty(l);
        l.post();
    }

    void Property(xbase::Table& p) const
    {
        RowOf(p);
        p.editRow();
        for (const MergeFieldRead& r : PropertyReads()) {
            Read(p, r);
            if (r.record == 252)
                Text(p, "APP_STREET", AppraiserStreetOf(V(254), V(490)));
        }
        p.post();
    }

    void LegalDescription(xbase::Table& notes) const
    {
        const std::string account = base::trim(build_.account);
        bool found = false;
        if (notes.findKey(records::AccountKey(build_.account)))
            for (; !notes.eof() && base::trim(notes.asString("ACCOUNT")) == account; notes.next())
                if (base::trim(notes.asString("CODE")) == "LEGAL_DE") {
                    found = true;
                    break;
                }
        if (!found) {
            notes.insert();
            notes.setString("ACCOUNT", build_.account);
            notes.setString("CODE", "LEGAL_DE");
            notes.post();
        }
        std::vector<std::string> pieces;
        for (int r = 189; r <= 194; ++r)
            pieces.push_back(V(r));
        Text(notes, "COMMENT", JoinLegalPieces(pieces));
        notes.post();
    }

    // Slot k (1 to 4) is the lien whose holder stands in 143 + k - 1. An existing lien's own
    // slot carries its nature, type and balance (147 + k - 1 not empty); the terms of a lien that
    // stays (rate, payment, balloon, original amount) lie in the remaining slot that names the
    // same holder, and an expected lien has only that slot. A file that names no remaining holder
    // (the Calyx import) keeps everything in slot k's own records.
    void Encumbrances(xbase::Table& e) const
    {
        const std::string account = base::trim(build_.account);
        if (!base::trim(V(143)).empty() && e.findKey(records::AccountKey(build_.account))) {
            std::vector<std::uint32_t> rows;
            for (; !e.eof() && base::trim(e.asString("ACCOUNT")) == account; e.next())
                rows.push_back(e.recNo());
            for (std::uint32_t rec : rows) {
                e.go(rec);
                e.deleteRecord();
            }
        }
        std::array<bool, 4> used{};
        bool anyRemaining = false;
        for (int j = 0; j < 4; ++j)
            anyRemaining = anyRemaining || !base::trim(V(181 + j)).empty();
        for (int k = 0; k < 4; ++k) {
            const std::string holder = V(143 + k);
            if (base::trim(holder).empty())
                continue;
            int match = -1;
            for (int j = 0; j < 4 && match < 0; ++j)
                if (!used[static_cast<std::size_t>(j)] && V(181 + j) == holder) {
                    used[static_cast<std::size_t>(j)] = true;
                    match = j;
                }
            const bool own = !base::trim(V(147 + k)).empty();
            e.insert();
            e.setString("ACCOUNT", build_.account);
            e.post();
            e.editRow();
            Value(e, "ORIG_NATUR", own || match < 0 ? 135 + k : 151 + match);
            Value(e, "ORIG_TYPE", own || match < 0 ? 139 + k : 177 + match);
            Value(e, "ORIG_WHO", 143 + k);
            if (own)
                Value(e, "ORIG_BAL", 147 + k);
            else if (match >= 0)
                Value(e, "ORIG_BAL", 185 + match);
            if (match >= 0 || !anyRemaining) {
                const int at = match >= 0 ? match : k;
                Value(e, "ORIG_RATE", 155 + at);
                Value(e, "ORIG_PMT", 159 + at);
                Value(e, "ORIG_BAMT", 167 + at);
                Value(e, "ORIG_AMT", 173 + at);
            }
            static constexpr std::pair<const char*, int> own_[] = {
                {"ORIG_MATUR", 163}, {"ORIG_W_ST", 376}, {"ORIG_W_CTY", 380}, {"REC_BOOK", 384},
                {"REC_PAGE", 388},   {"REC_COUNTY", 392}, {"TRUSTEE", 396},  {"TRUST_ST", 400},
                {"TRUST_CTY", 404},  {"REC_NUM", 473},   {"REC_DATE", 477},  {"ADJ_FIX", 555},
                {"TAX_INS", 556},    {"DEL_AMT", 557},   {"TRUST_LNNO", 558}, {"TRUST_PHNO", 559},
            };
            for (const auto& [field, first] : own_) {
                // 555 to 574 run in steps of five, the others in steps of one.
                const int step = first >= 555 ? 5 : 1;
                Value(e, field, first + k * step);
            }
            Value(e, "ORIG_TERM", 496 + 4 * k);
            Value(e, "ORIG_PMTPR", 497 + 4 * k);
            Value(e, "ORIG_BALON", 498 + 4 * k);
            Value(e, "DEL_MO", 499 + 4 * k);
            e.post();
        }
    }

    void InvestorAndShare(xbase::Table& inv, xbase::Table& share) const
    {
        const std::string number = V(37).substr(0, 8);
        if (!inv.findKey(PaddedKey(inv, "INV_NUM", number))) {
            inv.insert();
            inv.setString("INV_NUM", number);
            ReadAll(inv, InvestorReads());
            inv.setString("INV_NUM", number);
            SplitCity(inv, 41, "INV_CITY", "INV_STATE", "INV_ZIP");
            inv.post();
        }
        const std::string key = records::AccountKey(build_.account) + PaddedKey(share, "INV_NUM", number);
        if (!share.findKey(key)) {
            share.insert();
            share.setString("ACCOUNT", build_.account);
            share.setString("INV_NUM", number);
            share.post();
        }
        share.editRow();
        ReadAll(share, ShareReads());
        // The documents show the share as a percentage; the row keeps the fraction.
        try {
            share.setFloat("PRCT_SHARE", vem32::ParseMoneyText(V(43)) / 100.0);
        } catch (const std::exception&) {
            ClearQuietly(share, "PRCT_SHARE");
        }
        share.post();
    }

    void Commercial(xbase::Table& c) const
    {
        RowOf(c);
        c.editRow();
        ReadAll(c, CommercialReads());
        c.post();
    }

    const std::vector<std::string>& values_;
    const AccountBuild& build_;
};

} // namespace

bool ConfirmTargetAccount(const std::string& account, bool& newAccount)
{
    TData& d = *Data;
    newAccount = true;
    BuildTables tables(d);
    tables.Take(d.tblBorrowers, "ACCOUNT");
    xbase::Table& b = d.tblBorrowers;
    if (!b.isOpen() || !b.findKey(records::AccountKey(account)))
        return true;
    newAccount = false;
    return ui::prompt().yesNo(account + " exist, do you want to overwrite?") == ui::Answer::Yes;
}

void BuildAccountFromMergeValues(const std::vector<std::string>& values, const AccountBuild& build)
{
    TData& d = *Data;
    BuildTables tables(d);
    tables.Take(d.tblBorrowers, "ACCOUNT");
    tables.Take(d.tblLoans, "ACCOUNT");
    tables.Take(d.tblNotes, "ACCOUNT");
    tables.Take(d.tblEncum, "ACCOUNT");
    tables.Take(d.tblProperties, "ACCOUNT");
    tables.Take(d.tblCommerce, "ACCOUNT");
    tables.Take(d.tblShare, "ACCOUNT");
    tables.Take(d.tblInvestors, "INV_NUM");
    const Builder b(values, build);
    DebugBoxesAfterBuild boxes;
    // One account's rows stand together or not at all: the build is one transaction.
    xbase::Transaction tx;
    try {
        b.Borrower(d.tblBorrowers);
        b.RowOf(d.tblLoans);
        if (build.importLoanDetail) {
            b.Loan(d.tblLoans);
            b.Property(d.tblProperties);
            b.LegalDescription(d.tblNotes);
            b.Encumbrances(d.tblEncum);
            if (!base::trim(b.V(37)).empty())
                b.InvestorAndShare(d.tblInvestors, d.tblShare);
            if (base::trim(d.tblLoans.asString("COMM_OTHLN")) == "C")
                b.Commercial(d.tblCommerce);
        }
    } catch (...) {
        // A half-written row is not posted.
        for (xbase::Table* t : {&d.tblBorrowers, &d.tblLoans, &d.tblProperties, &d.tblNotes, &d.tblEncum,
                                &d.tblInvestors, &d.tblShare, &d.tblCommerce})
            try {
                if (t->isOpen() && (t->state() == xbase::State::Edit || t->state() == xbase::State::Insert))
                    t->cancel();
            } catch (const std::exception&) {
            }
        throw;
    }
    tx.commit();
}

std::vector<std::string> ReadMergeTableValues()
{
    TData& d = *Data;
    HeldTable held(d, d.tblWpTable);
    std::vector<std::string> values;
    xbase::Table& wp = d.tblWpTable;
    if (!wp.isOpen())
        throw std::runtime_error("Cannot open WPTABLE.DBF");
    const std::uint32_t count = wp.recordCount();
    values.reserve(count);
    for (std::uint32_t n = 1; n <= count; ++n) {
        wp.go(n);
        std::string v = wp.asString("FIELD_VALU");
        while (!v.empty() && v.back() == ' ')
            v.pop_back();
        values.push_back(std::move(v));
    }
    return values;
}

} // namespace documents
