#pragma once
// The servicing fee a payment owes the company: its fee period, the days each investor held a
// share in it, and the fee and differential fee of one share. The payment window's fee step sums
// the shares' fees into the payment; the distribution charges each investor the same fee, so the
// payment's fee is the sum of its entries' fees.
#include "base/Currency.h"
#include "base/Date.h"

#include <string>

namespace core {
struct ServRow;
}

namespace servicing {

// The LOAN fields the fee and the days read. Texts without trailing blanks.
struct FeeLoan {
    std::string PIPESTAT, TYPE_LOAN, PER_PERIOD;
    base::Date DATE_FUND, INT_PAID_2;
    bool INCR_LOAN = false;
    base::Currency LOANAMT;
    double RATE = 0;  // percent
};

// The SERVFILE fields the fee reads.
struct FeePayment {
    base::Date INT_PAID_2, DATE_REC;
    int PMT_NUM = 0;
    int PMT_NUM_2 = 0;
    base::Currency INTEREST, INT_OWED, OLD_BAL;
};

FeePayment FeePaymentOf(const core::ServRow& row);

// The SHARE fields the fee reads.
struct FeeShare {
    base::Currency AMT_INVEST;
    std::string SRVC_D_P;  // "$": SRVC_FEE is a flat amount per payment; else a yearly percent
    double SRVC_FEE = 0;
    base::Currency SRVC_MIN;
    double SRVC_DIFF = 0;  // yearly percent of the differential fee
    base::Date DATE_IN, DATE_OUT;
};

struct FeeOptions {
    bool days365OnInitialPayment = false;  // Opt365DayInterest "5"
    bool feeOnLoanAmount = false;          // OptServicingFeeOnLoanAmount "Y"
};

struct FeePeriod {
    base::Date start, end;
    int days = 0;
    int basis = 36000;  // a rate in percent times the days of a year
};

// Loan types whose periods count actual days.
bool ActualDayType(const std::string& typeLoan);

// The fee period of the payment. "Bi Monthly" periods end 15 days after they start; a frequency
// of "No" has none (0 days).
FeePeriod ServicingFeePeriod(const FeeLoan& loan, const FeePayment& payment, base::Date previousReceiptDate);

// The days the share earned in the period from start to end (never negative).
int InvestorDaysInPeriod(const FeeShare& share, const FeeLoan& loan, int pmtNum, char paymentStatus,
                         base::Date start, base::Date end, const FeeOptions& options);

struct ShareFee {
    base::Currency fee;           // in cents
    base::Currency differential;  // in cents
};

// The fee of one share for a payment, counting only the heldDays (capped at the period's days)
// the investor held it: a flat fee and the fee of types "5" and "6" by the held part of the
// period, a percentage by the days. A minimum raises only a positive fee below it; a zero loan
// amount or rate gives 0 where it would divide.
ShareFee ShareServicingFee(const FeeShare& share, const FeeLoan& loan, const FeePayment& payment,
                           const FeePeriod& period, int heldDays, const FeeOptions& options);

} // namespace servicing
