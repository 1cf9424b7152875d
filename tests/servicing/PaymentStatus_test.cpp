// The payment status and the amount due it makes, worked by hand on one loan: 100,000.00 at 12 %
// over 360 months, payment 1,028.61, five grace days, a late charge of 50.00; its first payment
// (due 02/10/2024) is in, leaving 99,971.39, and the second is due 03/10/2024.
#include "servicing/PaymentStatus.h"
#include "servicing/PaymentQuestions.h"

#include "base/Clock.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using base::Currency;
using base::Date;
using K = qvtest::ScriptedPrompt::Kind;
using servicing::PaymentRow;
using servicing::PaymentWindowState;
using servicing::StatusLoan;

Date D(int y, int m, int d)
{
    return Date::fromYmd(y, m, d);
}

Currency M(const char* text)
{
    return Currency::parse(text);
}

StatusLoan Loan()
{
    StatusLoan l;
    l.ACCOUNT = "100";
    l.LOAN_STAT = "C";
    l.TYPE_LOAN = "A";
    l.PER_PERIOD = "Monthly";
    l.GRACE_DAYS = 5;
    l.LATE_CHRG = M("50");
    l.PAYMENT = M("1028.61");
    l.TERM = 360;
    l.LOANAMT = M("100000");
    l.REM_BAL = M("99971.39");
    l.RATE = 12;
    l.DATE_FUND = D(2024, 1, 10);
    l.penalty.REM_BAL = l.REM_BAL;
    l.penalty.LOANAMT = l.LOANAMT;
    l.penalty.RATE = 12;
    l.penalty.DATE_FUND = l.DATE_FUND;
    return l;
}

// The window state when the second payment is added.
PaymentWindowState Adding()
{
    PaymentWindowState s;
    s.AddingPayment = true;
    s.PriorRow.PMT_NUM = 1;
    s.PriorRow.AMT_DUE = s.PriorRow.AMT_REC = M("1028.61");
    s.PriorRow.INTEREST = M("1000");
    s.PriorRow.PRINCIPAL = M("28.61");
    s.PriorBalance = M("99971.39");
    s.PreviousDueDate = D(2024, 2, 10);
    s.PreviousReceiptDate = D(2024, 2, 10);
    s.NewDueDate = D(2024, 3, 10);
    s.NewNextDue = D(2024, 4, 10);
    return s;
}

// The new row as the window makes it (a fresh row has no paid-to date yet).
PaymentRow NewRow(const char* status, Date today)
{
    PaymentRow r;
    r.LOAN_STAT = status;
    r.PMT_NUM = 2;
    r.DATE_DUE = D(2024, 3, 10);
    r.NEXT_DUE = D(2024, 4, 10);
    r.DATE_REC = today;
    r.OLD_BAL = M("99971.39");
    r.NEW_BAL = M("99971.39");
    return r;
}

// The status step as the payment window takes it: its questions asked through the prompt
// service, then the row filled with the answers.
servicing::StatusStepResult Status(PaymentWindowState& s, PaymentRow& r, const StatusLoan& l,
                                   const servicing::StatusContext& c)
{
    return servicing::ApplyPaymentStatus(s, r, l, c,
                                         servicing::AskStatusQuestions(servicing::PaymentStatusQuestions(s, r, l, c)));
}

struct Prompted {
    K kind;
    const char* text;
    std::optional<ui::Answer> answer = std::nullopt;  // a question's answer
    std::optional<std::string> typed = std::nullopt;  // an input's text
};

void Script(const std::vector<Prompted>& prompts)
{
    for (const Prompted& p : prompts) {
        if (p.typed)
            qvtest::prompts().answerText(p.kind, p.typed, p.text);
        else if (p.answer)
            qvtest::prompts().answer(p.kind, *p.answer, p.text);
        else
            qvtest::prompts().expectMessage(p.kind, p.text);
    }
}

struct StatusCase {
    const char* name;
    const char* status;
    Date today;
    std::function<void(StatusLoan&, PaymentWindowState&, PaymentRow&, servicing::StatusContext&)> setUp;
    std::vector<Prompted> prompts;
    std::function<void(const PaymentWindowState&, const PaymentRow&)> check;
};

