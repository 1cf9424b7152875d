/*
 * Builds and writes an IRS information return file of fixed-length records. WriteFilingFile drives
 * it: the caller's walk hands over the payees, CheckPayee examines each, a function per record
 * type builds the text, and CheckRecord compares it with its layout before it goes to disk. The
 * layouts and the builders state the same positions separately, so a change in one needs the same
 * change in the other. Text is reduced to ASCII and amounts to whole cents on the way. The order
 * is T, A, the B records, C, sometimes K, then F, numbered from 1 without gaps.
 */
#include "tax/IrsFile.h"

#include "base/Format.h"
#include "base/Text1252.h"
#include "base/Trim.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace tax {

namespace {

// Compares with the ASCII range directly, so neither the locale nor a negative char value matters.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Fills on the left and never cuts, so the caller has to check the length first, as Number does.
std::string Pad(std::string n, int width, char fill)
{
    if (static_cast<int>(n.size()) < width)
        n.insert(0, static_cast<std::size_t>(width) - n.size(), fill);
    return n;
}

// Cents as a right-justified, zero-filled number of the width; a negative or too large value has
// no form in the file.
std::string Number(long long value, int width, const char* what)
{
    if (value < 0)
        throw FilingError(std::string("A negative amount cannot be filed (") + what + ")");
    std::string n = std::to_string(value);
    // Cutting the digits would file a different amount. 1235 with width 12 passes and becomes
    // 000000001235.
    if (static_cast<int>(n.size()) > width)
        throw FilingError(std::string("An amount is too large for the file (") + what + ")");
    return Pad(n, width, '0');
}

// A record under construction: 748 blanks; text fields upper-cased, made ASCII and cut.
class Rec {
public:
    // Positions given to text and raw count from 1, as in the layouts. A field nobody writes keeps
    // these blanks.
    Rec() : r_(kRecordLength, ' ') {}
    void text(int start, int length, const std::string& value)
    {
        // Converted before it is trimmed: a character without an ASCII form leaves no blank.
        std::string v = base::cp1252::upper(base::trim(AsciiText(value)));
        if (static_cast<int>(v.size()) > length)
            v.resize(static_cast<std::size_t>(length));
        // Replaces only as many characters as the value has, which leaves the blanks after a short
        // value and the record length unchanged.
        r_.replace(static_cast<std::size_t>(start - 1), v.size(), v);
    }
    // Writes the value as it is, without conversion or cut, so the caller must pass exactly the
    // width of the field; a longer value would run into the next one.
    void raw(int start, const std::string& value) { r_.replace(static_cast<std::size_t>(start - 1), value.size(), value); }
    const std::string& str() const { return r_; }

private:
    std::string r_;
};

// An entry is start, length, kind and name, and the entries must follow each other without a gap
// from 1 to 748. CheckRecord gives the kinds their meaning: L a literal, N digits throughout, D
// digits from the left with blanks after them, A text from the left, B blank, C any printable
// text.
const std::vector<FieldSpec>& TLayout()
{
    static const std::vector<FieldSpec> l = {
        {1, 1, 'L', "record type"},          {2, 4, 'N', "payment year"},
        {6, 1, 'C', "prior year data"},      {7, 9, 'D', "transmitter TIN"},
        {16, 5, 'A', "TCC"},                 {21, 7, 'B', "blank"},
        {28, 1, 'C', "test file indicator"}, {29, 1, 'B', "foreign entity"},
        {30, 40, 'A', "transmitter name"},   {70, 40, 'B', "transmitter name continuation"},
        {110, 40, 'A', "company name"},      {150, 40, 'B', "company name continuation"},
        {190, 40, 'A', "company address"},   {230, 40, 'A', "company city"},
        {270, 2, 'A', "company state"},      {272, 9, 'D', "company ZIP"},
        {281, 15, 'B', "blank"},             {296, 8, 'N', "total number of payees"},
        {304, 40, 'A', "contact name"},      {344, 15, 'D', "contact telephone"},
        {359, 50, 'A', "contact e-mail"},    {409, 91, 'B', "blank"},
        {500, 8, 'N', "record sequence number"}, {508, 10, 'B', "blank"},
        {518, 1, 'C', "vendor indicator"},   {519, 40, 'A', "vendor name"},
        {559, 40, 'A', "vendor address"},    {599, 40, 'A', "vendor city"},
        {639, 2, 'A', "vendor state"},       {641, 9, 'D', "vendor ZIP"},
        {650, 40, 'A', "vendor contact name"}, {690, 15, 'D', "vendor contact telephone"},
        {705, 44, 'B', "blank"},
    };
    return l;
}

// Position 6 is of kind C because both "1" and a blank are right there, depending on whether a K
// record follows.
const std::vector<FieldSpec>& ALayout()
{
    static const std::vector<FieldSpec> l = {
        {1, 1, 'L', "record type"},        {2, 4, 'N', "payment year"},
        {6, 1, 'C', "combined federal/state filer"}, {7, 5, 'B', "blank"},
        {12, 9, 'D', "payer TIN"},         {21, 5, 'B', "blank"},
        {26, 2, 'C', "type of return"},    {28, 18, 'A', "amount codes"},
        {46, 7, 'B', "blank"},             {53, 40, 'A', "first payer name line"},
        {93, 40, 'B', "second payer name line"}, {133, 1, 'L', "transfer agent indicator"},
        {134, 40, 'A', "payer address"},   {174, 40, 'A', "payer city"},
        {214, 2, 'A', "payer state"},      {216, 9, 'D', "payer ZIP"},
        {225, 15, 'D', "payer telephone"}, {240, 260, 'B', "blank"},
        {500, 8, 'N', "record sequence number"}, {508, 241, 'B', "blank"},
    };
    return l;
}

// The payee head (1-543); with 287 "1" the city, state and ZIP are one free-form text.
const std::vector<FieldSpec>& BHead(bool foreign)
{
    static const auto make = [](bool f) {
        std::vector<FieldSpec> v = {
            {1, 1, 'L', "record type"}, {2, 4, 'N', "payment year"}, {6, 1, 'B', "corrected return"},
            {7, 4, 'A', "name control"}, {11, 1, 'C', "type of TIN"}, {12, 9, 'D', "payee TIN"},
            {21, 20, 'A', "payer's account number"}, {41, 14, 'B', "blank"},
        };
        // Amount k starts at 55 + 12 * k, so the third (k = 2) stands at 79-90. BRecord and the
        // messages of CheckPayee use the same sum.
        for (int k = 0; k < kAmounts; ++k)
            v.push_back({55 + 12 * k, 12, 'N', "payment amount"});
        v.insert(v.end(), {{271, 16, 'B', "blank"},
                           {287, 1, f ? 'L' : 'B', "foreign country indicator"},
                           {288, 40, 'A', "first payee name line"},
                           {328, 40, 'A', "second payee name line"},
                           {368, 40, 'A', "payee mailing address"},
                           {408, 40, 'B', "blank"}});
        // The single foreign text covers 448-498, exactly the room of city 40, state 2 and ZIP 9,
        // so everything after it stays in place and one tail per form fits both variants.
        if (f)
            v.push_back({448, 51, 'A', "payee city, province, postal code and country"});
        else
            v.insert(v.end(), {{448, 40, 'A', "payee city"}, {488, 2, 'A', "payee state"}, {490, 9, 'D', "payee ZIP"}});
        v.push_back({499, 1, 'B', "blank"});
        v.insert(v.end(), {{500, 8, 'N', "record sequence number"}, {508, 36, 'B', "blank"}});
        return v;
    };
    // Each variant is built once and then handed out by reference; a caller that extends it must
    // work on a copy.
    static const std::vector<FieldSpec> us = make(false), abroad = make(true);
    return foreign ? abroad : us;
}

// Serves C and K, which are alike up to 507. After that C is blank to the end, while K keeps its
// last two places for the state code. Total k starts at 16 + 18 * k, so the second stands at
// 34-51.
std::vector<FieldSpec> TotalsLayout(char type)
{
    std::vector<FieldSpec> v = {{1, 1, 'L', "record type"}, {2, 8, 'N', "number of payees"}, {10, 6, 'B', "blank"}};
    for (int k = 0; k < kAmounts; ++k)
        v.push_back({16 + 18 * k, 18, 'N', "control total"});
    v.push_back({340, 160, 'B', "blank"});
    v.push_back({500, 8, 'N', "record sequence number"});
    if (type == 'C') {
        v.push_back({508, 241, 'B', "blank"});
    } else {
        v.push_back({508, 239, 'B', "blank"});
        v.push_back({747, 2, 'C', "combined federal/state code"});
    }
    return v;
}

const std::vector<FieldSpec>& FLayout()
{
    static const std::vector<FieldSpec> l = {
        {1, 1, 'L', "record type"}, {2, 8, 'N', "number of A records"}, {10, 21, 'N', "zeros"},
        {31, 469, 'B', "blank"},    {500, 8, 'N', "record sequence number"}, {508, 241, 'B', "blank"},
    };
    return l;
}

std::string CompanyPhone(const std::string& phone) { return Digits(phone); }

// Writes zero amounts too, since the layouts demand digits in all of these fields.
void PutAmounts(Rec& r, int start, int width, const std::array<long long, kAmounts>& values, const char* what)
{
    for (int k = 0; k < kAmounts; ++k)
        r.raw(start + width * k, Number(values[static_cast<std::size_t>(k)], width, what));
}

bool InCalifornia(const Payee& p) { return base::cp1252::upper(base::trim(p.state)) == "CA"; }

} // namespace

