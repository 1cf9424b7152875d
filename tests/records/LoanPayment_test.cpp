/*
 * Checks that a loan's terms yield the expected payment, balloon, late charge, remaining balance,
 * messages and schedule rows. Tests start from one base loan, change the fields that matter and
 * hand the terms to the calculation, which returns a result whose empty fields mean "not written".
 * Some tests apply that result back to the terms and go on from there, either to run the
 * calculation again or to feed the schedule and see that its balance ends at zero. The remaining
 * tests call the level payment, the balloon date and the schedule rows directly, so an error in
 * one of them shows up apart from the full calculation.
 */
#include "records/LoanPayment.h"
#include "records/AmortSchedule.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using base::Currency;
using base::Date;
using records::ComputeLoanPayment;
using records::LoanMessage;
using records::LoanPaymentOptions;
using records::LoanPaymentResult;
using records::LoanTerms;

// Expected figures below were worked with decimal arithmetic outside the program: level payments
// from the annuity formula L*i*(1+i)^n / ((1+i)^n - 1), engine payments by bisection on the
// schedule's rows; the final payments clear the balance under the schedule's rows (the ledger
// test of the breakdown posts them).

namespace {

// Amounts are given as text so that an expected figure such as 102.99 or 51.4305 is parsed as a
// decimal and does not first pass through a binary double.
Currency cur(const char* s) { return Currency::parse(s); }
Date ymd(int y, int m, int d) { return Date::fromYmd(y, m, d); }

// 100,000.00 at 12 % for 360 months, paid monthly, not funded, nothing derived yet.
LoanTerms baseLoan(const char* type) {
    LoanTerms t;
    t.TYPE_LOAN = type;
    t.PER_PERIOD = "Monthly";
    t.LOANAMT = cur("100000");
    t.RATE = 12;
    t.TERM = 360;
    return t;
}

// One row of the table: the setup changes the base loan, and the other fields say what the result
// must hold. A null or -1 is itself an expectation: the matching result field has to be empty,
// which is different from a written zero such as the "0" payment of a straight note.
struct Case {
    const char* name;
    const char* type;
    std::function<void(LoanTerms&)> setup;
    const char* payment;     // nullptr: not written
    // Tested with >= 0, so 0 would count as a written value and only a negative number means "not
    // written".
    int balloonMonths;       // -1: not written
    const char* balloonAmt;  // nullptr: not written
    // The two code fields are set only for rows where the calculation replaces the loan type or
    // the payment frequency; a row that leaves them null demands that neither is written.
    const char* typeLoan = nullptr;
    const char* perPeriod = nullptr;
    bool canadian = false;   // option and box both on
};

auto none = [](LoanTerms&) {};
// The returned lambda keeps only the pointer, so the argument must outlive the table; the string
// literals passed below do.
auto freq(const char* f) { return [f](LoanTerms& t) { t.PER_PERIOD = f; }; }

// The balloon amount of a level-payment row is the last payment, which absorbs the cents lost or
// gained by rounding the others. At zero rate, 120,000 over 360 months gives 333.33; 359 of those
// pay 119,665.47, so the last one is 334.53. Twice monthly the payment rounds up to 166.67, 719 of
// them pay 119,835.73, and the last one is only 164.27. Interest-only rows end with the amount
// plus one payment, as in 100,000 + 500.
const Case cases[] = {
    // level payment, always recomputed
    {"A monthly", "A", none, "1028.61", 360, "1036.78"},
    {"A twice monthly", "A", freq("Bi Monthly"), "514.18", 360, "485.38"},
    {"D quarterly", "D", freq("Quarterly"), "3088.99", 360, "3090.96"},
    {"A semi-annual", "A", freq("Semi Annual"), "6187.57", 360, "6188.75"},
    {"A annual", "A", freq("Annual"), "12414.37", 360, "12413.43"},
    {"5 raises the rate by 365/360", "5", none, "1041.46", 360, "1040.05"},
    {"A typed payment recomputed", "A", [](LoanTerms& t) { t.PAYMENT = cur("999"); }, "1028.61", 360, "1036.78"},
    // typed payment kept while not 0; overpaying, the loan is paid off in month 241, which
    // becomes the balloon month
    {"T typed payment kept", "T", [](LoanTerms& t) { t.PAYMENT = cur("1100"); }, nullptr, 241, "1085.28"},
    {"T blank payment computed", "T", none, "1028.61", 360, "1036.78"},
    {"X balloon before term", "X", [](LoanTerms& t) { t.BALLON_MOS = 60; }, "1028.61", -1, "98692.02"},
    // month 361 pays what the rounded-down payment left over
    {"Y balloon after term", "Y", [](LoanTerms& t) { t.BALLON_MOS = 372; }, "1028.61", 361, "8.25"},
    // one rounding to cents: 102.994979... is 102.99, not 102.9950 and then 103.00
    {"A 10,013.00 at 12 %", "A", [](LoanTerms& t) { t.LOANAMT = cur("10013"); }, "102.99", 360, "120.56"},
    // high rates over long terms: the payment is the interest to the cent, the balance stays
    {"A 48 % over 999 months", "A", [](LoanTerms& t) { t.RATE = 48; t.TERM = 999; }, "4000.00", 999, "104000"},
    {"A 60 % over 999 months", "A", [](LoanTerms& t) { t.RATE = 60; t.TERM = 999; }, "5000.00", 999, "105000"},
    {"A 90 % over 600 months", "A", [](LoanTerms& t) { t.RATE = 90; t.TERM = 600; }, "7500.00", 600, "107500"},
    {"A 18.5 % over 480 months", "A", [](LoanTerms& t) { t.LOANAMT = cur("250000"); t.RATE = 18.5; t.TERM = 480; },
     "3856.66", 480, "3963.95"},
    {"A funded balloon kept", "A",
     [](LoanTerms& t) { t.DATE_FUND = ymd(2024, 1, 15); t.BALLON_AMT = cur("5000"); t.BALLON_MOS = 60; }, "1028.61", -1,
     nullptr},
    {"A unfunded balloon recomputed", "A", [](LoanTerms& t) { t.BALLON_AMT = cur("5000"); t.BALLON_MOS = 60; }, "1028.61",
     -1, "98692.02"},
    {"A zero rate monthly", "A", [](LoanTerms& t) { t.RATE = 0; t.LOANAMT = cur("120000"); }, "333.33", 360, "334.53"},
    {"A zero rate quarterly", "A",
     [](LoanTerms& t) { t.RATE = 0; t.LOANAMT = cur("120000"); t.PER_PERIOD = "Quarterly"; }, "1000.00", 360, "1000.00"},
    {"A zero rate twice monthly", "A",
     [](LoanTerms& t) { t.RATE = 0; t.LOANAMT = cur("120000"); t.PER_PERIOD = "Bi Monthly"; }, "166.67", 360, "164.27"},
    {"A one month", "A", [](LoanTerms& t) { t.LOANAMT = cur("1000"); t.TERM = 1; }, "1010.00", 1, "1010.00"},
    {"A one quarter", "A", [](LoanTerms& t) { t.LOANAMT = cur("1000"); t.TERM = 3; t.PER_PERIOD = "Quarterly"; },
     "1030.00", 3, "1030.00"},
    {"A one year", "A", [](LoanTerms& t) { t.LOANAMT = cur("1000"); t.TERM = 12; t.PER_PERIOD = "Annual"; }, "1120.00",
     12, "1120.00"},
    {"A term 0 waits for a term", "A", [](LoanTerms& t) { t.TERM = 0; t.PAYMENT = cur("50"); }, nullptr, -1, nullptr},
    {"A without payments becomes a straight note", "A",
     [](LoanTerms& t) { t.PER_PERIOD = "No"; t.TERM = 24; t.RATE = 10; }, "0", 24, "120000", "S", "No"},

    // interest only
    {"I quarterly", "I", [](LoanTerms& t) { t.RATE = 9; t.PER_PERIOD = "Quarterly"; }, "2250.00", 360, "102250"},
    {"6 quarterly", "6", [](LoanTerms& t) { t.RATE = 9; t.PER_PERIOD = "Quarterly"; }, "2281.25", 360, "102281.25"},
    {"I twice monthly", "I", freq("Bi Monthly"), "500.00", 360, "100500"},
    // 625.625 rounds away from zero
    {"H half cent", "H", [](LoanTerms& t) { t.LOANAMT = cur("100100"); t.RATE = 7.5; }, "625.63", 360, "100725.63"},
    // 484,920.19 x 2.18 / 1200 x 3 = 2,642.8150355: one rounding gives 2,642.82
    {"I quarterly, one rounding", "I",
     [](LoanTerms& t) { t.LOANAMT = cur("484920.19"); t.RATE = 2.18; t.PER_PERIOD = "Quarterly"; }, "2642.82", 360,
     "487563.01"},
    // the balloon follows the terms; the months only fill an empty field
    {"I balloon follows the terms", "I", [](LoanTerms& t) { t.BALLON_AMT = cur("5000"); t.BALLON_MOS = 60; }, "1000.00",
     -1, "101000"},
    {"I funded balloon kept", "I",
     [](LoanTerms& t) { t.BALLON_AMT = cur("5000"); t.BALLON_MOS = 60; t.DATE_FUND = ymd(2024, 1, 15); }, "1000.00", -1,
     nullptr},
    {"I step rate, last step with a term wins", "I",
     [](LoanTerms& t) {
         // The slots with term 0 are passed over even though they hold amounts, so the third slot
         // is the last one that counts. It sets the balloon months to 36 and the balloon to
         // 100,000 + 700 = 100,700, while the payment stays one month's interest, 1,000.00.
         t.STEPRT_YN = true;
         t.STEPTERM = {12, 0, 36, 0};
         t.STEPPMT = {cur("500"), cur("600"), cur("700"), cur("800")};
     },
     "1000.00", 36, "100700"},
    {"I without payments", "I", freq("No"), "0", 360, "100000"},

    // engine: 17 odd days, monthly at 12 %; the final payment clears what the schedule's rows
    // leave with the cents payment (12.45 after row 360)
    {"U monthly", "U", [](LoanTerms& t) { t.DATE_FUND = ymd(2024, 1, 15); t.DATE_PMT_1 = ymd(2024, 3, 1); }, "1034.38",
     360, "1046.83"},
    // overpaying, the rows end in row 254
    {"W typed payment kept", "W",
     [](LoanTerms& t) { t.DATE_FUND = ymd(2023, 12, 31); t.DATE_PMT_1 = ymd(2024, 1, 31); t.PAYMENT = cur("1100"); },
     nullptr, 253, "174.35"},
    {"W ten years at 8 %", "W",
     [](LoanTerms& t) {
         t.LOANAMT = cur("200000"); t.RATE = 8; t.TERM = 120;
         // One month before the first payment is February 1, so funding on January 15 leaves 17
         // odd days. Their interest is spread over the payments, which is why the U row above gets
         // 1,034.38 where the plain level payment is 1,028.61.
         t.DATE_FUND = ymd(2024, 1, 15); t.DATE_PMT_1 = ymd(2024, 3, 1);
     },
     "2447.60", 120, "2447.07"},
    {"U funded balloon kept", "U",
     [](LoanTerms& t) {
         // A funding date together with a balloon that is not zero keeps the balloon as entered,
         // yet the payment is still computed. The unfunded counterpart of type A further up has
         // its 5,000 replaced.
         t.DATE_FUND = ymd(2024, 1, 15); t.DATE_PMT_1 = ymd(2024, 3, 1); t.BALLON_AMT = cur("5000"); t.BALLON_MOS = 60;
     },
     "1034.38", -1, nullptr},
    {"U term 0 waits for a term", "U",
     [](LoanTerms& t) { t.DATE_FUND = ymd(2024, 1, 15); t.DATE_PMT_1 = ymd(2024, 3, 1); t.TERM = 0; }, nullptr, -1, nullptr},
    // one payment, then the straight-note rule replaces it
    {"W without payments becomes a straight note", "W",
     [](LoanTerms& t) { t.PER_PERIOD = "No"; t.TERM = 2; t.DATE_FUND = ymd(2024, 1, 1); t.DATE_PMT_1 = ymd(2024, 3, 1); },
     "0", 2, "102000", "S", "No"},

    // no payment, straight note, typed payment
    {"O", "O", [](LoanTerms& t) { t.PAYMENT = cur("800"); t.BALLON_AMT = cur("5000"); }, nullptr, 360, "0"},
    {"S", "S", [](LoanTerms& t) { t.TERM = 24; t.RATE = 10; t.PAYMENT = cur("900"); }, "0", -1, "120000", nullptr, "No"},
    {"M monthly", "M", [](LoanTerms& t) { t.PAYMENT = cur("1100"); t.BALLON_MOS = 60; }, nullptr, -1, "92933.03"},
    {"E quarterly", "E",
     [](LoanTerms& t) { t.PAYMENT = cur("3000"); t.BALLON_MOS = 24; t.PER_PERIOD = "Quarterly"; }, nullptr, -1,
     "103000"},
    {"M funded balloon kept", "M",
     [](LoanTerms& t) { t.PAYMENT = cur("1100"); t.BALLON_MOS = 60; t.BALLON_AMT = cur("1"); t.DATE_FUND = ymd(2024, 1, 1); },
     nullptr, -1, nullptr},
    // 1,000 - 590 = 410 after month 1; month 2 pays it off with 414.10
    {"M paid off before the balloon", "M",
     [](LoanTerms& t) { t.LOANAMT = cur("1000"); t.PAYMENT = cur("600"); t.BALLON_MOS = 12; }, nullptr, -1, "414.10"},

    // Canadian amortization at 6 %: monthly rate 1.03^(1/6) - 1
    {"A Canadian monthly", "A", [](LoanTerms& t) { t.RATE = 6; t.TERM = 300; }, "639.81", 300, "637.66", nullptr,
     nullptr, true},
    {"A Canadian twice monthly", "A", [](LoanTerms& t) { t.RATE = 6; t.TERM = 300; t.PER_PERIOD = "Bi Monthly"; },
     "319.90", 300, "88.49", nullptr, nullptr, true},
    // quarterly rate 1.03^(1/2) - 1 over 100 quarters
    {"A Canadian quarterly", "A", [](LoanTerms& t) { t.RATE = 6; t.TERM = 300; t.PER_PERIOD = "Quarterly"; }, "1928.91",
     300, "1930.01", nullptr, nullptr, true},
    {"A Canadian semi-annual", "A", [](LoanTerms& t) { t.RATE = 6; t.TERM = 300; t.PER_PERIOD = "Semi Annual"; },
     "3886.55", 300, "3886.49", nullptr, nullptr, true},
    {"A Canadian box without the option", "A", [](LoanTerms& t) { t.RATE = 6; t.TERM = 300; t.CA_DRE = true; }, "644.30",
     300, "645.19"},
};

} // namespace