TEST(PaymentStatus, TheAmountDueOfEachStatusWorkedByHand)
{
    const auto none = [](StatusLoan&, PaymentWindowState&, PaymentRow&, servicing::StatusContext&) {};
    const auto yes = ui::Answer::Yes;
    const StatusCase cases[] = {
        {"on time", "C", D(2024, 3, 12), none, {},
         [](const PaymentWindowState& s, const PaymentRow& r) {
             EXPECT_EQ(r.AMT_DUE, M("1028.61"));
             EXPECT_EQ(r.AMT_REC, M("1028.61"));
             EXPECT_EQ(r.PMT_NUM, 2);
             EXPECT_EQ(r.OLD_BAL, M("99971.39"));
             EXPECT_EQ(r.DATE_DUE, D(2024, 3, 10));
             EXPECT_EQ(r.NEXT_DUE, D(2024, 4, 10));
             EXPECT_EQ(r.INT_PAID_2, D(2024, 3, 10));
             EXPECT_FALSE(r.POSTED);
             EXPECT_TRUE(s.LateCharge.isZero());
             EXPECT_FALSE(s.LateFeeAsked);
         }},
        // 03/15 is five days after the due date: the last grace day is on time all day long.
        {"the last grace day", "C", D(2024, 3, 15), none, {},
         [](const PaymentWindowState& s, const PaymentRow& r) {
             EXPECT_EQ(r.AMT_DUE, M("1028.61"));
             EXPECT_TRUE(s.LateCharge.isZero());
         }},
        // 1,028.61 + the late charge 50.00.
        {"one day after the grace days", "C", D(2024, 3, 16), none,
         {{K::YesNo, "Late Fees are due.  Charge Fee?", yes}},
         [](const PaymentWindowState& s, const PaymentRow& r) {
             EXPECT_EQ(r.AMT_DUE, M("1078.61"));
             EXPECT_EQ(s.LateCharge, M("50"));
             EXPECT_TRUE(s.LateFeeAsked);
         }},
        {"late, no charge", "C", D(2024, 3, 16), none, {{K::YesNo, "Late Fees are due.", ui::Answer::No}},
         [](const PaymentWindowState& s, const PaymentRow& r) {
             EXPECT_EQ(r.AMT_DUE, M("1028.61"));
             EXPECT_TRUE(s.LateFeeAsked);
         }},
        // KESTRAVIN raises the charge to the loan's minimum late fee.
        {"KESTRAVIN's minimum late fee", "C", D(2024, 3, 16),
         [](StatusLoan& l, PaymentWindowState&, PaymentRow&, servicing::StatusContext& c) {
             l.LATE_CHRGM = M("75");
             c.companyAccount = "KESTRAVIN";
         },
         {{K::YesNo, "Late Fees are due.", yes}},
         [](const PaymentWindowState& s, const PaymentRow& r) {
             EXPECT_EQ(s.LateCharge, M("75"));
             EXPECT_EQ(r.AMT_DUE, M("1103.61"));
         }},
        // The past due, the borrower's collection fee and the impound are due too:
        // 1,028.61 + 12.50 + 5.00 + 150.00.
        {"past due, fee and impound", "C", D(2024, 3, 12),
         [](StatusLoan&, PaymentWindowState& s, PaymentRow& r, servicing::StatusContext&) {
             s.PriorRow.PAST_DUE = M("12.50");
             s.BorrowerFee = M("5");
             r.OTHER_VAMT = M("150");
         },
         {},
         [](const PaymentWindowState&, const PaymentRow& r) { EXPECT_EQ(r.AMT_DUE, M("1196.11")); }},
        // The NSF reversal of a payment of 1,000.00 with a fee of 25.00; never asked for a late
        // charge, however late.
        {"NSF of 1,000.00 with a 25.00 fee", "N", D(2024, 3, 30),
         [](StatusLoan&, PaymentWindowState& s, PaymentRow&, servicing::StatusContext&) {
             s.PriorRow.PMT_NUM = 2;
             s.PriorRow.AMT_DUE = s.PriorRow.AMT_REC = M("1000");
             s.PriorRow.INTEREST = M("900");
             s.PriorRow.PRINCIPAL = M("80");
             s.PriorRow.LATE_FEES = M("20");
             s.PriorRow.OTHER_VAMT = M("0");
         },
         {{K::Input, "NSF FEE you are charging $", std::nullopt, "25.00"}},
         [](const PaymentWindowState& s, const PaymentRow& r) {
             EXPECT_EQ(s.NsfFee, M("25"));
             EXPECT_EQ(r.AMT_REC, M("-1000"));
             EXPECT_EQ(r.AMT_DUE, M("25"));
             EXPECT_EQ(r.PMT_NUM, 2);
             EXPECT_EQ(r.INTEREST, M("-900"));
             EXPECT_EQ(r.PRINCIPAL, M("-80"));
             EXPECT_EQ(r.LATE_FEES, M("-20"));
             EXPECT_EQ(r.DATE_DUE, D(2024, 2, 10));
             EXPECT_EQ(r.NEXT_DUE, D(2024, 3, 10));
             EXPECT_EQ(r.INT_PAID_2, D(2024, 2, 10));
             EXPECT_EQ(r.COMMENTS, "NSF Adjustment");
             EXPECT_TRUE(r.POSTED);
         }},
        {"an NSF fee that is no amount", "N", D(2024, 3, 12), none,
         {{K::Input, "NSF FEE", std::nullopt, "twenty"}},
         [](const PaymentWindowState& s, const PaymentRow& r) {
             EXPECT_TRUE(s.NsfFee.isZero());
             EXPECT_TRUE(r.AMT_DUE.isZero());
             EXPECT_TRUE(s.NsfFeeAsked);
         }},
        // Its repay with a late charge of 50.00: the reversal left 1,025.00 past due, so
        // 1,025.00 + 50.00 is due; the reversed breakdown is restored, the fee goes to the broker.
        {"the repay with a late charge", "R", D(2024, 3, 30),
         [](StatusLoan&, PaymentWindowState& s, PaymentRow&, servicing::StatusContext&) {
             s.PriorRow.PMT_NUM = 2;
             s.PriorRow.AMT_DUE = M("25");
             s.PriorRow.AMT_REC = M("-1000");
             s.PriorRow.PAST_DUE = M("1025");
             s.PriorRow.INTEREST = M("-900");
             s.PriorRow.PRINCIPAL = M("-100");
         },
         {{K::YesNo, "Late Fees are due.", yes}},
         [](const PaymentWindowState&, const PaymentRow& r) {
             EXPECT_EQ(r.AMT_DUE, M("1075"));
             EXPECT_EQ(r.AMT_REC, M("1075"));
             EXPECT_EQ(r.INTEREST, M("900"));
             EXPECT_EQ(r.PRINCIPAL, M("100"));
             EXPECT_EQ(r.LATE_FEES, M("50"));
             EXPECT_EQ(r.OTHER_B, M("25"));
             EXPECT_EQ(r.PMT_NUM, 2);
             EXPECT_EQ(r.DATE_DUE, D(2024, 2, 10));
             EXPECT_EQ(r.NEXT_DUE, D(2024, 4, 10));
             EXPECT_EQ(r.COMMENTS, "Repay NSF Plus Late Fee");
             EXPECT_FALSE(r.POSTED);
         }},
        // A reversal that carried a late fee offers none on its repay.
        {"the repay of a reversed late fee", "R", D(2024, 3, 30),
         [](StatusLoan&, PaymentWindowState& s, PaymentRow&, servicing::StatusContext&) {
             s.PriorRow.PMT_NUM = 2;
             s.PriorRow.PAST_DUE = M("1045");
             s.PriorRow.LATE_FEES = M("-20");
         },
         {},
         [](const PaymentWindowState&, const PaymentRow& r) {
             EXPECT_EQ(r.AMT_DUE, M("1045"));
             EXPECT_EQ(r.LATE_FEES, M("20"));
             EXPECT_EQ(r.COMMENTS, "Repay NSF");
         }},
        // Type "A" at a default rate of 18 %: 100,000.00 x 0.015 / (1 - 1.015^-360) = 1,507.09,
        // plus the late charge. A new row has no paid-to date, so the day test always passes.
        {"default rate on type A", "C", D(2024, 3, 16),
         [](StatusLoan& l, PaymentWindowState&, PaymentRow&, servicing::StatusContext&) {
             l.DEFRATE = 18;
             l.DEFRDAYS = 10;
         },
         {{K::YesNo, "Late Fees are due.", yes}, {K::YesNo, "Payment is late. Use Default Interest Rate?", yes}},
         [](const PaymentWindowState& s, const PaymentRow& r) {
             EXPECT_TRUE(s.UseDefaultRate);
             EXPECT_EQ(r.AMT_DUE, M("1557.09"));
         }},
        // Type "I": 18 / 1200 x the balance 99,971.39 x 1 month = 1,499.57085, to the cent, + 50.00.
        {"default rate on type I", "C", D(2024, 3, 16),
         [](StatusLoan& l, PaymentWindowState&, PaymentRow&, servicing::StatusContext&) {
             l.TYPE_LOAN = "I";
             l.DEFRATE = 18;
         },
         {{K::YesNo, "Late Fees are due.", ui::Answer::No}, {K::YesNo, "Use Default Interest Rate?", yes}},
         [](const PaymentWindowState& s, const PaymentRow& r) {
             EXPECT_TRUE(s.LateCharge.isZero());
             EXPECT_EQ(r.AMT_DUE, M("1499.57"));
         }},
        // Paid to 03/01 and received 03/16: 15 days, not more than the 20 default-rate days.
        {"no default rate within its days", "C", D(2024, 3, 16),
         [](StatusLoan& l, PaymentWindowState&, PaymentRow& r, servicing::StatusContext&) {
             l.DEFRATE = 18;
             l.DEFRDAYS = 20;
             r.INT_PAID_2 = D(2024, 3, 1);
         },
         {{K::YesNo, "Late Fees are due.", yes}},
         [](const PaymentWindowState& s, const PaymentRow& r) {
             EXPECT_FALSE(s.UseDefaultRate);
             EXPECT_EQ(r.AMT_DUE, M("1078.61"));
         }},
        // Step 2 starts on the due date, step 3 after it.
        {"step rate", "C", D(2024, 3, 12),
         [](StatusLoan& l, PaymentWindowState&, PaymentRow&, servicing::StatusContext&) {
             l.STEPRT_YN = true;
             l.STEPDATE = {D(2024, 1, 1), D(2024, 3, 10), D(2024, 4, 10), Date()};
             l.STEPPMT = {M("900"), M("1100"), M("1200"), M("1300")};
         },
         {},
         [](const PaymentWindowState&, const PaymentRow& r) { EXPECT_EQ(r.AMT_DUE, M("1100")); }},
        {"step rate with the switch file", "C", D(2024, 3, 12),
         [](StatusLoan& l, PaymentWindowState&, PaymentRow&, servicing::StatusContext& c) {
             l.STEPRT_YN = true;
             l.STEPDATE = {D(2024, 4, 1), Date(), Date(), Date()};
             c.debug = true;
         },
         {{K::Information, "1 Step Rate int_paid_2: 03/10/2024"}},
         [](const PaymentWindowState&, const PaymentRow& r) { EXPECT_EQ(r.AMT_DUE, M("1028.61")); }},
        // A late step-rate loan at the default rate: the default-rate payment wins.
        {"step rate, late, at the default rate", "C", D(2024, 3, 16),
         [](StatusLoan& l, PaymentWindowState&, PaymentRow&, servicing::StatusContext&) {
             l.STEPRT_YN = true;
             l.STEPDATE = {D(2024, 1, 1), Date(), Date(), Date()};
             l.STEPPMT = {M("900"), {}, {}, {}};
             l.DEFRATE = 18;
         },
         {{K::YesNo, "Late Fees are due.", yes}, {K::YesNo, "Default Interest Rate?", yes}},
         [](const PaymentWindowState&, const PaymentRow& r) { EXPECT_EQ(r.AMT_DUE, M("1557.09")); }},
        // What the payoff's breakdown takes: the period's interest 99,971.39 x 1 % = 999.71 and
        // the balance 99,971.39.
        {"payoff without penalty", "Y", D(2024, 3, 12), none, {},
         [](const PaymentWindowState&, const PaymentRow& r) {
             EXPECT_EQ(r.AMT_DUE, M("100971.10"));
             EXPECT_EQ(r.AMT_REC, M("100971.10"));
             EXPECT_EQ(r.PMT_NUM, 2);
             EXPECT_EQ(r.DATE_DUE, D(2024, 3, 10));
             EXPECT_TRUE(r.NEXT_DUE.isBlank());
             EXPECT_EQ(r.COMMENTS, "Payoff Of Loan");
         }},
        // Six months' interest on the whole balance: 999.7139 x 6 = 5,998.2834, to the cent.
        {"payoff with penalty", "Y", D(2024, 3, 12),
         [](StatusLoan& l, PaymentWindowState&, PaymentRow&, servicing::StatusContext&) {
             l.penalty.PPP_USED = true;
             l.penalty.PPP_MO = 6;
             l.penalty.PPP_BAL = 100;
             l.penalty.PPP_UNPBAL = true;
             l.penalty.PPP_EXP = D(2025, 1, 10);
         },
         {{K::YesNo, "Calculate Pre-payment penalty?", yes}},
         [](const PaymentWindowState& s, const PaymentRow& r) {
             EXPECT_EQ(s.PrepayPenalty, M("5998.28"));
             EXPECT_EQ(r.AMT_DUE, M("106969.38"));
         }},
        {"payoff, penalty declined", "Y", D(2024, 3, 12),
         [](StatusLoan& l, PaymentWindowState&, PaymentRow&, servicing::StatusContext&) {
             l.penalty.PPP_USED = true;
             l.penalty.PPP_MO = 6;
             l.penalty.PPP_BAL = 100;
             l.penalty.PPP_EXP = D(2025, 1, 10);
         },
         {{K::YesNo, "Calculate Pre-payment penalty?", ui::Answer::No}},
         [](const PaymentWindowState& s, const PaymentRow& r) {
             EXPECT_TRUE(s.PrepayPenalty.isZero());
             EXPECT_EQ(r.AMT_DUE, M("100971.10"));
         }},
        // Owed interest of earlier payments is due; their owed principal is in the balance.
        {"payoff after a short payment, late", "Y", D(2024, 3, 16),
         [](StatusLoan&, PaymentWindowState& s, PaymentRow& r, servicing::StatusContext&) {
             s.PriorRow.PAST_DUE = M("100");
             s.PriorRow.INT_OWED = M("30");
             s.PriorRow.PRINC_OWED = M("70");
             r.OTHER_VAMT = M("150");
         },
         {{K::YesNo, "Late Fees are due.", yes}},
         [](const PaymentWindowState&, const PaymentRow& r) {
             // 999.71 + 99,971.39 + 30.00 + 50.00 + 150.00
             EXPECT_EQ(r.AMT_DUE, M("101201.10"));
         }},
        // A straight note pays its balloon whatever the status.
        {"straight note", "C", D(2024, 3, 12),
         [](StatusLoan& l, PaymentWindowState&, PaymentRow&, servicing::StatusContext&) {
             l.TYPE_LOAN = "S";
             l.BALLON_AMT = M("106000");
         },
         {},
         [](const PaymentWindowState&, const PaymentRow& r) {
             EXPECT_EQ(r.AMT_DUE, M("106000"));
             EXPECT_EQ(r.PRINCIPAL, M("100000"));
             EXPECT_EQ(r.INTEREST, M("6000"));
             EXPECT_TRUE(r.NEW_BAL.isZero());
             EXPECT_EQ(r.LATE_OWED, 1);
             EXPECT_EQ(r.PMT_NUM, 2);
             EXPECT_TRUE(r.NEXT_DUE.isBlank());
             EXPECT_EQ(r.COMMENTS, "Payoff Of Loan");
         }},
        {"straight note entered as NSF", "N", D(2024, 3, 16),
         [](StatusLoan& l, PaymentWindowState&, PaymentRow&, servicing::StatusContext&) {
             l.TYPE_LOAN = "S";
             l.BALLON_AMT = M("106000");
         },
         {{K::Input, "NSF FEE", std::nullopt, "0.00"}},
         [](const PaymentWindowState&, const PaymentRow& r) {
             EXPECT_EQ(r.AMT_DUE, M("106000"));
             EXPECT_EQ(r.AMT_REC, M("106000"));
             EXPECT_EQ(r.DATE_DUE, D(2024, 3, 10));
             EXPECT_FALSE(r.POSTED);
         }},
        {"past the maturity date", "C", D(2024, 3, 12),
         [](StatusLoan& l, PaymentWindowState&, PaymentRow&, servicing::StatusContext&) { l.BALLON_DAY = D(2024, 3, 1); },
         {{K::Information, "Warning - Maturity date has passed."}},
         [](const PaymentWindowState&, const PaymentRow& r) { EXPECT_EQ(r.AMT_DUE, M("1028.61")); }},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        base::clock::FixedClock clock(c.today, 23, 59);
        qvtest::prompts().clear();
        StatusLoan loan = Loan();
        PaymentWindowState state = Adding();
        PaymentRow row = NewRow(c.status, c.today);
        servicing::StatusContext context{' ', 'B', "", false};
        c.setUp(loan, state, row, context);
        Script(c.prompts);
        const auto result = Status(state, row, loan, context);
        EXPECT_EQ(qvtest::prompts().pending(), 0u);
        EXPECT_EQ(result.focusNewBalance, loan.TYPE_LOAN == "S");
        EXPECT_EQ(state.PaymentStatus, c.status[0]);
        c.check(state, row);
    }
}

