#include "tax/IrsFile.h"

#include "base/Text1252.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace tax {

namespace {

std::string Trim(const std::string& s)
{
    std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    std::size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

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
    if (static_cast<int>(n.size()) > width)
        throw FilingError(std::string("An amount is too large for the file (") + what + ")");
    return Pad(n, width, '0');
}

// A record under construction: 748 blanks; text fields upper-cased, made ASCII and cut.
class Rec {
public:
    Rec() : r_(kRecordLength, ' ') {}
    void text(int start, int length, const std::string& value)
    {
        std::string v = base::cp1252::upper(AsciiText(Trim(value)));
        if (static_cast<int>(v.size()) > length)
            v.resize(static_cast<std::size_t>(length));
        r_.replace(static_cast<std::size_t>(start - 1), v.size(), v);
    }
    void raw(int start, const std::string& value) { r_.replace(static_cast<std::size_t>(start - 1), value.size(), value); }
    const std::string& str() const { return r_; }

private:
    std::string r_;
};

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

const std::vector<FieldSpec>& BHead()
{
    static const std::vector<FieldSpec> l = [] {
        std::vector<FieldSpec> v = {
            {1, 1, 'L', "record type"}, {2, 4, 'N', "payment year"}, {6, 1, 'B', "corrected return"},
            {7, 4, 'A', "name control"}, {11, 1, 'C', "type of TIN"}, {12, 9, 'D', "payee TIN"},
            {21, 20, 'A', "payer's account number"}, {41, 14, 'B', "blank"},
        };
        for (int k = 0; k < kAmounts; ++k)
            v.push_back({55 + 12 * k, 12, 'N', "payment amount"});
        v.insert(v.end(), {{271, 17, 'B', "blank"},
                           {288, 40, 'A', "first payee name line"},
                           {328, 40, 'A', "second payee name line"},
                           {368, 40, 'A', "payee mailing address"},
                           {408, 40, 'B', "blank"},
                           {448, 40, 'A', "payee city"},
                           {488, 2, 'A', "payee state"},
                           {490, 9, 'D', "payee ZIP"},
                           {499, 1, 'B', "blank"},
                           {500, 8, 'N', "record sequence number"},
                           {508, 36, 'B', "blank"}});
        return v;
    }();
    return l;
}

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

void PutAmounts(Rec& r, int start, int width, const std::array<long long, kAmounts>& values, const char* what)
{
    for (int k = 0; k < kAmounts; ++k)
        r.raw(start + width * k, Number(values[static_cast<std::size_t>(k)], width, what));
}

bool InCalifornia(const Payee& p) { return base::cp1252::upper(Trim(p.state)) == "CA"; }

} // namespace

FilingForm Form1099Int()
{
    FilingForm f;
    f.typeOfReturn = "6 ";
    f.amountCodes = "123456";
    f.stateCodes = true;
    f.bTail = {{544, 203, 'B', "blank"}, {747, 2, 'C', "combined federal/state code"}};
    return f;
}

std::string Digits(const std::string& text)
{
    std::string d;
    for (char c : text)
        if (IsDigit(c))
            d += c;
    return d;
}

std::string AsciiText(const std::string& text)
{
    // Windows-1252 0xC0-0xFF without their accents; 0xD7 and 0xF7 (times, divide) are no letters.
    static const char* const kHigh = "AAAAAAACEEEEIIIIDNOOOOO OUUUUYTsaaaaaaaceeeeiiiidnooooo ouuuuyty";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c <= 0x7E)
            out += ch;
        else if (c >= 0xC0)
            out += kHigh[c - 0xC0];
        else if (c == 0x8A)
            out += 'S';
        else if (c == 0x9A)
            out += 's';
        else if (c == 0x8E)
            out += 'Z';
        else if (c == 0x9E)
            out += 'z';
        else if (c == 0x9F)
            out += 'Y';
        else
            out += ' ';
    }
    return out;
}

std::string CompanyState(const std::string& coState) { return Trim(coState).substr(0, 2); }

std::string CompanyZip(const std::string& coState)
{
    const std::string t = Trim(coState);
    return t.size() > 2 ? Digits(t.substr(2, 20)) : std::string();
}

std::string NameControl(const std::string& source)
{
    std::string out;
    for (char c : base::cp1252::upper(AsciiText(Trim(source)))) {
        if ((c >= 'A' && c <= 'Z') || IsDigit(c) || c == '-' || c == '&')
            out += c;
        if (out.size() == 4)
            break;
    }
    return out;
}

std::string TinType(const std::string& stored)
{
    const std::string t = Trim(stored);
    auto pattern = [&t](const char* p) {
        if (t.size() != std::strlen(p))
            return false;
        for (std::size_t i = 0; i < t.size(); ++i)
            if (p[i] == 'N' ? !IsDigit(t[i]) : t[i] != p[i])
                return false;
        return true;
    };
    if (pattern("NN-NNNNNNN"))
        return "1";
    if (pattern("NNN-NN-NNNN"))
        return "2";
    return " ";
}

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

long long Cents(base::Currency amount) { return amount.roundedAway(2).raw() / 100; }

bool ValidTaxYear(const std::string& year)
{
    return year.size() == 4 && IsDigit(year[0]) && IsDigit(year[1]) && IsDigit(year[2]) && IsDigit(year[3]);
}

