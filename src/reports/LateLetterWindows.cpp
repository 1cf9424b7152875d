/*
 * Walks the loans in account order and offers a late letter for those that qualify, one preview
 * dialog at a time. TDlgDeliLett gathers the run's options, may first let the user edit the
 * templates, then moves the shared tables Data->tblLoans and Data->tblBorrowers from row to row.
 * TDlgPreview is one object reused for the whole walk; it works out its figures from the current
 * loan row when shown, so the tables must stand on the right rows before showModal. Its result and
 * direction flag tell the walk whether to stop, go on or turn back.
 */
#include "reports/LateLetterWindows.h"

#include "base/Format.h"
#include "core/DataFolder.h"
#include "core/DataMod.h"
#include "core/FormCRpt.h"
#include "core/Main.h"
#include "records/InveNote.h"
#include "reports/TemplateText.h"
#include "ui/DatePicker.h"
#include "ui/Prompt.h"
#include "ui/RichEdit.h"
#include "ui/Text.h"
#include "xbase/Table.h"
#include "base/Trim.h"
#include "records/NewAccount.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <fstream>
#include <stdexcept>

namespace reports {

namespace {

QPushButton* Button(QWidget* parent, const char* name, const char* caption, const char* hint = nullptr)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    if (hint)
        b->setToolTip(QString::fromLatin1(hint));
    // Qt lets a focused auto-default button take over the Enter key; with that off, Enter stays
    // with the button given to setDefaultButton.
    b->setAutoDefault(false);
    return b;
}

// Qt makes radio buttons with the same parent exclude each other, so the buttons of one choice
// must all be given the same group box as parent.
QRadioButton* Radio(QWidget* parent, const char* name, const char* caption)
{
    auto* r = new QRadioButton(QString::fromLatin1(caption), parent);
    r->setObjectName(QString::fromLatin1(name));
    return r;
}

QLabel* Label(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// Reads in binary mode, so line ends come back just as they are on disk. An empty file gives an
// empty string; one that cannot be opened throws.
std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("Cannot open file \"" + path + "\".");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ProgramFile(const std::string& name) { return core::FileInFolder(TfrmMain::DataPath(), name); }

} // namespace

// ---- TfrmLLDlg

TfrmLLDlg::TfrmLLDlg(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("frmLLDlg"));
    setWindowTitle(QStringLiteral("Edit Late Letters"));
    auto* box = new QVBoxLayout(this);
    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("RadioGroup1"));
    auto* radios = new QVBoxLayout(group);
    rbLess20 = Radio(group, "rbLess20", "Less than 20 days late");
    rb20to29 = Radio(group, "rb20to29", "20 to 29 days date");
    rb30Over = Radio(group, "rb30Over", "30 days and over");
    for (QRadioButton* r : {rbLess20, rb20to29, rb30Over})
        radios->addWidget(r);
    // One button is checked from the start, so letter() has a real choice behind it even if the
    // user only presses OK.
    rbLess20->setChecked(true);
    box->addWidget(group);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    OKBtn = Button(this, "OKBtn", "OK");
    CancelBtn = Button(this, "CancelBtn", "Cancel");
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    box->addLayout(buttons);
    setDefaultButton(OKBtn);
    setCancelButton(CancelBtn);
    setButtonResult(OKBtn, ui::mrOk);
    setButtonResult(CancelBtn, ui::mrCancel);
}

int TfrmLLDlg::letter() const { return rb30Over->isChecked() ? 3 : rb20to29->isChecked() ? 2 : 1; }

// ---- TfrmEditMemo

TfrmEditMemo::TfrmEditMemo(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("frmEditMemo"));
    setWindowTitle(QStringLiteral("Edit Memo Form"));
    auto* box = new QVBoxLayout(this);
    wwRichEdit = new ui::RichEdit(QStringLiteral("wwRichEdit"), this);
    box->addWidget(wwRichEdit);
    // The 200 floor keeps the editor usable beside a small main window: 1000 x 700 gives 900 x
    // 600, while a width of 250 gives 200, not 150. Without a main window the control keeps its
    // own size.
    if (frmMain)
        wwRichEdit->setEditorSize(QSize(std::max(200, frmMain->width() - 100), std::max(200, frmMain->height() - 100)));
}

// ---- TDlgPreview

