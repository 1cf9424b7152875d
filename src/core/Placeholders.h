#pragma once
// Stand-ins for the windows the menu commands open before those windows are built. Each is a
// small window whose object name is the class it stands for and which says that the window is
// not built yet. The list of classes that still have one is kept in Placeholders.cpp alone.
#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QLineEdit;
class QPushButton;

namespace core {

// What a command sets on the window it creates before showing it (a caption, a mode). The
// values become dynamic properties of the window; a placeholder lists them.
using WindowSetup = std::vector<std::pair<std::string, std::string>>;

// Class names of the windows that are still placeholders, in menu order.
const std::vector<std::string_view>& PlaceholderClasses();
bool IsPlaceholderClass(std::string_view className);

// A window class built by its subsystem; the program registers it once at start-up.
using WindowFactory = std::function<QWidget*(QWidget* parent)>;
void RegisterWindowClass(std::string className, WindowFactory factory);
bool IsRegisteredWindowClass(std::string_view className);
// The names of the registered classes, in name order.
std::vector<std::string> RegisteredWindowClasses();

// Creates the window of a class: the registered class, else its placeholder. modal chooses a
// dialog placeholder (shown modally by the caller) or a plain window (an MDI child or a
// non-modal window). openFlag, for a single-instance class, is set while the placeholder
// exists. Throws std::logic_error for a class that is neither registered nor a placeholder.
QWidget* CreateWindowOf(std::string_view className, QWidget* parent, bool modal, const WindowSetup& setup = {},
                        bool* openFlag = nullptr);

// The picker of a class (TfrmActive, TfrmActiveI, TfrmActiveV): the registered class, given the
// property "ShowAdd", else its placeholder, which sets current when a key is chosen or added.
QDialog* CreatePickerOf(std::string_view className, const std::string& caption, std::string& current, bool showAdd,
                        QWidget* parent);

// Whether a window created by CreateWindowOf is a placeholder.
bool IsPlaceholder(const QObject* window);
// The class a window stands for: its Qt class, or a placeholder's object name.
std::string WindowClassOf(const QObject* window);

// The stand-in of a dialog or window class.
class TPlaceholderWindow : public QDialog {
    Q_OBJECT
public:
    TPlaceholderWindow(std::string_view className, QWidget* parent, const WindowSetup& setup, bool* openFlag);
    ~TPlaceholderWindow() override;

private:
    bool* openFlag_ = nullptr;
};

// The stand-in of a picker (borrower, investor or vendor): a typed key, OK (mrOk), Add (mrYes,
// shown when the command asks for it) and Cancel (mrCancel). OK and Add set the key as the
// current value.
class TPlaceholderPicker : public QDialog {
    Q_OBJECT
public:
    TPlaceholderPicker(std::string_view className, const std::string& caption, std::string& current, bool showAdd,
                       QWidget* parent);

    // Chooses key as OK would (an empty key is refused: the picker stays open).
    void choose(const std::string& key);
    // Adds key as Add would.
    void add(const std::string& key);
    bool addShown() const;

    QLineEdit* Key = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* AddBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

private:
    void finish(const std::string& key, int result);
    std::string& current_;
};

} // namespace core
