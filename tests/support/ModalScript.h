#pragma once
// Drives the modal windows that a test's code opens: each step waits for the next modal window
// of its type and acts on it from within that window's own event loop (types into it, clicks
// its buttons). A modal window that no step expects is closed after a few seconds and fails
// the test, so nothing waits for ever. A modal window that opens while a transaction is open
// fails the test.
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <string>
#include <typeinfo>

namespace qvtest {

class ModalScript {
public:
    ModalScript();
    ~ModalScript();  // steps that never ran fail the test
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    template <class W>
    ModalScript& on(std::function<void(W&)> step)
    {
        steps_.push_back({[](QWidget* w) { return qobject_cast<W*>(w) != nullptr; },
                          [step](QWidget* w) { step(*qobject_cast<W*>(w)); }, typeid(W).name()});
        return *this;
    }

    std::size_t pending() const { return steps_.size(); }

private:
    struct Step {
        std::function<bool(QWidget*)> matches;
        std::function<void(QWidget*)> run;
        std::string type;
    };
    void tick();
    void waitOn(QWidget* w, const char* expected);

    std::deque<Step> steps_;
    QTimer timer_;
    bool settling_ = false;
    QPointer<QWidget> waitingOn_;
    QPointer<QWidget> reportedInTransaction_;
    int waitedTicks_ = 0;
};

} // namespace qvtest
