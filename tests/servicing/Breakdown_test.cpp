// The breakdown of a payment's amount received, every figure worked by hand: a monthly loan at
// 12 % on a balance of 10,000.00 with a payment of 200.00 earns 100.00 interest a month, so 100.00
// of the payment is principal. For every row of a regular status, the parts plus the money left
// over less a credit spent come back to the amount received.
#include "servicing/Breakdown.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using base::Currency;
using base::Date;
using servicing::BreakdownLoan;
using servicing::BreakdownOptions;
using servicing::BreakdownResult;
using servicing::BreakdownRow;
using servicing::PaymentWindowState;

// Amounts are written as text, so a figure such as 32.8767 reaches Currency without first becoming
// a binary double.
Currency M(const char* text)
{
    return Currency::parse(text);
}

Date D(int y, int m, int d)
{
    return Date::fromYmd(y, m, d);
}

// One payment in hand: the second payment of a monthly level-payment loan, due March 1, 2024,
// received March 5.
struct Payment {
    // The payment as entered. The balance checks read AMT_REC from here after the run, while the
    // computed parts come from the result's row.
    BreakdownRow row;
    // Goes in as the state before the payment and is read again after the run: InterestDays,
    // PaymentStatus and the cleared fees are checked on it.
    PaymentWindowState state;
    BreakdownLoan loan;
    BreakdownOptions options;
    std::optional<bool> answer;           // to the add-to-principal question; none: not asked
    std::vector<Currency> asked;          // the amounts the question offered

    Payment()
    {
        // With these defaults one month's interest is 10,000 x 12 % / 12 = 100.00, which leaves
        // 100.00 of the 200.00 payment for principal. Every case changes only what it needs, so a
        // changed default moves the expected figures of nearly the whole file.
        loan.TYPE_LOAN = "A";
        loan.PER_PERIOD = "Monthly";
        loan.LOAN_STAT = "C";
        loan.PAYMENT = M("200");
        loan.LOANAMT = M("10000");
        loan.REM_BAL = M("10000");
        loan.RATE = 12;
        loan.TERM = 360;
        loan.DATE_FUND = D(2024, 1, 1);
        loan.DATE_PMT_1 = D(2024, 2, 1);
        state.AddingPayment = true;
        state.PriorRow.PMT_NUM = 1;
        // Kept equal to row.OLD_BAL below. Cases with a smaller balance set both together.
        state.PriorBalance = M("10000");
        state.PreviousDueDate = D(2024, 2, 1);
        state.PreviousReceiptDate = D(2024, 2, 1);
        state.NewDueDate = D(2024, 3, 1);
        row.LOAN_STAT = "C";
        // Not 0, which marks an odd-days interest row, and not 1, which would bring in the
        // first-payment rules of type U.
        row.PMT_NUM = 2;
        row.AMT_DUE = M("200");
        row.AMT_REC = M("200");
        row.OLD_BAL = M("10000");
        row.DATE_DUE = D(2024, 3, 1);
        row.DATE_REC = D(2024, 3, 5);
        row.INT_PAID_2 = D(2024, 3, 1);
    }

    // Runs the breakdown on whatever the case has set up. The lambda stands in for the user at the
    // add-to-principal question: it records the amount offered and gives the prepared answer.
    BreakdownResult run()
    {
        return servicing::BreakDownPayment(row, state, loan, options, [this](Currency left) {
            asked.push_back(left);
            // A question without a prepared answer fails the test, so every case that leaves
            // answer empty also proves that nothing was asked. The run then goes on as if the
            // answer were No.
            EXPECT_TRUE(answer.has_value()) << "unexpected question on " << left.toString();
            return answer.value_or(false);
        });
    }
};

// Sums only where the money went. The owed amounts and the past due are left out, since they are
// debts and not parts of the receipt.
Currency Parts(const BreakdownRow& r)
{
    return r.INTEREST + r.PRINCIPAL + r.OTHER_I + r.OTHER_B + r.LATE_FEES + r.OTHER_VAMT;
}

// The parts, plus money left over, less a credit spent, are the amount received; the total the
// window shows, worked from the stored row and the row before, says the same.
void ExpectBalanced(const Payment& p, const BreakdownResult& r, const std::string& name)
{
    // A credit makes the parts larger than the receipt. With 180.00 received and 50.00 of credit
    // from before, the parts are 200.00, so leftOver less creditSpent has to come to -20.00.
    EXPECT_EQ(Parts(r.row) + r.leftOver - r.creditSpent, p.row.AMT_REC) << name;
    // A copy, because the blank code is cleared for PaymentTotal only; ExpectRow still sees the
    // single blank that the breakdown returned.
    BreakdownRow stored = r.row;
    if (stored.PAST_CODE == " ")
        stored.PAST_CODE.clear();  // a Char field keeps no trailing blank
    // PaymentTotal gets no leftOver or creditSpent. It has to find the receipt again from the
    // stored row and the past due of the row before, so this checks that the stored figures are
    // enough.
    EXPECT_EQ(servicing::PaymentTotal(stored, p.state.PriorRow.PAST_DUE), p.row.AMT_REC) << name;
}

// A case names only the figures that are not zero. The others keep their defaults and are still
// compared, so an unlisted field is a claim that it is zero, blank or status C. Designated
// initializers must follow the order of the fields here.
struct Expected {
    const char* INTEREST = "0";
    const char* PRINCIPAL = "0";
    const char* LATE_FEES = "0";
    const char* OTHER_B = "0";
    const char* OTHER_I = "0";
    const char* OTHER_VAMT = "0";
    const char* INT_OWED = "0";
    const char* PRINC_OWED = "0";
    const char* OTHER_OWED = "0";
    const char* PAST_DUE = "0";
    const char* PAST_CODE = "";
    const char* LOAN_STAT = "C";
};

