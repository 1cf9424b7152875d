// The bank account windows headless: adding with and without a name, names stored upper-cased
// and refused when another account has them, an account in use neither renamed nor deleted,
// selecting the current trust account (stored or not by the user's rights), and the messages of
// an empty table.
#include "trust/AddEditBkTrust.h"
#include "trust/BankAccounts.h"
#include "trust/Review.h"
#include "trust/TrustSelect.h"
#include "TrustFixture.h"

#include "core/Placeholders.h"
#include "ui/DbControls.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"

#include <QPushButton>

using rectest::K;

namespace {

class BankAccounts : public trusttest::TrustTest {
protected:
    std::unique_ptr<TfrmTrustSelect> open()
    {
        auto w = std::make_unique<TfrmTrustSelect>(main.get());
        settle();
        return w;
    }
    // The edit window's steps: each gets the window, the last one closes it.
    static void onEditWindow(std::function<void(TfrmAddEditBkTrust&)> step) { onModal<TfrmAddEditBkTrust>(step); }
    static void typeName(TfrmAddEditBkTrust& w, const char* text)
    {
        w.EditTRUST_NAME->setFocus();
        w.EditTRUST_NAME->selectAll();
        QTest::keyClick(w.EditTRUST_NAME, Qt::Key_Delete);
        QTest::keyClicks(w.EditTRUST_NAME, QString::fromLatin1(text));
    }
    // The close button closes the window once its click has been handled.
    static void closeWindow(TfrmAddEditBkTrust& w)
    {
        w.CloseBtn->click();
        QApplication::processEvents();
    }
    void addAccount(TfrmTrustSelect& s, const char* name)
    {
        onEditWindow([name](TfrmAddEditBkTrust& w) {
            EXPECT_EQ(w.windowTitle().toStdString(), "Add Bank Trust Information");
            typeName(w, name);
            closeWindow(w);
        });
        s.AddBtn->click();
        settle();
    }
    std::vector<std::string> names() const { return folder.column("BANKTRST", "TRUST_NAME"); }
};

TEST_F(BankAccounts, AnAccountIsStoredOnlyWithANameOfItsOwn)
{
    auto s = open();
    addAccount(*s, "");
    EXPECT_TRUE(names().empty()) << "a nameless row is cancelled";

    addAccount(*s, " tr2 ");
    EXPECT_EQ(names(), (std::vector<std::string>{"TR2"}));

    // A second "Tr2" is refused with its name; clearing the name then leaves without a row.
    qvtest::prompts().expectMessage(K::Warning, "TR2 already exists");
    onEditWindow([](TfrmAddEditBkTrust& w) {
        typeName(w, "Tr2");
        closeWindow(w);
        EXPECT_EQ(w.modalResult(), ui::mrNone) << "the window stays open";
        typeName(w, "");
        closeWindow(w);
    });
    s->AddBtn->click();
    settle();
    EXPECT_EQ(names(), (std::vector<std::string>{"TR2"}));
    EXPECT_EQ(qvtest::prompts().pending(), 0u);

    // Editing the account and keeping its name is no duplicate of itself.
    data->tblBankTrust.first();
    onEditWindow([](TfrmAddEditBkTrust& w) {
        EXPECT_EQ(w.windowTitle().toStdString(), "Edit Bank Trust Information");
        w.EditACCT_DEF->setFocus();
        QTest::keyClicks(w.EditACCT_DEF, QStringLiteral("Escrow funds"));
        closeWindow(w);
    });
    s->EditBtn->click();
    settle();
    EXPECT_EQ(folder.column("BANKTRST", "ACCT_DEF"), (std::vector<std::string>{"Escrow funds"}));
}

TEST_F(BankAccounts, AnAccountInUseIsNeitherRenamedNorDeleted)
{
    folder.addRow("BANKTRST", {{"TRUST_NAME", "TR1"}});
    folder.addRow("BANKTRST", {{"TRUST_NAME", "SERVACCT"}});
    folder.addRow("BANKTRST", {{"TRUST_NAME", "FREE"}});
    folder.addRow("TRUST1", {{"TRUST_NAME", "TR1"}, {"DESC", "deposit"}});
    auto s = open();
    for (const char* name : {"TR1", "SERVACCT"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(data->tblBankTrust.findKey(name));
        qvtest::prompts().expectMessage(K::Warning, "cannot be renamed");
        qvtest::prompts().expectMessage(K::Warning, "cannot be deleted");
        onEditWindow([](TfrmAddEditBkTrust& w) {
            typeName(w, "OTHER");
            closeWindow(w);
            EXPECT_EQ(w.modalResult(), ui::mrNone);
            w.DBNavigator1->click(ui::NavButton::Cancel);
            w.DBNavigator1->click(ui::NavButton::Delete);
            closeWindow(w);
        });
        s->EditBtn->click();
        settle();
        EXPECT_EQ(qvtest::prompts().pending(), 0u);
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"TR1", "SERVACCT", "FREE"}));
    EXPECT_EQ(folder.column("TRUST1", "TRUST_NAME"), (std::vector<std::string>{"TR1"}));
    data->TrustAccount = "TR1";
    {
        TfrmReview review(main.get());
        settle();
        EXPECT_EQ(review.DBGrid1->rows(), 1) << "the entry stays in its account's view";
    }

