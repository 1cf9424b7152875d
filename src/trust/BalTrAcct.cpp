#include "trust/BalTrAcct.h"

#include "core/Balancing.h"
#include "core/DataMod.h"
#include "core/MainCommands.h"
#include "trust/AccountWindow.h"
#include "trust/Reconcile.h"
#include "ui/DatePicker.h"
#include "ui/DataSource.h"
#include "ui/Dataset.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "ui/Prompt.h"
#include "ui/Text.h"
#include "xbase/Table.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace {

QPushButton* Button(QWidget* parent, const char* name, const char* caption, const char* hint = nullptr)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    if (hint)
        b->setToolTip(QString::fromLatin1(hint));
    return b;
}

QLineEdit* Edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// The typed temporary mark: "X" in any case with blanks around it, or nothing.
ui::GridColumn ClearedColumn()
{
    ui::GridColumn c{"CLEARED_T", "Cleared"};
    c.store = [](ui::Dataset& ds, int field, const std::string& typed) {
        if (!typed.empty() && !trust::ClearedMark(typed) && typed.find_first_not_of(' ') != std::string::npos) {
            ui::prompt().warning("Enter X for Cleared Deposits");
            return false;
        }
        ds.setString(field, trust::ClearedMark(typed) ? "X" : "");
        return true;
    };
    return c;
}

} // namespace

TfrmBalTrAcct::TfrmBalTrAcct(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("frmBalTrAcct"));
    setWindowTitle(QStringLiteral("Balance Trust Account Form"));
    // Left through "&Close" only, so the marks are always committed.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowCloseButtonHint);
    auto* box = new QVBoxLayout(this);

    amounts_ = core::BuildBalanceAmounts(this);
    MainPanel = amounts_.MainPanel;
    lblBankBal = amounts_.lblBankBal;
    edtBankBal = amounts_.edtBankBal;
    lblOurBal = amounts_.lblOurBal;
    lblDifference = amounts_.lblDifference;
    box->addWidget(MainPanel);

    MarkPanel = new QWidget(this);
    MarkPanel->setObjectName(QStringLiteral("MarkPanel"));
    auto* ml = new QVBoxLayout(MarkPanel);
    DBGrid1 = new ui::DbGrid(QStringLiteral("DBGrid1"), MarkPanel);
    DBGrid1->setColumns({ClearedColumn(),
                         {"CODE", "Code", 0, true},
                         {"REC_DATE", "Entry Date", 0, true},
                         {"CHK_NUM", "Check #", 0, true},
                         {"CHK_AMOUNT", "Check Amount", 0, true},
                         {"DEP_AMOUNT", "Deposit Amount", 0, true},
                         {"PAID_TO", "Paid To", 0, true}});
    ml->addWidget(DBGrid1);
    auto* nav = new QHBoxLayout;
    DBNavigator1 = new ui::DbNavigator(QStringLiteral("DBNavigator1"), MarkPanel);
    DBNavigator1->setVisibleButtons({ui::NavButton::First, ui::NavButton::Prior, ui::NavButton::Next,
                                     ui::NavButton::Last});
    MarkAllBtn = Button(MarkPanel, "MarkAllBtn", "&All Entries", "Mark All Entries with \"X\"");
    nav->addWidget(DBNavigator1);
    nav->addWidget(MarkAllBtn);
    nav->addStretch();
    ml->addLayout(nav);
    FindPanel = new QWidget(MarkPanel);
    FindPanel->setObjectName(QStringLiteral("FindPanel"));
    auto* fl = new QHBoxLayout(FindPanel);
    fl->addWidget(new QLabel(QStringLiteral("Filter By:"), FindPanel));
    auto labelled = [&](const char* caption, QWidget* w) {
        fl->addWidget(new QLabel(QString::fromLatin1(caption), FindPanel));
        fl->addWidget(w);
    };
    edtChkNum = Edit(FindPanel, "edtChkNum");
    edtChkAmount = Edit(FindPanel, "edtChkAmount");
    edtDepAmount = Edit(FindPanel, "edtDepAmount");
    dtpRecDate = new ui::DatePicker(QStringLiteral("dtpRecDate"), FindPanel);
    labelled("Check#", edtChkNum);
    labelled("Check Amount", edtChkAmount);
    labelled("Deposit Amount", edtDepAmount);
    labelled("Entry Date", dtpRecDate);
    FindBtn = Button(FindPanel, "FindBtn", "Find");
    ResetBtn = Button(FindPanel, "ResetBtn", "&Reset");
    fl->addWidget(FindBtn);
    fl->addWidget(ResetBtn);
    ml->addWidget(FindPanel);
    MarkPanel->hide();
    box->addWidget(MarkPanel);

    auto* row = new QHBoxLayout;
    EntriesBtn = Button(this, "EntriesBtn", "&Entries", "Mark All Entries That Have Cleared The Bank");
    BalanceBtn = Button(this, "BalanceBtn", "&Balance", "Compare Cleared Balance To Bank Balance");
    CalcBtn = Button(this, "CalcBtn", "&Calculate");
    CalcBtn->hide();
    CloseBtn = Button(this, "CloseBtn", "&Close", "Close This Window");
    for (QPushButton* b : {EntriesBtn, BalanceBtn, CalcBtn, CloseBtn})
        row->addWidget(b);
    box->addLayout(row);
    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    box->addWidget(lblMessage);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->hide();
    box->addWidget(ProgressBar1);
    setDefaultButton(EntriesBtn);

    connect(EntriesBtn, &QPushButton::clicked, this, [this] { EntriesBtnClick(); });
    connect(BalanceBtn, &QPushButton::clicked, this, [this] { BalanceBtnClick(); });
    connect(CalcBtn, &QPushButton::clicked, this, [this] { CalcBtnClick(); });
    connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });
    connect(MarkAllBtn, &QPushButton::clicked, this, [this] { MarkAllBtnClick(); });
    connect(FindBtn, &QPushButton::clicked, this, [this] { FindBtnClick(); });
    connect(ResetBtn, &QPushButton::clicked, this, [this] { ResetBtnClick(); });
    connect(edtBankBal, &QLineEdit::editingFinished, this, [this] { edtBankBalExit(); });
    FormCreate();
}

