#include "records/InpuIncr.h"
#include "records/InpuIncrB.h"

#include "core/DataMod.h"
#include "core/Main.h"
#include "records/Incremental.h"
#include "records/NewAccount.h"
#include "records/Sources.h"
#include "records/TermWindowKit.h"
#include "ui/DbControls.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "ui/Prompt.h"
#include "ui/Text.h"
#include "base/Format.h"
#include "base/Trim.h"
#include "ui/Guard.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include <exception>

namespace records {

static bool HaveLoan()
{
    const xbase::Table& loans = Data->tblLoans;
    return loans.isOpen() && !loans.eof() && loans.recNo() != 0;
}

// While a row is being edited the walk would settle it: the posted rows of the file, with the
// row being edited as it stands now.
static base::Currency AccountFundingsTotal(const xbase::Table& t)
{
    base::Currency total;
    for (const Funding& f : AccountFundings(t.path(), Data->CurAccount))
        total += f.FUND_AMT;
    if (t.state() == xbase::State::Edit || t.state() == xbase::State::Insert) {
        if (t.state() == xbase::State::Edit) {
            xbase::Table stored(t.path());
            stored.open(xbase::OpenMode::ReadOnly);
            stored.go(t.recNo());
            total -= stored.asCurrency("FUND_AMT");
        }
        total += t.asCurrency("FUND_AMT");
    }
    return total;
}

FundingWindow::FundingWindow(QWidget* parent, const char* thirdField, const char* thirdTitle)
    : ui::ModalWindow(parent)
{
    setWindowTitle(QStringLiteral("Incremental Funding Input"));
    srcLoans = MakeDataSource(Data->tblLoans, this);
    srcIFund = MakeDataSource(Data->tblIFund, this);
    srcIFund->setObjectName(QStringLiteral("srcIFund"));
    auto* layout = new QVBoxLayout(this);
    top_ = new QWidget(this);
    auto* grid = new QGridLayout(top_);
    grid->setContentsMargins(0, 0, 0, 0);
    edtNOTEPUR = AddFieldRow(grid, 0, QStringLiteral("Note Amount (Max fundings)"), "edtNOTEPUR", srcLoans, "NOTEPUR");
    layout->addWidget(top_);
    grdIFund = new ui::DbGrid(QStringLiteral("grdIFund"), this);
    grdIFund->setColumns({{"FUND_DATE", "FUNDING DATE"}, {"FUND_AMT", "FUNDING AMOUNT"}, {thirdField, thirdTitle}});
    grdIFund->setDataSource(srcIFund);
    layout->addWidget(grdIFund, 1);
    navIFund = new ui::DbNavigator(QStringLiteral("navIFund"), this);
    navIFund->setDataSource(srcIFund);
    layout->addWidget(navIFund);
    BitBtn1 = new QPushButton(QStringLiteral("&Close"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    setButtonResult(BitBtn1, ui::mrOk);
    layout->addWidget(BitBtn1, 0, Qt::AlignRight);
    if (QItemSelectionModel* sel = grdIFund->selectionModel())
        connect(sel, &QItemSelectionModel::currentColumnChanged, this, [this] { InsertAcct(); });
}

FundingWindow::~FundingWindow()
{
    if (!released_ && Data)
        ui::guarded([this] { releaseFundings(); });
}

bool FundingWindow::mayEdit() const
{
    return !Data->ReadOnlyUser;
}

void FundingWindow::openFundings()
{
    TData& d = *Data;
    d.SetIndexName(d.tblIFund, "ACCOUNT");
    d.AcquireTable(d.tblIFund);
    const std::string key = AccountKey(d.CurAccount);
    ui::guarded([&] {
        if (d.tblIFund.isOpen())
            d.tblIFund.setRange(key, key);
        // The note amount starts as the loan amount.
        if (mayEdit() && HaveLoan() && d.tblLoans.asCurrency("NOTEPUR").isZero()) {
            EditLoanRow(d.tblLoans);
            d.tblLoans.setCurrency("NOTEPUR", d.tblLoans.asCurrency("LOANAMT"));
        }
    });
}

void FundingWindow::placeBelowTop(int top, int right)
{
    adjustSize();
    int edge = 0;
    if (frmMain)
        edge = frmMain->geometry().right();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        edge = screen->availableGeometry().right();
    int areaTop = 0;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        areaTop = screen->availableGeometry().top();
    move(edge - width() - right, areaTop + top);
}

void FundingWindow::InsertAcct()
{
    xbase::Table& t = Data->tblIFund;
    if (!t.isOpen() || t.state() != xbase::State::Insert)
        return;
    if (t.asCurrency("FUND_AMT").isZero() && t.asDate("FUND_DATE").isBlank())
        return;
    ui::guarded([&] {
        t.setString("ACCOUNT", Data->CurAccount);
        t.post();
        t.edit();
    });
}

void FundingWindow::postPendingFunding()
{
    xbase::Table& t = Data->tblIFund;
    if (t.isOpen() && (t.state() == xbase::State::Edit || t.state() == xbase::State::Insert)) {
        if (t.state() == xbase::State::Insert)
            t.setString("ACCOUNT", Data->CurAccount);
        if (ui::DataSource::commitControlsOf(t))
            t.post();
        else
            t.cancel();
    }
}

void FundingWindow::BitBtn1Click()
{
    ui::guarded([this] { postPendingFunding(); });
}

base::Currency FundingWindow::FundingTotal() const
{
    xbase::Table& t = Data->tblIFund;
    base::Currency total;
    if (!t.isOpen())
        return total;
    if (t.state() != xbase::State::Browse)
        return AccountFundingsTotal(t);
    summing_ = true;
    const xbase::Bookmark here = t.bookmark();
    try {
        for (t.first(); !t.eof(); t.next())
            total += t.asCurrency("FUND_AMT");
        if (here.valid())
            t.gotoBookmark(here);
    } catch (...) {
        summing_ = false;
        throw;
    }
    summing_ = false;
    return total;
}

void FundingWindow::releaseFundings()
{
    if (released_)
        return;
    released_ = true;
    srcIFund->setTable(nullptr);
    xbase::Table& t = Data->tblIFund;
    if (t.isOpen())
        t.cancelRange();
    Data->ReleaseTable(t);
}

bool FundingWindow::canClose()
{
    if (!closed_) {
        closed_ = true;
        FormClose();
    }
    return true;
}

} // namespace records

// ---------------------------------------------------------------- TfrmIncremental

using records::HaveLoan;

TfrmIncremental::TfrmIncremental(QWidget* parent) : FundingWindow(parent, "COMMENTS", "COMMENTS")
{
    setObjectName(QStringLiteral("frmIncremental"));
    navIFund->setVisibleButtons({ui::NavButton::First, ui::NavButton::Last, ui::NavButton::Insert,
                                 ui::NavButton::Delete, ui::NavButton::Edit, ui::NavButton::Post,
                                 ui::NavButton::Cancel});
    auto* grid = static_cast<QGridLayout*>(top_->layout());
    grid->addWidget(new QLabel(QStringLiteral("Amount left to fund"), top_), 1, 0);
    lblAmt2Fund = new QLabel(top_);
    lblAmt2Fund->setObjectName(QStringLiteral("lblAmt2Fund"));
    grid->addWidget(lblAmt2Fund, 1, 1);
    lblIntOnAmount = new QLabel(QStringLiteral("Interest calculated on this amount"), top_);
    lblIntOnAmount->setObjectName(QStringLiteral("lblIntOnAmount"));
    grid->addWidget(lblIntOnAmount, 0, 2);
    edtNOTEUPP = records::AddFieldRow(grid, 2, QStringLiteral("Unfunded Int Rate"), "edtNOTEUPP", srcLoans, "NOTEUPP");
    connect(grdIFund, &ui::DbGrid::exited, this, [this] { grdIFundExit(); });
    connect(srcIFund, &ui::DataSource::recordChanged, this, [this] { grdIFundRowChanged(); });
    connect(srcIFund, &ui::DataSource::datasetChanged, this, [this] { grdIFundRowChanged(); });
    FormCreate();
}

void TfrmIncremental::FormCreate()
{
    openFundings();
    const char opt16 = Data->Options.OptIncrementalOnLoanAmount();
    lblIntOnAmount->setVisible(opt16 == 'Y');
    edtNOTEUPP->setVisible(opt16 == 'U');
    if (QWidget* caption = qobject_cast<QGridLayout*>(top_->layout())->itemAtPosition(2, 0)->widget())
        caption->setVisible(opt16 == 'U');
    placeBelowTop(70, 40);
    grdIFundExit();
}

void TfrmIncremental::grdIFundExit()
{
    ui::guarded([this] {
        const base::Currency note = HaveLoan() ? Data->tblLoans.asCurrency("NOTEPUR") : base::Currency();
        lblAmt2Fund->setText(ui::toQ(base::formatCurrency("$###,###,##0.00", note - FundingTotal())));
    });
}

void TfrmIncremental::grdIFundRowChanged()
{
    const xbase::Table& t = Data->tblIFund;
    if (!summing_ && t.isOpen() && t.state() == xbase::State::Browse)
        grdIFundExit();
}

void TfrmIncremental::FormClose()
{
    TData& d = *Data;
    ui::guarded([&] {
        postPendingFunding();
        if (!mayEdit() || !HaveLoan())
            return;
        xbase::Table& loans = d.tblLoans;
        const base::Currency amountBefore = loans.asCurrency("LOANAMT");
        const base::Currency balanceBefore = loans.asCurrency("REM_BAL");
        const base::Currency total = records::RecalcIncrementalFunding(base::trim(loans.asString("ACCOUNT")));
        // The distribution was made for the amount the loan had before these fundings.
        if (d.Options.OptIncrementalOnLoanAmount() != 'Y' && (amountBefore != total || total != balanceBefore))
            ui::prompt().warning(records::MsgVerifyDistribution);
        if (total > loans.asCurrency("NOTEPUR"))
            ui::prompt().warning(records::MsgFundingsAboveNote);
    });
    ui::guarded([this] { releaseFundings(); });
}

// ---------------------------------------------------------------- TfrmIncrementalB

TfrmIncrementalB::TfrmIncrementalB(QWidget* parent) : FundingWindow(parent, "POINTS", "POINTS")
{
    setObjectName(QStringLiteral("frmIncrementalB"));
    navIFund->setVisibleButtons({ui::NavButton::First, ui::NavButton::Last, ui::NavButton::Insert,
                                 ui::NavButton::Delete, ui::NavButton::Post, ui::NavButton::Cancel});
    connect(grdIFund, &ui::DbGrid::exited, this, [this] { InsertAcct(); });
    FormCreate();
}

void TfrmIncrementalB::FormCreate()
{
    openFundings();
    placeBelowTop(50, 20);
}

void TfrmIncrementalB::FormClose()
{
    TData& d = *Data;
    ui::guarded([&] {
        postPendingFunding();
        if (!mayEdit() || !HaveLoan())
            return;
        xbase::Table& loans = d.tblLoans;
        const base::Currency total = FundingTotal();
        if (total != loans.asCurrency("LOANAMT") || total != loans.asCurrency("REM_BAL"))
            ui::prompt().warning(records::MsgUpdateDistribution);
        const records::IncrementalLoan loan = records::IncrementalLoanFromRow(loans);
        records::IncrementalUpdate u = records::ComputeIncrementalFundingB(loan, {{total, {}}});
        records::ApplyIncrementalUpdate(u, loans);
        if (total > loans.asCurrency("NOTEPUR"))
            ui::prompt().warning(records::MsgFundingsAboveNote);
    });
    ui::guarded([this] { releaseFundings(); });
}
