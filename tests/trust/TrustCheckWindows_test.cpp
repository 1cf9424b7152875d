// The trust check button and the balancing window headless: "Print Checks" refused to a level-2
// user, on a deposit and on a transfer; the balancing window's two faces: marks made through "All Entries" after a Find, committed by "Close", the
// cleared balance against a statement, an invalid statement kept in its edit, and the window
// refused without a trust account.
#include "trust/BalTrAcct.h"
#include "trust/EditCheck.h"
#include "TrustFixture.h"

#include "core/DataMod.h"
#include "core/FormCRpt.h"
#include "trust/Register.h"
#include "ui/DatePicker.h"
#include "xbase/Table.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using qvtest::FieldValues;
using rectest::K;

namespace {

// Puts one trust account with a check counter of 1000 in the fixture folder and makes it the
// current one. Tests add register rows with entry, press the button through printOn, and then read
// marks and numbers back from the register file, so they check what was stored and not what the
// window shows.
class TrustCheckWindows : public trusttest::TrustTest {
protected:
    void SetUp() override
    {
        TrustTest::SetUp();
        folder.addRow("BANKTRST", {{"TRUST_NAME", "TR2"}, {"TR_CHK_NUM", "1000"}});
        data->TrustAccount = "TR2";
    }
    void entry(const std::string& desc, const FieldValues& more)
    {
        FieldValues v{{"TRUST_NAME", "TR2"}, {"REC_DATE", "20260105"}, {"DESC", desc}};
        v.insert(v.end(), more.begin(), more.end());
        folder.addRow("TRUST1", v);
    }
    // Presses "Print Checks" on the register row with that DESC.
    void printOn(const std::string& desc)
    {
        // Both tables are declared before the window, so they outlive it and are still there when
        // the filter and range are cleared below.
        HeldTable bt(*data, data->tblBankTrust), t1(*data, data->tblTrust1);
        data->SetIndexName(data->tblBankTrust, "TRUST_NAME");
        data->SetIndexName(data->tblTrust1, "POOL_NUM");
        const auto account = trust::CurrentTrustAccountRow(*data);
        // A failed ASSERT returns from this helper alone; the calling test runs on and its own
        // checks still follow.
        ASSERT_TRUE(account);
        trust::ShowAccount(data->tblTrust1, *account);
        // The window gets the account but no row, so the register's current row is what tells it
        // which entry to print. The loop stops with the cursor on the wanted one.
        for (data->tblTrust1.first(); !data->tblTrust1.eof(); data->tblTrust1.next())
            if (data->tblTrust1.asString("DESC") == desc)
                break;
        {
            // The inner block destroys the window before the view it worked on is taken away.
            TfrmEditCheck e(*account, main.get());
            e.show();
            e.BtnChkPrint->click();
            QApplication::processEvents();
        }
        data->tblTrust1.setFilter("");
        data->tblTrust1.cancelRange();
    }
    std::vector<std::string> marks() const { return folder.column("TRUST1", "TO_PRINT"); }
    std::vector<std::string> numbers() const { return folder.column("TRUST1", "CHK_NUM"); }
};

TEST_F(TrustCheckWindows, PrintChecksIsRefusedBelowLevelThreeAndOnNoCheck)
{
    // A valid check amount, so that the user level is the one reason left for the first refusal.
    entry("chk", {{"CHK_AMOUNT", "10"}});
    entry("dep", {{"DEP_AMOUNT", "10"}, {"CODE", "D"}});
    // The transfer has a check amount of 10 and so gets past the zero check; its code is what
    // refuses it.
    entry("tr", {{"CHK_AMOUNT", "10"}, {"DEP_AMOUNT", "10"}, {"CODE", "TR"}});
    data->UserLevel = 2;
    qvtest::prompts().expectMessage(K::Warning, "Not authorized. Contact an administrator");
    printOn("chk");
    data->UserLevel = 3;
    qvtest::prompts().expectMessage(K::Warning, "Check amount should not be Zero");
    printOn("dep");
    qvtest::prompts().expectMessage(K::Warning, "Check printing not used in transfers");
    printOn("tr");
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
    EXPECT_EQ(marks(), (std::vector<std::string>{"False", "False", "False"}));
    EXPECT_EQ(numbers(), (std::vector<std::string>{"0", "0", "0"}));
    // The refusals come before the work table is made.
    EXPECT_FALSE(folder.exists("TEMPCHKE.DBF"));
}

// The button's whole run with the Canadian option and no Canadian layout in the folder: the plain
// layout is asked for, and since nothing was shown nothing is numbered or unmarked.
TEST_F(TrustCheckWindows, PrintChecksAsksForThePlainLayoutAndKeepsTheMarksWhenItIsMissing)
{
    setOptions({{2, 'Y'}});
    // With the plain layout gone as well, the fallback fails too, and the message names that last
    // file.
    for (const char* f : {"QYV_CHK1CA.RPT", "QYV_CHK1.RPT", "QY_CHK1.RPT"})
        folder.removeFile(f);
    entry("chk", {{"CHK_AMOUNT", "10"}, {"TO_PRINT", "True"}});
    TfrmCRpt runner;
    // The global points at a local object, so it is set back to null below before runner goes out
    // of scope.
    frmCRpt = &runner;
    qvtest::prompts().expectMessage(K::Information, "QY_CHK1.RPT not found.");
    printOn("chk");
    frmCRpt = nullptr;
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
    EXPECT_EQ(marks(), (std::vector<std::string>{"True"}));
    EXPECT_EQ(numbers(), (std::vector<std::string>{"0"}));
}

class BalTrAcct : public TrustCheckWindows {
protected:
    std::unique_ptr<TfrmBalTrAcct> open()
    {
        auto w = std::make_unique<TfrmBalTrAcct>(main.get());
        // The window is shown and its events are run before it is handed over, so a caller can
        // look at its labels or its refusal at once.
        w->show();
        QApplication::processEvents();
        return w;
    }
};

// By hand: the cleared rows are the deposit of 1000, the check of 300, the transfer with 500 in
// and 500 out, and the check of 250 marked here. 1000 - 300 + 500 - 500 - 250 = 450. The check of
// 200 stays open and does not count.
TEST_F(BalTrAcct, MarksAfterAFindAreCommittedAndTheBalanceCompared)
{
    entry("dep", {{"DEP_AMOUNT", "1000.00"}, {"CODE", "D"}, {"CLEARED", "X"}});
    // CLEARED_T holds a mark not yet committed. Close turns it into an upper-case X in CLEARED and
    // empties CLEARED_T.
    entry("chk", {{"CHK_AMOUNT", "300.00"}, {"CHK_NUM", "7"}, {"CLEARED_T", "x"}});  // typed before a stop
    entry("transfer", {{"CHK_AMOUNT", "500.00"}, {"DEP_AMOUNT", "500.00"}, {"CODE", "TR"}, {"CLEARED", "X"}});
    entry("open", {{"CHK_AMOUNT", "200.00"}, {"CHK_NUM", "8"}});
    entry("open too", {{"CHK_AMOUNT", "250.00"}, {"CHK_NUM", "9"}});

    auto w = open();
    EXPECT_EQ(w->lblOurBal->text().toStdString(), "$0.00");
    w->EntriesBtn->click();
    EXPECT_TRUE(w->Marking);
    EXPECT_EQ(w->lblMessage->text().toStdString(), "Enter X for Cleared Deposits");
    // The Find narrows the view to the entry of 250, so marking all leaves "open" with its 200
    // unmarked.
    w->edtChkAmount->setText(QStringLiteral("250"));
    w->FindBtn->click();
    qvtest::prompts().answer(K::OkCancel, ui::Answer::Ok, "Mark All Entries as Cleared?");
    qvtest::prompts().expectMessage(K::Information, "All Entries Are Marked!");
    w->MarkAllBtn->click();
    w->CloseBtn->click();
    EXPECT_FALSE(w->Marking);
    EXPECT_FALSE(w->isHidden()) << "Close on the marking face goes back to the main face";
    EXPECT_EQ(folder.column("TRUST1", "CLEARED"), (std::vector<std::string>{"X", "X", "X", "", "X"}));
    EXPECT_EQ(folder.column("TRUST1", "CLEARED_T"), (std::vector<std::string>{"", "", "", "", ""}));

    w->BalanceBtn->click();
    EXPECT_EQ(w->lblOurBal->text().toStdString(), "$450.00");
    EXPECT_FALSE(w->edtBankBal->isHidden());
    w->edtBankBal->setText(QStringLiteral("abc"));
    EXPECT_FALSE(w->edtBankBalExit());
    // The difference is the statement less our balance of 450: 550 gives 100 and 350 gives -100.
    struct Case {
        const char* statement;
        const char* message;
        const char* difference;
    } cases[] = {
        {"450.00", "Congratulations, You are in Balance !", "0"},
        {"550.00", "Check For Uncleared Checks or Payments Not Entered !", "100"},
        {"350.00", "Check For Uncleared Payments or Checks Not Posted !", "-100"},
    };
    for (const Case& c : cases) {
        // The first case finds the edit still open from the invalid entry; a later one may find it
        // hidden and has to press Balance again.
        if (w->edtBankBal->isHidden())
            w->BalanceBtn->click();
        w->edtBankBal->setText(QString::fromLatin1(c.statement));
        qvtest::prompts().expectMessage(K::Information, c.message);
        w->CalcBtn->click();
        EXPECT_EQ(w->Difference, base::Currency::parse(c.difference));
        EXPECT_TRUE(w->CalcBtn->isHidden());
    }
    EXPECT_EQ(qvtest::prompts().pending(), 0u);

    // The next marking view holds only what is still open.
    w->EntriesBtn->click();
    EXPECT_EQ(data->tblTrust1.asString("DESC"), "open");
    // The first Close leaves the marking face, the second closes the window itself.
    w->CloseBtn->click();
    w->CloseBtn->click();
    EXPECT_EQ(w->modalResult(), ui::mrCancel);
}

TEST_F(BalTrAcct, IsRefusedWithoutATrustAccount)
{
    // No account row has this name, so there is no current account to balance.
    data->TrustAccount = "NONE";
    qvtest::prompts().expectMessage(K::Warning, "Choose a bank account first");
    auto w = open();
    EXPECT_TRUE(w->property(core::kRefusedWindowProperty).toBool());
}

} // namespace
