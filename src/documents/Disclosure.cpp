#include "documents/Disclosure.h"

#include "documents/PaymentAndBalance.h"

#include "base/Trim.h"
#include "core/LoanRow.h"

namespace documents {

namespace {

long double Four(long double v)
{
    return base::Currency::fromReal(v).real();
}

} // namespace

long double BalanceAfterFiveYears(const DisclosureInputs& in)
{
    if (in.type == "A")
        return ComputePaymentAndBalance(in.term > 0 ? in.term : 360, 60, in.loanAmount, in.rate).balance.real();
    long double b = Four(in.loanAmount);
    for (int m = 0; m < 60; ++m)
        b = Four(b + Four(b * in.rate / 1200) - in.payment);
    return b;
}

std::map<int, core::MergeDatum> ComputeDisclosureFigures(const DisclosureInputs& in)
{
    using core::MergeDatum;
    std::map<int, MergeDatum> f;
    const long double L = Four(in.loanAmount), TI = in.income;
    const auto money = [&f](std::initializer_list<int> records, long double v) {
        for (int r : records)
            f[r] = MergeDatum::Number(Four(v));
    };
    const auto io = [L](long double x) { return Four(x / 1200 * L); };
    const auto level = [](long double principal, long double rate) {
        return ComputePaymentAndBalance(300, 300, principal, rate).payment.real();
    };
    money({702, 720}, io(in.optionInitial));
    money({706, 726}, io(in.optionMaximum));
    money({710}, io(in.armRate));
    money({712, 716}, io(in.armMaximum));
    money({725}, io(in.optionRate));
    money({727}, 59);
    if (in.amortizedRate > 0) {
        const auto pb = ComputePaymentAndBalance(360, 60, L, in.amortizedRate);
        money({740}, pb.payment.real());
        money({741}, TI - pb.payment.real());
        money({742}, pb.balance.real());
        money({743}, L - pb.balance.real());
    }
    // The interest-only scenario's rate and payment follow its own rate.
    if (in.interestOnlyRate > 0) {
        const long double pay = Four(in.interestOnlyRate * L / 1200);
        money({747, 750, 748}, pay);
        money({751}, TI - pay);
        money({749}, (in.interestOnlyRate + 2) * L / 1200);
        const long double at5 = Four((in.interestOnlyRate + 5) * L / 1200);
        money({752}, at5);
        money({753}, TI - at5);
        money({754}, L);
    }
    if (in.armRate > 0) {
        const auto pb = ComputePaymentAndBalance(360, 60, L, in.armRate);
        const long double p1 = pb.payment.real(), b1 = pb.balance.real();
        money({758, 759, 761}, p1);
        money({765}, b1);
        money({766}, L - b1);
        money({762}, TI - p1);
        money({760}, level(b1, in.armRate + 2));
        const long double p763 = level(b1, in.armRate + 5);
        money({763}, p763);
        money({764}, TI - p763);
        const long double i773 = Four(in.armRate * L / 1200);
        money({773, 776}, i773);
        money({777}, TI - i773);
        money({774}, level(L, in.armRate));
        money({775}, level(L, in.armRate + 2));
        const long double p778 = level(L, in.armRate + 5);
        money({778}, p778);
        money({779}, TI - p778);
        money({780}, L);
    }
    const long double x = io(in.optionInitial);
    long double b59 = L;
    for (int m = 0; m < 59; ++m)
        b59 = Four((in.optionRate / 1200 + 1) * b59 - x);
    money({789, 792}, x);
    money({793}, TI - x);
    money({796}, b59);
    money({797}, b59 - L);
    if (in.optionRate > 0) {
        money({790}, level(b59, in.optionRate));
        money({791}, level(b59, in.optionRate + 2));
        const long double p794 = level(b59, in.optionMaximum);
        money({794}, p794);
        money({795}, TI - p794);
    }
    money({808, 810}, TI - in.payment);
    const long double b60 = BalanceAfterFiveYears(in);
    money({811}, b60);
    money({814}, L - b60);
    f[812] = MergeDatum::Text(b60 != L ? "Yes" : "No");
    f[813] = MergeDatum::Text(b60 > L ? "Increase" : b60 < L ? "Decrease" : "Did not change");
    return f;
}

DisclosureInputs DisclosureInputsOf(const core::LoanRow& loan)
{
    DisclosureInputs in;
    in.loanAmount = loan.LOANAMT.real();
    in.amortizedRate = loan.DRE_AMT_RT;
    in.interestOnlyRate = loan.DRE_INT_RT;
    in.armRate = loan.DRE_ARM_RT;
    in.armMaximum = loan.DRE_ARM_MX;
    in.optionInitial = loan.DRE_OPT_IN;
    in.optionRate = loan.DRE_OPT_RT;
    in.optionMaximum = loan.DRE_OPT_MX;
    in.rate = loan.RATE;
    in.payment = loan.PAYMENT.real();
    in.type = base::trim(loan.TYPE_LOAN);  // blanks at both ends do not count
    in.term = loan.TERM;
    return in;
}

} // namespace documents
