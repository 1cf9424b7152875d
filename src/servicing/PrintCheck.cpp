/*
 * Runs the check printing dialog, from choosing investors or a loan to paying the printed checks.
 * FormCreate acquires the shared tables for the life of the dialog and FormClose releases them,
 * then packs the check file. Continue leads through OkBtnClick to RunChecks, which numbers the
 * entries, fills TEMPCHK.DBF, shows the report and asks whether it printed properly. Only a Yes
 * goes on to PayChecks, which pays the run and prints the broker's check; any other answer clears
 * the numbers again. TEMPCHK.DBF is opened exclusively, so only one run at a time can fill it.
 */
#include "servicing/PrintCheck.h"

#include "core/DataFolder.h"
#include "core/DataMod.h"
#include "core/FormCRpt.h"
#include "core/Main.h"
#include "core/ReportRunner.h"
#include "core/UpperComboBox.h"
#include "core/UpperEdit.h"
#include "core/WorkTables.h"
#include "platform/Shell.h"
#include "servicing/CheckRun.h"
#include "ui/DatePicker.h"
#include "ui/Prompt.h"
#include "xbase/Transaction.h"
#include "ui/Text.h"
#include "xbase/Table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <charconv>
#include <exception>
#include <optional>

const char* const TfrmPrintCheck::PrintedQuestion =
    "                      Did All Checks Print Properly?\r\r      If there were problems, answer No and reprint "
    "checks.\rAnswer Yes to Update Investor Files And Print A Broker Check.\r               (No check will print "
    "if no fees are due.)\r";