    // An account nothing names may be renamed.
    ASSERT_TRUE(data->tblBankTrust.findKey("FREE"));
    onEditWindow([](TfrmAddEditBkTrust& w) {
        typeName(w, "new1");
        closeWindow(w);
    });
    s->EditBtn->click();
    settle();
    EXPECT_EQ(names(), (std::vector<std::string>{"TR1", "SERVACCT", "NEW1"}));
}

TEST_F(BankAccounts, SelectingMakesTheCurrentTrustAccount)
{
    folder.addRow("BANKTRST", {{"TRUST_NAME", "TR1"}});
    folder.addRow("BANKTRST", {{"TRUST_NAME", "TR2"}});
    for (bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly);
        folder.setCompany({{"TRUST_ACCT", "TR1"}});
        data->TrustAccount = "TR1";
        data->UserLevel = readOnly ? 1 : 2;
        data->ReadOnlyUser = readOnly;
        main->SetPanelText(4, "TR1");
        std::string opened;
        core::setModalRunner([&](QDialog& d) {
            opened = core::WindowClassOf(&d);
            return int(ui::mrOk);
        });
        {
            auto s = open();
            EXPECT_EQ(data->tblBankTrust.asString("TRUST_NAME"), "TR1") << "the grid starts on the current account";
            ASSERT_TRUE(data->tblBankTrust.findKey("TR2"));
            s->SelectBtn->click();
            EXPECT_EQ(opened, "TfrmReview");
            EXPECT_EQ(main->PanelText(4), "TR1") << "the panel changes as the window closes";
            s->CloseBtn->click();
        }
        EXPECT_EQ(data->TrustAccount, "TR2");
        EXPECT_EQ(main->PanelText(4), "TR2");
        EXPECT_EQ(folder.company("TRUST_ACCT"), readOnly ? "TR1" : "TR2");
        EXPECT_EQ(data->UseCount(data->tblBankTrust), 0);
    }
}

TEST_F(BankAccounts, TheLastRowIsSelectedLikeAnyOther)
{
    // Moving to the last row (Ctrl+End, the navigator's Last) also marks the end of the table.
    folder.addRow("BANKTRST", {{"TRUST_NAME", "TR1"}});
    folder.addRow("BANKTRST", {{"TRUST_NAME", "TR2"}});
    core::setModalRunner([](QDialog&) { return int(ui::mrOk); });
    {
        auto s = open();
        data->tblBankTrust.last();
        ASSERT_EQ(data->tblBankTrust.asString("TRUST_NAME"), "TR2");
        s->SelectBtn->click();
        s->CloseBtn->click();
    }
    EXPECT_EQ(data->TrustAccount, "TR2");
}

TEST_F(BankAccounts, AnEmptyTableSelectsAndEditsNothing)
{
    auto s = open();
    qvtest::prompts().expectMessage("No record available");
    qvtest::prompts().expectMessage("No record selected.");
    s->SelectBtn->click();
    s->EditBtn->click();
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
    EXPECT_EQ(data->TrustAccount, "");
    EXPECT_FALSE(core::IsPlaceholderClass("TfrmTrustSelect"));
}

} // namespace