// One row of the table: setUp changes a fresh default payment, and want holds the row expected
// after the run.
struct WaterfallCase {
    const char* name;
    std::function<void(Payment&)> setUp;
    Expected want;
};

// Compares every field of Expected and goes on after a mismatch, so one run shows all the wrong
// figures of a case, each with the case and field name.
void ExpectRow(const BreakdownRow& r, const Expected& e, const std::string& name)
{
    EXPECT_EQ(r.INTEREST, M(e.INTEREST)) << name << " INTEREST";
    EXPECT_EQ(r.PRINCIPAL, M(e.PRINCIPAL)) << name << " PRINCIPAL";
    EXPECT_EQ(r.LATE_FEES, M(e.LATE_FEES)) << name << " LATE_FEES";
    EXPECT_EQ(r.OTHER_B, M(e.OTHER_B)) << name << " OTHER_B";
    EXPECT_EQ(r.OTHER_I, M(e.OTHER_I)) << name << " OTHER_I";
    EXPECT_EQ(r.OTHER_VAMT, M(e.OTHER_VAMT)) << name << " OTHER_VAMT";
    EXPECT_EQ(r.INT_OWED, M(e.INT_OWED)) << name << " INT_OWED";
    EXPECT_EQ(r.PRINC_OWED, M(e.PRINC_OWED)) << name << " PRINC_OWED";
    EXPECT_EQ(r.OTHER_OWED, M(e.OTHER_OWED)) << name << " OTHER_OWED";
    EXPECT_EQ(r.PAST_DUE, M(e.PAST_DUE)) << name << " PAST_DUE";
    EXPECT_EQ(r.PAST_CODE, e.PAST_CODE) << name << " PAST_CODE";
    EXPECT_EQ(r.LOAN_STAT, e.LOAN_STAT) << name << " LOAN_STAT";
}

// A payment short of 128.61 before: 100.00 interest and 28.61 principal owed.
void OwedBefore(Payment& p, const char* pastDue, const char* intOwed, const char* princOwed)
{
    // Sets only the row before; the payment in hand stays as it was. The past due may be more than
    // the two owed parts together, and the breakdown gets the three as separate figures.
    p.state.PriorRow.PAST_DUE = M(pastDue);
    p.state.PriorRow.INT_OWED = M(intOwed);
    p.state.PriorRow.PRINC_OWED = M(princOwed);
}

// Turns the payment into a payoff by status Y. The amount due is set to the amount received, so a
// shortage shows in the expected owed figures and not in AMT_DUE.
void Payoff(Payment& p, const char* received, const char* penalty)
{
    p.row.LOAN_STAT = "Y";
    p.row.AMT_REC = M(received);
    p.row.AMT_DUE = M(received);
    p.state.PrepayPenalty = M(penalty);
}

