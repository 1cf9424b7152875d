#include "documents/CsvImport.h"

#include "base/Date.h"
#include "base/Text1252.h"
#include "base/Trim.h"
#include "xbase/IndexHold.h"
#include "xbase/Table.h"
#include "xbase/Transaction.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <unordered_map>

namespace documents {

namespace {

std::string PadRight(std::string s, std::size_t n)
{
    if (s.size() < n)
        s.append(n - s.size(), ' ');
    return s;
}

// A plain decimal number: optional sign, digits, at most one "." with digits around it. Counts the
// digits before and after the point.
bool Decimal(std::string_view s, bool whole, int& intDigits, int& fracDigits)
{
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        ++i;
    intDigits = fracDigits = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            ++(point ? fracDigits : intDigits);
        } else if (c == '.' && !point && !whole) {
            point = true;
        } else {
            return false;
        }
    }
    return intDigits + fracDigits > 0;
}

// The digits before the point without leading zeros (at least one).
int SignificantDigits(std::string_view value, int intDigits)
{
    std::size_t lead = value.find_first_not_of("+-");
    int significant = intDigits;
    while (significant > 1 && lead < value.size() && value[lead] == '0') {
        --significant;
        ++lead;
    }
    return significant;
}

// The digits after the point without trailing zeros.
int SignificantDecimals(std::string_view value, int fracDigits)
{
    int n = fracDigits;
    for (std::size_t i = value.size(); n > 0 && i > 0 && value[i - 1] == '0'; --i)
        --n;
    return n;
}

// Whether a number has a digit other than 0 ("-0.00" is none).
bool Significant(std::string_view value)
{
    return value.find_first_of("123456789") != std::string_view::npos;
}

// text without white space at either end, as a view into it: a row's values are checked and
// stored without a copy each.
std::string_view TrimView(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(base::kWhiteSpace);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(base::kWhiteSpace) - first + 1);
}

std::string WhereText(int line, int column, const std::string& name)
{
    // A value the user typed where the file had none comes from no place in the file.
    if (line <= 0)
        return {};
    return "\r\nLine " + std::to_string(line) + ", column " + std::to_string(column) + " (" + name + ")";
}

} // namespace

const CsvImportConfig& ImportConfig(CsvImportKind kind)
{
    // The Custom LOS format has 89 data columns (26 + 21 + 2 + 40); its work table holds them all.
    static const CsvImportConfig loan{CsvImportKind::Loan, "Loan Import", 90, true, false};
    static const CsvImportConfig investor{CsvImportKind::Investor, "frmInvestorImport", 40, false, true};
    static const CsvImportConfig los{CsvImportKind::CustomLos, "Loan Import", 90, false, false};
    // One work row of the 34 fields of its own layout.
    static const CsvImportConfig fannieMae{CsvImportKind::FannieMae, "Loan Import", 34, false, false};
    switch (kind) {
    case CsvImportKind::Loan: return loan;
    case CsvImportKind::Investor: return investor;
    case CsvImportKind::CustomLos: return los;
    case CsvImportKind::FannieMae: return fannieMae;
    }
    return loan;
}

int ImportRows::columnOf(const std::string& name) const
{
    const std::string wanted = base::cp1252::upper(name);
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (base::cp1252::upper(base::trim(columns[i], base::kWhiteSpace)) == wanted)
            return static_cast<int>(i);
    return -1;
}

std::string ImportRows::value(std::size_t r, const std::string& name) const
{
    const int c = columnOf(name);
    if (c < 0 || r >= values.size() || static_cast<std::size_t>(c) >= values[r].size())
        return {};
    return values[r][static_cast<std::size_t>(c)];
}

ImportReading ReadImportFile(const std::string& path, CsvImportKind kind)
{
    ImportReading out;
    const QFileInfo info(QString::fromStdString(path));
    if (info.suffix().toLower() != QLatin1String("csv") || !path.ends_with(("." + info.suffix()).toStdString())) {
        out.message = "The file " + path + " is not read: only a file ending in \".csv\" is imported.";
        return out;
    }
    platform::CsvTable csv;
    try {
        platform::CsvOptions options;
        options.headerWidth = true;
        csv = platform::ReadCsvFile(path, options);
    } catch (const platform::CsvError& e) {
        out.message = std::string("CsvError Error ") + e.what();
        return out;
    }
    if (csv.header.size() < 2) {
        out.message = MsgNoFields;
        return out;
    }
    const int width = ImportConfig(kind).width;
    const int after = static_cast<int>(csv.header.size()) - 1;
    if (after > width) {
        out.message = "The file has " + std::to_string(after) + " columns after the first; this import reads at most " +
                      std::to_string(width) + ".";
        return out;
    }
    out.rows.columns.assign(csv.header.begin() + 1, csv.header.end());
    // The reader's rows become the import's without the leading column, in place: a large file
    // is held once, and no value is copied.
    for (std::vector<std::string>& row : csv.rows) {
        if (!row.empty())
            row.erase(row.begin());
        for (std::string& s : row)
            if (s.size() > 100)
                s.resize(100);
    }
    out.rows.values = std::move(csv.rows);
    out.rows.lines = std::move(csv.lines);
    if (kind == CsvImportKind::Investor && out.rows.columnOf("INV_NAME_1") >= 0)
        out.notes.push_back(MsgInvName1);
    return out;
}

std::string ImportFieldList(int width)
{
    std::string list;
    for (int n = 1; n <= width; ++n)
        list += PadRight(PadRight("C" + std::to_string(n), 12) + ", Char,    100", 33) + ";";
    list += PadRight(PadRight("LINE_NO", 12) + ", Numeric,  10", 33) + ";";
    return list;
}

