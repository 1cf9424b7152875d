/*
 * Decides how windows close, activate and show progress. In a modal window, button clicks and
 * result changes end in done, mostly through zero-delay timers, so that the other click handlers
 * finish first; result_ and vetoed_ carry their decisions to the timer. Esc in a dialog or an MDI
 * child first goes to cancelPendingEdits and closes the window only when nothing was pending. MDI
 * children also keep an external open flag and their activation state up to date. The remaining
 * helpers drive progress bars, status panels, tab pages and input prompts.
 */
#include "ui/Window.h"
#include "ui/DataSource.h"
#include "ui/Prompt.h"
#include "ui/Text.h"
#include "xbase/Transaction.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>

namespace ui {

// ---------------------------------------------------------------- ModalWindow

ModalWindow::ModalWindow(QWidget* parent) : QDialog(parent) {}

// Clears the other buttons first so that two never claim Enter; with null, no button is left
// marked as default.
void ModalWindow::setDefaultButton(QPushButton* b) {
    for (QPushButton* other : findChildren<QPushButton*>()) other->setDefault(false);
    if (b) {
        b->setAutoDefault(true);
        b->setDefault(true);
    }
}

namespace {
// The property that marks a button given its own modal result.
const char* const kButtonResultProperty = "qvButtonResult";

// The rows of the window's data sources that are being edited or inserted.
std::vector<xbase::Table*> pendingEdits(QWidget* window) {
    std::vector<xbase::Table*> tables;
    for (DataSource* src : window->findChildren<DataSource*>()) {
        xbase::Table* t = src->table();
        // Several data sources may share one table, which must be committed and cancelled only
        // once.
        if (!t || std::find(tables.begin(), tables.end(), t) != tables.end()) continue;
        const xbase::State st = src->state();
        if (st == xbase::State::Edit || st == xbase::State::Insert) tables.push_back(t);
    }
    return tables;
}
} // namespace

bool cancelPendingEdits(QWidget* window) {
    const std::vector<xbase::Table*> tables = pendingEdits(window);
    if (tables.empty()) return false;
    bool changed = false;
    // The call stands to the left of || so that it runs for every table, even after one has
    // reported a change.
    for (xbase::Table* t : tables) changed = DataSource::commitControlsOf(*t) || changed;
    // With No as the default answer, a hasty Enter keeps the edit. Returning true tells the Esc
    // handlers that the key is used up, so the window stays open.
    if (changed && prompt().yesNo("Cancel the changes made to this record?", Answer::No) != Answer::Yes)
        return true;
    for (xbase::Table* t : tables) {
        try {
            // The list was made before the commit and the question, so the state is read again; an
            // edit may have ended meanwhile. A failing cancel is reported and the remaining tables
            // still get their turn.
            if (t->state() == xbase::State::Edit || t->state() == xbase::State::Insert) t->cancel();
        } catch (const std::exception& e) {
            prompt().error(e.what());
        }
    }
    return true;
}

void ModalWindow::setCancelButton(QPushButton* b) {
    if (cancel_ == b) return;
    cancel_ = b;
    if (!b) return;
    // A cancel button closes the window with mrCancel once its own handlers ran, unless it has
    // a result of its own, one of them vetoed (mrNone) or already closed the window.
    connect(b, &QPushButton::clicked, this, [this, b] {
        // Tested at click time, so setButtonResult may be called before or after setCancelButton.
        if (b->property(kButtonResultProperty).isValid()) return;
        // Remembered so the timer can tell whether a handler chose a result. If it was mrNone and
        // a handler called setModalResult(mrOk), result_ is now 1 and mrCancel is not applied.
        const int before = result_;
        QTimer::singleShot(0, this, [this, b, before] {
            // The connection of an earlier cancel button stays in place; this test makes it do
            // nothing once another button has taken over.
            if (cancel_ != b) return;
            bool vetoed = vetoed_;
            vetoed_ = false;
            if (!vetoed && isVisible() && result_ == before) done(mrCancel);
        });
    });
}

void ModalWindow::setButtonResult(QPushButton* b, int r) {
    b->setProperty(kButtonResultProperty, r);
    connect(b, &QPushButton::clicked, this, [this, r] {
        // The button's own handlers may run before or after this one; the window closes once
        // they all ran, unless one of them set the result back to mrNone.
        QTimer::singleShot(0, this, [this, r] {
            // The veto is used up here, so it holds for this click and the next one can close the
            // window.
            bool vetoed = vetoed_;
            vetoed_ = false;
            if (!vetoed && isVisible()) done(r);
        });
    });
}

// Stores the result now and closes later. A later call overrides an earlier one: after mrYes and
// then mrNo, the first timer finds 7 instead of 6 and leaves the closing to the second. With
// mrNone nothing is scheduled, and the veto stops a pending button close.
void ModalWindow::setModalResult(int r) {
    result_ = r;
    if (r == mrNone) {
        vetoed_ = true;
        return;
    }
    QTimer::singleShot(0, this, [this, r] {
        if (isVisible() && result_ == r) done(r);
    });
}

int ModalWindow::showModal() {
    // Clears what an earlier showing left behind; a result set before this call is therefore lost.
    result_ = mrNone;
    vetoed_ = false;
    exec();
    return result_;
}

void ModalWindow::done(int r) {
    // QDialog::done emits signals, and a slot that calls done again must not close the window a
    // second time.
    if (closing_) return;
    // A refusal also clears the result, so the window stays open as if none had been chosen.
    if (!canClose()) {
        result_ = mrNone;
        return;
    }
    closing_ = true;
    // A closed window never reports mrNone; that value becomes mrCancel.
    result_ = r == mrNone ? mrCancel : r;
    QDialog::done(result_);
    closing_ = false;
}

// QDialog's close event calls reject, so closing from the title bar also passes through canClose.
void ModalWindow::reject() { done(mrCancel); }

void ModalWindow::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        // Esc first ends a pending edit; with none it does what the cancel button does.
        e->accept();
        if (cancelPendingEdits(this)) return;
        if (cancel_) {
            // A hidden or disabled cancel button swallows Esc and the window stays open. Otherwise
            // click runs the button's own handlers, which may still veto.
            if (cancel_->isVisible() && cancel_->isEnabled()) cancel_->click();
            return;
        }
        done(mrCancel);
        return;
    }
    QDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------- MdiChild

