/*
 * Splits a borrower's payment among the shares of a loan and accounts for each cent of it.
 * BorrowerFiguresOf settles the amounts to be split; SplitToInvestors works out a fraction and the
 * fees for each share, builds the check entries and has AllocateEntryParts bring them to cents.
 * DistributionRemainder then compares the entries with the money received, RemainderNoticeOf words
 * a difference and SettleOddCents books it on one entry. The comment tests and the rule flags
 * choose between variants of the split along the way.
 */
#include "servicing/PaymentDistribution.h"
#include "base/Rounding.h"

#include "base/Format.h"
#include "core/Vem32.h"
#include "core/Installation.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace servicing {

using base::Currency;

namespace {

std::string Upper(std::string s)
{
    // The cast to unsigned char matters, because toupper is undefined for the negative values a
    // plain char can hold.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool OneOf(const std::string& s, std::initializer_list<const char*> values)
{
    for (const char* v : values)
        if (s == v)
            return true;
    return false;
}

using base::Cents;

// Amounts made here may be finer than a cent. Rounding waits until AllocateEntryParts can see all
// the entries together.
Currency Money(long double x)
{
    return Currency::fromReal(x);
}

long double MonthsPer(const DistLoan& loan)
{
    return vem32::MonthsPerPeriod(loan.fee.PER_PERIOD).real();
}

// The days of the loan's period that a full share earns (D8.2).
int LoanDays(const DistPayment& payment, const DistLoan& loan, const DistContext& context)
{
    const FeeLoan& l = loan.fee;
    const std::string& type = l.TYPE_LOAN;
    int days;
    // Types that do not count actual days earn 30 days a month: a period of 3 months gives 90 and
    // half a month gives 15.
    if (!ActualDayType(type))
        days = static_cast<int>(30.0L * MonthsPer(loan));
    else if (type == "Y" || type == "X")
        days = context.InterestDays;
    else
        days = vem32::DayCount(false, context.period.start, l.INT_PAID_2);
    const bool febDue = vem32::MonthOfDate(payment.DATE_DUE) == 2;
    const bool febFund = vem32::MonthOfDate(l.DATE_FUND) == 2;
    // A first period shorter than a month replaces the normal count by the days since funding. The
    // limit drops to 28 when either date lies in February: funded February 1 and due March 1 in an
    // ordinary year spans 28 days and keeps the normal count, while funded April 10 and due May 1
    // spans 21 and is recounted.
    if (l.PIPESTAT != "D") {
        const int span = payment.DATE_DUE - l.DATE_FUND;
        if (((febDue || febFund) && span < 28) || (!febDue && !febFund && span < 30))
            days = vem32::DayCount(true, l.DATE_FUND, payment.DATE_DUE);
    } else {
        // For status "D" the span runs to NEXT_DUE, and a February date rules the recount out
        // altogether. The initial payment then overrides either result with the days up to
        // INT_PAID_2.
        const bool febNext = vem32::MonthOfDate(payment.NEXT_DUE) == 2;
        if (payment.NEXT_DUE - l.DATE_FUND < 30 && !febNext && !febFund)
            days = vem32::DayCount(true, l.DATE_FUND, payment.NEXT_DUE.addDays(1));
        if (payment.PMT_NUM == 0)
            days = vem32::DayCount(true, l.DATE_FUND, payment.INT_PAID_2);
    }
    if (l.PER_PERIOD == "Bi Monthly")
        days = std::min(days, 15);
    return days;
}

} // namespace

// Under these rules SplitToInvestors takes none of its repayment, incremental, type-day or
// installation branches. A withdrawn share still gets its part of the balance, and the
// differential is figured from the old balance.
DistRules ImportDistRules()
{
    DistRules r;
    r.ask = false;
    r.review = false;
    r.repayForms = false;
    r.incremental = false;
    r.typeDays = false;
    r.balanceOfWithdrawn = true;
    r.noteSaleAccrual = false;
    r.companyRules = false;
    r.differentialByBalance = true;
    return r;
}

// Nine characters are compared, so longer comments such as "Repay NSF Plus Late Fee" match as
// well. A shorter comment is simply compared whole and fails.
bool RepayTestUpper(const std::string& comments)
{
    return Upper(comments.substr(0, 9)) == "REPAY NSF";
}

// Case counts here: "REPAY NSF" passes RepayTestUpper but not this test.
bool RepayTestAsTyped(const std::string& comments)
{
    return comments.substr(0, 9) == "Repay NSF";
}

bool NsfAdjustmentTest(const std::string& comments)
{
    return Upper(comments.substr(0, 9)) == "NSF ADJUS";
}

// 'Y' switches the incremental split off; 'U' leaves it on and makes SplitToInvestors add a part
// of the unused-line interest.
bool IncrementalRules(const DistLoan& loan, const DistContext& context)
{
    return context.rules.incremental && loan.fee.INCR_LOAN && context.incrementalOnLoanAmount != 'Y';
}

BorrowerFigures BorrowerFiguresOf(const DistPayment& payment, const DistLoan& loan, const DistContext& context)
{
    BorrowerFigures f;
    f.V = payment.INTEREST;
    f.S = payment.PRINCIPAL;
    f.B = payment.NEW_BAL;
    f.Q = payment.NEW_BAL;
    f.R = payment.PRINCIPAL;
    // After a note sale the principal is whatever the receipt leaves once interest, late fees and
    // other charges are taken out. With 1,000 received, 600 interest and 50 other charges, 350 is
    // principal, and a NOTESEL_R of 10,000 falls to 9,650, which replaces the posted balance.
    if (loan.NOTESEL_D && payment.PMT_NUM != 0 && context.noteSaleRecalc) {
        f.R = payment.AMT_REC - payment.INTEREST - payment.LATE_FEES - payment.OTHER_B - payment.OTHER_I;
        if (payment.OTHER_OWED < Currency())
            f.caption = "PAYBACK WENT TO PRINCIPAL - Check if Interest or Late Fees Need Adjustment.";
        f.Q = loan.NOTESEL_R - f.R;
        f.S = f.R;
        f.B = f.Q;
    }
    // This has to follow the note-sale step, which would otherwise fill S again. The balances stay
    // as they are.
    if (context.rules.repayForms && RepayTestUpper(payment.COMMENTS)) {
        f.V = {};
        f.S = {};
    }
    return f;
}

// Each part of the payment split among its entries to cents so that the entries of a part add up
// to the cents of the part (largest remainder, ties to the larger share, then to the lower
// investor number); each entry's check is then the sum of its own parts. The late charge, the
// penalty, the advance and the borrower's fee are one amount split twice, between the investors'
// parts and what the servicer keeps (OTHER_FEES): the kept part gets what the investors' cents
// leave of that amount's cents, so the two add up to it.
static void AllocateEntryParts(std::vector<CheckEntry>& entries)
{
    // Sorting positions instead of entries gives the tie rule its investor order while the entries
    // keep their own.
    std::vector<std::size_t> order(entries.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return entries[a].INV_NUM < entries[b].INV_NUM; });
    Currency charges;  // the late charge, penalty, advance and borrower's fee, as held
    // Summed before the loop below overwrites these parts with their cents.
    for (const CheckEntry& e : entries)
        charges += e.LATE_FEE + e.INV_PPP + e.ADVANCE + e.OTHER_FEES;
    Currency chargesLeft = base::Cents(charges);
    std::vector<Currency> shares;
    shares.reserve(order.size());
    // OTHER_FEES must stay behind LATE_FEE, INV_PPP and ADVANCE, since it takes what they leave. A
    // late charge of 10.00 held as 3.3333 and 3.3333 for two investors and 3.3334 kept gives them
    // 3.34 and 3.33, and the kept part 3.33.
    for (Currency CheckEntry::*part : {&CheckEntry::INTEREST, &CheckEntry::PRINCIPAL, &CheckEntry::LATE_FEE,
                                       &CheckEntry::INV_PPP, &CheckEntry::ADVANCE, &CheckEntry::SRVC_FEE,
                                       &CheckEntry::SVCDIF_FEE, &CheckEntry::OTHER_FEES, &CheckEntry::US_ACRI}) {
        shares.clear();
        for (std::size_t i : order)
            shares.push_back(entries[i].*part);
        const bool kept = part == &CheckEntry::OTHER_FEES;
        const std::vector<Currency> cents =
            kept ? base::LargestRemainderCents(shares, chargesLeft) : base::LargestRemainderCents(shares);
        for (std::size_t k = 0; k < order.size(); ++k) {
            entries[order[k]].*part = cents[k];
            if (part == &CheckEntry::LATE_FEE || part == &CheckEntry::INV_PPP || part == &CheckEntry::ADVANCE)
                chargesLeft -= cents[k];
        }
    }
    // Rebuilt from the rounded parts, so a check cannot differ by a cent from its own lines.
    // OTHER_FEES is left out because the servicer keeps it.
    for (CheckEntry& e : entries)
        e.TOTAL_CHK = e.PRINCIPAL + e.INTEREST + e.LATE_FEE + e.INV_PPP + e.ADVANCE - e.SRVC_FEE - e.SVCDIF_FEE;
}

