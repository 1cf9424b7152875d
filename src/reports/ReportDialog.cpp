/*
 * Gives the reports their common parts: formula and selection text, company details, work tables,
 * and a dialog base that collects ranges and dates. A dialog creates just the inputs its
 * DialogInputs ask for, FormCreate fills them, and OK completes the ranges, checks the date order
 * and calls Run. The text builders turn the typed values into report syntax, and Request packs
 * them for RunReport. Builds borrow tables shared through TData, so KeepPositions and GenTable
 * undo their changes in their destructors, also when a build throws. FormClose releases the
 * pick-list queries once, whichever way the dialog ends.
 */
#include "reports/ReportDialog.h"

#include "core/DataMod.h"
#include "core/FormCRpt.h"
#include "core/Main.h"
#include "core/MainCommands.h"
#include "core/UpperComboBox.h"
#include "core/UserNames.h"
#include "core/Vem32.h"
#include "ui/DatePicker.h"
#include "ui/Prompt.h"
#include "ui/Text.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace reports {

// ---- formula values

std::string TextFormula(const std::string& text) { return core::QuotedFormulaText(text); }

std::string DoubleTextFormula(const std::string& text) { return core::DoubleQuotedFormulaText(text); }

// A zero character, as an unset field would give, becomes a blank so that no null byte ends up
// inside the formula text.
std::string LetterFormula(char letter)
{
    if (letter == '\0')
        letter = ' ';
    return core::QuotedFormulaText(std::string(1, letter));
}

// A blank date is written with zeros for year, month and day instead of being refused. The form is
// used directly as an index into patterns, so the order of that array must follow the values of
// DateForm.
std::string DateFormula(base::Date date, DateForm form)
{
    int y = 0, m = 0, d = 0;
    if (!date.isBlank()) {
        y = date.year();
        m = date.month();
        d = date.day();
    }
    static const char* const patterns[] = {"Date( %04d, %02d, %02d )", "Date(%04d,%02d,%02d)", "Date(%04d, %02d, %02d)"};
    char buf[48];
    std::snprintf(buf, sizeof buf, patterns[static_cast<int>(form)], y, m, d);
    return buf;
}

std::string LogicalFormula(bool value) { return value ? "True" : "False"; }

std::string NumberFormula(base::Currency value, int decimals) { return value.toString(decimals); }

// Up to four decimals and below 9e14 the value goes through Currency, so it is formatted like the
// amounts. More decimals or larger values are built digit by digit.
std::string NumberFormula(long double value, int decimals)
{
    if (decimals >= 0 && decimals <= 4 && std::fabs(value) < 9e14L)
        return base::Currency::fromReal(value).toString(decimals);
    // Built by hand rather than through printf, which would follow a locale's decimal comma.
    const bool negative = value < 0;
    // The value is scaled to a whole number and its digits are peeled off from the right. 0.012345
    // with 6 decimals becomes 12345, is padded to 0012345 so that a digit remains before the
    // point, and ends as 0.012345. The loop tests at its end, so zero still gives one digit.
    long double scaled = std::round(std::fabs(value) * std::pow(10.0L, decimals));
    std::string digits;
    do {
        const long double q = std::floor(scaled / 10);
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(scaled - q * 10)));
        scaled = q;
    } while (scaled > 0);
    while (static_cast<int>(digits.size()) <= decimals)
        digits.insert(digits.begin(), '0');
    if (decimals > 0)
        digits.insert(digits.end() - decimals, '.');
    return negative ? "-" + digits : digits;
}

std::string NumberFormula(long long value) { return std::to_string(value); }

// ---- selections

std::string FieldRef(const std::string& table, const std::string& field) { return "{" + table + "." + field + "}"; }

std::string FormulaRef(const std::string& name) { return "{@" + name + "}"; }

// Same zeros for a blank date as DateFormula, but in the spacing used within selection text.
std::string SelectionDate(base::Date date)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "Date (%04d, %02d, %02d)", date.isBlank() ? 0 : date.year(),
                  date.isBlank() ? 0 : date.month(), date.isBlank() ? 0 : date.day());
    return buf;
}

// An open upper end drops the upper bound altogether, since comparing with the marker kOpenEnd as
// if it were a key could cut off keys sorting after it. Both bounds are included otherwise.
std::string TextRange(const std::string& field, const std::string& from, const std::string& to)
{
    if (to == kOpenEnd)
        return field + " >= " + DoubleTextFormula(from);
    return field + " in " + DoubleTextFormula(from) + " to " + DoubleTextFormula(to);
}

