#include "tax/Dre852.h"

#include "core/LoanRow.h"
#include "core/DataMod.h"
#include "core/Main.h"
#include "core/Vem32.h"

#include <exception>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace tax {

namespace {

bool InPeriod(base::Date d, const Dre881Options& o) { return !d.isBlank() && d >= o.start && d <= o.end; }

std::string Pad(const std::string& s, std::size_t width)
{
    return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// What the payment pass needs of a multi-lender loan row that passes the DOC filter.
struct LoanFacts {
    double reported = 0;
    long long beneNum = 0;
    base::Currency due;
};

// Hands the tables back as the passes found them, also when a pass fails.
class PassTables {
public:
    explicit PassTables(TData& d) : data_(d), keep_(d, {&d.tblLoans, &d.tblServFile})
    {
        for (xbase::Table* t : {&d.tblCompany, &d.tblLoans, &d.tblServFile})
            held_.push_back(std::make_unique<HeldTable>(d, *t));
        for (xbase::Table* t : {&d.tblCompany, &d.tblLoans, &d.tblServFile})
            if (!t->isOpen())
                throw std::runtime_error("Could not open " + data_.ComponentFile(*t) + ".");
    }
    ~PassTables()
    {
        try {
            data_.SetIndexName(data_.tblServFile, "ACCOUNT");
        } catch (const std::exception&) {
        }
        held_.clear();
    }
    PassTables(const PassTables&) = delete;
    PassTables& operator=(const PassTables&) = delete;

private:
    TData& data_;
    reports::KeepPositions keep_;
    std::vector<std::unique_ptr<HeldTable>> held_;
};

} // namespace

int Dre852Months(base::Date start, base::Date end)
{
    const int days = vem32::DayCount(true, start, end.addDays(3));
    const int months = days / 30;
    return months < 1 ? 1 : months;
}

base::Currency Dre852PaymentsDue(const std::string& perPeriod, base::Currency payment, int months)
{
    // PAYMENT x months / the months of its period, rounded once: a quarterly 1,000.00 over 12
    // months is 4,000.00, where a payment first cut to a monthly 333.33 would give 3,999.96.
    const base::Currency perPeriodMonths = vem32::MonthsPerPeriod(perPeriod);
    if (perPeriodMonths.isZero())
        return {};
    // In whole numbers: cents = raw x months x 10000 / (raw months x 100), halves away from zero.
    const __int128 num = static_cast<__int128>(payment.raw()) * months * 10000;
    const __int128 den = static_cast<__int128>(perPeriodMonths.raw()) * 100;
    __int128 cents = num / den;
    const __int128 rest = num % den;
    if ((rest < 0 ? -rest : rest) * 2 >= (den < 0 ? -den : den))
        cents += (num < 0) != (den < 0) ? -1 : 1;
    return base::Currency::fromRaw(static_cast<std::int64_t>(cents * 100));
}

Dre852Figures ComputeDre852(TData& data, const Dre881Options& o, const Dre881RowStep& step)
{
    Dre852Figures f;
    f.months = Dre852Months(o.start, o.end);
    PassTables tables(data);
    xbase::Table& loans = data.tblLoans;
    xbase::Table& serv = data.tblServFile;
    const std::size_t total = std::size_t{loans.recordCount()} + std::size_t{serv.recordCount()};
    std::size_t done = 0;
    auto go = [&]() {
        if (f.aborted)
            return false;
        if (step && !step(done, total)) {
            f.aborted = true;
            return false;
        }
        ++done;
        return true;
    };

    // Loan pass: item 5, and the facts of the loans the payment pass may count.
    std::unordered_map<std::string, LoanFacts> facts;
    std::unordered_set<std::string> known;
    loans.setIndexTag("");
    for (loans.first(); !loans.eof(); loans.next()) {
        if (!go())
            break;
        const core::LoanRow row = core::ReadLoanRow(loans);
        const Dre881Loan l = Dre881LoanOf(row);
        const bool first = known.insert(l.account).second;
        if (!PassesDocFilter(l, o.inclDoc) || l.beneNum <= 1)
            continue;
        if (InPeriod(l.dateFund, o))
            ++f.funded;
        // The first row of an account is its loan, as the ledger's look-up finds it.
        if (first)
            facts.emplace(l.account, LoanFacts{ReportedAmount(l), l.beneNum,
                                           Dre852PaymentsDue(row.PER_PERIOD, row.PAYMENT, f.months)});
    }

    // Payment pass: each account with a deposit in the period, once. The ledger is read in its
    // record order (an index walk locks the index file at every step), the accounts handled kept.
    if (!f.aborted) {
        serv.setIndexTag("");
        std::unordered_set<std::string> seen;
        for (serv.first(); !serv.eof(); serv.next()) {
            if (!go())
                break;
            if (!InPeriod(serv.asDate("DEP_DATE"), o))
                continue;
            std::string account = serv.asString("ACCOUNT");
            if (!seen.insert(account).second)
                continue;
            auto it = facts.find(account);
            if (it == facts.end())
                continue;
            ++f.serviced;
            f.principal += it->second.reported;
            f.persons += it->second.beneNum;
            f.paymentsDue += it->second.due;
        }
    }
    return f;
}

std::string Format9d(long long n) { return Pad(std::to_string(n), 9); }

std::vector<std::string> Dre852Lines(const Dre852Figures& f, const std::string& companyName, base::Date start,
                                     base::Date end, base::Date today)
{
    const std::string from = start.toMdy(), to = end.toMdy();
    return {
        "",
        "",
        CentredCompanyLine(companyName),
        "                            RE 852 LOAN STATISTICS",
        "                           " + from + " TO " + to,
        "As of " + today.toMdy() + "                                                     Page  1",
        std::string(78, '_'),
        "",
        "MULTI LENDER TRANSACTIONS / LEVEL OF BUSINESS (FOR RE 852)",
        "",
        "     1. Loans Being Serviced..........................." + Format9d(f.serviced),
        "",
        "     2. Aggregate Principal Loan Amount................           " + Format15n(f.principal),
        "",
        "     3. Aggregate Payments Due.........................           " +
            Format15n(static_cast<double>(f.paymentsDue.real())),
        "",
        "     4. Persons Entitled To These Payments............." + Format9d(f.persons),
        "",
        "     5. Loans Funded..................................." + Format9d(f.funded),
        "",
    };
}

core::ReportRequest Dre852SummaryRequest(const std::string& textFolder)
{
    return reports::Request("Loan Status Report", core::ChooseReportFile("QV_852.Rpt", "QX_852.Rpt"), textFolder, "", "",
                            {});
}

core::ReportRequest Dre852BreakdownRequest(int selectorItem, base::Date start, base::Date end, bool inclDoc,
                                           const std::string& companyName)
{
    reports::Formulas f;
    f.add("StartDate", reports::DateFormula(start, reports::DateForm::One));
    f.add("EndDate", reports::DateFormula(end, reports::DateForm::One));
    f.add("lInclDoc", reports::LogicalFormula(inclDoc));
    f.add("CompanyName", reports::TextFormula(companyName));
    return reports::Request("Loan Status Report", "QX_852_" + std::to_string(selectorItem + 1) + ".Rpt",
                            TfrmMain::DataPath(), "", "", f);
}

} // namespace tax
