/*
 * Turns a fixed-column loan file into one new account. ReadFannieMaeFile feeds each line to
 * ReadFannieMaeRecord, which picks the matching entries of a rule table and stores their text in a
 * single work row. That row carries state between lines: the SSNs found in the 03A records decide
 * to whom later records belong. ImportFannieMaeRow then holds four tables, has
 * ValidateFannieMaeRow check the row, and writes the rows laid out by PlanAccount. Each value
 * keeps its column and line, so that a later message can point back into the file.
 */
#include "documents/FannieMaeImport.h"

#include "base/Text1252.h"
#include "core/DataMod.h"
#include "records/NewAccount.h"
#include "xbase/Layout.h"
#include "xbase/Table.h"
#include "base/Trim.h"

#include <QFile>

#include <cctype>
#include <memory>

namespace documents {

namespace {

using A = FannieMaeApplicant;

// The text at a place of the line (from 1), shorter when the line ends earlier.
std::string At(const std::string& line, int start, int length)
{
    // Places count from 1, as in the rules: start 4 with length 9 takes characters 4 to 12. A line
    // of 8 characters gives only 4 to 8, and one of 3 characters gives "".
    const auto from = static_cast<std::size_t>(start - 1);
    if (from >= line.size())
        return {};
    return line.substr(from, static_cast<std::size_t>(length));
}

// The width also limits what is stored, so a rule whose field is missing from FannieMaeFields
// would get 0 here and be kept as empty text.
int WidthOf(const std::string& field)
{
    for (const FannieMaeField& f : FannieMaeFields())
        if (field == f.name)
            return f.width;
    return 0;
}

// The work fields that go into numbers: each must read as one, checked as the file is read.
const char* NumberKind(const std::string& field)
{
    static const std::map<std::string, const char*> kinds = {
        {"LOANAMT", "Currency"},   {"RATE", "Float"},       {"TERM", "Integer"},    {"AGE", "Float"},
        {"CO_AGE", "Float"},       {"YRS_AT_JOB", "Float"}, {"CO_YRS_JOB", "Float"}, {"B_PMT_1", "Currency"},
        {"B_PMT_2", "Currency"},   {"CR_PMT_1", "Currency"}, {"CR_PMT_2", "Currency"}};
    const auto it = kinds.find(field);
    // A null result marks a text field, which ReadFannieMaeRecord stores without a number check.
    return it == kinds.end() ? nullptr : it->second;
}

// Where the reader takes a work field from: the start of its rule (0 for a field no rule fills).
int StartOf(const std::string& field)
{
    // The first rule naming the field answers. Each field has one rule now; with a second one,
    // messages would give the first rule's column whichever of them filled the field.
    for (const FannieMaeRule& r : FannieMaeRules())
        if (field == r.field)
            return r.start;
    return 0;
}

// Decides whether a rule takes its value from this line: the applicant must match and, if the rule
// has a code, so must characters 13 and 14. The 03A rules go by the indicator in 4 and 5, the
// later applicant records by the SSN in 4 to 12. A 05I line with the borrower's SSN and code "20"
// therefore fills B_PMT_1, and with the co-borrower's SSN CR_PMT_1.
bool Applies(const FannieMaeRule& r, const std::string& line, const FannieMaeRow& row)
{
    const std::string ssn = base::trim(At(line, 4, 9), base::kWhiteSpace);
    const std::string borrower = base::trim(row.value("SS_NUM"), base::kWhiteSpace);
    const std::string coBorrower = base::trim(row.value("CO_SS_NUM"), base::kWhiteSpace);
    bool who = false;
    switch (r.applicant) {
    case A::Any: who = true; break;
    case A::BorrowerIndicator: who = At(line, 4, 2) == "BW"; break;
    case A::CoBorrowerIndicator: who = At(line, 4, 2) == "QZ"; break;
    // An applicant is known by the SSN of its 03A: records before it belong to no one yet.
    case A::Borrower: who = !borrower.empty() && ssn == borrower; break;
    // When both applicants carry the same SSN, the line counts as the borrower's alone.
    case A::CoBorrower: who = !coBorrower.empty() && ssn != borrower && ssn == coBorrower; break;
    }
    return who && (!*r.code || At(line, 13, 2) == r.code);
}

// One value of a new row from the work field, with the place it was read from.
ImportValue From(const FannieMaeRow& row, const char* field, const char* target = nullptr)
{
    const auto line = row.lines.find(field);
    return {target ? target : field, base::trim(row.value(field), base::kWhiteSpace), StartOf(field), field,
            line == row.lines.end() ? 0 : line->second};
}

// The account as a key: upper case, as the rest of the program looks accounts up.
ImportValue AccountFrom(const FannieMaeRow& row)
{
    ImportValue v = From(row, "ACCOUNT");
    v.value = base::cp1252::upper(v.value);
    return v;
}

ImportValue Fixed(const char* field, const std::string& value)
{
    return {field, value, 0, field, 0};
}

// Lays out the new rows without touching a table. BORROWER and LOAN must stay the first two
// entries, because ValidateFannieMaeRow cuts the plan down to two before its checks. Each of the
// four rows begins with the same upper-cased account, which ties them together.
ImportAccount PlanAccount(const FannieMaeRow& row, const base::Date& today)
{
    std::vector<ImportValue> borrower, loan;
    borrower.push_back(AccountFrom(row));
    for (const char* f : {"F_NAME", "M_NAME", "L_NAME", "SS_NUM", "HOME_NO", "WORK_NO", "EMP_NAME",
                          "EMP_TITLE", "YRS_AT_JOB"})
        borrower.push_back(From(row, f));
    borrower.push_back(From(row, "AGE", "YRS_AT_PRO"));
    for (const char* f : {"B_PMT_1", "B_PMT_2", "CR_PMT_1", "CR_PMT_2", "SF_NAME", "SM_NAME", "SL_NAME", "CO_SS_NUM"})
        borrower.push_back(From(row, f));
    borrower.push_back(From(row, "CO_YRS_JOB", "YRS_AT_J_S"));
    borrower.push_back(From(row, "CO_AGE", "YRS_AT_P_S"));
    for (const char* f : {"PRES_STRET", "PRES_CITY", "PRES_ST", "PRES_ZIP", "PROP_STRET", "PROP_CITY", "PROP_ST",
                          "PROP_ZIP"})
        borrower.push_back(From(row, f));
    loan.push_back(AccountFrom(row));
    for (const char* f : {"LOANAMT", "RATE", "TERM"})
        loan.push_back(From(row, f));
    // One number fills two fields: a TERM of 360 gives 360 in both TERM and BALLON_MOS.
    loan.push_back(From(row, "TERM", "BALLON_MOS"));
    loan.push_back(Fixed("DATE_REC", today.toMdy()));
    loan.push_back(Fixed("TYPE_LOAN", "A"));
    loan.push_back(Fixed("POSITION", "1"));
    loan.push_back(Fixed("ADJUSTABLE", "F"));
    loan.push_back(Fixed("P_OR_R", "N"));
    loan.push_back(Fixed("PIPESTAT", "I"));
    return {{"BORROWER", borrower},
            {"LOAN", loan},
            {"PROPERTY", {AccountFrom(row)}},
            {"COMMERC", {AccountFrom(row)}}};
}

} // namespace

// These widths serve twice: they define the columns of the import table through
// FannieMaeFieldList, and they limit the text ReadFannieMaeRecord keeps. Changing one changes
// both.
const std::vector<FannieMaeField>& FannieMaeFields()
{
    static const std::vector<FannieMaeField> fields = {
        {"ACCOUNT", 10},    {"SS_NUM", 15},     {"F_NAME", 30},     {"M_NAME", 30},     {"L_NAME", 30},
        {"PRES_STRET", 50}, {"PRES_CITY", 35},  {"PRES_ST", 2},     {"PRES_ZIP", 10},   {"HOME_NO", 25},
        {"WORK_NO", 25},    {"PROP_STRET", 50}, {"PROP_CITY", 35},  {"PROP_ST", 2},     {"PROP_ZIP", 10},
        {"LOANAMT", 15},    {"RATE", 7},        {"TERM", 3},        {"EMP_NAME", 25},   {"EMP_TITLE", 25},
        {"YRS_AT_JOB", 2},  {"AGE", 3},         {"CO_SS_NUM", 15},  {"SF_NAME", 30},    {"SM_NAME", 30},
        {"SL_NAME", 30},    {"CO_EMP_NAM", 25}, {"CO_EMP_TIT", 25}, {"CO_YRS_JOB", 2},  {"CO_AGE", 3},
        {"B_PMT_1", 15},    {"B_PMT_2", 15},    {"CR_PMT_1", 15},   {"CR_PMT_2", 15}};
    return fields;
}

// Builds the field definition for createTable, each entry closed by a semicolon: "ACCOUNT, Char,
// 10;SS_NUM, Char, 15;" and so on.
std::string FannieMaeFieldList()
{
    std::string list;
    for (const FannieMaeField& f : FannieMaeFields())
        list += std::string(f.name) + ", Char, " + std::to_string(f.width) + ";";
    return list;
}

// Each rule gives the record id, the applicant, a code or "", the start, the length and the field.
// The LOANAMT rule thus reads characters 131 to 145 of an 01A line. ACCOUNT stands first for 01A
// so that the number checks of the same line already have the account to pass on.
const std::vector<FannieMaeRule>& FannieMaeRules()
{
    // Applied in this order within a line; the applicant of a line is decided before any of its
    // values is taken.
    static const std::vector<FannieMaeRule> rules = {
        {"01A", A::Any, "", 116, 15, "ACCOUNT"},
        {"01A", A::Any, "", 131, 15, "LOANAMT"},
        {"01A", A::Any, "", 146, 7, "RATE"},
        {"01A", A::Any, "", 153, 3, "TERM"},
        {"02A", A::Any, "", 4, 50, "PROP_STRET"},
        {"02A", A::Any, "", 54, 35, "PROP_CITY"},
        {"02A", A::Any, "", 89, 2, "PROP_ST"},
        {"02A", A::Any, "", 91, 5, "PROP_ZIP"},
        {"03A", A::BorrowerIndicator, "", 6, 9, "SS_NUM"},
        {"03A", A::BorrowerIndicator, "", 15, 35, "F_NAME"},
        {"03A", A::BorrowerIndicator, "", 50, 35, "M_NAME"},
        {"03A", A::BorrowerIndicator, "", 85, 35, "L_NAME"},
        {"03A", A::BorrowerIndicator, "", 124, 10, "HOME_NO"},
        {"03A", A::BorrowerIndicator, "", 134, 3, "AGE"},
        {"03A", A::CoBorrowerIndicator, "", 6, 9, "CO_SS_NUM"},
        {"03A", A::CoBorrowerIndicator, "", 15, 35, "SF_NAME"},
        {"03A", A::CoBorrowerIndicator, "", 50, 35, "SM_NAME"},
        {"03A", A::CoBorrowerIndicator, "", 85, 35, "SL_NAME"},
        {"03A", A::CoBorrowerIndicator, "", 134, 3, "CO_AGE"},
        // The present residence only: a former address or the mailing address would replace it.
        {"03C", A::Borrower, "ZG", 15, 50, "PRES_STRET"},
        {"03C", A::Borrower, "ZG", 65, 35, "PRES_CITY"},
        {"03C", A::Borrower, "ZG", 100, 2, "PRES_ST"},
        {"03C", A::Borrower, "ZG", 102, 5, "PRES_ZIP"},
        {"04A", A::Borrower, "", 13, 35, "EMP_NAME"},
        {"04A", A::Borrower, "", 136, 25, "EMP_TITLE"},
        {"04A", A::Borrower, "", 130, 2, "YRS_AT_JOB"},
        {"04A", A::Borrower, "", 161, 10, "WORK_NO"},
        {"04A", A::CoBorrower, "", 13, 35, "CO_EMP_NAM"},
        {"04A", A::CoBorrower, "", 136, 25, "CO_EMP_TIT"},
        {"04A", A::CoBorrower, "", 130, 2, "CO_YRS_JOB"},
        {"05I", A::Borrower, "20", 15, 15, "B_PMT_1"},
        {"05I", A::Borrower, "17", 15, 15, "B_PMT_2"},
        {"05I", A::CoBorrower, "20", 15, 15, "CR_PMT_1"},
        {"05I", A::CoBorrower, "17", 15, 15, "CR_PMT_2"},
    };
    return rules;
}

// A field that was never read and one that was read blank both give "", so callers cannot tell
// them apart.
std::string FannieMaeRow::value(const std::string& field) const
{
    const auto it = values.find(field);
    return it == values.end() ? std::string() : it->second;
}

// Returns "" when the line was taken or skipped, otherwise the message that ends the reading.
// Values are stored as the rules run, so a failure can leave the row partly filled. Lines must
// come in file order: an applicant's 03C, 04A and 05I records match nothing until the 03A with
// that SSN has been read.
std::string ReadFannieMaeRecord(FannieMaeRow& row, const std::string& line, int lineNo)
{
    if (base::trim(line, base::kWhiteSpace).empty())
        return {};
    // An envelope or transaction record ("ET", "TH") whose id's padding was trimmed away is
    // still its record; anything else this short is no record.
    const bool shortId = line.size() == 2 && std::isalpha(static_cast<unsigned char>(line[0])) &&
                         std::isalpha(static_cast<unsigned char>(line[1]));
    if (line.size() < 3 && !shortId)
        return "A record begins with its three-character id; the line holds \"" + line + "\".\r\nLine " +
               std::to_string(lineNo) + ", column 1";
    // The blank restores the three-character id, so "ET" is compared as "ET ". No rule has such an
    // id, and the line is passed over.
    const std::string id = shortId ? line + " " : line.substr(0, 3);
    // Chosen before anything is stored because Applies reads the SSNs from the row, which the
    // rules of this line may change. The pointers stay valid, as the rule list is static.
    std::vector<const FannieMaeRule*> taken;
    for (const FannieMaeRule& r : FannieMaeRules())
        if (id == r.record && Applies(r, line, row))
            taken.push_back(&r);
    // The tables keep their text in the OEM code page: a character it has no place for stops the
    // reading at its place, before anything is stored.
    static const xbase::RecordLayout oem({}, xbase::CodePage::Oem437);
    for (const FannieMaeRule* r : taken) {
        const std::string raw = At(line, r->start, r->length);
        std::string native;
        char bad = 0;
        // Only the success of the conversion matters here; the converted text is dropped and the
        // row keeps the program's own.
        if (!oem.fromProgram(raw, native, &bad)) {
            // The place in the raw text is added to the rule's start: the fourth character of a
            // field starting at 15 has index 3 and is reported as column 18.
            const std::size_t at = raw.find(bad);
            return "The character '" + std::string(1, bad) + "' of " + r->field +
                   " cannot be kept: the tables have no place for it.\r\nLine " + std::to_string(lineNo) +
                   ", column " + std::to_string(r->start + static_cast<int>(at == std::string::npos ? 0 : at)) +
                   " (" + r->field + ")";
        }
        // Trimmed before it is cut, so leading blanks do not use up the width. F_NAME is read from
        // 35 characters and keeps at most 30.
        std::string text = base::trim(raw, base::kWhiteSpace);
        const auto width = static_cast<std::size_t>(WidthOf(r->field));
        if (text.size() > width)
            text.resize(width);
        if (const char* kind = NumberKind(r->field)) {
            const std::string m =
                CheckImportValue(base::trim(row.value("ACCOUNT"), base::kWhiteSpace), {r->field, kind}, text, lineNo, r->start, false);
            if (!m.empty())
                return m;
        }
        // A later record that matches the same rule replaces the earlier value, and the line
        // number moves with it.
        row.values[r->field] = text;
        row.lines[r->field] = lineNo;
    }
    return {};
}

// Has three outcomes: a message when the file cannot be opened or a line is refused, neither
// message nor row for an empty file, and hasRow once every line has been accepted. hasRow does not
// promise an account or a name; ValidateFannieMaeRow looks for those.
FannieMaeReading ReadFannieMaeFile(const std::string& path)
{
    FannieMaeReading out;
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        out.message = "The file " + path + " cannot be read.";
        return out;
    }
    const QByteArray bytes = file.readAll();
    std::vector<std::string> lines;
    std::string current;
    for (const char c : bytes) {
        if (c == '\n') {
            lines.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // Keeps a last line that has no line feed after it.
    if (!current.empty())
        lines.push_back(current);
    for (std::string& l : lines)
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
    if (lines.empty())
        return out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string m = ReadFannieMaeRecord(out.row, lines[i], static_cast<int>(i + 1));
        if (!m.empty()) {
            out.message = "The file " + path + " is not imported.\r\n" + m;
            // Drops what the lines before the refused one had stored, so the caller never gets
            // half an application.
            out.row = {};
            return out;
        }
    }
    out.hasRow = true;
    return out;
}

// Replaces a table left at the path with an empty one. An old file that cannot be removed and an
// exception from createTable both give false, with no reason passed on.
bool CreateFannieMaeImportTable(const std::string& path)
{
    try {
        if (QFile::exists(QString::fromStdString(path)) && !QFile::remove(QString::fromStdString(path)))
            return false;
        xbase::createTable(path, FannieMaeFieldList());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Checks without writing and stops at the first check that fails, leaving its message in the
// outcome. The cheap checks of the row itself come before the tables are needed.
ImportOutcome ValidateFannieMaeRow(TData& d, const FannieMaeRow& row)
{
    ImportOutcome out;
    const std::string account = base::cp1252::upper(base::trim(row.value("ACCOUNT"), base::kWhiteSpace));
    if (account.empty()) {
        out.messages.push_back(MsgFannieNoAccount);
        return out;
    }
    // One of the two names is enough; the row is refused only when both are blank.
    if (base::trim(row.value("F_NAME"), base::kWhiteSpace).empty() && base::trim(row.value("L_NAME"), base::kWhiteSpace).empty()) {
        out.messages.push_back(MsgFannieNoName);
        return out;
    }
    HeldTable loans(d, d.tblLoans);
    HeldTable borrowers(d, d.tblBorrowers);
    if (!d.tblLoans.isOpen() || !d.tblBorrowers.isOpen()) {
        out.messages.push_back("Nothing was imported.");
        return out;
    }
    // Has to come before findKey, which is given an account and so needs the ACCOUNT index in
    // force.
    d.SetIndexName(d.tblLoans, "ACCOUNT");
    d.SetIndexName(d.tblBorrowers, "ACCOUNT");
    // Padded keys: a shorter key would find "10" when "1" is asked for.
    if (d.tblLoans.findKey(records::AccountKey(account))) {
        out.messages.push_back("Loan #" + account + " already exist.");
        return out;
    }
    if (d.tblBorrowers.findKey(records::AccountKey(account))) {
        out.messages.push_back("Borrower #" + account + " already exist.");
        return out;
    }
    // The values the user may have typed over go through the checks of the field they go into.
    ImportAccount numbers = PlanAccount(row, base::Date());
    numbers.resize(2);  // BORROWER and LOAN: the other two rows take the account alone
    if (const std::string m = CheckImportAccount(d, account, numbers); !m.empty()) {
        out.messages.push_back(m);
        return out;
    }
    out.valid = true;
    return out;
}

// Checks the row again even if the caller has already done so, because an account may have been
// added since. Doing it while the tables are held keeps the answer good until the rows are
// written.
ImportOutcome ImportFannieMaeRow(TData& d, const FannieMaeRow& row, const base::Date& today,
                                 const std::function<void(const std::string&, std::size_t)>& beforeWrite)
{
    // The four tables stay held from the checks to the last row written.
    std::vector<xbase::Table*> tables = {&d.tblBorrowers, &d.tblLoans, &d.tblProperties, &d.tblCommerce};
    std::vector<std::unique_ptr<HeldTable>> held;
    for (xbase::Table* t : tables)
        held.push_back(std::make_unique<HeldTable>(d, *t));
    ImportOutcome out;
    for (xbase::Table* t : tables)
        if (!t->isOpen()) {
            out.messages.push_back("Nothing was imported.");
            return out;
        }
    out = ValidateFannieMaeRow(d, row);
    if (!out.valid) {
        // Follows the message of the check that failed, so the user sees the cause first.
        out.messages.push_back(MsgValidationProblem);
        return out;
    }
    // The validation selected this index for LOAN and BORROWER alone; here all four tables get it.
    for (xbase::Table* t : tables)
        d.SetIndexName(*t, "ACCOUNT");
    out = WriteImportAccounts(d, {PlanAccount(row, today)}, {"COMMERC", "PROPERTY", "LOAN", "BORROWER"}, beforeWrite);
    // The outcome of the write replaces that of the checks, so the flag is set again. It says that
    // the row passed validation, whatever WriteImportAccounts reported.
    out.valid = true;
    return out;
}

} // namespace documents