// Runs the table, each row on a fresh base loan so that no change carries over from one row to the
// next.
TEST(LoanPayment, DerivedFieldsByAmortizationType) {
    for (const Case& c : cases) {
        // The row's name is added to failure messages; without it a failure in the loop would not
        // tell which loan it came from.
        SCOPED_TRACE(c.name);
        LoanTerms t = baseLoan(c.type);
        // Runs after the base loan is filled, so the row's changes win over the defaults.
        c.setup(t);
        LoanPaymentOptions opt;
        // Canadian amortization needs both the program option and the loan's own box. The last
        // table row sets only the box and expects 644.30, the ordinary payment at 6 %, where both
        // together give 639.81.
        if (c.canadian) opt.canadianFeatures = t.CA_DRE = true;
        LoanPaymentResult r = ComputeLoanPayment(t, opt);

        EXPECT_TRUE(r.edit);
        // The ASSERT comes before the dereference because an empty field must not be read; when it
        // fails it leaves the whole test, so later rows are not checked. In the else branch the
        // arrow is evaluated only on failure, that is, when a value is present.
        if (c.payment) { ASSERT_TRUE(r.PAYMENT); EXPECT_EQ(*r.PAYMENT, cur(c.payment)); }
        else EXPECT_FALSE(r.PAYMENT) << r.PAYMENT->toString(4);
        if (c.balloonMonths >= 0) { ASSERT_TRUE(r.BALLON_MOS); EXPECT_EQ(*r.BALLON_MOS, c.balloonMonths); }
        else EXPECT_FALSE(r.BALLON_MOS);
        if (c.balloonAmt) { ASSERT_TRUE(r.BALLON_AMT); EXPECT_EQ(*r.BALLON_AMT, cur(c.balloonAmt)) << r.BALLON_AMT->toString(4); }
        else EXPECT_FALSE(r.BALLON_AMT) << r.BALLON_AMT->toString(4);
        // The dash stands for "not written" on both sides, so one comparison covers a missing
        // value, an unexpected one and a wrong one.
        EXPECT_EQ(r.TYPE_LOAN.value_or("-"), c.typeLoan ? c.typeLoan : "-");
        EXPECT_EQ(r.PER_PERIOD.value_or("-"), c.perPeriod ? c.perPeriod : "-");
        // only the engine's and the frequency's messages can arise here
        for (const LoanMessage& m : r.messages) EXPECT_EQ(m.text, records::MsgNoPaymentsStraightNote);
    }
}

