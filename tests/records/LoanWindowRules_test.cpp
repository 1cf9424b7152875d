// The loan window's rules on plain values: the prepayment-penalty repair on opening, the
// warnings when a record is left, and the fee flag strings.
#include "records/LoanWindowRules.h"

#include <gtest/gtest.h>

using base::Currency;
using base::Date;
using records::CheckLoanEntries;
using records::LoanEntryFacts;
using records::PenaltyTerms;
using records::RepairPrepaymentPenalty;

namespace {

Date ymd(int y, int m, int d)
{
    return Date::fromYmd(y, m, d);
}

TEST(PrepaymentRepair, OnlyALoanWithAPenaltyAndNoExpiryIsRepairedAndItsTermsAreKept)
{
    const Date balloon = ymd(2030, 6, 1);
    const struct {
        const char* name;
        PenaltyTerms terms;
        std::optional<Date> exp;
        bool usualTerms;
    } cases[] = {
        {"no penalty: left alone", {false, Date(), 0, 0, balloon}, std::nullopt, false},
        {"no penalty with old terms: left alone", {false, Date(), 6, 80, balloon}, std::nullopt, false},
        {"penalty without expiry or terms", {true, Date(), 0, 0, balloon}, balloon, true},
        {"penalty with its own terms keeps them", {true, Date(), 3, 50, balloon}, balloon, false},
        {"months given, no percent: kept", {true, Date(), 3, 0, balloon}, balloon, false},
        {"an expiry before 1980 counts as none", {true, ymd(1975, 1, 1), 3, 50, balloon}, balloon, false},
        {"an expiry on file: left alone", {true, ymd(2028, 1, 1), 0, 0, balloon}, std::nullopt, false},
        {"no balloon date either: nothing to set but the terms", {true, Date(), 0, 0, Date()}, std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const records::PenaltyRepair r = RepairPrepaymentPenalty(c.terms);
        EXPECT_EQ(r.PPP_EXP, c.exp);
        if (c.usualTerms) {
            EXPECT_EQ(r.PPP_MO, 6);
            EXPECT_EQ(r.PPP_BAL, 80.0);
            EXPECT_EQ(r.PPP_UNPBAL, true);
        } else {
            EXPECT_FALSE(r.PPP_MO || r.PPP_BAL || r.PPP_UNPBAL);
        }
    }
}

// A serviced loan with every date and figure in place: no warning.
LoanEntryFacts servicedLoan()
{
    LoanEntryFacts f;
    f.PIPESTAT = "S";
    f.DATE_PMT_1 = ymd(2025, 3, 1);
    f.NEXT_PMT = ymd(2025, 4, 1);
    f.DATE_FUND = ymd(2025, 2, 1);
    f.INT_PAID_2 = ymd(2025, 3, 1);
    f.REM_BAL = Currency::parse("1000");
    f.RATE = 10;
    f.mayEdit = true;
    return f;
}

TEST(LeaveWarnings, EachConditionGivesItsMessageInOrder)
{
    using namespace records;
    const struct {
        const char* name;
        std::function<void(LoanEntryFacts&)> change;
        std::vector<std::string> messages;
    } cases[] = {
        {"all in place", [](LoanEntryFacts&) {}, {}},
        {"no first payment date", [](LoanEntryFacts& f) { f.DATE_PMT_1 = Date(); }, {MsgFirstPaymentDate}},
        {"a first payment date before 1900", [](LoanEntryFacts& f) { f.DATE_PMT_1 = ymd(1899, 12, 31); },
         {MsgFirstPaymentDate}},
        {"not funded", [](LoanEntryFacts& f) { f.DATE_FUND = Date(); }, {MsgDateFunded}},
        {"funded on the 31st", [](LoanEntryFacts& f) { f.DATE_FUND = ymd(2025, 1, 31); }, {MsgFundedOn31st}},
        {"impounds on an incremental loan",
         [](LoanEntryFacts& f) {
             f.INCR_LOAN = true;
             f.DRE_IMP_MO = Currency::parse("100");
         },
         {MsgIncrementalImpounds}},
        {"zero balance", [](LoanEntryFacts& f) { f.REM_BAL = Currency(); }, {MsgZeroBalance}},
        {"all four in order",
         [](LoanEntryFacts& f) {
             f.DATE_PMT_1 = Date();
             f.DATE_FUND = Date();
             f.INCR_LOAN = true;
             f.DRE_IMP_MO = Currency::parse("5");
             f.REM_BAL = Currency();
         },
         {MsgFirstPaymentDate, MsgDateFunded, MsgIncrementalImpounds, MsgZeroBalance}},
        {"an inactive borrower skips the date checks",
         [](LoanEntryFacts& f) {
             f.INACTIVE = true;
             f.DATE_FUND = Date();
         },
         {}},
        {"paid off with a balance",
         [](LoanEntryFacts& f) {
             f.PIPESTAT = "P";
             f.DATE_FUND = Date();
         },
         {MsgFinalPayment}},
        {"paid off without a balance", [](LoanEntryFacts& f) { f.PIPESTAT = "P"; f.REM_BAL = Currency(); }, {}},
        {"rate 0.5", [](LoanEntryFacts& f) { f.RATE = 0.5; }, {MsgVerifyRate}},
        {"rate exactly 1", [](LoanEntryFacts& f) { f.RATE = 1; }, {}},
        {"rate exactly 99", [](LoanEntryFacts& f) { f.RATE = 99; }, {}},
        {"rate 99.5", [](LoanEntryFacts& f) { f.RATE = 99.5; }, {MsgVerifyRate}},
        {"rate 0 with zero-rate loans", [](LoanEntryFacts& f) { f.RATE = 0; f.zeroRateLoans = true; }, {}},
        {"rate 0 at the customer PIRN", [](LoanEntryFacts& f) { f.RATE = 0; f.companyAccount = "PIRN"; }, {}},
        {"incomplete with both dates: the date checks are skipped", [](LoanEntryFacts& f) { f.PIPESTAT = "I"; },
         {MsgIncomplete}},
        {"incomplete without a funding date",
         [](LoanEntryFacts& f) {
             f.PIPESTAT = "I";
             f.DATE_FUND = Date();
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoanEntryFacts f = servicedLoan();
        c.change(f);
        EXPECT_EQ(CheckLoanEntries(f).messages, c.messages);
    }
}

TEST(LeaveWarnings, MissingDatesAreFilledInForUsersWhoMayEdit)
{
    LoanEntryFacts f = servicedLoan();
    f.NEXT_PMT = Date();
    f.INT_PAID_2 = Date();
    auto c = CheckLoanEntries(f);
    EXPECT_EQ(c.NEXT_PMT, f.DATE_PMT_1);
    EXPECT_EQ(c.INT_PAID_2, f.DATE_FUND);
    f.mayEdit = false;
    c = CheckLoanEntries(f);
    EXPECT_FALSE(c.NEXT_PMT);
    EXPECT_FALSE(c.INT_PAID_2);
    // A status that is not serviced fills nothing in.
    f.mayEdit = true;
    f.PIPESTAT = "I";
    c = CheckLoanEntries(f);
    EXPECT_FALSE(c.NEXT_PMT);
    EXPECT_FALSE(c.INT_PAID_2);
}

TEST(FeeFlags, PositionsOfTheBoxesAndTheirText)
{
    EXPECT_TRUE(records::FeeFlag("       Y Y ", 8));
    EXPECT_TRUE(records::FeeFlag("       Y Y ", 10));
    EXPECT_FALSE(records::FeeFlag("       Y Y ", 9));
    EXPECT_FALSE(records::FeeFlag("Y", 2));  // shorter than the position: blank
    EXPECT_FALSE(records::FeeFlag("Y", 0));
    EXPECT_EQ(records::FeeBoxPosition("ckbx_PPP12", "ckbx_PPP"), 12);
    EXPECT_EQ(records::FeeBoxPosition("CKBX_DEF_PPP41", "ckbx_Def_PPP"), 41);
    EXPECT_EQ(records::FeeBoxPosition("ckbx_Def_PPP3", "ckbx_PPP"), 0);
    EXPECT_EQ(records::FeeBoxPosition("ckbx_PPP", "ckbx_PPP"), 0);
    const std::string text = records::FeeFlagText({{1, true}, {2, false}, {41, true}});
    EXPECT_EQ(text.size(), 50u);
    EXPECT_EQ(text.substr(0, 3), "YN ");
    EXPECT_EQ(text[40], 'Y');
}

} // namespace
