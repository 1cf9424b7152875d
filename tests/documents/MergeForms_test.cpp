#include "core/MergeForms.h"

#include "base/Clock.h"
#include "core/Layouts.h"
#include "core/MergeTable.h"
#include "xbase/Table.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using core::FormatMergeDatum;
using core::MergeDatum;

TEST(MergeForms, EveryFormWritesItsText)
{
    struct Case {
        const char* form;
        MergeDatum datum;
        const char* text;
    };
    const base::Date march5 = base::Date::fromYmd(2024, 3, 5);
    const Case cases[] = {
        {"text", MergeDatum::Text("Smith"), "Smith"},
        {"text", MergeDatum::Number(1500.50), "1500.5"},
        {"text", MergeDatum::Number(0), "0"},
        {"text", MergeDatum::Of(march5), "03/05/2024"},
        {"text", MergeDatum::Logical(true), "True"},
        {"text", MergeDatum::Logical(false), "False"},
        {"text", MergeDatum{}, ""},
        {"N2", MergeDatum::Number(1500.50), "1,500.50"},
        {"N2", MergeDatum::Number(1234.5), "1,234.50"},
        {"N2", MergeDatum{}, "0.00"},
        {"N2", MergeDatum::Number(-1234567.125), "-1,234,567.13"},
        {"N0", MergeDatum::Number(1234.5), "1,235"},
        {"N1", MergeDatum::Number(0.25), "0.3"},
        {"N3", MergeDatum::Number(2.0005), "2.001"},
        // 10 significant digits: the cents of a ten-digit amount are rounded away.
        {"N2", MergeDatum::Number(1234567890.12), "1,234,567,890.00"},
        {"N2/12", MergeDatum::Number(1234567890.12), "1,234,567,890.12"},
        {"N2", MergeDatum::Number(123456789.126), "123,456,789.10"},
        {"N2/12", MergeDatum::Number(123456789.126), "123,456,789.13"},
        {"N3/12", MergeDatum::Number(9.1234), "9.123"},
        {"N2", MergeDatum::Number(123456789012.0), "1.23456789E11"},
        {"dollars", MergeDatum::Number(1234.5), "$1,234.50"},
        {"dollars", MergeDatum::Number(0), "$0.00"},
        {"long date", MergeDatum::Of(march5), "March 5, 2024"},
        {"long date", MergeDatum{}, ""},
        {"short date", MergeDatum::Of(march5), "Mar 05, 2024"},
        {"\"##0.0\"", MergeDatum::Number(3.25), "3.3"},
        {"\"##0.0\"", MergeDatum{}, "0.0"},
        {"\"##0.000%\"", MergeDatum::Number(7.125), "7.125%"},
        {"\"#0.000%\"", MergeDatum::Number(0.5), "0.500%"},
        {"\"##0\"", MergeDatum::Number(12.4), "12"},
        {"\"##0.000\"", MergeDatum::Number(12.3456), "12.346"},
        {"mark", MergeDatum{}, "XX"},
        {"integer", MergeDatum::Number(-12.7), "-12"},
        {"integer", MergeDatum::Number(360), "360"},
        {"money", MergeDatum::Number(1234567.891), "1,234,567.89"},
        {"share money", MergeDatum::Number(1000), "1,000.00"},
        {"percentage", MergeDatum::Number(12.5), "12.5000"},
        {"rate", MergeDatum::Number(7.125), "7.125"},
        {"whole number", MergeDatum::Number(41.6), "42"},
        {"logical", MergeDatum::Logical(true), "True"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(core::IsMergeForm(c.form)) << c.form;
        EXPECT_EQ(FormatMergeDatum(c.form, c.datum), c.text) << c.form << " " << c.text;
    }
    EXPECT_FALSE(core::IsMergeForm("odd"));
    EXPECT_THROW(FormatMergeDatum("odd", {}), std::out_of_range);
}

// A borrower row and the walker over rows of every kind of source and condition.
class MergeWalker : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string folder = dir.path().toStdString();
        core::CreateMergeTable(folder);
        wp.setPath(folder + "/WPTABLE.DBF");
        wp.open(xbase::OpenMode::Shared);
        xbase::createTable(folder + "/BORROWER.DBF", core::FieldList("BORROWER.DBF"));
        borrower.setPath(folder + "/BORROWER.DBF");
        borrower.open(xbase::OpenMode::Shared);
        borrower.append();
        borrower.setString("ACCOUNT", "A100");
        borrower.setString("L_NAME", "Smith");
        borrower.setBoolean("SUBORD", true);
        borrower.setFloat("PO_NEED", 0);
        borrower.setBoolean("PO_DEL", true);
        borrower.post();
        context.table = [this](std::string_view name) -> const xbase::Table* {
            return name == "BORROWER" ? &borrower : nullptr;
        };
    }
    std::string value(int n) { return core::MergeValues(wp)[static_cast<std::size_t>(n - 1)]; }

    QTemporaryDir dir;
    xbase::Table wp, borrower;
    core::MergeContext context;
};

