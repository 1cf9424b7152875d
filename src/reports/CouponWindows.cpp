/*
 * Two windows that print borrower coupons by filling a table first and running a report
 * afterwards. The coupon dialog, built on the report dialog base, may open a notes window, writes
 * its rows into a generated table and passes that table's path to the report its layout letter
 * selects. The blank-paper window opens its coupon table, fills it, closes it and runs one fixed
 * report. Both acquire shared tables on creation and give them back once, guarded by a flag,
 * whether closed or just destroyed. Typed numbers are checked before a row is built.
 */
#include "reports/Coupons.h"

#include "core/DataMod.h"
#include "core/Main.h"
#include "core/MainCommands.h"
#include "core/Placeholders.h"
#include "ui/DatePicker.h"
#include "ui/Prompt.h"
#include "ui/Text.h"

#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <charconv>
#include <exception>
#include <memory>
#include <optional>

using base::Date;

namespace {

// Handling pending events lets the panel repaint during a long build, which otherwise keeps the
// event loop waiting. Without a main window the text is dropped.
void ShowStatus(const std::string& text)
{
    if (frmMain) {
        frmMain->SetPanelText(0, text);
        ui::processEvents();
    }
}

// A whole number typed in an edit; the conversion message and nullopt for anything else.
std::optional<int> WholeNumber(const QLineEdit* edit)
{
    const std::string text = ui::fromQ(edit->text().trimmed());
    int v = 0;
    // Parsing stops at the first character that does not fit, so the end has to be compared too:
    // "12a" yields 12 but is refused. A number too large for int is refused through ec, as is
    // "+5", since from_chars takes no plus sign. Zero and negative numbers pass.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        ui::prompt().error("'" + text + "' is not a valid integer value");
        return std::nullopt;
    }
    return v;
}

char CouponLayout() { return Data ? Data->Options.advanced(core::AdvancedOption::OptCouponLayout) : ' '; }

char CollectionFeeLetter()
{
    // The letter is the 23rd character of the options text, at index 22; a shorter text gives a
    // space.
    const std::string& o = Data->AdvancedOptions();
    return o.size() >= 23 ? o[22] : ' ';
}