// The questions are data: naming them changes neither the state nor the row, they come in the
// order the user meets them, and once the late charge was answered it is not named again.
TEST(PaymentStatus, TheQuestionsAreNamedOnceAndInTheirOrder)
{
    base::clock::FixedClock clock(D(2024, 3, 16), 12, 0);
    StatusLoan loan = Loan();
    loan.DEFRATE = 18;
    loan.BALLON_DAY = D(2024, 3, 1);
    loan.penalty.PPP_USED = true;
    PaymentWindowState state = Adding();
    PaymentRow row = NewRow("Y", D(2024, 3, 16));
    const PaymentWindowState stateBefore = state;
    const PaymentRow rowBefore = row;
    const servicing::StatusContext context{' ', 'B', "", false};
    const servicing::StatusQuestions q = servicing::PaymentStatusQuestions(state, row, loan, context);
    EXPECT_EQ(row, rowBefore);
    EXPECT_EQ(state.LateFeeAsked, stateBefore.LateFeeAsked);
    EXPECT_FALSE(q.nsfFee);
    EXPECT_TRUE(q.lateFee);
    EXPECT_TRUE(q.defaultRate);
    EXPECT_EQ(q.notices, (std::vector<servicing::Notice>{{servicing::Notice::Kind::Information,
                                                          "Warning - Maturity date has passed."}}));
    EXPECT_TRUE(q.penalty);

    qvtest::prompts()
        .answer(K::YesNo, ui::Answer::Yes, "Late Fees are due.  Charge Fee?")
        .answer(K::YesNo, ui::Answer::No, "Payment is late. Use Default Interest Rate?")
        .expectMessage(K::Information, "Warning - Maturity date has passed.")
        .answer(K::YesNo, ui::Answer::No, "Calculate Pre-payment penalty?");
    servicing::ApplyPaymentStatus(state, row, loan, context, servicing::AskStatusQuestions(q));
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
    EXPECT_EQ(state.LateCharge, M("50"));

    const servicing::StatusQuestions again = servicing::PaymentStatusQuestions(state, row, loan, context);
    EXPECT_FALSE(again.lateFee);
    EXPECT_FALSE(again.defaultRate);
    EXPECT_TRUE(again.penalty);
}

