#include "records/Calculators.h"
#include "base/Rounding.h"

#include "base/Format.h"
#include "core/DataMod.h"
#include "core/MainCommands.h"
#include "core/Vem32.h"
#include "records/LoanPayment.h"
#include "xbase/Table.h"

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;
using base::Currency;

namespace records {

Currency AmortizedMonthlyPayment(Currency loanAmount, double rate, int term)
{
    const std::optional<long double> level = LevelPayment(loanAmount, rate, term, "Monthly", false, false);
    if (!level)
        return {};
    return base::Cents(*level);
}

std::vector<AmortRow> AmortizationRows(int term, int months, Currency loanAmount, double rate, Currency payment,
                                       base::Date firstPayment)
{
    const long double i = rate / 1200.0L;
    if (payment.isZero())
        payment = AmortizedMonthlyPayment(loanAmount, rate, term);
    std::vector<AmortRow> rows;
    Currency balance = loanAmount;
    base::Date date = firstPayment;
    for (int number = 1; months > 0 && balance > Currency(); ++number, --months) {
        AmortRow row;
        row.date = date;
        row.number = number;
        row.payment = payment;
        row.interest = base::Cents(i * balance.real());
        row.principal = base::Cents(payment - row.interest);
        row.balance = base::Cents(balance - row.principal);
        rows.push_back(row);
        balance = row.balance;
        date = vem32::SameDayNextMonth(date);
    }
    return rows;
}

std::string ScheduleFolder(const TData& data)
{
    return data.UserFolder.empty() ? data.ConnectionPath() : data.UserFolder;
}

std::string BuildAmortizationSchedule(TData& data, int term, int months, Currency loanAmount, double rate,
                                      Currency payment, base::Date firstPayment)
{
    const std::vector<AmortRow> rows = AmortizationRows(term, months, loanAmount, rate, payment, firstPayment);
    // Each user builds his schedule in his own folder, so two users printing schedules at once
    // never share one work table.
    const std::string folder = ScheduleFolder(data);
    fs::path source = fs::path(folder) / "TRPT_GEN.DBF";
    std::error_code ec;
    if (!fs::exists(source, ec))
        source = fs::path(data.ConnectionPath()) / "TRPT_GEN.DBF";
    const fs::path target = fs::path(folder) / "TRPT_GNA.DBF";
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
    if (ec)
        throw std::runtime_error("Cannot copy " + source.string() + " to " + target.string() + ": " + ec.message());
    xbase::Table t(target.string());
    t.open(xbase::OpenMode::Exclusive);
    t.emptyTable();
    for (const AmortRow& r : rows) {
        t.append();
        t.setDate("D_FLD1", r.date);
        t.setInteger("N_FLD1", r.number);
        t.setCurrency("N_FLD2", r.payment);
        t.setCurrency("N_FLD3", r.interest);
        t.setCurrency("N_FLD4", r.principal);
        t.setCurrency("N_FLD5", r.balance);
        t.post();
    }
    t.close();
    return folder;
}

void AmortizationFormulas(Currency loanAmount, double rate, int term, Currency payment, const std::string& companyName,
                          std::vector<std::string>& names, std::vector<std::string>& values)
{
    // Numbers as formula literals: the values read, never the typed texts.
    names = {"LoanAmount", "IntRate", "LoanTerm", "AmortizedPayment", "Co_Name"};
    values = {base::formatCurrency("0.00", loanAmount), base::formatFloat("0.000", rate), std::to_string(term),
              base::formatCurrency("0.00", payment), core::QuotedFormulaText(companyName)};
}

std::optional<DaysBetween> DaysBetweenDates(base::Date start, base::Date end)
{
    if (end < start)
        return std::nullopt;
    return DaysBetween{vem32::DayCount(true, start, end), vem32::DayCount(false, start, end)};
}

long double CalcAmortizedPayment(long double loanAmount, long double rate, long double term)
{
    const long double i = rate / 1200;
    if (i == 0)
        return loanAmount / term;
    return loanAmount * i / (1 - 1 / std::pow(1 + i, term));
}

long double CalcInterestOnlyPayment(long double loanAmount, long double rate) { return loanAmount * rate / 1200; }

std::optional<long double> CalcLoanTerm(long double loanAmount, long double rate, long double payment)
{
    const long double i = rate / 1200;
    if (payment <= 0)
        return std::nullopt;
    if (i == 0)
        return loanAmount / payment;
    const long double x = i * loanAmount / payment;
    if (x >= 1)
        return std::nullopt;
    return std::log10(1 / (1 - x)) / std::log10(1 + i);
}

double CalcInterestRate(long double loanAmount, long double term, long double payment, long double balloon)
{
    // With a balloon the last payment is part of it: term - 1 level payments, and the balloon
    // discounted over the whole term.
    const long double payments = balloon != 0 ? term - 1 : term;
    auto worth = [&](long double r) {
        const long double x = r / 1200;
        const long double level = x == 0 ? payment * payments : payment * (1 - std::pow(1 + x, -payments)) / x;
        return level + balloon / std::pow(1 + x, term);
    };
    long double r = 1.0;
    for (int step = 0; step < 9; ++step) {
        const long double f = worth(r);
        const long double f1 = worth(r + 0.1L);
        if (f1 != f && std::isfinite(f1 - f))
            r += (loanAmount - f) / (f1 - f) * 0.1L;
    }
    return vem32::RoundDecimals(static_cast<double>(r), 3);
}

} // namespace records
