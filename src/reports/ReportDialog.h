#pragma once
// What every report dialog shares: the text forms of formula values, record selections and sort
// fields, the company formulas, the choice of the report file, the runner call, the ways a
// builder hands its work table to a report (each cleaned up by a scope object), and the dialog
// base with its account and investor ranges and its dates.
#include "core/ReportRunner.h"
#include "ui/Window.h"

#ifndef Q_MOC_RUN
#include "base/Currency.h"
#include "base/Date.h"
#include "xbase/Table.h"
#endif

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TData;
class QComboBox;
class QLabel;
class QPushButton;
class QGridLayout;
class QVBoxLayout;
class HeldTable;
namespace ui {
class DatePicker;
}

namespace reports {

// ---- formula values -------------------------------------------------------------------------

// A text in single quotes, an inner quote doubled: 'Smith''s "Best"'.
std::string TextFormula(const std::string& text);
// A text in double quotes, an inner double quote doubled: "Smith's ""Best""".
std::string DoubleTextFormula(const std::string& text);
// One letter in single quotes; a blank (or no) letter is "' '".
std::string LetterFormula(char letter);
// The three date forms: 1 "Date( 2024, 03, 05 )", 2 "Date(2024,03,05)", 3 "Date(2024, 03, 05)".
enum class DateForm { One, Two, Three };
std::string DateFormula(base::Date date, DateForm form);
std::string LogicalFormula(bool value);
// Plain digits with a decimal point and no grouping, whatever the locale: 1234.5 is "1234.50".
std::string NumberFormula(base::Currency value, int decimals = 2);
std::string NumberFormula(long double value, int decimals);
std::string NumberFormula(long long value);

// ---- record selections and sort fields ------------------------------------------------------

// "{Borrower.ACCOUNT}", "{@BorrName}".
std::string FieldRef(const std::string& table, const std::string& field);
std::string FormulaRef(const std::string& name);
// "Date (2024, 03, 05)", the form of dates inside a selection.
std::string SelectionDate(base::Date date);

// The "to" of a range that stands for the open end.
inline constexpr const char* kOpenEnd = "ZZZ";
// A text range: `{F} in "from" to "to"`; "ZZZ" as the "to" is no upper bound (`{F} >= "from"`).
std::string TextRange(const std::string& field, const std::string& from, const std::string& to);
// Written out: `{F} >= "from" and {F} <= "to"`; "ZZZ" as the "to" leaves out the upper bound.
std::string TextBounds(const std::string& field, const std::string& from, const std::string& to);
// `{F} in Date (...) to Date (...)`.
std::string DateRange(const std::string& field, base::Date from, base::Date to);
// `{F} >= Date (...) and {F} <= Date (...)`.
std::string DateBounds(const std::string& field, base::Date from, base::Date to);
// `not {F}`, or `(not {F})` in parentheses.
std::string NotFlag(const std::string& field, bool parenthesised = false);
// `({F} > 0)`, or `{F} <> 0`.
std::string NotZero(const std::string& field, bool positive);
// `IIF(ISNULL({F}), TRUE, {F} = "value")`.
std::string OuterJoinGuard(const std::string& field, const std::string& value);
// The non-empty parts joined by the joiner (" and ", " And ", " AND ").
std::string JoinSelection(const std::vector<std::string>& parts, const std::string& joiner = " and ");

// Whether a key lies in a range of the dialogs: from <= key and key <= to as text (bytes), where
// a "to" of "ZZZ" is no upper bound.
bool InRange(const std::string& key, const std::string& from, const std::string& to);

// ---- formulas and the runner ----------------------------------------------------------------

// Named formula values, in order.
struct Formulas {
    std::vector<std::string> names, values;
    void add(const std::string& name, const std::string& value)
    {
        names.push_back(name);
        values.push_back(value);
    }
};

// The company row as the letters, statements and coupons print it.
struct CompanyRow {
    std::string name, street, city, state, phone, oper;
};
// Reads the company row, COMPANY.DBF acquired around the reading.
CompanyRow ReadCompany(TData& data);
// Co_Name, Co_Street, Co_CityStZip, Co_Phone, Co_Oper: upper-cased, in single quotes.
Formulas CompanyFormulas(const CompanyRow& company);

// "QV_" + base, or "QX_" + base when the first is not in the program folder.
std::string ReportFile(const std::string& base);
// "QYV_" + base, or "QY_" + base.
std::string EscrowReportFile(const std::string& base);

// Runs a report through the program's runner, the whole request with it: a request that waits
// for its preview returns once the preview has closed.
void RunReport(const core::ReportRequest& request);
// A request of the usual shape: the window title, the report file, the data path, the
// selection, the sort field, the formulas; no report title, sort index -1, no table names, no
// section switches, one copy.
core::ReportRequest Request(const std::string& windowTitle, const std::string& reportFile, const std::string& dataPath,
                            const std::string& selection, const std::string& sortField, const Formulas& formulas);

// ---- work tables ------------------------------------------------------------------------------

// The builder's view of the shared tables it walks: it keeps their positions, tags and ranges
// and TData.CurAccount, and gives them back when it ends, also on failure, so an open window
// goes on showing (and saving into) its own row.
class KeepPositions {
public:
    KeepPositions(TData& data, std::vector<xbase::Table*> tables);
    ~KeepPositions();
    KeepPositions(const KeepPositions&) = delete;
    KeepPositions& operator=(const KeepPositions&) = delete;

private:
    struct Kept {
        xbase::Table* table;
        bool open;
        std::string tag;
        std::optional<std::pair<std::string, std::string>> range;
        xbase::Bookmark at;
        bool eof;
    };
    TData& data_;
    std::string account_;
    std::vector<Kept> kept_;
};

// Way 1: the data module's tblTemp on TRPT_GEN.DBF (or TRPT_GNA.DBF) of a folder, exclusive and
// emptied, with the busy cursor. At the end, also when the build fails, tblTemp is closed and
// reset and every table acquired through acquire() is released. Raises the engine's error when
// the table cannot be opened (another user has it).
class GenTable {
public:
    GenTable(TData& data, const std::string& folder, const std::string& name = "TRPT_GEN.DBF");
    ~GenTable();
    GenTable(const GenTable&) = delete;
    GenTable& operator=(const GenTable&) = delete;