// The tail begins at 544, directly behind the head from BHead, and has to end at 748. Its 544-746
// must be blank, so a payee of this form cannot carry extra text there.
FilingForm Form1099Int()
{
    FilingForm f;
    f.typeOfReturn = "6 ";
    f.amountCodes = "123456";
    f.stateCodes = true;
    f.bTail = {{544, 203, 'B', "blank"}, {747, 2, 'C', "combined federal/state code"}};
    return f;
}

// "12345-6789" gives 123456789, and a text without digits gives an empty string. Comparing the
// result with the input is how the checks below test for digits only.
std::string Digits(const std::string& text)
{
    std::string d;
    for (char c : text)
        if (IsDigit(c))
            d += c;
    return d;
}

// Works byte by byte on Windows-1252 text, where one byte is one character. The result can be
// longer than the input, since an ellipsis becomes three dots, so it has to run before a value is
// cut to its field.
std::string AsciiText(const std::string& text)
{
    // Windows-1252 0xC0-0xFF without their accents; 0xD7 and 0xF7 (times, divide) have no
    // letter ("-" marks them dropped), 0xC6, 0xDF and 0xE6 become two letters (below).
    static const char* const kHigh = "AAAAAA-CEEEEIIIIDNOOOOO-OUUUUYT-aaaaaa-ceeeeiiiidnooooo-ouuuuyty";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c <= 0x7E) {
            out += ch;
            continue;
        }
        // The continue in each case goes on with the for loop, so only bytes without an entry here
        // reach the test below the switch.
        switch (c) {
        case 0xC6: out += "AE"; continue;
        case 0xE6: out += "ae"; continue;
        case 0xDF: out += "ss"; continue;
        case 0x8C: out += "OE"; continue;
        case 0x9C: out += "oe"; continue;
        case 0x8A: out += 'S'; continue;
        case 0x9A: out += 's'; continue;
        case 0x8E: out += 'Z'; continue;
        case 0x9E: out += 'z'; continue;
        case 0x9F: out += 'Y'; continue;
        case 0x91: case 0x92: case 0x82: out += '\''; continue;
        case 0x93: case 0x94: case 0x84: out += '"'; continue;
        case 0x96: case 0x97: out += '-'; continue;
        case 0x85: out += "..."; continue;
        case 0xA0: out += ' '; continue;
        default: break;
        }
        // A control character becomes a blank rather than nothing, which keeps the words around a
        // tab or line break apart.
        if (c < 0x20 || c == 0x7F)
            out += ' ';
        else if (c >= 0xC0 && kHigh[c - 0xC0] != '-')
            out += kHigh[c - 0xC0];
        // Anything else (currency signs, inverted marks, symbols) has no ASCII form: dropped.
    }
    return out;
}