TDlgPreview::TDlgPreview(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("DlgPreview"));
    setWindowTitle(QStringLiteral("Select Delinquent Borrower"));
    auto* box = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    lblAcct = Label(this, "lblAcct");
    lblBorrower = Label(this, "lblBorrower");
    lblDays_Late = Label(this, "lblDays_Late");
    lblTotalDue = Label(this, "lblTotalDue");
    lblLast_Warn = Label(this, "lblLast_Warn");
    int row = 0;
    auto pair = [&](const char* caption, QLabel* value) {
        grid->addWidget(new QLabel(QString::fromLatin1(caption), this), row, 0);
        grid->addWidget(value, row++, 1);
    };
    pair("Account", lblAcct);
    pair("Borrower:", lblBorrower);
    pair("Days Late", lblDays_Late);
    pair("Total Due", lblTotalDue);
    pair("Last Late Letter", lblLast_Warn);
    box->addLayout(grid);
    auto* group = new QGroupBox(QStringLiteral("Letter #"), this);
    group->setObjectName(QStringLiteral("gbLetter"));
    auto* radios = new QHBoxLayout(group);
    rb1 = Radio(group, "rb1", "1");
    rb2 = Radio(group, "rb2", "2");
    rb3 = Radio(group, "rb3", "3");
    for (QRadioButton* r : {rb1, rb2, rb3})
        radios->addWidget(r);
    rb1->setChecked(true);
    box->addWidget(group);
    auto* buttons = new QHBoxLayout;
    PreviewBtn = Button(this, "PreviewBtn", "Pre&view", "Preview & Edit Letter");
    NextBtn = Button(this, "NextBtn", "&Next", "Skip to next borrower");
    CancelBtn = Button(this, "CancelBtn", "Cancel", "Cancel process");
    BackBtn = Button(this, "BackBtn", "&Back", "Back to prior borrower");
    for (QPushButton* b : {BackBtn, PreviewBtn, NextBtn, CancelBtn})
        buttons->addWidget(b);
    box->addLayout(buttons);
    setDefaultButton(PreviewBtn);
    setCancelButton(CancelBtn);
    // Next and Back need results that differ from those on which WalkLoans stops: mrIgnore and
    // mrRetry both keep the walk going.
    setButtonResult(NextBtn, ui::mrIgnore);
    setButtonResult(BackBtn, ui::mrRetry);
    setButtonResult(CancelBtn, ui::mrCancel);
    // Preview has no fixed result because the letter must be handled first; only then is it known
    // whether the walk goes on (mrOk) or a template failure ends it (mrAbort).
    connect(PreviewBtn, &QPushButton::clicked, this, [this] {
        PreviewBtnClick();
        setModalResult(failed_ ? ui::mrAbort : ui::mrOk);
    });
    // mrRetry alone does not turn the walk round; WalkLoans reads the direction from forwards(),
    // which this handler sets to false.
    connect(BackBtn, &QPushButton::clicked, this, [this] { BackBtnClick(); });
}

// Must be called before the first showModal, since showing the dialog computes the figures from
// asOf_. The values then hold for every loan of the walk.
void TDlgPreview::setRun(base::Date asOf, bool letterHead, bool reportVariant)
{
    asOf_ = asOf;
    letterHead_ = letterHead;
    reportVariant_ = reportVariant;
}

void TDlgPreview::showEvent(QShowEvent* e)
{
    ui::ModalWindow::showEvent(e);
    FormActivate();
}

void TDlgPreview::FormActivate()
{
    // The same dialog object is shown again for the next loan, so a Back pressed on an earlier one
    // must not carry over.
    forwards_ = true;
    failed_ = false;
    CalcDelinquency();
    QCoreApplication::processEvents();
}

void TDlgPreview::CalcDelinquency()
{
    // The reports:: prefix is needed: inside the class the plain name means this member, which
    // takes no arguments.
    figures_ = reports::CalcDelinquency(asOf_, LateLoanOf(Data->tblLoans));
    lblDays_Late->setText(QString::number(figures_.d.daysLate));
    lblTotalDue->setText(ui::toQ(base::formatCurrency("$###,###,##0.00", figures_.d.totalDue)));
    QRadioButton* suggested[] = {rb1, rb2, rb3};
    // SuggestedLetter returns 1 to 3, so the index stays within 0 to 2: 25 days late gives letter
    // 2 and checks rb2. It is only a suggestion; chosenLetter() reads what the user leaves
    // checked.
    suggested[figures_.letter - 1]->setChecked(true);
}

int TDlgPreview::chosenLetter() const { return rb3->isChecked() ? 3 : rb2->isChecked() ? 2 : 1; }

void TDlgPreview::BackBtnClick() { forwards_ = false; }

// Overwrites the loan's previous letter number and date. The date stored is the run's as-of date,
// whereas the merged letter prints today's.
void TDlgPreview::RecordLetter(int letter)
{
    xbase::Table& loan = Data->tblLoans;
    loan.edit();
    loan.setDate("LWARN_DATE", asOf_);
    loan.setInteger("LWARN_NUM", letter);
    loan.post();
}

