#include "support/ModalScript.h"

#include "xbase/Transaction.h"

#include <QApplication>
#include <QDialog>

#include <gtest/gtest.h>

namespace qvtest {

namespace {
constexpr int kTickMs = 5;
constexpr int kPatienceTicks = 5000 / kTickMs;
} // namespace

ModalScript::ModalScript()
{
    timer_.setInterval(kTickMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    timer_.start();
}

ModalScript::~ModalScript()
{
    timer_.stop();
    for (const Step& s : steps_)
        ADD_FAILURE() << "no modal window of type " << s.type << " came";
}

void ModalScript::waitOn(QWidget* w, const char* expected)
{
    if (waitingOn_ != w) {
        waitingOn_ = w;
        waitedTicks_ = 0;
    }
    if (++waitedTicks_ <= kPatienceTicks)
        return;
    waitedTicks_ = 0;
    if (expected)
        ADD_FAILURE() << "the modal window " << w->objectName().toStdString()
                      << " came where a window of type " << expected << " was expected";
    else
        ADD_FAILURE() << "the modal window " << w->objectName().toStdString() << " came unexpected";
    if (auto* d = qobject_cast<QDialog*>(w))
        d->reject();
}

void ModalScript::tick()
{
    if (settling_)
        return;
    QWidget* w = QApplication::activeModalWidget();
    if (!w || !w->isVisible())
        return;
    // A window that waits for the user never opens inside a transaction: the transaction would
    // hold its tables' locks for as long as the user looks.
    if (xbase::Transaction::active() && reportedInTransaction_ != w) {
        reportedInTransaction_ = w;
        ADD_FAILURE() << "the modal window " << w->objectName().toStdString() << " opened while a transaction is open";
    }
    if (steps_.empty() || !steps_.front().matches(w)) {
        waitOn(w, steps_.empty() ? nullptr : steps_.front().type.c_str());
        return;
    }
    waitedTicks_ = 0;
    Step step = steps_.front();
    steps_.pop_front();
    // The step runs outside this timer's slot, so that a modal window it opens (a nested event
    // loop) still sees this timer fire; what it sets off (a window closing) happens before the
    // next step looks.
    settling_ = true;
    QPointer<QWidget> target(w);
    QTimer::singleShot(0, &timer_, [this, target, step] {
        settling_ = false;
        if (target)
            step.run(target);
        settling_ = true;
        QTimer::singleShot(0, &timer_, [this] { settling_ = false; });
    });
}

} // namespace qvtest
