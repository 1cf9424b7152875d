/*
 * Turns window class names into windows. CreateWindowOf and CreatePickerOf look the name up in one
 * shared map of factories, fall back to a placeholder when the name is on the placeholder list,
 * and throw otherwise. RegisterWindowClass adds to the same map, so a subsystem has to register
 * before its window is asked for. Placeholders carry a marker property by which IsPlaceholder and
 * WindowClassOf tell them from real windows. While the placeholder list is empty, an unregistered
 * name always throws.
 */
#include "core/Placeholders.h"

#include "core/BackupForm.h"
#include "core/Index.h"
#include "core/Setup.h"
#include "core/MakeNews.h"
#include "core/AccountForms.h"
#include "core/Reset.h"
#include "core/ReporterForm.h"
#include "core/Tasks.h"

#include "ui/Text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace core {

namespace {

// The windows that the commands open and that are not built yet. A window leaves this list in
// the change that builds it (and registers its class).
const std::vector<std::string_view> kPlaceholderClasses = {
};

// A function-local static is built on the first call, so a registration made early in start-up
// finds the map ready. std::less<> lets find take a string_view without building a std::string.
// TfrmTasks is created with no parent whatever the caller passes, so the caller cannot count on
// the parent to delete it.
std::map<std::string, WindowFactory, std::less<>>& factories()
{
    // The core's own windows are known from the start; the subsystems register theirs.
    static std::map<std::string, WindowFactory, std::less<>> f = {
        {"TIndexDlg", [](QWidget* parent) -> QWidget* { return new TIndexDlg(parent); }},
        {"TFrmSetup", [](QWidget* parent) -> QWidget* { return new TFrmSetup(parent); }},
        {"TfrmBackup", [](QWidget* parent) -> QWidget* { return new TfrmBackup(parent); }},
        {"TfrmMakeNews", [](QWidget* parent) -> QWidget* { return new TfrmMakeNews(parent); }},
        {"TfrmChangeAcct", [](QWidget* parent) -> QWidget* { return new TfrmChangeAcct(parent); }},
        {"TfrmDeleteAcct", [](QWidget* parent) -> QWidget* { return new TfrmDeleteAcct(parent); }},
        {"TfrmReset", [](QWidget* parent) -> QWidget* { return new TfrmReset(parent); }},
        {"TfrmReporter", [](QWidget* parent) -> QWidget* { return new TfrmReporter(parent); }},
        {"TfrmAuditRpt", [](QWidget* parent) -> QWidget* { return new TfrmAuditRpt(parent); }},
        {"TfrmTasks", [](QWidget*) -> QWidget* { return new TfrmTasks(nullptr); }},
    };
    return f;
}

// Both placeholder constructors set this dynamic property to true, and IsPlaceholder reads it
// back.
const char* const kPlaceholderProperty = "qvPlaceholder";

QString Q(std::string_view s)
{
    return ui::toQ(s);
}

// Every value arrives as a QString. Where the class declares a property of that name, Qt converts
// the text and calls its setter; otherwise the value is kept as a dynamic property.
void applySetup(QWidget& w, const WindowSetup& setup)
{
    for (const auto& [name, value] : setup)
        w.setProperty(name.c_str(), Q(value));
}

QString notBuiltText(std::string_view className)
{
    return QStringLiteral("The window %1 is not built yet.").arg(Q(className));
}

} // namespace

const std::vector<std::string_view>& PlaceholderClasses()
{
    return kPlaceholderClasses;
}

bool IsPlaceholderClass(std::string_view className)
{
    return std::find(kPlaceholderClasses.begin(), kPlaceholderClasses.end(), className) != kPlaceholderClasses.end();
}

void RegisterWindowClass(std::string className, WindowFactory factory)
{
    // Assigning through operator[] means a later registration under the same name replaces the
    // earlier one, including a window listed in factories().
    factories()[std::move(className)] = std::move(factory);
}

bool IsRegisteredWindowClass(std::string_view className)
{
    return factories().find(className) != factories().end();
}

std::vector<std::string> RegisteredWindowClasses()
{
    std::vector<std::string> names;
    for (const auto& [name, factory] : factories())
        names.push_back(name);
    return names;
}

// modal and openFlag affect the placeholder only; a registered class gets just its parent and the
// setup.
QWidget* CreateWindowOf(std::string_view className, QWidget* parent, bool modal, const WindowSetup& setup, bool* openFlag)
{
    const auto it = factories().find(className);
    if (it != factories().end()) {
        QWidget* w = it->second(parent);
        // Applied after the factory has returned, so the window's constructor cannot read these
        // values yet.
        applySetup(*w, setup);
        return w;
    }
    if (!IsPlaceholderClass(className))
        throw std::logic_error("no window class " + std::string(className));
    auto* w = new TPlaceholderWindow(className, parent, setup, openFlag);
    // Replaces the dialog flags a QDialog starts with. setWindowFlags hides a visible widget, so
    // this belongs before the caller shows it.
    if (!modal)
        w->setWindowFlags(Qt::Window);
    return w;
}

