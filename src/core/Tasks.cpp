/*
 * Runs the task list window and the task details window, which work on one shared table,
 * Data->tblTasks, through the data source srcTasks. The list narrows the table with a filter built
 * from the user name and two check boxes, and orders it by an index tag. Insert, Edit or a double
 * click opens the details window, whose controls edit the table's current row directly. Because
 * the pending row is shared, steps that move, filter or reorder the table settle it first. Each
 * window acquires its table on creation and releases it once on closing, and the list closes the
 * details window before releasing its own.
 */
#include "core/Tasks.h"

#include "core/ChangeDir.h"
#include "core/DataMod.h"
#include "core/Main.h"
#include "core/ViewDocument.h"
#include "ui/DataSource.h"
#include "ui/DatePicker.h"
#include "ui/DbControls.h"
#include "ui/DbGrid.h"
#include "ui/LookupCombo.h"
#include "ui/Prompt.h"
#include "ui/Text.h"
#include "xbase/Table.h"
#include "base/Trim.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <optional>

namespace {

} // namespace

namespace core {

// Inner quotes are doubled so that a name cannot end the literal early: O'Brien becomes
// 'O''Brien'.
std::string XbaseTextLiteral(std::string_view text)
{
    std::string s = "'";
    for (char c : text) {
        s += c;
        if (c == '\'')
            s += '\'';
    }
    return s + "'";
}

// Builds the expression from up to two conditions. For user ANN with both flags false it gives
// ALLTRIM(ASSIGN2) == 'ANN' .AND. .NOT. COMPLETED; with both flags true it is empty, which leaves
// the table unfiltered.
std::string TaskFilter(const std::string& userName, bool showAllUsers, bool includeCompleted)
{
    std::string filter;
    if (!showAllUsers)
        filter = "ALLTRIM(ASSIGN2) == " + XbaseTextLiteral(base::trim(userName));
    // The joining .AND. is added only when a user condition stands before it; with all users shown
    // the text starts at .NOT. COMPLETED.
    if (!includeCompleted)
        filter += (filter.empty() ? "" : " .AND. ") + std::string(".NOT. COMPLETED");
    return filter;
}

// The choices are compared with the exact texts put into the SortBy box, so a caption changed
// there must be changed here too. Any other text, "Account" included, falls through to the account
// order.
std::string TaskSortTag(std::string_view choice)
{
    if (choice == "Due Date")
        return "DATE_DUE";
    if (choice == "Priority")
        return "PRIORITY";
    return "ACCOUNT";
}

// Both sides are trimmed because the field may be padded with blanks; the comparison stays
// case-sensitive.
bool TaskBelongsTo(const xbase::Table& tasks, const std::string& userName)
{
    return base::trim(tasks.asString("ASSIGN2")) == base::trim(userName);
}

} // namespace core

// ---- TfrmTasks ---------------------------------------------------------------------------

