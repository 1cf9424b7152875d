// Every registered window class, opened over a small data folder with a current loan and
// investor, finds every control it wires a handler to by name, and closes by its Close/Cancel
// button and by Esc.
#include "core/DataMod.h"
#include "core/Main.h"
#include "core/MainCommands.h"
#include "core/Placeholders.h"
#include "documents/Windows.h"
#include "records/Windows.h"
#include "reports/Windows.h"
#include "servicing/Windows.h"
#include "support/DataFolderFixture.h"
#include "support/LogonScript.h"
#include "support/Wired.h"
#include "tax/Windows.h"
#include "trust/Windows.h"
#include "ui/Prompt.h"
#include "ui/Window.h"

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Answers every question with No or Cancel and every message with nothing, as a user who only
// wants the window gone would.
class DecliningPrompt : public ui::Prompt {
public:
    void information(const std::string& t, const std::string&) override { seen.push_back(t); }
    void warning(const std::string& t, const std::string&) override { seen.push_back(t); }
    void error(const std::string& t, const std::string&) override { seen.push_back(t); }
    ui::Answer yesNo(const std::string& t, ui::Answer, const std::string&) override { return no(t); }
    ui::Answer yesNoCancel(const std::string& t, ui::Answer, const std::string&) override { return cancel(t); }
    ui::Answer okCancel(const std::string& t, ui::Answer, const std::string&) override { return cancel(t); }
    ui::Answer yesCancel(const std::string& t, ui::Answer, const std::string&) override { return cancel(t); }
    std::optional<std::string> input(const std::string&, const std::string& l, const std::string&, bool) override
    {
        seen.push_back(l);
        return std::nullopt;
    }
    std::optional<std::string> openFile(const std::string&, const std::string&, const std::string&) override
    {
        return std::nullopt;
    }
    std::optional<std::string> saveFile(const std::string&, const std::string&, const std::string&) override
    {
        return std::nullopt;
    }
    std::optional<std::string> chooseFolder(const std::string&, const std::string&) override { return std::nullopt; }

    std::vector<std::string> seen;

private:
    ui::Answer no(const std::string& t)
    {
        seen.push_back(t);
        return ui::Answer::No;
    }
    ui::Answer cancel(const std::string& t)
    {
        seen.push_back(t);
        return ui::Answer::Cancel;
    }
};

// What the commands set on a window before they show it, where the window needs it.
const std::map<std::string, core::WindowSetup> kSetup = {
    {"TfrmBackup", {{"ContinueVisible", "True"}, {"CancelVisible", "True"}}},
};
// Windows that show no button: what they are for.
const std::map<std::string, std::string> kNoButtons = {
    {"TfrmReceipt", "prints a receipt or a statement coupon and is never shown"},
};
// The pickers: a first Esc clears the search text they start with (the current key), the
// second cancels.
const std::map<std::string, int> kEscPresses = {{"TfrmActive", 2}, {"TfrmActiveI", 2}, {"TfrmActiveV", 2}};

QString plain(QString caption)
{
    return caption.remove(QLatin1Char('&')).trimmed();
}

// The button that closes the window: the cancel button it names, else the one captioned so.
QPushButton* closeButtonOf(QWidget* w)
{
    if (auto* m = qobject_cast<ui::ModalWindow*>(w))
        if (m->cancelButton())
            return m->cancelButton();
    const QStringList captions = {QStringLiteral("Close"), QStringLiteral("Cancel"), QStringLiteral("Exit"),
                                  QStringLiteral("Done")};
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (captions.contains(plain(b->text()), Qt::CaseInsensitive) && b->isVisibleTo(w))
            return b;
    // A window whose one button is OK (a question of the loan's terms) closes by it.
    QPushButton* ok = nullptr;
    int shown = 0;
    for (QPushButton* b : w->findChildren<QPushButton*>()) {
        if (!b->isVisibleTo(w)) continue;
        ++shown;
        if (plain(b->text()) == QStringLiteral("OK")) ok = b;
    }
    return shown == 1 ? ok : nullptr;
}

class WindowWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        records::RegisterWindows();
        reports::RegisterWindows();
        servicing::RegisterWindows();
        trust::RegisterWindows();
        documents::RegisterWindows();
        tax::RegisterWindows();
        qvtest::UseDataFolder(folder);
        folder.addUser("ADMIN", 5, "SECRET");
        folder.addRow("BORROWER", {{"ACCOUNT", "100"}, {"F_NAME", "Ann"}, {"L_NAME", "Lee"}});
        folder.addRow("LOAN", {{"ACCOUNT", "100"}, {"PIPESTAT", "I"}, {"RATE", "10"}, {"TERM", "360"},
                               {"PER_PERIOD", "Monthly"}, {"REM_BAL", "100000"}});
        folder.addRow("PROPERTY", {{"ACCOUNT", "100"}});
        folder.addRow("INVESTOR", {{"INV_NUM", "I1"}, {"PAY_TO_1", "Ivy Park"}});
        main = std::make_unique<TfrmMain>();
        qvtest::typeLogon(modals, "ADMIN", "SECRET");
        ASSERT_EQ(main->FormCreate(), TfrmMain::StartupResult::Ready);
        main->show();
        settle();
        previous = ui::installPrompt(&declining);
        core::setModalRunner([](QDialog&) { return core::mrCancel; });
    }
    void TearDown() override
    {
        core::setModalRunner(nullptr);
        ui::installPrompt(previous);
        if (main)
            for (QMdiSubWindow* s : main->mdiArea()->subWindowList())
                delete s;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
    }
    static void settle()
    {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    // The window of cls, shown as the program shows it; nullptr when it refused to open.
    QWidget* open(const std::string& cls)
    {
        Data->CurAccount = "100";
        Data->CurInvestor = "I1";
        const auto setup = kSetup.find(cls);
        QWidget* w = core::CreateWindowOf(cls, main.get(), true, setup == kSetup.end() ? core::WindowSetup{} : setup->second);
        if (w->property(core::kRefusedWindowProperty).toBool()) {
            delete w;
            return nullptr;
        }
        if (auto* child = qobject_cast<ui::MdiChild*>(w); child && !qobject_cast<QDialog*>(w))
            ui::addMdiChild(main->mdiArea(), child);
        else
            w->show();
        settle();
        return w;
    }

    // Whether the window is gone: closed, hidden or freed with its MDI frame.
    static bool closed(const QPointer<QWidget>& w, const QPointer<QMdiSubWindow>& frame)
    {
        settle();
        if (!w) return true;
        if (frame) return !frame->isVisible();
        return !w->isVisible();
    }

    void forget(QPointer<QWidget> w)
    {
        if (!w) return;
        if (QMdiSubWindow* s = qobject_cast<ui::MdiChild*>(w.data()) ? static_cast<ui::MdiChild*>(w.data())->subWindow()
                                                                      : nullptr)
            delete s;
        else
            delete w.data();
        settle();
    }

    qvtest::FixtureFolder folder;
    qvtest::ModalScript modals;
    std::unique_ptr<TfrmMain> main;
    DecliningPrompt declining;
    ui::Prompt* previous = nullptr;
};

TEST_F(WindowWalk, EveryWindowWiresItsNamedControlsAndClosesByItsCloseButtonAndByEsc)
{
    const std::vector<std::string> classes = core::RegisteredWindowClasses();
    ASSERT_GT(classes.size(), 50u);
    for (const std::string& cls : classes) {
        SCOPED_TRACE(cls);
        QPointer<QWidget> w = open(cls);
        if (!w) continue;
        qvtest::ExpectAllWired(*w);
        QPushButton* button = closeButtonOf(w);
        if (!kNoButtons.count(cls)) {
            EXPECT_NE(button, nullptr) << cls << " has no Close or Cancel button";
        }
        if (button) {
            auto* child = qobject_cast<ui::MdiChild*>(w.data());
            QPointer<QMdiSubWindow> frame = child ? child->subWindow() : nullptr;
            button->click();
            EXPECT_TRUE(closed(w, frame)) << cls << ": " << plain(button->text()).toStdString() << " left it open";
        }
        forget(w);

        w = open(cls);
        if (!w) continue;
        auto* child = qobject_cast<ui::MdiChild*>(w.data());
        QPointer<QMdiSubWindow> frame = child ? child->subWindow() : nullptr;
        const auto presses = kEscPresses.find(cls);
        for (int i = 0; i < (presses == kEscPresses.end() ? 1 : presses->second) && w && w->isVisible(); ++i) {
            QWidget* target = w->focusWidget() ? w->focusWidget() : w.data();
            QTest::keyClick(target, Qt::Key_Escape);
            settle();
        }
        EXPECT_TRUE(closed(w, frame)) << cls << ": Esc left it open";
        forget(w);
    }
}

} // namespace
