#include "servicing/Breakdown.h"
#include "core/LoanRow.h"
#include "core/ServRow.h"

#include "base/Format.h"
#include "core/Vem32.h"
#include "platform/PeriodInterest.h"
#include "base/Rounding.h"
#include "records/AmortSchedule.h"
#include "records/LoanPayment.h"
#include "records/PrepaymentPenalty.h"
#include "servicing/InterestRates.h"
#include "xbase/Table.h"

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <string>

namespace servicing {

using base::Currency;
using base::Date;

namespace {

Currency Rounded(Currency c)
{
    return base::Cents(c);
}

Currency Rounded(long double v)
{
    return base::Cents(v);
}

bool IsOneOf(const std::string& s, std::initializer_list<const char*> list)
{
    for (const char* c : list)
        if (s == c)
            return true;
    return false;
}

// Days from a to b, negative when b comes first: actual, or 30/360.
int SignedDays(bool thirty360, Date a, Date b)
{
    const int days = vem32::DayCount(thirty360, a, b);
    return b < a ? -days : days;
}

// The money still to apply and the code that says what is short or left over, as the buckets
// are filled one after another.
class Waterfall {
public:
    Currency remaining;
    std::string code;
    // A credit of the borrower's spent at the start: the code says so whatever comes after.
    bool creditCode = false;

    void setCode(const char* c)
    {
        if (!creditCode)
            code = c;
    }
    void setCodeIfNone(const char* c)
    {
        if (!creditCode && code.empty())
            code = c;
    }

