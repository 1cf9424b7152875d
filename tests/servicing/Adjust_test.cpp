// The check history adjustment window over a history of several investors: only the current
// investor's entries, Edit and Delete behind the master password, Insert with its defaults,
// the borrower pick, the search among all investors, and the reprint of one check with and
// without a new number.
#include "servicing/Adjust.h"

#include "ServicingFixture.h"

#include "core/FormCRpt.h"
#include "core/Placeholders.h"
#include "core/WorkTables.h"
#include "report/PageModel.h"
#include "records/Active.h"
#include "support/LogonScript.h"
#include "support/ModalScript.h"
#include "ui/DatePicker.h"
#include "ui/DbControls.h"
#include "ui/DbNavigator.h"
#include "ui/ReportPreview.h"
#include "xbase/Table.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

namespace {

using servtest::K;
using Strings = std::vector<std::string>;
using ui::NavButton;

// Closes each report preview as soon as it shows, keeping its texts and the work table's rows.
class PreviewCloser {
public:
    // Holds a reference to the caller's folder, so that folder has to outlive this object.
    explicit PreviewCloser(const qvtest::FixtureFolder& folder) : folder_(folder) {}
    // Entry i of each list belongs to the i-th preview, since look() adds to all three at once.
    std::vector<Strings> texts, accounts, numbers;

private:
    // Runs inside the preview's own showing, so the report never waits for a user. The work table
    // is read before close(), while it still holds the rows this preview was made from.
    void look(ui::ReportPreview& p)
    {
        texts.push_back(p.model().texts());
        accounts.push_back(folder_.column("TEMPCHK", "ACCOUNT"));
        numbers.push_back(folder_.column("TEMPCHK", "CHK_NUM"));
        p.close();
    }
    const qvtest::FixtureFolder& folder_;
    // Members are built in the order they are declared and destroyed in reverse. Kept last, the
    // hook is set only when folder_ and the lists its lambda uses exist, and it goes before they
    // do.
    ScopedPreviewHook user_{[this](ui::ReportPreview& p) { look(p); }};
};

// The window is made by open() and not by SetUp, so that a test can first change the company row
// or the current investor. The table behind the window is the shared data->tblChkHist, so the
// helpers here move the same row the window shows.
class AdjustmentTest : public servtest::ServicingTest {
protected:
    void SetUp() override
    {
        ServicingTest::SetUp();
        // The reprint finds its report runner through this global; TearDown clears it because
        // runner dies with the test.
        frmCRpt = &runner;
        folder.setCompany({{"CHK_NUM", "2000"}, {"CO_NAME", "Harbor Mortgage"}});
        folder.addRow("BANKTRST", {{"TRUST_NAME", "SERVACCT"}, {"TR_BKNAME", "First Bank"}, {"TR_BKIDM", "123456780"},
                                   {"TRCKG_ACCT", "0012345"}});
        folder.addRow("INVESTOR", {{"INV_NUM", "A"}, {"INV_NAME", "Ann Able"}, {"REF_NAME", "ABLE"}});
        folder.addRow("INVESTOR", {{"INV_NUM", "O'B"}, {"INV_NAME", "Otto O'Brien"}, {"REF_NAME", "OBRIEN"}});
        folder.addRow("INVESTOR", {{"INV_NUM", "BROKER"}, {"INV_NAME", "Harbor Mortgage"}});
        // Check 500 pays A two loans; O'B's check of the same number is another bank's.
        entry("A", "500", "20240110", "100", "L1");
        entry("O'B", "500", "20240111", "40", "L2");
        // A's two rows of check 500 are records 1 and 3, with O'B's check 500 between them, so a
        // reprint that took neighbouring rows, or went by number alone, would be caught.
        entry("A", "500", "20240110", "30", "L3");
        // The only row with a fee difference and the exported mark, and the newest of O'B, so it
        // is the one shown when that investor is opened.
        entry("O'B", "777", "20240201", "60", "L4", {{"SVCDIF_FEE", "1.25"}, {"EXPORTED", "T"}});
        entry("A", "501", "20240202", "120", "L5");
        entry("BROKER", "502", "20240202", "12.5", "FEES");
        folder.addRow("BORROWER", {{"ACCOUNT", "L9"}, {"L_NAME", "Baker"}});
        data->CurInvestor = "A";
    }
    // The window goes first, while the report runner and the data it uses still exist; the base
    // cleans up last.
    void TearDown() override
    {
        w.reset();
        frmCRpt = nullptr;
        ServicingTest::TearDown();
    }
    // The total also serves as the interest and the check date as the hold date. Fields in extra
    // are added after the eight fixed ones.
    void entry(const std::string& inv, const std::string& num, const std::string& date, const std::string& total,
               const std::string& account, qvtest::FieldValues extra = {})
    {
        qvtest::FieldValues row = {{"INV_NUM", inv},      {"CHK_NUM", num},      {"CHK_DATE", date},
                                   {"TOTAL_CHK", total},  {"INTEREST", total},   {"ACCOUNT", account},
                                   {"BORR_LNAME", "Lee"}, {"HOLD_DATE", date}};
        row.insert(row.end(), extra.begin(), extra.end());
        folder.addRow("CHK_HIST", row);
    }
    // Calling it again builds the new window before the old one is destroyed; a test that needs
    // the old one closed first calls w.reset().
    TfrmAdjustment& open()
    {
        w = std::make_unique<TfrmAdjustment>();
        w->show();
        settle();
        return *w;
    }
    xbase::Table& hist() { return data->tblChkHist; }
    // Walks the table as the window has filtered and ordered it, so the result is what the user
    // would see, then goes back to the row it started from. A record number of 0 means there was
    // no row to return to.
    Strings shownAccounts()
    {
        Strings out;
        xbase::Table& t = hist();
        const std::uint32_t at = t.recNo();
        for (t.first(); !t.eof(); t.next())
            out.push_back(t.asString("ACCOUNT"));
        if (at)
            t.go(at);
        return out;
    }
    // Leaves the table on the first shown row of the account. FAIL() returns only from this
    // helper, so the caller still runs on after a miss.
    void goToAccount(const std::string& account)
    {
        for (hist().first(); !hist().eof(); hist().next())
            if (hist().asString("ACCOUNT") == account)
                return;
        FAIL() << account;
    }
    // Every modal window the code opens is answered here.
    void onModal(std::function<int(QDialog&)> f) { core::setModalRunner(std::move(f)); }
    // The reprint of the entry of account, with the answers given.
    void reprint(const std::string& account, ui::Answer newNumber, std::optional<ui::Answer> printed,
                 std::optional<std::pair<K, std::string>> message = std::nullopt)
    {
        // The check to reprint is taken from the current row, so the move comes before the click.
        goToAccount(account);
        qvtest::prompts().answer(K::YesNo, newNumber, "Use New Check Number and Date?");
        if (message)
            qvtest::prompts().expectMessage(message->first, message->second);
        // With no value the question is not expected at all, which is how a test states that the
        // reprint ended without asking it.
        if (printed)
            qvtest::prompts().answer(K::YesNo, *printed, "Did Checks Print Properly?");
        // All answers are queued by now, because the click runs the whole reprint, preview
        // included, before it returns.
        w->PrintCheckBtn->click();
    }