// Keeps letters, digits, "&" and "-", and single blanks between words. "O'Brien & Sons,  Inc."
// becomes "OBrien & Sons Inc": the apostrophe, comma and period go without leaving a blank, and
// the double blank shrinks to one.
std::string NameLineText(const std::string& text)
{
    std::string out;
    for (char c : AsciiText(text)) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigit(c) || c == '&' || c == '-';
        if (keep)
            out += c;
        else if (c == ' ' && !out.empty() && out.back() != ' ')
            out += ' ';
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// Blanks are dropped wherever they stand and case is ignored, so "a1b 2c3" passes. Only the
// pattern of letters and digits is tested, not whether the code exists.
bool CanadianPostalCode(const std::string& zip)
{
    std::string z;
    for (char c : base::cp1252::upper(base::trim(zip)))
        if (c != ' ')
            z += c;
    auto letter = [](char c) { return c >= 'A' && c <= 'Z'; };
    return z.size() == 6 && letter(z[0]) && IsDigit(z[1]) && letter(z[2]) && IsDigit(z[3]) && letter(z[4]) &&
           IsDigit(z[5]);
}

AddressCountry CountryOf(const std::string& state, const std::string& zip)
{
    static const std::vector<std::string> canada = {"AB", "BC", "MB", "NB", "NL", "NS", "NT",
                                                    "NU", "ON", "PE", "QC", "SK", "YT"};
    static const std::vector<std::string> us = {
        "AL", "AK", "AZ", "AR", "CA", "CO", "CT", "DE", "FL", "GA", "HI", "ID", "IL", "IN", "IA", "KS", "KY",
        "LA", "ME", "MD", "MA", "MI", "MN", "MS", "MO", "MT", "NE", "NV", "NH", "NJ", "NM", "NY", "NC", "ND",
        "OH", "OK", "OR", "PA", "RI", "SC", "SD", "TN", "TX", "UT", "VT", "VA", "WA", "WV", "WI", "WY", "DC",
        "PR", "GU", "VI", "AS", "MP", "AA", "AE", "AP"};
    const std::string st = base::cp1252::upper(base::trim(state));
    auto in = [&st](const std::vector<std::string>& list) {
        for (const std::string& s : list)
            if (s == st)
                return true;
        return false;
    };
    // Canada is tested first, and the postal code alone is enough: a blank state with "A1B 2C3" is
    // Canada, although a blank state otherwise counts as the United States. A state in neither
    // list, without such a code, is Unknown, which CheckPayee refuses.
    if (in(canada) || CanadianPostalCode(zip))
        return AddressCountry::Canada;
    if (st.empty() || in(us))
        return AddressCountry::UnitedStates;
    return AddressCountry::Unknown;
}

std::string CountryName(AddressCountry c) { return c == AddressCountry::Canada ? "CANADA" : std::string(); }

// Province, postal code and country have priority, and the city gives way when the line is too
// long. With "ON", "A1B 2C3" and "CANADA" the rest takes 18 characters including its leading
// blank, which leaves 33 for the city.
std::string ForeignCityLine(const std::string& city, const std::string& province, const std::string& postal,
                            const std::string& country)
{
    constexpr std::size_t kWidth = 51;
    std::string rest;
    for (const std::string& part : {province, postal, country}) {
        const std::string t = base::trim(AsciiText(part));
        if (!t.empty())
            rest += " " + t;
    }
    std::string c = base::trim(AsciiText(city));
    // No room is left for a city, so the whole line is simply cut at the width.
    if (rest.size() >= kWidth)
        return (c + rest).substr(0, kWidth);
    if (c.size() + rest.size() > kWidth)
        c = base::trim(c.substr(0, kWidth - rest.size()));
    // Without a city the leading blank of the rest is dropped, as the field must be
    // left-justified. This needs at least one other part to be filled; BRecord always passes the
    // country.
    return c.empty() ? rest.substr(1) : c + rest;
}

std::string CompanyState(const std::string& coState) { return base::trim(coState).substr(0, 2); }

// The state and the ZIP share one stored field: "TX 75001-1234" gives "TX" in CompanyState and
// 750011234 here. With two characters or fewer there is no ZIP and the result is empty.
std::string CompanyZip(const std::string& coState)
{
    const std::string t = base::trim(coState);
    return t.size() > 2 ? Digits(t.substr(2, 20)) : std::string();
}

// Takes the first four usable characters and skips the others, so "De La Cruz" gives DELA. A
// shorter source gives fewer than four, and the record keeps blanks after them.
std::string NameControl(const std::string& source)
{
    std::string out;
    for (char c : base::cp1252::upper(AsciiText(base::trim(source)))) {
        if ((c >= 'A' && c <= 'Z') || IsDigit(c) || c == '-' || c == '&')
            out += c;
        if (out.size() == 4)
            break;
    }
    return out;
}

namespace {
// Whether a stored number matches a pattern of "N" (a digit) and other characters.
bool Matches(const std::string& t, const char* p)
{
    // Equal lengths are settled first, so the loop can index the pattern by the positions of the
    // text.
    if (t.size() != std::strlen(p))
        return false;
    for (std::size_t i = 0; i < t.size(); ++i)
        if (p[i] == 'N' ? !IsDigit(t[i]) : t[i] != p[i])
            return false;
    return true;
}

} // namespace

// The position of the dashes decides: "12-3456789" gives "1" and "123-45-6789" gives "2". Nine
// digits without dashes do not tell which kind they are, so the type is left blank.
std::string TinType(const std::string& stored)
{
    const std::string t = base::trim(stored);
    if (Matches(t, "NN-NNNNNNN"))
        return "1";
    if (Matches(t, "NNN-NN-NNNN"))
        return "2";
    return " ";
}

// Dashes and blanks are skipped; any other character, or a count other than nine, makes the whole
// number unusable and the result empty. It does not test the grouping, which is left to the
// functions that match patterns.
std::string TinDigits(const std::string& stored)
{
    std::string d;
    for (char c : stored) {
        if (c == '-' || c == ' ')
            continue;
        if (!IsDigit(c))
            return {};
        d += c;
    }
    return d.size() == 9 ? d : std::string();
}

bool ValidTin(const std::string& stored) { return !TinDigits(stored).empty(); }

namespace {

int Number2(const std::string& t, std::size_t at) { return (t[at] - '0') * 10 + (t[at + 1] - '0'); }

} // namespace

// Such a number also has nine digits and would pass TinDigits, so FiledTin has to ask here first.
bool CanadianSin(const std::string& stored)
{
    const std::string t = base::trim(stored);
    return Matches(t, "NNN-NNN-NNN") || Matches(t, "NNN NNN NNN");
}

// Needs the dashes, since they decide which rules apply. An employer number may have neither the
// prefix 00 nor a serial of zeros; a social security number may not have area 000 or 666, group 00
// or serial 0000. An area starting with 9 is judged by its group alone: 900-70-1234 passes and
// 900-93-1234 does not.
bool ValidUsTin(const std::string& stored)
{
    const std::string t = base::trim(stored);
    if (Matches(t, "NN-NNNNNNN"))
        return t.substr(0, 2) != "00" && t.substr(3) != "0000000";
    if (!Matches(t, "NNN-NN-NNNN"))
        return false;
    const std::string area = t.substr(0, 3);
    const int group = Number2(t, 4);
    if (area[0] == '9') {
        // An ITIN: its middle digits lie in the ranges the IRS issues.
        return (group >= 50 && group <= 65) || (group >= 70 && group <= 88) || (group >= 90 && group <= 92) ||
               (group >= 94 && group <= 99);
    }
    return area != "000" && area != "666" && group != 0 && t.substr(7) != "0000";
}

// A Canadian number is never filed, whatever the address. A foreign payee's number must also be a
// valid US number in its dashed form, since nine bare digits might be anything; for a US payee
// nine digits are enough. An empty result leaves the TIN field and its type blank.
std::string FiledTin(const std::string& stored, bool foreign)
{
    if (CanadianSin(stored))
        return {};
    if (foreign && !ValidUsTin(stored))
        return {};
    return TinDigits(stored);
}

// Rounds to the cent before dividing, so no fraction is lost to integer division: 12.345 becomes
// 12.35, held as 123500, and gives 1235.
long long Cents(base::Currency amount) { return amount.roundedAway(2).raw() / 100; }

bool ValidTaxYear(const std::string& year)
{
    // The length is tested first, so the four positions exist when they are read. The records take
    // the year unchanged in four places.
    return year.size() == 4 && IsDigit(year[0]) && IsDigit(year[1]) && IsDigit(year[2]) && IsDigit(year[3]);
}

// Collects every message instead of stopping at the first, so the user can correct them all in one
// go; an empty list means the company can file. The tax ID alone gives at most one message, with
// dashes reported before length. The texts are tested after AsciiText, because a name without any
// ASCII form would come out blank in the record.
std::vector<std::string> CheckFilingCompany(const FilingCompany& c, const std::string& idEmptyMessage)
{
    std::vector<std::string> m;
    const std::string id = base::trim(c.id);
    if (id.find('-') != std::string::npos)
        m.push_back("Please remove dashes in your, Tax ID # in Utilities, Setup");
    else if (id.empty())
        m.push_back(idEmptyMessage);
    else if (id.size() != 9 || Digits(id) != id)
        m.push_back("Your Tax ID # must be 9 digits. Please correct it in Utilities, Setup");
    // The fields the T and A records require of the issuer.
    if (base::trim(AsciiText(c.name)).empty())
        m.push_back("Please fill-in your company name in Utilities, Setup");
    if (base::trim(AsciiText(c.street)).empty())
        m.push_back("Please fill-in your company's street address in Utilities, Setup");
    if (base::trim(AsciiText(c.city)).empty())
        m.push_back("Please fill-in your company's city in Utilities, Setup");
    const std::string state = CompanyState(c.coState);
    // The ZIP is passed as empty so that the state alone decides; the blank state is tested
    // separately because CountryOf would count it as the United States.
    if (state.empty() || CountryOf(state, "") != AddressCountry::UnitedStates)
        m.push_back("The state of your company (the first two characters of its state and ZIP) must be a US state. "
                    "Please correct it in Utilities, Setup");
    const std::string zip = CompanyZip(c.coState);
    if (zip.size() != 5 && zip.size() != 9)
        m.push_back("The ZIP code after the state must be 5 or 9 digits. Please correct it in Utilities, Setup");
    if (base::trim(AsciiText(c.oper)).empty())
        m.push_back("Please fill-in the contact (operator) name in Utilities, Setup");
    if (Digits(c.phone).empty())
        m.push_back("Please fill-in your company telephone in Utilities, Setup");
    // Whatever is not "I" counts as a vendor, a blank included. TRecord applies the same test, so
    // the vendor block is required exactly when it is written.
    if (base::trim(c.vendorIndicator) != "I") {
        const std::pair<const std::string*, const char*> block[] = {
            {&c.vendorName, "IRS_VNAME (vendor name)"},       {&c.vendorStreet, "IRS_VSTRT (vendor address)"},
            {&c.vendorCity, "IRS_VCITY (vendor city)"},       {&c.vendorState, "IRS_VST (vendor state)"},
            {&c.vendorZip, "IRS_VZIP (vendor ZIP)"},          {&c.vendorContact, "IRS_VCONT (vendor contact)"},
            {&c.vendorPhone, "IRS_VPHON (vendor telephone)"},
        };
        // The ZIP and the telephone also need at least one digit, since only their digits go into
        // the record. They are recognised by address, so the pointers in the table must lead to
        // the fields of c itself.
        for (const auto& [value, name] : block)
            if (base::trim(*value).empty() || ((value == &c.vendorZip || value == &c.vendorPhone) && Digits(*value).empty()))
                m.push_back(std::string("Please fill-in ") + name + " in Filing Settings, or set the vendor indicator to I");
    }
    return m;
}

// An empty result means the code is usable. Lower-case letters pass, as the record upper-cases
// them.
std::string CheckFilingTcc(const std::string& tcc)
{
    const std::string t = base::trim(tcc);
    if (t.empty())
        return "Please fill-in TCC #";
    bool ok = t.size() == 5;
    for (char ch : t)
        ok = ok && ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || IsDigit(ch));
    return ok ? std::string() : "The TCC # must be 5 letters or digits. Please correct it in Utilities, Setup";
}

