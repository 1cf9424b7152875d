#include "tax/LoanStat.h"

#include "core/DataMod.h"
#include "core/Main.h"
#include "core/MainCommands.h"
#include "tax/Dre881.h"
#include "ui/DatePicker.h"
#include "ui/Prompt.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <exception>

namespace {

constexpr const char* kAbortQuestion = "Do you want to abort report generation?";

// A radio group of items in a group box, `columns` across.
QButtonGroup* Items(QGroupBox* box, const std::vector<const char*>& items, int columns)
{
    auto* group = new QButtonGroup(box);
    auto* grid = new QGridLayout(box);
    const int rows = (static_cast<int>(items.size()) + columns - 1) / columns;
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        auto* b = new QRadioButton(QString::fromLatin1(items[static_cast<std::size_t>(i)]), box);
        group->addButton(b, i);
        grid->addWidget(b, i % rows, i / rows);
    }
    group->button(0)->setChecked(true);
    return group;
}

} // namespace

// ---- the breakdown selector

Tfrm881Selector::Tfrm881Selector(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("frm881Selector"));
    setWindowTitle(QStringLiteral("881 Breakdown Selector"));
    auto* box = new QVBoxLayout(this);
    rbgOption = new QGroupBox(this);
    rbgOption->setObjectName(QStringLiteral("rbgOption"));
    options = Items(rbgOption,
                    {"I.   LOANS ORIGINATED AS AGENT", "II.  LOANS ORIGINATED AS PRINCIPAL",
                     "III.  COSTS AND EXPENSES CHARGED TO BORROWERS IN ORIGINATED LOANS", "V.  SALES OF NOTES AS AGENT",
                     "VI.  RESALES AS PRINCIPAL OF NOTES PURCHASED BY BROKER",
                     "VII.  SALES OF REAL PROPERTY SALES (RPS)", "VIII.  NOTE AND RPS CONTRACT SERVICING"},
                    1);
    box->addWidget(rbgOption, 1);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(OKBtn);
    row->addWidget(CancelBtn);
    box->addLayout(row);
    setButtonResult(OKBtn, ui::mrOk);
    setButtonResult(CancelBtn, ui::mrCancel);
    setDefaultButton(OKBtn);
    setCancelButton(CancelBtn);
}

int Tfrm881Selector::itemIndex() const { return options->checkedId(); }

void Tfrm881Selector::setItemIndex(int i)
{
    if (QAbstractButton* b = options->button(i))
        b->setChecked(true);
}

// ---- the dialog

TDlgLoanStat::TDlgLoanStat(QWidget* parent)
    : reports::TReportDialog(reports::DialogInputs{.dateRange = true}, QStringLiteral("Loan Status / 881 Report"), parent)
{
    setObjectName(QStringLiteral("DlgLoanStat"));
    Label1 = new QLabel(QStringLiteral("This will prepare DRE form 881 information as well as"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("Quarterly and Statistical data sorted by FUNDING DATE."), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    if (auto* top = qobject_cast<QVBoxLayout*>(layout())) {
        top->insertWidget(0, Label2);
        top->insertWidget(0, Label1);
    }
    rbgpSelection = new QGroupBox(QStringLiteral(" Selection "), this);
    rbgpSelection->setObjectName(QStringLiteral("rbgpSelection"));
    selectionGroup = Items(rbgpSelection, {"Summary", "Breakdown Detail"}, 2);
    body()->addWidget(rbgpSelection);
    ckbxInclDOC = new QCheckBox(QStringLiteral("Include DOC Loans"), this);
    ckbxInclDOC->setObjectName(QStringLiteral("ckbxInclDOC"));
    body()->addWidget(ckbxInclDOC);
    pgBar = new QProgressBar(this);
    pgBar->setObjectName(QStringLiteral("pgBar"));
    pgBar->setVisible(false);
    body()->addWidget(pgBar);

    // OK keeps this dialog open, so the user may run it again with other choices.
    disconnect(OKBtn, &QPushButton::clicked, this, nullptr);
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    // The form sees the keys before its controls.
    qApp->installEventFilter(this);
    FormCreate();
}

TDlgLoanStat::~TDlgLoanStat() { qApp->removeEventFilter(this); }

void TDlgLoanStat::FormCreate()
{
    reports::TReportDialog::FormCreate();
    setSelection(0);
    ckbxInclDOC->setChecked(false);
}

int TDlgLoanStat::selection() const { return selectionGroup->checkedId(); }

void TDlgLoanStat::setSelection(int i)
{
    if (QAbstractButton* b = selectionGroup->button(i))
        b->setChecked(true);
}

void TDlgLoanStat::CancelBtnClick()
{
    if (!running_)
        setModalResult(ui::mrCancel);
}

bool TDlgLoanStat::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && (w == this || isAncestorOf(w)) && FormKeyDown(static_cast<QKeyEvent*>(event)))
            return true;
    }
    return reports::TReportDialog::eventFilter(watched, event);
}