std::vector<std::string> CheckFilingCompany(const FilingCompany& c, const std::string& idEmptyMessage)
{
    std::vector<std::string> m;
    const std::string id = Trim(c.id);
    if (id.find('-') != std::string::npos)
        m.push_back("Please remove dashes in your, Tax ID # in Utilities, Setup");
    else if (id.empty())
        m.push_back(idEmptyMessage);
    else if (id.size() != 9 || Digits(id) != id)
        m.push_back("Your Tax ID # must be 9 digits. Please correct it in Utilities, Setup");
    const std::string zip = CompanyZip(c.coState);
    if (zip.size() != 5 && zip.size() != 9)
        m.push_back("The ZIP code after the state must be 5 or 9 digits. Please correct it in Utilities, Setup");
    if (Trim(c.vendorIndicator) != "I") {
        const std::pair<const std::string*, const char*> block[] = {
            {&c.vendorName, "IRS_VNAME (vendor name)"},       {&c.vendorStreet, "IRS_VSTRT (vendor address)"},
            {&c.vendorCity, "IRS_VCITY (vendor city)"},       {&c.vendorState, "IRS_VST (vendor state)"},
            {&c.vendorZip, "IRS_VZIP (vendor ZIP)"},          {&c.vendorContact, "IRS_VCONT (vendor contact)"},
            {&c.vendorPhone, "IRS_VPHON (vendor telephone)"},
        };
        for (const auto& [value, name] : block)
            if (Trim(*value).empty() || ((value == &c.vendorZip || value == &c.vendorPhone) && Digits(*value).empty()))
                m.push_back(std::string("Please fill-in ") + name + " in Filing Settings, or set the vendor indicator to I");
    }
    return m;
}

std::string CheckFilingTcc(const std::string& tcc)
{
    const std::string t = Trim(tcc);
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
    Rec r;
    r.raw(1, "T");
    r.raw(2, run.taxYear);
    r.raw(6, run.priorYear ? "P" : " ");
    r.text(7, 9, Trim(c.id));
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
    r.raw(500, "00000001");
    const bool vendor = Trim(c.vendorIndicator) != "I";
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
    r.raw(6, combined ? "1" : " ");
    r.text(12, 9, Trim(c.id));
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

std::string BRecord(const FilingForm& form, const FilingRun& run, const Payee& p, bool combined, int sequence)
{
    Rec r;
    r.raw(1, "B");
    r.raw(2, run.taxYear);
    r.text(7, 4, NameControl(p.nameControlSource));
    const std::string tin = TinDigits(p.tin);
    r.raw(11, tin.empty() ? " " : TinType(p.tin));
    r.text(12, 9, tin);
    r.text(21, 20, p.account);
    std::array<long long, kAmounts> cents{};
    for (int k = 0; k < kAmounts; ++k)
        cents[static_cast<std::size_t>(k)] = Cents(p.amounts[static_cast<std::size_t>(k)]);
    PutAmounts(r, 55, 12, cents, "payment amount");
    r.text(288, 40, p.name1);
    r.text(328, 40, p.name2);
    r.text(368, 40, p.street);
    r.text(448, 40, p.city);
    r.text(488, 2, p.state);
    r.text(490, 9, Digits(p.zip));
    r.raw(500, Number(sequence, 8, "sequence number"));
    for (const TailField& f : p.tail)
        r.text(f.start, f.length, f.value);
    if (form.stateCodes && combined && InCalifornia(p))
        r.raw(747, "06");
    return r.str();
}

std::string CRecord(const FilingTotals& t, int sequence)
{
    Rec r;
    r.raw(1, "C");
    r.raw(2, Number(t.payees, 8, "number of payees"));
    PutAmounts(r, 16, 18, t.totals, "control total");
    r.raw(500, Number(sequence, 8, "sequence number"));
    return r.str();
}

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
    r.raw(2, "00000001");
    r.raw(10, std::string(21, '0'));
    r.raw(500, Number(sequence, 8, "sequence number"));
    return r.str();
}

void CheckRecord(const std::string& record, const FilingForm& form)
{
    if (record.size() != static_cast<std::size_t>(kRecordLength))
        throw FilingError("A record is not " + std::to_string(kRecordLength) + " characters long");
    const char type = record[0];
    std::vector<FieldSpec> layout;
    switch (type) {
    case 'T': layout = TLayout(); break;
    case 'A': layout = ALayout(); break;
    case 'B':
        layout = BHead();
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
            const std::string t = Trim(v);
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
    if (next != kRecordLength + 1)
        throw FilingError(name + ": the layout does not cover the record");
}

// ---- the file

namespace {

class FileOut {
public:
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
    void patch(std::streamoff at, const std::string& text)
    {
        out_.seekp(at);
        out_.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!out_)
            fail();
    }
    void close()
    {
        out_.close();
        if (out_.fail())
            fail();
    }
    [[noreturn]] void fail() const
    {
        const int e = errno;
        throw FilingError("Cannot write " + path_ + (e ? std::string(": ") + std::strerror(e) : std::string()));
    }

private:
    std::string path_;
    std::ofstream out_;
};

} // namespace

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
        put(TRecord(c, run, 0));
        put(ARecord(c, form, run, false));
        int sequence = 2;
        walk([&](const Payee& p) {
            const std::string rec = BRecord(form, run, p, combined, ++sequence);
            put(rec);
            ++t.payees;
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
        put(CRecord(t, ++sequence));
        const bool k = combined && t.statePayees > 0;
        if (k)
            put(KRecord(t, ++sequence));
        put(FRecord(++sequence));
        // T and A as they are now known, checked like every record.
        const std::string tRec = TRecord(c, run, t.payees), aRec = ARecord(c, form, run, k);
        CheckRecord(tRec, form);
        CheckRecord(aRec, form);
        out.patch(0, tRec);
        out.patch(kRecordLength + 2, aRec);
        out.close();
        std::error_code ec;
        fs::rename(temp, path, ec);
        if (ec)
            throw FilingError("Cannot write " + path + ": " + ec.message());
    } catch (...) {
        std::error_code ec;
        fs::remove(temp, ec);
        throw;
    }
    return t;
}

} // namespace tax