// ---- records

std::string TRecord(const FilingCompany& c, const FilingRun& run, int payees)
{
    // Built twice in a run: first with 0 payees to hold its place, then with the real count once
    // the walk is over. Both have the same length, so the second can overwrite the first.
    Rec r;
    r.raw(1, "T");
    r.raw(2, run.taxYear);
    r.raw(6, run.priorYear ? "P" : " ");
    r.text(7, 9, base::trim(c.id));
    r.text(16, 5, c.tcc);
    r.text(30, 40, c.name);
    r.text(110, 40, c.name);
    r.text(190, 40, c.street);
    r.text(230, 40, c.city);
    r.text(270, 2, CompanyState(c.coState));
    r.text(272, 9, CompanyZip(c.coState));
    r.raw(296, Number(payees, 8, "number of payees"));
    r.text(304, 40, c.oper);
    r.text(344, 15, CompanyPhone(c.phone));
    r.text(359, 50, c.email);
    // Fixed, because T is always the first record, as A is the second; WriteFilingFile therefore
    // starts its own counting after 2.
    r.raw(500, "00000001");
    const bool vendor = base::trim(c.vendorIndicator) != "I";
    r.raw(518, vendor ? "V" : "I");
    if (vendor) {
        r.text(519, 40, c.vendorName);
        r.text(559, 40, c.vendorStreet);
        r.text(599, 40, c.vendorCity);
        r.text(639, 2, c.vendorState);
        r.text(641, 9, Digits(c.vendorZip));
        r.text(650, 40, c.vendorContact);
        r.text(690, 15, Digits(c.vendorPhone));
    }
    return r.str();
}

