#pragma once
#include <QPointer>
#include <QWidget>

#include "ui/DataSource.h"

#include <functional>
#include <initializer_list>
#include <map>

class QToolButton;

namespace ui {

enum class NavButton { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };

// The row of record buttons over a data source. Each button runs its action on the source's
// dataset: moving first settles an edit (posted when modified, else cancelled), post stores the
// controls' pending text first, delete asks "Delete record?" unless told not to. A hook runs
// before each action (returning false abandons it) and clicked() comes after it. Buttons that
// cannot act in the current state are disabled. The buttons take no focus, so the control
// being typed in stays the focused one.
class DbNavigator : public QWidget {
    Q_OBJECT
public:
    explicit DbNavigator(QWidget* parent = nullptr);
    DbNavigator(const QString& objectName, QWidget* parent);

    void setDataSource(DataSource* src);
    DataSource* dataSource() const { return src_; }
    void setVisibleButtons(std::initializer_list<NavButton> buttons);
    void setConfirmDelete(bool on) { confirmDelete_ = on; }
    QToolButton* button(NavButton b) const;

    // Runs the button's action as a click does (disabled buttons do nothing).
    void click(NavButton b);

    std::function<bool(NavButton)> beforeAction;

signals:
    void clicked(ui::NavButton button);

private:
    void updateButtons();
    bool act(NavButton b);
    bool settle();

    QPointer<DataSource> src_;
    std::map<NavButton, QToolButton*> buttons_;
    bool confirmDelete_ = true;
};

// The name a button carries as its objectName ("First", "Prior", ... "Refresh").
const char* navButtonName(NavButton b);

} // namespace ui
