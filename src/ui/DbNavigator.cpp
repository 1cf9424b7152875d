/*
 * Lays out a row of tool buttons and turns a press on one into an operation on the dataset behind
 * a DataSource. A press goes to click(), which checks the button's enabled flag and the
 * beforeAction hook, and then to act(), which does the work and reports whether it went through;
 * on success the flags are recomputed and clicked() is emitted. updateButtons() derives the flags
 * afresh from the dataset, after an action and whenever the source signals a change. settle()
 * closes an open edit ahead of moves, inserts and refreshes.
 */
#include "ui/DbNavigator.h"
#include "ui/Prompt.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

namespace ui {
namespace {

// The order here is the order in the layout. Each enumerator must be listed: updateButtons() looks
// buttons up with operator[], which would insert a null pointer for one that was not created and
// then call through it.
constexpr NavButton kAll[] = {NavButton::First, NavButton::Prior, NavButton::Next,   NavButton::Last,
                              NavButton::Insert, NavButton::Delete, NavButton::Edit, NavButton::Post,
                              NavButton::Cancel, NavButton::Refresh};

const char* hint(NavButton b) {
    switch (b) {
    case NavButton::First: return "First record";
    case NavButton::Prior: return "Prior record";
    case NavButton::Next: return "Next record";
    case NavButton::Last: return "Last record";
    case NavButton::Insert: return "Insert record";
    case NavButton::Delete: return "Delete record";
    case NavButton::Edit: return "Edit record";
    case NavButton::Post: return "Post edit";
    case NavButton::Cancel: return "Cancel edit";
    case NavButton::Refresh: return "Refresh data";
    }
    // Reached only for a value outside the enumerators; a new enumerator needs a case here and in
    // the two switches like this one.
    return "";
}

QStyle::StandardPixmap icon(NavButton b) {
    switch (b) {
    case NavButton::First: return QStyle::SP_MediaSkipBackward;
    case NavButton::Prior: return QStyle::SP_MediaSeekBackward;
    case NavButton::Next: return QStyle::SP_MediaSeekForward;
    case NavButton::Last: return QStyle::SP_MediaSkipForward;
    case NavButton::Insert: return QStyle::SP_FileDialogNewFolder;
    case NavButton::Delete: return QStyle::SP_TrashIcon;
    case NavButton::Edit: return QStyle::SP_FileDialogContentsView;
    case NavButton::Post: return QStyle::SP_DialogApplyButton;
    case NavButton::Cancel: return QStyle::SP_DialogCancelButton;
    case NavButton::Refresh: return QStyle::SP_BrowserReload;
    }
    return QStyle::SP_CustomBase;
}

// A row being inserted counts as an open edit too, since it also has to be posted or cancelled.
bool editing(xbase::State s) { return s == xbase::State::Edit || s == xbase::State::Insert; }

} // namespace

// The same string serves as object name and as button text, so changing it also changes what
// findChild() and style sheet selectors match.
const char* navButtonName(NavButton b) {
    switch (b) {
    case NavButton::First: return "First";
    case NavButton::Prior: return "Prior";
    case NavButton::Next: return "Next";
    case NavButton::Last: return "Last";
    case NavButton::Insert: return "Insert";
    case NavButton::Delete: return "Delete";
    case NavButton::Edit: return "Edit";
    case NavButton::Post: return "Post";
    case NavButton::Cancel: return "Cancel";
    case NavButton::Refresh: return "Refresh";
    }
    return "";
}

DbNavigator::DbNavigator(QWidget* parent) : QWidget(parent) {
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    for (NavButton b : kAll) {
        auto* btn = new QToolButton(this);
        btn->setObjectName(QString::fromLatin1(navButtonName(b)));
        btn->setToolTip(QString::fromLatin1(hint(b)));
        btn->setText(QString::fromLatin1(navButtonName(b)));
        btn->setIcon(style()->standardIcon(icon(b)));
        // A press brings the typed-in control no focus-out event, so act() and settle() have to
        // ask for its text through updateRecord().
        btn->setFocusPolicy(Qt::NoFocus);
        btn->setAutoRaise(false);
        // Captures b by value because the loop variable is gone by the time the button is pressed.
        connect(btn, &QToolButton::clicked, this, [this, b] { click(b); });
        lay->addWidget(btn);
        buttons_[b] = btn;
    }
    // With no source set yet this disables the whole row.
    updateButtons();
}

DbNavigator::DbNavigator(const QString& objectName, QWidget* parent) : DbNavigator(parent) {
    setObjectName(objectName);
}

// Accepts null, which leaves the row disabled. Dropping the old connections first also means that
// setting the same source twice does not connect it twice.
void DbNavigator::setDataSource(DataSource* src) {
    if (src_) disconnect(src_, nullptr, this, nullptr);
    src_ = src;
    if (src_) {
        connect(src_, &DataSource::stateChanged, this, &DbNavigator::updateButtons);
        connect(src_, &DataSource::recordChanged, this, &DbNavigator::updateButtons);
        connect(src_, &DataSource::activeChanged, this, &DbNavigator::updateButtons);
        connect(src_, &DataSource::datasetChanged, this, &DbNavigator::updateButtons);
    }
    updateButtons();
}

// Hides the whole row and then shows what is listed, so an empty list leaves nothing visible.
// Enabled flags are untouched, and click() looks at those, not at visibility.
void DbNavigator::setVisibleButtons(std::initializer_list<NavButton> shown) {
    for (auto& [b, btn] : buttons_) btn->setVisible(false);
    for (NavButton b : shown) buttons_[b]->setVisible(true);
}

QToolButton* DbNavigator::button(NavButton b) const { return buttons_.at(b); }

// Without an active source, empty is true and the other flags are false, which disables every
// button. ds is null in that case, so each use of it has to stay behind the test of active.
void DbNavigator::updateButtons() {
    bool active = src_ && src_->isActive();
    Dataset* ds = active ? src_->dataset() : nullptr;
    bool empty = !active || ds->isEmpty();
    bool up = active && !empty && !ds->bof();
    bool down = active && !empty && !ds->eof();
    bool canModify = active && ds->canModify();
    bool inEdit = active && editing(ds->state());
    buttons_[NavButton::First]->setEnabled(up);
    buttons_[NavButton::Prior]->setEnabled(up);
    buttons_[NavButton::Next]->setEnabled(down);
    buttons_[NavButton::Last]->setEnabled(down);
    // Insert stays enabled during an edit because act() settles that edit first.
    buttons_[NavButton::Insert]->setEnabled(canModify);
    buttons_[NavButton::Delete]->setEnabled(canModify && !empty);
    // Not tied to empty: on an empty dataset act() turns Edit into an insert.
    buttons_[NavButton::Edit]->setEnabled(canModify && !inEdit);
    buttons_[NavButton::Post]->setEnabled(canModify && inEdit);
    buttons_[NavButton::Cancel]->setEnabled(canModify && inEdit);
    buttons_[NavButton::Refresh]->setEnabled(active);
}

// A disabled button, a hook returning false and a failed action all end here without clicked()
// being emitted.
void DbNavigator::click(NavButton b) {
    if (!buttons_[b]->isEnabled()) return;
    if (beforeAction && !beforeAction(b)) return;
    if (!act(b)) return;
    // Comes before the signal, so slots of clicked() find the flags as they are after the action.
    updateButtons();
    emit clicked(b);
}

// Closes an open edit so that the caller can leave the row; src_ must be set and active, which
// act() checks. Returns false, with the edit still open, when updateRecord() fails. An exception
// from post() passes through to act().
bool DbNavigator::settle() {
    Dataset* ds = src_->dataset();
    if (!editing(ds->state())) return true;
    // Has to run before modified() is asked, so that text still held by a control is stored before
    // the choice between posting and cancelling.
    if (!src_->updateRecord()) return false;
    if (src_->modified()) ds->post();
    else ds->cancel();
    return true;
}

// Returns true only when the action went through. Exceptions derived from std::exception end here
// as false, so click() needs no handling of its own.
bool DbNavigator::act(NavButton b) {
    if (!src_ || !src_->isActive()) return false;
    Dataset* ds = src_->dataset();
    try {
        switch (b) {
        case NavButton::First:
            if (!settle()) return false;
            ds->first();
            break;
        case NavButton::Prior:
            if (!settle()) return false;
            ds->prior();
            break;
        case NavButton::Next:
            if (!settle()) return false;
            ds->next();
            // Past the last row the last row stays the current one.
            if (ds->eof() && !ds->isEmpty()) ds->last();
            break;
        case NavButton::Last:
            if (!settle()) return false;
            ds->last();
            break;
        case NavButton::Insert:
            if (!settle()) return false;
            ds->insert();
            break;
        case NavButton::Delete:
            // With confirmation switched off the prompt is skipped; otherwise an answer other than
            // Ok abandons the delete.
            if (confirmDelete_ && prompt().okCancel("Delete record?", Answer::Cancel) != Answer::Ok) return false;
            // The row being inserted is not stored yet, so cancelling is the whole delete. It
            // still counts as success, and click() emits clicked(Delete).
            if (ds->state() == xbase::State::Insert) {
                ds->cancel();
                break;
            }
            // Changes to a row about to be deleted are dropped rather than settled, so they cannot
            // be refused by a post.
            if (ds->state() == xbase::State::Edit) ds->cancel();
            ds->deleteRecord();
            break;
        case NavButton::Edit:
            if (ds->isEmpty()) ds->insert();
            else ds->edit();
            break;
        case NavButton::Post:
            // On failure the edit stays open with the user's text in place.
            if (!src_->updateRecord()) return false;
            ds->post();
            break;
        case NavButton::Cancel:
            ds->cancel();
            break;
        case NavButton::Refresh:
            // The open edit is closed before the rows are read again.
            if (!settle()) return false;
            ds->refresh();
            break;
        }
    } catch (const PostRefused&) {
        // Ends the action without showing a message here, unlike the handler below.
        return false;
    } catch (const std::exception& e) {
        prompt().error(e.what());
        return false;
    }
    return true;
}

} // namespace ui