std::string ARecord(const FilingCompany& c, const FilingForm& form, const FilingRun& run, bool combined)
{
    Rec r;
    r.raw(1, "A");
    r.raw(2, run.taxYear);
    // Announces state filing, so it must be "1" only when a K record follows; WriteFilingFile
    // knows that only after the last payee.
    r.raw(6, combined ? "1" : " ");
    r.text(12, 9, base::trim(c.id));
    r.raw(26, form.typeOfReturn);
    r.text(28, 18, form.amountCodes);
    r.text(53, 40, c.name);
    r.raw(133, "0");
    r.text(134, 40, c.street);
    r.text(174, 40, c.city);
    r.text(214, 2, CompanyState(c.coState));
    r.text(216, 9, CompanyZip(c.coState));
    r.text(225, 15, CompanyPhone(c.phone));
    r.raw(500, "00000002");
    return r.str();
}

// Only Canada counts as foreign. An unknown state gives false as well, but CheckPayee refuses such
// a payee before a record is built.
bool Payee::foreign() const { return CountryOf(state, zip) == AddressCountry::Canada; }

std::string PayeeProblem::fieldText() const { return field + " " + why; }

std::string PayeeProblem::text() const
{
    const std::string n = base::trim(name).empty() ? std::string("(no name)") : base::trim(name);
    return base::trim(number) + " " + n + ": " + fieldText();
}

