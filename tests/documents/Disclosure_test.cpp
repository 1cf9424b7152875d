/*
 * Checks the loan disclosure figures, which come back as a map from record number to value,
 * against texts worked out for a loan of 100,000 and an income of 8,000. A test starts from
 * Loan(), sets the rates or terms of one scenario, has the map computed and reads it through At,
 * which formats a value or reports the record as missing. A figure left out is thus distinct from
 * one of zero.
 */
#include "documents/Disclosure.h"

#include <gtest/gtest.h>

namespace {

using Figures = std::map<int, core::MergeDatum>;

std::string At(const Figures& f, int record, const char* form = "dollars")
{
    const auto it = f.find(record);
    return it == f.end() ? std::string("(none)") : core::FormatMergeDatum(form, it->second);
}

documents::DisclosureInputs Loan()
{
    documents::DisclosureInputs in;
    in.loanAmount = 100000;
    in.income = 8000;
    return in;
}

TEST(Disclosure, AmortizedAndInterestOnlyScenariosFollowTheirOwnRates)
{
    auto in = Loan();
    in.amortizedRate = 6;
    Figures f = documents::ComputeDisclosureFigures(in);
    EXPECT_EQ(At(f, 740), "$599.55");
    EXPECT_EQ(At(f, 741), "$7,400.45");
    EXPECT_EQ(At(f, 742), "$93,054.36");
    EXPECT_EQ(At(f, 743), "$6,945.64");
    for (int r : {747, 748, 749, 750, 751, 752, 753, 754})
        EXPECT_EQ(At(f, r), "(none)") << "record " << r;

    in.amortizedRate = 0;
    in.interestOnlyRate = 7;
    f = documents::ComputeDisclosureFigures(in);
    const std::pair<int, const char*> expected[] = {{747, "$583.33"},   {750, "$583.33"},    {748, "$583.33"},
                                                    {751, "$7,416.67"}, {749, "$750.00"},    {752, "$1,000.00"},
                                                    {753, "$7,000.00"}, {754, "$100,000.00"}, {740, "(none)"},
                                                    {743, "(none)"},    {727, "$59.00"}};
    for (const auto& [r, text] : expected)
        EXPECT_EQ(At(f, r), text) << "record " << r;
}

TEST(Disclosure, OptionScenarioGrowsTheBalanceAtTheMinimumPayment)
{
    auto in = Loan();
    in.optionInitial = 1;
    in.optionRate = 6;
    in.optionMaximum = 8;
    Figures f = documents::ComputeDisclosureFigures(in);
    const std::pair<int, const char*> expected[] = {{789, "$83.33"},  {792, "$83.33"},  {796, "$128,511.62"},
                                                    {797, "$28,511.62"}, {790, "$828.00"}, {791, "$991.87"},
                                                    {794, "$991.87"}, {793, "$7,916.67"}, {795, "$7,008.13"}};
    for (const auto& [r, text] : expected)
        EXPECT_EQ(At(f, r), text) << "record " << r;
    // Without a maximum rate the later payment is the balance over the 300 months.
    in.optionMaximum = 0;
    f = documents::ComputeDisclosureFigures(in);
    EXPECT_EQ(At(f, 794), "$428.37");
    // Without a regular rate none of the later payments.
    in.optionRate = 0;
    f = documents::ComputeDisclosureFigures(in);
    EXPECT_EQ(At(f, 790), "(none)");
    EXPECT_EQ(At(f, 796), "$95,083.34");  // 100,000 less 59 payments of 83.3333
}

// Types A and P part by three cents: P pays the given, rounded 599.55, while A works out its own
// payment, and a term of 0 then counts as 360 months. For M, 400 does not cover the first month's
// interest of 500, so the balance grows and the amount paid turns negative.
TEST(Disclosure, TheLoansOwnBalanceAfterFiveYearsFollowsTheLoan)
{
    struct Case {
        const char* type;
        int term;
        long double payment;
        const char* balance;
        const char* changes;
        const char* change;
        const char* paid;
    };
    const Case cases[] = {
        {"A", 0, 0, "$93,054.36", "Yes", "Decrease", "$6,945.64"},
        {"A", 360, 599.55L, "$93,054.36", "Yes", "Decrease", "$6,945.64"},
        {"A", 180, 843.86L, "$76,009.10", "Yes", "Decrease", "$23,990.90"},
        {"P", 360, 599.55L, "$93,054.39", "Yes", "Decrease", "$6,945.61"},
        {"I", 360, 500, "$100,000.00", "No", "Did not change", "$0.00"},
        {"M", 360, 400, "$106,977.00", "Yes", "Increase", "-$6,977.00"},
    };
    for (const Case& c : cases) {
        auto in = Loan();
        in.rate = 6;
        in.type = c.type;
        in.term = c.term;
        in.payment = c.payment;
        const Figures f = documents::ComputeDisclosureFigures(in);
        const std::string what = std::string(c.type) + " " + std::to_string(c.term);
        EXPECT_EQ(At(f, 811), c.balance) << what;
        EXPECT_EQ(At(f, 812, "text"), c.changes) << what;
        EXPECT_EQ(At(f, 813, "text"), c.change) << what;
        EXPECT_EQ(At(f, 814), c.paid) << what;
    }
}

} // namespace