bool CreateImportTable(const std::string& path, int width)
{
    try {
        if (QFile::exists(QString::fromStdString(path)) && !QFile::remove(QString::fromStdString(path)))
            return false;
        xbase::createTable(path, ImportFieldList(width));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

namespace {

// The work table's columns C1..Cn.
std::vector<std::string> WorkColumnNames(std::size_t n)
{
    std::vector<std::string> names;
    names.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        names.push_back("C" + std::to_string(i + 1));
    return names;
}

// The position of each named field, looked up once for every row; -1 for a name the table
// lacks (its read or write by name then says so).
std::vector<int> FieldPositions(const xbase::Table& table, const std::vector<std::string>& names)
{
    std::vector<int> positions;
    positions.reserve(names.size());
    for (const std::string& name : names)
        positions.push_back(table.fieldIndex(name));
    return positions;
}

} // namespace

void FillImportTable(const std::string& path, const ImportRows& rows, const std::function<void(std::size_t)>& progress)
{
    xbase::Table work(path);
    work.open(xbase::OpenMode::Exclusive);
    const std::vector<std::string> names = WorkColumnNames(rows.columns.size());
    const std::vector<int> fields = FieldPositions(work, names);
    const int lineNo = work.fieldIndex("LINE_NO");
    for (std::size_t r = 0; r < rows.values.size(); ++r) {
        if (progress)
            progress(r);
        work.append();
        for (std::size_t i = 0; i < rows.values[r].size() && i < rows.columns.size(); ++i) {
            // A new row's text columns are blank already: a file's empty values (most of a
            // sparse file) need no store.
            if (rows.values[r][i].empty() && fields[i] >= 0)
                continue;
            if (fields[i] >= 0)
                work.setString(fields[i], rows.values[r][i]);
            else
                work.setString(names[i], rows.values[r][i]);
        }
        const int line = r < rows.lines.size() ? rows.lines[r] : 0;
        if (lineNo >= 0)
            work.setInteger(lineNo, line);
        else
            work.setInteger("LINE_NO", line);
        work.post();
    }
    work.close();
}

ImportRows LoadImportTable(const std::string& path, const std::vector<std::string>& columns)
{
    ImportRows out;
    out.columns = columns;
    xbase::Table work(path);
    work.open(xbase::OpenMode::Shared);
    out.values.reserve(static_cast<std::size_t>(work.recordCount()));
    out.lines.reserve(static_cast<std::size_t>(work.recordCount()));
    const std::vector<std::string> names = WorkColumnNames(columns.size());
    const std::vector<int> fields = FieldPositions(work, names);
    for (work.first(); !work.eof(); work.next()) {
        std::vector<std::string> v;
        v.reserve(columns.size());
        for (std::size_t i = 0; i < columns.size(); ++i)
            v.push_back(fields[i] >= 0 ? work.asString(fields[i]) : work.asString(names[i]));
        out.values.push_back(std::move(v));
        out.lines.push_back(static_cast<int>(work.asInteger("LINE_NO")));
    }
    work.close();
    return out;
}

namespace {

enum class CheckKind { Currency, Float, Integer, DateTime, Other };

CheckKind KindOf(std::string_view kind)
{
    if (kind == "Currency")
        return CheckKind::Currency;
    if (kind == "Float")
        return CheckKind::Float;
    if (kind == "Integer")
        return CheckKind::Integer;
    if (kind == "DateTime")
        return CheckKind::DateTime;
    return CheckKind::Other;
}

bool IsTerm(const std::string& name)
{
    return base::cp1252::upper(name) == "TERM";
}

// CheckImportValue with the kind read once and the TERM limit decided by the caller (a batch
// checks the same columns on every row); the message is made only for a value refused.
std::string CheckText(const std::string& account, const std::string& name, CheckKind kind, bool termLimit,
                      int fieldWidth, int fieldDecimals, std::string_view text, int line, int column)
{
    const std::string_view value = TrimView(text);
    if (value.empty())
        return {};
    std::string error;
    int intDigits = 0, fracDigits = 0;
    if (kind == CheckKind::Currency || kind == CheckKind::Float || kind == CheckKind::Integer) {
        const bool whole = kind == CheckKind::Integer;
        if (!Decimal(value, whole, intDigits, fracDigits)) {
            error = "'" + std::string(value) + "' is not a valid " + (whole ? "integer" : "floating point") + " value";
        } else if (termLimit && value[0] != '-' && (SignificantDigits(value, intDigits) > 3)) {
            error = "TERM is greater then 999";
        } else if (kind == CheckKind::Currency && value[0] == '-' && Significant(value)) {
            // An amount of these columns (a loan amount, a payment, a value) is never below zero.
            error = "'" + std::string(value) + "' is a negative amount; the column takes amounts of 0 or more";
        } else if (fieldWidth > 0) {
            // The digits before the point that the field holds, a sign taking one place.
            const int room =
                fieldWidth - (fieldDecimals > 0 ? fieldDecimals + 1 : 0) - (value[0] == '-' ? 1 : 0);
            auto numeric = [&] {
                return " (Numeric " + std::to_string(fieldWidth) + "." + std::to_string(fieldDecimals) + ")";
            };
            if (SignificantDigits(value, intDigits) > room)
                error = "'" + std::string(value) + "' does not fit the field, which holds " + std::to_string(room) +
                        " digits before the decimal point" + numeric();
            // A value is kept as given or refused, never rounded into the field: trailing zeros
            // after the point are no part of it.
            else if (SignificantDecimals(value, fracDigits) > fieldDecimals)
                error = "'" + std::string(value) + "' has more decimals than the field, which holds " +
                        std::to_string(fieldDecimals) + numeric();
        }
    } else if (kind == CheckKind::DateTime) {
        try {
            base::Date::fromMdy(value);
        } catch (const std::exception&) {
            error = "'" + std::string(value) + "' is not a valid date";
        }
    }
    if (error.empty())
        return {};
    return "Loan #" + account + "- failed validating field " + name + ".\r\nError message: " + error +
           WhereText(line, column, name);
}

bool ParseLogical(std::string_view text, std::string& stored)
{
    const std::string v = base::cp1252::upper(TrimView(text));
    stored.clear();
    if (v.empty())
        return true;
    const std::string_view t = "TRUE", f = "FALSE";
    if (t.compare(0, v.size(), v) == 0 && v.size() <= t.size()) {
        stored = "T";
        return true;
    }
    if (f.compare(0, v.size(), v) == 0 && v.size() <= f.size()) {
        stored = "F";
        return true;
    }
    return false;
}

} // namespace

std::string CheckImportValue(const std::string& account, const ValueCheck& check, const std::string& text,
                             int line, int column, bool termLimit)
{
    return CheckText(account, check.name, KindOf(check.kind), termLimit && IsTerm(check.name), check.fieldWidth,
                     check.fieldDecimals, text, line, column);
}

bool ParseImportLogical(const std::string& text, std::string& stored)
{
    return ParseLogical(text, stored);
}

} // namespace documents

#include "base/Currency.h"
#include "core/DataMod.h"
#include "records/Investors.h"
#include "records/NewAccount.h"
#include "ui/DataSource.h"
#include "core/Installation.h"

namespace documents {

namespace {

using Copy = ImportValue;

struct RowPlan {
    std::size_t row;
    int line;
    std::string account;
    // Table name -> the values for its new row, in the order written.
    ImportAccount tables;
};

const std::vector<const char*> kBorrowerColumns = {
    "IVERSION",   "ACCOUNT",   "MR_MRS",  "F_NAME",   "M_NAME",    "L_NAME",   "SMR_MRS", "SF_NAME",  "SM_NAME",
    "SL_NAME",    "PRES_STRET", "PRES_ADD2", "PRES_CITY", "PRES_ST", "PRES_ZIP", "PROP_STRET", "PROP_CITY", "PROP_ST",
    "PROP_ZIP",   "WORK_NO",   "HOME_NO", "CELL_NO",  "FAX_NO",    "EMAIL",    "WEB_PWDB", "SS_NUM"};
const std::vector<const char*> kLoanColumnsBefore = {"ACCOUNT",  "LOANAMT",    "LOAN_STAT", "MISC_5",   "REM_BAL",
                                                     "RATE",     "DATE_FUND",  "DATE_PMT_1", "DATE_REC", "INT_PAID_2",
                                                     "NEXT_PMT", "BALLON_AMT", "BALLON_MOS", "BALLON_DAY"};

const std::vector<ValueCheck>& ValidatedColumns()
{
    static const std::vector<ValueCheck> list = {
        {"LOANAMT", "Currency"},    {"REM_BAL", "Currency"},    {"RATE", "Float"},         {"DATE_FUND", "DateTime"},
        {"DATE_PMT_1", "DateTime"}, {"DATE_REC", "DateTime"},   {"INT_PAID_2", "DateTime"}, {"NEXT_PMT", "DateTime"},
        {"BALLON_AMT", "Currency"}, {"BALLON_MOS", "Integer"},  {"BALLON_DAY", "DateTime"}, {"PAYMENT", "Currency"},
        {"TERM", "Integer"},        {"IMPOUNDAMT", "Currency"}, {"LATE_PRC", "Currency"},   {"LATE_CHRG", "Currency"},
        {"GRACE_DAYS", "Integer"},  {"BALLON_DAY", "DateTime"}, {"APP_VALUE", "Currency"},  {"BKR_VALUE", "Currency"}};
    return list;
}

const std::string& Custom(int n)
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v(41);
        for (int i = 1; i <= 40; ++i)
            v[static_cast<std::size_t>(i)] = std::string(i < 10 ? "CUSTOM0" : "CUSTOM") + std::to_string(i);
        return v;
    }();
    return names.at(static_cast<std::size_t>(n));
}

// The columns of a file by header name, looked up once for every row (a file of 50,000 rows
// asks for a column some hundred times a row). The first column of a name wins, as columnOf.
class ColumnLookup {
public:
    explicit ColumnLookup(const ImportRows& rows)
    {
        for (std::size_t i = 0; i < rows.columns.size(); ++i)
            byName_.emplace(base::cp1252::upper(base::trim(rows.columns[i], base::kWhiteSpace)), static_cast<int>(i));
    }
    int of(const std::string& name) const
    {
        if (auto it = byName_.find(name); it != byName_.end())
            return it->second;
        const auto it = byName_.find(base::cp1252::upper(name));
        const int c = it == byName_.end() ? -1 : it->second;
        // Every row asks for the same names: a name as asked (also one the file lacks) is
        // found at once the next time.
        byName_.emplace(name, c);
        return c;
    }

private:
    mutable std::unordered_map<std::string, int> byName_;
};

// The values of one investor row by header name.
class Planner {
public:
    Planner(const ImportRows& rows, std::size_t r, const ColumnLookup& lookup) : rows_(rows), r_(r), lookup_(lookup) {}
    // By header name; an absent column adds nothing.
    void byName(std::vector<Copy>& out, const std::string& name, const std::string& field = {}) const
    {
        const int c = lookup_.of(name);
        if (c < 0)
            return;
        const auto& v = rows_.values[r_];
        out.push_back({field.empty() ? name : field,
                       static_cast<std::size_t>(c) < v.size() ? v[static_cast<std::size_t>(c)] : std::string(), c + 2,
                       name});
    }

private:
    const ImportRows& rows_;
    std::size_t r_;
    const ColumnLookup& lookup_;
};

// Where a value of an account's new row comes from.
enum class From { Cell, Account, Fixed };

// One value of every account's new row in a table, resolved once for the batch: the field it
// goes into (looked up once, not once a row), where its text comes from and the place in the
// file its messages name. A row's values are read from the rows as they are, never copied.
struct LoanValue {
    std::string field;
    From from = From::Fixed;
    int cell = -1;           // the work column (from 0) of a Cell
    std::string fixed;       // the text of a Fixed value
    int column = 0;          // the file column messages name; 0 for a fixed value, which is not checked
    std::string name;        // the name messages give the value
    bool whenGiven = false;  // left out of a row where its text is blank
    const xbase::FieldDef* def = nullptr;  // null: the table has no such field, nothing is stored
    int index = -1;                        // the field's position in its table
};

struct LoanTable {
    const char* name;
    xbase::Table* table;
    std::vector<LoanValue> values;
};

// The new rows of every account of a loan or Custom LOS file, by table in the order they are
// appended: BORROWER, LOAN, PROPERTY, COMMERC and, for the KAVROLENTI variant, ENCUMBER.
class LoanLayout {
public:
    LoanLayout(TData& d, const ImportRows& rows, CsvImportKind kind, bool variant, const ColumnLookup& lookup)
        : rows_(rows), account_(lookup.of("ACCOUNT"))
    {
        std::vector<LoanValue> borrower, loan, property, commerc, encumber;
        auto byName = [&](std::vector<LoanValue>& out, const std::string& name, const std::string& field = {}) {
            const int c = lookup.of(name);
            if (c < 0)
                return;
            LoanValue v;
            v.field = field.empty() ? name : field;
            v.from = From::Cell;
            v.cell = c;
            v.column = c + 2;
            v.name = name;
            out.push_back(std::move(v));
        };
        // Work-table column Cn (file column n + 1).
        auto byPosition = [&](std::vector<LoanValue>& out, int n, const std::string& field) {
            if (n > static_cast<int>(rows.columns.size()))
                return;
            LoanValue v;
            v.field = field;
            v.from = From::Cell;
            v.cell = n - 1;
            v.column = n + 1;
            v.name = rows.columns[static_cast<std::size_t>(n - 1)];
            out.push_back(std::move(v));
        };
        auto fixed = [](std::vector<LoanValue>& out, const std::string& field, const std::string& value) {
            LoanValue v;
            v.field = field;
            v.fixed = value;
            v.name = field;
            out.push_back(std::move(v));
        };
        for (const char* n : kBorrowerColumns)
            byName(borrower, n);
        for (const char* n : kLoanColumnsBefore)
            byName(loan, n);
        fixed(loan, "POSITION", "1");
        fixed(loan, "ADJUSTABLE", "F");
        fixed(loan, "P_OR_R", "N");
        fixed(loan, "TYPE_LOAN", "M");
        fixed(loan, "PIPESTAT", "I");
        byName(loan, "PAYMENT");
        byName(loan, "TERM");
        if (kind == CsvImportKind::Loan) {
            byPosition(loan, 26, "MISC_1");
            byPosition(loan, 27, "MISC_2");
            byPosition(loan, 35, "DRE_IMP_MO");
        } else {
            byName(loan, "IMPOUNDAMT", "DRE_IMP_MO");
            byName(loan, "MISC_1");
            byName(loan, "MISC_2");
        }
        for (const char* n : {"LATE_PRC", "LATE_CHRG", "GRACE_DAYS", "BALLON_DAY"})
            byName(loan, n);
        for (const char* n : {"ACCOUNT", "APP_VALUE", "BKR_VALUE"})
            byName(property, n);
        byName(commerc, "ACCOUNT");
        for (int i = 1; i <= 40; ++i) {
            if (kind == CsvImportKind::Loan) {
                byPosition(commerc, 47 + i, Custom(i));
            } else {
                char name[8];
                std::snprintf(name, sizeof name, "C_%03d", i);
                byName(commerc, name, Custom(i));
            }
        }
        // The account is a key as the rest of the program sees it: upper case, so "d1" and "D1"
        // are one account (the payment import and the new-account window look accounts up
        // upper-cased).
        for (std::vector<LoanValue>* t : {&borrower, &loan, &property, &commerc})
            for (LoanValue& v : *t)
                if (v.field == "ACCOUNT")
                    v.from = From::Account;
        if (variant && kind == CsvImportKind::Loan) {
            auto customOf = [&](int n, const char* field) {
                LoanValue custom;
                custom.name = Custom(n);
                for (const LoanValue& v : commerc)
                    if (v.field == Custom(n)) {
                        custom = v;
                        break;
                    }
                custom.field = field;
                return custom;
            };
            fixed(loan, "EXNOTE", "T");
            fixed(loan, "NOTESEL_D", "T");
            fixed(loan, "EXNOT_TYPE", "E");
            loan.push_back(customOf(4, "NOTEPUR"));
            loan.push_back(customOf(5, "NOTED"));
            loan.back().whenGiven = true;
            property.push_back(customOf(33, "REP"));
            if (account_ >= 0) {
                byName(encumber, "ACCOUNT");
                encumber.back().from = From::Account;
            }
            encumber.push_back(customOf(8, "ORIG_BAL"));
            encumber.back().whenGiven = true;
            encumber.push_back(customOf(10, "ORIG_WHO"));
            fixed(encumber, "ORIG_TYPE", "FIRST");
        }
        tables_.reserve(5);
        tables_.push_back({"BORROWER", &d.tblBorrowers, std::move(borrower)});
        tables_.push_back({"LOAN", &d.tblLoans, std::move(loan)});
        tables_.push_back({"PROPERTY", &d.tblProperties, std::move(property)});
        tables_.push_back({"COMMERC", &d.tblCommerce, std::move(commerc)});
        if (!encumber.empty())
            tables_.push_back({"ENCUMBER", &d.tblEncum, std::move(encumber)});
        for (LoanTable& t : tables_)
            for (LoanValue& v : t.values) {
                v.index = t.table->fieldIndex(v.field);
                v.def = v.index < 0 ? nullptr : &t.table->fields()[static_cast<std::size_t>(v.index)];
            }
    }

    const std::vector<LoanTable>& tables() const { return tables_; }

    // The account of row r as it is stored: upper case, without blanks around it.
    std::string account(std::size_t r) const
    {
        const auto& row = rows_.values[r];
        if (account_ < 0 || static_cast<std::size_t>(account_) >= row.size())
            return {};
        return base::cp1252::upper(TrimView(row[static_cast<std::size_t>(account_)]));
    }

    // The text of a value in row r, account being the row's account; empty for a column the row
    // is short of.
    std::string_view text(const LoanValue& v, std::size_t r, const std::string& account) const
    {
        switch (v.from) {
        case From::Account:
            return account;
        case From::Fixed:
            return v.fixed;
        case From::Cell:
            break;
        }
        const auto& row = rows_.values[r];
        return static_cast<std::size_t>(v.cell) < row.size() ? std::string_view(row[static_cast<std::size_t>(v.cell)])
                                                             : std::string_view();
    }

    // Whether a value is part of the row of r: a value taken only when given is left out where
    // it is blank.
    static bool taken(const LoanValue& v, std::string_view text) { return !v.whenGiven || !TrimView(text).empty(); }

private:
    const ImportRows& rows_;
    int account_;  // the ACCOUNT column, -1 when absent
    std::vector<LoanTable> tables_;
};

// The check of a value against the field it is stored in, at the file's line and column; empty
// when it fits.
std::string CheckField(const std::string& account, const xbase::FieldDef& f, std::string_view text, int column,
                       const std::string& name, int line)
{
    // The message is made only for a value refused: most values pass.
    auto refused = [&](const std::string& why) {
        return "Loan #" + account + "- failed validating field " + name + ".\r\nError message: " + why +
               WhereText(line, column, name);
    };
    // A TAB or NUL would reach the table unseen (a text field keeps it, a report or a merge file
    // breaks on it): the value is refused, as the file's author can mend it.
    if (text.find('\t') != std::string_view::npos)
        return refused("the value holds a TAB character");
    if (text.find('\0') != std::string_view::npos)
        return refused("the value holds a NUL character");
    const std::string_view v = TrimView(text);
    if (v.empty())
        return {};
    switch (f.type) {
    case xbase::FieldType::Numeric:
    case xbase::FieldType::Float:
        return CheckText(account, name, f.decimals > 0 ? CheckKind::Float : CheckKind::Integer, false, f.width,
                         f.decimals, v, line, column);
    case xbase::FieldType::Integer:
        return CheckText(account, name, CheckKind::Integer, false, 10, 0, v, line, column);
    case xbase::FieldType::Date:
        return CheckText(account, name, CheckKind::DateTime, false, 0, 0, v, line, column);
    case xbase::FieldType::Logical: {
        std::string stored;
        if (!ParseLogical(v, stored))
            return refused("'" + std::string(v) + "' is not a valid boolean value");
        return {};
    }
    default:
        return {};
    }
}

std::string CheckAgainstField(const std::string& account, const xbase::FieldDef& f, const Copy& c, int rowLine)
{
    return CheckField(account, f, c.value, c.column, c.name, c.line > 0 ? c.line : rowLine);
}

// Stores a value's text into field f (at position index of table t).
void Store(xbase::Table& t, const xbase::FieldDef& f, int index, std::string_view text)
{
    const std::string_view v = TrimView(text);
    switch (f.type) {
    case xbase::FieldType::Numeric:
    case xbase::FieldType::Float:
        if (!v.empty())
            t.setCurrency(f.name, base::Currency::parse(v));
        return;
    case xbase::FieldType::Integer:
        if (!v.empty())
            t.setInteger(index, std::stoll(std::string(v)));
        return;
    case xbase::FieldType::Date:
        if (!v.empty())
            t.setDate(f.name, base::Date::fromMdy(v));
        return;
    case xbase::FieldType::Logical: {
        std::string stored;
        ParseLogical(v, stored);
        if (!stored.empty())
            t.setBoolean(index, stored == "T");
        return;
    }
    default:
        // By position: a wide row stores a hundred.
        t.setString(index, text);
    }
}

const xbase::FieldDef* FieldOf(const xbase::Table& t, const std::string& name)
{
    const int i = t.fieldIndex(name);
    return i < 0 ? nullptr : &t.fields()[static_cast<std::size_t>(i)];
}

// f, a field of t, at its position in t.
void Store(xbase::Table& t, const xbase::FieldDef& f, std::string_view text)
{
    Store(t, f, static_cast<int>(&f - t.fields().data()), text);
}

xbase::Table& TableOf(TData& d, const std::string& name)
{
    if (name == "BORROWER")
        return d.tblBorrowers;
    if (name == "LOAN")
        return d.tblLoans;
    if (name == "PROPERTY")
        return d.tblProperties;
    if (name == "COMMERC")
        return d.tblCommerce;
    if (name == "ENCUMBER")
        return d.tblEncum;
    return d.tblInvestors;
}

// Runs write as one engine transaction: where the batch cannot be written whole (a failed write,
// a program killed part-way), none of it stands. On a failure the rows not yet posted on the
// tables of postOrder go before the transaction takes back the others, and the outcome says so.
ImportOutcome InOneTransaction(TData& d, const std::vector<std::string>& postOrder, const std::function<void()>& write)
{
    ImportOutcome out;
    try {
        xbase::Transaction tx;
        try {
            write();
        } catch (...) {
            for (const std::string& name : postOrder) {
                xbase::Table& t = TableOf(d, name);
                try {
                    if (t.state() != xbase::State::Browse)
                        t.cancel();
                } catch (const std::exception&) {
                }
            }
            throw;
        }
        tx.commit();
        out.written = true;
    } catch (const std::exception& e) {
        out.messages.push_back(std::string("Error with Import \r\n") + e.what());
        out.messages.push_back("Nothing was imported.");
    }
    return out;
}

// Writes every plan, posting in the order given; on a failure takes back what it wrote and says so.
// planOf(i) gives the i-th of count plans as it is written.
ImportOutcome WritePlans(TData& d, std::size_t count, const std::function<RowPlan(std::size_t)>& planOf,
                         const std::vector<std::string>& postOrder,
                         const std::function<void(const std::string&, std::size_t)>& beforeWrite)
{
    return InOneTransaction(d, postOrder, [&] {
        for (std::size_t i = 0; i < count; ++i) {
            const RowPlan plan = planOf(i);
            for (const auto& [name, copies] : plan.tables) {
                xbase::Table& t = TableOf(d, name);
                t.append();
                for (const Copy& c : copies)
                    if (const xbase::FieldDef* f = FieldOf(t, c.field))
                        Store(t, *f, c.value);
            }
            for (const std::string& name : postOrder) {
                bool inPlan = false;
                for (const auto& tp : plan.tables)
                    inPlan = inPlan || tp.first == name;
                if (!inPlan)
                    continue;
                if (beforeWrite)
                    beforeWrite(name, plan.row);
                TableOf(d, name).post();
            }
        }
    });
}

const std::vector<std::string> kLoanPostOrder = {"PROPERTY", "LOAN", "BORROWER", "COMMERC", "ENCUMBER"};

// Writes the accounts of the rows toWrite as one transaction, posting each account's rows in
// kLoanPostOrder.
ImportOutcome WriteLoanRows(TData& d, const LoanLayout& layout, const std::vector<std::size_t>& toWrite,
                            const std::function<void(const std::string&, std::size_t)>& beforeWrite)
{
    const std::vector<LoanTable>& tables = layout.tables();
    std::vector<const LoanTable*> posts;
    for (const std::string& name : kLoanPostOrder)
        for (const LoanTable& t : tables)
            if (name == t.name)
                posts.push_back(&t);
    // Whatever shows these tables is brought up to date once, after the batch, not at every value.
    std::vector<std::unique_ptr<ui::ControlsDisabled>> quiet;
    for (const LoanTable& t : tables)
        quiet.push_back(std::make_unique<ui::ControlsDisabled>(*t.table));
    return InOneTransaction(d, kLoanPostOrder, [&] {
        for (const std::size_t r : toWrite) {
            const std::string account = layout.account(r);
            for (const LoanTable& t : tables) {
                t.table->append();
                for (const LoanValue& v : t.values) {
                    if (!v.def)
                        continue;
                    const std::string_view text = layout.text(v, r, account);
                    if (LoanLayout::taken(v, text))
                        Store(*t.table, *v.def, v.index, text);
                }
            }
            for (const LoanTable* t : posts) {
                if (beforeWrite)
                    beforeWrite(t->name, r);
                t->table->post();
            }
        }
    });
}

// The first value of an account's rows that its field refuses; empty when every value fits.
std::string CheckValues(TData& d, const std::string& account, const ImportAccount& tables, int line)
{
    for (const auto& [name, copies] : tables) {
        const xbase::Table& t = TableOf(d, name);
        for (const Copy& c : copies)
            if (const xbase::FieldDef* f = FieldOf(t, c.field); f && c.column > 0) {
                std::string m = CheckAgainstField(account, *f, c, line);
                if (!m.empty())
                    return m;
            }
    }
    return {};
}

// The same for the account of row r of a loan file.
std::string CheckValues(const LoanLayout& layout, std::size_t r, const std::string& account, int line)
{
    for (const LoanTable& t : layout.tables())
        for (const LoanValue& v : t.values) {
            if (!v.def || v.column <= 0)
                continue;
            const std::string_view text = layout.text(v, r, account);
            if (!LoanLayout::taken(v, text))
                continue;
            if (std::string m = CheckField(account, *v.def, text, v.column, v.name, line); !m.empty())
                return m;
        }
    return {};
}

bool AllOpen(const std::vector<xbase::Table*>& tables)
{
    for (const xbase::Table* t : tables)
        if (!t->isOpen())
            return false;
    return true;
}

} // namespace