TEST(LoanPayment, LateChargeIsAPercentOfThePaymentOrOfAStraightNotesInterest) {
    // The first row starts with a payment of 0, so its charge has to come from the newly computed
    // 1,028.61 and not from the input. The typed payments of O and M are used as they are: 800 x 5
    // % = 40 and 700 x 2.5 % = 17.50.
    struct LateCase { const char* type; const char* payment; int term; double latePrc; const char* lateCharge; } lateCases[] = {
        {"A", "0", 360, 5, "51.4305"},   // 1,028.61 x 5 %, four decimals kept
        {"O", "800", 360, 5, "40"},
        {"S", "0", 24, 5, "1000"},       // 5 % of 24 months' interest of 20,000
        {"M", "700", 360, 2.5, "17.50"},
    };
    for (auto& c : lateCases) {
        LoanTerms t = baseLoan(c.type);
        t.PAYMENT = cur(c.payment);
        t.TERM = c.term;
        // The straight note runs at 10 % so that its interest is a round figure: 100,000 x 10 % x
        // 2 years = 20,000.
        t.RATE = c.type[0] == 'S' ? 10 : 12;
        t.LATE_PRC = c.latePrc;
        LoanPaymentResult r = ComputeLoanPayment(t, {});
        ASSERT_TRUE(r.LATE_CHRG) << c.type;
        EXPECT_EQ(*r.LATE_CHRG, cur(c.lateCharge)) << c.type;
    }
    // A charge entered by hand, with no percentage set here, is left alone: the result field stays
    // empty.
    LoanTerms t = baseLoan("A");
    t.LATE_CHRG = cur("12");
    EXPECT_FALSE(ComputeLoanPayment(t, {}).LATE_CHRG);
}

