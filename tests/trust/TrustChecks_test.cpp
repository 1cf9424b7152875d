// The trust check run on a fixture folder: the numbering from the account's counter in entry-date
// order, the single numbered entry kept or renumbered, the marks the run leaves (another account,
// outside the review's filter, no check amount), the work rows the report reads, nothing written
// when the checks were not shown or the work table is held by another program, and the report
// file's choice.
#include "TrustFixture.h"
#include "trust/TrustChecks.h"

#include "core/DataMod.h"
#include "core/ReportRunner.h"
#include "core/WorkTables.h"
#include "report/PageModel.h"
#include "report/Report.h"
#include "support/PdfText.h"
#include "trust/Register.h"
#include "xbase/Table.h"

#include <algorithm>
#include <vector>

using qvtest::FieldValues;

namespace {

// A fixed day, handed to the run and to the default filter, keeps the expected check dates and the
// filter's range independent of the clock.
const base::Date kToday = base::Date::fromYmd(2026, 2, 10);

// Runs the trust checks without a window: bank and entry fill the fixture files, run sets up the
// register view and calls PrintTrustChecks with test hooks, and register_ and counter read the
// files afterwards. The print hook takes the place of the report and notes what it would have been
// given, so a test can compare the work rows, the register and the counter of one run.
class TrustChecks : public trusttest::TrustTest {
protected:
    void SetUp() override
    {
        TrustTest::SetUp();
        bank("TR2", 1000);
        data->TrustAccount = "TR2";
    }
    // The counter holds the last number used, not the next one: 1000 makes the first check 1001,
    // and 0 makes it 1.
    void bank(const std::string& name, long counter)
    {
        folder.addRow("BANKTRST", {{"TRUST_NAME", name},
                                   {"TR_CHK_NUM", std::to_string(counter)},
                                   {"TR_BKNAME", "Harbor Bank"},
                                   {"TR_BKSTRET", "9 Quay St"},
                                   {"TR_BKCITY", "Fresno"},
                                   {"TR_BKSTATE", "CA"},
                                   {"TR_BKZIP", "93701"},
                                   {"ACCT_DEF", "Client Trust"},
                                   {"TR_BKIDM", "121000358"},
                                   {"TRCKG_ACCT", "55501"}});
    }
    // A check number of "0" stands for an entry not yet numbered. The payee is built from desc, so
    // the list of zero checks can be matched to its row. Fields in more are added behind the fixed
    // ones.
    void entry(const std::string& desc, const std::string& date, const std::string& amount, bool marked,
               const std::string& check = "0", const std::string& trust = "TR2", const FieldValues& more = {})
    {
        FieldValues v{{"TRUST_NAME", trust}, {"REC_DATE", date},   {"DESC", desc},
                      {"CHK_AMOUNT", amount}, {"CHK_NUM", check},  {"PAID_TO", "Payee " + desc},
                      {"TO_PRINT", marked ? "T" : "F"}};
        v.insert(v.end(), more.begin(), more.end());
        folder.addRow("TRUST1", v);
    }
    // The run over the account's view under filter; rows gets the work table's rows the report
    // would print ("DESC CHK_NUM CHK_DATE").
    trust::TrustCheckResult run(bool shown = true, const std::string& filter = {},
                                std::function<bool()> renumber = {})
    {
        HeldTable bt(*data, data->tblBankTrust), t1(*data, data->tblTrust1);
        data->SetIndexName(data->tblBankTrust, "TRUST_NAME");
        data->SetIndexName(data->tblTrust1, "POOL_NUM");
        // The view is built as the review would have it: first the account's rows, then the
        // filter, then the cursor on the first row. The run has to work within that view, which is
        // how other accounts and filtered rows keep their marks.
        trust::ShowAccount(data->tblTrust1, {data->TrustAccount, "", ""});
        data->tblTrust1.setFilter(filter);
        data->tblTrust1.first();
        trust::TrustCheckHooks hooks;
        // A test that passes no answer expects no question, so being asked is a failure in itself.
        // The true it returns just lets the run go on.
        hooks.renumber = renumber ? renumber : [] {
            ADD_FAILURE() << "asked about the numbers";
            return true;
        };
        // Called in the middle of the run, when the work table is filled but the register is not
        // yet updated. It reads the table from disk through its own read-only handle, as a report
        // would, and its return value tells the run whether the checks were shown.
        hooks.print = [this, shown](const std::string& file) {
            reportFile = file;
            // Cleared here because one test may run several times; without it the rows of an
            // earlier run would stay in the list.
            printed.clear();
            xbase::Table w(folder.file("TEMPCHKE.DBF"));
            w.open(xbase::OpenMode::ReadOnly);
            for (w.first(); !w.eof(); w.next())
                printed.push_back(w.asString("DESC") + " " + std::to_string(w.asInteger("CHK_NUM")) + " " +
                                  w.asDate("CHK_DATE").toMdy());
            return shown;
        };
        const trust::TrustCheckResult r = trust::PrintTrustChecks(*data, folder.path(), kToday, hooks);
        // Compared before the next line clears the filter, as the check would mean nothing after
        // that.
        EXPECT_EQ(data->tblTrust1.filter(), filter) << "the review's filter comes back";
        data->tblTrust1.setFilter("");
        data->tblTrust1.cancelRange();
        return r;
    }
    // "DESC CHK_NUM CHK_DATE TO_PRINT" of every register row, in record order.
    std::vector<std::string> register_() const
    {
        // The trailing underscore in the method's name is needed because register is a reserved
        // word. An empty CHK_DATE leaves two spaces in a row, as in "OTHER 0  True".
        std::vector<std::string> rows;
        const auto d = folder.column("TRUST1", "DESC"), n = folder.column("TRUST1", "CHK_NUM"),
                   c = folder.column("TRUST1", "CHK_DATE"), p = folder.column("TRUST1", "TO_PRINT");
        for (std::size_t i = 0; i < d.size(); ++i)
            rows.push_back(d[i] + " " + n[i] + " " + c[i] + " " + p[i]);
        return rows;
    }
    std::string counter(const std::string& name = "TR2") const
    {
        const auto names = folder.column("BANKTRST", "TRUST_NAME"), n = folder.column("BANKTRST", "TR_CHK_NUM");
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return n[i];
        // An account that is not found gives a text no counter can equal, so the comparison fails
        // with a readable value.
        return "?";
    }