TEST_F(MergeWalker, WritesTheRowsWhoseConditionHoldsInOrder)
{
    base::clock::FixedClock fixed(base::Date::fromYmd(2024, 3, 5));
    using S = core::MergeSource;
    const std::vector<core::MergeRow> rows = {
        {1, "A", "", S::Fixed, "B", "fixed", ""},
        {2, "B", "", S::Field, "BORROWER.ACCOUNT", "text", ""},
        {3, "C", "", S::Computation, "today", "long date", ""},
        {8, "D", "", S::Fixed, "and", "fixed", "BORROWER.SF_NAME <> ''"},      // no co-borrower
        {9, "E", "", S::Field, "BORROWER.SF_NAME", "text", ""},
        {276, "F", "", S::Fixed, "", "mark", "BORROWER.SUBORD"},
        {277, "G", "", S::Fixed, "", "mark", "not BORROWER.SUBORD"},
        {317, "H", "", S::Fixed, "", "mark", "BORROWER.PO_DEL and BORROWER.PO_NEED > 0"},
        {318, "I", "", S::Fixed, "", "mark", "BORROWER.PO_DEL and BORROWER.PO_NEED <= 0"},
        {240, "J", "", S::Field, "BORROWER.YRS_AT_JOB", "\"##0.0\"", ""},  // blank numeric: 0
        {274, "K", "", S::Field, "BORROWER.CR_PMT_5", "text", ""},         // blank numeric: empty
        {10, "L", "", S::Field, "LOAN.LOANAMT", "N2", ""},                  // no such table at hand
        {11, "M", "", S::Fixed, "first", "fixed", ""},
        {11, "M", "", S::Fixed, "later", "fixed", ""},                      // the later write wins
    };
    ASSERT_TRUE(core::CheckMergeRows(rows).empty());
    core::SetMergeValue(wp, 8, "old");
    core::SetMergeValue(wp, 277, "old");
    std::vector<std::string> status;
    core::WriteMergeRows(wp, rows, context, [&](const std::string& s) { status.push_back(s); });
    EXPECT_EQ(value(1), "B");
    EXPECT_EQ(value(2), "A100");
    EXPECT_EQ(value(3), "March 5, 2024");
    EXPECT_EQ(value(8), "old");  // not written: keeps what the blanking step gave it
    EXPECT_EQ(value(9), "");
    EXPECT_EQ(value(276), "XX");
    EXPECT_EQ(value(277), "old");
    EXPECT_EQ(value(317), "");
    EXPECT_EQ(value(318), "XX");
    EXPECT_EQ(value(240), "0.0");
    EXPECT_EQ(value(274), "");
    EXPECT_EQ(value(10), "0.00");
    EXPECT_EQ(value(11), "later");
    EXPECT_EQ(status.size(), rows.size() - 3);
    EXPECT_EQ(status.front(), "Writing record# 1");
}