bool TDlgPreview::PrintReport(int letter)
{
    if (!frmCRpt)
        throw std::runtime_error("The report runner is not available.");
    core::ReportRequest r =
        LateReportRequest(letter, base::trim(Data->tblLoans.asString("ACCOUNT")), figures_, letterHead_);
    // PreviewPrinted() is asked as soon as ExecuteReport returns, so the run has to wait until the
    // user is done with the preview.
    r.waitForPreview = true;
    return frmCRpt->ExecuteReport(r) && frmCRpt->PreviewPrinted();
}

void TDlgPreview::PreviewBtnClick()
{
    const int letter = chosenLetter();
    try {
        // The letter is recorded on the loan once it has gone to the printer: a preview closed
        // unprinted leaves the last letter sent as it was.
        bool printed = false;
        if (reportVariant_) {
            printed = PrintReport(letter);
        } else {
            // The memo window is not shown itself; it only owns the rich-text control, whose
            // execute() opens the editor and returns whether the letter was printed.
            TfrmEditMemo memo(frmMain ? static_cast<QWidget*>(frmMain) : this);
            std::vector<std::string> lines;
            LateLetterFacts facts;
            facts.today = base::Date::today();
            facts.letter = letter;
            facts.daysLate = figures_.d.daysLate;
            facts.totalDue = figures_.d.totalDue;
            facts.letterHead = letterHead_;
            try {
                MergeLateLetter(*Data, ProgramFile(LateTemplateFile(letter)), lines, facts);
            } catch (const std::exception& e) {
                // A merge failure sets failed_, which ends the whole walk. Errors caught by the
                // outer handler are only reported: failed_ stays false, the dialog ends with mrOk
                // and the walk moves to the next loan.
                failed_ = true;
                ui::prompt().error(e.what());
                return;
            }
            memo.wwRichEdit->setLines(lines);
            printed = memo.wwRichEdit->execute("Preview/Edit Late Letter for Account# " +
                                               base::trim(Data->tblLoans.asString("ACCOUNT")));
        }
        if (printed)
            RecordLetter(letter);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

// ---- TDlgDeliLett

TDlgDeliLett::TDlgDeliLett(QWidget* parent)
    : TReportDialog(DialogInputs{}, QStringLiteral("Borrower Delinquent Letter Writer "), parent)
{
    setObjectName(QStringLiteral("DlgDeliLett"));
    auto* grid = new QGridLayout;
    AsOfDate = new ui::DatePicker(QStringLiteral("AsOfDate"), this);
    grid->addWidget(new QLabel(QStringLiteral("Delinquency As of Date"), this), 0, 0);
    grid->addWidget(AsOfDate, 0, 1);
    cbxPrintOn = new QComboBox(this);
    cbxPrintOn->setObjectName(QStringLiteral("cbxPrintOn"));
    cbxPrintOn->addItems({QStringLiteral("Letter Head"), QStringLiteral("Plain Paper")});
    grid->addWidget(new QLabel(QStringLiteral("Print on"), this), 1, 0);
    grid->addWidget(cbxPrintOn, 1, 1);
    body()->addLayout(grid);
    ckbxEditTemplate = new QCheckBox(QStringLiteral("Edit Late Letter Template"), this);
    ckbxEditTemplate->setObjectName(QStringLiteral("ckbxEditTemplate"));
    ckbxLateOnly = new QCheckBox(QStringLiteral("Late Payment Only"), this);
    ckbxLateOnly->setObjectName(QStringLiteral("ckbxLateOnly"));
    body()->addWidget(ckbxEditTemplate);
    body()->addWidget(ckbxLateOnly);
    // Called last because it sets values on the controls created above. A virtual call in a
    // constructor runs this class's own version, not that of a derived class.
    FormCreate();
}

void TDlgDeliLett::FormCreate()
{
    TReportDialog::FormCreate();
    // Without a data module the company option counts as 'N', which leaves the decision to the
    // option file alone.
    reportVariant_ =
        LateReportVariant(TfrmMain::IniSwitch("DELIRPT=TRUE"), Data ? Data->Options.OptCrystalDelinquency() : 'N');
    AsOfDate->setDate(base::Date::today());
    cbxPrintOn->setCurrentText(QStringLiteral("Plain Paper"));
    ckbxEditTemplate->setChecked(false);
    // The report variant does not merge the text templates, so there is nothing to edit for it.
    ckbxEditTemplate->setVisible(!reportVariant_);
    ckbxLateOnly->setChecked(false);
    if (reportVariant_)
        resize(width(), 210);
}

// Editing comes before the walk so that the letters use the changed text: the template file is
// read afresh for each merged letter.
void TDlgDeliLett::Run()
{
    if (ckbxEditTemplate->isChecked() && !reportVariant_)
        EditTemplates();
    WalkLoans();
}

void TDlgDeliLett::EditTemplates()
{
    // Asks again after each template, and after an error too, until the choice is closed with
    // anything but OK.
    for (;;) {
        TfrmLLDlg choice(this);
        if (choice.showModal() != ui::mrOk)
            return;
        const std::string file = LateTemplateFile(choice.letter());
        const std::string path = ProgramFile(file);
        try {
            TfrmInveNote note(this);
            note.setWindowTitle(ui::toQ("Edit Late Letter Template " + file));
            note.PrintBtn->hide();
            // If the template cannot be opened, FileText throws here and the save below is not
            // reached, so no empty file is written in its place.
            note.SetMemoText(FileText(path));
            note.showModal();
            SaveTemplateText(path, note.MemoText());
        } catch (const std::exception& e) {
            ui::prompt().error(e.what());
        }
    }
}

void TDlgDeliLett::WalkLoans()
{
    TData& d = *Data;
    const base::Date asOf = AsOfDate->date();
    const bool lateOnly = ckbxLateOnly->isChecked();
    const bool debug = core::FileExistsInFolder(TfrmMain::DataPath(), "xdebug.txt");
    const bool debugTotals = core::FileExistsInFolder(TfrmMain::DataPath(), "xxdebug.txt");
    TDlgPreview preview(this);
    preview.setRun(asOf, cbxPrintOn->currentText() == QStringLiteral("Letter Head"), reportVariant_);
    bool offered = false;
    try {
        // Windows that show these tables keep their rows.
        KeepPositions keep(d, {&d.tblLoans, &d.tblBorrowers});
        // The guards live inside the try block, so they are released before the error message or
        // the closing message is shown.
        HeldTable loans(d, d.tblLoans);
        HeldTable borrowers(d, d.tblBorrowers);
        xbase::Table& loan = d.tblLoans;
        xbase::Table& borr = d.tblBorrowers;
        // Every loan in account order, whatever range an open window has set.
        for (xbase::Table* t : {&loan, &borr}) {
            if (t->range())
                t->cancelRange();
            // The account order serves the walk over the loans and is also the index that findKey
            // searches in the borrowers.
            d.SetIndexName(*t, "ACCOUNT");
        }
        int count = 0;
        for (loan.first(); !loan.eof(); loan.next())
            ++count;
        // passed is the number of the current row among all loans, position the number of the
        // current offer. With five loans of which rows 2 and 4 are offered, row 2 has passed 2 and
        // position 1, so Back is disabled; row 4 has passed 4 and position 2. Back from there
        // steps over row 3 to row 2, and both counters return to 2 and 1.
        int position = 1, passed = 0;
        bool forwards = true;
        loan.first();
        while (forwards ? !loan.eof() : !loan.bof()) {
            passed += forwards ? 1 : -1;
            const std::string account = base::trim(loan.asString("ACCOUNT"));
            // A blank account is not looked up, and the row found must carry the same trimmed
            // account; otherwise the loan counts as having no borrower and is not offered.
            const bool found = !account.empty() && borr.findKey(records::AccountKey(account)) &&
                               base::trim(borr.asString("ACCOUNT")) == account;
            const LateOffer offer = LateOfferOf(loan, found ? &borr : nullptr, asOf, lateOnly);
            if (debug && offer.loanQualifies && !offer.borrowerQualifies)
                ui::prompt().information("Not Shown inner loop: Account     " + account);
            if (debugTotals && offer.loanQualifies && offer.borrowerQualifies)
                ui::prompt().information("Account     " + account + "\nNext_pmt    " + loan.asDate("NEXT_PMT").toMdy() +
                                         "\nmdays_late  " +
                                         std::to_string(CalcDelinquency(asOf, LateLoanOf(loan)).d.daysLate) +
                                         "\nmtot_due    " + offer.selectionTotal.toString(2));
            if (offer.offered()) {
                offered = true;
                preview.lblAcct->setText(ui::toQ(account));
                preview.lblBorrower->setText(ui::toQ(base::trim(base::trim(borr.asString("F_NAME")) + " " +
                                                             base::trim(borr.asString("L_NAME")))));
                preview.lblLast_Warn->setText(ui::toQ(base::formatDate("mm/dd/yy", loan.asDate("LWARN_DATE"))));
                preview.BackBtn->setEnabled(position > 1);
                preview.NextBtn->setEnabled(passed < count);
                const int result = preview.showModal();
                // Also stops on mrNone, a dialog that ended without a result. The loan on which
                // the user cancels still counts as offered, so the "no records" message does not
                // follow.
                if (result == ui::mrCancel || result == ui::mrAbort || result == ui::mrNone || preview.failed())
                    break;
                forwards = preview.forwards();
                position += forwards ? 1 : -1;
            }
            // Rows that are not offered are stepped over in the direction last chosen, so Back
            // reaches the previous offered loan rather than merely the previous row.
            if (forwards)
                loan.next();
            else
                loan.prior();
        }
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return;
    }
    if (!offered)
        ui::prompt().information(kNoLateRecords);
}

} // namespace reports