TfrmBalTrAcct::~TfrmBalTrAcct() { FormClose(); }

void TfrmBalTrAcct::FormCreate()
{
    created_ = true;
    TData& d = *Data;
    BankBalance = ClearedBalance = Difference = base::Currency();
    amounts_.show(BankBalance, ClearedBalance, Difference);
    account_ = trust::OpenAccountWindow(*this);
    if (!account_)
        return;
    try {
        setView("");
        d.tblTrust1.last();
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        setProperty(core::kRefusedWindowProperty, true);
    }
}

void TfrmBalTrAcct::FormClose()
{
    trust::CloseAccountWindow(created_, closed_, *DBGrid1, *DBNavigator1);
}

bool TfrmBalTrAcct::canClose() { return !Marking; }

void TfrmBalTrAcct::done(int r)
{
    ui::ModalWindow::done(r);
    if (modalResult() != ui::mrNone)
        FormClose();
}

void TfrmBalTrAcct::showMainButtons(bool on)
{
    for (QPushButton* b : {EntriesBtn, BalanceBtn, CloseBtn})
        b->setVisible(on);
}

void TfrmBalTrAcct::setView(const std::string& filter)
{
    xbase::Table& t = Data->tblTrust1;
    if (!t.isOpen())
        return;
    t.setFilter(filter);
    t.last();
}

bool TfrmBalTrAcct::settle()
{
    xbase::Table& t = Data->tblTrust1;
    if (!Data->srcTrust1.updateRecord())
        return false;
    if (t.isOpen() && t.state() != xbase::State::Browse)
        t.post();
    return true;
}

void TfrmBalTrAcct::EntriesBtnClick()
{
    if (Marking || !account_)
        return;
    try {
        setView(trust::kUnclearedFilter);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return;
    }
    Marking = true;
    MainPanel->hide();
    showMainButtons(false);
    CloseBtn->show();
    CloseBtn->setToolTip(QStringLiteral("Back To Main Panel"));
    MarkPanel->show();
    FindPanel->show();
    edtChkNum->clear();
    edtChkAmount->clear();
    edtDepAmount->clear();
    dtpRecDate->setDate(base::Date());
    DBGrid1->setDataSource(&Data->srcTrust1);
    DBNavigator1->setDataSource(&Data->srcTrust1);
    lblMessage->setText(QStringLiteral("Enter X for Cleared Deposits"));
    setDefaultButton(FindBtn);
}