TEST_F(MergeWalker, TheBorrowerSectionWritesRecordsOneToThree)
{
    base::clock::FixedClock fixed(base::Date::fromYmd(2024, 3, 5));
    core::WriteMergeRows(wp, core::MergeSectionRows(core::MergeSection::Borrower), context);
    EXPECT_EQ(value(1), "B");
    EXPECT_EQ(value(2), "A100");
    EXPECT_EQ(value(3), "March 5, 2024");
    EXPECT_EQ(value(4), "");
}

TEST_F(MergeWalker, ConditionsJoinFieldTestsAndTheWindowsPredicates)
{
    struct Case {
        const char* condition;
        bool holds;
    };
    const Case cases[] = {
        {"BORROWER.PO_NEED = 0", true},      {"BORROWER.PO_NEED <> 0", false},
        {"slot 1 free", true},               {"slot 1 free and BORROWER.PO_DEL", true},
        {"slot 2 free and BORROWER.PO_DEL", false}, {"BORROWER.PO_DEL and lien addendum", false},
        {"one share row", false},            {"all share rows", false},
        // Texts compare exactly, with case; a character past the end is a blank.
        {"BORROWER.L_NAME = 'Smith'", true}, {"BORROWER.L_NAME = 'smith'", false},
        {"BORROWER.L_NAME <> 'smith'", true}, {"BORROWER.L_NAME[1] = 'S'", true},
        {"BORROWER.L_NAME[5] = 'h'", true},  {"BORROWER.L_NAME[6] = ' '", true},
        {"BORROWER.L_NAME[40] <> 'Y'", true}, {"BORROWER.SF_NAME = ''", true},
        {"BORROWER.SF_NAME[1] = 'Y'", false},
        // Numbers against any literal; a blank number is 0.
        {"BORROWER.PO_NEED >= 0", true},     {"BORROWER.PO_NEED < 0", false},
        {"BORROWER.PO_NEED <= 1.00", true},  {"BORROWER.RENT > -1", true},
        {"BORROWER.RENT = 0 and BORROWER.L_NAME[2] = 'm'", true},
    };
    context.slotFree[1] = false;
    for (const Case& c : cases) {
        EXPECT_EQ(core::MergeConditionFault(c.condition, {}), "") << c.condition;
        EXPECT_EQ(core::MergeConditionHolds(c.condition, context), c.holds) << c.condition;
    }
    EXPECT_NE(core::MergeConditionFault("slot 9 free", {}), "");
    for (const char* bad : {"BORROWER.L_NAME > 'A'", "BORROWER.RENT = x", "BORROWER.RENT == 0", "BORROWER.L_NAME[0] = 'S'",
                            "BORROWER.L_NAME[2] = 3", "BORROWER.L_NAME[x] = 'S'", "not BORROWER.L_NAME[1] = 'S'"})
        EXPECT_NE(core::MergeConditionFault(bad, {}), "") << bad;
}

// ---- the fee totals and the share figures --------------------------------------------------

TEST(FeeTotals, FeesSplitByTheirFlagsAndEveryPositionCounts)
{
    QTemporaryDir dir;
    const std::string file = dir.path().toStdString() + "/LOAN.DBF";
    xbase::createTable(file, core::FieldList("LOAN.DBF"));
    xbase::Table loan(file);
    loan.open(xbase::OpenMode::Shared);
    loan.append();
    // Flags at 1 (TOTPOINTS) and 32 (OTHER_FEE2); OTHER_FEE3 at 33 unflagged is another cost.
    std::string flags(50, ' ');
    flags[0] = 'Y';
    flags[31] = 'Y';
    loan.setString("PPP_3", flags);
    loan.setFloat("TOTPOINTS", 2000);
    loan.setFloat("OTHER_FEE2", 100);
    loan.setFloat("OTHER_FEE3", 7.5);
    loan.setFloat("APP_FEE", 500);
    loan.setFloat("OTHER_TI4", 0.25);
    loan.post();
    const core::FeeSplit split = core::SplitFees(loan);
    EXPECT_EQ(split.financeCharges, 2100);
    EXPECT_EQ(split.otherCosts, 507.75);
    // No flag at all: every fee is another cost.
    loan.edit();
    loan.setString("PPP_3", "");
    loan.post();
    EXPECT_EQ(core::SplitFees(loan).financeCharges, 0);
    EXPECT_EQ(core::SplitFees(loan).otherCosts, 2607.75);
}

