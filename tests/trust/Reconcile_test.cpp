// Balancing a trust account on a fixture folder: the cleared balance (transfers and uncleared rows
// left out, other accounts apart) and the three comparisons with a statement, temporary marks
// committed in any case and gone from the next marking view, "All Entries" after a Find, and the
// Find's values validated as numbers.
#include "TrustFixture.h"
#include "trust/Reconcile.h"

#include "core/Balancing.h"
#include "core/DataMod.h"
#include "trust/Register.h"
#include "xbase/Table.h"

namespace {

// Rows are written straight into TRUST1, then read or changed through the view of account TR2. Raw
// columns are read with folder.column, which also shows the rows of other accounts, in the order
// they were added.
class Reconcile : public trusttest::TrustTest {
protected:
    // The defaults give an entry of TR2 on 5 January 2026 with no temporary mark and check number
    // 0. Arguments are positional, so a test that wants another account or date must also pass the
    // mark, usually as {}.
    void entry(const std::string& desc, const std::string& code, const std::string& dep, const std::string& chk,
               const std::string& cleared, const std::string& temp = {}, const std::string& trust = "TR2",
               const std::string& date = "20260105", const std::string& number = "0")
    {
        folder.addRow("TRUST1", {{"TRUST_NAME", trust},
                                 {"DESC", desc},
                                 {"CODE", code},
                                 {"DEP_AMOUNT", dep},
                                 {"CHK_AMOUNT", chk},
                                 {"CLEARED", cleared},
                                 {"CLEARED_T", temp},
                                 {"REC_DATE", date},
                                 {"CHK_NUM", number}});
    }
    // Runs f over the account's view with the filter on top.
    template <class F>
    auto inView(const std::string& filter, F f)
    {
        // Declared first so that the table stays held until the function returns, after the filter
        // and the range have been taken off.
        HeldTable held(*data, data->tblTrust1);
        xbase::Table& t = data->tblTrust1;
        data->SetIndexName(t, "POOL_NUM");
        trust::ShowAccount(t, {"TR2", "", ""});
        t.setFilter(filter);
        // The result is kept in a local because the shared table must lose its filter and range
        // before returning; otherwise the next view would start from a narrowed table. For the
        // same reason f has to return a value.
        auto r = f(t);
        t.setFilter("");
        t.cancelRange();
        return r;
    }
    std::vector<std::string> view(const std::string& filter)
    {
        return inView(filter, [](xbase::Table& t) {
            std::vector<std::string> rows;
            for (t.first(); !t.eof(); t.next())
                rows.push_back(t.asString("DESC"));
            return rows;
        });
    }
    // A refused Find fails the test with the reason, then yields an empty filter, so the caller
    // goes on without reading an empty optional.
    std::string filterOf(const trust::ClearedFind& f)
    {
        std::string why;
        const auto e = trust::ClearedFindFilter(f, &why);
        EXPECT_TRUE(e.has_value()) << why;
        return e.value_or("");
    }
};

TEST_F(Reconcile, TheClearedBalanceAgainstThreeStatements)
{
    entry("dep", "D", "1000.00", "0", "X");
    entry("chk", "9", "0", "300.00", "x");
    entry("transfer", "TR", "500.00", "500.00", "X");
    entry("open", "9", "0", "200.00", "");
    entry("elsewhere", "D", "50.00", "0", "X", {}, "TR3");
    entry("last year", "D", "1.00", "0", "X", {}, "TR2", "20200101");  // every date counts

    // Worked out: 1000.00 deposited, less the cleared check of 300.00, plus 1.00 from 2020 gives
    // 701.00. The lower case x counts as cleared. Taking in the open check would give 501.00, and
    // taking in TR3 would give 751.00.
    const base::Currency cleared = inView("", [](xbase::Table& t) { return trust::ClearedBalance(t); });
    EXPECT_EQ(cleared, base::Currency::parse("701.00"));
    struct Case {
        const char* statement;
        const char* message;
    } cases[] = {
        {"701.00", "Congratulations, You are in Balance !"},
        {"801.00", "Check For Uncleared Checks or Payments Not Entered !"},
        {"601.00", "Check For Uncleared Payments or Checks Not Posted !"},
    };
    for (const Case& c : cases) {
        const core::BalanceComparison cmp = core::CompareBalance(cleared, {}, base::Currency::parse(c.statement));
        EXPECT_EQ(cmp.message, c.message) << c.statement;
        // The difference is signed, statement minus cleared balance: 0, 100.00 and -100.00 for the
        // three cases. The sign decides which of the two warnings is given.
        EXPECT_EQ(cmp.difference, base::Currency::parse(c.statement) - cleared);
    }
}

TEST_F(Reconcile, TemporaryMarksAreCommittedInAnyCaseAndLeaveTheMarkingView)
{
    entry("lower", "9", "0", "1", "", "x");
    entry("upper", "9", "0", "2", "", "X");
    entry("none", "9", "0", "3", "", "");
    entry("other mark", "9", "0", "4", "", "Y");
    entry("elsewhere", "9", "0", "5", "", "X", "TR3");
    // The count is of rows committed: "lower" and "upper". A mark of Y is not a clearing mark, and
    // the X of TR3 lies outside the range.
    EXPECT_EQ(inView("", [](xbase::Table& t) { return trust::CommitClearedMarks(t); }), 2);
    EXPECT_EQ(view(trust::kUnclearedFilter), (std::vector<std::string>{"none", "other mark"}));
    // Both committed rows end with a capital X in CLEARED, whatever the case of the temporary mark
    // was, and their temporary mark is emptied.
    EXPECT_EQ(folder.column("TRUST1", "CLEARED"), (std::vector<std::string>{"X", "X", "", "", ""}));
    EXPECT_EQ(folder.column("TRUST1", "CLEARED_T"), (std::vector<std::string>{"", "", "", "Y", "X"}))
        << "another account's marks wait for its own commit";
}

TEST_F(Reconcile, AllEntriesAfterAFindMarksOnlyWhatTheFindLeft)
{
    entry("a", "9", "0", "300.00", "", {}, "TR2", "20260105", "101");
    entry("b", "9", "0", "300.00", "", {}, "TR2", "20260106", "102");
    entry("c", "D", "300.00", "0", "", {}, "TR2", "20260105");
    entry("done", "9", "0", "300.00", "X", {}, "TR2", "20260105", "103");
    trust::ClearedFind f;
    // "300" has to find 300.00, so amounts are compared as numbers. Row "c" has its 300.00 on the
    // deposit side, and "done" fits the amount but is cleared already, so neither shows.
    f.checkAmount = "300";
    EXPECT_EQ(view(filterOf(f)), (std::vector<std::string>{"a", "b"}));
    // The date is added to the amount still held in f; both conditions must hold, which leaves
    // only "b".
    f.entryDate = base::Date::fromYmd(2026, 1, 6);
    EXPECT_EQ(view(filterOf(f)), (std::vector<std::string>{"b"}));
    f = {};
    // Blanks around the typed number are ignored.
    f.checkNumber = " 101 ";
    EXPECT_EQ(view(filterOf(f)), (std::vector<std::string>{"a"}));
    f = {};
    f.deposit = "300.00";
    // Marking runs over the filtered view, so only "c" gets its mark. The mark goes into the
    // temporary column; CLEARED is left for the later commit.
    EXPECT_EQ(inView(filterOf(f), [](xbase::Table& t) { return trust::MarkAllEntries(t); }), 1);
    EXPECT_EQ(folder.column("TRUST1", "CLEARED_T"), (std::vector<std::string>{"", "", "X", ""}));
}

TEST_F(Reconcile, FindValuesThatAreNoNumberAreRefused)
{
    // The values in each case go to the deposit, the check number, the check amount and the date,
    // in that order. The reason given must name the box at fault, which is what the text beside it
    // checks.
    struct Case {
        trust::ClearedFind find;
        const char* why;
    } cases[] = {
        {{"1) .OR. (.T.", "", "", {}}, "Deposit Amount"},
        {{"", "12a", "", {}}, "Check#"},
        {{"", "-3", "", {}}, "Check#"},
        {{"", "", "'x'", {}}, "Check Amount"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(trust::ClearedFindFilter(c.find, &why).has_value()) << c.why;
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

} // namespace
