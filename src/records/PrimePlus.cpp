#include "records/PrimePlus.h"

#include "records/LoanPaymentRow.h"
#include "xbase/Table.h"

#include <charconv>
#include <cmath>
#include <exception>

namespace records {

std::optional<double> ParseIndexRate(const std::string& text)
{
    std::size_t b = text.find_first_not_of(' ');
    if (b == std::string::npos)
        return std::nullopt;
    std::size_t e = text.find_last_not_of(' ');
    const char* first = text.data() + b;
    const char* last = text.data() + e + 1;
    if (*first == '+')
        ++first;
    double v = 0;
    auto [p, ec] = std::from_chars(first, last, v, std::chars_format::fixed);
    if (ec != std::errc() || p != last || !std::isfinite(v))
        return std::nullopt;
    return v;
}

int CountPresentedRows(xbase::Table& table)
{
    int n = 0;
    for (table.first(); !table.eof(); table.next())
        ++n;
    return n;
}

LoanPaymentResult RecalcAdjustablePayment(xbase::Table& loans, bool readOnlyUser)
{
    LoanPaymentOptions o;
    o.readOnlyUser = readOnlyUser;
    o.adjustableRateUtility = true;
    LoanPaymentResult r = ComputeLoanPayment(LoanTermsFromRow(loans), o);
    const std::vector<std::string> unfit = ApplyLoanPaymentToRow(r, loans);
    if (!unfit.empty())
        throw std::runtime_error(unfit.front());
    return r;
}

AdjustableRateOutcome SetAdjustableRates(xbase::Table& loans, const AdjustableRateRun& run)
{
    AdjustableRateOutcome out;
    // Rows first: a posted row may move in the active order.
    std::vector<std::uint32_t> rows;
    for (loans.first(); !loans.eof(); loans.next())
        rows.push_back(loans.recNo());
    for (std::uint32_t rec : rows) {
        std::string account;
        try {
            loans.go(rec);
            account = loans.asString("ACCOUNT");
            const double margin = loans.isBlank("ADJ_MARGIN") ? 0 : loans.asFloat("ADJ_MARGIN");
            if (loans.state() == xbase::State::Browse)
                loans.edit();
            loans.setFloat("RATE", run.index + margin);
            if (run.updateAdjDate)
                loans.setDate("ADJ_DATE", run.today);
            LoanPaymentResult r = RecalcAdjustablePayment(loans, run.readOnlyUser);
            loans.post();
            ++out.converted;
            if (run.messages)
                run.messages(r);
        } catch (const std::exception&) {
            // Nothing half done: the row keeps its rate and payment.
            try {
                if (loans.state() != xbase::State::Browse)
                    loans.cancel();
            } catch (const std::exception&) {
            }
            out.notConverted.push_back(account.empty() ? "#" + std::to_string(rec) : account);
        }
        if (run.step)
            run.step();
    }
    return out;
}

std::string AdjustableRateMessage(const AdjustableRateOutcome& outcome)
{
    if (outcome.notConverted.empty())
        return "Rate for all adjustable loans was updated";
    std::string list;
    for (const std::string& a : outcome.notConverted)
        list += (list.empty() ? "" : ", ") + a;
    return "Rate for adjustable loans was updated, except for these loans, which were not converted: " + list;
}

} // namespace records