TEST(LoanPayment, RemainingBalanceOfUnfundedLoansFollowsTheAmount) {
    LoanTerms t = baseLoan("A");
    // A wrong balance is entered first, so the check proves that it is replaced by the loan amount
    // and not merely filled in when blank.
    t.REM_BAL = cur("5");
    EXPECT_EQ(ComputeLoanPayment(t, {}).REM_BAL, cur("100000"));
    t.PIPESTAT = "P";
    EXPECT_FALSE(ComputeLoanPayment(t, {}).REM_BAL);
    // The status is put back before the funding date is set, so the next check depends on the date
    // alone.
    t.PIPESTAT = "";
    t.DATE_FUND = ymd(2024, 1, 15);
    EXPECT_FALSE(ComputeLoanPayment(t, {}).REM_BAL);
    t.TYPE_LOAN = "O";  // no payments: the balance is the amount, funded or not
    EXPECT_EQ(ComputeLoanPayment(t, {}).REM_BAL, cur("100000"));
}

TEST(LoanPayment, ReadOnlyUserWritesNothingButFiguresRefresh) {
    LoanTerms t = baseLoan("A");
    // Type A marked as incremental gives a message to a user who may edit, so the empty message
    // list below shows that the read-only rule takes precedence over that check.
    t.PER_PERIOD = "No";
    t.INCR_LOAN = true;
    LoanPaymentResult r = ComputeLoanPayment(t, {.readOnlyUser = true});
    EXPECT_FALSE(r.edit);
    // Tests whether the fields hold a value, not what the value is: a written zero would fail here
    // too.
    EXPECT_FALSE(r.PAYMENT || r.BALLON_MOS || r.BALLON_AMT || r.LATE_CHRG || r.REM_BAL || r.TYPE_LOAN || r.PER_PERIOD);
    EXPECT_FALSE(r.lblPaymentCaption);
    EXPECT_TRUE(r.messages.empty());
    EXPECT_TRUE(r.refreshFigures);
}

