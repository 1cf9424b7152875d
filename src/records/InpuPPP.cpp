#include "records/InpuPPP.h"

#include "core/DataMod.h"
#include "records/Sources.h"
#include "records/TermWindowKit.h"
#include "ui/DatePicker.h"
#include "ui/DbControls.h"
#include "ui/Prompt.h"
#include "ui/Guard.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <exception>

namespace {

bool HaveLoan()
{
    const xbase::Table& loans = Data->tblLoans;
    return loans.isOpen() && !loans.eof() && loans.recNo() != 0;
}

bool MayWrite()
{
    return !Data->ReadOnlyUser && HaveLoan();
}

QRadioButton* Radio(QWidget* parent, const char* name, const QString& text)
{
    auto* r = new QRadioButton(text, parent);
    r->setObjectName(QString::fromLatin1(name));
    return r;
}

} // namespace

// ---------------------------------------------------------------- both windows

namespace records {

PenaltyWindow::PenaltyWindow(QWidget* parent, const char* name, const QString& caption) : ui::ModalWindow(parent)
{
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(caption);
    srcLoans = MakeDataSource(Data->tblLoans, this);
    layout_ = new QVBoxLayout(this);
}

QLayout* PenaltyWindow::addChoices()
{
    auto* choice = new QButtonGroup(this);
    rbNoPPP = Radio(this, "rbNoPPP", QStringLiteral("No Prepayment Penalty"));
    rbIntChg = Radio(this, "rbIntChg", QString());
    choice->addButton(rbNoPPP);
    choice->addButton(rbIntChg);
    layout_->addWidget(rbNoPPP);
    auto* row = new QHBoxLayout;
    row->addWidget(rbIntChg);
    layout_->addLayout(row);
    return row;
}

void PenaltyWindow::addOkButton()
{
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    setButtonResult(btnOK, ui::mrOk);
    setDefaultButton(btnOK);
    layout_->addWidget(btnOK, 0, Qt::AlignRight);
}

void PenaltyWindow::showUsed()
{
    // What the row holds is shown to every user; only the writes wait for one who may edit.
    const bool used = HaveLoan() && Data->tblLoans.asBoolean("PPP_USED");
    rbIntChg->setChecked(used);
    rbNoPPP->setChecked(!used);
}

template <class More>
void PenaltyWindow::storeUsed(More more)
{
    if (!MayWrite())
        return;
    ui::guarded([&] {
        xbase::Table& loans = Data->tblLoans;
        EditLoanRow(loans);
        loans.setBoolean("PPP_USED", rbIntChg->isChecked());
        more(loans);
        loans.post();
    });
}

bool PenaltyWindow::canClose()
{
    if (!closed_) {
        closed_ = true;
        FormClose();
    }
    return true;
}

} // namespace records

// ---------------------------------------------------------------- TfrmInpuPPP

TfrmInpuPPP::TfrmInpuPPP(QWidget* parent) : PenaltyWindow(parent, "frmInpuPPP", QStringLiteral("Prepayment Penalty"))
{
    auto* terms = static_cast<QHBoxLayout*>(addChoices());
    edtPPP_MO = new ui::DbEdit(QStringLiteral("edtPPP_MO"), this);
    edtPPP_MO->setDataSource(srcLoans);
    edtPPP_MO->setDataField("PPP_MO");
    edtPPP_BAL = new ui::DbEdit(QStringLiteral("edtPPP_BAL"), this);
    edtPPP_BAL->setDataSource(srcLoans);
    edtPPP_BAL->setDataField("PPP_BAL");
    terms->addWidget(edtPPP_MO);
    terms->addWidget(new QLabel(QStringLiteral("months interest charged on"), this));
    terms->addWidget(edtPPP_BAL);
    terms->addWidget(new QLabel(QStringLiteral("% of..."), this));
    rgrpLoan = new QGroupBox(this);
    rgrpLoan->setObjectName(QStringLiteral("rgrpLoan"));
    auto* items = new QVBoxLayout(rgrpLoan);
    rbRemainingBalance = Radio(rgrpLoan, "rbRemainingBalance", QStringLiteral("the remaining loan balance"));
    rbLoanAmount = Radio(rgrpLoan, "rbLoanAmount", QStringLiteral("the loan amount"));
    items->addWidget(rbRemainingBalance);
    items->addWidget(rbLoanAmount);
    layout_->addWidget(rgrpLoan);
    auto* grid = new QGridLayout;
    layout_->addLayout(grid);
    dtPPP_EXP = records::AddDateRow(grid, 0, QStringLiteral("PPP Expires"), "dtPPP_EXP", srcLoans, "PPP_EXP");
    addOkButton();

    for (ui::DbEdit* e : {edtPPP_MO, edtPPP_BAL})
        connect(e, &QLineEdit::textEdited, this, [this] { edtTermsChange(); });
    connect(rbNoPPP, &QAbstractButton::pressed, this, [this] { rbNoPPPPress(); });
    rbNoPPP->installEventFilter(this);
    FormCreate();
}

void TfrmInpuPPP::FormCreate()
{
    showUsed();
    const bool onBalance = HaveLoan() && Data->tblLoans.asBoolean("PPP_UNPBAL");
    rbRemainingBalance->setChecked(onBalance);
    rbLoanAmount->setChecked(!onBalance);
}

void TfrmInpuPPP::edtTermsChange()
{
    rbIntChg->setChecked(true);
}

void TfrmInpuPPP::rbNoPPPPress()
{
    if (!MayWrite())
        return;
    ui::guarded([] {
        xbase::Table& loans = Data->tblLoans;
        records::EditLoanRow(loans);
        loans.setInteger("PPP_MO", 0);
        loans.setFloat("PPP_BAL", 0);
        loans.post();
    });
}

bool TfrmInpuPPP::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == rbNoPPP && event->type() == QEvent::KeyPress)
        rbNoPPPPress();
    return PenaltyWindow::eventFilter(watched, event);
}

void TfrmInpuPPP::FormClose()
{
    storeUsed([this](xbase::Table& loans) { loans.setBoolean("PPP_UNPBAL", rbRemainingBalance->isChecked()); });
}

// ---------------------------------------------------------------- TfrmInpuKestravin

TfrmInpuKestravin::TfrmInpuKestravin(QWidget* parent)
    : PenaltyWindow(parent, "frmInpuKestravin", QStringLiteral("Kestravin"))
{
    auto* terms = static_cast<QHBoxLayout*>(addChoices());
    auto* texts = new QVBoxLayout;
    texts->addWidget(new QLabel(QStringLiteral("2.00% of prepaid loan balance in months 1 - 12"), this));
    texts->addWidget(new QLabel(QStringLiteral("1.00% of prepaid loan balance in months 13 - 18"), this));
    terms->addLayout(texts);
    auto* grid = new QGridLayout;
    layout_->addLayout(grid);
    edtDRE_ARM_RT = records::AddFieldRow(grid, 0, QStringLiteral("Cash Back Rewards Rate %"), "edtDRE_ARM_RT",
                                         srcLoans, "DRE_ARM_RT");
    edtLATE_CHRGM = records::AddFieldRow(grid, 1, QStringLiteral("Minimum Late Fee $"), "edtLATE_CHRGM", srcLoans,
                                         "LATE_CHRGM");
    addOkButton();
    FormCreate();
}

void TfrmInpuKestravin::FormCreate()
{
    showUsed();
}

void TfrmInpuKestravin::FormClose()
{
    storeUsed([](xbase::Table&) {});
}