namespace {

const std::vector<const char*>& InvestorColumns()
{
    static const std::vector<const char*> columns = {
        "INV_NUM",   "INV_NAME",   "COMMENTS",   "COUNSELOR",  "COUNS_LIC", "DIRECT_DEP", "EMAIL",     "ERISA",
        "GROUP",     "I_BK_NAME",  "I_BK_ABA",   "I_BK_ACCT",  "I_BK_TCODE", "INV_CITY",  "INV_CO",    "INV_DEAR",
        "INV_PHONE", "INV_PHONE2", "INV_FAX",    "INV_SSN",    "INV_STATE", "INV_STATUS", "INV_STREET", "INV_ZIP",
        "INVESTED",  "NO_M1099",   "NO_P1099",   "ONECHECK",   "PAY_TO_1",  "PAY_TO_2",  "PAY_TO_3",  "PAY_TO_4",
        "REF_NAME",  "VESTING"};
    return columns;
}

// Every check of a loan or Custom LOS file, the tables open (held by the caller); the rows to
// write (by their row numbers) when every row passes, else false with the messages in out. No
// row is copied: the checks read the rows' values where they are.
bool PlanLoanImport(TData& d, const ImportRows& rows, CsvImportKind kind, const LoanLayout& layout,
                    const ColumnLookup& lookup, ImportOutcome& out, std::vector<std::size_t>& toWrite,
                    const std::function<void(std::size_t)>& progress)
{
    auto refuse = [&](const std::string& m) {
        if (!m.empty())
            out.messages.push_back(m);
        out.messages.push_back(MsgValidationProblem);
        return false;
    };
    d.SetIndexName(d.tblLoans, "ACCOUNT");
    d.SetIndexName(d.tblBorrowers, "ACCOUNT");
    struct Validated {
        const ValueCheck* check;
        CheckKind kind;
        bool termLimit;
        int cell;
    };
    std::vector<Validated> validated;
    for (const ValueCheck& c : ValidatedColumns())
        validated.push_back({&c, KindOf(c.kind), kind == CsvImportKind::Loan && IsTerm(c.name), lookup.of(c.name)});
    const xbase::FieldDef* accountField = FieldOf(d.tblLoans, "ACCOUNT");

    // Every row through every check before anything is written: first the checks of the rows
    // themselves, row by row, up to the first row refused; then the lookups of the stored
    // accounts for the rows before it. A row's lookups come last among its checks, so the first
    // row a lookup refuses, being before that row, is the first refused.
    std::unordered_map<std::string, int> seen;  // stored account -> its line
    seen.reserve(rows.values.size());
    toWrite.reserve(rows.values.size());
    std::vector<std::string> accounts;  // of the rows of toWrite
    accounts.reserve(rows.values.size());
    std::string refused;
    for (std::size_t r = 0; r < rows.values.size() && refused.empty(); ++r) {
        if (progress)
            progress(r);
        const int line = r < rows.lines.size() ? rows.lines[r] : 0;
        std::string a = layout.account(r);
        if (a.empty()) {
            if (kind == CsvImportKind::CustomLos)
                continue;
            refused = MsgEmptyAccount;
            break;
        }
        const auto& row = rows.values[r];
        for (const Validated& v : validated) {
            const std::string_view text = v.cell >= 0 && static_cast<std::size_t>(v.cell) < row.size()
                                              ? std::string_view(row[static_cast<std::size_t>(v.cell)])
                                              : std::string_view();
            refused = CheckText(a, v.check->name, v.kind, v.termLimit, v.check->fieldWidth, v.check->fieldDecimals,
                                text, line, v.cell + 2);
            if (!refused.empty())
                break;
        }
        if (refused.empty())
            refused = CheckValues(layout, r, a, line);
        if (!refused.empty())
            break;
        const std::string stored = accountField && a.size() > static_cast<std::size_t>(accountField->width)
                                       ? a.substr(0, static_cast<std::size_t>(accountField->width))
                                       : a;
        if (const auto [at, fresh] = seen.emplace(stored, line); !fresh) {
            refused = "Loan #" + a + " is on lines " + std::to_string(at->second) + " and " + std::to_string(line) +
                      " of the file; an account is imported once.";
            break;
        }
        toWrite.push_back(r);
        accounts.push_back(std::move(a));
    }
    // The lookups of a run of rows take each index's lock, and look for other programs' changes,
    // once for the run, not once a lookup. Nothing of this program runs meanwhile (no progress is
    // shown), and a run is short, so that another program's write of these indexes waits a moment
    // at most.
    constexpr std::size_t kRowsPerHold = 256;
    for (std::size_t from = 0; from < toWrite.size(); from += kRowsPerHold) {
        const xbase::IndexReadHold loanHold(d.tblLoans);
        const xbase::IndexReadHold borrowerHold(d.tblBorrowers);
        for (std::size_t i = from; i < std::min(toWrite.size(), from + kRowsPerHold); ++i) {
            const std::string& a = accounts[i];
            const std::string stored = accountField && a.size() > static_cast<std::size_t>(accountField->width)
                                           ? a.substr(0, static_cast<std::size_t>(accountField->width))
                                           : a;
            // Padded keys: a shorter key would find "10" when "1" is asked for.
            const std::string key = records::AccountKey(stored);
            if (d.tblLoans.findKey(key))
                return refuse("Loan #" + a + " already exist.");
            if (d.tblBorrowers.findKey(key))
                return refuse("Borrower #" + a + " already exist.");
        }
    }
    if (!refused.empty())
        return refuse(refused);
    return true;
}

// The header checks that need no table; false with the messages in out.
bool LoanHeaderPasses(const ImportRows& rows, ImportOutcome& out)
{
    if (rows.columnOf("ACCOUNT") < 0) {
        out.messages = {MsgAccountMissing, MsgValidationProblem};
        return false;
    }
    for (const ValueCheck& c : ValidatedColumns())
        if (rows.columnOf(c.name) < 0) {
            out.messages = {MsgValidationProblem};
            return false;
        }
    return true;
}

std::vector<xbase::Table*> LoanTables(TData& d, CsvImportKind kind)
{
    std::vector<xbase::Table*> tables = {&d.tblBorrowers, &d.tblLoans, &d.tblProperties, &d.tblCommerce,
                                         &d.tblCompany};
    if (kind == CsvImportKind::Loan && core::IsInstallation(d.CompanyAccount, "KAVROLENTI"))
        tables.push_back(&d.tblEncum);
    return tables;
}

bool PlanInvestorImport(TData& d, const ImportRows& rows, ImportOutcome& out, std::vector<RowPlan>& plans,
                        const std::function<void(std::size_t)>& progress)
{
    d.SetIndexName(d.tblInvestors, "INV_NUM");
    const ColumnLookup lookup(rows);
    std::vector<std::pair<std::string, int>> seen;
    for (std::size_t r = 0; r < rows.values.size(); ++r) {
        if (progress)
            progress(r);
        const std::string number = base::trim(rows.value(r, "INV_NUM"), base::kWhiteSpace);
        if (number.empty())
            continue;
        const int line = r < rows.lines.size() ? rows.lines[r] : 0;
        const std::string stored = base::cp1252::upper(number.substr(0, 8));
        if (number.size() > 8)
            out.messages.push_back("Investor # " + number +
                                   " length is greater then 8 characters. Will be truncated to 8 characters on import");
        RowPlan plan{r, line, stored, {}};
        const Planner p(rows, r, lookup);
        std::vector<Copy> copies;
        for (const char* n : InvestorColumns())
            p.byName(copies, n);
        copies.front().value = stored;
        for (const Copy& c : copies)
            if (const xbase::FieldDef* f = FieldOf(d.tblInvestors, c.field); f && c.column > 0) {
                std::string m = CheckAgainstField(stored, *f, c, line);
                if (!m.empty()) {
                    m.replace(0, 6 + stored.size(), "Investor # " + stored);
                    out.messages.push_back(m);
                    return false;
                }
            }
        for (const auto& [other, otherLine] : seen)
            if (other == stored) {
                out.messages.push_back("Investor # " + stored + " is on lines " + std::to_string(otherLine) + " and " +
                                       std::to_string(line) + " of the file; an investor is imported once.");
                return false;
            }
        seen.push_back({stored, line});
        if (d.tblInvestors.findKey(records::InvestorKey(stored))) {
            out.messages.push_back("Investor # " + number + " already exist.");
            return false;
        }
        plan.tables = {{"INVESTOR", copies}};
        plans.push_back(std::move(plan));
    }
    return true;
}

} // namespace