TEST(LoanPayment, IncrementalLoanMustBeCreditLineOrInterestOnly) {
    LoanTerms t = baseLoan("A");
    t.INCR_LOAN = true;
    LoanPaymentResult r = ComputeLoanPayment(t, {});
    // The type check stops the calculation before any field is derived, but the figures on display
    // are still refreshed.
    EXPECT_FALSE(r.edit);
    EXPECT_FALSE(r.PAYMENT || r.BALLON_AMT || r.REM_BAL);
    ASSERT_EQ(r.messages.size(), 1u);
    // The extra parentheses keep the preprocessor from splitting the braced value at its comma
    // into two macro arguments.
    EXPECT_EQ(r.messages[0], (LoanMessage{LoanMessage::Kind::Information, records::MsgIncrementalType}));
    EXPECT_TRUE(r.refreshFigures);

    // The incremental flag is still set from above, so only the type changes. Both types pay one
    // month's interest: 100,000 x 12 % / 12 = 1,000.
    for (const char* type : {"H", "I"}) {
        t.TYPE_LOAN = type;
        r = ComputeLoanPayment(t, {});
        EXPECT_TRUE(r.messages.empty()) << type;
        EXPECT_EQ(r.PAYMENT, cur("1000")) << type;
    }
}

TEST(LoanPayment, EngineTypesNeedBothDates) {
    LoanTerms t = baseLoan("W");
    // Only the first payment date is given; the funding date stays blank, and that is enough to
    // stop the engine.
    t.DATE_PMT_1 = ymd(2024, 3, 1);
    // A frequency other than monthly is chosen because a monthly loan writes no caption, and the
    // caption is one of the two signs that the later steps ran.
    t.PER_PERIOD = "Quarterly";
    LoanPaymentResult r = ComputeLoanPayment(t, {});
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].text, records::MsgDatesNeeded);
    EXPECT_FALSE(r.PAYMENT || r.BALLON_AMT || r.BALLON_MOS);
    // the steps after the branch still run
    EXPECT_EQ(r.REM_BAL, cur("100000"));
    EXPECT_EQ(r.lblPaymentCaption, "Payment");
}

TEST(LoanPayment, EngineErrorGivesNoPaymentButABalloonOfZero) {
    LoanTerms t = baseLoan("U");
    t.DATE_FUND = ymd(2024, 3, 1);
    t.DATE_PMT_1 = ymd(2024, 2, 1);
    // The loan has a funding date, so a balloon other than zero would be kept and nothing written;
    // zero lets the error path write its own.
    t.BALLON_AMT = cur("0");
    LoanPaymentResult r = ComputeLoanPayment(t, {});
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].kind, LoanMessage::Kind::Warning);
    EXPECT_EQ(r.messages[0].text,
              "TValue: Error calculating payment.\r\nError was: \r\nThe first payment date is before the funding date.");
    // The field must hold a zero; an empty one would not compare equal. The error therefore clears
    // the payment instead of leaving it untouched.
    EXPECT_EQ(r.PAYMENT, Currency());
    EXPECT_EQ(r.BALLON_AMT, Currency());
    EXPECT_TRUE(r.refreshFigures);

    t.PAYMENT = cur("900");  // a typed payment survives the error
    r = ComputeLoanPayment(t, {});
    EXPECT_FALSE(r.PAYMENT);
}

