#pragma once
// The trust windows over a fresh data folder: the records fixture (a main window and the data
// module with a logged-on administrator) with the trust windows registered.
#include "ui/Window.h"
#include "records/RecordsFixture.h"
#include "trust/Windows.h"

#include <QDialog>

#include "xbase/Table.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace trusttest {

// Another program with a table open: a child process holds it from construction until
// destruction.
class HeldElsewhere {
public:
    explicit HeldElsewhere(const std::string& path)
    {
        if (pipe(ready_) != 0 || pipe(done_) != 0) {
            ADD_FAILURE() << "pipe";
            return;
        }
        child_ = fork();
        if (child_ == 0) {
            char c = 0;
            xbase::Table t(path);
            try {
                t.open();
                c = 1;
            } catch (...) {
            }
            (void)!write(ready_[1], &c, 1);
            (void)!read(done_[0], &c, 1);
            _exit(0);
        }
        char held = 0;
        EXPECT_EQ(read(ready_[0], &held, 1), 1);
        EXPECT_EQ(held, 1) << path;
    }
    ~HeldElsewhere()
    {
        if (child_ <= 0)
            return;
        char go = 1;
        (void)!write(done_[1], &go, 1);
        int status = 0;
        waitpid(child_, &status, 0);
        for (int fd : {ready_[0], ready_[1], done_[0], done_[1]})
            close(fd);
    }
    HeldElsewhere(const HeldElsewhere&) = delete;
    HeldElsewhere& operator=(const HeldElsewhere&) = delete;

private:
    int ready_[2] = {-1, -1}, done_[2] = {-1, -1};
    pid_t child_ = -1;
};

class TrustTest : public rectest::RecordsTest {
protected:
    void SetUp() override
    {
        RecordsTest::SetUp();
        trust::RegisterWindows();
    }
    // The next modal window the code shows is given to step as a W, and closes with the result
    // it then has.
    template <class W>
    static void onModal(std::function<void(W&)> step)
    {
        core::setModalRunner([step](QDialog& d) {
            auto* w = qobject_cast<W*>(&d);
            EXPECT_NE(w, nullptr) << d.objectName().toStdString();
            if (!w)
                return int(ui::mrCancel);
            w->show();
            step(*w);
            return w->modalResult();
        });
    }
};

} // namespace trusttest