TEST(PaymentStatus, OnlyANewRowTakesTheStatusAmounts)
{
    base::clock::FixedClock clock(D(2024, 3, 30));
    PaymentWindowState state = Adding();
    state.AddingPayment = false;
    PaymentRow row = NewRow("C", D(2024, 3, 30));
    row.AMT_DUE = M("1");
    const PaymentRow before = row;
    Status(state, row, Loan(), {});
    EXPECT_EQ(row, before);
}

TEST(PaymentStatus, TheIncrementalPayoffIsTheBalanceWithItsFees)
{
    base::clock::FixedClock clock(D(2024, 3, 12));
    StatusLoan loan = Loan();
    loan.INCR_LOAN = true;
    PaymentWindowState state = Adding();
    state.PeriodPayment = M("412.50");  // the fundings' interest
    PaymentRow row = NewRow("Y", D(2024, 3, 12));
    qvtest::prompts().expectMessage(K::Information, "Please enter all interest payments and late fees");
    Status(state, row, loan, {});
    EXPECT_EQ(row.AMT_DUE, M("99971.39"));
    // An incremental loan keeps its period interest as the scheduled payment.
    row = NewRow("C", D(2024, 3, 12));
    state = Adding();
    state.PeriodPayment = M("412.50");
    Status(state, row, loan, {});
    EXPECT_EQ(row.AMT_DUE, M("412.50"));
}