TEST(LoanPayment, NoPaymentsMessageAndPaymentCaption) {
    LoanTerms t = baseLoan("I");
    t.PER_PERIOD = "No";
    LoanPaymentResult r = ComputeLoanPayment(t, {});
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].text, records::MsgNoPaymentsStraightNote);
    EXPECT_EQ(r.lblPaymentCaption, "Payment");

    t.TYPE_LOAN = "S";  // a straight note says nothing
    EXPECT_TRUE(ComputeLoanPayment(t, {}).messages.empty());

    // Starting again from the base loan restores the monthly frequency, for which no caption is
    // written; "Semi Annual" then brings it back.
    t = baseLoan("A");
    EXPECT_FALSE(ComputeLoanPayment(t, {}).lblPaymentCaption);
    t.PER_PERIOD = "Semi Annual";
    EXPECT_EQ(ComputeLoanPayment(t, {}).lblPaymentCaption, "Payment");
}

TEST(LoanPayment, MessagesGoThroughThePromptInOrder) {
    LoanTerms t = baseLoan("U");
    // Combines two causes of a message, a frequency without payments and a first payment before
    // funding, to fix their order: the frequency's notice comes before the engine's warning.
    t.PER_PERIOD = "No";
    t.DATE_FUND = ymd(2024, 3, 1);
    t.DATE_PMT_1 = ymd(2024, 2, 1);
    LoanPaymentResult r = ComputeLoanPayment(t, {});
    using Kind = qvtest::ScriptedPrompt::Kind;
    // The expected prompts are queued before the messages are shown. The second one gives only the
    // start of the warning, whose full text is checked in the engine error test.
    qvtest::prompts()
        .expectMessage(Kind::Information, records::MsgNoPaymentsStraightNote)
        .expectMessage(Kind::Warning, "TValue: Error calculating payment.");
    records::ShowLoanPaymentMessages(r);
    // The count catches a prompt that is shown in addition to the two expected.
    EXPECT_EQ(qvtest::prompts().records().size(), 2u);
}

// Guards against a written field changing the outcome when it is read back as input. Type T with a
// payment of 1,100, for instance, writes balloon month 241, and the second run starts from that
// month instead of a blank.
TEST(LoanPayment, SecondRunOverTheWrittenFieldsChangesNothing) {
    for (const char* type : {"A", "T", "I", "M", "S", "O"}) {
        LoanTerms t = baseLoan(type);
        t.PAYMENT = cur("1100");
        t.LATE_PRC = 4;
        ComputeLoanPayment(t, {}).applyTo(t);
        // The copy has to be taken between the two runs, since the second one writes into the same
        // terms.
        LoanTerms once = t;
        ComputeLoanPayment(t, {}).applyTo(t);
        EXPECT_EQ(t.PAYMENT, once.PAYMENT) << type;
        EXPECT_EQ(t.BALLON_AMT, once.BALLON_AMT) << type;
        EXPECT_EQ(t.BALLON_MOS, once.BALLON_MOS) << type;
        EXPECT_EQ(t.LATE_CHRG, once.LATE_CHRG) << type;
        EXPECT_EQ(t.PER_PERIOD, once.PER_PERIOD) << type;
    }
}