    enum class CodeRule { Borrower, IfNone };
    // Amount a into field: all of it when the money covers it, what is left when some is, the
    // field as it is when nothing is; the shortfall's code per rule. add: the field already holds
    // a part of the same bucket that this adds to.
    void bucket(Currency a, Currency& field, const char* codeOfBucket, CodeRule rule, bool add = false)
    {
        if (a.isZero())
            return;
        const Currency before = add ? field : Currency();
        if (a > remaining) {
            if (remaining > Currency())
                field = before + remaining;
            if (rule == CodeRule::Borrower) {
                if (remaining > Currency())
                    setCode(codeOfBucket);
            } else {
                setCodeIfNone(codeOfBucket);
            }
        } else {
            field = before + a;
        }
        remaining -= a;
    }
};

std::string Money(Currency c)
{
    return c.toString(4);
}

// A double as an output stream with its default flags and precision writes it ("%g", six
// significant digits), in the classic locale whatever the program's.
std::string StreamText(double v)
{
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
    return ec == std::errc() ? std::string(buf, end) : std::string();
}

} // namespace

BreakdownRow ReadBreakdownRow(const xbase::Table& t)
{
    // Only the fields the breakdown takes, each read as core::ReadServRow reads
    // it, not the whole payment row: the import breaks down every payment of a batch.
    BreakdownRow r;
    r.LOAN_STAT = t.asString("LOAN_STAT");
    r.PAST_CODE = t.asString("PAST_CODE");
    r.PMT_NUM = static_cast<int>(t.asInteger("PMT_NUM"));
    r.PMT_NUM_2 = static_cast<int>(t.asInteger("PMT_NUM_2"));
    r.LATE_OWED = core::LateOwedOf(t);
    r.AMT_DUE = t.asCurrency("AMT_DUE");
    r.AMT_REC = t.asCurrency("AMT_REC");
    r.OLD_BAL = t.asCurrency("OLD_BAL");
    r.NEW_BAL = t.asCurrency("NEW_BAL");
    r.INTEREST = t.asCurrency("INTEREST");
    r.PRINCIPAL = t.asCurrency("PRINCIPAL");
    r.LATE_FEES = t.asCurrency("LATE_FEES");
    r.OTHER_B = t.asCurrency("OTHER_B");
    r.OTHER_I = t.asCurrency("OTHER_I");
    r.OTHER_VAMT = t.asCurrency("OTHER_VAMT");
    r.OTHER_OWED = t.asCurrency("OTHER_OWED");
    r.INT_OWED = t.asCurrency("INT_OWED");
    r.PRINC_OWED = t.asCurrency("PRINC_OWED");
    r.PAST_DUE = t.asCurrency("PAST_DUE");
    r.DATE_DUE = t.asDate("DATE_DUE");
    r.INT_PAID_2 = t.asDate("INT_PAID_2");
    r.DATE_REC = t.asDate("DATE_REC");
    r.POSTED = t.asBoolean("POSTED");
    return r;
}

void WriteBreakdownRow(xbase::Table& t, const BreakdownRow& r)
{
    t.setString("LOAN_STAT", r.LOAN_STAT);
    t.setCurrency("INTEREST", r.INTEREST);
    t.setCurrency("PRINCIPAL", r.PRINCIPAL);
    t.setCurrency("LATE_FEES", r.LATE_FEES);
    t.setCurrency("OTHER_B", r.OTHER_B);
    t.setCurrency("OTHER_I", r.OTHER_I);
    t.setCurrency("OTHER_VAMT", r.OTHER_VAMT);
    t.setCurrency("INT_OWED", r.INT_OWED);
    t.setCurrency("PRINC_OWED", r.PRINC_OWED);
    t.setCurrency("OTHER_OWED", r.OTHER_OWED);
    t.setCurrency("PAST_DUE", r.PAST_DUE);
    t.setString("PAST_CODE", r.PAST_CODE);
    t.setInteger("LATE_OWED", r.LATE_OWED);
    t.setBoolean("POSTED", r.POSTED);
}

BreakdownLoan ReadBreakdownLoan(const xbase::Table& t)
{
    // Only the fields the breakdown takes, not the whole loan row: the import
    // reads them at every payment.
    static const char* const stepDate[] = {"STEP1DATE", "STEP2DATE", "STEP3DATE", "STEP4DATE"};
    static const char* const stepPmt[] = {"STEP1PMT", "STEP2PMT", "STEP3PMT", "STEP4PMT"};
    static const char* const stepRate[] = {"STEP1RATE", "STEP2RATE", "STEP3RATE", "STEP4RATE"};
    BreakdownLoan l;
    l.TYPE_LOAN = t.asString("TYPE_LOAN");
    l.PER_PERIOD = t.asString("PER_PERIOD");
    l.LOAN_STAT = t.asString("LOAN_STAT");
    l.PAYMENT = t.asCurrency("PAYMENT");
    l.LOANAMT = t.asCurrency("LOANAMT");
    l.REM_BAL = t.asCurrency("REM_BAL");
    l.DRE_IMP_MO = t.asCurrency("DRE_IMP_MO");
    l.RATE = t.asFloat("RATE");
    l.DEFRATE = t.asFloat("DEFRATE");
    l.DRE_ARM_RT = t.asFloat("DRE_ARM_RT");
    l.TERM = static_cast<int>(t.asInteger("TERM"));
    l.ODD_DAY_N = static_cast<int>(t.asInteger("ODD_DAY_N"));
    l.INCR_LOAN = t.asBoolean("INCR_LOAN");
    l.CA_DRE = t.asBoolean("CA_DRE");
    l.STEPRT_YN = t.asBoolean("STEPRT_YN");
    for (std::size_t k = 0; k < 4; ++k) {
        l.STEPDATE[k] = t.asDate(stepDate[k]);
        l.STEPPMT[k] = t.asCurrency(stepPmt[k]);
        l.STEPRATE[k] = t.asFloat(stepRate[k]);
    }
    l.DATE_PMT_1 = t.asDate("DATE_PMT_1");
    l.DATE_FUND = t.asDate("DATE_FUND");
    return l;
}

const std::vector<PastDueCode>& PastDueCodes()
{
    static const std::vector<PastDueCode> codes = {
        {"BOR", "Borrower fee not covered"}, {"DUE", "Nothing received"},
        {"IMP", "Impound not covered"},      {"INT", "Interest not covered"},
        {"LFE", "Late fee not covered"},     {"NSF", "NSF reversal"},
        {"PAY", "Credit used or kept"},      {"PRN", "Principal not covered"},
        {"RPA", "Repay of an NSF"},          {"UNA", "Money left over"},
    };
    return codes;
}

std::string AddToPrincipalQuestion(Currency leftOver)
{
    return "Add $" + base::formatCurrency("###,###,##0.00", leftOver) + " to Principal?";
}

BreakdownResult BreakDownPayment(const BreakdownRow& input, PaymentWindowState& s, const BreakdownLoan& loan,
                                 const BreakdownOptions& opt, const AddToPrincipal& addToPrincipal,
                                 const BreakdownRules& rules)
{
    BreakdownResult result;
    BreakdownRow& row = result.row;
    row = input;
    const PriorRowValues& prior = s.PriorRow;
    const std::string& type = loan.TYPE_LOAN;

    // ---- preparation
    if (row.LOAN_STAT.empty())
        row.LOAN_STAT = loan.LOAN_STAT;
    s.PaymentStatus = row.LOAN_STAT.empty() ? ' ' : row.LOAN_STAT[0];
    const char status = s.PaymentStatus;
    const bool reversal = status == 'N' || status == 'R';
    const bool payoff = status == 'Y';
    const bool incremental = loan.INCR_LOAN && !opt.incrementalOnLoanAmount;
    const bool betweenReceipts = IsOneOf(type, {"T", "Y", "X"});
    if (!reversal) {
        // The waterfall fills every bucket afresh: nothing of an earlier run on this row stays.
        for (Currency* c : {&row.INTEREST, &row.PRINCIPAL, &row.LATE_FEES, &row.OTHER_B, &row.OTHER_I,
                            &row.OTHER_VAMT, &row.INT_OWED, &row.PRINC_OWED, &row.OTHER_OWED, &row.PAST_DUE})
            *c = Currency();
        row.PAST_CODE.clear();
    }

    // ---- rates and scheduled payment
    const std::optional<int> step = loan.STEPRT_YN ? StepInForce(loan, s.NewDueDate) : std::nullopt;
    const long double i = PeriodRate(loan, s.UseDefaultRate, step);
    Currency scheduled = rules.paymentDueGiven ? rules.paymentDue : loan.PAYMENT;
    if (s.UseDefaultRate) {
        // On type "I" the period rate is the default rate itself (a step in force sets its own
        // payment below).
        if (type == "I") {
            scheduled = Rounded(s.PriorBalance.real() * i);
        } else if (auto level = records::LevelPayment(loan.LOANAMT, loan.DEFRATE, loan.TERM, loan.PER_PERIOD, false,
                                                      false)) {
            scheduled = Rounded(*level);
        }
    }
    if (step)
        scheduled = loan.STEPPMT[*step];

    // ---- interest due
    Currency interest;
    int payoffDays = -1;
    s.InterestDays = 0;
    if (reversal) {
        interest = Currency();
    } else if (payoff) {
        if (!incremental) {
            // The period's interest as the payoff amount due counts it.
            const amort::PeriodRule rule = LoanPeriodRule(loan, s.UseDefaultRate, step, false);
            Date from = ReceiptsRule(rule) ? s.PreviousReceiptDate : s.PreviousDueDate, to = s.NewDueDate;
            if (to < from)
                std::swap(from, to);
            interest = amort::PeriodInterest(rule, s.PriorBalance, from, to);
            if (row.DATE_DUE != row.INT_PAID_2) {
                payoffDays = vem32::DayCount(false, s.PreviousDueDate, row.INT_PAID_2);
                interest = Currency::fromReal(payoffDays * loan.RATE * loan.REM_BAL.real() / 36500.0L);
            }
        }
    } else if (type == "O") {
        interest = scheduled;
    } else if (incremental) {
        interest = Rounded(s.IncrPeriodInterest);
    } else {
        // The period's interest by the loan's period rule, the one the schedule rows charge.
        const amort::PeriodRule rule =
            LoanPeriodRule(loan, s.UseDefaultRate, step, opt.canadianFeatures && loan.CA_DRE);
        using amort::InterestRule;
        const bool receipts = ReceiptsRule(rule);
        Date from = receipts ? s.PreviousReceiptDate : s.PreviousDueDate;
        Date to = receipts ? row.DATE_REC : s.NewDueDate;
        if (!receipts && to < from)
            std::swap(from, to);
        const amort::FirstPeriod first{loan.DATE_FUND, loan.DATE_PMT_1};
        const bool loanFirst = rule.rule == InterestRule::SemiAnnual360 && row.PMT_NUM == 1 &&
                               !loan.DATE_FUND.isBlank() && !loan.DATE_PMT_1.isBlank();
        interest = amort::PeriodInterest(rule, s.PriorBalance, from, to, loanFirst ? &first : nullptr);
        if (loanFirst)
            s.InterestDays = std::max(0, amort::OddDays(rule, first));
        if (receipts) {
            s.InterestDays = SignedDays(type == "T", s.PreviousReceiptDate, row.DATE_REC);
            result.showInterestDays = true;
        }
    }

    // ---- principal due
    Currency principal = payoff ? row.OLD_BAL : Rounded(scheduled - interest);
    if (betweenReceipts && principal < Currency())
        principal = Currency();
    // The last payment, smaller than the others, owes no more principal than the balance.
    if (!payoff && !reversal && principal > s.PriorBalance && s.PriorBalance > Currency())
        principal = s.PriorBalance;

    // ---- odd-days rows and additional parts
    if (rules.oddDaysAndParts && row.PMT_NUM == 0) {
        interest = row.AMT_REC;
        principal = Currency();
        s.BorrowerFee = Currency();
        s.LateCharge = Currency();
    }
    if (rules.oddDaysAndParts && row.PMT_NUM_2 > 0) {
        if (!betweenReceipts)
            interest = Currency();
        principal = Currency();
        s.BorrowerFee = Currency();
    }

    // ---- interest beyond the scheduled payment
    // A period whose interest is more than the payment (a long first period, odd days, a raised
    // rate) adds the excess to the balance, as the schedule's rows do: the payment pays the rest
    // of the interest, the row books the whole interest and the negative principal, and nothing
    // of the excess is owed besides. The days-between-receipts types keep the excess owed.
    Currency capitalised;
    const bool regularRow = !(rules.oddDaysAndParts && (row.PMT_NUM == 0 || row.PMT_NUM_2 > 0));
    if (!reversal && !payoff && !betweenReceipts && !rules.bucketsGiven && regularRow && !row.AMT_REC.isZero() &&
        principal < Currency()) {
        capitalised = -principal;
        interest -= capitalised;
        principal = Currency();
    }

    Waterfall w;
    Currency used;
    Currency creditSpent;
    if (row.AMT_REC.isZero()) {
        // Nothing received: this period's amount (the amount due less what was already past due,
        // which it carries) goes past due.
        w.code = "DUE";
        w.remaining = -(row.AMT_DUE - (reversal ? Currency() : prior.PAST_DUE));
        row.POSTED = true;
        result.messages.push_back({BreakdownMessage::Kind::Information, MsgZeroReceived, false});
    } else if (!reversal) {
        // ---- the waterfall
        w.remaining = row.AMT_REC;
        if (prior.PAST_DUE < Currency() && row.AMT_REC < loan.PAYMENT && row.PMT_NUM_2 == 0) {
            w.code = "PAY";
            w.creditCode = true;
            creditSpent = -prior.PAST_DUE;
            w.remaining = row.AMT_REC + creditSpent;
        }
        const bool borrowerFee = opt.borrowerCollectionFee && status != 'N';
        if (opt.feesFirst) {
            if (borrowerFee)
                w.bucket(s.BorrowerFee, row.OTHER_B, "BOR", Waterfall::CodeRule::Borrower);
            w.bucket(s.LateCharge, row.LATE_FEES, "LFE", Waterfall::CodeRule::IfNone);
        }
        if (rules.bucketsGiven) {
            if (!rules.givenImpound.isZero())
                w.bucket(rules.givenImpound, row.OTHER_VAMT, "IMP", Waterfall::CodeRule::IfNone);
        } else if (!loan.DRE_IMP_MO.isZero() && row.PMT_NUM_2 == 0 && row.PMT_NUM != 0) {
            w.bucket(loan.DRE_IMP_MO, row.OTHER_VAMT, "IMP", Waterfall::CodeRule::IfNone);
        }
        if (opt.kestravin && loan.DRE_ARM_RT != 0 && row.PMT_NUM_2 == 0 && row.PMT_NUM != 0 &&
            !row.INT_PAID_2.isBlank() && row.DATE_REC - row.INT_PAID_2 < 30) {
            // Paid in time: a part of the interest goes to the impound account instead.
            const Currency bonus = Currency::fromReal(loan.DRE_ARM_RT * interest.real() / 100);
            w.bucket(bonus, row.OTHER_VAMT, "IMP", Waterfall::CodeRule::IfNone, true);
            interest -= bonus;
        }
        // Interest, then principal: what the money does not cover is owed, on top of what was
        // owed before. A payoff's principal is the whole balance, in which the owed principal of
        // earlier payments already stands.
        // Given buckets take their given amount against the amount due, and the money goes down
        // by what they took.
        auto applyDue = [&](Currency due, Currency& field, Currency& owed, Currency priorOwed, const Currency* given) {
            const Currency paid = given ? *given : w.remaining;
            const bool covered = paid >= due;
            if (covered) {
                field = given ? paid : due;
            } else if (paid > Currency()) {
                field = paid;
                owed = due - paid + priorOwed;
            } else {
                field = Currency();
                owed = priorOwed + due;
            }
            w.remaining -= given ? paid : due;
            if (!covered)
                row.LOAN_STAT = "P";
            return covered;
        };
        if (!applyDue(interest, row.INTEREST, row.INT_OWED, prior.INT_OWED,
                      rules.bucketsGiven ? &rules.givenInterest : nullptr))
            w.setCode("INT");
        if (!applyDue(principal, row.PRINCIPAL, row.PRINC_OWED, payoff ? Currency() : prior.PRINC_OWED,
                      rules.bucketsGiven ? &rules.givenPrincipal : nullptr))
            w.setCodeIfNone("PRN");
        if (payoff && prior.PRINC_OWED > Currency())
            used += prior.PRINC_OWED;
        if (!opt.feesFirst) {
            if (opt.borrowerCollectionFee)
                w.bucket(s.BorrowerFee, row.OTHER_B, "BOR", Waterfall::CodeRule::Borrower);
            w.bucket(s.LateCharge, row.LATE_FEES, "LFE", Waterfall::CodeRule::IfNone);
        }
        // Money left over.
        const std::string codeBeforeLeftOver = w.code;
        if (w.remaining > Currency()) {
            w.setCode("UNA");
            if (!prior.PAST_DUE.isZero() || payoff) {
                // What earlier payments still owe, as far as the money goes.
                auto payOwed = [&](Currency priorOwed, Currency& field, Currency& owed, const char* code) {
                    if (!(priorOwed > Currency()))
                        return;
                    const Currency paid = w.remaining >= priorOwed ? priorOwed : w.remaining;
                    field += paid;
                    owed = priorOwed - paid;
                    w.setCode(code);
                    w.remaining -= paid;
                    used += paid;
                };
                payOwed(prior.INT_OWED, row.INTEREST, row.INT_OWED, "INT");
                if (!payoff)
                    payOwed(prior.PRINC_OWED, row.PRINCIPAL, row.PRINC_OWED, "PRN");
                if (w.remaining > Currency())
                    w.setCode("UNA");
            } else if (addToPrincipal && addToPrincipal(w.remaining)) {
                Currency extra = w.remaining;
                if (opt.kestravin && !loan.DATE_FUND.isBlank() && !row.DATE_REC.isBlank()) {
                    const int m = records::KestravinPenaltyMonth(loan.DATE_FUND, row.DATE_REC);
                    if (m >= 1 && m <= 12) {
                        // Months 2 to 13 of the loan: 2 % of extra principal is a prepayment penalty.
                        s.PrepayPenalty = Currency::fromReal(extra.real() * 0.02L);
                        row.OTHER_I = s.PrepayPenalty;
                        extra -= s.PrepayPenalty;
                    }
                }
                row.PRINCIPAL += extra;
                w.remaining = Currency();
                w.setCode(" ");
            } else {
                w.setCode("PAY");
            }
        }
        // The penalty of a payoff comes out of what is left, a credit spent included.
        if (payoff && s.PrepayPenalty > Currency()) {
            const Currency penalty = s.PrepayPenalty;
            if (penalty > w.remaining) {
                if (w.remaining > Currency()) {
                    row.OTHER_I = w.remaining;
                    w.code = w.creditCode ? w.code : codeBeforeLeftOver;
                }
            } else {
                row.OTHER_I = penalty;
                row.LATE_OWED = 1;
                w.setCode("");
            }
            w.remaining -= penalty;
            if (w.remaining > Currency())
                w.setCode("UNA");
        }
        // A credit spent at the start is not money of this payment: what is left of it stays a
        // credit, what it paid is past due no more.
        w.remaining -= creditSpent;
    }

    if (!capitalised.isZero()) {
        row.INTEREST += capitalised;
        row.PRINCIPAL -= capitalised;
    }

    // ---- past due
    if (!reversal) {
        row.OTHER_OWED = -w.remaining;
        row.PAST_DUE = row.OTHER_OWED + prior.PAST_DUE - used;
        result.leftOver = w.remaining + creditSpent > Currency() ? w.remaining + creditSpent : Currency();
        result.creditSpent = creditSpent;
    } else if (status == 'N') {
        row.OTHER_OWED = -row.AMT_REC + s.NsfFee;
        w.code = "NSF";
        row.PAST_DUE = row.AMT_DUE + prior.PAST_DUE - row.AMT_REC;
    } else {
        row.OTHER_OWED = -row.AMT_REC;
        w.code = "RPA";
        const Currency short_ = row.AMT_DUE - row.AMT_REC;
        row.PAST_DUE = short_;
        if (short_ <= Currency())
            row.LATE_FEES = s.LateCharge;
        else if (short_ < s.LateCharge)
            row.LATE_FEES = s.LateCharge - short_;
    }
    row.PAST_CODE = w.code;

    // ---- closing
    if (reversal) {
        result.panel = PanelNsf;
    } else {
        result.panel = PanelEnterExcess;
        if (row.PAST_CODE == "PAY") {
            result.messages.push_back({BreakdownMessage::Kind::Warning, MsgCheckCredit, true});
            result.panel = PanelCheckCredit;
        }
        if (row.PMT_NUM == 0)
            result.panel = "Payment and servicing fee prorated to " + std::to_string(loan.ODD_DAY_N) + " Days.";
    }

    // Written as a stream with its defaults writes it (a double to six significant digits), without
    // a stream: the import breaks down every payment of a batch.
    std::string& dbg = result.diagnostic;
    dbg.reserve(320);
    dbg.append("fRecomputePPalInt - mpast_code  : ").append(row.PAST_CODE).append("\r");
    dbg.append("periodic rate   : ").append(StreamText(static_cast<double>(i))).append("\r");
    dbg.append("scheduled pmt   : ").append(Money(scheduled)).append("\r");
    dbg.append("interest due    : ").append(Money(interest)).append("\r");
    dbg.append("principal due   : ").append(Money(principal)).append("\r");
    dbg.append("remaining       : ").append(Money(w.remaining)).append("\r");
    dbg.append("used past due   : ").append(Money(used)).append("\r");
    dbg.append("credit spent    : ").append(Money(creditSpent));
    if (payoffDays >= 0)
        dbg.append("\r").append(std::to_string(s.DayBasis)).append(" nYfactor. payoff ").append(std::to_string(payoffDays));
    return result;
}

Currency PaymentTotal(const BreakdownRow& row, Currency previousPastDue)
{
    const Currency parts =
        row.INTEREST + row.PRINCIPAL + row.OTHER_I + row.OTHER_B + row.LATE_FEES + row.OTHER_VAMT;
    if (row.LOAN_STAT == "N" || row.LOAN_STAT == "R")
        return parts;
    const Currency credit =
        row.PAST_CODE == "PAY" && previousPastDue < Currency() ? -previousPastDue : Currency();
    const Currency net = credit - row.OTHER_OWED;
    const Currency leftOver = net > Currency() ? net : Currency();
    return parts + leftOver - credit;
}

} // namespace servicing
