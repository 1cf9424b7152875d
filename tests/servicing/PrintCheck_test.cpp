// The check run of the pending check entries: numbering by investor and 13-line stub, the
// printed question after the preview has closed, Yes paying the run (broker check, history,
// printed payments, next check number) and No leaving it repeatable; the shipped check reports.
#include "servicing/PrintCheck.h"

#include "ServicingFixture.h"

#include "core/FormCRpt.h"
#include "core/Placeholders.h"
#include "core/ReportRunner.h"
#include "core/WorkTables.h"
#include "report/PageModel.h"
#include "report/Report.h"
#include "servicing/CheckRun.h"
#include "support/PdfText.h"
#include "ui/DatePicker.h"
#include "ui/ReportPreview.h"
#include "xbase/Table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>

namespace {

using servtest::K;
using Strings = std::vector<std::string>;

// Closes each report preview as soon as it shows, keeping its title, its texts and what the
// check work table held at that moment.
class PreviewReader {
public:
    struct Seen {
        std::string title;
        Strings texts;
        Strings tempChkNumbers, tempChkOneCheck, tempChkInterest;
    };
    PreviewReader(const qvtest::FixtureFolder& folder) : folder_(folder) {}
    std::vector<Seen> seen;

private:
    void look(ui::ReportPreview& p)
    {
        Seen s{p.windowTitle().toStdString(), p.model().texts(), folder_.column("TEMPCHK", "CHK_NUM"),
               folder_.column("TEMPCHK", "ONECHECK"), folder_.column("TEMPCHK", "INTEREST")};
        seen.push_back(std::move(s));
        p.close();
    }
    const qvtest::FixtureFolder& folder_;
    ScopedPreviewHook user_{[this](ui::ReportPreview& p) { look(p); }};
};

class PrintCheckTest : public servtest::ServicingTest {
protected:
    void SetUp() override
    {
        ServicingTest::SetUp();
        frmCRpt = &runner;
        folder.setCompany({{"CHK_NUM", "1001"}, {"CO_NAME", "Harbor Mortgage"}});
        folder.addRow("BANKTRST", {{"TRUST_NAME", "SERVACCT"}, {"TR_BKNAME", "First Bank"}, {"TR_BKIDM", "123456780"},
                                   {"TR_BKID", "123456780"}, {"TRCKG_ACCT", "0012345"}, {"TR_BKCITY", "Fresno"},
                                   {"TR_BKSTATE", "CA"}, {"TR_BKZIP", "93701"}});
    }
    void TearDown() override
    {
        frmCRpt = nullptr;
        ServicingTest::TearDown();
    }

    void investor(const std::string& number, bool oneCheck = false, const std::string& name = {})
    {
        folder.addRow("INVESTOR", {{"INV_NUM", number},
                                   {"INV_NAME", name.empty() ? "Investor " + number : name},
                                   {"ONECHECK", oneCheck ? "T" : "F"}});
    }
    void entry(const std::string& inv, const std::string& account, const std::string& total,
               const std::string& fee = "0", const std::string& hold = "20240301", const std::string& comments = {},
               qvtest::FieldValues extra = {})
    {
        qvtest::FieldValues row = {{"INV_NUM", inv},         {"ACCOUNT", account},  {"TOTAL_CHK", total},
                                   {"SRVC_FEE", fee},        {"INTEREST", total},   {"HOLD_DATE", hold},
                                   {"COMMENTS", comments},   {"PMT_NUM", "2"}};
        row.insert(row.end(), extra.begin(), extra.end());
        folder.addRow("CHK_FILE", row);
    }
    // A: 3 entries, B: 15 one-line entries, C: 2, each with a fee of 1.00.
    void threeInvestors(bool bOneCheck)
    {
        investor("A");
        investor("B", bOneCheck);
        investor("C");
        for (int i = 0; i < 3; ++i)
            entry("A", "L" + std::to_string(10 + i), "100", "1");
        for (int i = 0; i < 15; ++i)
            entry("B", "L" + std::to_string(10 + i), "10", "1");
        for (int i = 0; i < 2; ++i)
            entry("C", "L" + std::to_string(10 + i), "50", "1");
    }

    // The dialog as the user leaves it, Continue pressed.
    void run(TfrmPrintCheck& w, const std::string& number = "1001")
    {
        w.NextChkNum->setText(QString::fromStdString(number));
        w.OkBtnEnter();
        w.OkBtnClick();
    }
    // The check numbers of each investor's rows of a table, in record order.
    std::map<std::string, Strings> numbersByInvestor(const char* table, const char* field = "CHK_NUM") const
    {
        std::map<std::string, Strings> out;
        const Strings inv = folder.column(table, "INV_NUM"), num = folder.column(table, field);
        for (std::size_t i = 0; i < inv.size(); ++i)
            out[inv[i]].push_back(num[i]);
        return out;
    }
    void emptyTable(const char* table) const
    {
        xbase::Table t(folder.file(std::string(table) + ".DBF"));
        t.open(xbase::OpenMode::Exclusive);
        t.emptyTable();
    }
    static Strings distinct(Strings v)
    {
        v.erase(std::unique(v.begin(), v.end()), v.end());
        return v;
    }