TEST(LoanPayment, BalloonDateOnEnter) {
    // The balloon falls on the last regular payment: the balloon months, or the term when they are
    // 0, less one payment period, counted from the first payment. Quarterly with 60 months is 57
    // months after January 31, 2024, so October 31, 2028. Without payments nothing is subtracted
    // and the full 24 months are added.
    struct DayCase { const char* freq; int balloonMos; int term; Date expected; } dayCases[] = {
        {"Monthly", 0, 360, ymd(2053, 12, 31)},     // 359 months after the first payment
        {"Monthly", 60, 360, ymd(2028, 12, 31)},
        {"Monthly", 2, 360, ymd(2024, 2, 29)},      // the day clamped to the month's end
        {"Bi Monthly", 60, 360, ymd(2028, 12, 31)}, // months - 1
        {"Quarterly", 60, 360, ymd(2028, 10, 31)},  // months - 3
        {"Annual", 6, 360, ymd(2024, 1, 31)},       // fewer months than a period: the first payment
        {"No", 24, 24, ymd(2026, 1, 31)},
    };
    for (auto& c : dayCases) {
        LoanTerms t = baseLoan("A");
        t.DATE_PMT_1 = ymd(2024, 1, 31);
        t.PER_PERIOD = c.freq;
        t.BALLON_MOS = c.balloonMos;
        t.TERM = c.term;
        EXPECT_EQ(records::BalloonDayOnEnter(t, false), c.expected) << c.freq << " " << c.balloonMos;
    }
    LoanTerms t = baseLoan("A");
    t.DATE_PMT_1 = ymd(2024, 1, 31);
    // With true as the second argument no date is proposed.
    EXPECT_FALSE(records::BalloonDayOnEnter(t, true));
    // A date that is already there is never replaced. The checks that follow undo the previous
    // change each time, so that just one reason for having no date is tested at once.
    t.BALLON_DAY = ymd(2030, 1, 1);
    EXPECT_FALSE(records::BalloonDayOnEnter(t, false));
    t.BALLON_DAY = Date();
    // With neither balloon months nor a term there is nothing to count from the first payment.
    t.TERM = 0;
    EXPECT_FALSE(records::BalloonDayOnEnter(t, false));
    t.TERM = 360;
    t.DATE_PMT_1 = Date();
    EXPECT_FALSE(records::BalloonDayOnEnter(t, false));
}

// The function returns the payment before rounding to cents, so it can be held against the formula
// to a millionth; rounding is left to its caller.
TEST(LevelPayment, MatchesTheAnnuityFormulaForEveryFrequency) {
    struct Freq { const char* word; int perYear; } freqs[] = {
        {"Monthly", 12}, {"Quarterly", 4}, {"Semi Annual", 2}, {"Annual", 1}, {"Bi Monthly", 24},
    };
    struct Terms { const char* amount; double rate; int term; } terms[] = {
        {"100000", 12, 360}, {"250000", 6.875, 180}, {"35000.50", 18.5, 60}, {"1000", 0.125, 12}, {"500000", 9.999, 480},
    };
    for (auto& f : freqs) {
        for (auto& tm : terms) {
            // Rate and count are both per payment period: 12 % quarterly over 360 months is 3 %
            // over 120 periods. A zero rate cannot be added to the list below without its own
            // formula, because growth - 1 would be a division by zero.
            long double r = tm.rate / 100.0L / f.perYear;
            long double n = tm.term * f.perYear / 12.0L;
            long double growth = std::pow(1 + r, n);
            long double want = Currency::parse(tm.amount).real() * r * growth / (growth - 1);
            auto got = records::LevelPayment(cur(tm.amount), tm.rate, tm.term, f.word, false, false);
            ASSERT_TRUE(got) << f.word;
            EXPECT_NEAR(static_cast<double>(*got), static_cast<double>(want), 0.000001)
                << f.word << " " << tm.amount << " at " << tm.rate << " for " << tm.term;
        }
    }
    // a term that is not a whole number of periods: 7 months quarterly is 2 1/3 quarters
    long double g = std::pow(1.03L, 7.0L / 3);
    // The number of periods is not rounded: 7 x 4 / 12 = 2.333..., and the power is taken with
    // that fraction.
    EXPECT_NEAR(static_cast<double>(*records::LevelPayment(cur("1000"), 12, 7, "Quarterly", false, false)),
                static_cast<double>(1000 * 0.03L * g / (g - 1)), 0.000001);
    // A term of 0 and a frequency without payments have no level payment, so the result is empty
    // and not zero.
    EXPECT_FALSE(records::LevelPayment(cur("1000"), 12, 0, "Monthly", false, false));
    EXPECT_FALSE(records::LevelPayment(cur("1000"), 12, 12, "No", false, false));
}

