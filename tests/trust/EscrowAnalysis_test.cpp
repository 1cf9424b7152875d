// The escrow analysis worked by hand: the year's need, the split of the ending balance, the new
// impound and the statement rows; beside them the aggregate method of the escrow rules (an
// independent helper), which agrees where no item falls due before the payments have covered it
// and departs, as the figures below show, where one does.
#include "RespaAggregate.h"
#include "trust/EscrowAnalysis.h"

#include <gtest/gtest.h>

using base::Currency;
using base::Date;

namespace {

Currency C(const char* s) { return Currency::parse(s); }
long double L(Currency c) { return c.real(); }

trust::ImpoundItems Items(const char* hazard, int hzMonth, const char* taxes, int txMonth, const char* other = "0",
                          int otMonth = 0)
{
    trust::ImpoundItems i;
    i.hazard = C(hazard);
    i.hazardMonth = hzMonth;
    i.taxes = C(taxes);
    i.taxesMonth = txMonth;
    i.other = C(other);
    i.otherMonth = otMonth;
    return i;
}

// An ending balance made of one entry before a January computation year.
std::vector<trust::ImpoundEntry> Ending(const char* amount)
{
    const Currency a = C(amount);
    trust::ImpoundEntry e{Date::fromYmd(2024, 12, 15), a < Currency() ? Currency() : a,
                          a < Currency() ? -a : Currency(), "carried"};
    return {e};
}

// The disbursements of the 12 months from startMonth, as the aggregate helper takes them.
std::array<long double, 12> Dues(const trust::ImpoundItems& items, int startMonth)
{
    std::array<long double, 12> d{};
    for (int n = 1; n <= 12; ++n) d[n - 1] = L(trust::ImpoundDueInMonth(items, trust::RowMonth(startMonth, n)));
    return d;
}

struct Worked {
    trust::EscrowAnalysis analysis;
    std::vector<trust::StatementRow> projection;
    trust::BalanceExtremes low;
};

Worked Work(const trust::ImpoundItems& items, const char* ending, int cushion, int startMonth = 1)
{
    const Date start = Date::fromYmd(2025, startMonth, 1);
    const Date end = start.addYears(1).addDays(-1);
    auto entries = Ending(ending);
    entries[0].date = start.addDays(-10);
    Worked w;
    w.analysis = trust::AnalyseEscrow(items, entries, start, end, cushion, std::nullopt);
    w.projection = trust::ProjectionRows(items, startMonth, w.analysis.newImpound, w.analysis.split.carried, 'P');
    w.low = trust::Extremes(w.projection);
    return w;
}

} // namespace

TEST(EscrowAggregateHelper, ReproducesTheRegulationsExample)
{
    // 130.00 a month; 500.00 in July, 360.00 in September, 700.00 in December; cushion 260.00.
    // The year runs July to June: the trial balance's lowest month is December at -780.00, so the
    // account must start with 1,040.00, and at that start no shortage or surplus remains.
    trust::ImpoundItems items = Items("360", 9, "500", 7, "700", 12);
    const auto r = trusttest::Aggregate(Dues(items, 7), 260, 1040);
    EXPECT_NEAR(r.lowestTrial, -780, 1e-6);
    EXPECT_EQ(r.lowestRow, 6);  // December
    EXPECT_NEAR(r.requiredStart, 1040, 1e-6);
    EXPECT_NEAR(r.shortage + r.surplus, 0, 1e-6);
    EXPECT_NEAR(r.payment, 130, 1e-6);
}

