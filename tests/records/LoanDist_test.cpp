// The "Distribution" page of the loan window headless: the work table loaded from SHARE, new
// participations through "Loan Distribution" and the investor picker, removals, the question
// when the loan is left not fully distributed, and the write-back against another program's
// changes.
#include "base/Clock.h"
#include "records/ActiveI.h"
#include "records/InpuBorr.h"
#include "records/LoanDist.h"
#include "RecordsFixture.h"
#include "support/OtherProgram.h"

#include "ui/DbNavigator.h"
#include "ui/Window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <map>

using rectest::K;

namespace {

// Works the Distribution page from opening a loan to closing it, since closing is when the work
// table goes back to SHARE. open() loads the loan's shares into tblTempShare, clicks on
// LoanDistNav act on that table, and shares() reads the file after closeQuietly(). The modal
// windows and questions appear inside the click or the close, so scriptInsert() and the expected
// prompts have to be set up before the action that raises them.
class DistributionPage : public rectest::RecordsTest {
protected:
    void SetUp() override
    {
        RecordsTest::SetUp();
        data->UserFolder = folder.path();
        folder.setCompany({{"DEF_D_P", "$"}, {"DEF_SERV", "10"}, {"MIN_SERV", "0"}});
        folder.addRow("INVESTOR", {{"INV_NUM", "INV1"}, {"INV_NAME", "First Investor"}});
        folder.addRow("INVESTOR", {{"INV_NUM", "INV2"}, {"INV_NAME", "Second Investor"}});
        main->show();
        QApplication::setActiveWindow(main.get());
        settle();
    }
    void TearDown() override
    {
        // The runner left by scriptInsert() holds a plain pointer to a table of the window, so it
        // is dropped before the base fixture takes the windows down.
        core::setModalRunner(nullptr);
        RecordsTest::TearDown();
    }

