/*
 * Turns the window state, the ledger row and the loan row into the decisions behind adding,
 * deleting and posting a payment. For an addition, BeginNewPayment loads the prior balance and
 * dates into the shared state, NewPaymentDueDates completes the dates from them, and
 * PrepareNewPaymentRow uses both to fill the row, so they run in that order. The deletion and
 * posting checks read their rows and hand back refusals, notices or questions. The answers to the
 * posting questions return through MakePostPlan, which packs them with the state into one plan and
 * touches no table.
 */
#include "servicing/PaymentSteps.h"

#include "core/DataMod.h"
#include "core/Installation.h"
#include "core/LoanRow.h"
#include "core/ServRow.h"
#include "records/Incremental.h"
#include "servicing/PaymentRows.h"
#include "servicing/PostingUndo.h"
#include "xbase/Table.h"

namespace servicing {

// On a refusal only the three cleared fields have changed; the dates, the prior balance and
// NoPaymentRows keep their old values, so the caller must stop on a non-empty result.
std::string BeginNewPayment(TData& d, PaymentWindowState& s)
{
    xbase::Table& sf = d.tblServFile;
    xbase::Table& loan = d.tblLoans;
    s.PeriodPayment = {};
    s.PriorRow = {};
    s.BorrowerFee = {};
    const core::LoanRow terms = core::ReadLoanRow(loan);
    if (terms.DATE_FUND.isBlank())
        return MsgFundDateMissing;
    // The rows as they stand now decide: a flag left from the last activation would start a
    // second payment over as the first.
    s.NoPaymentRows = sf.isEmpty();
    if (s.NoPaymentRows) {
        // Left blank on purpose: NewPaymentDueDates then takes the loan's first payment date, or
        // today.
        s.NewDueDate = {};
        s.PreviousDueDate = s.PreviousReceiptDate = terms.DATE_FUND;
        s.PriorBalance = terms.REM_BAL;
        // An edit already open on the loan is reused, and the post below then writes its pending
        // changes too.
        if (!loan.editing())
            loan.edit();
        loan.setCurrency("NOTEUPI", {});
        loan.post();
        return {};
    }
    // The search runs forward from the current row. Without a current row the loop would be
    // skipped and the LAST_REC mark never looked for.
    if (sf.recNo() == 0)
        sf.first();
    bool marked = false;
    while (sf.recNo() != 0) {
        if (sf.asBoolean("LAST_REC")) {
            marked = true;
            break;
        }
        sf.next();
        if (sf.eof())
            break;
    }
    if (!marked)
        sf.last();  // no mark from here on: the newest row by key
    const core::ServRow prior = core::ReadServRow(sf);
    s.PriorRow = PriorRowOf(prior);
    s.PriorBalance = prior.NEW_BAL;
    s.PreviousReceiptDate = prior.DATE_REC;
    s.PreviousDueDate = prior.DATE_DUE;
    s.NewDueDate = prior.NEXT_DUE;
    return {};
}

std::vector<std::string> AcceptPaymentQuestions(const xbase::Table& borrower, const xbase::Table& loan)
{
    std::vector<std::string> q;
    if (borrower.asBoolean("FORECLOSE"))
        q.push_back("Loan is in default. Do you want to accept payment?");
    if (loan.asString("AGT_PRIN") == "F")
        q.push_back("Loan is funded only. Do you want to accept payment?");
    if (loan.asString("PIPESTAT") == "I")
        q.push_back("Loan is marked Incomplete. Do you want to accept payment?");
    return q;
}

std::vector<Notice> NewPaymentDueDates(PaymentWindowState& s, const core::LoanRow& loan, base::Date today)
{
    std::vector<Notice> notices;
    if (s.NewDueDate.isBlank()) {
        // Only a first payment, or a prior row without a next due date, gets here; otherwise the
        // prior row's NEXT_DUE stands.
        s.NewDueDate = loan.DATE_PMT_1;
        if (s.NewDueDate.isBlank()) {
            notices.push_back({Notice::Kind::Warning, MsgEnterFirstPaymentDate});
            s.NewDueDate = today;
        }
    }
    // Computed after the fallbacks, so the period is added to a filled date.
    s.NewNextDue = NextDueDate(s.NewDueDate, loan.PER_PERIOD);
    return notices;
}

void PrepareNewPaymentRow(TData& d, PaymentWindowState& s)
{
    xbase::Table& sf = d.tblServFile;
    xbase::Table& loan = d.tblLoans;
    // The row as it stands before the fundings below rewrite its payment and balances.
    const core::LoanRow row = core::ReadLoanRow(loan);
    const bool collFee = d.Options.OptBorrowerCollectionFee() == 'B';
    // Charged only under option 'B', and not for statuses N and R; the other cases set it to zero,
    // so a fee from an earlier status does not linger.
    s.BorrowerFee =
        collFee && s.PaymentStatus != 'N' && s.PaymentStatus != 'R' ? row.BORR_FEE : base::Currency();
    const char opt16 = d.Options.OptIncrementalOnLoanAmount();
    // With option 'Y' an incremental loan skips this block and keeps its own payment and balances.
    if (row.INCR_LOAN && opt16 != 'Y') {
        std::vector<records::Funding> fundings;
        xbase::Table& ifund = d.tblIFund;
        if (ifund.isOpen())
            for (ifund.first(); !ifund.eof(); ifund.next())
                fundings.push_back({ifund.asCurrency("FUND_AMT"), ifund.asDate("FUND_DATE")});
        IncrementalTerms terms = IncrementalTermsOf(row);
        terms.option16 = opt16;
        // Needs the due date already in the state and the paid-to date already in the ledger's
        // current row, since the period's interest is figured from both.
        const IncrementalInterest r = ComputeIncrementalInterest(terms, fundings, s.NewDueDate, sf.asDate("INT_PAID_2"));
        s.PriorBalance = r.PriorBalance;
        s.IncrFundedBalance = r.FundedBalance;
        s.IncrUnusedLineInterest = r.UnusedLineInterest;
        s.IncrPeriodInterest = r.PeriodInterest;
        s.PeriodPayment = r.PeriodInterest;
        if (!loan.editing())
            loan.edit();
        loan.setCurrency("PAYMENT", r.PeriodInterest);
        loan.setCurrency("REM_BAL", s.PriorBalance);
        loan.setCurrency("LOANAMT", s.PriorBalance);
        loan.post();
    }
    xbase::Table& company = d.tblCompany;
    // Puts an open but unpositioned company table on a row before the grace days and impound
    // vendor are read from it.
    if (company.isOpen() && company.recNo() == 0)
        company.first();
    NewRowContext c;
    c.account = d.CurAccount;
    c.userName = d.UserName;
    c.borrowerLastName = d.tblBorrowers.asString("L_NAME");
    c.defGrace = static_cast<int>(company.asInteger("DEF_GRACE"));
    c.impoundVendor = company.asString("IMP_VENDOR");
    c.misc4 = row.MISC_4;
    c.monthlyImpound = row.DRE_IMP_MO;
    c.kestravin = core::IsInstallation(d.CompanyAccount, "KESTRAVIN");
    // Comes last because the defaults are made from the state, including the borrower fee and the
    // incremental figures set above.
    FillNewPaymentRow(sf, s, c);
}

// Changes nothing itself. The paid-out check comes first, and the posting check runs only for the
// LAST_REC row when the first found no refusal, so one reason is reported. A refusal returns
// without warnings or password request.
PaymentDeletion PaymentDeletionChecks(TData& d, bool pirn, base::Date today)
{
    const xbase::Table& sf = d.tblServFile;
    const core::ServRow row = core::ReadServRow(sf);
    const core::LoanRow loan = core::ReadLoanRow(d.tblLoans);
    PaymentDeletion out;
    // Undone behind its checks, the payment would leave them paid with nothing behind them, and
    // entering it again would pay the investors twice.
    out.refusal = PaidOutUndoRefusal(d, row.ACCOUNT, row.PMT_NUM, row.PMT_NUM_2);
    // What the posting wrote must all go back, or none of it.
    if (out.refusal.empty() && row.LAST_REC)
        out.refusal = PostingUndoRefusal(d, PostingKeyOf(sf));
    if (!out.refusal.empty())
        return out;
    const bool printed = row.PRINTED;
    if (printed)
        out.warnings.push_back(
            {Notice::Kind::Warning, "You are removing a PAID OUT payment. Investor files may need adjustment.", true});
    if (!row.OTHER_OWED.isZero())
        out.warnings.push_back(
            {Notice::Kind::Warning, "Be sure to Check Unapplied Window. Entries may need to be deleted.", true});
    if (pirn && EarlierMonth(row.DEP_DATE, today))
        out.warnings.push_back({Notice::Kind::Warning, "Warning - previous month entry"});
    out.masterPassword = printed;
    // Decided now, while the payment's amounts can still be read; the notices themselves wait
    // until the undo is done.
    if (loan.INCR_LOAN && !row.PRINCIPAL.isZero())
        out.afterUndo.push_back(
            {Notice::Kind::Warning, "Please adjust Incremental Payments and Investor Distribution accordingly!"});
    if (!loan.DRE_IMP_MO.isZero() && !row.OTHER_VAMT.isZero())
        out.afterUndo.push_back({Notice::Kind::Warning, "Verify Impound Transactions in Other Bank Accounts"});
    return out;
}

PostQuestions PostPaymentQuestions(TData& d, const PaymentWindowState& s)
{
    const core::ServRow row = core::ReadServRow(d.tblServFile);
    const core::LoanRow loan = core::ReadLoanRow(d.tblLoans);
    PostQuestions q;
    const base::Currency amtRec = row.AMT_REC;
    const std::string& pastCode = row.PAST_CODE;
    // A status other than 'C' opens the unapplied editor even when nothing is owed.
    q.unapplied = !row.OTHER_OWED.isZero() || s.PaymentStatus != 'C';
    q.mismatch = DistributionErrorText(amtRec, s.BreakdownTotal, row.PAST_DUE);
    // A loan whose PIPESTAT is already "P" is not asked about again.
    q.askPaidOff = row.NEW_BAL.isZero() && loan.PIPESTAT != "P";
    q.verifyPaydown =
        loan.INCR_LOAN && d.Options.OptIncrementalOnLoanAmount() != 'Y' && !row.PRINCIPAL.isZero();
    // A zero receipt normally distributes nothing, but the past codes APL and PAY distribute even
    // then.
    q.distributes = !amtRec.isZero() || pastCode == "APL" || pastCode == "PAY";
    return q;
}

PostPlan MakePostPlan(TData& d, const PaymentWindowState& s, const PostQuestions& q, bool markPaidOff,
                      bool distribute, const DistContext& context, base::Currency previousPastDue)
{
    PostPlan plan;
    plan.markPaidOff = markPaidOff;
    // Both must hold: a Yes has no effect on a payment that does not distribute.
    plan.distribute = q.distributes && distribute;
    plan.paymentStatus = s.PaymentStatus;
    plan.adding = s.AddingPayment;
    // Unapplied entries are written only for a payment being added; posting an existing row again
    // leaves them out.
    plan.writeUnapplied = q.unapplied && s.AddingPayment;
    plan.userName = d.UserName;
    plan.context = context;
    plan.addPaydownShares = s.AddPaydownShares;
    plan.lateFeesToBroker = s.LateFeesToBroker;
    plan.previousPastDue = previousPastDue;
    return plan;
}

} // namespace servicing