InvestorSplit SplitToInvestors(const DistPayment& payment, const DistLoan& loan, std::vector<DistShare> shares,
                               const BorrowerFigures& figures, const DistContext& context)
{
    InvestorSplit out;
    const FeeLoan& l = loan.fee;
    const std::string& type = l.TYPE_LOAN;
    const bool incremental = IncrementalRules(loan, context);
    const DistRules& rules = context.rules;
    const bool asTypedRepay = rules.repayForms && RepayTestAsTyped(payment.COMMENTS);
    const bool zirke = rules.companyRules && core::IsInstallation(context.companyAccount, "ZIRKE");
    const long double periodDays = 30.0L * MonthsPer(loan);
    FeePayment feePayment;
    feePayment.INT_PAID_2 = payment.INT_PAID_2;
    feePayment.DATE_REC = payment.DATE_REC;
    feePayment.PMT_NUM = payment.PMT_NUM;
    feePayment.PMT_NUM_2 = payment.PMT_NUM_2;
    feePayment.INTEREST = payment.INTEREST;
    feePayment.INT_OWED = payment.INT_OWED;
    feePayment.OLD_BAL = payment.OLD_BAL;
    const bool typedFee = payment.SRVC_FEE != payment.SRVC_OWED;
    const Currency zero;

    for (DistShare& s : shares) {
        const FeeShare& sh = s.fee;
        const int held = InvestorDaysInPeriod(sh, l, payment.PMT_NUM, context.paymentStatus, context.period.start,
                                              context.period.end, context.options);
        long double d = held;
        long double L = LoanDays(payment, loan, context);
        // Days held beyond the loan's days earn nothing more. On the initial payment both counts
        // are made equal, so the ratio d / L cannot reduce a share.
        if (payment.PMT_NUM != 0)
            d = std::min(d, L);
        else
            L = d;
        // When an incremental loan's payment carries principal, a share that came in by the
        // receipt date counts for the whole period.
        if (incremental && !payment.PRINCIPAL.isZero() && !(sh.DATE_IN > payment.DATE_REC))
            d = L;
        long double f = 0;
        // An interest-only payment on an incremental loan is split by the interest each share
        // earned. 50,000 at 12 % for 30 days earns 500; against a period interest of 2,000 the
        // fraction is 0.25.
        if (incremental && payment.PRINCIPAL.isZero() && payment.PMT_NUM != 0) {
            const long double amt = sh.AMT_INVEST.real();
            const long double ipi = context.IncrPeriodInterest.real();
            if (d > 0) {
                long double I;
                const bool full = d >= periodDays;
                if (!full)
                    I = amt * d * l.RATE / (type == "H" ? 36500.0L : 36000.0L);
                else if (type == "H")
                    I = amt * d * l.RATE / 36500.0L;
                else
                    I = amt * periodDays * l.RATE / 36000.0L;
                f = ipi != 0 ? I / ipi : 0;
                // The share also takes its fraction of the unused-line interest: with 400 of it,
                // the example becomes (500 + 0.25 * 400) / 2,000 = 0.30.
                if (full && context.incrementalOnLoanAmount == 'U' && ipi != 0)
                    f = (I + f * context.IncrUnusedLineInterest.real()) / ipi;
            }
        } else if (incremental) {
            // With principal in the payment, or on the initial one, the funded balance is the base
            // instead, and the result is flagged for the caller.
            const long double funded = context.IncrFundedBalance.real();
            f = funded != 0 && L != 0 ? sh.AMT_INVEST.real() / funded * d / L : 0;
            out.zeroPaymentWarning = true;
        } else {
            if (rules.typeDays && (type == "U" || type == "W"))
                d = L;
            // The ordinary split is ownership times time: 25,000 of a 100,000 loan held for 15 of
            // 30 days gives 0.25 * 0.5 = 0.125. A share without days keeps its bare ownership here
            // but gets no entry, because of the d > 0 test further down.
            const long double own = l.LOANAMT.isZero() ? 0 : sh.AMT_INVEST.real() / l.LOANAMT.real();
            f = d != 0 && L != 0 ? own * std::min(d / L, 1.0L) : own;
        }
        const Currency i = Money(figures.V.real() * f);
        Currency p = Money(figures.S.real() * f);
        if (incremental && payment.PRINCIPAL.isZero())
            p = {};
        Currency balance;
        // The balance follows PRCT_SHARE and not f, since a short holding time lowers what a share
        // earns but not what it owns.
        if (rules.balanceOfWithdrawn || !(!sh.DATE_OUT.isBlank() && sh.DATE_OUT < context.period.end))
            balance = Cents(s.PRCT_SHARE * figures.B.real());
        if (incremental)
            balance = sh.AMT_INVEST - p;
        const Currency accrual = rules.noteSaleAccrual ? Money(payment.NOTESEL_AC.real() * f) : zero;
        const Currency l0 = Money(payment.LATE_FEES.real() * f);
        Currency o0 = Money(payment.OTHER_I.real() * f);
        Currency pp, bp, a;
        // With LATE_OWED at 1 the OTHER_I part is divided by the INV_PPP percentage: of 200 at 60
        // %, 120 goes to the investor and 80 is kept. Otherwise all of it is the investor's
        // advance.
        if (payment.LATE_OWED == 1) {
            pp = zirke ? (l.RATE != 0 ? Money(o0.real() * (l.RATE - 1) / l.RATE) : zero)
                       : Money(o0.real() * s.INV_PPP / 100.0L);
            bp = o0 - pp;
            o0 = pp;
        } else {
            a = o0;
        }
        // The investor's part of the late charge is INV_LATE percent of it. The installation rule
        // keeps one point of the rate instead: at 10 % the investor gets nine tenths. The test for
        // a zero rate prevents a division by zero.
        const Currency il = zirke ? (l.RATE != 0 ? Money(l0.real() * (l.RATE - 1) / l.RATE) : zero)
                                  : Money(l0.real() * s.INV_LATE / 100.0L);
        Currency latePaid = il;
        // A repayment passes no late fee on to the investor unless the comment's first 23
        // characters say that it includes one.
        if (asTypedRepay)
            latePaid = payment.COMMENTS.substr(0, 23) == "Repay NSF Plus Late Fee" ? il + o0 : zero;
        const Currency ob = Money(payment.OTHER_B.real() * f);
        Currency bl = l0 - il;
        if (asTypedRepay && context.bouncedHadLateFees)
            bl = {};
        if (asTypedRepay)
            bp = o0 - pp;
        const Currency other = ob + bl + bp;

        // The fee the payment charges, split as the fee step summed it.
        Currency sf, df;
        // A share with no days in the period pays no fee from this step, and an initial payment is
        // charged a computed fee just when FeeOnInitialPayment is set.
        if (payment.SRVC_FEE > zero && held > 0) {
            if (typedFee) {
                // A fee typed over replaces the computed fee and its differential alike.
                sf = Money(payment.SRVC_FEE.real() * f);
            } else if (payment.PMT_NUM != 0 || context.FeeOnInitialPayment) {
                const ShareFee fee = ShareServicingFee(sh, l, feePayment, context.period, held, context.options);
                sf = fee.fee;
                df = fee.differential;
            }
            if (OneOf(type, {"T", "Y", "X"}) && payment.PMT_NUM_2 > 0)
                df = {};
        }
        // Replaces whatever differential the step above left. Half of a loan with an old balance
        // of 90,000, at a differential of 0.5 for 30 days, gives 45,000 * 0.5 / 36,000 * 30 =
        // 18.75.
        if (rules.differentialByBalance && !l.LOANAMT.isZero())
            df = Cents(sh.AMT_INVEST.real() / l.LOANAMT.real() * payment.OLD_BAL.real() * sh.SRVC_DIFF / 36000.0L *
                       d);
        const Currency net = p + i + latePaid - sf - df + pp + a;
        // An entry is also made when the check is zero but the servicer keeps something, so that
        // the kept amount is recorded.
        if (d > 0 && (!net.isZero() || !other.isZero())) {
            CheckEntry e;
            e.ACCOUNT = payment.ACCOUNT;
            e.INV_NUM = s.INV_NUM;
            e.COMMENTS =
                rules.companyRules && core::IsInstallation(context.companyAccount, "VELMARK") ? "P:Certificate # " + s.NOTE : payment.COMMENTS;
            e.TOTAL_CHK = net;
            e.INTEREST = i;
            e.PRINCIPAL = p;
            e.SRVC_FEE = sf;
            e.SVCDIF_FEE = df;
            e.OTHER_FEES = other;
            e.LATE_FEE = latePaid;
            e.INV_PPP = pp;
            e.ADVANCE = a;
            e.US_ACRI = accrual;
            // Stored as a fraction, not as a percentage: an eighth is 0.125.
            e.INV_PRCT = static_cast<double>(f);
            // While the loan still stands at its full amount, the invested amount is taken as it
            // is instead of the computed balance.
            e.REM_BAL = loan.REM_BAL == l.LOANAMT ? sh.AMT_INVEST : balance;
            e.I_PAID_TO = l.PIPESTAT == "D" ? payment.NEXT_DUE : payment.DATE_DUE;
            out.entries.push_back(std::move(e));
        }
    }
    // Must wait for the end of the loop, because the cents of one entry depend on the remainders
    // of the others.
    AllocateEntryParts(out.entries);
    return out;
}

