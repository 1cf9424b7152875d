#include "records/LoanPaymentRow.h"

#include "core/LoanRow.h"

#include "xbase/Error.h"
#include "xbase/Table.h"

namespace records {

LoanTerms LoanTermsOf(const core::LoanRow& loan)
{
    LoanTerms t;
    t.TYPE_LOAN = loan.TYPE_LOAN;
    t.PER_PERIOD = loan.PER_PERIOD;
    t.PIPESTAT = loan.PIPESTAT;
    t.LOANAMT = loan.LOANAMT;
    t.RATE = loan.RATE;
    t.TERM = loan.TERM;
    t.INCR_LOAN = loan.INCR_LOAN;
    t.CA_DRE = loan.CA_DRE;
    t.STEPRT_YN = loan.STEPRT_YN;
    t.STEPTERM = loan.STEPTERM;
    t.STEPPMT = loan.STEPPMT;
    t.DATE_FUND = loan.DATE_FUND;
    t.DATE_PMT_1 = loan.DATE_PMT_1;
    t.BALLON_DAY = loan.BALLON_DAY;
    t.LATE_PRC = loan.LATE_PRC;
    t.PAYMENT = loan.PAYMENT;
    t.BALLON_AMT = loan.BALLON_AMT;
    t.BALLON_MOS = loan.BALLON_MOS;
    t.LATE_CHRG = loan.LATE_CHRG;
    t.REM_BAL = loan.REM_BAL;
    return t;
}

LoanTerms LoanTermsFromRow(const xbase::Table& loan) { return LoanTermsOf(core::ReadLoanRow(loan)); }

std::vector<std::string> ApplyLoanPaymentToRow(const LoanPaymentResult& result, xbase::Table& loan)
{
    std::vector<std::string> unfit;
    // Only a figure that changes puts the row into edit mode, so that leaving a term without
    // changing anything holds no lock on the row for other workstations.
    auto trimmed = [](std::string s) {
        while (!s.empty() && s.back() == ' ')
            s.pop_back();
        return s;
    };
    auto moneyDiffers = [&](const char* field, const std::optional<base::Currency>& value) {
        return value && loan.asCurrency(field) != value->cents();
    };
    const bool writes =
        moneyDiffers("PAYMENT", result.PAYMENT) || moneyDiffers("BALLON_AMT", result.BALLON_AMT) ||
        moneyDiffers("LATE_CHRG", result.LATE_CHRG) || moneyDiffers("REM_BAL", result.REM_BAL) ||
        (result.BALLON_MOS && loan.asInteger("BALLON_MOS") != *result.BALLON_MOS) ||
        (result.TYPE_LOAN && trimmed(loan.asString("TYPE_LOAN")) != trimmed(*result.TYPE_LOAN)) ||
        (result.PER_PERIOD && trimmed(loan.asString("PER_PERIOD")) != trimmed(*result.PER_PERIOD));
    if (!writes)
        return unfit;
    if (loan.state() == xbase::State::Browse)
        loan.edit();
    // A money figure that outgrows its field (a huge rate or a long run of unpaid interest)
    // is said so and the field keeps what it held; the other figures are still written.
    auto money = [&](const char* field, const std::optional<base::Currency>& value, const char* what) {
        if (!value)
            return;
        try {
            loan.setCurrency(field, *value);
        } catch (const xbase::Error&) {
            unfit.push_back(std::string("The ") + what + " is too large to compute for these loan terms.");
        }
    };
    money("PAYMENT", result.PAYMENT, "payment");
    if (result.BALLON_MOS)
        loan.setInteger("BALLON_MOS", *result.BALLON_MOS);
    money("BALLON_AMT", result.BALLON_AMT, "balloon amount");
    money("LATE_CHRG", result.LATE_CHRG, "late charge");
    money("REM_BAL", result.REM_BAL, "remaining balance");
    if (result.TYPE_LOAN)
        loan.setString("TYPE_LOAN", *result.TYPE_LOAN);
    if (result.PER_PERIOD)
        loan.setString("PER_PERIOD", *result.PER_PERIOD);
    return unfit;
}

} // namespace records
