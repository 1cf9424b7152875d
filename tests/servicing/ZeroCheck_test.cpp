// Zero-payment entries before a check run: every entry that pays nothing goes, and each share of
// an investor with pending entries in a loan with a balance that has no entry due by the hold
// date gets a $0.00 notice; and the dialog that runs it.
#include "servicing/PreCheck.h"
#include "servicing/ZeroCheck.h"

#include "ServicingFixture.h"

#include "core/Placeholders.h"
#include "ui/DatePicker.h"
#include "xbase/Table.h"

#include <QLabel>
#include <QProgressBar>

#include <algorithm>
#include <set>
#include <tuple>

namespace {

using servtest::K;

struct Entry {
    std::string inv, account, lastName;
    std::string total, srvcFee, remBal;
    std::string hold, paidTo;
    bool prtJrnl = false, chkPaid = false, feePaid = false;
    bool operator==(const Entry&) const = default;
    bool operator<(const Entry& o) const
    {
        return std::tie(inv, account, hold, total, srvcFee) < std::tie(o.inv, o.account, o.hold, o.total, o.srvcFee);
    }
};

class ZeroCheckTest : public servtest::ServicingTest {
protected:
    void loan(const std::string& account, const std::string& amount, const std::string& balance,
              const std::string& paidTo = "20240201")
    {
        folder.addRow("LOAN", {{"ACCOUNT", account}, {"LOANAMT", amount}, {"REM_BAL", balance}, {"INT_PAID_2", paidTo}});
    }
    void share(const std::string& inv, const std::string& account, const std::string& amount,
               const std::string& dateOut = {})
    {
        folder.addRow("SHARE", {{"INV_NUM", inv}, {"ACCOUNT", account}, {"AMT_INVEST", amount},
                                {"BORR_LNAME", "Borrower " + account}, {"DATE_OUT", dateOut}});
    }
    void entry(const std::string& inv, const std::string& account, const std::string& total,
               const std::string& hold = "20240301", const std::string& fee = "0")
    {
        folder.addRow("CHK_FILE", {{"INV_NUM", inv}, {"ACCOUNT", account}, {"TOTAL_CHK", total}, {"INTEREST", total},
                                   {"SRVC_FEE", fee}, {"HOLD_DATE", hold}, {"PRTJRNL", "F"}});
    }
    std::multiset<Entry> entries() const
    {
        xbase::Table t(folder.file("CHK_FILE.DBF"));
        t.open(xbase::OpenMode::ReadOnly);
        std::multiset<Entry> out;
        for (t.first(); !t.eof(); t.next())
            out.insert({t.asString("INV_NUM"), t.asString("ACCOUNT"), t.asString("BORR_LNAME"),
                        t.asCurrency("TOTAL_CHK").toString(2), t.asCurrency("SRVC_FEE").toString(2),
                        t.asCurrency("REM_BAL").toString(4), t.asDate("HOLD_DATE").toDbf(),
                        t.asDate("I_PAID_TO").toDbf(), t.asBoolean("PRTJRNL"), t.asBoolean("CHK_PAID"),
                        t.asBoolean("SRVC_FEE_P")});
        return out;
    }
    // A notice as the dialog writes it.
    static Entry notice(const std::string& inv, const std::string& account, const std::string& remBal,
                        const std::string& paidTo = "20240201")
    {
        return {inv, account, "Borrower " + account, "0.00", "0.00", remBal, "20240305", paidTo, true, false, false};
    }
    static Entry pending(const std::string& inv, const std::string& account, const std::string& total,
                         const std::string& hold = "20240301", const std::string& fee = "0.00")
    {
        return {inv, account, "", total, fee, "0.0000", hold, "        ", false, false, false};
    }