// The schedule rows of the engine types, with the payment and final payment the loan payment
// stored, end at 0.00; with the level payment throughout they leave what the final payment adds.
TEST(LevelScheduleRows, EngineLoansEndAtZeroWithTheStoredFinalPayment) {
    // The last field is the balance that remains when the final payment is not applied; null skips
    // that check. In the first row 12.45 is left, and 1,034.38 + 12.45 = 1,046.83 is the final
    // payment the table above expects.
    struct EngineCase { const char* type; const char* amount; double rate; int term; Date funded, first; const char* left; } engineCases[] = {
        {"U", "100000", 12, 360, ymd(2024, 1, 15), ymd(2024, 3, 1), "12.45"},
        {"W", "200000", 8, 120, ymd(2024, 1, 15), ymd(2024, 3, 1), "0"},  // the last row pays it off
        {"W", "150000", 9.5, 999, ymd(2024, 5, 20), ymd(2024, 7, 1), nullptr},
        {"U", "50000", 7.25, 180, ymd(2024, 2, 10), ymd(2024, 3, 1), nullptr},  // first payment within a period
    };
    for (const auto& c : engineCases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.amount);
        LoanTerms t = baseLoan(c.type);
        t.LOANAMT = cur(c.amount);
        t.RATE = c.rate;
        t.TERM = c.term;
        t.DATE_FUND = c.funded;
        t.DATE_PMT_1 = c.first;
        // Writes payment, balloon amount and balloon months into the terms; the schedule below is
        // built from these stored figures, as already rounded to cents.
        ComputeLoanPayment(t, {}).applyTo(t);
        // An engine error leaves a payment of zero, and a schedule built on it would prove
        // nothing.
        ASSERT_FALSE(t.PAYMENT.isZero());

        records::ScheduleTerms s;
        s.TYPE_LOAN = c.type;
        s.PER_PERIOD = "Monthly";
        s.RATE = c.rate;
        s.amount = t.LOANAMT;
        s.payment = t.PAYMENT;
        s.DATE_FUND = c.funded;
        s.DATE_PMT_1 = c.first;
        s.start = c.first;
        // The rows run up to the balloon month and not to the term, because a loan that pays off
        // early has its balloon months shortened.
        s.rows = records::ScheduleRowCount(t.BALLON_MOS, "Monthly");
        // No final payment has been set yet, so the last row pays the level amount like the
        // others, unless that would take the balance below zero.
        const auto level = records::LevelScheduleRows(s);
        ASSERT_FALSE(level.empty());
        if (c.left) {
            EXPECT_EQ(level.back().balance, cur(c.left));
        }
        EXPECT_EQ(static_cast<int>(level.size()), t.BALLON_MOS);

        // Same schedule, now with the stored balloon as its last payment: the number of rows must
        // not change, and the balance must come out at exactly zero.
        s.finalPayment = t.BALLON_AMT;
        const auto rows = records::LevelScheduleRows(s);
        ASSERT_EQ(rows.size(), level.size());
        EXPECT_EQ(rows.back().payment, t.BALLON_AMT);
        EXPECT_EQ(rows.back().balance, Currency()) << rows.back().balance.toString(2);
        // Leaves out the last row, which carries the final payment. Writing i + 1 < size instead
        // of i < size - 1 avoids an unsigned wrap if the list were empty.
        for (std::size_t i = 0; i + 1 < rows.size(); ++i) EXPECT_EQ(rows[i].payment, t.PAYMENT);
    }
}

// A row's interest is in cents and its principal the payment less it; the row whose payment
// would pass zero pays the balance with its interest. A half-cent interest on a last row is
// cleared by rounding it down.
TEST(LevelScheduleRows, RowRulesOfTheOtherTypes) {
    // Worked through: 12 % quarterly is 3 % a row. Row one takes 30 interest out of 600, and the
    // 570 principal brings 1,000 down to 430. Row two owes 12.90 interest, so it pays 430 + 12.90
    // = 442.90 instead of 600.
    records::ScheduleTerms s;
    s.TYPE_LOAN = "A";
    s.PER_PERIOD = "Quarterly";
    s.RATE = 12;
    s.amount = cur("1000");
    s.payment = cur("600");
    // The 31st is chosen on purpose: three months later there is no such day, and the second row
    // has to fall on April 30.
    s.start = ymd(2024, 1, 31);
    // Twelve months hold four quarterly rows. This is an upper limit; the payoff below ends the
    // schedule after two.
    s.rows = records::ScheduleRowCount(12, "Quarterly");
    EXPECT_EQ(s.rows, 4);
    const auto rows = records::LevelScheduleRows(s);
    ASSERT_EQ(rows.size(), 2u);  // the second row pays it off and is the last
    EXPECT_EQ(rows[0].interest, cur("30"));
    EXPECT_EQ(rows[0].balance, cur("430"));
    EXPECT_EQ(rows[1].date, ymd(2024, 4, 30));
    EXPECT_EQ(rows[1].interest, cur("12.90"));
    // The payment would pass zero: the row pays the balance with its interest.
    EXPECT_EQ(rows[1].payment, cur("442.90"));
    EXPECT_EQ(rows[1].balance, cur("0"));
    EXPECT_EQ(records::ClearingPayment(rows[1]), cur("442.90"));

    // Built by hand to put a half cent on the last row. The exact sum is 110.005. Paying 110.00
    // leaves 99.995 for principal, which rounds to the 100 owed; paying 110.01 would leave 100.005
    // and round to 100.01, a cent too much.
    records::ScheduleRow half;
    half.interest = cur("10.005");
    half.principal = cur("100");
    half.balance = cur("0");
    EXPECT_EQ(records::ClearingPayment(half), cur("110.00"));
    EXPECT_EQ((records::ClearingPayment(half) - half.interest).cents(), cur("100"));

    // The other fields still ask for four rows, so the frequency alone makes the schedule empty.
    s.PER_PERIOD = "No";
    EXPECT_TRUE(records::LevelScheduleRows(s).empty());
}