// Each case starts from the exact 200.00 payment. OTHER_OWED is what this payment adds to or takes
// from the past due beyond the owed parts it pays, while PAST_DUE also carries the amount from the
// row before.
const WaterfallCase kWaterfall[] = {
    // The breakdown's basic cases: an exact payment, a payment with past-due parts, short and long receipts.
    {"exact payment", [](Payment&) {}, {.INTEREST = "100", .PRINCIPAL = "100"}},
    {"exact payment keeps the past due",
     [](Payment& p) { p.state.PriorRow.PAST_DUE = M("40"); },
     {.INTEREST = "100", .PRINCIPAL = "100", .PAST_DUE = "40"}},
    {"short into principal",
     [](Payment& p) {
         // Interest takes 100.00 first and principal gets the other 50.00. The missing 50.00 joins
         // the 20.00 owed before, so PRINC_OWED and PAST_DUE are 70.00, but OTHER_OWED shows only
         // this payment's 50.00.
         p.row.AMT_REC = M("150");
         p.state.PriorRow.PRINC_OWED = M("20");
         p.state.PriorRow.PAST_DUE = M("20");
     },
     {.INTEREST = "100", .PRINCIPAL = "50", .PRINC_OWED = "70", .OTHER_OWED = "50", .PAST_DUE = "70",
      .PAST_CODE = "PRN", .LOAN_STAT = "P"}},
    {"short by more than the principal: interest short too",
     [](Payment& p) {
         // The 50.00 covers half the interest and no principal. Interest owed is 10 + 50 = 60,
         // principal owed 20 + 100 = 120, and the past due 30 + 150 = 180. The code is INT, not
         // PRN, when both are short.
         p.row.AMT_REC = M("50");
         OwedBefore(p, "30", "10", "20");
     },
     {.INTEREST = "50", .INT_OWED = "60", .PRINC_OWED = "120", .OTHER_OWED = "150", .PAST_DUE = "180",
      .PAST_CODE = "INT", .LOAN_STAT = "P"}},
    {"over, nothing past due, Yes: to principal",
     [](Payment& p) {
         // The answer sends the extra 50.00 to principal, and the code comes back as one blank,
         // not as an empty string.
         p.row.AMT_REC = M("250");
         p.answer = true;
     },
     {.INTEREST = "100", .PRINCIPAL = "150", .PAST_CODE = " "}},
    {"over, nothing past due, No: a credit",
     [](Payment& p) {
         // The same 50.00 stays out of the parts and becomes a negative past due, which is how a
         // credit is carried to the next payment.
         p.row.AMT_REC = M("250");
         p.answer = false;
     },
     {.INTEREST = "100", .PRINCIPAL = "100", .OTHER_OWED = "-50", .PAST_DUE = "-50", .PAST_CODE = "PAY"}},
    {"over with owed amounts: no question, owed interest then owed principal",
     [](Payment& p) {
         // The extra 50.00 pays the 30.00 of owed interest, then 20.00 of the owed principal,
         // leaving 50.00 of it. The past due falls from 100 to 50, and OTHER_OWED stays zero
         // because the current payment was met.
         p.row.AMT_REC = M("250");
         OwedBefore(p, "100", "30", "70");
     },
     {.INTEREST = "130", .PRINCIPAL = "120", .PRINC_OWED = "50", .PAST_DUE = "50", .PAST_CODE = "PRN"}},
    {"over with owed amounts and money left: left over",
     [](Payment& p) {
         // The extra 200.00 clears both owed parts and leaves 100.00. It becomes a credit with
         // code UNA, without the question, because there was a past due before.
         p.row.AMT_REC = M("400");
         OwedBefore(p, "100", "30", "70");
     },
     {.INTEREST = "130", .PRINCIPAL = "170", .OTHER_OWED = "-100", .PAST_DUE = "-100", .PAST_CODE = "UNA"}},
    // A credit of 50.00 from before, spent by a payment under the scheduled one.
    {"credit spent, then a surplus",
     [](Payment& p) {
         // 180 received and 50 of credit make 230, of which the payment needs 200. OTHER_OWED is
         // the 20 of credit used, and the 30 not used stays as a past due of -30.
         p.row.AMT_REC = M("180");
         p.state.PriorRow.PAST_DUE = M("-50");
     },
     {.INTEREST = "100", .PRINCIPAL = "100", .OTHER_OWED = "20", .PAST_DUE = "-30", .PAST_CODE = "PAY"}},
    {"credit spent exactly",
     [](Payment& p) {
         p.row.AMT_REC = M("150");
         p.state.PriorRow.PAST_DUE = M("-50");
     },
     {.INTEREST = "100", .PRINCIPAL = "100", .OTHER_OWED = "50", .PAST_DUE = "0", .PAST_CODE = "PAY"}},
    {"credit spent, then a shortfall",
     [](Payment& p) {
         // Even with the credit only 150 is there for a payment of 200, so 50 of principal stays
         // owed. OTHER_OWED is measured from the receipt alone, 200 - 100, and the past due is -50
         // + 100 = 50.
         p.row.AMT_REC = M("100");
         p.state.PriorRow.PAST_DUE = M("-50");
     },
     {.INTEREST = "100", .PRINCIPAL = "50", .PRINC_OWED = "50", .OTHER_OWED = "100", .PAST_DUE = "50",
      .PAST_CODE = "PAY", .LOAN_STAT = "P"}},
    {"a credit and a full payment: the credit stays",
     [](Payment& p) {
         // The credit is touched only when the receipt is under the scheduled payment, so a full
         // payment leaves it at -50 and OTHER_OWED at zero.
         p.row.AMT_REC = M("200");
         p.state.PriorRow.PAST_DUE = M("-50");
     },
     {.INTEREST = "100", .PRINCIPAL = "100", .PAST_DUE = "-50"}},
    // Payoffs: interest of the period and the whole balance, then the penalty.
    {"payoff, penalty covered",
     [](Payment& p) { Payoff(p, "10400", "300"); },
     {.INTEREST = "100", .PRINCIPAL = "10000", .OTHER_I = "300", .LOAN_STAT = "Y"}},
    {"payoff, penalty covered with money left",
     [](Payment& p) { Payoff(p, "10450", "300"); },
     {.INTEREST = "100", .PRINCIPAL = "10000", .OTHER_I = "300", .OTHER_OWED = "-50", .PAST_DUE = "-50",
      .PAST_CODE = "UNA", .LOAN_STAT = "Y"}},
    {"payoff, penalty short",
     [](Payment& p) { Payoff(p, "10250", "300"); },
     {.INTEREST = "100", .PRINCIPAL = "10000", .OTHER_I = "150", .OTHER_OWED = "150", .PAST_DUE = "150",
      .LOAN_STAT = "Y"}},
    {"payoff, penalty with nothing left",
     [](Payment& p) { Payoff(p, "10100", "300"); },
     {.INTEREST = "100", .PRINCIPAL = "10000", .OTHER_OWED = "300", .PAST_DUE = "300", .LOAN_STAT = "Y"}},
    {"payoff after a payment 128.61 short: owed principal is in the balance",
     [](Payment& p) {
         // Interest is this month's 100 plus the 100 owed. The 28.61 of owed principal was never
         // taken off the 10,000 balance, so charging it again would count it twice.
         Payoff(p, "10200", "0");
         OwedBefore(p, "128.61", "100", "28.61");
     },
     {.INTEREST = "200", .PRINCIPAL = "10000", .PAST_CODE = "INT", .LOAN_STAT = "Y"}},
    {"payoff after a payment 128.61 short, paid in full",
     [](Payment& p) {
         // The 28.61 beyond 200 interest and 10,000 principal is money left over, and so a credit,
         // although the same amount was owed as principal before.
         Payoff(p, "10228.61", "0");
         OwedBefore(p, "128.61", "100", "28.61");
     },
     {.INTEREST = "200", .PRINCIPAL = "10000", .OTHER_OWED = "-28.61", .PAST_DUE = "-28.61", .PAST_CODE = "UNA",
      .LOAN_STAT = "Y"}},
    {"payoff exactly the balance after a payment short in principal",
     [](Payment& p) {
         // Paying the whole balance settles the 28.61 too, so the past due ends at zero and no
         // code is left.
         Payoff(p, "10100", "0");
         OwedBefore(p, "28.61", "0", "28.61");
     },
     {.INTEREST = "100", .PRINCIPAL = "10000", .LOAN_STAT = "Y"}},
    // A balance of 100.00 paid off with 50.00 of credit from before: 1.00 interest, 30.00 penalty.
    {"payoff spending a credit, penalty covered",
     [](Payment& p) {
         // 120 received and 50 of credit make 170 against 1 + 100 + 30 = 131. OTHER_OWED is 131 -
         // 120 = 11 of credit used, and 39 of it remains.
         Payoff(p, "120", "30");
         p.state.PriorBalance = p.row.OLD_BAL = M("100");
         p.state.PriorRow.PAST_DUE = M("-50");
     },
     {.INTEREST = "1", .PRINCIPAL = "100", .OTHER_I = "30", .OTHER_OWED = "11", .PAST_DUE = "-39",
      .PAST_CODE = "PAY", .LOAN_STAT = "Y"}},
    {"payoff spending a credit, penalty short",
     [](Payment& p) {
         // 60 and 50 of credit make 110. After 101 for interest and balance only 9 is left for the
         // penalty, so 21 stays past due. OTHER_OWED is 131 - 60 = 71.
         Payoff(p, "60", "30");
         p.state.PriorBalance = p.row.OLD_BAL = M("100");
         p.state.PriorRow.PAST_DUE = M("-50");
     },
     {.INTEREST = "1", .PRINCIPAL = "100", .OTHER_I = "9", .OTHER_OWED = "71", .PAST_DUE = "21",
      .PAST_CODE = "PAY", .LOAN_STAT = "Y"}},
    // Fees first and after.
    {"fees first: the late charge before interest",
     [](Payment& p) {
         // The late charge takes 25 before interest, so the shortage falls on principal and the
         // status turns to P. In the next case the same charge comes last and goes unpaid, and the
         // status stays C.
         p.options.feesFirst = true;
         p.state.LateCharge = M("25");
     },
     {.INTEREST = "100", .PRINCIPAL = "75", .LATE_FEES = "25", .PRINC_OWED = "25", .OTHER_OWED = "25",
      .PAST_DUE = "25", .PAST_CODE = "PRN", .LOAN_STAT = "P"}},
    {"fees after: the late charge short",
     [](Payment& p) { p.state.LateCharge = M("25"); },
     {.INTEREST = "100", .PRINCIPAL = "100", .OTHER_OWED = "25", .PAST_DUE = "25", .PAST_CODE = "LFE"}},
    {"fees first, a payment smaller than the fees",
     [](Payment& p) {
         // The borrower fee is paid before the late charge: 30, then the last 10. Still missing
         // are 15 of the late charge and the whole payment, 15 + 200 = 215.
         p.options.feesFirst = true;
         p.options.borrowerCollectionFee = true;
         p.state.BorrowerFee = M("30");
         p.state.LateCharge = M("25");
         p.row.AMT_REC = M("40");
     },
     {.LATE_FEES = "10", .OTHER_B = "30", .INT_OWED = "100", .PRINC_OWED = "100", .OTHER_OWED = "215",
      .PAST_DUE = "215", .PAST_CODE = "INT", .LOAN_STAT = "P"}},
    {"fees first, the borrower fee itself short",
     [](Payment& p) {
         p.options.feesFirst = true;
         p.options.borrowerCollectionFee = true;
         p.state.BorrowerFee = M("30");
         p.row.AMT_REC = M("20");
     },
     {.OTHER_B = "20", .INT_OWED = "100", .PRINC_OWED = "100", .OTHER_OWED = "210", .PAST_DUE = "210",
      .PAST_CODE = "INT", .LOAN_STAT = "P"}},
    {"fees after, a payment smaller than the fees",
     [](Payment& p) {
         // All 40 goes to interest. Missing are 60 + 100 + 30 + 25 = 215, the same total as with
         // fees first, but spread over other parts.
         p.options.borrowerCollectionFee = true;
         p.state.BorrowerFee = M("30");
         p.state.LateCharge = M("25");
         p.row.AMT_REC = M("40");
     },
     {.INTEREST = "40", .INT_OWED = "60", .PRINC_OWED = "100", .OTHER_OWED = "215", .PAST_DUE = "215",
      .PAST_CODE = "INT", .LOAN_STAT = "P"}},
    {"fees after, the borrower fee covered in part",
     [](Payment& p) {
         // 10 is left after the payment and goes to the borrower fee. Missing are 20 of that fee
         // and 25 of late charge. BOR is the code because the borrower fee is the first part
         // short.
         p.options.borrowerCollectionFee = true;
         p.state.BorrowerFee = M("30");
         p.state.LateCharge = M("25");
         p.row.AMT_REC = M("210");
     },
     {.INTEREST = "100", .PRINCIPAL = "100", .OTHER_B = "10", .OTHER_OWED = "45", .PAST_DUE = "45",
      .PAST_CODE = "BOR"}},
    // The monthly impound.
    {"with impound",
     [](Payment& p) {
         p.loan.DRE_IMP_MO = M("150");
         p.row.OTHER_VAMT = M("150");
         p.row.AMT_REC = M("350");
     },
     {.INTEREST = "100", .PRINCIPAL = "100", .OTHER_VAMT = "150"}},
    {"impound short",
     [](Payment& p) {
         // The impound is served before interest, so the whole 100 goes there. OTHER_OWED is the
         // missing 50 of impound plus the full 200 payment.
         p.loan.DRE_IMP_MO = M("150");
         p.row.OTHER_VAMT = M("150");
         p.row.AMT_REC = M("100");
     },
     {.OTHER_VAMT = "100", .INT_OWED = "100", .PRINC_OWED = "100", .OTHER_OWED = "250", .PAST_DUE = "250",
      .PAST_CODE = "INT", .LOAN_STAT = "P"}},
    {"impound on an additional part: none",
     [](Payment& p) {
         p.loan.DRE_IMP_MO = M("150");
         p.row.OTHER_VAMT = M("150");
         // PMT_NUM_2 marks the row as a further part of the payment, so neither the impound nor a
         // new 200.00 is charged. The 50 pays the interest owed from before and clears the past
         // due.
         p.row.PMT_NUM_2 = 2;
         p.row.AMT_REC = M("50");
         OwedBefore(p, "50", "50", "0");
     },
     {.INTEREST = "50", .PAST_CODE = "INT"}},
    {"nothing received: the impound is not on the row",
     [](Payment& p) {
         p.loan.DRE_IMP_MO = M("150");
         p.row.OTHER_VAMT = M("150");
         // 200 payment, 150 impound and 30 past due. The expected row has no impound part but
         // still owes it: OTHER_OWED is 350, and the 30 from before brings the past due to 380.
         p.row.AMT_DUE = M("380");
         p.row.AMT_REC = M("0");
         p.state.PriorRow.PAST_DUE = M("30");
     },
     {.OTHER_OWED = "350", .PAST_DUE = "380", .PAST_CODE = "DUE"}},
    // KESTRAVIN: interest paid in time gives a part to the impound account; extra principal
    // in the loan's first year pays 2 %.
    {"in-time bonus beside the impound",
     [](Payment& p) {
         // 10 of the 100 interest moves to the impound, giving 90 and 160, so the borrower still
         // pays 350 in all. The receipt on March 5 counts as in time for the March 1 due date.
         p.options.kestravin = true;
         p.loan.DRE_ARM_RT = 10;
         p.loan.DRE_IMP_MO = M("150");
         p.row.AMT_REC = M("350");
     },
     {.INTEREST = "90", .PRINCIPAL = "100", .OTHER_VAMT = "160"}},
    {"extra principal in the first year",
     [](Payment& p) {
         // The extra 50 is charged 2 %, so 1.00 goes to OTHER_I and 49.00 is added to the 100.00
         // of principal.
         p.options.kestravin = true;
         p.loan.DATE_FUND = D(2023, 10, 10);
         p.row.AMT_REC = M("250");
         p.answer = true;
     },
     {.INTEREST = "100", .PRINCIPAL = "149", .OTHER_I = "1", .PAST_CODE = " "}},
    // Rows that are not the payment itself.
    {"odd-days interest row",
     [](Payment& p) {
         // Payment number 0 makes the whole receipt interest: no principal is expected, and the
         // late charge leaves nothing owed.
         p.row.PMT_NUM = 0;
         p.row.AMT_REC = M("45.50");
         p.state.LateCharge = M("25");
     },
     {.INTEREST = "45.50"}},
    {"a changed amount leaves nothing of the run before",
     [](Payment& p) {
         // Figures from an earlier run are put on the row first. The expected row has none of
         // them, so running again after an edit must not add to old owed amounts.
         p.row.INT_OWED = M("60");
         p.row.PRINC_OWED = M("120");
         p.row.OTHER_OWED = M("150");
         p.row.PAST_DUE = M("150");
         p.row.PAST_CODE = "INT";
         p.row.OTHER_I = M("5");
     },
     {.INTEREST = "100", .PRINCIPAL = "100"}},
};