MdiChild::MdiChild(QWidget* parent) : QWidget(parent) {}

// Covers a window destroyed without a close event; after an accepted close openFlag_ is already
// null.
MdiChild::~MdiChild() {
    if (openFlag_) *openFlag_ = false;
}

// Only the pointer is kept, so the flag must outlive the window or its closing.
void MdiChild::setOpenFlag(bool* flag) {
    openFlag_ = flag;
    if (openFlag_) *openFlag_ = true;
}

QMdiSubWindow* MdiChild::subWindow() const {
    for (QWidget* p = parentWidget(); p; p = p->parentWidget())
        if (auto* s = qobject_cast<QMdiSubWindow*>(p)) return s;
    return nullptr;
}

void MdiChild::bringForward() {
    QMdiSubWindow* s = subWindow();
    if (!s) {
        raise();
        activateWindow();
        return;
    }
    if (s->isMinimized()) s->showNormal();
    if (QMdiArea* area = s->mdiArea()) area->setActiveSubWindow(s);
    s->raise();
}

void MdiChild::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        // Esc first ends a pending edit; with none it closes the window as its Close button does.
        e->accept();
        if (cancelPendingEdits(this)) return;
        // The subwindow closes its widget first, so closeEvent and canClose still decide, and the
        // frame goes along with the child.
        if (QMdiSubWindow* s = subWindow())
            s->close();
        else
            close();
        return;
    }
    QWidget::keyPressEvent(e);
}

void MdiChild::closeEvent(QCloseEvent* e) {
    if (!canClose()) {
        e->ignore();
        return;
    }
    if (openFlag_) {
        *openFlag_ = false;
        // Forgotten at once, because the destructor may run later, when a new window could already
        // have set the same flag.
        openFlag_ = nullptr;
    }
    e->accept();
}