Currency DistributionRemainder(const DistPayment& payment, const std::vector<CheckEntry>& entries,
                               Currency previousPastDue)
{
    Currency distributed;
    // The fees were taken off the check, so adding them back gives the gross amount: a check of
    // 95.00 and a fee of 5.00 account for 100.00. Late fee, penalty and advance are already inside
    // the check.
    for (const CheckEntry& e : entries)
        distributed += Cents(e.TOTAL_CHK) + Cents(e.OTHER_FEES) + Cents(e.SRVC_FEE) + Cents(e.SVCDIF_FEE);
    // What the breakdown's total holds beyond the parts: money left over, less a credit spent.
    BreakdownRow row;
    row.LOAN_STAT = payment.LOAN_STAT;
    row.INTEREST = payment.INTEREST;
    row.PRINCIPAL = payment.PRINCIPAL;
    row.OTHER_I = payment.OTHER_I;
    row.OTHER_B = payment.OTHER_B;
    row.LATE_FEES = payment.LATE_FEES;
    row.OTHER_VAMT = payment.OTHER_VAMT;
    row.OTHER_OWED = payment.OTHER_OWED;
    row.PAST_CODE = payment.PAST_CODE;
    const Currency parts =
        row.INTEREST + row.PRINCIPAL + row.OTHER_I + row.OTHER_B + row.LATE_FEES + row.OTHER_VAMT;
    const Currency beyondParts = PaymentTotal(row, previousPastDue) - parts;
    // OTHER_VAMT appears in no entry and is therefore taken off separately. A positive result
    // means more was received than distributed, a negative one the reverse.
    return Cents(payment.AMT_REC - distributed - payment.OTHER_VAMT - beyondParts);
}