// caption and current reach the placeholder only; a registered picker is given its parent and the
// ShowAdd property.
QDialog* CreatePickerOf(std::string_view className, const std::string& caption, std::string& current, bool showAdd,
                        QWidget* parent)
{
    const auto it = factories().find(className);
    if (it != factories().end()) {
        QWidget* w = it->second(parent);
        w->setProperty("ShowAdd", showAdd);
        auto* dialog = qobject_cast<QDialog*>(w);
        if (!dialog) {
            // The caller never receives this widget, so it is deleted here before the throw.
            delete w;
            throw std::logic_error("picker " + std::string(className) + " is not a dialog");
        }
        return dialog;
    }
    if (!IsPlaceholderClass(className))
        throw std::logic_error("no picker class " + std::string(className));
    return new TPlaceholderPicker(className, caption, current, showAdd, parent);
}

bool IsPlaceholder(const QObject* window)
{
    return window && window->property(kPlaceholderProperty).toBool();
}

std::string WindowClassOf(const QObject* window)
{
    if (!window)
        return {};
    if (IsPlaceholder(window))
        return window->objectName().toStdString();
    // A window of a class described as data names its class itself.
    const QVariant described = window->property("qvWindowClass");
    if (described.isValid())
        return described.toString().toStdString();
    return window->metaObject()->className();
}

TPlaceholderWindow::TPlaceholderWindow(std::string_view className, QWidget* parent, const WindowSetup& setup,
                                       bool* openFlag)
    : QDialog(parent), openFlag_(openFlag)
{
    setObjectName(Q(className));
    setProperty(kPlaceholderProperty, true);
    // Closing only hides the window; whoever owns it must delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(Q(className));
    applySetup(*this, setup);
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(notBuiltText(className), this);
    text->setObjectName(QStringLiteral("lblNotBuilt"));
    layout->addWidget(text);
    for (const auto& [name, value] : setup) {
        auto* line = new QLabel(Q(name) + QStringLiteral(": ") + Q(value), this);
        layout->addWidget(line);
    }
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("CloseBtn"));
    connect(closeBtn, &QPushButton::clicked, this, [this] {
        if (isModal())
            done(2);  // mrCancel
        else if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
            frame->close();  // inside the main window, the frame goes with it
        else
            close();
    });
    layout->addWidget(closeBtn);
    // The flag follows the object's lifetime, not its visibility: it stays true after a close
    // until the destructor clears it. The bool must therefore outlive the window.
    if (openFlag_)
        *openFlag_ = true;
}

TPlaceholderWindow::~TPlaceholderWindow()
{
    if (openFlag_)
        *openFlag_ = false;
}

// Keeps a reference to current, so the caller's string must outlive the picker.
TPlaceholderPicker::TPlaceholderPicker(std::string_view className, const std::string& caption, std::string& current,
                                       bool showAdd, QWidget* parent)
    : QDialog(parent), current_(current)
{
    setObjectName(Q(className));
    setProperty(kPlaceholderProperty, true);
    setWindowTitle(Q(caption));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(notBuiltText(className) + QStringLiteral(" Type the key to choose:"), this);
    text->setObjectName(QStringLiteral("lblNotBuilt"));
    layout->addWidget(text);
    Key = new QLineEdit(this);
    Key->setObjectName(QStringLiteral("edtKey"));
    Key->setText(Q(current));
    layout->addWidget(Key);
    auto* buttons = new QHBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setObjectName(QStringLiteral("btnSelect"));
    OKBtn->setDefault(true);
    AddBtn = new QPushButton(QStringLiteral("&Add"), this);
    AddBtn->setObjectName(QStringLiteral("AddBtn"));
    AddBtn->setVisible(showAdd);
    // isVisible() would be false until the picker itself is on screen, so the choice is recorded
    // separately for addShown.
    AddBtn->setProperty("qvShown", showAdd);
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(OKBtn);
    buttons->addWidget(AddBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    // Trimming turns a key of blanks into an empty one, which finish refuses.
    connect(OKBtn, &QPushButton::clicked, this, [this] { choose(ui::fromQ(Key->text().trimmed())); });
    connect(AddBtn, &QPushButton::clicked, this, [this] { add(ui::fromQ(Key->text().trimmed())); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });  // mrCancel
}

bool TPlaceholderPicker::addShown() const
{
    return AddBtn->property("qvShown").toBool();
}

void TPlaceholderPicker::choose(const std::string& key)
{
    finish(key, 1);  // mrOk
}

void TPlaceholderPicker::add(const std::string& key)
{
    // This method is public and can be called without the button, so a picker opened without Add
    // has to ignore it here.
    if (addShown())
        finish(key, 6);  // mrYes
}

// Common end of choose and add. The key is stored before done() ends the dialog, so the caller
// finds it in place when the modal call returns: add("A12") leaves "A12" in current with result 6.
// Cancel does not come through here and leaves current as it was.
void TPlaceholderPicker::finish(const std::string& key, int result)
{
    if (key.empty())
        return;
    current_ = key;
    done(result);
}

} // namespace core