bool TDlgLoanStat::FormKeyDown(QKeyEvent* key)
{
    const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool ctrlBreak =
        (key->key() == Qt::Key_Pause || key->key() == Qt::Key_Cancel) && mods == Qt::ControlModifier;
    // Escape stops a run too, for keyboards without a Break key.
    const bool escape = running_ && key->key() == Qt::Key_Escape;
    if (!ctrlBreak && !escape)
        return false;
    if (ui::prompt().yesNo(kAbortQuestion) == ui::Answer::Yes)
        AbortRequested = true;
    return true;
}

base::Currency TDlgLoanStat::IncrPoints(const std::string& account, base::Date first, base::Date last)
{
    TData& d = *Data;
    HeldTable held(d, d.tblIFund);
    reports::KeepPositions keep(d, {&d.tblIFund});
    return tax::IncrementalPoints(d.tblIFund, account, first, last);
}

void TDlgLoanStat::SummaryRpt()
{
    TData& d = *Data;
    ui::BusyCursor busy;
    const QString saved1 = Label1->text(), saved2 = Label2->text();
    Label1->setText(QStringLiteral("Press Ctrl + Break to abort report"));
    Label2->clear();
    running_ = true;
    OKBtn->setEnabled(false);
    CancelBtn->setEnabled(false);
    ui::processEvents();
    struct Restore {
        TDlgLoanStat* dlg;
        QString l1, l2;
        ~Restore()
        {
            dlg->pgBar->setVisible(false);
            dlg->Label1->setText(l1);
            dlg->Label2->setText(l2);
            dlg->OKBtn->setEnabled(true);
            dlg->CancelBtn->setEnabled(true);
            dlg->running_ = false;
        }
    } restore{this, saved1, saved2};

    tax::Dre881Options o;
    o.start = StartDate->date();
    o.end = EndDate->date();
    o.inclDoc = ckbxInclDOC->isChecked();
    o.incrPointsSwitch = TfrmMain::IniSwitch("INCRPOINTS=TRUE");
    o.customerCode = d.CompanyAccount;
    bool started = false;
    const tax::Dre881Figures f = tax::ComputeDre881(d, o, [this, &started](std::size_t done, std::size_t total) {
        if (!started) {
            started = true;
            pgBar->setMaximum(static_cast<int>(std::min<std::size_t>(total, 0x7fffffff)));
            pgBar->setValue(0);
            pgBar->setVisible(true);
        }
        pgBar->setValue(static_cast<int>(std::min<std::size_t>(done + 1, 0x7fffffff)));
        ui::processEvents();
        return !AbortRequested;
    });
    const reports::CompanyRow company = reports::ReadCompany(d);
    tax::WriteReportText(tax::ReportTextFolder(d) + "/T.DBF",
                         tax::Dre881Lines(f, company, o.start, o.end, base::Date::today()));
}

void TDlgLoanStat::OKBtnClick()
{
    if (running_)
        return;
    if (EndDate->date() < StartDate->date()) {
        ui::prompt().error(reports::kDateOrderError);
        return;
    }
    AbortRequested = false;
    if (selection() == 0) {
        try {
            SummaryRpt();
        } catch (const std::exception& e) {
            ui::prompt().error(e.what());
            return;
        }
        if (AbortRequested)
            return;
        try {
            ui::BusyCursor busy;
            reports::RunReport(tax::Dre881SummaryRequest(tax::ReportTextFolder(*Data)));
        } catch (const std::exception& e) {
            ui::prompt().error(e.what());
        }
        return;
    }
    runBreakdowns();
}

void TDlgLoanStat::runBreakdowns()
{
    for (;;) {
        int item = 0;
        {
            Tfrm881Selector selector(this);
            selector.move(x() + rbgpSelection->x(), y() + Label1->y());
            if (core::ShowModalWindow(selector) != ui::mrOk)
                return;
            item = selector.itemIndex();
        }
        try {
            ui::BusyCursor busy;
            reports::RunReport(tax::Dre881BreakdownRequest(tax::Dre881Section(item), StartDate->date(), EndDate->date(),
                                                           ckbxInclDOC->isChecked()));
        } catch (const std::exception& e) {
            ui::prompt().error(e.what());
            return;
        }
    }
}