    TfrmCRpt runner;
};

TEST_F(PrintCheckTest, TheDialogStartsFromTheCompanysNumberAndTheLoanBoxSwitchesTheRange)
{
    EXPECT_FALSE(core::IsPlaceholderClass("TfrmPrintCheck"));
    TfrmPrintCheck w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Print Check Dialog"));
    EXPECT_EQ(w.NextChkNum->text(), QStringLiteral("1001"));
    EXPECT_EQ(w.StartInv->currentText(), QString());
    EXPECT_EQ(w.EndInv->currentText(), QStringLiteral("ZZZ"));
    EXPECT_EQ(w.HoldDate->date(), base::Date::fromYmd(2024, 3, 5));
    EXPECT_FALSE(w.LoanNum->isEnabled());
    w.StartInv->setCurrentText("A");
    w.cbxByLoanNum->click();
    EXPECT_TRUE(w.LoanNum->isEnabled());
    EXPECT_FALSE(w.StartInv->isEnabled());
    EXPECT_EQ(w.StartInv->currentText(), QString());
    w.cbxByLoanNum->click();
    EXPECT_FALSE(w.LoanNum->isEnabled());
    EXPECT_TRUE(w.EndInv->isEnabled());
    // An empty end takes the start.
    w.StartInv->setCurrentText("B");
    w.EndInv->setCurrentText("");
    w.OkBtnEnter();
    EXPECT_EQ(w.EndInv->currentText(), QStringLiteral("B"));

    qvtest::prompts().expectMessage(K::Information, "QVClientSetup.msi is missing");
    w.MicrFontLabelClick();
}

TEST_F(PrintCheckTest, NumbersByInvestorAndStubAndPaysTheRunOnYes)
{
    struct Case {
        bool bOneCheck;
        std::map<std::string, Strings> checks;  // distinct numbers per investor
        std::string broker, next;
        Strings oneCheckColumn;                 // TEMPCHK.ONECHECK of B's rows 14 and 15
    } cases[] = {
        {false, {{"A", {"1001"}}, {"B", {"1002", "1003"}}, {"C", {"1004"}}}, "1005", "1006", {"0", "0"}},
        {true, {{"A", {"1001"}}, {"B", {"1002"}}, {"C", {"1003"}}}, "1004", "1005", {"1", "1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bOneCheck ? "B on one check" : "B on 13-line stubs");
        for (const char* table : {"CHK_FILE", "CHK_HIST", "INVESTOR"})
            emptyTable(table);
        folder.setCompany({{"CHK_NUM", "1001"}});
        threeInvestors(c.bOneCheck);
        PreviewReader previews(folder);
        {
            TfrmPrintCheck w;
            qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Did All Checks Print Properly?");
            run(w);
            EXPECT_EQ(w.modalResult(), ui::mrOk);
        }
        ASSERT_EQ(previews.seen.size(), 2u);
        EXPECT_EQ(previews.seen[0].title, "Print Check - QV_CkLSt.Rpt");
        EXPECT_EQ(previews.seen[1].title, "Print Servicing Fee Check - QV_CFLSt.Rpt");
        // The work table of the investor checks: one row per entry; B's last two by ONECHECK.
        const Strings& one = previews.seen[0].tempChkOneCheck;
        ASSERT_EQ(one.size(), 20u);
        EXPECT_EQ(Strings(one.begin() + 16, one.begin() + 18), c.oneCheckColumn);

        auto hist = numbersByInvestor("CHK_HIST");
        for (auto& [inv, numbers] : c.checks)
            EXPECT_EQ(distinct(hist[inv]), numbers) << inv;
        EXPECT_EQ(hist["BROKER"], (Strings{c.broker}));
        EXPECT_EQ(numbersByInvestor("CHK_HIST", "TOTAL_CHK")["BROKER"], (Strings{"20"}));  // 20 fees of 1.00
        EXPECT_EQ(numbersByInvestor("CHK_HIST", "SRVC_FEE_C")["A"], (Strings{c.broker, c.broker, c.broker}));
        EXPECT_TRUE(folder.column("CHK_FILE", "INV_NUM").empty());
        EXPECT_EQ(folder.company("CHK_NUM"), c.next);
        EXPECT_EQ(folder.company("CHK_DATE"), "03/05/2024");
    }
}

TEST_F(PrintCheckTest, StubLinesHeldEntriesAndTheLoanBox)
{
    // Twelve one-line entries and one "P:" entry make 14 lines: the "P:" entry starts check 2.
    investor("A");
    investor("B");
    for (int i = 0; i < 12; ++i)
        entry("A", "L" + std::to_string(10 + i), "10");
    entry("A", "L30", "10", "0", "20240301", "P: extra principal");
    // Held past the hold date: no number, pending after Yes.
    entry("B", "L40", "10", "0", "20240320");
    entry("B", "L41", "10");
    PreviewReader previews(folder);
    {
        TfrmPrintCheck w;
        qvtest::prompts().answer(K::YesNo, ui::Answer::No, "Did All Checks Print Properly?");
        run(w);
    }
    ASSERT_EQ(previews.seen.size(), 1u);
    const Strings numbers = previews.seen[0].tempChkNumbers;
    ASSERT_EQ(numbers.size(), 14u);
    EXPECT_EQ(distinct(Strings(numbers.begin(), numbers.begin() + 12)), (Strings{"1001"}));
    EXPECT_EQ(numbers[12], "1002");
    EXPECT_EQ(numbers[13], "1003");  // B's entry that is due; the held one is not in the run
    // The check shows the comment of a "P:" entry on its stub.
    const Strings& texts = previews.seen[0].texts;
    EXPECT_NE(std::find(texts.begin(), texts.end(), "extra principal"), texts.end());

    // By loan: only L41's entry. It is not the first entry's investor's, so the run's first check
    // takes the number after the start, as when the first investor's entries are all held.
    previews.seen.clear();
    {
        TfrmPrintCheck w;
        w.cbxByLoanNum->click();
        w.LoanNum->setText("L41");
        qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Did All Checks Print Properly?")
            .expectMessage(K::Information, "No fees to pay.");
        run(w, "2000");
    }
    ASSERT_EQ(previews.seen.size(), 1u);  // no broker check without fees
    EXPECT_EQ(previews.seen[0].tempChkNumbers, (Strings{"2001"}));
    EXPECT_EQ(folder.column("CHK_HIST", "ACCOUNT"), (Strings{"L41"}));
    EXPECT_EQ(folder.column("CHK_HIST", "SRVC_FEE_C"), (Strings{"0"}));  // no broker check named
    EXPECT_EQ(folder.company("CHK_NUM"), "2002");
    EXPECT_EQ(folder.column("CHK_FILE", "ACCOUNT").size(), 14u);
    EXPECT_EQ(distinct(folder.column("CHK_FILE", "CHK_PAID")), (Strings{"False"}));
}

TEST_F(PrintCheckTest, NoLeavesEveryEntryAndTheCompanyAsBeforeAndTheRunRepeatable)
{
    threeInvestors(false);
    PreviewReader previews(folder);
    {
        TfrmPrintCheck w;
        qvtest::prompts().answer(K::YesNo, ui::Answer::No, "Did All Checks Print Properly?");
        run(w);
        EXPECT_EQ(w.modalResult(), ui::mrNone);  // the dialog stays open
        EXPECT_EQ(folder.column("CHK_FILE", "CHK_NUM"), Strings(20, ""));
        EXPECT_EQ(distinct(folder.column("CHK_FILE", "CHK_PAID")), (Strings{"False"}));
        EXPECT_EQ(distinct(folder.column("CHK_FILE", "CHK_DATE")), (Strings{""}));
        EXPECT_EQ(folder.company("CHK_NUM"), "1001");
        EXPECT_TRUE(folder.column("CHK_HIST", "INV_NUM").empty());
        // The same dialog runs again.
        qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Did All Checks Print Properly?");
        run(w);
        EXPECT_EQ(w.modalResult(), ui::mrOk);
    }
    EXPECT_EQ(folder.company("CHK_NUM"), "1006");
}

TEST_F(PrintCheckTest, AnInvalidNumberRunsNothing)
{
    threeInvestors(false);
    PreviewReader previews(folder);
    TfrmPrintCheck w;
    for (const char* bad : {"", "10a", "1.5", "abc"}) {
        qvtest::prompts().expectMessage(K::Error, "Invalid Check Number");
        run(w, bad);
    }
    EXPECT_TRUE(previews.seen.empty());
    EXPECT_FALSE(folder.exists("TEMPCHK.DBF"));
    EXPECT_EQ(distinct(folder.column("CHK_FILE", "CHK_PAID")), (Strings{"False"}));
}

TEST_F(PrintCheckTest, ABlankServicingAccountIsWarnedAndTheRunGoesOn)
{
    emptyTable("BANKTRST");
    folder.addRow("BANKTRST", {{"TRUST_NAME", "SERVACCT"}, {"TR_BKIDM", "123456780"}});
    investor("A");
    entry("A", "L1", "10");
    PreviewReader previews(folder);
    TfrmPrintCheck w;
    qvtest::prompts()
        .expectMessage(K::Warning, "WARNING: EscrowVane SERVACCT Bank Routing and Account# cannot be blank!")
        .answer(K::YesNo, ui::Answer::No, "Did All Checks Print Properly?");
    run(w);
    EXPECT_EQ(previews.seen.size(), 1u);
}

TEST_F(PrintCheckTest, TheQuestionComesAfterThePreviewHasClosedAndNotWithoutOne)
{
    investor("A");
    entry("A", "L1", "10", "1");
    PreviewReader previews(folder);
    {
        TfrmPrintCheck w;
        // The runner has returned only once the preview is gone: nothing is open at the question.
        qvtest::prompts().answer(K::YesNo, ui::Answer::No, "Did All Checks Print Properly?");
        run(w);
        ASSERT_EQ(previews.seen.size(), 1u);
    }
    // Without a report file: the runner's message, the numbering cleared, no question.
    folder.removeFile("QV_CkLSt.Rpt");
    previews.seen.clear();
    TfrmPrintCheck w;
    qvtest::prompts().expectMessage(K::Information, "QX_CkLSt.Rpt not found.");
    run(w);
    EXPECT_TRUE(previews.seen.empty());
    EXPECT_EQ(w.modalResult(), ui::mrNone);
    EXPECT_EQ(folder.column("CHK_FILE", "CHK_PAID"), (Strings{"False"}));
    EXPECT_EQ(folder.column("CHK_FILE", "CHK_NUM"), (Strings{""}));
    EXPECT_EQ(folder.company("CHK_NUM"), "1001");
}

TEST_F(PrintCheckTest, AnEntryLeavesNoHistoryOnlyWhenEveryAmountIsZero)
{
    investor("A");
    entry("A", "L1", "100", "1");
    // A fee-only line: no check amount, but interest the year-end forms must see.
    entry("A", "L2", "0", "5", "20240301", {}, {{"INTEREST", "5"}});
    entry("A", "L3", "0", "0", "20240301", {}, {{"INTEREST", "0"}});
    PreviewReader previews(folder);
    {
        TfrmPrintCheck w;
        qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Did All Checks Print Properly?");
        run(w);
    }
    EXPECT_EQ(folder.column("CHK_HIST", "ACCOUNT"), (Strings{"L1", "L2", "FEES"}));
    EXPECT_EQ(folder.column("CHK_HIST", "INTEREST")[1], "5");
    EXPECT_TRUE(folder.column("CHK_FILE", "ACCOUNT").empty());
}

TEST_F(PrintCheckTest, YesMarksThePaidPaymentsAndTheDueNsfRowsPrinted)
{
    investor("A");
    entry("A", "L1", "100", "1");  // payment 2 of L1
    struct Row {
        const char* account;
        const char* pmtNum;
        const char* comments;
        const char* hold;
        const char* printed;  // after Yes
    } rows[] = {
        {"L1", "2", "", "20240301", "True"},                  // paid by the run
        {"L1", "3", "", "20240301", "False"},                 // another payment of the loan
        {"L9", "1", "nsf adjustment", "20240305", "True"},    // any case, held to the hold date
        {"L9", "2", "Repay NSF of May", "20240301", "True"},
        {"L9", "3", "NSF ADJUSTMENT", "20240306", "False"},   // held past it
        {"L9", "4", "NSF fee", "20240301", "False"},
    };
    for (const Row& r : rows)
        folder.addRow("SERVFILE", {{"ACCOUNT", r.account}, {"PMT_NUM", r.pmtNum}, {"COMMENTS", r.comments},
                                   {"HOLD_DATE", r.hold}, {"PRINTED", "F"}});
    PreviewReader previews(folder);
    {
        TfrmPrintCheck w;
        qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Did All Checks Print Properly?");
        run(w);
    }
    Strings expected;
    for (const Row& r : rows)
        expected.push_back(r.printed);
    EXPECT_EQ(folder.column("SERVFILE", "PRINTED"), expected);
}

// The entries as the payments' posting writes them, loan after loan with a share for each of B
// and A, so the run's order (by investor) is not the table's: each entry keeps its own check
// number and the bank's data in the work table, the history gets them by investor, and only the
// payments of the run (every row of one, whatever its additional number) become printed.
TEST_F(PrintCheckTest, EntriesWrittenLoanByLoanArePaidAsWrittenByInvestor)
{
    investor("A");
    investor("B");
    for (int i = 1; i <= 4; ++i)
        for (const char* inv : {"B", "A"})
            entry(inv, "L" + std::to_string(i), std::string(inv) == "A" ? "60" : "40", "1", "20240301", {},
                  {{"PMT_NUM", std::to_string(i + 1)}});
    entry("A", "L9", "5", "0", "20240320");  // held past the hold date: stays pending
    struct Payment {
        const char* account;
        const char* pmtNum;
        const char* pmtNum2;
        const char* printed;  // after Yes
    } payments[] = {
        {"L1", "2", "0", "True"}, {"L2", "3", "0", "True"}, {"L2", "3", "1", "True"},  // an additional row
        {"L3", "4", "0", "True"}, {"L4", "5", "0", "True"}, {"L4", "2", "0", "False"},  // another payment
        {"L3", "2", "0", "False"}, {"L1", "3", "0", "False"},
    };
    for (const Payment& p : payments)
        folder.addRow("SERVFILE", {{"ACCOUNT", p.account}, {"PMT_NUM", p.pmtNum}, {"PMT_NUM_2", p.pmtNum2},
                                   {"PRINTED", "F"}});
    PreviewReader previews(folder);
    {
        TfrmPrintCheck w;
        qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Did All Checks Print Properly?");
        run(w);
    }
    ASSERT_EQ(previews.seen.size(), 2u);
    EXPECT_EQ(previews.seen[0].tempChkNumbers, (Strings{"1001", "1001", "1001", "1001", "1002", "1002", "1002", "1002"}));
    EXPECT_EQ(folder.column("CHK_HIST", "INV_NUM"), (Strings{"A", "A", "A", "A", "B", "B", "B", "B", "BROKER"}));
    EXPECT_EQ(folder.column("CHK_HIST", "ACCOUNT"), (Strings{"L1", "L2", "L3", "L4", "L1", "L2", "L3", "L4", "FEES"}));
    EXPECT_EQ(folder.column("CHK_HIST", "CHK_NUM"),
              (Strings{"1001", "1001", "1001", "1001", "1002", "1002", "1002", "1002", "1003"}));
    EXPECT_EQ(folder.column("CHK_HIST", "SRVC_FEE_C"), (Strings{"1003", "1003", "1003", "1003", "1003", "1003", "1003", "1003", "0"}));
    EXPECT_EQ(numbersByInvestor("CHK_HIST", "TOTAL_CHK")["BROKER"], (Strings{"8"}));
    EXPECT_EQ(folder.column("CHK_FILE", "ACCOUNT"), (Strings{"L9"}));
    Strings printed;
    for (const Payment& p : payments)
        printed.push_back(p.printed);
    EXPECT_EQ(folder.column("SERVFILE", "PRINTED"), printed);
    EXPECT_EQ(folder.company("CHK_NUM"), "1004");
}

TEST_F(PrintCheckTest, ZzzIsNoUpperBoundAndAnotherEndIs)
{
    for (const char* inv : {"A", "M", "ZZZ9", "ZZZZ"}) {
        investor(inv);
        entry(inv, "L1", "10");
    }
    struct Case {
        const char* start;
        const char* end;
        Strings numbered;
    } cases[] = {
        {"", "ZZZ", {"A", "M", "ZZZ9", "ZZZZ"}},
        {"M", "ZZZ", {"M", "ZZZ9", "ZZZZ"}},
        {"", "M", {"A", "M"}},
    };
    for (const Case& c : cases) {
        PreviewReader previews(folder);
        TfrmPrintCheck w;
        w.StartInv->setCurrentText(c.start);
        w.EndInv->setCurrentText(c.end);
        qvtest::prompts().answer(K::YesNo, ui::Answer::No, "Did All Checks Print Properly?");
        run(w);
        ASSERT_EQ(previews.seen.size(), 1u);
        EXPECT_EQ(previews.seen[0].tempChkNumbers.size(), c.numbered.size()) << c.start << ".." << c.end;
    }

    // The investors' totals invested over the same range.
    folder.addRow("LOAN", {{"ACCOUNT", "L1"}, {"LOANAMT", "100000"}, {"REM_BAL", "50000"}});
    for (const char* inv : {"A", "ZZZZ"})
        folder.addRow("SHARE", {{"ACCOUNT", "L1"}, {"INV_NUM", inv}, {"AMT_INVEST", "333.33"}});
    HeldTable chk(*data, data->tblChkFile);
    Strings status;
    servicing::RecomputeInvested(*data, "", "ZZZ", [&](const std::string& s) { status.push_back(s); });
    const Strings invested = folder.column("INVESTOR", "INVESTED");
    EXPECT_EQ(invested, (Strings{"166.7", "0", "0", "166.7"}));  // one decimal: 166.665 -> 166.7
    EXPECT_EQ(status.front(), "Recomputing Investor # A");
    EXPECT_EQ(status.back(), "");
}

TEST_F(PrintCheckTest, NumbersLeftByAnUnconfirmedRunAreClearedFirst)
{
    investor("A");
    investor("B");
    entry("A", "L1", "10", "0", "20240301", {}, {{"CHK_NUM", "900"}, {"CHK_PAID", "T"}});
    // Held now, numbered by the run that was never confirmed: it must not be paid on this one.
    entry("B", "L2", "10", "0", "20240320", {}, {{"CHK_NUM", "901"}, {"CHK_PAID", "T"}});
    PreviewReader previews(folder);
    {
        TfrmPrintCheck w;
        qvtest::prompts()
            .expectMessage(K::Warning, "2 check entries still carry the numbers of an earlier check run")
            .answer(K::YesNo, ui::Answer::Yes, "Did All Checks Print Properly?")
            .expectMessage(K::Information, "No fees to pay.");
        run(w);
    }
    EXPECT_EQ(folder.column("CHK_HIST", "ACCOUNT"), (Strings{"L1"}));
    EXPECT_EQ(folder.column("CHK_HIST", "CHK_NUM"), (Strings{"1001"}));
    EXPECT_EQ(folder.column("CHK_FILE", "ACCOUNT"), (Strings{"L2"}));
    EXPECT_EQ(folder.column("CHK_FILE", "CHK_PAID"), (Strings{"False"}));
}

TEST_F(PrintCheckTest, AnotherProgramHoldingTheWorkTableStopsTheRun)
{
    investor("A");
    entry("A", "L1", "10");
    ASSERT_TRUE(core::CreateTempChk(folder.path()));
    // Another workstation prints checks: its program has TEMPCHK.DBF open until told to let go.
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
            c = 1;
        } catch (...) {
        }
        (void)!write(ready[1], &c, 1);
        (void)!read(done[0], &c, 1);
        _exit(0);
    }
    char held = 0;
    ASSERT_EQ(read(ready[0], &held, 1), 1);
    ASSERT_EQ(held, 1);
    PreviewReader previews(folder);
    {
        TfrmPrintCheck w;
        qvtest::prompts().expectMessage(
            K::Error, "Cannot create temporary file. Please make sure no other user printing checks!");
        run(w);
        EXPECT_EQ(w.modalResult(), ui::mrNone);
    }
    char go = 1;
    (void)!write(done[1], &go, 1);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(previews.seen.empty());
    EXPECT_EQ(folder.column("CHK_FILE", "CHK_PAID"), (Strings{"False"}));

    // Once it has let go the run goes through.
    TfrmPrintCheck w;
    qvtest::prompts().answer(K::YesNo, ui::Answer::No, "Did All Checks Print Properly?");
    run(w);
    EXPECT_EQ(previews.seen.size(), 1u);
}

TEST_F(PrintCheckTest, ClosingPacksTheEntriesUnlessAnotherHasThemOpen)
{
    investor("A");
    entry("A", "L1", "10");
    entry("A", "L2", "10", "0", "20240320");
    PreviewReader previews(folder);
    auto deletedRows = [&] {
        xbase::Table t(folder.file("CHK_FILE.DBF"));
        t.open();
        return t.recordCount();
    };
    {
        // Held open by the review window: the dialog leaves the paid row flagged only.
        HeldTable other(*data, data->tblChkFile);
        TfrmPrintCheck w;
        qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Did All Checks Print Properly?")
            .expectMessage(K::Information, "No fees to pay.");
        run(w);
    }
    EXPECT_EQ(deletedRows(), 2u);
    EXPECT_EQ(folder.column("CHK_FILE", "ACCOUNT"), (Strings{"L2"}));
    {
        TfrmPrintCheck w;
        w.close();
    }
    EXPECT_EQ(deletedRows(), 1u);
}

TEST_F(PrintCheckTest, TheOptionsChooseTheReportItsFormulasAndTheNetInterest)
{
    investor("A");
    entry("A", "L1", "100", "1");
    folder.addRow("LOAN", {{"ACCOUNT", "L1"}, {"LOANAMT", "100000"}, {"REM_BAL", "50000"}});
    folder.addRow("SHARE", {{"ACCOUNT", "L1"}, {"INV_NUM", "A"}, {"AMT_INVEST", "333.33"}});
    struct Case {
        std::vector<std::pair<int, char>> options;  // position, letter
        const char* title;
        const char* interest;  // on the work table
        bool invested, net;
    } cases[] = {
        {{}, "Print Check - QV_CkLSt.Rpt", "100", false, false},
        {{{11, 'F'}, {12, 'I'}}, "Print Check - QV_CkLSt.Rpt", "99", true, true},
        {{{2, 'Y'}}, "Print Check - QV_CkLStCA.Rpt", "100", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title + std::string(" ") + c.interest);
        std::string letters(40, ' ');
        for (auto [pos, letter] : c.options)
            letters[static_cast<std::size_t>(pos - 1)] = letter;
        data->Options.assign(letters, {});
        PreviewReader previews(folder);
        TfrmPrintCheck w;
        qvtest::prompts().answer(K::YesNo, ui::Answer::No, "Did All Checks Print Properly?");
        run(w);
        ASSERT_EQ(previews.seen.size(), 1u);
        EXPECT_EQ(previews.seen[0].title, c.title);
        EXPECT_EQ(previews.seen[0].tempChkInterest, (Strings{c.interest}));
        const Strings& t = previews.seen[0].texts;
        auto has = [&t](const std::string& s) { return std::find(t.begin(), t.end(), s) != t.end(); };
        // The investor's total invested is recomputed first: 333.33 x 50,000 / 100,000 to one decimal.
        EXPECT_EQ(has("Total Invested 166.70"), c.invested);
        EXPECT_EQ(has("Net Interest"), c.net);
    }
}

// The investor check report on the work table of a run: one page per check, the face with the
// amount in figures and in words and the MICR line, the stub with the entries.
TEST_F(PrintCheckTest, TheCheckReportPrintsTheFaceTheStubAndTheMicrLine)
{
    folder.addRow("INVESTOR", {{"INV_NUM", "A"}, {"INV_NAME", "Ann Investor"}, {"INV_STREET", "1 Main St"},
                               {"INV_CITY", "Fresno"}, {"INV_STATE", "CA"}, {"INV_ZIP", "93701"},
                               {"INVESTED", "60000"}});
    ASSERT_TRUE(core::CreateTempChk(folder.path()));
    for (auto [account, total, interest] : {std::tuple{"L1", "560.17", "550"}, std::tuple{"L2", "7", "7"}})
        folder.addRow("TEMPCHK", {{"INV_NUM", "A"}, {"ACCOUNT", account}, {"CHK_NUM", "1001"},
                                  {"CHK_DATE", "20240305"}, {"TOTAL_CHK", total}, {"INTEREST", interest},
                                  {"SRVC_FEE", "5"}, {"LATE_FEE", "12.5"}, {"TR_BKIDM", "123456780"},
                                  {"TRCKG_ACCT", "0012345"}, {"TR_BKNAME", "First Bank"}});
    folder.addRow("TEMPCHK", {{"INV_NUM", "B"}, {"ACCOUNT", "L3"}, {"CHK_NUM", "1002"}, {"CHK_DATE", "20240305"},
                              {"TOTAL_CHK", "1000"}, {"TR_BKIDM", "123456780"}, {"TRCKG_ACCT", "0012345"}});
    for (const char* file : {"QV_CkLSt.Rpt", "QV_CkLStCA.Rpt"}) {
        for (const char* net : {"False", "True"}) {
            SCOPED_TRACE(std::string(file) + " net " + net);
            report::Report r = report::Report::load(core::ReportFilePath(folder.path(), file));
            core::ReportRequest request;
            request.reportFile = file;
            request.formulaNames = {"lShowInvested", "lNoLateFeeVer"};
            request.formulaValues = {"True", net};
            core::ApplyReportSettings(r, request, folder.path());
            const report::PageModel m = r.run();
            ASSERT_EQ(m.pages.size(), 2u);
            const std::string text = qvtest::PdfText(m);
            for (const char* want : {"Five hundred Sixty-Seven and 17/100ths", "One thousand exactly", "**567.17",
                                     "Ann Investor", "1 Main St", "Fresno, CA 93701", "Total Invested 60,000.00"})
                EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
            const bool lateShown = text.find("12.50") != std::string::npos;
            EXPECT_EQ(lateShown, std::string(net) == "False");
            const bool canadian = std::string(file).find("CA") != std::string::npos;
            EXPECT_NE(text.find(canadian ? "2024-03-05" : "03/05/2024"), std::string::npos);

            // The MICR line on the first check: its symbols in E-13B across the bottom of the
            // face, the last (the on-us symbol after the account) 13 positions left of the
            // amount field's right end at 5/16 inch from the check's right edge.
            double right = 0, top = 1e9, bottom = 0;
            int boxes = 0;
            for (auto& item : m.pages[0].items) {
                auto* b = std::get_if<report::BoxItem>(&item);
                if (!b || b->fill != "#000000")
                    continue;
                ++boxes;
                right = std::max(right, b->rect.x + b->rect.w);
                top = std::min(top, b->rect.y);
                bottom = std::max(bottom, b->rect.y + b->rect.h);
            }
            EXPECT_GT(boxes, 100);
            EXPECT_NEAR(right, 612 - 22.5 - 13 * 9.0, 0.01);
            EXPECT_NEAR(bottom, 252 - 13.5, 0.01);
            EXPECT_NEAR(bottom - top, 0.117 * 72, 0.01);
        }
    }
}

// An entry paid by ACH prints a direct-deposit advice: the stub as on a check, and no MICR line,
// no amount in words and no signature line; a paper check beside it keeps all three.
TEST_F(PrintCheckTest, ADirectDepositEntryPrintsAnAdviceThatCannotBeCashed)
{
    folder.addRow("INVESTOR", {{"INV_NUM", "A"}, {"INV_NAME", "Ann Investor"}});
    folder.addRow("INVESTOR", {{"INV_NUM", "B"}, {"INV_NAME", "Bob Investor"}});
    ASSERT_TRUE(core::CreateTempChk(folder.path()));
    for (auto [inv, number, direct] : {std::tuple{"A", "5001", "T"}, std::tuple{"B", "5002", "F"}})
        folder.addRow("TEMPCHK", {{"INV_NUM", inv}, {"ACCOUNT", "1001"}, {"CHK_NUM", number},
                                  {"CHK_DATE", "20240203"}, {"TOTAL_CHK", "600"}, {"INTEREST", "600"},
                                  {"DIRECT_DEP", direct}, {"TR_BKIDM", "123456780"}, {"TRCKG_ACCT", "0012345"}});
    for (const char* file : {"QV_CkLSt.Rpt", "QV_CkLStCA.Rpt"}) {
        SCOPED_TRACE(file);
        report::Report r = report::Report::load(core::ReportFilePath(folder.path(), file));
        const report::PageModel m = r.run();
        ASSERT_EQ(m.pages.size(), 2u);
        for (std::size_t page = 0; page < 2; ++page) {
            const bool advice = page == 0;
            report::PageModel one;
            one.pages.push_back(m.pages[page]);
            const std::string text = qvtest::PdfText(one);
            int micr = 0;
            for (auto& item : m.pages[page].items)
                if (auto* b = std::get_if<report::BoxItem>(&item); b && b->fill == "#000000")
                    ++micr;
            EXPECT_EQ(text.find("DIRECT DEPOSIT ADVICE - NON-NEGOTIABLE") != std::string::npos, advice) << text;
            EXPECT_EQ(text.find("Six hundred") != std::string::npos, !advice) << text;
            EXPECT_EQ(text.find("AUTHORIZED SIGNATURE") != std::string::npos, !advice) << text;
            EXPECT_EQ(micr > 100, !advice);
            EXPECT_NE(text.find("**600.00"), std::string::npos) << text;
            EXPECT_NE(text.find(advice ? "Ann Investor" : "Bob Investor"), std::string::npos);
            EXPECT_NE(text.find("1001"), std::string::npos) << "the stub line";
        }
    }
}

} // namespace