TEST(PaymentStatus, EnteringTheListDefaultsTheNextEntry)
{
    struct Case {
        const char* rowStatus;
        const char* loanStatus;
        const char* type;
        char expected;
    } cases[] = {
        {"N", "C", "A", 'R'},  // after a reversal, its repay
        {"R", "C", "A", 'C'},  // after a repay, current
        {"P", "C", "A", 'P'},
        {"", "D", "A", 'D'},   // the loan's status when the row has none
        {"C", "C", "S", 'Y'},  // a straight note is paid off
    };
    for (const Case& c : cases) {
        PaymentWindowState s;
        s.NsfFeeAsked = s.LateFeeAsked = true;
        StatusLoan loan = Loan();
        loan.LOAN_STAT = c.loanStatus;
        loan.TYPE_LOAN = c.type;
        PaymentRow row;
        row.LOAN_STAT = c.rowStatus;
        servicing::EnterPaymentStatus(s, row, loan, true);
        EXPECT_EQ(s.PaymentStatus, c.expected) << c.rowStatus << c.type;
        EXPECT_EQ(row.LOAN_STAT, std::string(1, c.expected));
        EXPECT_FALSE(s.NsfFeeAsked);
        EXPECT_FALSE(s.LateFeeAsked);
        // A row that is only looked at keeps its status.
        PaymentRow shown;
        shown.LOAN_STAT = c.rowStatus;
        servicing::EnterPaymentStatus(s, shown, loan, false);
        EXPECT_EQ(shown.LOAN_STAT, c.rowStatus);
    }
}