RemainderNotice RemainderNoticeOf(Currency remainder, const std::string& caption)
{
    RemainderNotice n;
    n.caption = caption;
    // The limits apply to the size, while the text shows the signed amount. -1.00 already counts
    // as out of balance, 0.99 as odd cents, and anything under a cent keeps the caller's caption.
    const Currency size = remainder < Currency() ? -remainder : remainder;
    if (size >= Currency::parse("1.00")) {
        n.caption = "PAYMENT DID NOT BALANCE !  Carefully examine posting ! " +
                    base::formatCurrency("$###,##0.00", remainder);
        n.fundingWarning = true;
    } else if (size >= Currency::parse("0.01")) {
        n.caption = "Odd cents adjustment made. Carefully examine posting ! " +
                    base::formatCurrency("$###,##0.00", remainder);
    }
    return n;
}

// Books the whole remainder on a single entry, the one with the highest investor number that is
// not empty. False means that no entry could take it; a zero remainder succeeds without a change.
bool SettleOddCents(std::vector<CheckEntry>& entries, Currency remainder)
{
    if (remainder.isZero())
        return true;
    std::vector<CheckEntry*> order;
    for (CheckEntry& e : entries)
        order.push_back(&e);
    std::stable_sort(order.begin(), order.end(),
                     [](const CheckEntry* a, const CheckEntry* b) { return a->INV_NUM < b->INV_NUM; });
    const Currency size = remainder < Currency() ? -remainder : remainder;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        CheckEntry& e = **it;
        if ((e.TOTAL_CHK + e.PRINCIPAL + e.SRVC_FEE + e.LATE_FEE + e.OTHER_FEES).isZero())
            continue;
        e.INT_ADJ = remainder;
        // The fee takes the remainder only if it is at least as large, so it cannot turn negative:
        // 0.02 takes -0.02 and ends at zero, while 0.01 leaves it to interest and check. Both ways
        // close the gap, since DistributionRemainder counts checks and fees alike.
        if (e.SRVC_FEE >= size) {
            e.SRVC_FEE += remainder;
        } else {
            e.INTEREST += remainder;
            e.TOTAL_CHK += remainder;
        }
        return true;
    }
    return false;
}