    // Sets fields of the register row with that DESC, as the user would before another run.
    void renew(const std::string& desc, const FieldValues& values)
    {
        xbase::Table t(folder.file("TRUST1.DBF"));
        t.open();
        // The loop does not stop at the first match: if several rows share the DESC, all of them
        // are changed.
        for (t.first(); !t.eof(); t.next()) {
            if (t.asString("DESC") != desc)
                continue;
            t.edit();
            for (const auto& [f, v] : values)
                qvtest::FixtureFolder::setField(t, f, v);
            t.post();
        }
    }
    void setCounter(long n)
    {
        xbase::Table t(folder.file("BANKTRST.DBF"));
        t.open();
        // Writes to the first account row whatever its name, so it suits tests where the account
        // in use is that row.
        t.first();
        t.edit();
        t.setInteger("TR_CHK_NUM", n);
        t.post();
    }

    // Both are filled by the print hook. A run that ends before printing leaves the values of the
    // run before it, so a test that expects no printing after an earlier run must clear printed
    // first.
    std::string reportFile;
    std::vector<std::string> printed;
};

TEST_F(TrustChecks, MarkedChecksAreNumberedFromTheCounterInEntryDateOrder)
{
    // The rows are added out of date order on purpose: C is dated 01/05, A 01/03 and B 01/04.
    // Numbering by record would give C 1001; by entry date A gets 1001, B 1002 and C 1003.
    entry("C", "20260105", "30", true);
    entry("A", "20260103", "10", true, "0", "TR2",
          {{"ACCOUNT", "L1"}, {"NOTE_CTR", "TR000001"}, {"CITY_ST", "Reno, NV 89501"}});
    // B already has number 12. With several checks in the run it is replaced by the next one from
    // the counter.
    entry("B", "20260104", "20", true, "12");
    entry("OTHER", "20260104", "5", true, "0", "TR3");     // another account's mark
    entry("OLD", "20251230", "5", true);                  // outside the review's date filter
    entry("ZERO", "20260106", "0", true);                 // marked, but no check amount
    entry("PLAIN", "20260107", "7", false);
    // The note is found through the entry's ACCOUNT and NOTE_CTR, which match this row's ACCOUNT
    // and CODE. Its 600 characters are more than the work table's COMMENT holds.
    folder.addRow("NOTES", {{"ACCOUNT", "L1"}, {"CODE", "TR000001"}, {"COMMENT", std::string(600, 'n')}});

    trust::RegisterFilter f = trust::DefaultRegisterFilter(kToday);
    std::string why;
    const auto r = run(true, trust::RegisterFilterExpression(f, &why).value_or("?"));
    EXPECT_EQ(r.outcome, trust::TrustCheckOutcome::Printed);
    EXPECT_EQ(printed, (std::vector<std::string>{"A 1001 02/10/2026", "B 1002 02/10/2026", "C 1003 02/10/2026"}));
    // An entry marked without a check amount is reported by entry date and payee, and it keeps its
    // mark and its number 0.
    EXPECT_EQ(r.zeroChecks, (std::vector<std::string>{"01/06/2026 Payee ZERO"}));
    EXPECT_EQ(reportFile, "QYV_CHK1.RPT");
    EXPECT_EQ(register_(), (std::vector<std::string>{
                               "C 1003 02/10/2026 False", "A 1001 02/10/2026 False", "B 1002 02/10/2026 False", "OTHER 0  True",
                               "OLD 0  True", "ZERO 0  True", "PLAIN 0  False"}));
    // Three checks from 1000 leave the counter at 1003, the last number given out.
    EXPECT_EQ(counter(), "1003");

    // What the report reads of the first check.
    xbase::Table w(folder.file("TEMPCHKE.DBF"));
    w.open(xbase::OpenMode::ReadOnly);
    w.first();
    EXPECT_EQ(w.asString("COMMENT"), std::string(500, 'n')) << "the note cut to the field";
    EXPECT_EQ(w.asString("CITY_ST"), "Reno, NV 89501");
    EXPECT_EQ(w.asString("TR_BKCITY"), "Fresno, CA 93701");
    EXPECT_EQ(w.asString("TR_ACCTDEF"), "Client Trust");
    EXPECT_EQ(w.asString("TR_BKIDM"), "121000358");
    EXPECT_EQ(w.asString("TRCKG_ACCT"), "55501");
    // A was the second row added to the register, though it is first in the work table. REC_NUM
    // therefore refers to the register's record.
    EXPECT_EQ(w.asInteger("REC_NUM"), 2);
    EXPECT_EQ(w.asDate("REC_DATE"), base::Date::fromYmd(2026, 1, 3));
}

// When the number is kept, the check prints as 57 with the entry date 01/20/2026, since the row
// has no check date; the register's CHK_DATE stays empty, the counter stays at 1000 and only the
// mark goes. When it is renumbered, the check takes 1001 and today's date, and the counter moves
// to 1001.
TEST_F(TrustChecks, ASingleNumberedEntryIsKeptOrRenumberedAsAsked)
{
    entry("ONE", "20260120", "15", true, "57");
    struct Case {
        bool renumber;
        std::string printed, row, counter;
    } cases[] = {
        {false, "ONE 57 01/20/2026", "ONE 57  False", "1000"},
        {true, "ONE 1001 02/10/2026", "ONE 1001 02/10/2026 False", "1001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.renumber);
        // The run of the case before has cleared the mark and may have changed the number, so the
        // row and the counter are put back first.
        renew("ONE", {{"CHK_NUM", "57"}, {"CHK_DATE", ""}, {"TO_PRINT", "T"}});
        setCounter(1000);
        // Shows that the question was really put; without it a run that skipped the question could
        // still pass the first case.
        bool asked = false;
        const auto r = run(true, {}, [&] {
            asked = true;
            return c.renumber;
        });
        EXPECT_TRUE(asked);
        EXPECT_EQ(r.outcome, trust::TrustCheckOutcome::Printed);
        EXPECT_EQ(printed, std::vector<std::string>{c.printed});
        EXPECT_EQ(register_(), std::vector<std::string>{c.row});
        EXPECT_EQ(counter(), c.counter);
    }
}

TEST_F(TrustChecks, SeveralNumberedEntriesAreRenumberedWithoutAQuestion)
{
    entry("A", "20260101", "1", true, "57");
    entry("B", "20260102", "2", true, "58");
    // No answer is passed, so the default hook fails the test if the run asks. 57 and 58 give way
    // to 1001 and 1002.
    run();
    EXPECT_EQ(register_(), (std::vector<std::string>{"A 1001 02/10/2026 False", "B 1002 02/10/2026 False"}));
    EXPECT_EQ(counter(), "1002");
}

TEST_F(TrustChecks, ANewAccountsFirstCheckIsOneAndAHugeCheckPrints)
{
    // A second account beside TR2: the checks at the end show that its counter alone goes up, from
    // 0 to 1.
    bank("NEW", 0);
    data->TrustAccount = "NEW";
    entry("BIG", "20260101", "150000000.00", true, "0", "NEW");
    EXPECT_EQ(run().outcome, trust::TrustCheckOutcome::Printed);
    EXPECT_EQ(printed, std::vector<std::string>{"BIG 1 02/10/2026"});
    xbase::Table w(folder.file("TEMPCHKE.DBF"));
    w.open(xbase::OpenMode::ReadOnly);
    w.first();
    // The amount is read back from the work table as currency, to show that its field holds nine
    // digits before the point without loss.
    EXPECT_EQ(w.asCurrency("CHK_AMOUNT"), base::Currency::parse("150000000.00"));
    EXPECT_EQ(counter("NEW"), "1");
    EXPECT_EQ(counter(), "1000");
}

// The register and the counter may change only after the checks were shown. Otherwise entries
// would lose their marks, and numbers would be used up, for checks nobody has seen.
TEST_F(TrustChecks, NothingIsWrittenWhenTheChecksWereNotShownOrTheWorkTableIsHeld)
{
    entry("A", "20260101", "1", true, "57");
    entry("B", "20260102", "2", true);
    const std::vector<std::string> before = register_();

    EXPECT_EQ(run(false).outcome, trust::TrustCheckOutcome::NotPrinted);
    // Two rows reached the print hook, so the run got as far as printing and stopped because of
    // the hook's answer.
    EXPECT_EQ(printed.size(), 2u);
    EXPECT_EQ(register_(), before);
    EXPECT_EQ(counter(), "1000");

    // Holds the work table until the test ends, so the second run cannot rebuild it and must stop
    // before the print hook.
    trusttest::HeldElsewhere other(folder.file("TEMPCHKE.DBF"));
    printed.clear();
    EXPECT_EQ(run().outcome, trust::TrustCheckOutcome::NoWorkTable);
    EXPECT_TRUE(printed.empty());
    EXPECT_EQ(register_(), before);
    EXPECT_EQ(counter(), "1000");
}

TEST_F(TrustChecks, NothingMarkedLeavesTheCounter)
{
    entry("A", "20260101", "1", false);
    // Marked but without an amount: it does not count as a check to print, yet it is still listed
    // in zeroChecks.
    entry("Z", "20260101", "0", true);
    const auto r = run();
    EXPECT_EQ(r.outcome, trust::TrustCheckOutcome::NothingMarked);
    EXPECT_EQ(r.zeroChecks.size(), 1u);
    EXPECT_TRUE(printed.empty());
    EXPECT_EQ(counter(), "1000");
}

TEST_F(TrustChecks, TheCanadianLayoutFallsBackToThePlainFile)
{
    // The Canadian file is taken when the option is on and the file is there. With the option off
    // it is passed over even if present, as the third case shows.
    struct Case {
        bool canadian;
        std::vector<const char*> files;
        const char* chosen;
    } cases[] = {
        {true, {}, "QY_CHK1.RPT"},
        {true, {"QYV_CHK1CA.RPT"}, "QYV_CHK1CA.RPT"},
        {false, {"QYV_CHK1CA.RPT"}, "QY_CHK1.RPT"},
        {false, {"QYV_CHK1.RPT"}, "QYV_CHK1.RPT"},
    };
    for (const Case& c : cases) {
        // Both files are removed before each case, so none is left over from the case before.
        for (const char* f : {"QYV_CHK1CA.RPT", "QYV_CHK1.RPT"})
            folder.removeFile(f);
        // The content does not matter, because the choice depends on the file being present.
        for (const char* f : c.files)
            folder.writeFile(f, "x");
        EXPECT_EQ(trust::TrustCheckReport(folder.path(), c.canadian), c.chosen) << c.canadian << c.files.size();
    }
    // The same choice once more through a whole run, where the Canadian option comes from the
    // stored settings instead of an argument.
    setOptions({{2, 'Y'}});
    for (const char* f : {"QYV_CHK1CA.RPT", "QYV_CHK1.RPT"})
        folder.removeFile(f);
    entry("A", "20260101", "1", true);
    run();
    EXPECT_EQ(reportFile, "QY_CHK1.RPT");
}

// The trust check report on a work table: one page per check in number order, the face with the
// amount in words, the payee block without its empty lines, the memo, both stubs with the note,
// and the MICR line where the investor check has it.
TEST_F(TrustChecks, TheCheckReportPrintsTheFaceBothStubsAndTheMicrLine)
{
    // The work table is made and filled directly, without a run, so the report is tested on known
    // rows.
    ASSERT_TRUE(core::CreateTempChkE(folder.path()));
    folder.setCompany({{"CO_NAME", "First Lending"}});
    // Check 1002 is added before 1001, so pages in record order would put it first. It also has no
    // address, which leaves empty lines in its payee block.
    folder.addRow("TEMPCHKE", {{"CHK_NUM", "1002"}, {"CHK_DATE", "20240305"}, {"CHK_AMOUNT", "1000"},
                               {"PAID_TO", "Second Payee"}, {"TR_BKIDM", "123456780"}, {"TRCKG_ACCT", "0012345"}});
    folder.addRow("TEMPCHKE", {{"CHK_NUM", "1001"}, {"CHK_DATE", "20240305"}, {"CHK_AMOUNT", "567.17"},
                               {"PAID_TO", "County Tax"}, {"ADDRESS", "1 Main St"}, {"CITY_ST", "Fresno, CA 93701"},
                               {"DESC", "Property tax 2024"}, {"ACCOUNT", "L1"}, {"INV_NUM", "I7"},
                               {"VENDOR_NUM", "V1"}, {"CODE", "9"}, {"COMMENT", "Second installment, parcel 12"},
                               {"TR_ACCTDEF", "Client Trust"}, {"TR_BKNAME", "Harbor Bank"},
                               {"TR_BKIDM", "123456780"}, {"TRCKG_ACCT", "0012345"}});
    for (const char* file : {"QYV_CHK1.RPT", "QYV_CHK1CA.RPT"}) {
        SCOPED_TRACE(file);
        report::Report r = report::Report::load(core::ReportFilePath(folder.path(), file));
        core::ReportRequest request;
        request.reportFile = file;
        core::ApplyReportSettings(r, request, folder.path());
        const report::PageModel m = r.run();
        ASSERT_EQ(m.pages.size(), 2u);
        // A copy cut down to the first page. The text of the whole report holds both payees, so
        // only this copy can show that the second one is not on page one.
        report::PageModel one = m;
        one.pages.resize(1);
        const std::string first = qvtest::PdfText(one);
        const std::string text = qvtest::PdfText(m);
        for (const char* want : {"Five hundred Sixty-Seven and 17/100ths", "**567.17", "County Tax", "1 Main St",
                                 "Fresno, CA 93701", "MEMO Property tax 2024", "Client Trust", "First Lending",
                                 "Second installment, parcel 12", "I7", "V1"})
            EXPECT_NE(first.find(want), std::string::npos) << want << "\n" << first;
        EXPECT_EQ(first.find("Second Payee"), std::string::npos) << "check number order";
        EXPECT_NE(text.find("One thousand exactly"), std::string::npos);
        // The Canadian layout is told by "CA" in its file name and writes the date with the year
        // first.
        const bool canadian = std::string(file).find("CA") != std::string::npos;
        EXPECT_NE(first.find(canadian ? "2024-03-05" : "03/05/2024"), std::string::npos);

        // The MICR line where the investor check prints it: 13 positions left of the amount
        // field's end, at the foot of the face.
        double right = 0, top = 1e9, bottom = 0;
        // Gathers the box around all black-filled boxes, which are the bars of the MICR line. Y
        // grows down the page, so the top is the smallest y and the bottom the largest y plus
        // height. If no bar is drawn, right stays 0 and the check below fails.
        for (auto& item : m.pages[0].items) {
            auto* b = std::get_if<report::BoxItem>(&item);
            if (!b || b->fill != "#000000")
                continue;
            right = std::max(right, b->rect.x + b->rect.w);
            top = std::min(top, b->rect.y);
            bottom = std::max(bottom, b->rect.y + b->rect.h);
        }
        // In points, 72 to the inch: the amount field ends at 612 - 22.5 = 589.5, and 13 positions
        // of 9 points bring the line's right edge to 472.5. The bottom is at 252 - 13.5 = 238.5
        // and the height is 0.117 * 72 = 8.424.
        EXPECT_NEAR(right, 612 - 22.5 - 13 * 9.0, 0.01);
        EXPECT_NEAR(bottom, 252 - 13.5, 0.01);
        EXPECT_NEAR(bottom - top, 0.117 * 72, 0.01);
    }
}

// The trust check and the investor check print one face: the amount in words, the payee block
// and the stub's note on both, and the MICR line of the same check number and bank at the very
// same place on the page.
TEST_F(TrustChecks, TrustAndInvestorChecksShareOneFace)
{
    ASSERT_TRUE(core::CreateTempChkE(folder.path()));
    ASSERT_TRUE(core::CreateTempChk(folder.path()));
    folder.setCompany({{"CO_NAME", "First Lending"}});
    // One set of bank fields goes into both work rows, so a difference between the two MICR lines
    // can come only from the layouts.
    const FieldValues bankFields{{"TR_BKNAME", "Harbor Bank"}, {"TR_BKIDM", "121000358"},
                                 {"TRCKG_ACCT", "55501"}, {"TR_BKCODE", "7"}};
    FieldValues trustRow{{"CHK_NUM", "1001"}, {"CHK_DATE", "20240305"}, {"CHK_AMOUNT", "567.17"},
                         {"PAID_TO", "Ann Investor"}, {"ADDRESS", "1 Main St"}, {"CITY_ST", "Fresno, CA 93701"},
                         {"COMMENT", "Second installment, parcel 12"}};
    trustRow.insert(trustRow.end(), bankFields.begin(), bankFields.end());
    folder.addRow("TEMPCHKE", trustRow);
    // The trust row carries the payee's name and address itself, while the investor row has just
    // INV_NUM "A" and needs this row for them.
    folder.addRow("INVESTOR", {{"INV_NUM", "A"}, {"INV_NAME", "Ann Investor"}, {"INV_STREET", "1 Main St"},
                               {"INV_CITY", "Fresno"}, {"INV_STATE", "CA"}, {"INV_ZIP", "93701"}});
    // The same check in the investor table's terms: the amount is in TOTAL_CHK, and the note has a
    // "P:" in front. The test looks for the note's text without that prefix.
    FieldValues investorRow{{"INV_NUM", "A"}, {"ACCOUNT", "L1"}, {"CHK_NUM", "1001"}, {"CHK_DATE", "20240305"},
                            {"TOTAL_CHK", "567.17"}, {"INTEREST", "567.17"},
                            {"COMMENTS", "P:Second installment, parcel 12"}};
    investorRow.insert(investorRow.end(), bankFields.begin(), bankFields.end());
    folder.addRow("TEMPCHK", investorRow);

    struct Pair { const char* trust; const char* investor; };
    for (const Pair& p : {Pair{"QYV_CHK1.RPT", "QV_CkLSt.Rpt"}, Pair{"QYV_CHK1CA.RPT", "QV_CkLStCA.Rpt"}}) {
        // Index 0 collects the trust check's bars and index 1 the investor check's; k moves on
        // after each file, so the order of the inner loop matters.
        std::vector<std::vector<double>> micr[2];
        int k = 0;
        for (const char* file : {p.trust, p.investor}) {
            SCOPED_TRACE(file);
            report::Report r = report::Report::load(core::ReportFilePath(folder.path(), file));
            const report::PageModel m = r.run();
            ASSERT_EQ(m.pages.size(), 1u);
            const std::string text = qvtest::PdfText(m);
            for (const char* want : {"Five hundred Sixty-Seven and 17/100ths", "**567.17", "Ann Investor",
                                     "1 Main St", "Fresno, CA 93701", "Second installment, parcel 12",
                                     "AUTHORIZED SIGNATURE", "Harbor Bank"})
                EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
            for (auto& item : m.pages[0].items)
                if (auto* b = std::get_if<report::BoxItem>(&item); b && b->fill == "#000000")
                    micr[k].push_back({b->rect.x, b->rect.y, b->rect.w, b->rect.h});
            ++k;
        }
        // Two empty lists would compare equal, so this first makes sure that bars were drawn at
        // all.
        EXPECT_GT(micr[0].size(), 100u) << p.trust;
        // The comparison is exact and in drawing order: each bar must have the same place and size
        // in both reports, with no tolerance.
        EXPECT_EQ(micr[0], micr[1]) << p.trust << " and " << p.investor;
    }
}

} // namespace