namespace {

std::string Typed(const QComboBox* box)
{
    return ui::fromQ(box->currentText().trimmed().toUpper());
}

// Accepts a number only when it makes up the whole text apart from surrounding spaces: " 1050 "
// gives 1050, while "10A", "+5", a blank text and a value too large for long all give nullopt.
std::optional<long> WholeNumber(const std::string& text)
{
    std::string t = text;
    while (!t.empty() && t.front() == ' ')
        t.erase(t.begin());
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    long n = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    // from_chars stops at the first character it can't use without calling that an error, so the
    // end pointer has to be checked as well: "10A" would otherwise pass as 10.
    if (t.empty() || ec != std::errc() || end != t.data() + t.size())
        return std::nullopt;
    return n;
}

std::string TempChkPath()
{
    return core::FileInFolder(TfrmMain::DataPath(), "TEMPCHK.DBF");
}

// TEMPCHK.DBF of this run, open for this program alone; nullopt when another has it.
bool OpenTempChk(xbase::Table& t)
{
    try {
        t.setPath(TempChkPath());
        t.open(xbase::OpenMode::Exclusive);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Runs one of the check reports of the data folder; whether its preview was shown.
bool RunCheckReport(const char* title, const char* base, bool canadian, const std::vector<std::string>& names,
                     const std::vector<std::string>& values, bool wait)
{
    if (!frmCRpt)
        return false;
    // The Canadian forms differ by a suffix: base "CkLSt" gives "QV_CkLStCA.Rpt" and
    // "QX_CkLStCA.Rpt" with the option on, "QV_CkLSt.Rpt" and "QX_CkLSt.Rpt" without it.
    const std::string suffix = std::string(base) + (canadian ? "CA.Rpt" : ".Rpt");
    core::ReportRequest r;
    r.windowTitle = title;
    r.reportFile = core::ChooseReportFile(TfrmMain::DataPath(), "QV_" + suffix, "QX_" + suffix);
    r.dataPath = TfrmMain::DataPath();
    r.formulaNames = names;
    r.formulaValues = values;
    r.copies = 1;
    r.waitForPreview = wait;
    return frmCRpt->ExecuteReport(r);
}

} // namespace

TfrmPrintCheck::TfrmPrintCheck(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("frmPrintCheck"));
    setWindowTitle(QStringLiteral("Print Check Dialog"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    StartInv = core::UpperComboBox(this, "StartInv");
    EndInv = core::UpperComboBox(this, "EndInv");
    StartInvLabel = new QLabel(QStringLiteral("From Investor"), this);
    EndInvLabel = new QLabel(QStringLiteral("To Investor"), this);
    HoldDate = new ui::DatePicker(QStringLiteral("HoldDate"), this);
    CheckDate = new ui::DatePicker(QStringLiteral("CheckDate"), this);
    NextChkNum = new QLineEdit(this);
    NextChkNum->setObjectName(QStringLiteral("NextChkNum"));
    cbxByLoanNum = new QCheckBox(QStringLiteral("Print By Loan#"), this);
    cbxByLoanNum->setObjectName(QStringLiteral("cbxByLoanNum"));
    LoanNum = new core::UpperEdit(QStringLiteral("LoanNum"), this);
    LoanNum->setMaxLength(10);
    LoanNumLabel = new QLabel(QStringLiteral("Loan #"), this);
    MicrFontLabel = new QLabel(QStringLiteral("Click here to install micr fonts if needed"), this);
    MicrFontLabel->setObjectName(QStringLiteral("MicrFontLabel"));
    MicrFontLabel->setCursor(Qt::PointingHandCursor);
    // QLabel has no clicked signal, so the click is picked up from its mouse release in
    // eventFilter.
    MicrFontLabel->installEventFilter(this);
    int row = 0;
    grid->addWidget(StartInvLabel, row, 0);
    grid->addWidget(StartInv, row++, 1);
    grid->addWidget(EndInvLabel, row, 0);
    grid->addWidget(EndInv, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Hold Date"), this), row, 0);
    grid->addWidget(HoldDate, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Check Date"), this), row, 0);
    grid->addWidget(CheckDate, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Next Check Number"), this), row, 0);
    grid->addWidget(NextChkNum, row++, 1);
    grid->addWidget(cbxByLoanNum, row++, 0, 1, 2);
    grid->addWidget(LoanNumLabel, row, 0);
    grid->addWidget(LoanNum, row++, 1);
    grid->addWidget(MicrFontLabel, row++, 0, 1, 2);
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OkBtn = new QPushButton(QStringLiteral("Continue"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    setDefaultButton(OkBtn);
    setCancelButton(CancelBtn);
    setButtonResult(CancelBtn, ui::mrCancel);
    // The filter lets OkBtnEnter complete the investor range when the button gets the focus.
    OkBtn->installEventFilter(this);
    connect(OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
    connect(cbxByLoanNum, &QCheckBox::clicked, this, [this] { cbxByLoanNumClick(); });
    FormCreate();
}

// Covers a dialog destroyed without passing through done; after a normal close this call returns
// at once because closed_ is set.
TfrmPrintCheck::~TfrmPrintCheck()
{
    FormClose();
}

void TfrmPrintCheck::FormCreate()
{
    if (!Data)
        return;
    // Tells FormClose that there are tables to release. It is set before the first AcquireTable,
    // and without Data it stays false.
    created_ = true;
    {
        HeldTable company(*Data, Data->tblCompany);
        if (Data->tblCompany.isOpen()) {
            Data->tblCompany.first();
            // The company's stored number is only a proposal; the run uses whatever stands in the
            // field when Continue is pressed.
            NextChkNum->setText(QString::number(Data->tblCompany.asInteger("CHK_NUM")));
        }
    }
    // These tables stay acquired until FormClose, which goes through the same list. A table added
    // to or taken from one list must change in the other too, or acquire and release no longer
    // match.
    for (xbase::Table* t : {&Data->tblServFile, &Data->tblBankTrust, &Data->tblInvestors, &Data->tblChkHist,
                            &Data->tblChkFile, &Data->tblShare, &Data->tblLoans, &Data->tblIFund})
        Data->AcquireTable(*t);
    // A failing index tag is reported but doesn't stop the dialog from opening. The steps after
    // the failing one are skipped, so the investor lists can then be empty.
    try {
        if (Data->tblServFile.isOpen())
            Data->tblServFile.setIndexTag("ACCOUNT");
        if (Data->tblInvestors.isOpen()) {
            Data->tblInvestors.setIndexTag("INV_NUM");
            QStringList keys;
            for (Data->tblInvestors.first(); !Data->tblInvestors.eof(); Data->tblInvestors.next())
                keys << ui::toQ(Data->tblInvestors.asString("INV_NUM"));
            StartInv->addItems(keys);
            EndInv->addItems(keys);
        }
        if (Data->tblChkFile.isOpen())
            Data->tblChkFile.setIndexTag("INV_NUM");
        if (Data->tblLoans.isOpen())
            Data->tblLoans.setIndexTag("ACCOUNT");
        if (Data->tblIFund.isOpen())
            Data->tblIFund.setIndexTag("ACCOUNT");
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
    // The start is left blank and the end set to ZZZ, the same pair cbxByLoanNumClick goes back
    // to.
    StartInv->setCurrentText(QString());
    EndInv->setCurrentText(QStringLiteral("ZZZ"));
    HoldDate->setDate(base::Date::today());
    CheckDate->setDate(base::Date::today());
    LoanNum->clear();
    LoanNum->setEnabled(false);
    LoanNumLabel->setEnabled(false);
}

// Called from both done and the destructor, so closed_ makes the release happen once; releasing
// twice would give up tables that this dialog no longer holds.
void TfrmPrintCheck::FormClose()
{
    if (closed_ || !created_ || !Data)
        return;
    closed_ = true;
    for (xbase::Table* t : {&Data->tblServFile, &Data->tblBankTrust, &Data->tblInvestors, &Data->tblChkHist,
                            &Data->tblChkFile, &Data->tblShare, &Data->tblLoans, &Data->tblIFund}) {
        // Each release has its own try, so one failure doesn't leave the remaining tables held.
        // Nothing may escape either, because the destructor calls this and an exception leaving a
        // destructor ends the program.
        try {
            Data->ReleaseTable(*t);
        } catch (const std::exception&) {
        }
    }
    // The paid entries leave the file for good; only when nobody else has it open.
    if (Data->tblChkFile.isOpen())
        return;
    // Packing needs the file exclusively, so it goes through a table object of its own after the
    // shared one has closed. If another user has the file, the open fails quietly and the deleted
    // rows stay in it until a later close can pack.
    try {
        xbase::Table chk(Data->tblChkFile.path());
        chk.open(xbase::OpenMode::Exclusive);
        chk.pack();
        chk.close();
    } catch (const std::exception&) {
    }
}

void TfrmPrintCheck::done(int r)
{
    ui::ModalWindow::done(r);
    // The base class goes first, so the result tested here is the one it left. The tables are
    // released only when the dialog really ends with a result.
    if (modalResult() != ui::mrNone)
        FormClose();
}

bool TfrmPrintCheck::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == MicrFontLabel && e->type() == QEvent::MouseButtonRelease)
        MicrFontLabelClick();
    if (watched == OkBtn && e->type() == QEvent::FocusIn)
        OkBtnEnter();
    // The filter only watches: the event goes on to the base class, so the button still takes the
    // focus and reacts as usual.
    return ui::ModalWindow::eventFilter(watched, e);
}

// Printing by loan and by investor range exclude each other. The range is reset on both ticking
// and unticking, so an investor typed earlier doesn't linger in a disabled box and narrow the run.
void TfrmPrintCheck::cbxByLoanNumClick()
{
    const bool byLoan = cbxByLoanNum->isChecked();
    LoanNum->setEnabled(byLoan);
    LoanNumLabel->setEnabled(byLoan);
    StartInv->setCurrentText(QString());
    EndInv->setCurrentText(QStringLiteral("ZZZ"));
    for (QWidget* w : std::initializer_list<QWidget*>{StartInv, EndInv, StartInvLabel, EndInvLabel})
        w->setEnabled(!byLoan);
}

void TfrmPrintCheck::OkBtnEnter()
{
    // A blank end means a single investor: with SMITH as the start and nothing as the end, the
    // range becomes SMITH to SMITH.
    if (EndInv->currentText().trimmed().isEmpty())
        EndInv->setCurrentText(StartInv->currentText());
}

void TfrmPrintCheck::MicrFontLabelClick()
{
    const std::string folder = TfrmMain::DataPath();
    const std::string installer = core::FileInFolder(folder, "QVClientSetup.msi");
    if (!core::FileExistsInFolder(folder, "QVClientSetup.msi")) {
        ui::prompt().information("File " + installer + " is missing");
        return;
    }
    const int rc = platform::openWithDesktop(installer);
    if (rc != platform::ShellOk)
        ui::prompt().error("Error executing file " + installer + " - Error # " + std::to_string(rc));
}

// Reads the widgets afresh at each call. Investor and loan entries are trimmed and upper-cased, so
// " smith" is looked up as "SMITH". Data must be set, since its options are read without a check.
servicing::CheckRunChoice TfrmPrintCheck::choice() const
{
    servicing::CheckRunChoice c;
    c.startInv = Typed(StartInv);
    c.endInv = Typed(EndInv);
    c.holdDate = HoldDate->date();
    c.checkDate = CheckDate->date();
    c.byLoan = cbxByLoanNum->isChecked();
    c.loanNum = ui::fromQ(LoanNum->text().trimmed().toUpper());
    c.netOfServicingFee = Data->Options.OptNetOfServicingFee() == 'F';
    return c;
}

void TfrmPrintCheck::OkBtnClick()
{
    // Kept in an optional so that RunChecks can drop the busy cursor while the user reads the
    // preview and set it again for the payment.
    std::optional<ui::BusyCursor> busy(std::in_place);
    const std::optional<long> first = WholeNumber(ui::fromQ(NextChkNum->text()));
    // The bad number is reported here, but the handler returns only further down: the invested
    // balances are still recomputed and the bank details still checked before the focus moves and
    // the run is given up.
    if (!first)
        ui::prompt().error("Invalid Check Number");
    const servicing::CheckRunChoice c = choice();
    if (Data->Options.OptTotalInvestedOnChecks() == 'I') {
        try {
            servicing::RecomputeInvested(*Data, c.startInv, c.endInv, [](const std::string& text) {
                if (frmMain)
                    if (QLabel* panel = frmMain->StatusPanel(0))
                        panel->setText(ui::toQ(text));
            });
        } catch (const std::exception&) {
            // The recomputed balance is not a condition for the run, so a failure only warns and
            // the checks go on.
            ui::prompt().warning("WARNING: Investor balance update failed!");
        }
    }
    if (servicing::ServicingBankIncomplete(servicing::ReadServicingBank(Data->tblBankTrust)))
        ui::prompt().warning("WARNING: EscrowVane SERVACCT Bank Routing and Account# cannot be blank!");
    if (!first) {
        if (c.byLoan)
            LoanNum->setFocus();
        else
            StartInv->setFocus();
        return;
    }
    try {
        RunChecks(*first, busy);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

// Returns true only when the run was paid. On false the dialog stays open for another try. Errors
// are not caught here but reach OkBtnClick, which shows them.
bool TfrmPrintCheck::RunChecks(long first, std::optional<ui::BusyCursor>& busy)
{
    const std::string folder = TfrmMain::DataPath();
    const servicing::CheckRunChoice c = choice();
    const servicing::ServicingBank bank = servicing::ReadServicingBank(Data->tblBankTrust);
    xbase::Table& chk = Data->tblChkFile;
    long n = first;
    {
        // The block limits the life of temp: the table is held exclusively, so it has to be closed
        // before the report is run on the data folder.
        xbase::Table temp;
        if (!core::CreateTempChk(folder) || !OpenTempChk(temp)) {
            ui::prompt().error("Cannot create temporary file. Please make sure no other user printing checks!");
            return false;
        }
        // Numbers of a run that was never confirmed would join this run's checks.
        const int left = servicing::NumberedEntries(chk);
        if (left > 0)
            ui::prompt().warning(std::to_string(left) +
                                 " check entries still carry the numbers of an earlier check run that was not "
                                 "confirmed. Their numbers are cleared before this run.");
        // From here n holds what the numbering returned, no longer the number typed in, and this
        // value is what PayChecks passes on.
        n = servicing::NumberCheckRun(*Data, c, n, bank, temp, left > 0);
        temp.close();
    }
    const bool canadian = Data->Options.OptCanadianFeatures() == 'Y';
    busy.reset();  // the user reads and prints the checks
    const bool shown = RunCheckReport(
        "Print Check", "CkLSt", canadian, {"lShowInvested", "lNoLateFeeVer"},
        {Data->Options.OptTotalInvestedOnChecks() == 'I' ? "True" : "False", c.netOfServicingFee ? "True" : "False"},
        true);
    // Checks that never reached a preview were not printed.
    if (!shown || ui::prompt().yesNo(PrintedQuestion, ui::Answer::Yes) != ui::Answer::Yes) {
        xbase::Transaction tx;
        servicing::ClearNumbering(chk);
        tx.commit();
        return false;
    }
    busy.emplace();
    PayChecks(c, n);
    return true;
}

// Runs only after the user confirmed the printing. Once PayCheckRun has returned, the payment
// stands: a broker check that then fails to print takes nothing of it back, and the entry remains
// in the history.
void TfrmPrintCheck::PayChecks(const servicing::CheckRunChoice& c, long n)
{
    // The payment of the run is one transaction: the fee marks, the broker entry, the printed
    // marks, the history rows, the deletion of the paid entries and the company's next number.
    // The broker check prints, and its messages show, once it has ended.
    const long brokerNumber = servicing::PayCheckRun(*Data, c, n);
    // Zero is the answer for a run without fees; any other value is the number of the broker's
    // check.
    if (brokerNumber == 0) {
        ui::prompt().information("No fees to pay.");
    } else {
        // The broker's entry is in the history now: the check prints from there.
        xbase::Table& hist = Data->tblChkHist;
        const std::string tag = hist.indexTag();
        hist.setIndexTag("");
        bool found = false;
        // Searches backwards from the last row and stops at the first match, so if the number
        // occurs more than once for BROKER, the row nearest the end is taken.
        for (hist.last(); !hist.bof() && hist.recNo() != 0; hist.prior())
            if (hist.asString("INV_NUM") == "BROKER" && hist.asInteger("CHK_NUM") == brokerNumber) {
                found = true;
                break;
            }
        xbase::Table temp;
        if (found && OpenTempChk(temp)) {
            // The table still holds the investors' checks of this run; without emptying it they
            // would print again along with the broker's.
            temp.emptyTable();
            servicing::CopyToTempChk(hist, temp, servicing::ReadServicingBank(Data->tblBankTrust), false, false);
            temp.close();
            // The history table is shared, so its former index order is put back in both branches.
            hist.setIndexTag(tag);
            // Unlike the investors' checks this report isn't waited for, because no question or
            // payment depends on its outcome.
            RunCheckReport("Print Servicing Fee Check", "CFLSt", Data->Options.OptCanadianFeatures() == 'Y', {}, {},
                           false);
        } else {
            hist.setIndexTag(tag);
            ui::prompt().error("Cannot create temporary file. Please make sure no other user printing checks!");
        }
    }
    setModalResult(ui::mrOk);
    // A dialog shown without being modal isn't ended by a waiting caller, so it is closed here.
    if (!isModal())
        close();
}
