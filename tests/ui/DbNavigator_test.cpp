/*
 * Checks a navigator bar that shares one data source with two edit fields. A button press acts on
 * the table, and the result is read back from the edits, from the table's state or from the file.
 * Delete confirmations are answered by a script, and an answer must be queued before the click
 * that asks for it.
 */
#include "UiFixture.h"
#include "ui/DbControls.h"
#include "ui/DbNavigator.h"

#include <QToolButton>
#include <QVBoxLayout>

using qvtest::prompts;
using K = qvtest::ScriptedPrompt::Kind;

namespace {

class DbNavigators : public uitest::UiTest {
protected:
    // Table, source and window are declared in this order so that they are destroyed in reverse.
    // The window owns the edits and the navigator through Qt parenting, so these go while the
    // source and table still exist.
    std::unique_ptr<xbase::Table> loans = makeTable("LOAN.DBF", "ACCOUNT,Char,10;NAME,Char,20;",
                                                    {{"A100", "Smith"}, {"A200", "Brown"}, {"A300", "Green"}});
    ui::DataSource src{*loans};
    QWidget w;
    ui::DbEdit* EditACCOUNT = new ui::DbEdit(QStringLiteral("EditACCOUNT"), &w);
    ui::DbEdit* EditNAME = new ui::DbEdit(QStringLiteral("EditNAME"), &w);
    ui::DbNavigator* nav = new ui::DbNavigator(QStringLiteral("DBNavigator1"), &w);

    // gtest runs this before each test. The table starts on A100, and the window is shown so that
    // visibility checks on single buttons mean something.
    void SetUp() override {
        auto* lay = new QVBoxLayout(&w);
        lay->addWidget(EditACCOUNT);
        lay->addWidget(EditNAME);
        lay->addWidget(nav);
        EditACCOUNT->setDataSource(&src);
        EditACCOUNT->setDataField("ACCOUNT");
        EditNAME->setDataSource(&src);
        EditNAME->setDataField("NAME");
        nav->setDataSource(&src);
        show(w);
    }