    void addLoan(const std::string& account, const std::string& stat = "I", const std::string& payment = "1000",
                 const std::string& remBal = "100000", const std::string& fundDate = "")
    {
        folder.addRow("BORROWER", {{"ACCOUNT", account}, {"L_NAME", "Lee"}});
        folder.addRow("LOAN", {{"ACCOUNT", account}, {"PIPESTAT", stat}, {"TYPE_LOAN", "A"}, {"LOANAMT", "100000"},
                               {"PAYMENT", payment}, {"REM_BAL", remBal}, {"RATE", "10"}, {"TERM", "360"},
                               {"PER_PERIOD", "Monthly"}, {"PPP_3", "Y"}, {"DATE_FUND", fundDate}});
        folder.addRow("PROPERTY", {{"ACCOUNT", account}});
    }
    // The fraction is a part of 1, not a percentage: 0.6 goes with 60,000 of a 100,000 loan.
    // Nothing here keeps the two in step, so the caller passes a matching pair. Each share carries
    // a flat service fee of 10.
    void addShare(const std::string& account, const std::string& inv, const std::string& amount,
                  const std::string& fraction)
    {
        folder.addRow("SHARE", {{"ACCOUNT", account}, {"INV_NUM", inv}, {"AMT_INVEST", amount},
                                {"PRCT_SHARE", fraction}, {"SRVC_D_P", "$"}, {"SRVC_FEE", "10"}});
    }
    // Returns null when the window did not open, so callers assert on the result before using it.
    TfrmInpuBorr* open(const std::string& account)
    {
        data->CurAccount = account;
        main->Dispatch("Borrower1");
        settle();
        TfrmInpuBorr* w = frmInpuBorr.data();
        if (w) {
            w->pcBorrowerInfo->setCurrentWidget(w->page("tsDistribution"));
            settle();
        }
        return w;
    }
    // The deferred delete is sent by hand, so the window is really gone and the next open() builds
    // a new one. After a close that was not refused, w must not be used again.
    void closeQuietly(TfrmInpuBorr* w)
    {
        w->subWindow()->close();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A missing control or one that is not a label gives an empty text, so the comparison fails
    // instead of the test crashing.
    static QString label(TfrmInpuBorr* w, const char* name)
    {
        auto* l = qobject_cast<QLabel*>(w->control(name));
        return l ? l->text() : QString();
    }
    // SHARE's rows of the account: INV_NUM -> AMT_INVEST.
    std::multimap<std::string, std::string> shares(const std::string& account) const
    {
        // A multimap, because one investor can hold several shares of the same loan. Its order by
        // investor also frees the comparisons from the order of the records.
        std::multimap<std::string, std::string> out;
        const auto acc = folder.column("SHARE", "ACCOUNT");
        const auto inv = folder.column("SHARE", "INV_NUM");
        const auto amt = folder.column("SHARE", "AMT_INVEST");
        for (std::size_t i = 0; i < acc.size(); ++i)
            if (acc[i] == account)
                out.emplace(inv[i], amt[i]);
        return out;
    }
    // The modal windows of an Insert: the picker chooses `investor` (empty: closed without a
    // choice), the detail window gets `amount` and is closed by its button.
    void scriptInsert(TfrmInpuBorr* w, const std::string& investor, const char* amount, int* detailShown = nullptr,
                      base::Date* dateIn = nullptr)
    {
        // Valid only while w is open; a new window needs a new call.
        xbase::Table* temp = &w->tblTempShare;
        core::setModalRunner([temp, investor, amount, detailShown, dateIn](QDialog& d) {
            // Both modal windows of an Insert come through this one runner, first the picker and
            // then the detail window, and the type of the dialog tells them apart.
            if (auto* p = dynamic_cast<TfrmActiveI*>(&d)) {
                if (investor.empty())
                    return static_cast<int>(core::mrCancel);
                p->edtInvestor->setText(QString::fromStdString(investor));
                // QLineEdit::setText does not emit textEdited, so the signal is raised by hand to
                // make the window treat the text as typed.
                p->edtInvestor->textEdited(QString::fromStdString(investor));
                p->btnSelect->click();
                return p->modalResult();
            }
            // The cast to a reference throws for any other dialog, so an unexpected window cannot
            // pass for the detail window.
            auto& l = dynamic_cast<TfrmLoanDist&>(d);
            if (detailShown)
                ++*detailShown;
            // Read before the row is touched, so it is the date the program itself proposed.
            if (dateIn)
                *dateIn = temp->asDate("DATE_IN");
            EXPECT_EQ(l.windowTitle(), QStringLiteral("Loan Distribution"));
            temp->setCurrency("AMT_INVEST", base::Currency::parse(amount));
            // The window's own button closes it, so the result returned is the one the window set
            // and not one made up here.
            l.CloseBtn->click();
            return l.modalResult();
        });
    }
};

TEST_F(DistributionPage, LoadingShowsTheSharesAndLeavingWithoutAnEditWritesNothing)
{
    addLoan("100");
    addShare("100", "INV1", "60000", "0.6");
    addShare("100", "INV2", "40000", "0.4");
    // Taken before the window opens, so a write while loading would count as well as one on
    // closing.
    const auto fileBefore = qvtest::FolderFiles(folder.path());
    TfrmInpuBorr* w = open("100");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(label(w, "lblPctAssign"), "100.00");
    EXPECT_EQ(label(w, "lblUnAssignBal"), "0.00");
    std::vector<std::string> payments;
    for (w->tblTempShare.first(); !w->tblTempShare.eof(); w->tblTempShare.next())
        payments.push_back(w->tblTempShare.asCurrency("PAYMENT").toString());
    // The payment of 1,000 is split by the fractions: 0.6 gives 600.00 and 0.4 gives 400.00.
    EXPECT_EQ(payments, (std::vector<std::string>{"600.00", "400.00"}));
    // Two shares with a fee of 10 each make 20. It is read from the LOAN file while the window is
    // still open, so the sum does not wait for the close.
    EXPECT_EQ(field("LOAN", "100", "SRVC_DOL"), "20");
    // Counting the investors.
    auto* count = qobject_cast<QPushButton*>(w->control("btnBeneCount"));
    ASSERT_NE(count, nullptr);
    count->click();
    closeQuietly(w);
    EXPECT_EQ(field("LOAN", "100", "BENE_NUM"), "2");
    EXPECT_EQ(qvtest::FolderFiles(folder.path()).at("SHARE.DBF"), fileBefore.at("SHARE.DBF"));
}

TEST_F(DistributionPage, InsertAddsTheChosenInvestorAndAnInvestorAlreadyInTheLoanOnlyWhenWanted)
{
    addLoan("100");
    addShare("100", "INV1", "60000", "0.6");
    TfrmInpuBorr* w = open("100");
    ASSERT_NE(w, nullptr);
    // 100,000 less the 60,000 of INV1.
    EXPECT_EQ(label(w, "lblUnAssignBal"), "40,000.00");
    scriptInsert(w, "INV2", "40000");
    w->LoanDistNav->click(ui::NavButton::Insert);
    settle();
    EXPECT_EQ(label(w, "lblPctAssign"), "100.00");
    EXPECT_EQ(label(w, "lblUnAssignBal"), "0.00");

    // INV1 again: No adds nothing and shows no detail window.
    int shown = 0;
    scriptInsert(w, "INV1", "5000", &shown);
    // The question falls between the two modal windows: after the picker has returned INV1 and
    // before the detail window, which is why No leaves the counter at 0.
    qvtest::prompts().answer(K::YesNo, ui::Answer::No, "Investor already in the loan, add another one ?");
    w->LoanDistNav->click(ui::NavButton::Insert);
    settle();
    EXPECT_EQ(shown, 0);
    // No investor chosen: nothing either.
    scriptInsert(w, "", "5000", &shown);
    w->LoanDistNav->click(ui::NavButton::Insert);
    settle();
    EXPECT_EQ(shown, 0);
    closeQuietly(w);
    // Of the three inserts only the first reached the file; the refused one and the one without a
    // choice left no row.
    EXPECT_EQ(shares("100"), (std::multimap<std::string, std::string>{{"INV1", "60000"}, {"INV2", "40000"}}));
    EXPECT_EQ(field("LOAN", "100", "PRC_DIST"), "0.01");
}

// A new investor's Date In is the loan's funding date until a payment of the loan is posted, so
// the first distribution includes them; then today. A payment row not posted does not count.
TEST_F(DistributionPage, ANewInvestorStartsAtTheFundingDateUntilAPaymentIsPosted)
{
    // Holds the clock at 9:00 on 5 March 2024, the time being given in milliseconds, so that
    // "today" is a known date for the comparisons.
    const base::clock::FixedClock at{base::DateTime{base::Date::fromYmd(2024, 3, 5), 9 * 3600000}};
    struct Case {
        const char* what;
        // Year, month and day without separators, as in 20240115; empty leaves the loan without a
        // funding date.
        const char* fundDate;
        const char* posted;  // "" for no payment row
        base::Date want;
    };
    // The second and third cases differ only in the POSTED mark, so that mark alone moves the date
    // from 15 January to 5 March. The last case has no funding date to use and falls back to
    // today.
    const Case cases[] = {
        {"no payment yet", "20240115", "", base::Date::fromYmd(2024, 1, 15)},
        {"a payment not posted", "20240115", "F", base::Date::fromYmd(2024, 1, 15)},
        {"a payment posted", "20240115", "T", base::Date::fromYmd(2024, 3, 5)},
        {"no funding date", "", "", base::Date::fromYmd(2024, 3, 5)},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets an account of its own, 200 to 203, because the rows of the earlier cases
        // are still in the files.
        const std::string account = std::to_string(200 + n++);
        addLoan(account, "I", "1000", "100000", c.fundDate);
        addShare(account, "INV1", "60000", "0.6");
        // A posted payment of another loan is there in every case. A search that ignored the
        // account would find it and give today's date in the first two cases as well.
        folder.addRow("SERVFILE", {{"ACCOUNT", "OTHER"}, {"PMT_NUM", "1"}, {"POSTED", "T"}});
        if (*c.posted)
            folder.addRow("SERVFILE", {{"ACCOUNT", account}, {"PMT_NUM", "1"}, {"POSTED", c.posted}});
        TfrmInpuBorr* w = open(account);
        ASSERT_NE(w, nullptr);
        // The runner fills this in from the detail window; if that window is never shown, the date
        // stays at its default and does not match.
        base::Date dateIn;
        scriptInsert(w, "INV2", "40000", nullptr, &dateIn);
        w->LoanDistNav->click(ui::NavButton::Insert);
        settle();
        EXPECT_EQ(dateIn, c.want);
        closeQuietly(w);
    }
}

TEST_F(DistributionPage, DeleteAskedNoKeepsTheRowYesRemovesItAtWriteBackWithOneAuditEntry)
{
    addLoan("100");
    addShare("100", "INV1", "60000", "0.6");
    addShare("100", "INV2", "40000", "0.4");
    TfrmInpuBorr* w = open("100");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->LoanDistNav->button(ui::NavButton::Delete)->isEnabled());
    // Delete acts on the current row of the work table, so INV1 is made current first, and once
    // more before the second attempt.
    w->tblTempShare.first();
    qvtest::prompts().answer(K::YesNo, ui::Answer::No, "Are you sure you still want to Delete this Investor?");
    w->LoanDistNav->click(ui::NavButton::Delete);
    EXPECT_EQ(label(w, "lblPctAssign"), "100.00");
    w->tblTempShare.first();
    qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Are you sure you still want to Delete this Investor?");
    w->LoanDistNav->click(ui::NavButton::Delete);
    // The 60 percent of INV1 is gone, and the share of INV2 is left.
    EXPECT_EQ(label(w, "lblPctAssign"), "40.00");
    // Read before the close, since the flag belongs to the window.
    EXPECT_TRUE(w->DistributionChanged);
    closeQuietly(w);
    EXPECT_EQ(shares("100"), (std::multimap<std::string, std::string>{{"INV2", "40000"}}));
    // The question was asked twice but only the Yes leaves an audit entry. The assertion is fatal
    // because the fields read next need that row.
    ASSERT_EQ(rowsOf("TAUD", "100"), 1);
    EXPECT_EQ(field("TAUD", "100", "ADD_EDIT"), "DEL");
    EXPECT_EQ(field("TAUD", "100", "ENTRY"), "DELELED DISTRIBUTION RECORD");
}

TEST_F(DistributionPage, ALoanNotFullyDistributedAsksBeforeItIsLeftUnlessInactiveOrPaidOff)
{
    addLoan("100", "A");
    addShare("100", "INV1", "50000", "0.5");
    TfrmInpuBorr* w = open("100");
    ASSERT_NE(w, nullptr);
    qvtest::prompts().answer(K::YesCancel, ui::Answer::Cancel, "not fully distributed. Exit Anyway?");
    // Closed directly and not through closeQuietly(), because Cancel must keep the window alive
    // and w is used again below.
    w->subWindow()->close();
    settle();
    ASSERT_TRUE(frmInpuBorr);
    EXPECT_EQ(data->CurAccount, "100");
    qvtest::prompts().answer(K::YesCancel, ui::Answer::Yes, "Exit Anyway?");
    closeQuietly(w);
    EXPECT_FALSE(frmInpuBorr);

    for (auto [account, stat, remBal] : {std::tuple{"200", "I", "100000"}, std::tuple{"300", "A", "0"}}) {
        addLoan(account, stat, "1000", remBal);
        addShare(account, "INV1", "50000", "0.5");
        TfrmInpuBorr* x = open(account);
        ASSERT_NE(x, nullptr);
        closeQuietly(x);  // a question would fail the test
        EXPECT_FALSE(frmInpuBorr) << account;
    }
}

TEST_F(DistributionPage, AReadOnlyUserAndALoanWithoutAPaymentChangeNothing)
{
    addLoan("100", "A", "0");
    addShare("100", "INV1", "100000", "1");
    TfrmInpuBorr* w = open("100");
    ASSERT_NE(w, nullptr);
    int shown = 0;
    // A full script is installed although no dialog should appear; if one did, the counter would
    // show it.
    scriptInsert(w, "INV2", "1000", &shown);
    qvtest::prompts().expectMessage(K::Warning, "Enter Loan Monthly Payment First!");
    w->LoanDistNav->click(ui::NavButton::Insert);
    settle();
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(w->tblTempShare.recordCount(), 1u);
    // Closing a loan without a payment may raise messages that are not the subject here. They are
    // tolerated for this one close, and the second half is strict again.
    qvtest::prompts().tolerateMessages();
    closeQuietly(w);
    qvtest::prompts().tolerateMessages(false);

    addLoan("200");
    addShare("200", "INV1", "100000", "1");
    // Set before the window opens, so it is in force while the loan loads as well as for the
    // clicks.
    data->ReadOnlyUser = true;
    TfrmInpuBorr* r = open("200");
    ASSERT_NE(r, nullptr);
    scriptInsert(r, "INV2", "1000", &shown);
    r->LoanDistNav->click(ui::NavButton::Insert);
    r->LoanDistNav->click(ui::NavButton::Delete);  // no question
    r->LoanDistNav->click(ui::NavButton::Edit);
    settle();
    EXPECT_EQ(shown, 0);
    // With the flag unset there is nothing to write back, which the unchanged shares confirm after
    // the close.
    EXPECT_FALSE(r->DistributionChanged);
    closeQuietly(r);
    EXPECT_EQ(shares("200"), (std::multimap<std::string, std::string>{{"INV1", "100000"}}));
}

TEST_F(DistributionPage, AnotherProgramsChangeAfterActivationIsKeptAndOurWriteBackRefused)
{
    addLoan("100");
    addShare("100", "INV1", "60000", "0.6");
    // The rounds build on each other because our own write is refused each time: the second starts
    // with the 55,000 of the first, and the third also finds INV9.
    for (int change = 0; change < 3; ++change) {
        SCOPED_TRACE(change);
        TfrmInpuBorr* w = open("100");
        ASSERT_NE(w, nullptr);
        const auto before = shares("100");
        {
            // The window has already loaded the shares, so this change comes behind its back. The
            // block ends the other program's access before our side goes on.
            qvtest::OtherProgram other(folder.file("SHARE.DBF"), "100");
            xbase::Table& t = other.table();
            if (change == 0) {  // changes the row
                t.edit();
                t.setCurrency("AMT_INVEST", base::Currency::fromInt(55000));
                t.post();
            } else if (change == 1) {  // adds one
                t.append();
                t.setString("ACCOUNT", "100");
                t.setString("INV_NUM", "INV9");
                t.setCurrency("AMT_INVEST", base::Currency::fromInt(1000));
                t.post();
            } else {  // deletes it
                t.deleteRecord();
            }
        }
        // What the file holds after the other program's change, and what it must still hold after
        // our close.
        const auto theirs = shares("100");
        // Gives the window a change of its own; without one there would be nothing to write back
        // and nothing to refuse.
        scriptInsert(w, "INV2", "40000");
        w->LoanDistNav->click(ui::NavButton::Insert);
        settle();
        qvtest::prompts().expectMessage(K::Warning, "changed by another user; your changes were not saved.");
        qvtest::prompts().tolerateMessages();
        closeQuietly(w);
        qvtest::prompts().tolerateMessages(false);
        // A refused write does not keep the window open; its changes are given up.
        EXPECT_FALSE(frmInpuBorr);
        EXPECT_EQ(shares("100"), theirs);
        // Guards the comparison above: had the other program changed nothing, equal shares would
        // prove nothing.
        EXPECT_NE(theirs, before);
        if (change == 2) {
            addShare("100", "INV1", "60000", "0.6");
        }
    }
}

} // namespace