TEST(BreakDownPayment, WaterfallCases)
{
    for (const WaterfallCase& c : kWaterfall) {
        // A fresh payment for each case, since the run writes to its state and a case would
        // otherwise start from the one before.
        Payment p;
        c.setUp(p);
        const BreakdownResult r = p.run();
        ExpectRow(r.row, c.want, c.name);
        ExpectBalanced(p, r, c.name);
    }
}

// The question offers the money left over after interest and principal, in the window's pattern.
TEST(BreakDownPayment, QuestionOffersWhatIsLeftOver)
{
    Payment p;
    // 1,250.50 less 100 interest and 100 principal leaves 1,050.50. The question text adds the
    // thousands comma and the second decimal.
    p.row.AMT_REC = M("1250.5");
    p.answer = false;
    p.run();
    // Stops the test here if nothing was asked, since the next line reads the first element.
    ASSERT_EQ(p.asked.size(), 1u);
    EXPECT_EQ(p.asked[0], M("1050.5"));
    EXPECT_EQ(servicing::AddToPrincipalQuestion(p.asked[0]), "Add $1,050.50 to Principal?");
}

TEST(BreakDownPayment, NoQuestionWithPastDueOrOnAPayoff)
{
    Payment pastDue;
    // The 100.00 over would normally raise the question; a past due of only 10.00 is enough to
    // prevent it. No answer is prepared, so run() itself would also report a question.
    pastDue.row.AMT_REC = M("300");
    pastDue.state.PriorRow.PAST_DUE = M("10");
    pastDue.run();
    EXPECT_TRUE(pastDue.asked.empty());
    Payment payoff;
    Payoff(payoff, "10300", "0");
    payoff.run();
    EXPECT_TRUE(payoff.asked.empty());
}

