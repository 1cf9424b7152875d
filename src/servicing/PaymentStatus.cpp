#include "servicing/PaymentStatus.h"
#include "base/Rounding.h"

#include "core/LoanRow.h"
#include "core/ServRow.h"
#include "core/Vem32.h"
#include "records/NewAccount.h"
#include "servicing/InterestRates.h"
#include "xbase/Table.h"
#include "base/Trim.h"
#include "core/Installation.h"

#include <cmath>
#include <string>

namespace servicing {

namespace {

using base::Currency;
using base::Date;

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

char Letter(std::string_view status)
{
    return status.empty() ? ' ' : status.front();
}

std::string StatusText(char c)
{
    return c == ' ' ? std::string() : std::string(1, c);
}

// The serial day of a date, a blank date being day zero of the serial count.
std::int32_t SerialDay(Date d)
{
    return d.isBlank() ? 0 : d.serial();
}

bool TakesBorrowerFee(char status, const StatusContext& context)
{
    return context.borrowerCollectionFee == 'B' && status != 'N' && status != 'R';
}

// Whether the status step takes up the NSF fee, and the late charge with the default rate.
bool NsfFeeStep(const PaymentWindowState& s)
{
    return !s.NsfFeeAsked;
}

bool LateFeeStep(const PaymentWindowState& s, char status)
{
    return !s.LateFeeAsked && !(status == 'R' && !s.PriorRow.LATE_FEES.isZero());
}

bool IsLate(char status, const PaymentRow& row, const StatusLoan& loan)
{
    return status != 'N' && PaymentIsLate(Date::today(), row.DATE_DUE, loan.GRACE_DAYS);
}

bool DefaultRateOffered(const PaymentRow& row, const StatusLoan& loan)
{
    return DefaultRateApplies(loan.DEFRATE, loan.DEFRDAYS, SerialDay(row.DATE_REC) - SerialDay(row.INT_PAID_2));
}

} // namespace

Currency NsfFeeFromText(const std::optional<std::string>& text)
{
    if (!text)
        return {};
    try {
        return Currency::parse(*text);
    } catch (const std::exception&) {
        return {};
    }
}

StatusQuestions PaymentStatusQuestions(const PaymentWindowState& s, const PaymentRow& row, const StatusLoan& loan,
                                       const StatusContext& context)
{
    StatusQuestions q;
    if (!s.AddingPayment)
        return q;
    const char status = Letter(row.LOAN_STAT);
    q.nsfFee = NsfFeeStep(s) && status == 'N';
    if (LateFeeStep(s, status) && IsLate(status, row, loan)) {
        q.lateFee = true;
        q.defaultRate = DefaultRateOffered(row, loan);
    }
    if (loan.STEPRT_YN && context.debug)
        q.notices.push_back({Notice::Kind::Information, "1 Step Rate int_paid_2: " + s.NewDueDate.toMdy()});
    if (!loan.BALLON_DAY.isBlank() && s.NewDueDate > loan.BALLON_DAY)
        q.notices.push_back({Notice::Kind::Information, MsgMaturityPassed});
    if (status == 'Y') {
        if (IsIncrementalLoan(loan, context))
            q.notices.push_back({Notice::Kind::Information, MsgIncrementalPayoff});
        q.penalty = loan.penalty.PPP_USED;
    }
    return q;
}

PaymentRow PaymentRowOf(const core::ServRow& t)
{
    PaymentRow r;
    r.LOAN_STAT = t.LOAN_STAT;
    r.PMT_NUM = t.PMT_NUM;
    r.PMT_NUM_2 = t.PMT_NUM_2;
    r.DATE_DUE = t.DATE_DUE;
    r.NEXT_DUE = t.NEXT_DUE;
    r.INT_PAID_2 = t.INT_PAID_2;
    r.DATE_REC = t.DATE_REC;
    r.AMT_DUE = t.AMT_DUE;
    r.AMT_REC = t.AMT_REC;
    r.OLD_BAL = t.OLD_BAL;
    r.NEW_BAL = t.NEW_BAL;
    r.INTEREST = t.INTEREST;
    r.PRINCIPAL = t.PRINCIPAL;
    r.LATE_FEES = t.LATE_FEES;
    r.OTHER_B = t.OTHER_B;
    r.OTHER_I = t.OTHER_I;
    r.OTHER_VAMT = t.OTHER_VAMT;
    r.OTHER_OWED = t.OTHER_OWED;
    r.OTHER_V = t.OTHER_V;
    r.LATE_OWED = t.LATE_OWED;
    r.PRIN_OWED = t.PRIN_OWED;
    r.PAST_CODE = t.PAST_CODE;
    r.COMMENTS = t.COMMENTS;
    r.POSTED = t.POSTED;
    return r;
}

PaymentRow ReadPaymentRow(const xbase::Table& t)
{
    return PaymentRowOf(core::ReadServRow(t));
}

void WritePaymentRow(xbase::Table& t, const PaymentRow& b, const PaymentRow& a)
{
    auto text = [&](const char* f, const std::string& x, const std::string& y) {
        if (x != y)
            t.setString(f, y);
    };
    auto whole = [&](const char* f, int x, int y) {
        if (x != y)
            t.setInteger(f, y);
    };
    auto date = [&](const char* f, Date x, Date y) {
        if (x != y)
            t.setDate(f, y);
    };
    auto money = [&](const char* f, Currency x, Currency y) {
        if (x != y)
            t.setCurrency(f, y);
    };
    text("LOAN_STAT", b.LOAN_STAT, a.LOAN_STAT);
    whole("PMT_NUM", b.PMT_NUM, a.PMT_NUM);
    whole("PMT_NUM_2", b.PMT_NUM_2, a.PMT_NUM_2);
    date("DATE_DUE", b.DATE_DUE, a.DATE_DUE);
    date("NEXT_DUE", b.NEXT_DUE, a.NEXT_DUE);
    date("INT_PAID_2", b.INT_PAID_2, a.INT_PAID_2);
    date("DATE_REC", b.DATE_REC, a.DATE_REC);
    money("AMT_DUE", b.AMT_DUE, a.AMT_DUE);
    money("AMT_REC", b.AMT_REC, a.AMT_REC);
    money("OLD_BAL", b.OLD_BAL, a.OLD_BAL);
    money("NEW_BAL", b.NEW_BAL, a.NEW_BAL);
    money("INTEREST", b.INTEREST, a.INTEREST);
    money("PRINCIPAL", b.PRINCIPAL, a.PRINCIPAL);
    money("LATE_FEES", b.LATE_FEES, a.LATE_FEES);
    money("OTHER_B", b.OTHER_B, a.OTHER_B);
    money("OTHER_I", b.OTHER_I, a.OTHER_I);
    money("OTHER_VAMT", b.OTHER_VAMT, a.OTHER_VAMT);
    money("OTHER_OWED", b.OTHER_OWED, a.OTHER_OWED);
    text("OTHER_V", b.OTHER_V, a.OTHER_V);
    whole("LATE_OWED", b.LATE_OWED, a.LATE_OWED);
    whole("PRIN_OWED", b.PRIN_OWED, a.PRIN_OWED);
    text("PAST_CODE", b.PAST_CODE, a.PAST_CODE);
    text("COMMENTS", b.COMMENTS, a.COMMENTS);
    if (b.POSTED != a.POSTED)
        t.setBoolean("POSTED", a.POSTED);
}

StatusLoan StatusLoanOf(const core::LoanRow& t)
{
    StatusLoan l;
    l.ACCOUNT = t.ACCOUNT;
    l.LOAN_STAT = t.LOAN_STAT;
    l.TYPE_LOAN = t.TYPE_LOAN;
    l.PIPESTAT = t.PIPESTAT;
    l.PER_PERIOD = t.PER_PERIOD;
    l.GRACE_DAYS = t.GRACE_DAYS;
    l.LATE_CHRG = t.LATE_CHRG;
    l.LATE_CHRGM = t.LATE_CHRGM;
    l.DEFRATE = t.DEFRATE;
    l.DEFRDAYS = t.DEFRDAYS;
    l.INCR_LOAN = t.INCR_LOAN;
    l.PAYMENT = t.PAYMENT;
    l.STEPRT_YN = t.STEPRT_YN;
    l.STEPDATE = t.STEPDATE;
    l.STEPPMT = t.STEPPMT;
    l.STEPRATE = t.STEPRATE;
    l.TERM = t.TERM;
    l.LOANAMT = t.LOANAMT;
    l.REM_BAL = t.REM_BAL;
    l.RATE = t.RATE;
    l.BALLON_DAY = t.BALLON_DAY;
    l.BALLON_AMT = t.BALLON_AMT;
    l.ODD_DAYS = t.ODD_DAYS;
    l.DATE_FUND = t.DATE_FUND;
    l.penalty = records::PenaltyLoanOf(t);
    return l;
}

StatusLoan StatusLoanFromRow(const xbase::Table& t)
{
    return StatusLoanOf(core::ReadLoanRow(t));
}

bool IsIncrementalLoan(const StatusLoan& loan, const StatusContext& context)
{
    return loan.INCR_LOAN && context.incrementalOnLoanAmount != 'Y';
}

bool PaymentIsLate(Date today, Date dateDue, int graceDays)
{
    return today - dateDue > graceDays;
}

void EnterPaymentStatus(PaymentWindowState& s, PaymentRow& row, const StatusLoan& loan, bool rowInProgress)
{
    char status = Letter(row.LOAN_STAT.empty() ? loan.LOAN_STAT : row.LOAN_STAT);
    // After a reversal the next entry defaults to its repay, after a repay to a current payment.
    if (status == 'R')
        status = 'C';
    else if (status == 'N')
        status = 'R';
    if (loan.TYPE_LOAN == "S")
        status = 'Y';
    s.PaymentStatus = status;
    if (rowInProgress)
        row.LOAN_STAT = StatusText(status);
    s.NsfFeeAsked = false;
    s.LateFeeAsked = false;
}

std::optional<Currency> DefaultRatePayment(const StatusLoan& loan)
{
    const long double months = vem32::MonthsPerPeriod(loan.PER_PERIOD).real();
    const long double perYear = vem32::PeriodsPerYear(loan.PER_PERIOD).real();
    long double payment = 0;
    if (loan.TYPE_LOAN == "I" || loan.TYPE_LOAN == "H" || loan.TYPE_LOAN == "6") {
        if (months == 0)
            return std::nullopt;
        payment = static_cast<long double>(loan.DEFRATE) / 1200 * loan.REM_BAL.real() * months;
    } else {
        if (months == 0 || perYear == 0)
            return std::nullopt;
        const long double i = static_cast<long double>(loan.DEFRATE) / (100 * perYear);
        const long double n = loan.TERM / months;
        if (n <= 0)
            return std::nullopt;
        payment = i == 0 ? loan.LOANAMT.real() / n : loan.LOANAMT.real() * i / (1 - std::pow(1 + i, -n));
    }
    return base::Cents(payment);
}

Currency PayoffInterest(const PaymentWindowState& s, const StatusLoan& loan, const StatusContext& context)
{
    if (IsIncrementalLoan(loan, context))
        return {};
    const std::optional<int> step = loan.STEPRT_YN ? StepInForce(loan, s.NewDueDate) : std::nullopt;
    // The period's interest as the breakdown charges it, by the loan's period rule.
    const amort::PeriodRule rule = LoanPeriodRule(loan, s.UseDefaultRate, step, false);
    const bool receipts = ReceiptsRule(rule);
    Date from = receipts ? s.PreviousReceiptDate : s.PreviousDueDate, to = s.NewDueDate;
    if (to < from)
        std::swap(from, to);
    return amort::PeriodInterest(rule, s.PriorBalance, from, to);
}

Currency PayoffAmountDue(const PaymentWindowState& s, const PaymentRow& row, const StatusLoan& loan,
                         const StatusContext& context)
{
    Currency due = PayoffInterest(s, loan, context) + s.PriorBalance + s.PriorRow.INT_OWED + s.LateCharge +
                   row.OTHER_VAMT + s.PrepayPenalty;
    if (TakesBorrowerFee(s.PaymentStatus, context))
        due += s.BorrowerFee;
    return due;
}

StatusStepResult ApplyPaymentStatus(PaymentWindowState& s, PaymentRow& row, const StatusLoan& loan,
                                    const StatusContext& context, const StatusAnswers& answers)
{
    StatusStepResult result;
    if (!s.AddingPayment)
        return result;
    s.PaymentStatus = Letter(row.LOAN_STAT);
    const char status = s.PaymentStatus;
    const PriorRowValues& prior = s.PriorRow;
    const bool kestravin = core::IsInstallation(context.companyAccount, "KESTRAVIN");

    // The NSF fee.
    if (NsfFeeStep(s)) {
        s.LateCharge = {};
        s.NsfFee = {};
        if (status == 'N') {
            s.NsfFee = answers.nsfFee;
            s.NsfFeeAsked = true;
        }
    }

    // The late charge and the default rate; a repay whose reversal carried a late fee has one.
    if (LateFeeStep(s, status)) {
        s.UseDefaultRate = false;
        if (IsLate(status, row, loan)) {
            if (answers.chargeLateFee) {
                s.LateCharge = loan.LATE_CHRG;
                if (kestravin && loan.LATE_CHRGM > s.LateCharge)
                    s.LateCharge = loan.LATE_CHRGM;
            }
            if (DefaultRateOffered(row, loan))
                s.UseDefaultRate = answers.useDefaultRate;
            s.LateFeeAsked = true;
        }
    }

    // The scheduled payment: an incremental loan keeps the period interest of its fundings.
    if (!IsIncrementalLoan(loan, context))
        s.PeriodPayment = loan.PAYMENT;
    if (loan.STEPRT_YN)
        if (const auto step = StepInForce(loan, s.NewDueDate))
            s.PeriodPayment = loan.STEPPMT[*step];
    if (s.UseDefaultRate)
        if (const auto payment = DefaultRatePayment(loan))
            s.PeriodPayment = *payment;
    s.PeriodPayment += prior.PAST_DUE + s.LateCharge;
    if (TakesBorrowerFee(status, context))
        s.PeriodPayment += s.BorrowerFee;
    s.PeriodPayment += row.OTHER_VAMT;

    switch (status) {
    case 'Y':
        s.PrepayPenalty = {};
        if (loan.penalty.PPP_USED && answers.calculatePenalty)
            s.PrepayPenalty = base::Cents(records::PrepaymentPenalty(loan.penalty, row.DATE_REC, context.companyAccount));
        row.PMT_NUM = prior.PMT_NUM + 1;
        row.DATE_DUE = s.NewDueDate;
        row.NEXT_DUE = {};
        row.AMT_DUE = row.AMT_REC = PayoffAmountDue(s, row, loan, context);
        row.COMMENTS = "Payoff Of Loan";
        row.POSTED = false;
        break;
    case 'R':
        // The newest row is the reversal: its amounts are the reversed payment's, negated.
        row.COMMENTS = s.LateCharge.isZero() ? "Repay NSF" : "Repay NSF Plus Late Fee";
        row.PMT_NUM = prior.PMT_NUM;
        row.DATE_DUE = s.PreviousDueDate;
        row.NEXT_DUE = s.NewNextDue;
        row.AMT_DUE = row.AMT_REC = s.LateCharge + prior.PAST_DUE;
        row.INTEREST = -prior.INTEREST;
        row.PRINCIPAL = -prior.PRINCIPAL;
        row.LATE_FEES = -prior.LATE_FEES + s.LateCharge;
        row.OTHER_I = -prior.OTHER_I;
        row.OTHER_B = -prior.OTHER_B + prior.AMT_DUE;  // the NSF fee goes to the broker
        row.OTHER_VAMT = -prior.OTHER_VAMT;
        row.POSTED = false;
        break;
    case 'N':
        row.PMT_NUM = prior.PMT_NUM;
        row.DATE_DUE = s.PreviousDueDate;
        row.NEXT_DUE = s.NewDueDate;
        row.AMT_DUE = s.NsfFee;
        row.AMT_REC = -prior.AMT_REC;
        row.COMMENTS = "NSF Adjustment";
        row.INTEREST = -prior.INTEREST;
        row.PRINCIPAL = -prior.PRINCIPAL;
        row.LATE_FEES = -prior.LATE_FEES;
        row.OTHER_B = -prior.OTHER_B;
        row.OTHER_I = -prior.OTHER_I;
        row.OTHER_VAMT = -prior.OTHER_VAMT;
        row.POSTED = true;  // a reversal is never distributed
        break;
    default:
        row.PMT_NUM = prior.PMT_NUM + 1;
        row.OLD_BAL = s.PriorBalance;
        row.AMT_DUE = row.AMT_REC = s.PeriodPayment;
        row.DATE_DUE = s.NewDueDate;
        row.NEXT_DUE = s.NewNextDue;
        if (StartsWith(prior.COMMENTS, "R:"))
            row.COMMENTS = prior.COMMENTS;
        row.POSTED = false;
        break;
    }
    row.INT_PAID_2 = row.DATE_DUE;

    if (loan.TYPE_LOAN == "S") {
        s.PeriodPayment = loan.BALLON_AMT + s.LateCharge + s.PrepayPenalty;
        row.PMT_NUM = prior.PMT_NUM + 1;
        row.DATE_DUE = s.NewDueDate;
        row.NEXT_DUE = {};
        row.AMT_DUE = row.AMT_REC = s.PeriodPayment;
        row.COMMENTS = "Payoff Of Loan";
        row.POSTED = false;
        row.PRINCIPAL = loan.LOANAMT;
        row.INTEREST = loan.BALLON_AMT - loan.LOANAMT;
        row.LATE_FEES = s.LateCharge;
        row.OTHER_I = s.PrepayPenalty;
        row.LATE_OWED = 1;  // prepayment penalty
        row.NEW_BAL = {};
        result.focusNewBalance = true;
    }
    return result;
}

PaymentNumberStep ApplyPaymentNumber(PaymentWindowState& s, PaymentRow& row, const StatusLoan& loan)
{
    const PriorRowValues& prior = s.PriorRow;
    PaymentNumberStep step;
    if (row.PMT_NUM == 0) {
        const std::string& t = loan.TYPE_LOAN;
        if (t == "U" || t == "W" || t == "T" || t == "Y" || t == "X") {
            step.result = PaymentNumberResult::Refused;
            step.notices.push_back({Notice::Kind::Warning, MsgNoZeroPayment});
            return step;
        }
        if (loan.PIPESTAT == "D") {
            row.NEXT_DUE = row.DATE_DUE;
        } else {
            row.DATE_DUE = vem32::SameDayPrevMonth(row.DATE_DUE);
            row.NEXT_DUE = vem32::SameDayPrevMonth(row.NEXT_DUE);
            row.INT_PAID_2 = row.DATE_DUE;
            s.NewDueDate = row.DATE_DUE;
        }
        row.AMT_DUE = row.AMT_REC = loan.ODD_DAYS;
        row.COMMENTS = "P:Odd Days Interest";
        step.result = PaymentNumberResult::OddDays;
        step.askFeeOnInitialPayment = true;
        return step;
    }
    if (row.PMT_NUM != prior.PMT_NUM)
        return step;
    const int next = prior.PMT_NUM_2 + 1;
    row.PMT_NUM_2 = next >= 2 ? next : 2;
    if (row.LOAN_STAT != "R")
        row.NEXT_DUE = row.DATE_DUE;
    row.DATE_DUE = s.PreviousDueDate;
    row.INT_PAID_2 = row.DATE_DUE;
    const char status = s.PaymentStatus;
    if (status != 'N' && status != 'R') {
        // A part carries no impound.
        row.OTHER_VAMT = {};
        row.OTHER_V.clear();
    }
    if (status == 'C' || status == 'P')
        row.AMT_DUE = row.AMT_REC = prior.PAST_DUE;
    step.result = PaymentNumberResult::AdditionalPart;
    return step;
}

RecalcResult RecalcAmountDue(PaymentWindowState& s, PaymentRow& row, const StatusLoan& loan,
                             const StatusContext& context, bool adding)
{
    RecalcResult r;
    if (row.PMT_NUM == 0)
        return r;
    if (!row.INT_PAID_2.isBlank() && row.INT_PAID_2 == loan.DATE_FUND) {
        r.notices.push_back({Notice::Kind::Warning, MsgPaidToOnFundingDate});
        r.focusBack = true;
    }
    // A cleared date gives no interest period to count.
    if (!row.INT_PAID_2.isBlank() && row.INT_PAID_2 != row.DATE_DUE && s.PaymentStatus == 'P' && !row.POSTED) {
        const int days = vem32::DayCount(true, s.PreviousDueDate, row.INT_PAID_2);
        if (context.debug)
            r.notices.push_back({Notice::Kind::Information, "recalcAmtDue (payoff) : " + std::to_string(days)});
        const long double interest =
            static_cast<long double>(days) * loan.RATE * loan.REM_BAL.real() / (s.DayBasis ? s.DayBasis : 36000);
        row.AMT_DUE = row.AMT_REC =
            base::Cents(base::Four(interest) + s.PriorBalance + s.PriorRow.PAST_DUE + s.LateCharge);
    }
    const std::string& st = row.LOAN_STAT;
    if (adding && IsIncrementalLoan(loan, context) && row.PMT_NUM_2 == 0 && st != "N" && st != "R" && st != "Y")
        r.rerunIncremental = true;
    return r;
}

void IncrementalAmountDue(PaymentWindowState& s, PaymentRow& row, const StatusContext& context)
{
    s.PeriodPayment += s.PriorRow.PAST_DUE + s.LateCharge;
    if (TakesBorrowerFee(s.PaymentStatus, context))
        s.PeriodPayment += s.BorrowerFee;
    row.AMT_DUE = row.AMT_REC = s.PeriodPayment;
    row.DATE_DUE = row.INT_PAID_2;
}

bool OffersLateFeeToBroker(std::string_view companyAccount, const PaymentRow& row, const StatusLoan& loan)
{
    return core::IsInstallation(companyAccount, "TSL") && !row.POSTED && row.LATE_FEES > Currency() &&
           loan.PIPESTAT == "D";
}

} // namespace servicing