// Selects the same rows as TextRange but spells the range as two comparisons joined by "and".
std::string TextBounds(const std::string& field, const std::string& from, const std::string& to)
{
    std::string s = field + " >= " + DoubleTextFormula(from);
    if (to != kOpenEnd)
        s += " and " + field + " <= " + DoubleTextFormula(to);
    return s;
}

std::string DateRange(const std::string& field, base::Date from, base::Date to)
{
    return field + " in " + SelectionDate(from) + " to " + SelectionDate(to);
}

std::string DateBounds(const std::string& field, base::Date from, base::Date to)
{
    return field + " >= " + SelectionDate(from) + " and " + field + " <= " + SelectionDate(to);
}

std::string NotFlag(const std::string& field, bool parenthesised)
{
    return parenthesised ? "(not " + field + ")" : "not " + field;
}

std::string NotZero(const std::string& field, bool positive)
{
    return positive ? "(" + field + " > 0)" : field + " <> 0";
}

// Lets through rows whose outer join found no partner, where the field is null, as well as rows
// holding the value. A plain comparison would not accept the null rows.
std::string OuterJoinGuard(const std::string& field, const std::string& value)
{
    return "IIF(ISNULL(" + field + "), TRUE, " + field + " = " + DoubleTextFormula(value) + ")";
}

// Empty parts are skipped, so callers can pass optional conditions without leaving a stray joiner:
// "a", "" and "b" joined by " and " give "a and b". If nothing remains the result is empty.
std::string JoinSelection(const std::vector<std::string>& parts, const std::string& joiner)
{
    std::string s;
    for (const std::string& p : parts) {
        if (p.empty())
            continue;
        if (!s.empty())
            s += joiner;
        s += p;
    }
    return s;
}

// Compares as text, character by character, with both ends included: "10" sorts before "9". An
// empty lower bound admits any key, and kOpenEnd lifts the upper one.
bool InRange(const std::string& key, const std::string& from, const std::string& to)
{
    if (key < from)
        return false;
    return to == kOpenEnd || key <= to;
}

// ---- formulas and the runner

CompanyRow ReadCompany(TData& data)
{
    HeldTable held(data, data.tblCompany);
    xbase::Table& t = data.tblCompany;
    // Only the first row is read. An empty table gives a CompanyRow with empty texts, which the
    // formula builders still accept.
    t.first();
    CompanyRow c;
    if (t.eof())
        return c;
    // Fixed-width fields come back filled with blanks, which would show in joined texts such as
    // city and state.
    auto trimmed = [&t](const char* f) {
        std::string s = t.asString(f);
        while (!s.empty() && s.back() == ' ')
            s.pop_back();
        return s;
    };
    c.name = trimmed("CO_NAME");
    c.street = trimmed("CO_STREET");
    c.city = trimmed("CO_CITY");
    c.state = trimmed("CO_STATE");
    c.phone = trimmed("CO_PHONE");
    c.oper = trimmed("CO_OPER");
    return c;
}

Formulas CompanyFormulas(const CompanyRow& c)
{
    // Goes through Qt's text type so that letters beyond plain ASCII are raised to upper case too.
    auto up = [](const std::string& s) { return ui::fromQ(ui::toQ(s).toUpper()); };
    Formulas f;
    f.add("Co_Name", TextFormula(up(c.name)));
    f.add("Co_Street", TextFormula(up(c.street)));
    f.add("Co_CityStZip", TextFormula(up(c.city + ", " + c.state)));
    f.add("Co_Phone", TextFormula(up(c.phone)));
    f.add("Co_Oper", TextFormula(up(c.oper)));
    return f;
}

// Builds two candidate names from one base, so "IStmt.RPT" offers QV_IStmt.RPT and QX_IStmt.RPT,
// and leaves the choice to ChooseReportFile.
std::string ReportFile(const std::string& base) { return core::ChooseReportFile("QV_" + base, "QX_" + base); }

std::string EscrowReportFile(const std::string& base) { return core::ChooseReportFile("QYV_" + base, "QY_" + base); }

// The runner is a global form that may not exist yet; throwing gives the caller a message instead
// of a null access.
void RunReport(const core::ReportRequest& r)
{
    if (!frmCRpt)
        throw std::runtime_error("The report runner is not available.");
    frmCRpt->ExecuteReport(r);
}