namespace {

using BeforeWrite = std::function<void(const std::string&, std::size_t)>;

// The check and the write of a loan or Custom LOS file share one run: the header, the tables
// held from the first check to the last row written, one plan of every row; the plans are
// written only when write is set and every row passed.
ImportOutcome RunLoanImport(TData& d, const ImportRows& rows, CsvImportKind kind, bool write,
                            const BeforeWrite& beforeWrite, const std::function<void(std::size_t)>& progress)
{
    ImportOutcome out;
    if (!LoanHeaderPasses(rows, out))
        return out;
    const std::vector<xbase::Table*> tables = LoanTables(d, kind);
    std::vector<std::unique_ptr<HeldTable>> held;
    for (xbase::Table* t : tables)
        held.push_back(std::make_unique<HeldTable>(d, *t));
    if (!AllOpen(tables)) {
        out.messages.push_back("Nothing was imported.");
        return out;
    }
    const bool variant = kind == CsvImportKind::Loan && core::IsInstallation(d.CompanyAccount, "KAVROLENTI");
    const ColumnLookup lookup(rows);
    const LoanLayout layout(d, rows, kind, variant, lookup);
    std::vector<std::size_t> toWrite;
    out.valid = PlanLoanImport(d, rows, kind, layout, lookup, out, toWrite, progress);
    if (!out.valid || !write)
        return out;
    ImportOutcome w = WriteLoanRows(d, layout, toWrite, beforeWrite);
    w.valid = true;
    return w;
}

// The same for an investor file; the notes of the check (numbers cut to 8) come before the
// write's messages.
ImportOutcome RunInvestorImport(TData& d, const ImportRows& rows, bool write, const BeforeWrite& beforeWrite,
                                const std::function<void(std::size_t)>& progress)
{
    ImportOutcome out;
    if (rows.columnOf("INV_NUM") < 0) {
        out.messages.push_back(MsgInvNumMissing);
        return out;
    }
    HeldTable held(d, d.tblInvestors);
    if (!d.tblInvestors.isOpen()) {
        out.messages.push_back("Nothing was imported.");
        return out;
    }
    std::vector<RowPlan> plans;
    out.valid = PlanInvestorImport(d, rows, out, plans, progress);
    if (!out.valid || !write)
        return out;
    ImportOutcome w = WritePlans(d, plans.size(), [&](std::size_t i) { return plans[i]; }, {"INVESTOR"}, beforeWrite);
    w.valid = true;
    w.messages.insert(w.messages.begin(), out.messages.begin(), out.messages.end());
    return w;
}

} // namespace

