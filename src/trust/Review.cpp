/*
 * Shows the register rows of the current trust account in a grid and opens one of them, or a new
 * one, in the entry window. The constructor builds the controls and then runs FormCreate, which
 * opens the account and binds grid and navigator to the shared table Data->tblTrust1. Filter and
 * Reset change that same table's filter, so an open edit is settled first. The account is given
 * back through FormClose, reached from done() and again from the destructor.
 */
#include "trust/Review.h"

#include "core/DataMod.h"
#include "core/MainCommands.h"
#include "trust/AccountWindow.h"
#include "trust/EditCheck.h"
#include "trust/TrustClrFiler.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "ui/Prompt.h"
#include "ui/Text.h"
#include "xbase/Table.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace {

} // namespace

TfrmReview::TfrmReview(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("frmReview"));
    setWindowTitle(QStringLiteral("Review Entries Form (Double Click To Select)"));
    auto* layout = new QVBoxLayout(this);
    DBGrid1 = new ui::DbGrid(QStringLiteral("DBGrid1"), this);
    DBGrid1->setReadOnly(true);
    DBGrid1->setRowSelect(true);
    DBGrid1->setToolTip(QStringLiteral("Double click to edit entry"));
    DBGrid1->setColumns({{"REC_DATE", "Date"},
                         {"ACCOUNT", "Account #"},
                         {"INV_NUM", "Investor #"},
                         {"INV_REF", "Inv Ref."},
                         {"CHK_NUM", "Check #"},
                         {"CHK_AMOUNT", "Check Amount"},
                         {"DEP_AMOUNT", "Deposit Amount"},
                         {"CODE", "Code"},
                         {"DESC", "Description"},
                         {"VENDOR_NUM", "Vendor #"},
                         {"PAID_TO", "From / To"},
                         {"CLEARED", "Cleared"}});
    // The model's columns come with its rows.
    connect(DBGrid1->datasetModel(), &ui::DatasetModel::reloaded, this, [this] { DBGrid1->setColumnHidden(3, true); });
    layout->addWidget(DBGrid1, 1);
    DBNavigator1 = new ui::DbNavigator(QStringLiteral("DBNavigator1"), this);
    using ui::NavButton;
    DBNavigator1->setVisibleButtons({NavButton::First, NavButton::Prior, NavButton::Next, NavButton::Last,
                                     NavButton::Insert, NavButton::Delete, NavButton::Edit, NavButton::Post,
                                     NavButton::Cancel});
    // The hook runs ahead of the navigator's own action and can refuse it by returning false;
    // clicked reports the button afterwards, when an inserted row is already there to be filled.
    DBNavigator1->beforeAction = [this](NavButton b) { return DBNavigator1BeforeAction(b); };
    connect(DBNavigator1, &ui::DbNavigator::clicked, this, [this](NavButton b) { DBNavigator1Click(b); });
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(DBNavigator1);
    bottom->addStretch(1);
    auto button = [&](QPushButton*& b, const char* name, const char* caption) {
        b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        bottom->addWidget(b);
    };
    button(CloseBtn, "CloseBtn", "&Close");
    button(SelectBtn, "SelectBtn", "&Select");
    button(FilterBtn, "FilterBtn", "&Filter");
    button(ResetBtn, "ResetBtn", "&Reset");
    layout->addLayout(bottom);
    // Close gives mrOk, the same result as a successful Select, so a caller cannot tell the two
    // apart by the result.
    setButtonResult(CloseBtn, ui::mrOk);
    setCancelButton(CloseBtn);
    connect(SelectBtn, &QPushButton::clicked, this, [this] { SelectBtnClick(); });
    connect(FilterBtn, &QPushButton::clicked, this, [this] { FilterBtnClick(); });
    connect(ResetBtn, &QPushButton::clicked, this, [this] { ResetBtnClick(); });
    connect(DBGrid1, &ui::DbGrid::dblClick, this, [this] { DBGrid1DblClick(); });
    resize(900, 420);
    // Comes last because it binds data to the controls made above and appends to the title already
    // set.
    FormCreate();
}

TfrmReview::~TfrmReview()
{
    // Covers a window destroyed without done() having given it a result.
    FormClose();
}