core::ReportRequest Request(const std::string& windowTitle, const std::string& reportFile, const std::string& dataPath,
                            const std::string& selection, const std::string& sortField, const Formulas& formulas)
{
    core::ReportRequest r;
    r.windowTitle = windowTitle;
    r.reportFile = reportFile;
    r.dataPath = dataPath;
    r.recordSelection = selection;
    r.sortIndex = -1;
    r.sortField = sortField;
    // Names and values are parallel lists matched by position, so both must come from the same
    // Formulas object.
    r.formulaNames = formulas.names;
    r.formulaValues = formulas.values;
    r.copies = 1;
    return r;
}

// ---- work tables

KeepPositions::KeepPositions(TData& data, std::vector<xbase::Table*> tables) : data_(data), account_(data.CurAccount)
{
    for (xbase::Table* t : tables) {
        Kept k{t, t->isOpen(), {}, {}, {}, false};
        // A closed table has no tag, range or position to record. It is noted as closed, and the
        // destructor then leaves it alone.
        if (k.open) {
            k.tag = t->indexTag();
            k.range = t->range();
            k.at = t->bookmark();
            k.eof = t->eof();
        }
        kept_.push_back(std::move(k));
    }
}

KeepPositions::~KeepPositions()
{
    // Each table is restored within its own try, so a failure on one does not stop the others.
    for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) {
        xbase::Table& t = *it->table;
        if (!it->open || !t.isOpen())
            continue;
        try {
            // The order matters: the build's range goes first, then the old tag comes back, then
            // the old range, whose keys only make sense under that tag, and last the row.
            if (t.range())
                t.cancelRange();
            data_.SetIndexName(t, it->tag);
            if (it->range)
                t.setRange(it->range->first, it->range->second);
            // A table that stood past its end has no row to return to, so it is moved to the last
            // row and one step further.
            if (it->at.valid() && !it->eof)
                t.gotoBookmark(it->at);
            else if (it->eof)
                t.last(), t.next();
        } catch (const std::exception&) {
            // Clean-up never raises; the table stays where the build left it.
        }
    }
    data_.CurAccount = account_;
}

// Borrows the shared tblTemp for a generated table: closes what it had open, points it at the new
// file, opens it exclusively and empties it. Rows left by an earlier run are therefore gone once
// construction succeeds.
GenTable::GenTable(TData& data, const std::string& folder, const std::string& name) : data_(data)
{
    const std::string dir = folder.empty() ? data.ConnectionPath() : folder;
    path_ = core::ReportFilePath(dir, name);
    xbase::Table& t = data_.tblTemp;
    try {
        if (t.isOpen())
            t.close();
        t.setPath(path_);
        t.open(xbase::OpenMode::Exclusive);
        t.emptyTable();
    } catch (...) {
        // A constructor that throws never has its destructor run, so the shared table must be put
        // back by hand before the error goes on.
        reset();
        throw;
    }
}

GenTable::~GenTable()
{
    // The work table is closed before the tables taken through acquire are released.
    reset();
    // Given back in the reverse order of the taking.
    while (!held_.empty())
        held_.pop_back();
}

void GenTable::reset()
{
    xbase::Table& t = data_.tblTemp;
    // Called from the destructor and while another error is under way, so a failing close is
    // swallowed. The path is cleared either way, leaving tblTemp without a file.
    try {
        if (t.isOpen())
            t.close();
    } catch (const std::exception&) {
    }
    t.setPath({});
}

xbase::Table& GenTable::table() { return data_.tblTemp; }

// The hold lasts until this GenTable is destroyed. The pointer keeps the HeldTable object in place
// when the vector grows.
void GenTable::acquire(xbase::Table& table) { held_.push_back(std::make_unique<HeldTable>(data_, table)); }

void CopyGenToGna(TData& data, const std::string& folder)
{
    const std::string source = core::ReportFilePath(data.ConnectionPath(), "TRPT_GEN.DBF");
    // The folder argument changes only where the copy goes; the source is taken from the data
    // folder in any case.
    const std::string target = (fs::path(folder.empty() ? data.ConnectionPath() : folder) / "TRPT_GNA.DBF").string();
    std::error_code ec;
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
    if (ec)
        throw std::runtime_error("Cannot copy " + source + " to " + target + ": " + ec.message());
}

