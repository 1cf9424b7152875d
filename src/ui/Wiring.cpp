/*
 * Connects handlers to a window's controls by object name. Each on... method looks the control up
 * through find, casts it to a type that has the wanted signal and connects it with the window as
 * receiver, so the connections end with the window. A name that is not found or has an unsuitable
 * type goes to missing, which logs it and records it on the window, where unwiredNames reads it.
 */
#include "ui/Wiring.h"

#include "ui/DatePicker.h"
#include "ui/DbControls.h"
#include "ui/LookupCombo.h"

#include <QAbstractButton>
#include <QVariant>
#include <QWidget>
#include <QtGlobal>

namespace ui {
namespace {

constexpr const char* kUnwiredProperty = "qvUnwiredNames";

// Connects the focus signal `which` (entered or exited) of whichever data-aware control w is.
template <class Fn>
bool connectFocus(QWidget* w, QWidget* receiver, bool exit, const Fn& handler)
{
    // The first type that matches makes the connection and ends the || chain. A null w fails every
    // cast, so an unknown name and an unsupported control both return false.
    auto wire = [&](auto* control, auto entered, auto exited) {
        if (!control)
            return false;
        QObject::connect(control, exit ? exited : entered, receiver, handler);
        return true;
    };
    return wire(qobject_cast<DbEdit*>(w), &DbEdit::entered, &DbEdit::exited) ||
           wire(qobject_cast<DatePicker*>(w), &DatePicker::entered, &DatePicker::exited) ||
           wire(qobject_cast<DbCheckBox*>(w), &DbCheckBox::entered, &DbCheckBox::exited) ||
           wire(qobject_cast<DbComboBox*>(w), &DbComboBox::entered, &DbComboBox::exited) ||
           wire(qobject_cast<LookupCombo*>(w), &LookupCombo::entered, &LookupCombo::exited) ||
           wire(qobject_cast<DbMemo*>(w), &DbMemo::entered, &DbMemo::exited);
}

} // namespace

Wiring::Wiring(QWidget* window, Lookup lookup) : window_(window), lookup_(std::move(lookup)) {}

QWidget* Wiring::find(const char* name) const
{
    // A given lookup replaces the search entirely; when it returns null, the window's children are
    // not tried.
    if (lookup_)
        return lookup_(name);
    return window_->findChild<QWidget*>(QString::fromLatin1(name));
}

void Wiring::missing(const char* name, const char* what)
{
    // The list lives in a property of the window, so it outlasts this object and collects entries
    // from several of them. An entry reads like "edtName (exit)".
    QStringList names = window_->property(kUnwiredProperty).toStringList();
    const QString entry = QStringLiteral("%1 (%2)").arg(QString::fromLatin1(name), QString::fromLatin1(what));
    names.append(entry);
    window_->setProperty(kUnwiredProperty, names);
    qCritical("%s: a handler is wired to %s, which the window does not have", qPrintable(window_->objectName()),
              qPrintable(entry));
}

void Wiring::onExit(const char* name, Handler handler)
{
    if (!connectFocus(find(name), window_, true, handler))
        missing(name, "exit");
}

void Wiring::onEnter(const char* name, Handler handler)
{
    if (!connectFocus(find(name), window_, false, handler))
        missing(name, "enter");
}

void Wiring::onClick(const char* name, Handler handler)
{
    // Wiring the same button again adds a second handler, and both run.
    if (auto* b = qobject_cast<QAbstractButton*>(find(name)))
        QObject::connect(b, &QAbstractButton::clicked, window_, handler);
    else
        missing(name, "click");
}

void Wiring::onChange(const char* name, Handler handler)
{
    // Only a LookupCombo qualifies; other controls are reported as missing.
    if (auto* l = qobject_cast<LookupCombo*>(find(name)))
        QObject::connect(l, &LookupCombo::changed, window_, handler);
    else
        missing(name, "change");
}

QStringList unwiredNames(const QWidget* window)
{
    return window->property(kUnwiredProperty).toStringList();
}

} // namespace ui