TEST(EscrowAnalysis, AgreesWithTheAggregateMethodWhenPaymentsCoverEachItemFirst)
{
    struct Case {
        const char* name;
        trust::ImpoundItems items;
        const char* ending;
        int cushion;
        const char* impound;
        const char* low;
        int lowMonth;
        bool warning;
    };
    const Case cases[] = {
        {"December items", Items("1200", 12, "2400", 12), "0", 1, "325.00", "300.00", 12, false},
        {"monthly other, small surplus credited", Items("0", 0, "0", 0, "100", 13), "30", 0, "97.50", "0.00", 12,
         false},
        {"monthly other, shortage repaid", Items("0", 0, "0", 0, "100", 13), "-120", 2, "126.67", "-93.33", 1, true},
        {"the regulation's items in a calendar year", Items("360", 9, "500", 7, "700", 12), "0", 2, "151.67",
         "151.67", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Worked w = Work(c.items, c.ending, c.cushion);
        EXPECT_EQ(w.analysis.newImpound, C(c.impound));
        const auto r = trusttest::Aggregate(Dues(c.items, 1), L(w.analysis.cushion), L(C(c.ending)));
        EXPECT_NEAR(r.payment, L(w.analysis.newImpound), 1e-6);
        EXPECT_EQ(w.low.low, C(c.low));
        EXPECT_EQ(w.low.lowMonth, c.lowMonth);
        EXPECT_EQ(!trust::OverdrawnWarning(w.low).empty(), c.warning);
    }
    const Worked shortage = Work(Items("0", 0, "0", 0, "100", 13), "-120", 2);
    EXPECT_EQ(trust::OverdrawnWarning(shortage.low), "The account would be overdrawn in January by 93.33");
}

TEST(EscrowAnalysis, DepartsFromTheAggregateMethodWhereAnItemFallsDueEarly)
{
    {
        // Hazard 1,200.00 in March, taxes 2,400.00 with no month (January), cushion 1, nothing carried.
        const trust::ImpoundItems items = Items("1200", 3, "2400", 0);
        const Worked w = Work(items, "0", 1);
        EXPECT_EQ(w.analysis.annualNeed, C("3600"));
        EXPECT_EQ(w.analysis.monthlyNeed, C("300"));
        EXPECT_EQ(w.analysis.cushion, C("300"));
        EXPECT_EQ(w.analysis.newImpound, C("325.00"));
        EXPECT_EQ(w.projection[0].out, C("2400"));
        EXPECT_EQ(w.projection[0].description, "Taxes");
        EXPECT_EQ(w.projection[0].balance, C("-2075"));
        EXPECT_EQ(w.projection[2].description, "Hazard Insurance");
        EXPECT_EQ(w.projection[1].description, "");
        EXPECT_EQ(w.low.low, C("-2625"));
        EXPECT_EQ(w.low.lowMonth, 3);
        EXPECT_EQ(trust::OverdrawnWarning(w.low), "The account would be overdrawn in March by 2,625.00");
        const auto r = trusttest::Aggregate(Dues(items, 1), 300, 0);
        EXPECT_NEAR(r.payment, 550, 1e-6);
    }
    {
        // December items, cushion 1, an ending balance of 80.00: 50.00 carried and 30.00 returned,
        // where the aggregate method counts all 80.00 against the shortage and refunds nothing.
        const trust::ImpoundItems items = Items("1200", 12, "2400", 12);
        const Worked w = Work(items, "80", 1);
        EXPECT_EQ(w.analysis.split.carried, C("50"));
        EXPECT_EQ(w.analysis.split.overage, C("30"));
        EXPECT_EQ(w.analysis.newImpound, C("320.83"));
        const auto r = trusttest::Aggregate(Dues(items, 1), 300, 80);
        EXPECT_NEAR(r.payment, 318.33, 1e-6);
        EXPECT_NEAR(r.refund, 0, 1e-6);
    }
    {
        // The regulation's items in a July-to-June year, nothing carried.
        const trust::ImpoundItems items = Items("360", 9, "500", 7, "700", 12);
        const Worked w = Work(items, "0", 2, 7);
        EXPECT_EQ(w.analysis.newImpound, C("151.67"));
        EXPECT_EQ(w.projection[0].month, 7);
        EXPECT_EQ(w.projection[11].month, 6);
        EXPECT_EQ(w.low.low, C("-649.98"));
        EXPECT_EQ(w.low.lowMonth, 12);
        EXPECT_FALSE(trust::OverdrawnWarning(w.low).empty());
        const auto r = trusttest::Aggregate(Dues(items, 7), 260, 0);
        EXPECT_NEAR(r.requiredStart, 1040, 1e-6);
        EXPECT_NEAR(r.payment, 216.67, 1e-6);
    }
}

TEST(EscrowAnalysis, SplitsTheEndingBalanceAtFiftyDollars)
{
    struct Case {
        const char* ending;
        const char* typed;  // nullptr: fresh
        const char* carried;
        const char* overage;
        bool shown;
    };
    const Case cases[] = {
        {"80", nullptr, "50", "30", true},
        {"80", "10", "70", "10", true},
        {"50", nullptr, "50", "0", false},
        {"40", "10", "50", "0", false},   // a typed amount waives part of a shortage below 50.00
        {"-120", nullptr, "-120", "0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ending) + " typed " + (c.typed ? c.typed : "-"));
        const auto s = trust::SplitOverage(C(c.ending), c.typed ? std::optional<Currency>(C(c.typed)) : std::nullopt);
        EXPECT_EQ(s.carried, C(c.carried));
        EXPECT_EQ(s.overage, C(c.overage));
        EXPECT_EQ(s.showOverage, c.shown);
    }
    // A shortage raises the new impound by a twelfth of it.
    EXPECT_EQ(trust::NewMonthlyImpound(C("1200"), Currency(), C("-120")), C("110"));
}

TEST(EscrowAnalysis, NamesTheItemsOfEachMonth)
{
    trust::ImpoundItems items = Items("600", 5, "0", 0, "25", 13);
    items.flood = C("300");
    items.floodMonth = 5;
    items.mortgageInsurance = C("120");
    items.mortgageInsuranceMonth = -1;  // 0 or less: January
    EXPECT_EQ(trust::AnnualNeed(items), C("1320"));
    EXPECT_EQ(trust::MonthlyNeed(items), C("110"));
    for (int m = 1; m <= 12; ++m) {
        SCOPED_TRACE(m);
        const Currency due = trust::ImpoundDueInMonth(items, m);
        const std::string text = trust::ImpoundItemsInMonth(items, m);
        if (m == 1) {
            EXPECT_EQ(due, C("145"));
            EXPECT_EQ(text, "Mortgage Insurance Other Impound");
        } else if (m == 5) {
            EXPECT_EQ(due, C("925"));
            EXPECT_EQ(text, "Hazard Insurance Flood Insurance Other Impound");
        } else {
            EXPECT_EQ(due, C("25"));
            EXPECT_EQ(text, "Other Impound");
        }
    }
    items.otherDescription = "HOA Dues ";
    EXPECT_EQ(trust::ImpoundItemsInMonth(items, 2), "HOA Dues");
    // A zero item is due but not named.
    EXPECT_EQ(trust::ImpoundItemsInMonth(Items("0", 3, "10", 3), 3), "Taxes");
    // Monthly need at four decimals.
    EXPECT_EQ(trust::MonthlyNeed(Items("100", 1, "0", 1)), C("8.3333"));
}

TEST(EscrowAnalysis, HistoryRowsSumTheYearPerMonth)
{
    trust::ImpoundItems items = Items("1200", 3, "2400", 11);
    items.hazardChanged = true;
    items.otherChanged = true;
    items.other = C("10");
    items.otherMonth = 6;
    const std::vector<trust::ImpoundEntry> entries = {
        {Date::fromYmd(2024, 12, 20), C("100"), Currency(), "before the year"},
        {Date::fromYmd(2025, 1, 5), C("300"), Currency(), "deposit"},
        {Date::fromYmd(2025, 3, 2), C("300"), Currency(), "deposit"},
        {Date::fromYmd(2025, 3, 10), Currency(), C("1200"), "Hazard premium"},
        {Date::fromYmd(2025, 4, 1), Currency(), C("40"), "Fee"},
        {Date::fromYmd(2025, 4, 20), C("300"), Currency(), "deposit after the check"},
        {Date::fromYmd(2025, 12, 31), C("300"), Currency(), "last day"},
        {Date::fromYmd(2026, 1, 1), C("999"), Currency(), "after the year"},
    };
    const Date start = Date::fromYmd(2025, 1, 1), end = Date::fromYmd(2025, 12, 31);
    const auto t = trust::SumImpounds(entries, start, end);
    EXPECT_EQ(t.starting, C("100"));
    EXPECT_EQ(t.collected, C("1200"));
    EXPECT_EQ(t.paidOut, C("1240"));
    EXPECT_EQ(t.ending(), C("60"));

    const auto rows = trust::HistoryRows(items, entries, start, end, t.starting);
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[0].kind, 'H');
    EXPECT_EQ(rows[0].in, C("300"));
    EXPECT_EQ(rows[0].balance, C("400"));
    EXPECT_EQ(rows[2].in, C("300"));
    EXPECT_EQ(rows[2].out, C("1200"));
    EXPECT_EQ(rows[2].description, "Hazard premium");
    EXPECT_EQ(rows[2].mark, "*");
    EXPECT_EQ(rows[2].balance, C("-500"));
    EXPECT_EQ(rows[3].description, "");  // a deposit after the check blanks it
    EXPECT_EQ(rows[5].mark, "*");        // the changed other item
    EXPECT_EQ(rows[10].mark, "");        // taxes unchanged
    EXPECT_EQ(rows[11].balance, t.ending());
    EXPECT_EQ(trust::MonthNameUpper(rows[11].month), "DECEMBER");
}