// The base class is initialised before the member, so the message is made from the list before the
// list is moved away.
FilingRefused::FilingRefused(std::vector<PayeeProblem> problems)
    : FilingError(RefusalMessage(problems)), problems_(std::move(problems))
{
}

std::string RefusalMessage(const std::vector<PayeeProblem>& problems)
{
    std::vector<std::string> payees;
    // Counts payees, not problems, by comparing with the last number only: problems for 12, 12 and
    // 15 make two payees. This relies on the problems of one payee standing together, as
    // WriteFilingFile appends them.
    for (const PayeeProblem& p : problems)
        if (payees.empty() || payees.back() != p.number)
            payees.push_back(p.number);
    std::string m = "The file was not written: " + std::to_string(payees.size()) +
                    (payees.size() == 1 ? " payee" : " payees") +
                    " cannot be filed. Please correct them and run the file again.";
    for (const PayeeProblem& p : problems)
        m += "\n" + p.text();
    return m;
}

// Returns all problems of the payee, and an empty list if the payee can be filed. A missing or
// unusable TIN is not among them, since BRecord then leaves the field blank.
std::vector<PayeeProblem> CheckPayee(const Payee& p)
{
    std::vector<PayeeProblem> out;
    auto problem = [&](const std::string& field, const std::string& why) {
        out.push_back(PayeeProblem{p.account, p.name1, field, why});
    };
    auto blank = [](const std::string& v) { return base::trim(AsciiText(v)).empty(); };
    // Tested as it will be written: a name of nothing but punctuation comes out of NameLineText
    // empty and counts as blank.
    if (NameLineText(p.name1).empty())
        problem("first payee name line (288-327)", "is blank");
    if (blank(p.street))
        problem("payee mailing address (368-407)", "is blank");
    switch (CountryOf(p.state, p.zip)) {
    case AddressCountry::Canada:
        if (blank(p.city))
            problem("payee city, province, postal code and country (448-498)", "has no city");
        break;
    case AddressCountry::UnitedStates: {
        if (blank(p.city))
            problem("payee city (448-487)", "is blank");
        // A blank state does arrive here, because CountryOf counts it as the United States.
        if (blank(p.state))
            problem("payee state (488-489)", "is blank");
        const std::string zip = Digits(p.zip);
        if (base::trim(p.zip).empty())
            problem("payee ZIP (490-498)", "is blank");
        else if (zip.size() != 5 && zip.size() != 9)
            problem("payee ZIP (490-498)", "\"" + base::trim(p.zip) + "\" is not 5 or 9 digits");
        break;
    }
    case AddressCountry::Unknown:
        problem("payee state (488-489)", "\"" + base::trim(p.state) + "\" is neither a US state nor a Canadian province");
        break;
    }
    for (int k = 0; k < kAmounts; ++k) {
        const long long cents = Cents(p.amounts[static_cast<std::size_t>(k)]);
        // The place is worked out as in BHead, so the message points into the record: k = 9 is
        // amount A at 163-174.
        const int start = 55 + 12 * k;
        const std::string field = std::string("payment amount ") + "123456789ABCDEFGHJ"[k] + " (" +
                                  std::to_string(start) + "-" + std::to_string(start + 11) + ")";
        if (cents < 0)
            problem(field, "is below zero (" + base::formatCurrency("#,##0.00", p.amounts[static_cast<std::size_t>(k)]) +
                               "), which cannot be filed");
        else if (cents > 999999999999LL)
            problem(field, "is too large for the file");
    }
    return out;
}