TEST(PaymentNumber, ZeroIsTheOddDaysPaymentAMonthEarlier)
{
    StatusLoan loan = Loan();
    loan.ODD_DAYS = M("200");
    PaymentWindowState s = Adding();
    PaymentRow row = NewRow("C", D(2024, 3, 12));
    row.PMT_NUM = 0;
    s.FeeOnInitialPayment = true;
    const servicing::PaymentNumberStep step = servicing::ApplyPaymentNumber(s, row, loan);
    EXPECT_EQ(step.result, servicing::PaymentNumberResult::OddDays);
    // Whether the fee is charged is asked once the row is made; the answer is the window's.
    EXPECT_TRUE(step.askFeeOnInitialPayment);
    EXPECT_TRUE(step.notices.empty());
    EXPECT_EQ(row.DATE_DUE, D(2024, 2, 10));
    EXPECT_EQ(row.NEXT_DUE, D(2024, 3, 10));
    EXPECT_EQ(row.INT_PAID_2, D(2024, 2, 10));
    EXPECT_EQ(s.NewDueDate, D(2024, 2, 10));
    EXPECT_EQ(row.AMT_DUE, M("200"));
    EXPECT_EQ(row.AMT_REC, M("200"));
    EXPECT_EQ(row.COMMENTS, "P:Odd Days Interest");
    EXPECT_TRUE(s.FeeOnInitialPayment);

    // Interest paid in advance keeps the due date and makes it the next one too.
    loan.PIPESTAT = "D";
    s = Adding();
    row = NewRow("C", D(2024, 3, 12));
    row.PMT_NUM = 0;
    EXPECT_TRUE(servicing::ApplyPaymentNumber(s, row, loan).askFeeOnInitialPayment);
    EXPECT_EQ(row.DATE_DUE, D(2024, 3, 10));
    EXPECT_EQ(row.NEXT_DUE, D(2024, 3, 10));
    EXPECT_EQ(s.NewDueDate, D(2024, 3, 10));
}

