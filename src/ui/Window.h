#pragma once
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class QLabel;
class QProgressBar;
class QStatusBar;

// The window kit: the base classes of the program's dialogs and MDI children and the small
// helpers every window uses.
namespace ui {

// The results a modal window closes with.
enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };

// Cancels the pending edit or insert of every data source of window, asking first when a row
// or a control holds changes. False when nothing was pending (true also when the user chose to
// keep the changes).
bool cancelPendingEdits(QWidget* window);

// A dialog shown modally. Enter presses the default button, Esc ends a pending edit or else
// presses the cancel button (closing with mrCancel when there is none); a cancel button without
// a result of its own closes the window with mrCancel after its handlers ran; closing from the title bar gives mrCancel. A button given a
// result closes the window with it after its own click handlers ran, unless one of them set the
// result back to mrNone.
class ModalWindow : public QDialog {
    Q_OBJECT
public:
    explicit ModalWindow(QWidget* parent = nullptr);

    void setDefaultButton(QPushButton* b);
    void setCancelButton(QPushButton* b);
    QPushButton* cancelButton() const { return cancel_; }
    void setButtonResult(QPushButton* b, int result);

    // Shows the window modally; the result it closed with.
    int showModal();
    int modalResult() const { return result_; }
    // A result other than mrNone closes the window (once the running handler returns).
    void setModalResult(int r);

    void done(int r) override;
    void reject() override;

protected:
    // Asked before the window closes; false keeps it open.
    virtual bool canClose() { return true; }
    void keyPressEvent(QKeyEvent* e) override;

private:
    QPointer<QPushButton> cancel_;
    int result_ = mrNone;
    bool closing_ = false;
    bool vetoed_ = false;
};

// A child window of the main window's MDI area.
class MdiChild : public QWidget {
    Q_OBJECT
public:
    explicit MdiChild(QWidget* parent = nullptr);
    ~MdiChild() override;

    // The data module's flag of a single-instance window: set now, cleared when it closes.
    void setOpenFlag(bool* flag);
    QMdiSubWindow* subWindow() const;
    // Restores a minimized window and makes it the active one.
    void bringForward();

    // How hookActivation treats a window shown outside an MDI area.
    enum class OutsideArea { Ignored, ActivatedOnce };

protected:
    // Asked before the window closes; false keeps it open.
    virtual bool canClose() { return true; }
    void closeEvent(QCloseEvent* e) override;
    // Esc cancels a pending edit (asking when fields changed), else closes the window.
    void keyPressEvent(QKeyEvent* e) override;

    // What a window that refreshes itself on activation does when it is shown: activated runs
    // each time the window becomes the active child of its MDI area (and at once when it
    // already is); another child's activation ends the window's, while no child at all (the
    // focus lent to a dialog or another program) changes nothing. Until the window stands in an
    // MDI area nothing is hooked; with OutsideArea::ActivatedOnce it then counts as activated,
    // once, when shown.
    void hookActivation(const std::function<void()>& activated, OutsideArea outsideArea = OutsideArea::Ignored);

private:
    bool* openFlag_ = nullptr;
    bool activationHooked_ = false;
    bool activeChild_ = false;
};

// Puts child into area as a window that is freed when it closes, and shows it.
QMdiSubWindow* addMdiChild(QMdiArea* area, MdiChild* child);

// The open child of type T, or nullptr.
template <class T>
T* findMdiChild(QMdiArea* area) {
    for (QMdiSubWindow* w : area->subWindowList())
        if (T* c = qobject_cast<T*>(w->widget())) return c;
    return nullptr;
}

// A single-instance child: the open one is brought forward, else make() creates one, which is
// added and shown.
template <class T, class Make>
T* openSingleMdiChild(QMdiArea* area, Make make) {
    if (T* open = findMdiChild<T>(area)) {
        open->bringForward();
        return open;
    }
    T* c = make();
    addMdiChild(area, c);
    return c;
}

// Alt+letter of a button in the active child window presses that button, before the main
// window's menus see the key (Alt+C of "&Close" closes the child rather than open a menu).
void installChildMnemonics(QMdiArea* area);

// Closes every child; false when one refused to close.
bool closeAllMdiChildren(QMdiArea* area);

// The hourglass while it lives.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Lets waiting events run (repaints, timers, clicks) in the middle of a long loop; the window
// running the loop disables what must not start meanwhile. Inside a table transaction clicks and
// keys wait until it has ended.
void processEvents();

// A progress bar driven by a loop: each step moves it and lets the event loop run, so the
// window repaints between rows.
class Progress {
public:
    explicit Progress(QProgressBar* bar, int maximum = -1);
    void setMaximum(int maximum);
    void setPosition(int position);
    void step(int by = 1);
    void reset();
    int position() const;

private:
    QPointer<QProgressBar> bar_;
};

// Status bar panels of fixed widths, left to right; a width of -1 takes the rest.
class StatusPanels {
public:
    StatusPanels() = default;
    StatusPanels(QStatusBar* bar, const std::vector<int>& widths);
    void setText(int panel, std::string_view text);
    std::string text(int panel) const;
    QLabel* panel(int panel) const;
    int count() const { return static_cast<int>(panels_.size()); }

private:
    std::vector<QPointer<QLabel>> panels_;
};

// Tab pages, each a plain widget named as the program names it.
class PageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit PageControl(QWidget* parent = nullptr);
    PageControl(const QString& objectName, QWidget* parent);

    QWidget* addPage(const QString& objectName, const QString& caption);
    QWidget* page(const QString& objectName) const;
    void setActivePage(QWidget* page);
    QWidget* activePage() const { return currentWidget(); }
    void setPageVisible(QWidget* page, bool visible);
    bool pageVisible(QWidget* page) const;
};

// A line of text asked for; the default comes back when the user cancels.
std::string inputBox(const std::string& caption, const std::string& prompt, const std::string& defaultText);
// The same, telling whether the user confirmed; value holds the initial and the typed text.
bool inputQuery(const std::string& caption, const std::string& prompt, std::string& value, bool password = false);

// Tab moves through the widgets in this order.
void setTabOrder(std::initializer_list<QWidget*> widgets);

} // namespace ui