// Repeats CheckPayee for callers that did not, and throws with the first problem only. The payee
// must be complete, because the tail fields are written as they come.
std::string BRecord(const FilingForm& form, const FilingRun& run, const Payee& p, bool combined, int sequence)
{
    const std::vector<PayeeProblem> problems = CheckPayee(p);
    if (!problems.empty())
        throw FilingError(problems.front().text());
    const bool foreign = p.foreign();
    Rec r;
    r.raw(1, "B");
    r.raw(2, run.taxYear);
    r.text(7, 4, NameControl(p.nameControlSource));
    // The type is set only along with a number that is really filed, so the two are either both
    // present or both blank.
    const std::string tin = FiledTin(p.tin, foreign);
    r.raw(11, tin.empty() ? " " : TinType(p.tin));
    r.text(12, 9, tin);
    r.text(21, 20, p.account);
    std::array<long long, kAmounts> cents{};
    for (int k = 0; k < kAmounts; ++k)
        cents[static_cast<std::size_t>(k)] = Cents(p.amounts[static_cast<std::size_t>(k)]);
    PutAmounts(r, 55, 12, cents, "payment amount");
    r.text(288, 40, NameLineText(p.name1));
    r.text(328, 40, NameLineText(p.name2));
    r.text(368, 40, p.street);
    if (foreign) {
        // CheckRecord reads this position to choose the foreign layout, so it has to agree with
        // the one-line address written next.
        r.raw(287, "1");
        r.text(448, 51, ForeignCityLine(p.city, p.state, p.zip, CountryName(AddressCountry::Canada)));
    } else {
        r.text(448, 40, p.city);
        r.text(488, 2, p.state);
        r.text(490, 9, Digits(p.zip));
    }
    r.raw(500, Number(sequence, 8, "sequence number"));
    // Tail fields carry their own positions, and each value is converted and cut to its length
    // like the other texts.
    for (const TailField& f : p.tail)
        r.text(f.start, f.length, f.value);
    // Needs all four: a form with state codes, approved combined filing, a US address and
    // California. WriteFilingFile finds the payees for the K record by this code, so it must be
    // the last word at 747.
    if (form.stateCodes && combined && !foreign && InCalifornia(p))
        r.raw(747, "06");
    return r.str();
}

std::string CRecord(const FilingTotals& t, int sequence)
{
    Rec r;
    r.raw(1, "C");
    r.raw(2, Number(t.payees, 8, "number of payees"));
    // The totals have 18 digits against the 12 of a single amount, which leaves room for the sum
    // of many payees.
    PutAmounts(r, 16, 18, t.totals, "control total");
    r.raw(500, Number(sequence, 8, "sequence number"));
    return r.str();
}

// The counterpart of C for the payees with the state code only, so its count and totals never
// exceed those in C.
std::string KRecord(const FilingTotals& t, int sequence)
{
    Rec r;
    r.raw(1, "K");
    r.raw(2, Number(t.statePayees, 8, "number of payees"));
    PutAmounts(r, 16, 18, t.stateTotals, "control total");
    r.raw(500, Number(sequence, 8, "sequence number"));
    r.raw(747, "06");
    return r.str();
}

std::string FRecord(int sequence)
{
    Rec r;
    r.raw(1, "F");
    // One, since a file written here holds a single A record.
    r.raw(2, "00000001");
    r.raw(10, std::string(21, '0'));
    r.raw(500, Number(sequence, 8, "sequence number"));
    return r.str();
}

// Throws at the first difference between a record and its layout, and also when the layout itself
// has a gap or does not end at 748. This catches a builder and a table that have drifted apart
// before the record is written.
void CheckRecord(const std::string& record, const FilingForm& form)
{
    // Has to come first, because everything below reads fixed positions.
    if (record.size() != static_cast<std::size_t>(kRecordLength))
        throw FilingError("A record is not " + std::to_string(kRecordLength) + " characters long");
    const char type = record[0];
    std::vector<FieldSpec> layout;
    switch (type) {
    case 'T': layout = TLayout(); break;
    case 'A': layout = ALayout(); break;
    case 'B':
        // The layout is a copy, so adding the form's tail does not change the shared table. Index
        // 286 is position 287, the foreign indicator.
        layout = BHead(record[286] == '1');
        layout.insert(layout.end(), form.bTail.begin(), form.bTail.end());
        break;
    case 'C':
    case 'K': layout = TotalsLayout(type); break;
    case 'F': layout = FLayout(); break;
    default: throw FilingError(std::string("Unknown record type ") + type);
    }
    const std::string name = std::string(1, type) + " record";
    int next = 1;
    for (const FieldSpec& f : layout) {
        if (f.start != next)
            throw FilingError(name + ": the layout leaves a gap at " + std::to_string(next));
        next = f.start + f.length;
        const std::string v = record.substr(static_cast<std::size_t>(f.start - 1), static_cast<std::size_t>(f.length));
        auto fail = [&](const char* why) {
            throw FilingError(name + ", " + f.name + " (" + std::to_string(f.start) + "-" +
                              std::to_string(f.start + f.length - 1) + "): " + why);
        };
        for (char c : v)
            if (c < 0x20 || c > 0x7E)
                fail("not printable ASCII");
        switch (f.kind) {
        case 'L':
            // Position 1 must repeat the record type; other literals only have to be without
            // blanks.
            if (f.start == 1 ? v[0] != type : v.find(' ') != std::string::npos)
                fail("wrong literal");
            break;
        case 'B':
            if (v.find_first_not_of(' ') != std::string::npos)
                fail("must be blank");
            break;
        case 'N':
            if (Digits(v) != v)
                fail("must be digits");
            break;
        case 'D': {
            const std::string t = base::trim(v);
            // Blanks may follow the digits but not precede or split them; an empty field passes.
            if (Digits(t) != t || (!t.empty() && v[0] == ' '))
                fail("must be digits, left-justified");
            break;
        }
        case 'A':
            if (v[0] == ' ' && v.find_first_not_of(' ') != std::string::npos)
                fail("must be left-justified");
            break;
        case 'Y':
            if (v.find_first_not_of(' ') != std::string::npos && (v.size() != 8 || Digits(v) != v))
                fail("must be a date YYYYMMDD or blank");
            break;
        default: break;
        }
    }
    // The next free position after a full record is 749.
    if (next != kRecordLength + 1)
        throw FilingError(name + ": the layout does not cover the record");
}