// Covers how interest is worked out, apart from short and long receipts. interestDays is compared
// for every case, so the default of 0 claims that the method reports no days.
struct InterestCase {
    const char* name;
    std::function<void(Payment&)> setUp;
    const char* interest;
    const char* principal;
    int interestDays = 0;
};

const InterestCase kInterest[] = {
    {"level payment: balance times the monthly rate", [](Payment&) {}, "100", "100"},
    {"type 5: the rate raised by 365/360 (101.3888...)", [](Payment& p) { p.loan.TYPE_LOAN = "5"; }, "101.39",
     "98.61"},
    {"type 6 likewise", [](Payment& p) { p.loan.TYPE_LOAN = "6"; }, "101.39", "98.61"},
    {"type O: the payment is interest", [](Payment& p) { p.loan.TYPE_LOAN = "O"; }, "200", "0"},
    {"incremental: the period's interest rounded",
     [](Payment& p) {
         // The interest comes from the state, not from balance and rate. Its half cent rounds up
         // to 87.66, and principal is the rest of the 200.00.
         p.loan.INCR_LOAN = true;
         p.loan.TYPE_LOAN = "I";
         p.state.IncrPeriodInterest = M("87.6550");
     },
     "87.66", "112.34"},
    {"Canadian: 10,000 x (1.03^(1/6) - 1) = 49.386",
     [](Payment& p) {
         // The yearly 6 % is compounded twice a year: 1.03 for a half year, whose sixth root gives
         // the month. Both the option and the loan's own flag are needed, as the case with the
         // flag alone shows.
         p.options.canadianFeatures = true;
         p.loan.CA_DRE = true;
         p.loan.RATE = 6;
     },
     "49.39", "150.61"},
    {"Canadian twice monthly: half of 49.3862",
     [](Payment& p) {
         p.options.canadianFeatures = true;
         p.loan.CA_DRE = true;
         p.loan.RATE = 6;
         p.loan.PER_PERIOD = "Bi Monthly";
     },
     "24.69", "175.31"},
    {"Canadian rate without the option: the plain monthly rate",
     [](Payment& p) {
         p.loan.CA_DRE = true;
         p.loan.RATE = 6;
     },
     "50", "150"},
    {"per diem D: 31 days of 3.3333",
     [](Payment& p) {
         p.loan.TYPE_LOAN = "D";
         p.state.PreviousDueDate = D(2024, 1, 1);
         p.state.NewDueDate = D(2024, 2, 1);
     },
     "103.33", "96.67"},
    {"per diem E: 29 days of 3.3333",
     [](Payment& p) {
         // February 1 to March 1 has 29 days in 2024, so 10,000 x 12 % / 360 x 29 = 96.67.
         // Counting 30 days would give 100.00.
         p.loan.TYPE_LOAN = "E";
         p.state.PreviousDueDate = D(2024, 2, 1);
         p.state.NewDueDate = D(2024, 3, 1);
     },
     "96.67", "103.33"},
    {"exact days W, quarterly: 91 days of 3.3333",
     [](Payment& p) {
         p.loan.TYPE_LOAN = "W";
         p.loan.PER_PERIOD = "Quarterly";
         // A quarter's interest of 303.33 would exceed the usual 200.00 payment, so the payment is
         // raised to leave some principal.
         p.loan.PAYMENT = M("600");
         p.state.PreviousDueDate = D(2024, 1, 1);
         p.state.NewDueDate = D(2024, 4, 1);
     },
     "303.33", "296.67"},
    {"semiannual 360 U, first payment: 100 + 22 odd days (73.3333)",
     [](Payment& p) {
         p.loan.TYPE_LOAN = "U";
         // One month back from March 1 is February 1. The 22 actual days from January 10 to there
         // are charged beside the regular month; a 30/360 count would give 21.
         p.loan.DATE_FUND = D(2024, 1, 10);
         p.loan.DATE_PMT_1 = D(2024, 3, 1);
         p.row.PMT_NUM = 1;
     },
     "173.33", "26.67", 22},
    {"U, first payment on a clamped month end: February 29 back from March 31, 14 odd days",
     [](Payment& p) {
         p.loan.TYPE_LOAN = "U";
         p.loan.DATE_FUND = D(2024, 2, 15);
         p.loan.DATE_PMT_1 = D(2024, 3, 31);
         p.row.PMT_NUM = 1;
     },
     "146.67", "53.33", 14},
    {"U, first payment sooner than a period: 20 days only",
     [](Payment& p) {
         p.loan.TYPE_LOAN = "U";
         // Funding is less than a month before the first payment, so no full month is charged: 20
         // actual days x 3.3333 = 66.67. These are not odd days, and InterestDays stays 0.
         p.loan.DATE_FUND = D(2024, 2, 10);
         p.loan.DATE_PMT_1 = D(2024, 3, 1);
         p.row.PMT_NUM = 1;
     },
     "66.67", "133.33", 0},
    {"U, later payments: the periodic rate", [](Payment& p) { p.loan.TYPE_LOAN = "U"; }, "100", "100"},
    {"T: 45 days 30/360 between receipts",
     [](Payment& p) {
         p.loan.TYPE_LOAN = "T";
         p.state.PreviousReceiptDate = D(2024, 1, 16);
         p.row.DATE_REC = D(2024, 3, 1);
     },
     "150", "50", 45},
    {"T: a principal below zero is none",
     [](Payment& p) {
         p.loan.TYPE_LOAN = "T";
         // 45 days of interest, 150, exceed the payment of 100. Principal would be -50 and is held
         // at zero, so the balance does not grow.
         p.loan.PAYMENT = M("100");
         p.state.PreviousReceiptDate = D(2024, 1, 16);
         p.row.DATE_REC = D(2024, 3, 1);
         p.row.AMT_REC = M("150");
     },
     "150", "0", 45},
    {"Y: 45 actual days on 365 (3.2877 a day)",
     [](Payment& p) {
         p.loan.TYPE_LOAN = "Y";
         p.state.PreviousReceiptDate = D(2024, 1, 16);
         p.row.DATE_REC = D(2024, 3, 1);
     },
     "147.95", "52.05", 45},
    {"X: 61 actual days on 360, the principal none",
     [](Payment& p) {
         p.loan.TYPE_LOAN = "X";
         // March 1 to May 1 is 61 actual days, giving 203.33; a 30/360 count would be 60 days and
         // 200.00. The interest is above the payment, so no principal is left.
         p.state.PreviousReceiptDate = D(2024, 3, 1);
         p.row.DATE_REC = D(2024, 5, 1);
         p.row.AMT_REC = M("203.33");
     },
     "203.33", "0", 61},
    {"T, received before the last receipt: no interest",
     [](Payment& p) {
         p.loan.TYPE_LOAN = "T";
         // The day count is reported as -9, but interest stops at zero and the whole payment goes
         // to principal.
         p.state.PreviousReceiptDate = D(2024, 3, 10);
         p.row.DATE_REC = D(2024, 3, 1);
     },
     "0", "200", -9},
    {"default rate, interest only: 10,000 x 1.5 %",
     [](Payment& p) {
         p.loan.TYPE_LOAN = "I";
         p.loan.DEFRATE = 18;
         p.state.UseDefaultRate = true;
         p.row.AMT_REC = M("150");
     },
     "150", "0"},
    {"default rate, level payment 150.7085 over the whole term",
     [](Payment& p) {
         // The level payment is worked out again at 18 % over 360 months and replaces the loan's
         // 200.00: 150.7085 less 150.00 interest leaves 0.71.
         p.loan.DEFRATE = 18;
         p.state.UseDefaultRate = true;
         p.row.AMT_REC = M("150.71");
     },
     "150", "0.71"},
    {"step rate: the step due on the due date, not the later one",
     [](Payment& p) {
         p.loan.STEPRT_YN = true;
         // The step dated March 1 already applies to the payment due that day, so 9 % gives 75.00
         // and its own payment of 180.00 leaves 105.00. The empty date fills an unused slot.
         p.loan.STEPDATE = {D(2023, 1, 1), D(2024, 3, 1), D(2024, 6, 1), Date()};
         p.loan.STEPRATE = {10, 9, 8, 0};
         p.loan.STEPPMT = {M("190"), M("180"), M("170"), M("0")};
         p.row.AMT_REC = M("180");
     },
     "75", "105"},
    {"payoff: 10 actual days at RATE over 365 on the loan's balance (32.8767)",
     [](Payment& p) {
         Payoff(p, "10032.8767", "0");
         // Interest runs from February 1 to February 11 and keeps four decimals, unlike the
         // regular payments above, which come to whole cents. Where INT_PAID_2 stays at March 1,
         // the payoffs charge the full month's 100.00.
         p.row.INT_PAID_2 = D(2024, 2, 11);
     },
     "32.8767", "10000"},
    {"payoff: incremental loans charge no interest here",
     [](Payment& p) {
         p.loan.INCR_LOAN = true;
         Payoff(p, "10000", "0");
     },
     "0", "10000"},
    {"zero rate, level payment", [](Payment& p) { p.loan.RATE = 0; }, "0", "200"},
    {"zero rate, between receipts",
     [](Payment& p) {
         p.loan.RATE = 0;
         p.loan.TYPE_LOAN = "Y";
         // January 16 to the default receipt date of March 5 is 49 days. The days are still
         // reported although a zero rate earns nothing.
         p.state.PreviousReceiptDate = D(2024, 1, 16);
     },
     "0", "200", 49},
    {"zero rate, semiannual 360 first payment",
     [](Payment& p) {
         p.loan.RATE = 0;
         p.loan.TYPE_LOAN = "U";
         p.row.PMT_NUM = 1;
     },
     "0", "200", 0},
    {"zero rate, default rate of zero: the plain payment over the term (27.78)",
     [](Payment& p) {
         p.loan.RATE = 0;
         p.loan.DEFRATE = 0;
         // With no rate to amortize, the payment is the balance divided by the term, 10,000 / 360
         // = 27.78, all of it principal.
         p.state.UseDefaultRate = true;
         p.row.AMT_REC = M("27.78");
     },
     "0", "27.78"},
};

