#pragma once
// The trust windows over a fresh data folder: the records fixture (a main window and the data
// module with a logged-on administrator) with the trust windows registered.
#include "ui/Window.h"
#include "records/RecordsFixture.h"
#include "trust/Windows.h"

#include <QDialog>

#include <functional>

namespace trusttest {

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
