#include "records/PrepaymentPenalty.h"
#include "core/LoanRow.h"

#include "core/DataMod.h"
#include "records/NewAccount.h"
#include "xbase/Table.h"
#include "base/Trim.h"
#include "core/Installation.h"

namespace records {
PenaltyLoan PenaltyLoanOf(const core::LoanRow& loan)
{
    PenaltyLoan p;
    p.PPP_USED = loan.PPP_USED;
    p.PPP_MO = loan.PPP_MO;
    p.PPP_BAL = loan.PPP_BAL;
    p.PPP_UNPBAL = loan.PPP_UNPBAL;
    p.PPP_EXP = loan.PPP_EXP;
    p.REM_BAL = loan.REM_BAL;
    p.LOANAMT = loan.LOANAMT;
    p.RATE = loan.RATE;
    p.DATE_FUND = loan.DATE_FUND;
    return p;
}

PenaltyLoan PenaltyLoanFromRow(const xbase::Table& loan)
{
    return PenaltyLoanOf(core::ReadLoanRow(loan));
}

int KestravinPenaltyMonth(base::Date funded, base::Date atDate)
{
    int months = (atDate.year() - funded.year()) * 12 + (atDate.month() - funded.month()) - 1;
    if (funded.day() < atDate.day())
        ++months;
    return months;
}

base::Currency PrepaymentPenalty(const PenaltyLoan& loan, base::Date atDate, std::string_view companyAccount)
{
    using base::Currency;
    if (!loan.PPP_USED)
        return {};
    if (!core::IsInstallation(companyAccount, "KESTRAVIN")) {
        // A blank expiry is the earliest date of all: no penalty.
        if (loan.PPP_EXP.isBlank() || atDate > loan.PPP_EXP)
            return {};
        const Currency base = loan.PPP_UNPBAL ? loan.REM_BAL : loan.LOANAMT;
        const Currency month = Currency::fromReal(loan.PPP_BAL * base.real() / 100 * loan.RATE / 1200);
        return month * loan.PPP_MO;
    }
    if (loan.DATE_FUND.isBlank() || atDate.isBlank())
        return {};
    const int months = KestravinPenaltyMonth(loan.DATE_FUND, atDate);
    if (months >= 1 && months <= 12)
        return Currency::fromReal(loan.REM_BAL.real() * 2 / 100);
    return {};
}

base::Currency PrepaymentPenalty(const xbase::Table& loan, base::Date atDate, std::string_view companyAccount)
{
    return PrepaymentPenalty(PenaltyLoanFromRow(loan), atDate, companyAccount);
}

base::Currency PrepaymentPenalty(base::Date atDate)
{
    return PrepaymentPenalty(Data->tblLoans, atDate, Data->CompanyAccount);
}

} // namespace records