TEST(PaymentNumber, LoanTypesWithoutAnOddDaysPaymentRefuseZero)
{
    for (const char* type : {"U", "W", "T", "Y", "X"}) {
        StatusLoan loan = Loan();
        loan.TYPE_LOAN = type;
        PaymentWindowState s = Adding();
        PaymentRow row = NewRow("C", D(2024, 3, 12));
        row.PMT_NUM = 0;
        const PaymentRow before = row;
        const servicing::PaymentNumberStep step = servicing::ApplyPaymentNumber(s, row, loan);
        EXPECT_EQ(step.result, servicing::PaymentNumberResult::Refused) << type;
        EXPECT_EQ(step.notices, (std::vector<servicing::Notice>{
                                    {servicing::Notice::Kind::Warning, "Zero payments not used for this loan type."}}))
            << type;
        EXPECT_FALSE(step.askFeeOnInitialPayment) << type;
        EXPECT_EQ(row, before) << type;
    }
}

TEST(PaymentNumber, TheNewestNumberAgainIsItsNextPart)
{
    struct Case {
        int priorPart;
        const char* status;
        int part;
    } cases[] = {{0, "C", 2}, {1, "C", 2}, {3, "C", 4}, {0, "R", 2}};
    for (const Case& c : cases) {
        PaymentWindowState s = Adding();
        s.PaymentStatus = c.status[0];
        s.PriorRow.PMT_NUM_2 = c.priorPart;
        s.PriorRow.PAST_DUE = M("300");
        PaymentRow row = NewRow(c.status, D(2024, 3, 12));
        row.PMT_NUM = 1;
        row.AMT_DUE = row.AMT_REC = M("1028.61");
        row.OTHER_VAMT = M("150");
        row.OTHER_V = "IMPV";
        EXPECT_EQ(servicing::ApplyPaymentNumber(s, row, Loan()).result, servicing::PaymentNumberResult::AdditionalPart);
        EXPECT_EQ(row.PMT_NUM_2, c.part) << c.priorPart;
        EXPECT_EQ(row.DATE_DUE, D(2024, 2, 10));
        EXPECT_EQ(row.INT_PAID_2, D(2024, 2, 10));
        if (c.status[0] == 'R') {
            // The repay keeps its next due date, its impound and its amount.
            EXPECT_EQ(row.NEXT_DUE, D(2024, 4, 10));
            EXPECT_EQ(row.OTHER_VAMT, M("150"));
            EXPECT_EQ(row.AMT_DUE, M("1028.61"));
        } else {
            EXPECT_EQ(row.NEXT_DUE, D(2024, 3, 10));
            EXPECT_TRUE(row.OTHER_VAMT.isZero());
            EXPECT_EQ(row.OTHER_V, "");
            EXPECT_EQ(row.AMT_DUE, M("300"));
            EXPECT_EQ(row.AMT_REC, M("300"));
        }
    }
    // Another number changes nothing.
    PaymentWindowState s = Adding();
    PaymentRow row = NewRow("C", D(2024, 3, 12));
    const PaymentRow before = row;
    EXPECT_EQ(servicing::ApplyPaymentNumber(s, row, Loan()).result, servicing::PaymentNumberResult::Regular);
    EXPECT_EQ(row, before);
}