TfrmTasks::TfrmTasks(QWidget* parent) : ui::MdiChild(parent)
{
    setObjectName(QStringLiteral("frmTasks"));
    setWindowTitle(QStringLiteral("Tasks"));
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Double Click Task to Edit"), this));
    auto* lblSort = new QLabel(QStringLiteral("Sort By"), this);
    SortBy = new QComboBox(this);
    SortBy->setObjectName(QStringLiteral("SortBy"));
    SortBy->addItems({"Account", "Due Date", "Priority"});
    lblSort->setBuddy(SortBy);
    chkboxShowAll = new QCheckBox(QStringLiteral("Show All Users"), this);
    chkboxShowAll->setObjectName(QStringLiteral("chkboxShowAll"));
    chkboxCompleted = new QCheckBox(QStringLiteral("Include Completed"), this);
    chkboxCompleted->setObjectName(QStringLiteral("chkboxCompleted"));
    DBNavigator1 = new ui::DbNavigator(QStringLiteral("DBNavigator1"), this);
    DBNavigator1->setVisibleButtons({ui::NavButton::First, ui::NavButton::Prior, ui::NavButton::Next,
                                     ui::NavButton::Last, ui::NavButton::Insert, ui::NavButton::Delete,
                                     ui::NavButton::Edit, ui::NavButton::Refresh});
    // The navigator's own question is switched off because DBNavigator1BeforeAction asks one and
    // does the deletion itself.
    DBNavigator1->setConfirmDelete(false);
    CloseBtn = new QPushButton(QStringLiteral("Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    top->addWidget(lblSort);
    top->addWidget(SortBy);
    top->addWidget(chkboxShowAll);
    top->addWidget(chkboxCompleted);
    top->addWidget(DBNavigator1);
    top->addStretch(1);
    top->addWidget(CloseBtn);
    wwDBGrid1 = new ui::DbGrid(QStringLiteral("wwDBGrid1"), this);
    wwDBGrid1->setReadOnly(true);
    wwDBGrid1->setRowSelect(true);
    wwDBGrid1->setToolTip(QStringLiteral("Double Click to show task"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(wwDBGrid1, 1);

    // Connected after the box is filled: adding the first items selects one and would otherwise
    // run SortByChange before the table is acquired.
    connect(SortBy, &QComboBox::currentIndexChanged, this, [this] { SortByChange(); });
    connect(chkboxShowAll, &QCheckBox::clicked, this, [this] { chkboxShowAllClick(); });
    // Both check boxes share one handler, since the filter is always rebuilt from the two states
    // together.
    connect(chkboxCompleted, &QCheckBox::clicked, this, [this] { chkboxShowAllClick(); });
    connect(wwDBGrid1, &ui::DbGrid::dblClick, this, [this] { wwDBGrid1DblClick(); });
    connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });
    DBNavigator1->beforeAction = [this](ui::NavButton b) { return DBNavigator1BeforeAction(b); };
    connect(DBNavigator1, &ui::DbNavigator::clicked, this, [this](ui::NavButton b) { DBNavigator1Click(b); });
    // Comes last because it attaches the grid and navigator created above.
    FormCreate();
}

TfrmTasks::~TfrmTasks()
{
    // Covers a window destroyed without passing through canClose. Exceptions are swallowed here,
    // as one leaving a destructor would end the program.
    if (!released_ && Data) {
        try {
            FormClose();
        } catch (const std::exception&) {
        }
    }
}

void TfrmTasks::FormCreate()
{
    setOpenFlag(&Data->TasksWindowOpen);
    xbase::Table& t = Data->tblTasks;
    // Paired with the ReleaseTable in FormClose; released_ makes sure the release happens only
    // once.
    Data->AcquireTable(t);
    try {
        if (t.isOpen()) {
            // The two false flags and the ACCOUNT tag match the controls' starting state: both
            // boxes unchecked and "Account" selected.
            t.setFilter(core::TaskFilter(Data->UserName, false, false));
            t.setIndexTag("ACCOUNT");
            t.first();
        }
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
    // Attached after the filter and order are set, and also when setting them failed, so the
    // window still opens after the error message.
    DBNavigator1->setDataSource(&Data->srcTasks);
    wwDBGrid1->setDataSource(&Data->srcTasks);
    wwDBGrid1->setColumns({{"DESC", "Description"},
                           {"DATE_DUE", "Due Date"},
                           {"PRIORITY", "Priority"},
                           {"ASSIGN2", "Assigned To"},
                           {"ACCOUNT", "Account"}});
}

TfrmTaskDetails* TfrmTasks::details() const
{
    return details_.data();
}

bool TfrmTasks::canClose()
{
    // Closing is never refused. The cleanup runs here, while the window still exists, and the
    // destructor then finds released_ set.
    FormClose();
    return true;
}

void TfrmTasks::FormClose()
{
    if (released_)
        return;
    // The details window gives its row back now; its frame goes a moment later.
    if (details_)
        details_->CloseBtnClick();
    // Set before the remaining steps, so a second call returns at once even if one of them raises.
    released_ = true;
    Data->TasksWindowOpen = false;
    // The controls let go of the table before its filter is lifted, so they do not follow that
    // change.
    wwDBGrid1->setDataSource(nullptr);
    DBNavigator1->setDataSource(nullptr);
    xbase::Table& t = Data->tblTasks;
    // A failure to clear the filter is ignored so that the table is still released below.
    try {
        if (t.isOpen())
            t.setFilter("");
    } catch (const std::exception&) {
    }
    Data->ReleaseTable(t);
}

void TfrmTasks::SortByChange()
{
    xbase::Table& t = Data->tblTasks;
    if (!t.isOpen())
        return;
    try {
        // The pending row is settled before the order changes. If that raises, the tag is left as
        // it was and the error is shown.
        ui::DataSource::settleEdit(t);
        t.setIndexTag(core::TaskSortTag(ui::fromQ(SortBy->currentText())));
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

void TfrmTasks::chkboxShowAllClick()
{
    xbase::Table& t = Data->tblTasks;
    if (!t.isOpen())
        return;
    try {
        ui::DataSource::settleEdit(t);
        t.setFilter(core::TaskFilter(Data->UserName, chkboxShowAll->isChecked(), chkboxCompleted->isChecked()));
        // The row that was current may not pass the new filter, so the list restarts at its first
        // match.
        t.first();
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

void TfrmTasks::showDetails(bool newTask)
{
    // One details window serves every task; a later call reuses it, and it follows the table's
    // current row through the shared data source.
    if (!details_) {
        details_ = new TfrmTaskDetails;
        QMdiArea* area = frmMain ? frmMain->mdiArea() : nullptr;
        if (area)
            ui::addMdiChild(area, details_);
        else
            details_->show();
        details_->place();
    }
    xbase::Table& t = Data->tblTasks;
    // Starting values go only into a row the navigator has just put into Insert state; an existing
    // task keeps its assignee, priority and account.
    if (newTask && t.isOpen() && t.state() == xbase::State::Insert) {
        t.setString("ASSIGN2", Data->UserName);
        t.setInteger("PRIORITY", 1);
        // With a borrower open in the editor, the new task starts out on that borrower's account.
        if (Data->BorrowerEditorOpen)
            t.setString("ACCOUNT", Data->CurAccount);
    }
    // Does nothing unless the row is being edited or inserted, so opening a task by double click
    // changes no field.
    details_->fillDefaults();
    details_->bringForward();
}

void TfrmTasks::wwDBGrid1DblClick()
{
    const xbase::Table& t = Data->tblTasks;
    // A double click on an empty list has no row to show and is ignored.
    if (!t.onRowBeforeEnd())
        return;
    showDetails(false);
}

// Runs before the navigator acts; returning false keeps it from carrying out the button's action.
bool TfrmTasks::DBNavigator1BeforeAction(ui::NavButton b)
{
    xbase::Table& t = Data->tblTasks;
    switch (b) {
    case ui::NavButton::Edit:
        if (!t.onRowBeforeEnd()) {
            ui::prompt().warning(core::MsgNoTaskSelected);
            return false;
        }
        return true;
    case ui::NavButton::Insert:
        // The details window in hand keeps its pending row rather than losing it to the new one.
        try {
            ui::DataSource::settleEdit(t);
        } catch (const std::exception& e) {
            ui::prompt().error(e.what());
            return false;
        }
        return true;
    case ui::NavButton::Delete:
        if (!t.onRowBeforeEnd())
            return false;
        // With "Show All Users" checked, other users' tasks are listed too, so ownership is tested
        // before the question is asked.
        if (!core::TaskBelongsTo(t, Data->UserName)) {
            ui::prompt().warning(core::MsgNotYourTask);
            return false;
        }
        // No is the default answer, so a hasty Enter does not delete the task.
        if (ui::prompt().yesNo(core::MsgDeleteTask, ui::Answer::No) == ui::Answer::Yes) {
            try {
                if (t.state() != xbase::State::Browse)
                    t.cancel();
                t.deleteRecord();
            } catch (const std::exception& e) {
                ui::prompt().error(e.what());
            }
        }
        // False even after a successful deletion: the row is already gone, and letting the
        // navigator go on would delete another one.
        return false;
    default:
        return true;
    }
}

void TfrmTasks::DBNavigator1Click(ui::NavButton b)
{
    // The other buttons need no details window; moving through the rows is left to the navigator.
    if (b != ui::NavButton::Insert && b != ui::NavButton::Edit)
        return;
    try {
        showDetails(b == ui::NavButton::Insert);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

void TfrmTasks::CloseBtnClick()
{
    // Inside the main window the widget sits in an MDI frame, and closing only the widget would
    // leave that frame behind; without a frame the widget closes itself.
    if (QMdiSubWindow* sub = subWindow())
        sub->close();
    else
        close();
}

// ---- TfrmTaskDetails ----------------------------------------------------------------------

TfrmTaskDetails::TfrmTaskDetails(QWidget* parent) : ui::MdiChild(parent)
{
    setObjectName(QStringLiteral("frmTaskDetails"));
    setWindowTitle(QStringLiteral("Task Details"));
    // The same source feeds the list's grid, so both windows show and edit one current row.
    ui::DataSource* src = &Data->srcTasks;
    srcActiveB = new ui::DataSource(Data->qryActiveB, this);
    srcUsers = new ui::DataSource(Data->tblUsers, this);

    auto* grid = new QGridLayout;
    int row = 0;
    // Adds one captioned line and moves row on through the reference capture. The field spans two
    // columns because the file line below needs the third for its "..." button.
    auto label = [&](const char* text, QWidget* w) {
        auto* l = new QLabel(QString::fromLatin1(text), this);
        l->setBuddy(w);
        grid->addWidget(l, row, 0);
        grid->addWidget(w, row, 1, 1, 2);
        ++row;
    };
    ACCOUNT = new ui::LookupCombo(QStringLiteral("ACCOUNT"), this);
    ACCOUNT->setDataSource(src);
    ACCOUNT->setDataField("ACCOUNT");
    ACCOUNT->setLookupSource(srcActiveB);
    ACCOUNT->setLookupField("ACCOUNT");
    ACCOUNT->setListFields({"ACCOUNT", "F_NAME", "L_NAME"}, {"Account#", "First Name", "Last Name"});
    label("Borrower Account #", ACCOUNT);
    DATE_DUE = new ui::DatePicker(QStringLiteral("DATE_DUE"), this);
    DATE_DUE->setDataSource(src);
    DATE_DUE->setDataField("DATE_DUE");
    label("Due Date", DATE_DUE);
    ASSIGN2 = new ui::LookupCombo(QStringLiteral("ASSIGN2"), this);
    ASSIGN2->setDataSource(src);
    ASSIGN2->setDataField("ASSIGN2");
    ASSIGN2->setLookupSource(srcUsers);
    ASSIGN2->setLookupField("NAME");
    ASSIGN2->setListFields({"NAME"});
    ASSIGN2->setToolTip(QStringLiteral("User in charge of this task"));
    label("Assigned To", ASSIGN2);
    DESC = new ui::DbMemo(this);
    DESC->setObjectName(QStringLiteral("DESC"));
    DESC->setDataSource(src);
    DESC->setDataField("DESC");
    DESC->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    label("Notes", DESC);
    IMAGE_NAME = new ui::DbEdit(this);
    IMAGE_NAME->setObjectName(QStringLiteral("IMAGE_NAME"));
    IMAGE_NAME->setDataSource(src);
    IMAGE_NAME->setDataField("IMAGE_NAME");
    btnChgDir = new QPushButton(QStringLiteral("..."), this);
    btnChgDir->setObjectName(QStringLiteral("btnChgDir"));
    btnChgDir->setToolTip(QStringLiteral("Select document or image"));
    ViewBtn = new QPushButton(QStringLiteral("View Documents"), this);
    ViewBtn->setObjectName(QStringLiteral("ViewBtn"));
    ViewBtn->setToolTip(QStringLiteral("View Document"));
    auto* lblFile = new QLabel(QStringLiteral("File / Images"), this);
    lblFile->setBuddy(IMAGE_NAME);
    grid->addWidget(lblFile, row, 0);
    grid->addWidget(IMAGE_NAME, row, 1);
    grid->addWidget(btnChgDir, row, 2);
    ++row;
    grid->addWidget(ViewBtn, row++, 1);
    PRIORITY = new ui::DbComboBox(this);
    PRIORITY->setObjectName(QStringLiteral("PRIORITY"));
    PRIORITY->setValues({"1", "2", "3", "4", "5"});
    PRIORITY->setDataSource(src);
    PRIORITY->setDataField("PRIORITY");
    label("Priority", PRIORITY);
    COMPLETED = new ui::DbCheckBox(this);
    COMPLETED->setObjectName(QStringLiteral("COMPLETED"));
    COMPLETED->setText(QStringLiteral("Completed"));
    COMPLETED->setToolTip(QStringLiteral("Item can also be deleted"));
    COMPLETED->setDataSource(src);
    COMPLETED->setDataField("COMPLETED");
    grid->addWidget(COMPLETED, row++, 1);
    CloseBtn = new QPushButton(QStringLiteral("Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    btnLoan = new QPushButton(QStringLiteral("View Loan"), this);
    btnLoan->setObjectName(QStringLiteral("btnLoan"));
    btnLoan->setToolTip(QStringLiteral("Open the loan object"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnLoan);
    buttons->addWidget(CloseBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });
    connect(btnLoan, &QPushButton::clicked, this, [this] { btnLoanClick(); });
    connect(ViewBtn, &QPushButton::clicked, this, [this] { ViewBtnClick(); });
    connect(btnChgDir, &QPushButton::clicked, this, [this] { btnChgDirClick(); });
    // Called once the combos exist, as it fills their lists.
    FormCreate();
}

TfrmTaskDetails::~TfrmTaskDetails()
{
    if (!released_ && Data) {
        try {
            FormClose();
        } catch (const std::exception&) {
        }
    }
}

void TfrmTaskDetails::FormCreate()
{
    Data->SetIndexName(Data->tblUsers, "NAME");
    Data->AcquireTable(Data->tblUsers);
    try {
        if (Data->tblUsers.isOpen())
            Data->tblUsers.setIndexTag("NAME");
        // Closed and opened again so that the account list is read afresh for this window.
        Data->qryActiveB.close();
        Data->qryActiveB.open();
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
    // The lists are filled after the users table and the query are opened, since they take their
    // rows from them.
    ACCOUNT->refreshList();
    ASSIGN2->refreshList();
    resize(500, 400);
}

void TfrmTaskDetails::place()
{
    // The MDI frame is moved when there is one, otherwise the widget itself.
    QWidget* w = subWindow() ? static_cast<QWidget*>(subWindow()) : this;
    // Puts the window near the main window's right edge: a width of 1280 gives 730. At a width of
    // 400 the result is -150, which the max below raises to 0.
    const int left = frmMain ? frmMain->width() - 550 : 0;
    w->setGeometry(std::max(0, left), 40, 500, 400);
}

void TfrmTaskDetails::fillDefaults()
{
    xbase::Table& t = Data->tblTasks;
    if (!t.isOpen())
        return;
    const xbase::State s = t.state();
    // A row that is only being viewed must not be altered, so blanks are filled only while it is
    // being edited or inserted.
    if (s != xbase::State::Edit && s != xbase::State::Insert)
        return;
    try {
        // An existing task under edit gets these values too where its fields are blank; for a new
        // one showDetails has already set the assignee, which normally leaves only the due date.
        if (base::trim(t.asString("ASSIGN2")).empty())
            t.setString("ASSIGN2", Data->UserName);
        if (t.asDate("DATE_DUE").isBlank())
            t.setDate("DATE_DUE", base::Date::today());
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

bool TfrmTaskDetails::canClose()
{
    FormClose();
    return true;
}

void TfrmTaskDetails::FormClose()
{
    if (released_)
        return;
    released_ = true;
    try {
        // Closing keeps what was typed. If the row cannot be settled, the error is shown and the
        // changes are dropped, so that no pending row stays behind in the table the list shares.
        ui::DataSource::settleEdit(Data->tblTasks);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        Data->tblTasks.cancel();
    }
    // The combos are detached before the users table is released and the query closed, so they do
    // not read from sources that are gone.
    ACCOUNT->setLookupSource(nullptr);
    ASSIGN2->setLookupSource(nullptr);
    Data->ReleaseTable(Data->tblUsers);
    Data->qryActiveB.close();
}

void TfrmTaskDetails::CloseBtnClick()
{
    if (QMdiSubWindow* sub = subWindow())
        sub->close();
    else
        close();
}

void TfrmTaskDetails::btnLoanClick()
{
    xbase::Table& t = Data->tblTasks;
    // A new row not yet stored counts as well, so its loan can be viewed straight after the
    // account is chosen. Without a row the text is empty and the warning follows.
    const std::string account = t.onRowBeforeEnd() || t.state() == xbase::State::Insert ? base::trim(t.asString("ACCOUNT")) : "";
    if (account.empty()) {
        ui::prompt().warning(core::MsgSelectLoan);
        return;
    }
    try {
        // The task is settled before the loan opens; if that fails, the user stays here to correct
        // it.
        ui::DataSource::settleEdit(t);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return;
    }
    if (frmMain)
        frmMain->ViewLoan(account);
}

void TfrmTaskDetails::ViewBtnClick()
{
    xbase::Table& t = Data->tblTasks;
    std::string folder;
    try {
        // Settled first, so the path read next is the one just typed. Without a current row the
        // path passed on is empty.
        ui::DataSource::settleEdit(t);
        if (t.onRowBeforeEnd())
            folder = base::trim(t.asString("IMAGE_NAME"));
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return;
    }
    core::ViewDocumentFile(folder);
}

void TfrmTaskDetails::btnChgDirClick()
{
    xbase::Table& t = Data->tblTasks;
    if (!t.isOpen())
        return;
    const std::optional<std::string> folder =
        core::ChooseFolder(base::trim(t.asString("IMAGE_NAME")), 60, "IMAGE_NAME");
    // No folder chosen leaves the task untouched.
    if (!folder)
        return;
    try {
        // The row may only be in view, so it is put into edit first; the new path is then settled
        // at once instead of waiting for the window to close.
        t.editRow();
        t.setString("IMAGE_NAME", *folder);
        ui::DataSource::settleEdit(t);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}