// May be called repeatedly: until an area is found nothing is connected, and after that further
// calls return at once.
void MdiChild::hookActivation(const std::function<void()>& activated, OutsideArea outsideArea) {
    if (activationHooked_) return;
    QMdiSubWindow* sub = subWindow();
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (!area) {
        if (outsideArea == OutsideArea::ActivatedOnce && !activeChild_) {
            activeChild_ = true;
            activated();
        }
        return;
    }
    activationHooked_ = true;
    connect(area, &QMdiArea::subWindowActivated, this, [this, activated](QMdiSubWindow* w) {
        // Null means that no child is active, for example while a dialog has the focus. Since
        // activeChild_ survives it, the sequence self, null, self runs activated once, while self,
        // other, self runs it twice.
        if (!w) return;
        if (w != subWindow()) {
            activeChild_ = false;
        } else if (!activeChild_) {
            activeChild_ = true;
            activated();
        }
    });
    // The signal for the current activation came before the connection, so it is made up for here.
    if (area->activeSubWindow() == sub) {
        activeChild_ = true;
        activated();
    }
}

QMdiSubWindow* addMdiChild(QMdiArea* area, MdiChild* child) {
    QMdiSubWindow* s = area->addSubWindow(child);
    s->setAttribute(Qt::WA_DeleteOnClose);
    // The name is taken now, so the child must be named before it is added: "Orders" gives
    // "OrdersWindow".
    s->setObjectName(child->objectName() + QStringLiteral("Window"));
    child->show();
    s->show();
    area->setActiveSubWindow(s);
    return s;
}

namespace {

// The visible, enabled button of window whose caption's mnemonic is key.
QAbstractButton* mnemonicButton(QWidget* window, int key) {
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || !b->isEnabled()) continue;
        const QString text = b->text();
        for (qsizetype i = text.indexOf(QLatin1Char('&')); i >= 0 && i + 1 < text.size();
             i = text.indexOf(QLatin1Char('&'), i + 2)) {
            const QChar c = text.at(i + 1);
            // A doubled ampersand is a literal one, and the loop steps over both characters: "R&&D
            // &Save" has the mnemonic S. Only the first real mnemonic of a caption counts.
            if (c == QLatin1Char('&')) continue;
            if (QKeySequence(c.toUpper().unicode())[0].key() == key) return b;
            break;
        }
    }
    return nullptr;
}

// Watches the whole application for ShortcutOverride, which Qt sends before it tries shortcuts;
// accepting it keeps the key from the menus. The area owns the object, so the filter ends with it.
class ChildMnemonics : public QObject {
public:
    explicit ChildMnemonics(QMdiArea* area) : QObject(area), area_(area) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::ShortcutOverride || !area_) return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        if (ke->modifiers() != Qt::AltModifier) return false;
        const int key = ke->key();
        if (!((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))) return false;
        auto* w = qobject_cast<QWidget*>(o);
        QMdiSubWindow* sub = area_->activeSubWindow();
        // Keys typed outside the active child, such as in a dialog, keep their usual meaning.
        if (!w || !sub || !sub->widget() || (w != sub && !sub->isAncestorOf(w))) return false;
        QAbstractButton* b = mnemonicButton(sub->widget(), key);
        if (!b) return false;
        // The key is the child's now; the button is pressed once the key's delivery is over.
        e->accept();
        QPointer<QAbstractButton> button(b);
        QTimer::singleShot(0, b, [button] {
            // The button may have been hidden or disabled since the key arrived.
            if (button && button->isVisible() && button->isEnabled()) {
                // click alone does not move the focus. Moving it first lets the field being left
                // run its focus-out handling before the button's handlers.
                button->setFocus(Qt::ShortcutFocusReason);
                button->click();
            }
        });
        return true;
    }

private:
    QPointer<QMdiArea> area_;
};

} // namespace

void installChildMnemonics(QMdiArea* area) {
    if (area) new ChildMnemonics(area);
}

// Visibility is tested because a closed window may stay listed until its deferred deletion.
bool closeAllMdiChildren(QMdiArea* area) {
    area->closeAllSubWindows();
    for (QMdiSubWindow* s : area->subWindowList())
        if (s->isVisible()) return false;
    return true;
}

// ---------------------------------------------------------------- helpers

BusyCursor::BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
// Qt stacks override cursors, so nested objects each undo just their own.
BusyCursor::~BusyCursor() { QApplication::restoreOverrideCursor(); }