TEST(RecalcAmountDue, APastDueRowIsDueByTheDayToItsPaidToDate)
{
    const StatusLoan loan = Loan();
    PaymentWindowState s = Adding();
    s.PaymentStatus = 'P';
    s.LateCharge = M("50");
    s.PriorRow.PAST_DUE = M("10");
    PaymentRow row = NewRow("P", D(2024, 3, 12));
    row.INT_PAID_2 = D(2024, 2, 25);
    // 15 days (30/360) from 02/10 x 12 x 99,971.39 / 36000 = 499.85695, + 99,971.39 + 10.00 + 50.00,
    // to the cent.
    auto r = servicing::RecalcAmountDue(s, row, loan, {}, true);
    EXPECT_FALSE(r.focusBack);
    EXPECT_FALSE(r.rerunIncremental);
    EXPECT_EQ(row.AMT_DUE, M("100531.25"));
    EXPECT_EQ(row.AMT_REC, row.AMT_DUE);

    // The funding day is refused as a paid-to date, and nothing is recomputed on another status.
    s.PaymentStatus = 'C';
    row = NewRow("C", D(2024, 3, 12));
    row.INT_PAID_2 = D(2024, 1, 10);
    r = servicing::RecalcAmountDue(s, row, loan, {}, true);
    EXPECT_TRUE(r.focusBack);
    EXPECT_EQ(r.notices, (std::vector<servicing::Notice>{{servicing::Notice::Kind::Warning,
                                                          "1st payment date cannot be the same with the loan funding date!"}}));
    EXPECT_TRUE(row.AMT_DUE.isZero());

    // An odd-days row is left alone.
    row.PMT_NUM = 0;
    EXPECT_FALSE(servicing::RecalcAmountDue(s, row, loan, {}, true).focusBack);
}

TEST(RecalcAmountDue, AnIncrementalLoanIsDueOnTheTypedDate)
{
    StatusLoan loan = Loan();
    loan.INCR_LOAN = true;
    PaymentWindowState s = Adding();
    s.PaymentStatus = 'C';
    PaymentRow row = NewRow("C", D(2024, 3, 12));
    row.INT_PAID_2 = D(2024, 3, 20);
    EXPECT_TRUE(servicing::RecalcAmountDue(s, row, loan, {}, true).rerunIncremental);
    EXPECT_FALSE(servicing::RecalcAmountDue(s, row, loan, {}, false).rerunIncremental);
    EXPECT_FALSE(servicing::RecalcAmountDue(s, row, loan, {'Y', ' ', "", false}, true).rerunIncremental);
    s.PeriodPayment = M("420");
    s.PriorRow.PAST_DUE = M("30");
    s.LateCharge = M("50");
    s.BorrowerFee = M("5");
    servicing::IncrementalAmountDue(s, row, {' ', 'B', "", false});
    EXPECT_EQ(row.AMT_DUE, M("505"));
    EXPECT_EQ(row.DATE_DUE, D(2024, 3, 20));
}

TEST(LateFeeToBroker, OnlyTslOffersItForAPostedLateFeeInAdvance)
{
    StatusLoan loan = Loan();
    loan.PIPESTAT = "D";
    PaymentRow row;
    row.LATE_FEES = M("50");
    EXPECT_TRUE(servicing::OffersLateFeeToBroker("TSL", row, loan));
    EXPECT_FALSE(servicing::OffersLateFeeToBroker("PIRN", row, loan));
    row.POSTED = true;
    EXPECT_FALSE(servicing::OffersLateFeeToBroker("TSL", row, loan));
    row.POSTED = false;
    loan.PIPESTAT = "";
    EXPECT_FALSE(servicing::OffersLateFeeToBroker("TSL", row, loan));
}

} // namespace