// The file name comes from the user name, so users with different names work on different files.
// The table is left open exclusively, ready for appending.
UserTempTable::UserTempTable(TData& data, const std::string& fieldList)
    : fileName_(core::TempTableName(data.UserName) + ".DBF")
{
    const std::string path = (fs::path(data.ConnectionPath()) / fileName_).string();
    xbase::createTable(path, fieldList);
    table_.setPath(path);
    table_.open(xbase::OpenMode::Exclusive);
}

UserTempTable::~UserTempTable()
{
    // An exception leaving a destructor would end the program, so errors are dropped here. Code
    // that needs to know about them should call close itself first.
    try {
        close();
    } catch (const std::exception&) {
    }
}

// Can be called more than once, so an early close before the file is copied or read does not
// disturb the destructor.
void UserTempTable::close()
{
    if (table_.isOpen())
        table_.close();
}

// Overwrites the previous T.DBF and throws when it cannot. Whether that matters is up to the
// caller: LenderStatementRuns carries on without the copy.
void CopyToT(const std::string& dataFolder, const std::string& sourcePath)
{
    const std::string target = (fs::path(dataFolder) / "T.DBF").string();
    std::error_code ec;
    fs::copy_file(sourcePath, target, fs::copy_options::overwrite_existing, ec);
    if (ec)
        throw std::runtime_error("Cannot copy " + sourcePath + " to " + target + ": " + ec.message());
}

// ---- the dialog base

base::Date DefaultDate(DateDefault d, base::Date today)
{
    switch (d) {
    case DateDefault::Today:
        return today;
    case DateDefault::YearStart:
        return base::Date::fromYmd(today.year(), 1, 1);
    case DateDefault::MonthStart:
        return vem32::MonthStart(today);
    case DateDefault::MonthEnd:
        return vem32::MonthEnd(today);
    }
    return today;
}

namespace {

// Reads the query once and gives both boxes the same keys. It leaves the query open, and FormClose
// closes it when the dialog ends.
void FillFrom(xbase::Query& q, const char* field, QComboBox* from, QComboBox* to)
{
    if (!q.isOpen())
        q.open();
    QStringList keys;
    for (q.first(); !q.eof(); q.next()) {
        std::string key = q.asString(field);
        while (!key.empty() && key.back() == ' ')
            key.pop_back();
        keys << ui::toQ(key);
    }
    for (QComboBox* b : {from, to}) {
        // Refilling the list changes the box's text, so what was there is saved first and put back
        // afterwards.
        const QString typed = b->currentText();
        b->clear();
        b->addItems(keys);
        b->setCurrentText(typed);
    }
}

// A box the dialog did not ask for is null and reads as empty text. Upper case and trimming make
// typed keys comparable with the stored ones.
std::string Typed(const QComboBox* box)
{
    return box ? ui::fromQ(box->currentText().trimmed().toUpper()) : std::string();
}

} // namespace

TReportDialog::TReportDialog(const DialogInputs& inputs, const QString& caption, QWidget* parent)
    : ui::ModalWindow(parent), inputs_(inputs)
{
    setWindowTitle(caption);
    auto* box = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    int row = 0;
    // Adds one line of the grid. A null second widget gives a single field without the "To" part,
    // as the as-of date uses.
    auto pair = [&](const char* label, QWidget* a, QWidget* b) {
        grid->addWidget(new QLabel(QString::fromLatin1(label), this), row, 0);
        grid->addWidget(a, row, 1);
        if (b) {
            grid->addWidget(new QLabel(QStringLiteral("To"), this), row, 2);
            grid->addWidget(b, row, 3);
        }
        ++row;
    };
    if (inputs_.accounts) {
        StartAcct = core::UpperComboBox(this, "StartAcct");
        EndAcct = core::UpperComboBox(this, "EndAcct");
        pair("From Account", StartAcct, EndAcct);
    }
    if (inputs_.investors) {
        StartInv = core::UpperComboBox(this, "StartInv");
        EndInv = core::UpperComboBox(this, "EndInv");
        pair("From Investor", StartInv, EndInv);
    }
    if (inputs_.asOfDate) {
        AsofDate = new ui::DatePicker(QStringLiteral("AsofDate"), this);
        pair("As Of Date", AsofDate, nullptr);
    }
    if (inputs_.dateRange) {
        StartDate = new ui::DatePicker(QStringLiteral("StartDate"), this);
        EndDate = new ui::DatePicker(QStringLiteral("EndDate"), this);
        pair("From Date", StartDate, EndDate);
    }
    box->addLayout(grid);
    // An empty area between the common inputs and the buttons, where a particular report's own
    // controls can go.
    body_ = new QVBoxLayout;
    box->addLayout(body_);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    box->addLayout(buttons);
    setDefaultButton(OKBtn);
    setCancelButton(CancelBtn);
    // Cancel gets a fixed result, but OK does not: OKBtnClick sets it itself after the work, so
    // the dialog stays up while Run is busy.
    setButtonResult(CancelBtn, ui::mrCancel);
    OKBtn->installEventFilter(this);
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
}