// Returns false for an entry whose tested amounts add up to zero.
bool RoundEntry(CheckEntry& e, bool lateFeesToBroker)
{
    for (Currency* c : {&e.TOTAL_CHK, &e.ADVANCE, &e.INTEREST, &e.PRINCIPAL, &e.SRVC_FEE, &e.OTHER_FEES, &e.LATE_FEE})
        *c = Cents(*c);
    // Moves the late fee from the check to the kept fees without changing their sum: a check of
    // 105.00 with a late fee of 5.00 and other fees of 2.00 becomes 100.00 and 7.00. LATE_FEE is
    // cleared last because both lines above it need its value.
    if (lateFeesToBroker) {
        e.TOTAL_CHK -= e.LATE_FEE;
        e.OTHER_FEES += e.LATE_FEE;
        e.LATE_FEE = {};
    }
    return !(e.TOTAL_CHK + e.PRINCIPAL + e.SRVC_FEE + e.LATE_FEE + e.OTHER_FEES).isZero();
}

// An empty result means that no share stands in the way of posting; a period without an end date
// also gives one.
std::string DateInAfterPeriodText(const std::vector<DistShare>& shares, const FeePeriod& period)
{
    if (period.end.isBlank())
        return {};
    std::string text;
    for (const DistShare& sh : shares) {
        // Shares without a positive amount, already withdrawn or without a Date In are passed
        // over. A Date In on the last day of the period is accepted.
        if (sh.fee.AMT_INVEST <= base::Currency() || !sh.fee.DATE_OUT.isBlank() || sh.fee.DATE_IN.isBlank() ||
            !(sh.fee.DATE_IN > period.end))
            continue;
        std::string inv = sh.INV_NUM;
        while (!inv.empty() && inv.back() == ' ')
            inv.pop_back();
        text += "Investor " + inv + ": Date In " + sh.fee.DATE_IN.toMdy() + " is after this payment's period " +
                period.start.toMdy() + " to " + period.end.toMdy() + ".\r";
    }
    // Added only after a share has been named, so that the empty text keeps its meaning.
    if (!text.empty())
        text += "The payment is not posted. Correct the Date In on the loan's Distribution page, then post it.";
    return text;
}

} // namespace servicing
