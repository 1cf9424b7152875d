#pragma once
// Connecting a window's handlers to its controls by object name.
//
// A window that builds its controls from tables (the loan window's pages) wires its handlers by
// the controls' names. A name the window does not build, or whose control cannot give the signal
// asked for, would connect nothing without a word; here it is recorded on the window and logged,
// so the test that opens every window fails on it (unwiredNames).
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace ui {

class Wiring {
public:
    using Lookup = std::function<QWidget*(const char* name)>;
    using Handler = std::function<void()>;

    // Controls are looked up by `lookup`, or among the window's children by object name.
    explicit Wiring(QWidget* window, Lookup lookup = {});

    // The handler runs when focus leaves (onExit) or enters (onEnter) the data-aware control.
    void onExit(const char* name, Handler handler);
    void onEnter(const char* name, Handler handler);
    // The handler runs when the button (push button, check box, radio button) is clicked.
    void onClick(const char* name, Handler handler);
    // The lookup combo's choice changed.
    void onChange(const char* name, Handler handler);

    // The control of that name as a T; nullptr, recorded as unwired, when there is none.
    template <class T>
    T* control(const char* name)
    {
        T* typed = qobject_cast<T*>(find(name));
        if (!typed)
            missing(name, "control");
        return typed;
    }

private:
    QWidget* find(const char* name) const;
    void missing(const char* name, const char* what);

    QWidget* window_;
    Lookup lookup_;
};

// The names a Wiring of this window could not connect, as "name (what)".
QStringList unwiredNames(const QWidget* window);

} // namespace ui