    // Investor A: due on 100, shares in 100, 200, the paid-off 300, 500 (left in February) and
    // 600 (leaves in April). B: only entry on 200 held to April. C: shares but no entry.
    // D: two shares in 400 and an entry on 100. E: a fee-only entry and an old notice.
    void scenario()
    {
        loan("100", "100000", "90000");
        loan("200", "50000", "50000", "20240215");
        loan("300", "40000", "0");
        loan("400", "100000", "80000");
        loan("500", "20000", "20000");
        loan("600", "20000", "10000");
        entry("A", "100", "500");
        for (const char* a : {"100", "200", "300", "500", "600"})
            share("A", a, "10000", std::string(a) == "500" ? "20240201" : std::string(a) == "600" ? "20240401" : "");
        entry("B", "200", "300", "20240401");
        share("B", "200", "20000");
        share("C", "100", "5000");
        share("C", "200", "5000");
        entry("D", "100", "250");
        share("D", "400", "30000");
        share("D", "400", "20000");
        entry("E", "100", "0", "20240301", "5");
        entry("E", "200", "0");
        share("E", "100", "1000");
    }
    std::multiset<Entry> expected() const
    {
        return {pending("A", "100", "500.00"),
                notice("A", "200", "10000.0000", "20240215"),
                notice("A", "600", "5000.0000"),
                pending("B", "200", "300.00", "20240401"),
                notice("B", "200", "20000.0000", "20240215"),
                pending("D", "100", "250.00"),
                notice("D", "400", "40000.0000"),
                pending("E", "100", "0.00", "20240301", "5.00")};
    }
};

TEST_F(ZeroCheckTest, RemovesWhatPaysNothingAndGivesEachUnpaidShareOneNoticeEvenWhenRunTwice)
{
    scenario();
    int total = 0, steps = 0;
    std::vector<std::string> statuses;
    servicing::ZeroCheckProgress p{[&](int n) { total = n; }, [&] { ++steps; },
                                   [&](const std::string& s) { statuses.push_back(s); }};
    const servicing::ZeroCheckResult first = servicing::PrepareZeroEntries(*data, base::Date::fromYmd(2024, 3, 5), p);
    EXPECT_EQ(first.removed, 1);  // E's old notice; its fee-only entry stays
    EXPECT_EQ(first.added, 4);
    EXPECT_EQ(entries(), expected());
    EXPECT_EQ(total, 5 + 11);  // the entries and the share rows
    EXPECT_EQ(steps, total);
    EXPECT_EQ(statuses.front(), "Loan # 200 Investor # A");
    EXPECT_EQ(statuses.back(), "");

    // Again: the notices of the first run are made afresh, not doubled.
    const servicing::ZeroCheckResult second = servicing::PrepareZeroEntries(*data, base::Date::fromYmd(2024, 3, 5));
    EXPECT_EQ(second.removed, 4);
    EXPECT_EQ(second.added, 4);
    EXPECT_EQ(entries(), expected());
    EXPECT_FALSE(data->tblShare.isOpen());  // given back
}

TEST_F(ZeroCheckTest, ALoanAmountBelowTheSharesGivesNoBalance)
{
    loan("100", "100000", "90000");
    loan("200", "10000", "8000");
    entry("A", "100", "500");
    share("A", "200", "30000");
    servicing::PrepareZeroEntries(*data, base::Date::fromYmd(2024, 3, 5));
    EXPECT_EQ(entries(), (std::multiset<Entry>{pending("A", "100", "500.00"), notice("A", "200", "0.0000")}));
}

TEST_F(ZeroCheckTest, TheDialogWarnsOnAnEmptyFileAndYesAddsTheNoticesNoLeavesAll)
{
    EXPECT_FALSE(core::IsPlaceholderClass("TfrmZeroCheck"));
    {
        qvtest::prompts().expectMessage(K::Warning, kNoPostedPayments);
        TfrmZeroCheck w;
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Prepare Non-Payment Check Entries"));
        EXPECT_EQ(w.HoldDate->date(), base::Date::fromYmd(2024, 3, 5));
    }
    scenario();
    {
        TfrmZeroCheck w;
        w.show();
        w.NoBtn->click();
        settle();
        EXPECT_EQ(w.modalResult(), ui::mrNo);
    }
    EXPECT_EQ(entries().size(), 5u);
    {
        TfrmZeroCheck w;
        w.HoldDate->setDate(base::Date::fromYmd(2024, 3, 5));
        w.YesBtn->click();
        EXPECT_EQ(w.StatusLine->text(), QString());
        EXPECT_EQ(w.ProgressBar1->maximum(), 16);
        EXPECT_EQ(w.ProgressBar1->value(), 16);
        EXPECT_NE(w.modalResult(), ui::mrNone);
    }
    EXPECT_EQ(entries(), expected());
}

} // namespace