ImportOutcome ValidateLoanRows(TData& d, const ImportRows& rows, CsvImportKind kind,
                               const std::function<void(std::size_t)>& progress)
{
    return RunLoanImport(d, rows, kind, false, {}, progress);
}

ImportOutcome ImportLoanRows(TData& d, const ImportRows& rows, CsvImportKind kind,
                             const std::function<void(const std::string&, std::size_t)>& beforeWrite,
                             const std::function<void(std::size_t)>& progress)
{
    return RunLoanImport(d, rows, kind, true, beforeWrite, progress);
}

ImportOutcome ValidateInvestorRows(TData& d, const ImportRows& rows, const std::function<void(std::size_t)>& progress)
{
    return RunInvestorImport(d, rows, false, {}, progress);
}

ImportOutcome ImportInvestorRows(TData& d, const ImportRows& rows,
                                 const std::function<void(const std::string&, std::size_t)>& beforeWrite,
                                 const std::function<void(std::size_t)>& progress)
{
    return RunInvestorImport(d, rows, true, beforeWrite, progress);
}

std::string CheckImportAccount(TData& d, const std::string& account, const ImportAccount& rows)
{
    return CheckValues(d, account, rows, 0);
}

ImportOutcome WriteImportAccounts(TData& d, const std::vector<ImportAccount>& accounts,
                                  const std::vector<std::string>& postOrder,
                                  const std::function<void(const std::string&, std::size_t)>& beforeWrite)
{
    return WritePlans(
        d, accounts.size(), [&](std::size_t i) { return RowPlan{i, 0, {}, accounts[i]}; }, postOrder, beforeWrite);
}

void StoreImportText(xbase::Table& table, const std::string& field, const std::string& text)
{
    if (const xbase::FieldDef* f = FieldOf(table, field))
        Store(table, *f, text);
}

std::string RetireCsvImport(const std::string& path)
{
    const QString from = QString::fromStdString(path);
    const QString to = from + QStringLiteral("._DONE");
    QFile::remove(to);
    if (!QFile::copy(from, to))
        return {};
    if (!QFile::remove(from))
        return "Could not delete " + path;
    return "Import complete. File renamed to " + path + "._DONE";
}

} // namespace documents