void TfrmBalTrAcct::MarkAllBtnClick()
{
    if (!Marking)
        return;
    if (ui::prompt().okCancel("Mark All Entries as Cleared?") != ui::Answer::Ok)
        return;
    xbase::Table& t = Data->tblTrust1;
    try {
        if (!settle())
            return;
        lblMessage->hide();
        ProgressBar1->show();
        {
            ui::Progress progress(ProgressBar1, trust::ViewRows(t));
            ui::ControlsDisabled quiet(t);
            trust::MarkAllEntries(t, [&progress] { progress.step(); });
            progress.setPosition(0);
        }
        t.last();
    } catch (const std::exception& e) {
        ProgressBar1->hide();
        lblMessage->show();
        ui::prompt().error(e.what());
        return;
    }
    ProgressBar1->hide();
    lblMessage->show();
    ui::prompt().information("All Entries Are Marked!");
}

void TfrmBalTrAcct::CloseBtnClick()
{
    if (!Marking) {
        setModalResult(ui::mrCancel);
        return;
    }
    xbase::Table& t = Data->tblTrust1;
    try {
        if (!settle())
            return;
        t.setFilter("");
        lblMessage->hide();
        ProgressBar1->show();
        ui::Progress progress(ProgressBar1, trust::ViewRows(t));
        ui::ControlsDisabled quiet(t);
        trust::CommitClearedMarks(t, [&progress] { progress.step(); });
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
    ProgressBar1->hide();
    lblMessage->clear();
    lblMessage->show();
    DBGrid1->setDataSource(nullptr);
    DBNavigator1->setDataSource(nullptr);
    FindPanel->hide();
    MarkPanel->hide();
    MainPanel->show();
    showMainButtons(true);
    CloseBtn->setToolTip(QStringLiteral("Close This Window"));
    setDefaultButton(EntriesBtn);
    Marking = false;
    try {
        setView("");
    } catch (const std::exception&) {
    }
}

void TfrmBalTrAcct::BalanceBtnClick()
{
    if (Marking || !account_)
        return;
    try {
        ui::BusyCursor busy;
        ClearedBalance = trust::ClearedBalance(Data->tblTrust1);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return;
    }
    showMainButtons(false);
    amounts_.askStatement(ClearedBalance);
    CalcBtn->show();
}

bool TfrmBalTrAcct::edtBankBalExit()
{
    return core::AcceptStatementEdit(*edtBankBal);
}

void TfrmBalTrAcct::CalcBtnClick()
{
    const std::optional<core::BalanceComparison> cmp = core::CompareStatementEdit(*edtBankBal, ClearedBalance, {});
    if (!cmp)
        return;
    BankBalance = cmp->bank;
    Difference = cmp->difference;
    amounts_.showComparison(*cmp);
    ui::prompt().information(cmp->message);
    CalcBtn->hide();
    showMainButtons(true);
}

void TfrmBalTrAcct::FindBtnClick()
{
    if (!Marking)
        return;
    trust::ClearedFind find;
    find.deposit = ui::fromQ(edtDepAmount->text());
    find.checkNumber = ui::fromQ(edtChkNum->text());
    find.checkAmount = ui::fromQ(edtChkAmount->text());
    if (!dtpRecDate->text().trimmed().isEmpty())
        find.entryDate = dtpRecDate->date();
    std::string why;
    const std::optional<std::string> filter = trust::ClearedFindFilter(find, &why);
    if (!filter) {
        ui::prompt().warning(why);
        return;
    }
    try {
        if (!settle())
            return;
        setView(*filter);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

void TfrmBalTrAcct::ResetBtnClick()
{
    edtChkNum->clear();
    edtChkAmount->clear();
    edtDepAmount->clear();
    dtpRecDate->setDate(base::Date());
    if (!Marking)
        return;
    try {
        if (!settle())
            return;
        setView(trust::kUnclearedFilter);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}