QLineEdit* Edit(QWidget* parent, const char* name, const char* text)
{
    auto* e = new QLineEdit(QString::fromLatin1(text), parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

} // namespace

// ---- the coupon dialog

TDlgCoupon::TDlgCoupon(QWidget* parent)
    : reports::TReportDialog(reports::DialogInputs{.accounts = true}, QStringLiteral("Print Borrower Coupon "), parent)
{
    setObjectName(QStringLiteral("DlgCoupon"));
    // Read once and kept, so the default count, the visible controls and the report file agree for
    // as long as the dialog lives.
    layout_ = CouponLayout();
    auto* grid = new QGridLayout;
    StartMonth = new ui::DatePicker(this);
    // The object name differs from the member's name: a lookup by name has to ask for StartDate.
    StartMonth->setObjectName(QStringLiteral("StartDate"));
    NoOfCoupon = Edit(this, "NoOfCoupon", layout_ == 'F' ? "1" : "12");
    StartNo = Edit(this, "StartNo", "1");
    dAsOf = new ui::DatePicker(this);
    dAsOf->setObjectName(QStringLiteral("dAsOf"));
    ckbxNotes = new QCheckBox(QStringLiteral("Edit Coupon Notes"), this);
    ckbxNotes->setObjectName(QStringLiteral("ckbxNotes"));
    grid->addWidget(new QLabel(QStringLiteral("Starting "), this), 0, 0);
    grid->addWidget(StartMonth, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Print"), this), 1, 0);
    grid->addWidget(NoOfCoupon, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("First Coupon #"), this), 2, 0);
    grid->addWidget(StartNo, 2, 1);
    auto* asOfLabel = new QLabel(QStringLiteral("Loan is Delinquent as of"), this);
    grid->addWidget(asOfLabel, 3, 0);
    grid->addWidget(dAsOf, 3, 1);
    body()->addLayout(grid);
    body()->addWidget(ckbxNotes);
    // The three controls of layout F exist in every layout and are merely hidden in the others, so
    // BuildCouponTable can read dAsOf without a test.
    const bool f = layout_ == 'F';
    asOfLabel->setVisible(f);
    dAsOf->setVisible(f);
    ckbxNotes->setVisible(f);
    // Has to come last, because it sets dates in the pickers created above. Called from a
    // constructor, it runs this class's version even if a class derived from it overrides it.
    FormCreate();
}

TDlgCoupon::~TDlgCoupon()
{
    // Covers a dialog destroyed without having been closed; the borrower table would otherwise
    // stay acquired.
    if (!formClosed())
        FormClose();
}

void TDlgCoupon::FormCreate()
{
    TData& d = *Data;
    d.SetIndexName(d.tblBorrowers, "ACCOUNT");
    d.AcquireTable(d.tblBorrowers);
    // Set after the acquire has returned, so FormClose never releases a table that was not
    // obtained.
    acquired_ = true;
    reports::TReportDialog::FormCreate();
    const Date today = Date::today();
    StartMonth->setDate(Date::fromYmd(today.year(), 1, 1));
    dAsOf->setDate(today);
}

void TDlgCoupon::FormClose()
{
    reports::TReportDialog::FormClose();
    if (!acquired_ || !Data)
        return;
    // Cleared before the release, so a second call does nothing, even when the release fails. The
    // exception is caught here because the destructor also comes this way, and one escaping from a
    // destructor ends the program.
    acquired_ = false;
    try {
        Data->ReleaseTable(Data->tblBorrowers);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

void TDlgCoupon::Run()
{
    // The notes come before the build because RunReport reads the coupon message afterwards. The
    // visibility test keeps a hidden check box from opening the window.
    if (ckbxNotes->isVisible() && ckbxNotes->isChecked()) {
        // The window is owned here although it may have a Qt parent: deleting a child removes it
        // from its parent, so it is not deleted twice.
        std::unique_ptr<QWidget> note(
            core::CreateWindowOf("TfrmInveNote", this, true, {{"Caption", "Borrower Coupon Notes"}}));
        note->setWindowTitle(QStringLiteral("Borrower Coupon Notes"));
        core::NotifyWindowCreated(*note);
        if (auto* dialog = qobject_cast<QDialog*>(note.get()))
            core::ShowModalWindow(*dialog);
    }
    // Created after the notes window has closed, so the busy cursor does not show while the user
    // types; it lasts until the function returns.
    ui::BusyCursor busy;
    if (BuildCouponTable())
        RunReport(layout_);
}

bool TDlgCoupon::BuildCouponTable()
{
    const std::optional<int> count = WholeNumber(NoOfCoupon);
    if (!count)
        return false;
    const std::optional<int> first = WholeNumber(StartNo);
    if (!first)
        return false;
    reports::CouponOptions o;
    o.startAcct = startAcct();
    // An empty end account prints the start account alone.
    o.endAcct = endAcct().empty() ? o.startAcct : endAcct();
    o.startMonth = StartMonth->date();
    o.count = *count;
    o.firstNumber = *first;
    o.asOf = dAsOf->date();
    o.status = [](const std::string& account) { ShowStatus("Populate temporary file with " + account + "."); };
    TData& d = *Data;
    try {
        // gen ends with this block, before the report runs, so its path is copied to genPath_ for
        // RunReport. If something throws, genPath_ may still hold an earlier path, and the false
        // result keeps the report from using it.
        reports::GenTable gen(d, reports::StatementFolder(d));
        reports::WriteStatementRows(gen.table(), reports::BuildCouponTable(d, o));
        genPath_ = gen.path();
    } catch (const std::exception& e) {
        ShowStatus("");
        ui::prompt().error(e.what());
        return false;
    }
    ShowStatus("");
    return true;
}

void TDlgCoupon::RunReport(char layout)
{
    try {
        const reports::Formulas f =
            reports::CouponFormulas(reports::ReadCompany(*Data), CollectionFeeLetter(),
                                    reports::CouponNotePieces(reports::ReadCouponMessage(*Data)));
        core::ReportRequest r = reports::Request(reports::kCouponTitle, reports::CouponReportFile(layout), ".", "", "", f);
        // Points the report at the table just written; this must be set before the request is run.
        r.tableNames = {genPath_};
        // The qualifier is needed: inside this class a plain RunReport means the member that takes
        // a layout letter.
        reports::RunReport(r);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

// ---- the blank-paper window

TfrmMainCoupon::TfrmMainCoupon(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("frmMainCoupon"));
    setWindowTitle(QStringLiteral("Blank Paper Monthly Coupon"));
    auto* box = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    StartAcct = Edit(this, "StartAcct", "");
    EndAcct = Edit(this, "EndAcct", reports::kOpenEnd);
    NoofMonths = Edit(this, "NoofMonths", "12");
    StartDate = new ui::DatePicker(this);
    StartDate->setObjectName(QStringLiteral("StartDate"));
    FirstNumber = Edit(this, "FirstNumber", "1");
    grid->addWidget(new QLabel(QStringLiteral("From Account"), this), 0, 0);
    grid->addWidget(StartAcct, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("To Account"), this), 0, 2);
    grid->addWidget(EndAcct, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Print"), this), 1, 0);
    grid->addWidget(NoofMonths, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Months"), this), 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Starting"), this), 2, 0);
    grid->addWidget(StartDate, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("First Coupon #"), this), 3, 0);
    grid->addWidget(FirstNumber, 3, 1);
    box->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    OkBtn = new QPushButton(QStringLiteral("OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    CloseBtn = new QPushButton(QStringLiteral("&Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CloseBtn);
    box->addLayout(buttons);
    StatusBar = new QLabel(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    box->addWidget(StatusBar);
    setDefaultButton(OkBtn);
    setCancelButton(CloseBtn);
    connect(OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
    // Runs once the controls exist, since it fills in StartDate.
    FormCreate();
}

TfrmMainCoupon::~TfrmMainCoupon()
{
    if (open_)
        FormClose();
}

void TfrmMainCoupon::FormCreate()
{
    TData& d = *Data;
    // A failure here is shown, yet the window still opens and goes on to acquire its tables.
    try {
        reports::EnsureCouponHeading(d);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
    d.SetIndexName(d.tblBorrowers, "ACCOUNT");
    d.SetIndexName(d.tblLoans, "ACCOUNT");
    d.AcquireTable(d.tblBorrowers);
    d.AcquireTable(d.tblLoans);
    open_ = true;
    const Date today = Date::today();
    StartDate->setDate(Date::fromYmd(today.year(), 1, 1));
}

void TfrmMainCoupon::FormClose()
{
    if (!open_ || !Data)
        return;
    // Cleared first so that the later call from the destructor finds nothing to do. The coupon
    // table is closed here as well, in case it is still open.
    open_ = false;
    try {
        if (table_.isOpen())
            table_.close();
        Data->ReleaseTable(Data->tblBorrowers);
        Data->ReleaseTable(Data->tblLoans);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

// QDialog's accept() and reject() both end in done(), so the tables are given back however the
// user leaves, before the dialog hides.
void TfrmMainCoupon::done(int r)
{
    FormClose();
    ui::ModalWindow::done(r);
}

void TfrmMainCoupon::OkBtnClick()
{
    reports::BlankPaperOptions o;
    // Accounts are trimmed and upper-cased before use, so " a100 " is looked up as "A100".
    o.startAcct = ui::fromQ(StartAcct->text().trimmed().toUpper());
    o.endAcct = ui::fromQ(EndAcct->text().trimmed().toUpper());
    if (o.endAcct.empty())
        o.endAcct = o.startAcct;
    const std::optional<int> months = WholeNumber(NoofMonths);
    if (!months)
        return;
    const std::optional<int> first = WholeNumber(FirstNumber);
    if (!first)
        return;
    o.months = *months;
    o.firstNumber = *first;
    o.startDate = StartDate->date();
    StatusBar->setText(QStringLiteral("Now Creating Temporary Table..."));
    // Opening has its own try block: if it fails, the status line is cleared and no coupons are
    // built.
    try {
        reports::OpenCouponTable(table_, Data->ConnectionPath());
    } catch (const std::exception& e) {
        StatusBar->setText(QString());
        ui::prompt().error(e.what());
        return;
    }
    StatusBar->setText(QStringLiteral("Now Preparing Report..."));
    try {
        // Called with an account during the build; the events are processed so that the label
        // repaints between accounts.
        o.status = [this](const std::string& account) {
            StatusBar->setText(ui::toQ("Now Preparing Report...   Account# " + account));
            ui::processEvents();
        };
        reports::BuildBlankPaperCoupons(*Data, o, table_);
        // The table is closed before the report runs. The handler below asks isOpen() first,
        // because the failure may come from the build or from the close itself.
        table_.close();
    } catch (const std::exception& e) {
        if (table_.isOpen())
            table_.close();
        StatusBar->setText(QString());
        ui::prompt().error(e.what());
        return;
    }
    StatusBar->setText(QStringLiteral("    "));
    ui::BusyCursor busy;
    RunReport();
}

void TfrmMainCoupon::RunReport()
{
    try {
        // This request carries no formulas and, unlike the coupon dialog's, no table name.
        reports::RunReport(reports::Request(reports::kCouponTitle, reports::ReportFile("COUPP.RPT"), ".", "", "", {}));
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}