TEST(BreakDownPayment, InterestByAmortizationType)
{
    for (const InterestCase& c : kInterest) {
        Payment p;
        // The setup has to come first: the receipt set below replaces any amount the case gave,
        // and is worked from the expected figures.
        c.setUp(p);
        // Exactly what is due, so that nothing is short or left over.
        p.row.AMT_REC = M(c.interest) + M(c.principal);
        const BreakdownResult r = p.run();
        EXPECT_EQ(r.row.INTEREST, M(c.interest)) << c.name;
        EXPECT_EQ(r.row.PRINCIPAL, M(c.principal)) << c.name;
        EXPECT_EQ(p.state.InterestDays, c.interestDays) << c.name;
        ExpectBalanced(p, r, c.name);
    }
}

TEST(BreakDownPayment, ZeroReceiptIsStoredAsDueWithItsMessage)
{
    Payment p;
    // A zero receipt is not refused: the row is posted with the whole 200.00 past due, and the
    // user gets one message about it.
    p.row.AMT_REC = M("0");
    const BreakdownResult r = p.run();
    EXPECT_TRUE(r.row.POSTED);
    EXPECT_EQ(r.row.PAST_CODE, "DUE");
    EXPECT_EQ(r.row.PAST_DUE, M("200"));
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].text, servicing::MsgZeroReceived);
}

