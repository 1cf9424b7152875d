#include "records/PrepaymentPenalty.h"

#include "core/DataMod.h"
#include "records/NewAccount.h"
#include "xbase/Table.h"
#include "base/Trim.h"
#include "core/Installation.h"

namespace records {
PenaltyLoan PenaltyLoanFromRow(const xbase::Table& loan)
{
    PenaltyLoan p;
    p.PPP_USED = loan.asBoolean("PPP_USED");
    p.PPP_MO = static_cast<int>(loan.asInteger("PPP_MO"));
    p.PPP_BAL = loan.asFloat("PPP_BAL");
    p.PPP_UNPBAL = loan.asBoolean("PPP_UNPBAL");
    p.PPP_EXP = loan.asDate("PPP_EXP");
    p.REM_BAL = loan.asCurrency("REM_BAL");
    p.LOANAMT = loan.asCurrency("LOANAMT");
    p.RATE = loan.asFloat("RATE");
    p.DATE_FUND = loan.asDate("DATE_FUND");
    return p;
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