    // Opens the file through a table of its own, so it lists what has been stored. A row still
    // being inserted in loans does not count.
    std::vector<std::string> accounts() {
        std::vector<std::string> out;
        xbase::Table t(path("LOAN.DBF"));
        t.open(xbase::OpenMode::ReadOnly);
        for (t.first(); !t.eof(); t.next()) out.push_back(t.asString("ACCOUNT"));
        return out;
    }
};

TEST_F(DbNavigators, ButtonsMoveThroughTheRows) {
    // This goes through the real button, while the clicks below call the navigator directly. Both
    // must move the table and refresh the edits.
    QTest::mouseClick(nav->button(ui::NavButton::Last), Qt::LeftButton);
    EXPECT_EQ(EditACCOUNT->text(), "A300");
    nav->click(ui::NavButton::Prior);
    EXPECT_EQ(EditACCOUNT->text(), "A200");
    nav->click(ui::NavButton::First);
    EXPECT_EQ(EditACCOUNT->text(), "A100");
    nav->click(ui::NavButton::Next);
    EXPECT_EQ(loans->asString("ACCOUNT"), "A200");
    // In Browse there is nothing to post or cancel, so only Edit is on. The next test sees this
    // turn round once an edit starts.
    EXPECT_FALSE(nav->button(ui::NavButton::Post)->isEnabled());
    EXPECT_FALSE(nav->button(ui::NavButton::Cancel)->isEnabled());
    EXPECT_TRUE(nav->button(ui::NavButton::Edit)->isEnabled());
    // Without a focus policy, pressing a button leaves the focus in the field the user was typing
    // in.
    EXPECT_EQ(nav->button(ui::NavButton::First)->focusPolicy(), Qt::NoFocus);
}

TEST_F(DbNavigators, EditInsertPostAndCancel) {
    nav->click(ui::NavButton::Edit);
    EXPECT_EQ(loans->state(), xbase::State::Edit);
    EXPECT_TRUE(nav->button(ui::NavButton::Post)->isEnabled());
    EXPECT_FALSE(nav->button(ui::NavButton::Edit)->isEnabled());
    retype(EditNAME, QStringLiteral("Smythe"));
    nav->click(ui::NavButton::Post);
    EXPECT_EQ(loans->state(), xbase::State::Browse);

    // The insert clears the bound edits at once, before anything is stored. After Post the new
    // account stands last in the file.
    nav->click(ui::NavButton::Insert);
    EXPECT_EQ(loans->state(), xbase::State::Insert);
    EXPECT_EQ(EditACCOUNT->text(), "");
    retype(EditACCOUNT, QStringLiteral("A400"));
    retype(EditNAME, QStringLiteral("White"));
    nav->click(ui::NavButton::Post);
    EXPECT_EQ(accounts(), (std::vector<std::string>{"A100", "A200", "A300", "A400"}));

    nav->click(ui::NavButton::Insert);
    retype(EditACCOUNT, QStringLiteral("A500"));
    nav->click(ui::NavButton::Cancel);
    // Still four: the cancelled A500 never reached the file.
    EXPECT_EQ(accounts().size(), 4u);

    // Moving on from a changed row posts it.
    nav->click(ui::NavButton::First);
    // Typing alone starts the edit here, as Edit was not clicked. The file held Smythe from the
    // first post, so reading Smith below proves that Next posted the row.
    retype(EditNAME, QStringLiteral("Smith"));
    nav->click(ui::NavButton::Next);
    xbase::Table t(path("LOAN.DBF"));
    t.open(xbase::OpenMode::ReadOnly);
    t.first();
    EXPECT_EQ(t.asString("NAME"), "Smith");
}

TEST_F(DbNavigators, DeleteAsksFirstUnlessToldNotTo) {
    nav->click(ui::NavButton::Next);
    // Cancel keeps all three rows and leaves the cursor on A200, so the same click answered with
    // Ok removes exactly that row.
    prompts().answer(K::OkCancel, ui::Answer::Cancel, "Delete record?");
    nav->click(ui::NavButton::Delete);
    EXPECT_EQ(accounts().size(), 3u);
    prompts().answer(K::OkCancel, ui::Answer::Ok, "Delete record?");
    nav->click(ui::NavButton::Delete);
    EXPECT_EQ(accounts(), (std::vector<std::string>{"A100", "A300"}));
    nav->setConfirmDelete(false);
    nav->click(ui::NavButton::First);
    nav->click(ui::NavButton::Delete);
    EXPECT_EQ(accounts(), (std::vector<std::string>{"A300"}));
    // Both answers were used up, and the delete without confirmation asked for none.
    EXPECT_EQ(prompts().pending(), 0u);
}

TEST_F(DbNavigators, TheHookBeforeAButtonCanStopItAndClickedComesAfter) {
    std::vector<std::pair<ui::NavButton, std::string>> after;
    // Returning false stops the button entirely: the table stays on A100 and clicked is not
    // emitted, which is why only Next is recorded below.
    nav->beforeAction = [](ui::NavButton b) { return b != ui::NavButton::Last; };
    QObject::connect(nav, &ui::DbNavigator::clicked,
                     [&](ui::NavButton b) { after.emplace_back(b, loans->asString("ACCOUNT")); });
    nav->click(ui::NavButton::Last);
    EXPECT_EQ(loans->asString("ACCOUNT"), "A100");
    nav->click(ui::NavButton::Next);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].first, ui::NavButton::Next);
    // The slot reads the table when the signal arrives, so A200 shows that the move was already
    // done.
    EXPECT_EQ(after[0].second, "A200");

    nav->setVisibleButtons({ui::NavButton::Prior, ui::NavButton::Next, ui::NavButton::Refresh});
    EXPECT_FALSE(nav->button(ui::NavButton::First)->isVisible());
    EXPECT_TRUE(nav->button(ui::NavButton::Refresh)->isVisible());
}

} // namespace