TEST(BreakDownPayment, ClosingPanelsAndTheCreditMessage)
{
    Payment plain;
    BreakdownResult r = plain.run();
    EXPECT_EQ(r.panel, servicing::PanelEnterExcess);
    EXPECT_TRUE(r.messages.empty());

    Payment credit;
    // 50.00 under the scheduled payment with 50.00 of credit before, so the credit is spent and
    // both the panel and a beeping message ask for a check.
    credit.row.AMT_REC = M("150");
    credit.state.PriorRow.PAST_DUE = M("-50");
    r = credit.run();
    EXPECT_EQ(r.panel, servicing::PanelCheckCredit);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_TRUE(r.messages[0].beep);
    EXPECT_EQ(r.messages[0].text, servicing::MsgCheckCredit);

    Payment odd;
    odd.row.PMT_NUM = 0;
    odd.row.AMT_REC = M("45.50");
    // The days in the panel text come from this loan field, not from a count between dates. The
    // run also clears both fees in the state, so the window cannot go on showing charges this row
    // does not carry.
    odd.loan.ODD_DAY_N = 12;
    odd.state.BorrowerFee = M("5");
    odd.state.LateCharge = M("25");
    r = odd.run();
    EXPECT_EQ(r.panel, "Payment and servicing fee prorated to 12 Days.");
    EXPECT_TRUE(odd.state.BorrowerFee.isZero());
    EXPECT_TRUE(odd.state.LateCharge.isZero());
}