TEST(FeeTotals, APayoffAnswerThatIsNoAmountCountsAsZero)
{
    EXPECT_EQ(core::RefinancePayoffOf("abc"), 0);
    EXPECT_EQ(core::RefinancePayoffOf(""), 0);
    EXPECT_EQ(core::RefinancePayoffOf("0.00"), 0);
    EXPECT_EQ(core::RefinancePayoffOf("1,250.50"), 1250.5);
}

core::ShareRowData ShareRow(double invested, double fraction, const char* kind = "%", double fee = 0, double minimum = 0)
{
    core::ShareRowData r;
    r.amountInvested = base::Currency::fromReal(invested);
    r.fraction = fraction;
    r.feeKind = kind;
    r.fee = fee;
    r.feeMinimum = base::Currency::fromReal(minimum);
    return r;
}

core::ShareLoanData ShareLoan(double base)
{
    core::ShareLoanData l;
    l.baseAmount = base::Currency::fromReal(base);
    l.payment = base::Currency::fromReal(1028.61);
    l.balloon = base::Currency::fromReal(90000);
    l.notePurchase = base::Currency::fromReal(95000);
    l.remainingBalance = base::Currency::fromReal(100000);
    return l;
}

std::string Money(base::Currency c)
{
    return core::FormatMergeDatum("share money", MergeDatum::Number(c.real()));
}
std::string Percent(base::Currency c)
{
    return core::FormatMergeDatum("percentage", MergeDatum::Number(c.real()));
}

TEST(ShareFigures, OneRowAndTheInvestorsWholeHolding)
{
    const core::ShareFigures one = core::ComputeShareFigures({ShareRow(40000, 0.4)}, false, ShareLoan(100000));
    EXPECT_EQ(Money(one.invested), "40,000.00");
    EXPECT_EQ(Percent(one.percent), "40.0000");
    EXPECT_EQ(Money(one.payment), "411.44");
    EXPECT_EQ(Money(one.investedPlus), "40,411.44");
    EXPECT_EQ(Money(one.ofBase), "40,000.00");
    EXPECT_EQ(Percent(one.ofNote), "42.1053");
    // No base amount: no percentage rather than a division by zero.
    EXPECT_EQ(Percent(core::ComputeShareFigures({ShareRow(40000, 0.4)}, false, ShareLoan(0)).percent), "0.0000");

    const core::ShareFigures all = core::ComputeShareFigures(
        {ShareRow(25000, 0.25, "%", 1.0, 10), ShareRow(25000, 0.25, "%", 1.5, 5), ShareRow(-5000, 0, "%", 0.5, 0)}, true,
        ShareLoan(100000));
    EXPECT_EQ(Money(all.invested), "45,000.00");  // the withdrawal nets
    EXPECT_EQ(Percent(all.percent), "50.0000");
    EXPECT_EQ(Percent(all.ofBalance), "50000.0000");
    EXPECT_EQ(all.payment, base::Currency::fromReal(514.305));  // 257.1525 twice, kept to four decimals
    EXPECT_EQ(Money(all.investedPlus), "45,000.00"); // the balloon's half
    EXPECT_EQ(Money(all.ofBase), "50,000.00");
    EXPECT_EQ(Money(all.ofNote), "47,500.00");
    EXPECT_EQ(Money(all.feeMinimum), "10.00");
    EXPECT_EQ(all.feeText, "1.50%");
}

TEST(ShareFigures, TheServicingFeeText)
{
    EXPECT_EQ(core::ServicingFeeText("$", 25.00, false), "$25");
    EXPECT_EQ(core::ServicingFeeText("$", 25.50, false), "$25.5");
    EXPECT_EQ(core::ServicingFeeText("$", 25.50, true), "$25.5");
    EXPECT_EQ(core::ServicingFeeText("%", 1.5, false), "1.500%");
    EXPECT_EQ(core::ServicingFeeText("", 1.5, true), "1.50%");
}

} // namespace