// An investor is paid by ACH (and so marked for the advice and the export) only when the export
// will take the bank data; otherwise the run pays a paper check.
TEST_F(PrintCheckTest, DirectDepositOnlyWithBankDataTheExportAccepts)
{
    struct Inv { const char* number; const char* directDep; const char* directPc; const char* aba; const char* code; bool ach; };
    const Inv investors[] = {
        {"A", "T", "F", "222000037", "22", true},
        {"B", "T", "F", "222000038", "22", false},  // ninth digit is not the check digit
        {"C", "T", "T", "222000037", "22", false},  // print-check override
        {"D", "T", "F", "222000037", "27", false},  // a debit code
        {"E", "F", "F", "222000037", "22", false},
    };
    for (const Inv& i : investors) {
        folder.addRow("INVESTOR", {{"INV_NUM", i.number}, {"INV_NAME", std::string("Investor ") + i.number},
                                   {"DIRECT_DEP", i.directDep}, {"DIRECT_PC", i.directPc}, {"I_BK_ABA", i.aba},
                                   {"I_BK_ACCT", "9876 5432"}, {"I_BK_TCODE", i.code}});
        entry(i.number, "L10", "100", "1");
    }
    PreviewReader previews(folder);
    {
        TfrmPrintCheck w;
        qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Did All Checks Print Properly?");
        run(w);
    }
    const auto direct = numbersByInvestor("CHK_HIST", "DIRECT_DEP");
    for (const Inv& i : investors)
        EXPECT_EQ(direct.at(i.number), (Strings{i.ach ? "True" : "False"})) << i.number;
}