// NSF reversals and their repays keep what the status step wrote; only the past due is theirs.
TEST(BreakDownPayment, ReversalAndRepayKeepTheirAmounts)
{
    Payment nsf;
    nsf.row.LOAN_STAT = "N";
    nsf.row.AMT_REC = M("-200");
    nsf.row.AMT_DUE = M("25");
    nsf.row.INTEREST = M("-100");
    nsf.row.PRINCIPAL = M("-100");
    nsf.row.POSTED = true;
    // The past due is the 200.00 taken back plus this 25.00 fee, 225.00. The negative interest and
    // principal must come through unchanged, so the total is the -200.00 of the reversal.
    nsf.state.NsfFee = M("25");
    BreakdownResult r = nsf.run();
    EXPECT_EQ(r.row.INTEREST, M("-100"));
    EXPECT_EQ(r.row.PRINCIPAL, M("-100"));
    EXPECT_EQ(r.row.OTHER_OWED, M("225"));
    EXPECT_EQ(r.row.PAST_DUE, M("225"));
    EXPECT_EQ(r.row.PAST_CODE, "NSF");
    EXPECT_EQ(r.panel, servicing::PanelNsf);
    EXPECT_EQ(servicing::PaymentTotal(r.row, {}), M("-200"));

    Payment repay;
    repay.row.LOAN_STAT = "R";
    // 275 = 100 interest + 100 principal + 50 late charge + 25 in OTHER_B. The past due is 225
    // from before + 50 late charge - 275 = 0.
    repay.row.AMT_REC = repay.row.AMT_DUE = M("275");
    repay.row.INTEREST = M("100");
    repay.row.PRINCIPAL = M("100");
    repay.row.LATE_FEES = M("50");
    repay.row.OTHER_B = M("25");
    repay.state.LateCharge = M("50");
    repay.state.PriorRow.PAST_DUE = M("225");
    r = repay.run();
    EXPECT_EQ(r.row.LATE_FEES, M("50"));
    EXPECT_EQ(r.row.OTHER_OWED, M("-275"));
    EXPECT_EQ(r.row.PAST_DUE, M("0"));
    EXPECT_EQ(r.row.PAST_CODE, "RPA");
    EXPECT_EQ(servicing::PaymentTotal(r.row, M("225")), M("275"));

    // 30.00 of the 50.00 late charge left unpaid: the late fee is what was paid of it.
    repay.row.AMT_REC = M("245");
    // The same payment runs again with only the receipt lowered. The past due is 225 + 50 - 245 =
    // 30, and the late fee drops to 50 - 30 = 20, while the fee on the input row was 50.
    r = repay.run();
    EXPECT_EQ(r.row.PAST_DUE, M("30"));
    EXPECT_EQ(r.row.LATE_FEES, M("20"));
}

TEST(BreakDownPayment, StatusComesFromTheLoanWhenTheRowHasNone)
{
    Payment p;
    // An empty status on the row takes the loan's. It must reach both the result row, as text, and
    // the state, as a single character.
    p.row.LOAN_STAT.clear();
    p.loan.LOAN_STAT = "D";
    const BreakdownResult r = p.run();
    EXPECT_EQ(r.row.LOAN_STAT, "D");
    EXPECT_EQ(p.state.PaymentStatus, 'D');
}

} // namespace