void processEvents()
{
    // Inside a transaction only repaints and timers run: a click then would start another action
    // whose writes would join the transaction that is being written.
    if (xbase::Transaction::active())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    else
        QCoreApplication::processEvents();
}

Progress::Progress(QProgressBar* bar, int maximum) : bar_(bar) {
    // A negative maximum, the default, leaves the bar's range and value alone.
    if (bar_ && maximum >= 0) {
        bar_->setRange(0, maximum);
        bar_->setValue(0);
    }
}

void Progress::setMaximum(int maximum) {
    if (!bar_) return;
    bar_->setRange(0, maximum);
    bar_->setValue(0);
    processEvents();
}

void Progress::setPosition(int position) {
    // QProgressBar ignores values beyond its range, so they are capped: at 8 of 10, a step of 5
    // ends at 10. Events run even without a bar, and they may destroy it, hence the test on each
    // call.
    if (bar_) bar_->setValue(std::min(position, bar_->maximum()));
    processEvents();
}

void Progress::step(int by) {
    if (bar_) bar_->setValue(std::min(bar_->value() + by, bar_->maximum()));
    processEvents();
}

void Progress::reset() {
    if (bar_) bar_->setValue(0);
}

int Progress::position() const { return bar_ ? bar_->value() : 0; }

StatusPanels::StatusPanels(QStatusBar* bar, const std::vector<int>& widths) {
    for (std::size_t i = 0; i < widths.size(); ++i) {
        auto* l = new QLabel(bar);
        l->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // A negative width gives the panel stretch 1, so several such panels share the free space.
        if (widths[i] >= 0) {
            l->setFixedWidth(widths[i]);
            bar->addWidget(l, 0);
        } else {
            bar->addWidget(l, 1);
        }
        panels_.emplace_back(l);
    }
}

void StatusPanels::setText(int i, std::string_view text) {
    if (QLabel* l = panel(i)) l->setText(toQ(text));
}

std::string StatusPanels::text(int i) const {
    QLabel* l = panel(i);
    return l ? fromQ(l->text()) : std::string();
}

// Null for an index out of range or a label already destroyed with its bar; setText and text rely
// on that.
QLabel* StatusPanels::panel(int i) const {
    if (i < 0 || i >= count()) return nullptr;
    return panels_[static_cast<std::size_t>(i)];
}

// ---------------------------------------------------------------- PageControl

PageControl::PageControl(QWidget* parent) : QTabWidget(parent) {}

PageControl::PageControl(const QString& objectName, QWidget* parent) : PageControl(parent) {
    setObjectName(objectName);
}

QWidget* PageControl::addPage(const QString& objectName, const QString& caption) {
    auto* p = new QWidget;
    p->setObjectName(objectName);
    addTab(p, caption);
    return p;
}

QWidget* PageControl::page(const QString& objectName) const {
    for (int i = 0; i < count(); ++i)
        if (widget(i)->objectName() == objectName) return widget(i);
    return nullptr;
}

void PageControl::setActivePage(QWidget* p) {
    int i = indexOf(p);
    // A hidden page, or a widget that is not a page here, leaves the current page as it is.
    if (i >= 0 && isTabVisible(i)) setCurrentIndex(i);
}

void PageControl::setPageVisible(QWidget* p, bool visible) {
    int i = indexOf(p);
    if (i >= 0) setTabVisible(i, visible);
}

bool PageControl::pageVisible(QWidget* p) const {
    int i = indexOf(p);
    return i >= 0 && isTabVisible(i);
}

// ---------------------------------------------------------------- input

std::string inputBox(const std::string& caption, const std::string& text, const std::string& defaultText) {
    auto r = prompt().input(caption, text, defaultText);
    return r ? *r : defaultText;
}

bool inputQuery(const std::string& caption, const std::string& text, std::string& value, bool password) {
    auto r = prompt().input(caption, text, value, password);
    // On cancel, value keeps what the caller put in.
    if (!r) return false;
    value = *r;
    return true;
}

void setTabOrder(std::initializer_list<QWidget*> widgets) {
    QWidget* prev = nullptr;
    for (QWidget* w : widgets) {
        // Links neighbours in pairs, so A, B, C sets A to B and then B to C.
        if (prev) QWidget::setTabOrder(prev, w);
        prev = w;
    }
}

} // namespace ui