void TfrmReview::FormCreate()
{
    // Set before the early return below, so CloseAccountWindow is told of the creation even when
    // no account was opened.
    created_ = true;
    TData& d = *Data;
    filterValues_ = trust::DefaultRegisterFilter(base::Date::today());
    // Without an account the grid and navigator get no data source, and the entry, insert, filter
    // and reset handlers return at once.
    account_ = trust::OpenAccountWindow(*this);
    if (!account_)
        return;
    setWindowTitle(windowTitle() + QStringLiteral("  ") + ui::toQ(d.TrustAccount) + QStringLiteral(" - ") +
                   ui::toQ(account_->definition));
    // An exception leaving here would leave the constructor too, and the destructor with its
    // FormClose would then not run. The error is shown and the window marked as refused instead.
    try {
        DBGrid1->setDataSource(&d.srcTrust1);
        // Columns count from 0, so 3 is INV_REF. The reloaded handler hides it again after each
        // reload.
        DBGrid1->setColumnHidden(3, true);
        DBNavigator1->setDataSource(&d.srcTrust1);
        toNewest();
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        setProperty(core::kRefusedWindowProperty, true);
    }
}

void TfrmReview::FormClose()
{
    trust::CloseAccountWindow(created_, closed_, *DBGrid1, *DBNavigator1);
}

void TfrmReview::done(int r)
{
    // The base class goes first: while the result is still mrNone the account stays open.
    ui::ModalWindow::done(r);
    if (modalResult() != ui::mrNone)
        FormClose();
}

void TfrmReview::toNewest()
{
    xbase::Table& t = Data->tblTrust1;
    // The account's view is in entry-date order, so the last row is the newest. A row under edit
    // is not left.
    if (t.isOpen() && !t.editing())
        t.last();
}

bool TfrmReview::openEntry(bool fromSelect)
{
    if (!account_)
        return false;
    xbase::Table& t = Data->tblTrust1;
    // A row being inserted is accepted by its state alone; any other must be a stored row with a
    // record number above 0.
    const bool inserting = t.isOpen() && t.state() == xbase::State::Insert;
    const bool onRow = t.isOpen() && !t.isEmpty() && t.recNo() > 0;
    if (!inserting && !onRow) {
        ui::prompt().information(fromSelect ? "Cannot select record. No record available"
                                            : "Cannot edit record. No record selected");
        return false;
    }
    TfrmEditCheck entry(*account_, this);
    core::NotifyWindowCreated(entry);
    core::ShowModalWindow(entry);
    // True means the entry window was shown, however the user left it.
    return true;
}

void TfrmReview::DBGrid1DblClick()
{
    openEntry(false);
}

void TfrmReview::SelectBtnClick()
{
    // Select also ends the review once the entry window closes, while a double click returns to
    // the grid.
    if (openEntry(true))
        setModalResult(ui::mrOk);
}

bool TfrmReview::DBNavigator1BeforeAction(ui::NavButton button)
{
    if (button == ui::NavButton::Edit) {
        openEntry(false);
        // False keeps the navigator from starting its own edit; the entry window has already done
        // the work.
        return false;
    }
    return true;
}

void TfrmReview::DBNavigator1Click(ui::NavButton button)
{
    if (button != ui::NavButton::Insert || !account_)
        return;
    // If the starting fields cannot be set, the entry window is not opened on the half-filled row.
    try {
        trust::StartEntry(Data->tblTrust1, *account_, base::Date::today());
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return;
    }
    openEntry(false);
}

void TfrmReview::FilterBtnClick()
{
    if (!account_)
        return;
    TfrmTrustClrFiler dialog(this);
    dialog.SetValues(filterValues_);
    core::NotifyWindowCreated(dialog);
    if (core::ShowModalWindow(dialog) != ui::mrOk)
        return;
    // Kept before they are checked, so a mistyped date is still there to correct when the dialog
    // is next opened.
    filterValues_ = dialog.Values();
    std::string why;
    const std::optional<std::string> expression = trust::RegisterFilterExpression(filterValues_, &why);
    if (!expression) {
        ui::prompt().warning(why);
        return;
    }
    try {
        xbase::Table& t = Data->tblTrust1;
        ui::DataSource::settleEdit(t);
        t.setFilter(*expression);
        toNewest();
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

void TfrmReview::ResetBtnClick()
{
    if (!account_)
        return;
    try {
        xbase::Table& t = Data->tblTrust1;
        ui::DataSource::settleEdit(t);
        // Drops the conditions only; the account's key range stays. filterValues_ is left alone,
        // so the next Filter starts with the values last entered.
        t.setFilter("");
        toNewest();
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}