    TfrmCRpt runner;
    qvtest::ModalScript modals;
    PreviewCloser previews{folder};
    std::unique_ptr<TfrmAdjustment> w;
};

// The rows run from oldest to newest and the window opens on the last: for A they are L1 and L3 of
// January 10, then L5 of February 2, which is current. The quote in O'B must not break the
// selection by investor.
TEST_F(AdjustmentTest, OnlyTheCurrentInvestorsEntriesShowNewestFirstEvenWithAQuoteInItsNumber)
{
    EXPECT_FALSE(core::IsPlaceholderClass("TfrmAdjustment"));
    open();
    EXPECT_TRUE(data->AdjustmentEditorOpen);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Account Adjustment"));
    EXPECT_EQ(hist().asString("ACCOUNT"), "L5");
    EXPECT_EQ(shownAccounts(), (Strings{"L1", "L3", "L5"}));
    EXPECT_EQ(w->DBTextREF_NAME->text(), QStringLiteral("ABLE"));
    EXPECT_FALSE(w->lblExported->isVisibleTo(w.get()));
    EXPECT_FALSE(w->EditSVCDIF_FEE->isVisibleTo(w.get()));

    data->CurInvestor = "O'B";
    // Changing CurInvestor alone does not refill the window; activating it does.
    w->FormActivate();
    EXPECT_EQ(shownAccounts(), (Strings{"L2", "L4"}));
    EXPECT_EQ(hist().asString("ACCOUNT"), "L4");
    EXPECT_EQ(w->DBTextREF_NAME->text(), QStringLiteral("OBRIEN"));
    // The newest entry has a fee difference and was exported.
    EXPECT_TRUE(w->lblExported->isVisibleTo(w.get()));
    EXPECT_TRUE(w->EditSVCDIF_FEE->isVisibleTo(w.get()));
    // First moves from L4 to L2, which has neither a fee difference nor the exported mark, so both
    // controls must follow the row and hide again.
    w->DBNavigator1->click(NavButton::First);
    EXPECT_FALSE(w->lblExported->isVisibleTo(w.get()));
    EXPECT_FALSE(w->EditSVCDIF_FEE->isVisibleTo(w.get()));

    // Closing gives the whole history back in its usual order.
    w.reset();
    // The history table is shared, so closing has to clear the open flag, give up its use of the
    // table and let the data source edit by itself again.
    EXPECT_FALSE(data->AdjustmentEditorOpen);
    EXPECT_EQ(data->UseCount(hist()), 0);
    EXPECT_TRUE(data->srcChkHist.autoEdit());
}

// With a master password set, typing into a field must not start an edit, or the password asked by
// the Edit button could be passed by.
TEST_F(AdjustmentTest, EditAndDeleteNeedTheMasterPasswordAndInsertDoesNot)
{
    folder.setCompany({{"DEF_ACCT", "SECRET"}});
    open();
    EXPECT_FALSE(data->srcChkHist.autoEdit());
    for (NavButton b : {NavButton::Edit, NavButton::Delete}) {
        SCOPED_TRACE(ui::navButtonName(b));
        // One click uses up three steps: the wrong password, the message, and the cancel of the
        // dialog that comes back.
        qvtest::typeMasterPassword(modals, "wrong");
        qvtest::prompts().expectMessage("Password Incorrect! Please Re-enter Password.");
        qvtest::cancelMasterPassword(modals);
        w->DBNavigator1->click(b);
        EXPECT_EQ(hist().state(), xbase::State::Browse);
        EXPECT_FALSE(w->SelectBorrBtn->isEnabled());
    }
    EXPECT_EQ(folder.column("CHK_HIST", "ACCOUNT").size(), 6u);

    // The stored password is SECRET, so this also shows that case does not count.
    qvtest::typeMasterPassword(modals, "secret");
    w->DBNavigator1->click(NavButton::Edit);
    EXPECT_EQ(hist().state(), xbase::State::Edit);
    EXPECT_TRUE(w->SelectBorrBtn->isEnabled());
    w->DBNavigator1->click(NavButton::Cancel);
    EXPECT_FALSE(w->SelectBorrBtn->isEnabled());

    // Insert: no password, today as check and hold date, the current investor.
    w->DBNavigator1->click(NavButton::Insert);
    ASSERT_EQ(hist().state(), xbase::State::Insert);
    // No scripted dialog was left over or used, so Insert asked for nothing.
    EXPECT_EQ(modals.pending(), 0u);
    EXPECT_EQ(hist().asString("INV_NUM"), "A");
    EXPECT_EQ(hist().asDate("CHK_DATE"), base::Date::fromYmd(2024, 3, 5));
    EXPECT_EQ(hist().asDate("HOLD_DATE"), base::Date::fromYmd(2024, 3, 5));
    EXPECT_TRUE(w->SelectBorrBtn->isEnabled());
    // "Deposit" keeps its first letter.
    w->ComboDIRECT_ACH->setCurrentIndex(w->ComboDIRECT_ACH->findText(QStringLiteral("Deposit")));
    EXPECT_EQ(hist().asString("DIRECT_ACH"), "D");
    w->DBNavigator1->click(NavButton::Post);
    EXPECT_EQ(folder.column("CHK_HIST", "INV_NUM").back(), "A");
    EXPECT_EQ(folder.column("CHK_HIST", "DIRECT_ACH").back(), "D");

    // The right password: the delete goes through (after its own question).
    goToAccount("L1");
    // The password comes first and the delete question second; a refused password never reaches
    // the question.
    qvtest::typeMasterPassword(modals, "secret");
    qvtest::prompts().answer(K::OkCancel, ui::Answer::Ok, "Delete record?");
    w->DBNavigator1->click(NavButton::Delete);
    // The empty account is the row inserted above, dated March 5 and therefore last.
    EXPECT_EQ(shownAccounts(), (Strings{"L3", "L5", ""}));
}

// Insert sets the check date to March 5. A blank fee date takes that date, while February 1 is
// kept.
TEST_F(AdjustmentTest, LeavingDatePaidFillsAnEmptyServicingFeeDateOnly)
{
    open();
    const base::Date chkDate = base::Date::fromYmd(2024, 3, 5);
    const base::Date feeDate = base::Date::fromYmd(2024, 2, 1);
    const struct {
        base::Date before, after;
    } cases[] = {{base::Date(), chkDate}, {feeDate, feeDate}};
    for (const auto& c : cases) {
        w->DBNavigator1->click(NavButton::Insert);
        if (!c.before.isBlank())
            hist().setDate("SRVC_FEE_D", c.before);
        w->wwDBDateTimePicker1Exit();
        EXPECT_EQ(hist().asDate("SRVC_FEE_D"), c.after);
        // Cancel drops the inserted row, so the next case starts from a fresh one.
        w->DBNavigator1->click(NavButton::Cancel);
    }
    // Browsing, nothing changes.
    w->wwDBDateTimePicker1Exit();
    // Outside an edit the handler must neither fill the date nor put the table into edit state.
    EXPECT_TRUE(hist().asDate("SRVC_FEE_D").isBlank());
    EXPECT_EQ(hist().state(), xbase::State::Browse);
}

TEST_F(AdjustmentTest, TheBorrowerPickFillsTheLoanAndLastName)
{
    open();
    w->DBNavigator1->click(NavButton::Insert);
    // Starts as true so that the later check fails if the picker never opened.
    bool addShown = true;
    onModal([&](QDialog& d) {
        auto* picker = qobject_cast<TfrmActive*>(&d);
        EXPECT_NE(picker, nullptr);
        if (!picker)
            return int(ui::mrCancel);
        addShown = picker->AddBtn->isVisibleTo(picker);
        // Stands for the user's choice: the picker hands its result back through CurAccount, and
        // mrOk tells the window to use it.
        data->CurAccount = "L9";
        return int(ui::mrOk);
    });
    w->SelectBorrBtn->click();
    EXPECT_FALSE(addShown);
    EXPECT_EQ(hist().asString("ACCOUNT"), "L9");
    // The last name is looked up in BORROWER by the picked account.
    EXPECT_EQ(hist().asString("BORR_LNAME"), "Baker");
    EXPECT_EQ(data->CurAccount, "L9");
}

// The handler reads pick by reference, so emptying it turns the same handler into a cancel for the
// second click.
TEST_F(AdjustmentTest, SelectSwitchesTheInvestorAndACancelKeepsIt)
{
    open();
    std::string pick = "O'B";
    onModal([&](QDialog& d) {
        EXPECT_EQ(core::WindowClassOf(&d), "TfrmActiveI");
        if (pick.empty())
            return int(ui::mrCancel);
        data->CurInvestor = pick;
        return int(ui::mrOk);
    });
    w->BitBtn3->click();
    EXPECT_EQ(data->CurInvestor, "O'B");
    EXPECT_EQ(shownAccounts(), (Strings{"L2", "L4"}));
    pick.clear();
    w->BitBtn3->click();
    EXPECT_EQ(data->CurInvestor, "O'B");
    EXPECT_EQ(shownAccounts(), (Strings{"L2", "L4"}));
}

TEST_F(AdjustmentTest, SearchForAnyCheckSwitchesToItsInvestorOrSaysItIsNotThere)
{
    open();
    std::string typed;
    // One handler answers both dialogs and tells them apart by class: the first only leads on to
    // the advanced search, where the number is typed.
    onModal([&](QDialog& d) {
        if (auto* find = qobject_cast<TfrmFindCheck*>(&d)) {
            EXPECT_EQ(find->windowTitle(), QStringLiteral("Find Check"));
            find->btnAdv->click();
            return int(ui::mrOk);
        }
        auto* adv = qobject_cast<TfrmAdvFind*>(&d);
        EXPECT_NE(adv, nullptr);
        if (!adv)
            return int(ui::mrCancel);
        adv->edtCheckNum->setText(QString::fromStdString(typed));
        adv->btnSearch->click();
        // The search button sets the result itself, so the handler passes that on instead of
        // choosing one.
        return adv->modalResult();
    });
    // Check 777 belongs to O'B while A is current, so finding it has to change the investor and
    // reload the rows.
    typed = "777";
    w->BitBtn1->click();
    EXPECT_EQ(data->CurInvestor, "O'B");
    EXPECT_EQ(hist().asString("ACCOUNT"), "L4");
    EXPECT_EQ(shownAccounts(), (Strings{"L2", "L4"}));
    EXPECT_EQ(w->DBTextREF_NAME->text(), QStringLiteral("OBRIEN"));

    // The search looks through all investors, so after a miss the window must return to O'B and to
    // row L4.
    typed = "4242";
    qvtest::prompts().expectMessage("Check# 4242 not found!");
    w->BitBtn1->click();
    EXPECT_EQ(data->CurInvestor, "O'B");
    EXPECT_EQ(hist().asString("ACCOUNT"), "L4");
    EXPECT_EQ(shownAccounts(), (Strings{"L2", "L4"}));

    // A text that is not a number keeps the dialog open.
    TfrmAdvFind adv;
    adv.edtCheckNum->setText(QStringLiteral("12x"));
    qvtest::prompts().expectMessage(K::Error, "Please enter a valid Check# !");
    adv.btnSearchClick();
    EXPECT_EQ(adv.modalResult(), ui::mrNone);
}

// The key counts as handled even when the password is cancelled. Another key, or the same key in
// the account field, is passed on.
TEST_F(AdjustmentTest, AltF10OpensTheFeeFieldsBehindTheMasterPassword)
{
    folder.setCompany({{"DEF_ACCT", "SECRET"}});
    open();
    qvtest::cancelMasterPassword(modals);
    EXPECT_TRUE(w->FormKeyDown(w->EditSRVC_FEE, Qt::Key_F10, Qt::AltModifier));
    EXPECT_EQ(hist().state(), xbase::State::Browse);
    EXPECT_FALSE(w->EditSVCDIF_FEE->isVisibleTo(w.get()));
    EXPECT_FALSE(w->FormKeyDown(w->EditSRVC_FEE, Qt::Key_F9, Qt::AltModifier));
    EXPECT_FALSE(w->FormKeyDown(w->EditACCOUNT, Qt::Key_F10, Qt::AltModifier));

    qvtest::typeMasterPassword(modals, "secret");
    EXPECT_TRUE(w->FormKeyDown(w->EditOTHER_FEES, Qt::Key_F10, Qt::AltModifier));
    EXPECT_EQ(hist().state(), xbase::State::Edit);
    // L5 has no fee difference, so the field shows here because of the key and not because of the
    // row.
    EXPECT_TRUE(w->EditSVCDIF_FEE->isVisibleTo(w.get()));
    EXPECT_EQ(modals.pending(), 0u);
}

// Under the old number there is nothing to save afterwards, so the question whether the checks
// printed is not asked.
TEST_F(AdjustmentTest, ReprintWithoutANewNumberLeavesTheHistoryAsItWas)
{
    open();
    const Strings before = folder.column("CHK_HIST", "CHK_NUM");
    reprint("L3", ui::Answer::No, std::nullopt);
    ASSERT_EQ(previews.texts.size(), 1u);
    // Only this investor's entries of check 500, under the old number.
    EXPECT_EQ(previews.accounts[0], (Strings{"L1", "L3"}));
    EXPECT_EQ(previews.numbers[0], (Strings{"500", "500"}));
    EXPECT_EQ(folder.column("CHK_HIST", "CHK_NUM"), before);
    EXPECT_EQ(folder.company("CHK_NUM"), "2000");
    // The window is back where it was.
    EXPECT_EQ(hist().asString("ACCOUNT"), "L3");
    EXPECT_EQ(shownAccounts(), (Strings{"L1", "L3", "L5"}));
}

// The new number is already in the work table when the preview shows, but the history and the
// company's next number change only after the user confirms the print.
TEST_F(AdjustmentTest, ReprintUnderANewNumberRenumbersTheCheckOnlyWhenItPrinted)
{
    open();
    const Strings before = folder.column("CHK_HIST", "CHK_NUM");
    reprint("L1", ui::Answer::Yes, ui::Answer::No);
    ASSERT_EQ(previews.numbers.size(), 1u);
    EXPECT_EQ(previews.numbers[0], (Strings{"2000", "2000"}));
    EXPECT_EQ(folder.column("CHK_HIST", "CHK_NUM"), before);
    EXPECT_EQ(folder.company("CHK_NUM"), "2000");

    reprint("L1", ui::Answer::Yes, ui::Answer::Yes);
    // Records 1 and 3 take 2000; O'B's check 500 in record 2 keeps its number.
    EXPECT_EQ(folder.column("CHK_HIST", "CHK_NUM"), (Strings{"2000", "500", "2000", "777", "501", "502"}));
    EXPECT_EQ(folder.column("CHK_HIST", "CHK_DATE"),
              (Strings{"03/05/2024", "01/11/2024", "03/05/2024", "02/01/2024", "02/02/2024", "02/02/2024"}));
    EXPECT_EQ(folder.company("CHK_NUM"), "2001");
    EXPECT_EQ(hist().asString("ACCOUNT"), "L1");
    // The two rows now carry March 5, so they move behind L5 of February 2, and the window still
    // stands on L1.
    EXPECT_EQ(shownAccounts(), (Strings{"L5", "L1", "L3"}));
}

// The check password is a setting of its own, apart from the master password. One wrong entry ends
// the reprint before any question about a new number.
TEST_F(AdjustmentTest, ARefusedCheckPasswordPrintsNothing)
{
    folder.setCompany({{"CK_PASS", "SECRET"}});
    open();
    qvtest::typeCheckPassword(modals, "wrong");
    qvtest::prompts().expectMessage("Password Incorrect!");
    w->PrintCheckBtn->click();
    EXPECT_TRUE(previews.texts.empty());
    EXPECT_EQ(folder.column("CHK_HIST", "CHK_NUM")[0], "500");
}

// A new number was accepted, but with no preview shown it must not be used up: history and company
// row stay as they were.
TEST_F(AdjustmentTest, WithoutAPreviewNothingIsAskedAndTheNumberStays)
{
    open();
    folder.removeFile("QV_CkLSt.Rpt");
    reprint("L1", ui::Answer::Yes, std::nullopt, std::pair{K::Information, std::string("QX_CkLSt.Rpt not found.")});
    EXPECT_TRUE(previews.texts.empty());
    EXPECT_EQ(folder.column("CHK_HIST", "CHK_NUM")[0], "500");
    EXPECT_EQ(folder.company("CHK_NUM"), "2000");
}

// The text is searched among all texts of the page, so its place on the stub is not checked.
TEST_F(AdjustmentTest, AReprintedFeeCheckSaysServicingFeesOnItsStub)
{
    data->CurInvestor = "BROKER";
    open();
    reprint("FEES", ui::Answer::No, std::nullopt);
    ASSERT_EQ(previews.texts.size(), 1u);
    const Strings& texts = previews.texts[0];
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Servicing fees"), texts.end());
}

TEST_F(AdjustmentTest, AnotherProgramHoldingTheWorkTableStopsTheReprint)
{
    // The table has to exist before the child can open and hold it.
    ASSERT_TRUE(core::CreateTempChk(folder.path()));
    // The child reports on ready once it has tried to open the table, then waits on done until the
    // parent has finished the reprint.
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const std::string path = folder.file("TEMPCHK.DBF");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char c = 0;
        xbase::Table t(path);
        try {
            t.open();
            // Stays 0 when the open fails, so the parent stops at its check of held instead of
            // testing with a free table.
            c = 1;
        } catch (...) {
        }
        (void)!write(ready[1], &c, 1);
        (void)!read(done[0], &c, 1);
        // Leaves at once, without running the destructors and exit handlers of the test program
        // copied by fork.
        _exit(0);
    }
    char held = 0;
    // Blocks until the child has answered, so the reprint cannot start before the table is held.
    ASSERT_EQ(read(ready[0], &held, 1), 1);
    ASSERT_EQ(held, 1);
    open();
    // The new number is accepted first and the error comes after it, so the company's next number
    // must still be 2000.
    reprint("L1", ui::Answer::Yes, std::nullopt,
            std::pair{K::Error, std::string(TfrmAdjustment::TempChkMessage)});
    EXPECT_STREQ(TfrmAdjustment::TempChkMessage,
                 "Cannot create temporary file. Please make sure no other user printing checks!");
    char go = 1;
    (void)!write(done[1], &go, 1);
    int status = 0;
    // Collects the child, so that its hold on the table has ended before the folder is cleaned up.
    waitpid(child, &status, 0);
    EXPECT_TRUE(previews.texts.empty());
    EXPECT_EQ(folder.company("CHK_NUM"), "2000");
    EXPECT_EQ(hist().asString("ACCOUNT"), "L1");
}

} // namespace