// ---- the file

namespace {

class FileOut {
public:
    // Binary mode keeps the line ends at exactly two bytes on every platform, and the positions
    // used by patch depend on that.
    explicit FileOut(const std::string& path) : path_(path), out_(path, std::ios::binary | std::ios::trunc)
    {
        if (!out_)
            fail();
    }
    void put(const std::string& record)
    {
        out_.write(record.data(), static_cast<std::streamsize>(record.size()));
        out_.write("\r\n", 2);
        if (!out_)
            fail();
    }
    // Overwrites in place and leaves the write position behind the new text, so it may be used
    // only after the last put.
    void patch(std::streamoff at, const std::string& text)
    {
        out_.seekp(at);
        out_.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!out_)
            fail();
    }
    void close()
    {
        // Closing writes out what is still buffered, so a full disk may show up only here.
        out_.close();
        if (out_.fail())
            fail();
    }
    [[noreturn]] void fail() const
    {
        // Read before any string is built, since that work could change errno. With no error
        // number the message ends at the path.
        const int e = errno;
        throw FilingError("Cannot write " + path_ + (e ? std::string(": ") + std::strerror(e) : std::string()));
    }

private:
    std::string path_;
    std::ofstream out_;
};

} // namespace

// The file is written under a temporary name and takes its real one only when complete, so a
// failed run leaves an earlier file of that name as it was. The walk is run once and must call its
// function for each payee in file order. A walk without payees still gives T, A, C and F with zero
// totals.
FilingTotals WriteFilingFile(const std::string& path, const FilingCompany& c, const FilingForm& form,
                             const FilingRun& run, const PayeeWalk& walk)
{
    namespace fs = std::filesystem;
    const std::string temp = path + ".tmp";
    FilingTotals t;
    try {
        FileOut out(temp);
        const bool combined = form.stateCodes && c.combinedFederalState;
        auto put = [&](const std::string& rec) {
            CheckRecord(rec, form);
            out.put(rec);
        };
        // T and A are provisional: the number of payees and the need for a K record are known only
        // after the walk.
        put(TRecord(c, run, 0));
        put(ARecord(c, form, run, false));
        int sequence = 2;
        std::vector<PayeeProblem> problems;
        walk([&](const Payee& p) {
            std::vector<PayeeProblem> mine = CheckPayee(p);
            // Once one payee has failed, the valid ones after it are skipped too, since the file
            // will be discarded.
            if (!mine.empty() || !problems.empty()) {
                // Nothing more is written, but the walk goes on so that every problem is named.
                problems.insert(problems.end(), mine.begin(), mine.end());
                return;
            }
            // Counts up from 2, so with two payees the B records are 3 and 4, C is 5 and F is 6,
            // or K is 6 and F is 7.
            const std::string rec = BRecord(form, run, p, combined, ++sequence);
            put(rec);
            ++t.payees;
            // Asks the finished record rather than repeating the rule, so the K totals cover
            // exactly the payees that carry the code.
            const bool state = rec.compare(746, 2, "06") == 0;
            if (state)
                ++t.statePayees;
            for (std::size_t k = 0; k < kAmounts; ++k) {
                const long long v = Cents(p.amounts[k]);
                t.totals[k] += v;
                if (state)
                    t.stateTotals[k] += v;
            }
        });
        if (!problems.empty())
            throw FilingRefused(std::move(problems));
        put(CRecord(t, ++sequence));
        // Combined filing alone is not enough: without a payee of the state there is no K record,
        // and the A record must then not announce one.
        const bool k = combined && t.statePayees > 0;
        if (k)
            put(KRecord(t, ++sequence));
        put(FRecord(++sequence));
        // T and A as they are now known, checked like every record.
        const std::string tRec = TRecord(c, run, t.payees), aRec = ARecord(c, form, run, k);
        CheckRecord(tRec, form);
        CheckRecord(aRec, form);
        out.patch(0, tRec);
        // The T record of 748 characters and its line end of two come first, so the A record
        // starts at byte 750.
        out.patch(kRecordLength + 2, aRec);
        out.close();
        std::error_code ec;
        // The file was closed just before, as an open one cannot be renamed on every platform. The
        // temporary name only adds to the path, so both lie in the same directory.
        fs::rename(temp, path, ec);
        if (ec)
            throw FilingError("Cannot write " + path + ": " + ec.message());
    } catch (...) {
        // The file object belongs to the try block and is already destroyed here, so the temporary
        // file is closed and can be removed. A failure to remove it is ignored, which lets the
        // original exception reach the caller.
        std::error_code ec;
        fs::remove(temp, ec);
        throw;
    }
    return t;
}

} // namespace tax