TReportDialog::~TReportDialog()
{
    // Covers a dialog destroyed without having been closed. The call names the class because the
    // derived part is already gone at this point.
    if (!closed_)
        TReportDialog::FormClose();
}

// Needs the global Data to exist. The lists are loaded first and the defaults set after them, so
// the defaults win over any text FillFrom kept.
void TReportDialog::FormCreate()
{
    TData& d = *Data;
    try {
        if (inputs_.accounts)
            FillFrom(d.qryActiveB, "ACCOUNT", StartAcct, EndAcct);
        if (inputs_.investors)
            FillFrom(d.qryActiveI, "INV_NUM", StartInv, EndInv);
    } catch (const std::exception& e) {
        // Without the pick lists the ranges are still typed.
        ui::prompt().error(e.what());
    }
    // An empty start and an open end together select everything, so pressing OK at once reports on
    // the full range.
    for (QComboBox* b : {StartAcct, StartInv})
        if (b)
            b->setCurrentText(QString());
    for (QComboBox* b : {EndAcct, EndInv})
        if (b)
            b->setCurrentText(QString::fromLatin1(kOpenEnd));
    // Read once, so that the fields agree even if midnight passes while they are set.
    const base::Date today = base::Date::today();
    if (AsofDate)
        AsofDate->setDate(today);
    if (StartDate)
        StartDate->setDate(DefaultDate(inputs_.startDefault, today));
    if (EndDate)
        EndDate->setDate(DefaultDate(inputs_.endDefault, today));
}

// A blank upper bound takes the lower one, narrowing the range to a single key. The start box
// needs no test of its own, because the constructor creates the two together.
void TReportDialog::OKBtnEnter()
{
    if (EndAcct && EndAcct->currentText().trimmed().isEmpty())
        EndAcct->setCurrentText(StartAcct->currentText().trimmed());
    if (EndInv && EndInv->currentText().trimmed().isEmpty())
        EndInv->setCurrentText(StartInv->currentText().trimmed());
}

void TReportDialog::OKBtnClick()
{
    // Repeated here because OK can be triggered without taking the focus first, and then the event
    // filter has not filled the blank end.
    OKBtnEnter();
    if (inputs_.checkDateOrder && StartDate && EndDate && EndDate->date() < StartDate->date())
        ui::prompt().error(kDateOrderError);
    else
        Run();
    // The flag works once: it is cleared here, so the next OK closes the dialog unless the flag
    // has been set again.
    if (keepOpen_) {
        keepOpen_ = false;
        return;
    }
    // OK closes the dialog whatever it did, once its work is done: a build that lets the events
    // run must not see its dialog close under it.
    setModalResult(ui::mrOk);
}

void TReportDialog::FormClose()
{
    // Both done and the destructor lead here, and the flag makes the second call do nothing.
    if (closed_)
        return;
    closed_ = true;
    // The data module may already be gone when a dialog is destroyed late, and there is then no
    // query left to close.
    if (!Data)
        return;
    if (inputs_.accounts)
        Data->qryActiveB.close();
    if (inputs_.investors)
        Data->qryActiveI.close();
}

std::string TReportDialog::startAcct() const { return Typed(StartAcct); }
std::string TReportDialog::endAcct() const { return Typed(EndAcct); }
std::string TReportDialog::startInv() const { return Typed(StartInv); }
std::string TReportDialog::endInv() const { return Typed(EndInv); }

void TReportDialog::done(int r)
{
    ui::ModalWindow::done(r);
    // The base class may keep the window open, so the queries are released only once it is really
    // hidden.
    if (!isVisible())
        FormClose();
}

bool TReportDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Fills blank upper bounds as soon as OK takes the focus, so the user sees the completed range
    // before pressing it. The event is still passed on.
    if (watched == OKBtn && event->type() == QEvent::FocusIn)
        OKBtnEnter();
    return ui::ModalWindow::eventFilter(watched, event);
}

} // namespace reports
