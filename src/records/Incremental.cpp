#include "records/Incremental.h"

#include "core/DataMod.h"
#include "core/LoanRow.h"
#include "records/LoanPayment.h"
#include "records/NewAccount.h"
#include "ui/Prompt.h"
#include "xbase/Table.h"
#include "base/Trim.h"

namespace records {
namespace {

using base::Currency;

Currency totalOf(const std::vector<Funding>& fundings)
{
    Currency total;
    for (const Funding& f : fundings)
        total += f.FUND_AMT;
    return total;
}

void followPayment(const IncrementalLoan& loan, IncrementalUpdate& u, Currency balance, Currency payment)
{
    u.BALLON_AMT = balance + payment;
    if (loan.LATE_PRC > 0)
        u.LATE_CHRG = Currency::fromReal(payment.real() * loan.LATE_PRC / 100);
}

} // namespace

IncrementalUpdate ComputeIncrementalFunding(const IncrementalLoan& loan, const std::vector<Funding>& fundings,
                                            bool incrementalOnLoanAmount)
{
    IncrementalUpdate u;
    u.total = totalOf(fundings);
    for (const Funding& f : fundings)
        if (!f.FUND_DATE.isBlank() && !loan.DATE_FUND.isBlank() && f.FUND_DATE < loan.DATE_FUND)
            u.fundedBeforeLoan = true;
    Currency payment = loan.PAYMENT, balance = loan.REM_BAL, amount = loan.LOANAMT;
    if (!incrementalOnLoanAmount) {
        payment = InterestOnlyPayment(u.total, loan.RATE, base::trim(loan.PER_PERIOD), false).cents();
        amount = balance = u.total;
        u.PAYMENT = payment;
        u.LOANAMT = amount;
        u.REM_BAL = balance;
    }
    followPayment(loan, u, balance, payment);
    if (loan.INCR_LOAN && loan.NOTEPUR.isZero())
        u.NOTEPUR = amount;
    return u;
}

IncrementalUpdate ComputeIncrementalFundingB(const IncrementalLoan& loan, const std::vector<Funding>& fundings)
{
    IncrementalUpdate u;
    u.total = totalOf(fundings);
    Currency payment = loan.PAYMENT;
    const std::string type = base::trim(loan.TYPE_LOAN);
    if (type == "I") {
        payment = InterestOnlyPayment(u.total, loan.RATE, "Monthly", false).cents();
    } else if (type == "A") {
        if (const auto level = LevelPayment(u.total, loan.RATE, loan.TERM, "Monthly", false, false))
            payment = PaymentCents(*level);
    }
    u.PAYMENT = payment;
    u.LOANAMT = u.total;
    u.REM_BAL = u.total;
    followPayment(loan, u, u.total, payment);
    return u;
}

IncrementalLoan IncrementalLoanOf(const core::LoanRow& loan)
{
    IncrementalLoan l;
    l.INCR_LOAN = loan.INCR_LOAN;
    // Blanks at both ends do not count in the loan type and the frequency here.
    l.TYPE_LOAN = base::trim(loan.TYPE_LOAN);
    l.PER_PERIOD = base::trim(loan.PER_PERIOD);
    l.LOANAMT = loan.LOANAMT;
    l.REM_BAL = loan.REM_BAL;
    l.PAYMENT = loan.PAYMENT;
    l.NOTEPUR = loan.NOTEPUR;
    l.RATE = loan.RATE;
    l.TERM = loan.TERM;
    l.LATE_PRC = loan.LATE_PRC;
    l.DATE_FUND = loan.DATE_FUND;
    return l;
}

IncrementalLoan IncrementalLoanFromRow(const xbase::Table& loan) { return IncrementalLoanOf(core::ReadLoanRow(loan)); }

std::vector<Funding> AccountFundings(const std::string& path, const std::string& account)
{
    // A cursor of its own, so that the range and row the funding windows keep on the data
    // module's component stay as they are.
    xbase::Table t(path);
    t.open(xbase::OpenMode::ReadOnly);
    t.setIndexTag("ACCOUNT");
    const std::string key = AccountKey(account);
    t.setRange(key, key);
    std::vector<Funding> out;
    for (t.first(); !t.eof(); t.next())
        out.push_back({t.asCurrency("FUND_AMT"), t.asDate("FUND_DATE")});
    return out;
}

void ApplyIncrementalUpdate(const IncrementalUpdate& u, xbase::Table& loan)
{
    if (loan.state() == xbase::State::Browse)
        loan.edit();
    if (u.PAYMENT)
        loan.setCurrency("PAYMENT", *u.PAYMENT);
    if (u.LOANAMT)
        loan.setCurrency("LOANAMT", *u.LOANAMT);
    if (u.REM_BAL)
        loan.setCurrency("REM_BAL", *u.REM_BAL);
    loan.setCurrency("BALLON_AMT", u.BALLON_AMT);
    if (u.LATE_CHRG)
        loan.setCurrency("LATE_CHRG", *u.LATE_CHRG);
    if (u.NOTEPUR)
        loan.setCurrency("NOTEPUR", *u.NOTEPUR);
}

Currency RecalcIncrementalFunding(const std::string& account)
{
    TData& d = *Data;
    HeldTable held(d, d.tblIFund);
    const std::vector<Funding> fundings = AccountFundings(d.tblIFund.path(), account);
    xbase::Table& loans = d.tblLoans;
    const IncrementalUpdate u = ComputeIncrementalFunding(IncrementalLoanFromRow(loans), fundings,
                                                          d.Options.OptIncrementalOnLoanAmount() == 'Y');
    ApplyIncrementalUpdate(u, loans);
    if (u.fundedBeforeLoan)
        ui::prompt().warning(MsgFundingBeforeLoan);
    return u.total;
}

} // namespace records