    xbase::Table& table();
    // Acquires a table of the data module for the build.
    void acquire(xbase::Table& table);
    // The table's full path (to pass as the report's first table).
    const std::string& path() const { return path_; }

private:
    void reset();
    TData& data_;
    std::string path_;
    ui::BusyCursor busy_;
    std::vector<std::unique_ptr<HeldTable>> held_;
};

// TRPT_GNA.DBF made first as a copy of the data folder's TRPT_GEN.DBF, in folder.
void CopyGenToGna(TData& data, const std::string& folder);

// Way 2: "TEMP" + user + ".DBF" in the data folder, created from a field list and opened
// exclusively without index by a table of its own; closed at the end, also on failure. Raises
// when the table cannot be created (another user's run holds it).
class UserTempTable {
public:
    UserTempTable(TData& data, const std::string& fieldList);
    ~UserTempTable();
    UserTempTable(const UserTempTable&) = delete;
    UserTempTable& operator=(const UserTempTable&) = delete;

    xbase::Table& table() { return table_; }
    // "TEMPSU.DBF": the one table name the report gets.
    const std::string& fileName() const { return fileName_; }
    // Closes the table so that the report can read it.
    void close();

private:
    std::string fileName_;
    xbase::Table table_;
    ui::BusyCursor busy_;
};

// Way 3: copies a filled table onto T.DBF of the data folder (overwriting it). Raises on failure.
void CopyToT(const std::string& dataFolder, const std::string& sourcePath);

// ---- the dialog base ------------------------------------------------------------------------

using core::kDateOrderError;

// The inputs a dialog offers over the base, and their defaults.
enum class DateDefault { Today, YearStart, MonthStart, MonthEnd };
struct DialogInputs {
    bool accounts = false;        // StartAcct, EndAcct over qryActiveB
    bool investors = false;       // StartInv, EndInv over qryActiveI
    bool asOfDate = false;        // AsofDate (today)
    bool dateRange = false;       // StartDate, EndDate
    DateDefault startDefault = DateDefault::YearStart;
    DateDefault endDefault = DateDefault::Today;
    bool checkDateOrder = true;   // OK refuses an end date before the start date
};

base::Date DefaultDate(DateDefault d, base::Date today);

// A report dialog: its inputs in a grid, then what the dialog adds (body()), then OK and Cancel.
// OK carries the modal result OK, so the dialog closes after its handler whatever it did.
class TReportDialog : public ui::ModalWindow {
    Q_OBJECT
public:
    TReportDialog(const DialogInputs& inputs, const QString& caption, QWidget* parent = nullptr);
    ~TReportDialog() override;

    // ---- handlers
    // Opens the range queries and sets the defaults.
    virtual void FormCreate();
    // The "to" account (and investor) takes the "from" when it is empty.
    void OKBtnEnter();
    // The checks of the base (date order), then Run() when they pass.
    void OKBtnClick();
    // Closes the range queries.
    virtual void FormClose();

    // The typed inputs (upper-cased ranges).
    std::string startAcct() const;
    std::string endAcct() const;
    std::string startInv() const;
    std::string endInv() const;

    QComboBox* StartAcct = nullptr;
    QComboBox* EndAcct = nullptr;
    QComboBox* StartInv = nullptr;
    QComboBox* EndInv = nullptr;
    ui::DatePicker* AsofDate = nullptr;
    ui::DatePicker* StartDate = nullptr;
    ui::DatePicker* EndDate = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    // What OK does once the base's checks passed.
    virtual void Run() = 0;
    // The layout below the inputs where a dialog adds its own controls.
    QVBoxLayout* body() const { return body_; }
    bool formClosed() const { return closed_; }
    // Asked by Run(): this OK leaves the dialog open (what was typed was refused).
    void keepOpen() { keepOpen_ = true; }
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DialogInputs inputs_;
    QVBoxLayout* body_ = nullptr;
    bool closed_ = false;
    bool keepOpen_ = false;
};

} // namespace reports
