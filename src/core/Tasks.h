#pragma once
// The users' shared to-do list: the task list "Tasks" (by default the logged-on user's open
// tasks) and the "Task Details" window that edits one task.
#include "ui/DbNavigator.h"
#include "ui/Window.h"

#include <QPointer>

#include <string>
#include <string_view>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace ui {
class DataSource;
class DbCheckBox;
class DbComboBox;
class DbEdit;
class DbGrid;
class DbMemo;
class DatePicker;
class LookupCombo;
} // namespace ui
namespace xbase {
class Table;
}

namespace core {

// A text as an xBase literal: within quotes, a quote inside doubled.
std::string XbaseTextLiteral(std::string_view text);
// The task list's filter: the user's tasks (ASSIGN2 trimmed equal to the whole name) unless
// showAllUsers, the open ones unless includeCompleted; "" lists every task.
std::string TaskFilter(const std::string& userName, bool showAllUsers, bool includeCompleted);
// The tag of a "Sort By" choice.
std::string TaskSortTag(std::string_view choice);
// Whether the current task belongs to the user (ASSIGN2 trimmed equal to the name).
bool TaskBelongsTo(const xbase::Table& tasks, const std::string& userName);

inline constexpr const char* MsgNotYourTask = "You may not delete items that do not belong to you";
inline constexpr const char* MsgDeleteTask = "Are you sure you want to delete this record?";
inline constexpr const char* MsgNoTaskSelected = "Cannot edit record. No record selected";
inline constexpr const char* MsgSelectLoan = "You must select a loan number";

} // namespace core

class TfrmTaskDetails;

class TfrmTasks : public ui::MdiChild {
    Q_OBJECT
public:
    explicit TfrmTasks(QWidget* parent = nullptr);
    ~TfrmTasks() override;

    void FormCreate();
    void FormClose();
    void SortByChange();
    void chkboxShowAllClick();
    void wwDBGrid1DblClick();
    bool DBNavigator1BeforeAction(ui::NavButton b);
    void DBNavigator1Click(ui::NavButton b);
    void CloseBtnClick();

    QComboBox* SortBy = nullptr;
    QCheckBox* chkboxShowAll = nullptr;
    QCheckBox* chkboxCompleted = nullptr;
    ui::DbNavigator* DBNavigator1 = nullptr;
    QPushButton* CloseBtn = nullptr;
    ui::DbGrid* wwDBGrid1 = nullptr;

    // The one details window the list keeps (nullptr when none is open).
    TfrmTaskDetails* details() const;

protected:
    bool canClose() override;

private:
    // The details window on the row in hand, made when none is open.
    void showDetails(bool newTask);

    QPointer<TfrmTaskDetails> details_;
    bool released_ = false;
};

class TfrmTaskDetails : public ui::MdiChild {
    Q_OBJECT
public:
    explicit TfrmTaskDetails(QWidget* parent = nullptr);
    ~TfrmTaskDetails() override;

    void FormCreate();
    void FormClose();
    void CloseBtnClick();
    void btnLoanClick();
    void ViewBtnClick();
    void btnChgDirClick();
    // The task row being added or edited: an empty ASSIGN2 becomes the user, an empty due date
    // today.
    void fillDefaults();
    // Puts the window where it belongs beside the main window's right edge.
    void place();

    ui::LookupCombo* ACCOUNT = nullptr;
    ui::DatePicker* DATE_DUE = nullptr;
    ui::LookupCombo* ASSIGN2 = nullptr;
    ui::DbMemo* DESC = nullptr;
    ui::DbEdit* IMAGE_NAME = nullptr;
    QPushButton* btnChgDir = nullptr;
    QPushButton* ViewBtn = nullptr;
    ui::DbComboBox* PRIORITY = nullptr;
    ui::DbCheckBox* COMPLETED = nullptr;
    QPushButton* CloseBtn = nullptr;
    QPushButton* btnLoan = nullptr;

protected:
    bool canClose() override;

private:
    ui::DataSource* srcActiveB = nullptr;
    ui::DataSource* srcUsers = nullptr;
    bool released_ = false;
};
