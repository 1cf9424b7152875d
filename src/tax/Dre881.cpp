/*
 * Computes the annual loan report, lays it out as text and builds the requests that print its
 * summary and breakdowns. ComputeDre881 reads the loans first, because that pass fills the account
 * map with which the later payment and check passes decide whether a row counts. Dre881Lines turns
 * the finished figures into a fixed sequence of lines, and WriteReportText stores them in the
 * one-column table behind the summary. The passes work on the data module's shared tables and
 * change their index tags, ranges and rows, so PassTables wraps the whole computation. Breakdowns
 * read the data folder themselves and get the instalment points as a formula text.
 */
#include "tax/Dre881.h"

#include "base/Format.h"
#include "core/DataMod.h"
#include "core/LoanRow.h"
#include "core/ServRow.h"
#include "core/Main.h"
#include "records/NewAccount.h"
#include "core/Installation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <unordered_map>
#include <unordered_set>

namespace tax {

namespace {

// An empty field reads as a blank, so it fails tests such as == 'A' but satisfies a test such as
// != 'A'.
char FirstChar(const std::string& s) { return s.empty() ? ' ' : s.front(); }

// A blank date is refused before the comparisons, so an unfunded loan or an undated payment falls
// in no period. Both end days count: for January 1 to December 31, a row dated December 31 is in.
bool InPeriod(base::Date d, const Dre881Options& o) { return !d.isBlank() && d >= o.start && d <= o.end; }

// What the payment and check passes need of an account's loan row.
struct LoanFacts {
    // The DOC filter's verdict. Loans that fail it are still entered in the map, and loanOf then
    // treats them like accounts that have no loan.
    bool passes = false;
    bool fractional = false;  // BENE_NUM > 1
    // ReportedAmount of the loan, kept so that the payment pass can add up the loans serviced
    // without going back to the loan table.
    double reported = 0;
};

// The share rows of the account whose DATE_OUT is empty or later than the end date.
long long ActiveInvestors(xbase::Table& share, const std::string& account, base::Date end)
{
    // The range works on the table's current index, so the caller must have set the ACCOUNT tag on
    // the share table beforehand; ComputeDre881 does this once before its loan pass. A DATE_OUT
    // equal to the end date counts as gone: with an end of December 31, an investor out on
    // December 31 is left out and one out on January 1 is counted.
    const std::string key = records::AccountKey(account);
    share.setRange(key, key);
    long long n = 0;
    for (share.first(); !share.eof(); share.next()) {
        const base::Date out = share.asDate("DATE_OUT");
        if (out.isBlank() || out > end)
            ++n;
    }
    share.cancelRange();
    return n;
}

// Hands the tables back as the passes found them, also when a pass fails: the walk's tags are
// put back as the ledger and history tables are normally read, the tables released.
class PassTables {
public:
    // Tables are acquired first and checked afterwards. If one is not open the constructor throws,
    // so the destructor body does not run, but the members already built are still destroyed and
    // give back what they hold.
    explicit PassTables(TData& d)
        : data_(d), keep_(d, {&d.tblLoans, &d.tblShare, &d.tblServFile, &d.tblChkHist, &d.tblIFund})
    {
        for (xbase::Table* t : tables())
            held_.push_back(std::make_unique<HeldTable>(d, *t));
        for (xbase::Table* t : tables())
            if (!t->isOpen())
                throw std::runtime_error("Could not open " + data_.ComponentFile(*t) + ".");
    }
    ~PassTables()
    {
        // A destructor must not let an exception out, least of all while a failed pass is already
        // unwinding, so an error in setting the tags is swallowed and the tables are released all
        // the same.
        try {
            data_.SetIndexName(data_.tblServFile, "ACCOUNT");
            data_.SetIndexName(data_.tblChkHist, "INV_NUM");
        } catch (const std::exception&) {
        }
        held_.clear();
    }
    // A copy would set the tags and give the tables back a second time.
    PassTables(const PassTables&) = delete;
    PassTables& operator=(const PassTables&) = delete;

private:
    // One list serves both acquiring and checking. A table that a new pass reads has to be added
    // here, and to the list given to keep_ if its position must survive the run.
    std::vector<xbase::Table*> tables() const
    {
        return {&data_.tblCompany, &data_.tblLoans, &data_.tblShare, &data_.tblServFile, &data_.tblChkHist,
                &data_.tblIFund};
    }
    TData& data_;
    reports::KeepPositions keep_;
    std::vector<std::unique_ptr<HeldTable>> held_;
};

std::string Pad(const std::string& s, std::size_t width)
{
    // The width is compared first because the subtraction is unsigned and would wrap to a huge
    // count for a longer text. Such a text is returned whole, never cut.
    return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

} // namespace

// ---- the terms

Dre881Loan Dre881LoanOf(const core::LoanRow& t)
{
    // The figures sum in doubles: each amount is the double its field's text gives (an amount of
    // whole cents divided exactly once), so the sums are those of the fields as written.
    const auto amount = [](base::Currency c) { return static_cast<double>(c.raw()) / base::Currency::Scale; };
    // The one-letter codes are reduced to their first character here, so the passes compare plain
    // characters and need not deal with empty strings.
    Dre881Loan l;
    l.account = t.ACCOUNT;
    l.dateFund = t.DATE_FUND;
    l.doc = t.DOC;
    l.exNote = t.EXNOTE;
    l.article7 = t.ARTICLE7;
    l.sec32 = t.SEC32;
    l.incrLoan = t.INCR_LOAN;
    l.agtPrin = FirstChar(t.AGT_PRIN);
    l.pOrR = FirstChar(t.P_OR_R);
    l.typeLoan = FirstChar(t.TYPE_LOAN);
    l.pipeStat = FirstChar(t.PIPESTAT);
    l.beneNum = t.BENE_NUM;
    l.loanAmt = amount(t.LOANAMT);
    l.notePur = amount(t.NOTEPUR);
    l.noteSel = amount(t.NOTESEL);
    l.noteSelL = amount(t.NOTESEL_L);
    l.totPoints = amount(t.TOTPOINTS);
    l.lendOrig = amount(t.LENDORIG);
    return l;
}

Dre881Loan ReadDre881Loan(const xbase::Table& t) { return Dre881LoanOf(core::ReadLoanRow(t)); }

bool PassesDocFilter(const Dre881Loan& loan, bool inclDoc) { return inclDoc || !loan.doc; }

double ReportedAmount(const Dre881Loan& loan)
{
    // Both conditions must hold for NOTEPUR. An instalment loan with LOANAMT 200,000 and NOTEPUR
    // 80,000 reports 80,000 in status "P" and 200,000 in any other status.
    return loan.pipeStat == 'P' && loan.incrLoan ? loan.notePur : loan.loanAmt;
}

bool UsesIncrementalPoints(const Dre881Options& o) { return core::IsInstallation(o.customerCode, "DRO-V") || o.incrPointsSwitch; }

bool RetainedByBroker(const std::string& ppp1, int position)
{
    // Positions count from 1 while the string counts from 0. With "NYN", position 2 reads index 1
    // and is retained. Position 0, used for a fee without a flag, and a position past the end of a
    // short PPP_1 both give false before the string is touched.
    return position >= 1 && static_cast<std::size_t>(position) <= ppp1.size() &&
           ppp1[static_cast<std::size_t>(position - 1)] == 'Y';
}

base::Currency IncrementalPoints(xbase::Table& ifund, const std::string& account, base::Date first, base::Date last)
{
    base::Currency sum;
    // The range below needs the ACCOUNT tag, so the caller's tag is remembered here and set again
    // once the range is cancelled.
    const std::string tag = ifund.indexTag();
    ifund.setIndexTag("ACCOUNT");
    const std::string key = records::AccountKey(account);
    ifund.setRange(key, key);
    for (ifund.first(); !ifund.eof(); ifund.next()) {
        const base::Date d = ifund.asDate("FUND_DATE");
        if (d.isBlank() || d < first || d > last)
            continue;
        // A funding of 10,000 at 2.5 points adds 10,000 x 2.5 / 100 = 250. The conversion to
        // Currency happens per funding, so rounding is applied to each product and not to the
        // total.
        sum += base::Currency::fromReal(ifund.asCurrency("FUND_AMT").real() * ifund.asFloat("POINTS") / 100);
    }
    ifund.cancelRange();
    ifund.setIndexTag(tag);
    return sum;
}

const std::vector<Dre881Fee>& Dre881Fees()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. The order of entries does not matter to the sums, since each carries its own
    // flag position; those positions are not consecutive (10 is not used), so they must not be
    // derived from the index.
    static const std::vector<Dre881Fee> fees = {
        {"APP_FEE", 2, true},     {"ESCROW", 3, true},      {"TITLE", 4, true},       {"NOTORY", 5, true},
        {"RECORDING", 6, true},   {"CR_REPORT", 7, true},   {"PROC_FEE", 8, false},   {"DOC_PREP", 9, true},
        {"ODD_DAYS", 0, false},   {"OTHER_FEES", 11, false}, {"VA_FUNDING", 12, false}, {"HAZARD_INS", 13, false},
        {"CREDIT_INS", 14, false}, {"TAX_SERV", 15, false}, {"PROP_TAXES", 16, false}, {"BENE_STAT", 17, false},
        {"RECON", 18, false},     {"OTHER_OUT", 19, false}, {"LENDORIG", 20, false},  {"LENDDISC", 21, false},
        {"LENDINSP", 22, false},  {"UNDERWRITE", 23, false}, {"WIREFEE", 24, false},  {"HAZ_RESERV", 25, false},
        {"MOR_RESERV", 26, false}, {"PRO_RESERV", 27, false}, {"OTHER_RES", 28, false}, {"OTHER_TIT", 29, true},
        {"CITY_TAX", 30, false},  {"PEST_INSP", 31, false},
    };
    return fees;
}

// ---- the figures

Dre881Figures ComputeDre881(TData& data, const Dre881Options& o, const Dre881RowStep& step)
{
    Dre881Figures f;
    PassTables tables(data);
    xbase::Table& loans = data.tblLoans;
    xbase::Table& share = data.tblShare;
    xbase::Table& serv = data.tblServFile;
    xbase::Table& chk = data.tblChkHist;
    xbase::Table& ifund = data.tblIFund;

    // The payment ledger counts twice because two passes read it: 100 loans, 50 payments and 20
    // checks give 220. The second payment pass starts at the first date and may stop early, so
    // `done` can end below this total.
    const std::size_t total = std::size_t{loans.recordCount()} + 2 * std::size_t{serv.recordCount()} +
                              std::size_t{chk.recordCount()};
    std::size_t done = 0;
    // Called at the top of each pass's loop, before the row is read. An empty `step` lets the run
    // go on; once it has returned false it is not asked again, and the figures come back partly
    // summed with `aborted` set.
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
    const bool incremental = UsesIncrementalPoints(o);
    // ActiveInvestors relies on this tag for its account range.
    share.setIndexTag("ACCOUNT");

    // Loan pass. Every row's facts are kept for the payment and check passes, which look their
    // account's loan up; a funded row feeds sections I to VII.
    std::unordered_map<std::string, LoanFacts> facts;
    facts.reserve(loans.recordCount());
    loans.setIndexTag("");
    for (loans.first(); !loans.eof(); loans.next()) {
        if (!go())
            break;
        const Dre881Loan l = ReadDre881Loan(loans);
        const bool passes = PassesDocFilter(l, o.inclDoc);
        const double reported = ReportedAmount(l);
        // The entry is made before the period test, since a payment in the period may belong to a
        // loan funded years earlier. If an account occurs on several loan rows, try_emplace keeps
        // the facts of the first one read.
        facts.try_emplace(l.account, LoanFacts{passes, l.beneNum > 1, reported});
        if (!passes || !InPeriod(l.dateFund, o))
            continue;
        // Instalment loans earn points on the fundings dated in the period, and not the TOTPOINTS
        // of the loan row, when the option asks for it. The walk moves the funding table alone, so
        // the loan row read below is still the current one.
        const double points = incremental && l.incrLoan
                                  ? static_cast<double>(IncrementalPoints(ifund, l.account, o.start, o.end).real())
                                  : l.totPoints;
        if (l.exNote) {
            if (l.agtPrin == 'A') {
                f.v.add(l.noteSel);
                f.vCommissions += points;
                if (l.beneNum > 1) {
                    f.vd.add(l.noteSel);
                    f.vdInvestors += ActiveInvestors(share, l.account, o.end);
                    f.vdCommissions += points;
                }
            } else {
                ++f.viNumber;
                f.viPurchasePrice += l.notePur;
                f.viResalePrice += l.noteSel;
                if (l.beneNum > 1) {
                    f.vid.add(l.noteSelL);
                    f.vidInvestors += ActiveInvestors(share, l.account, o.end);
                    f.vidCommissions += points;
                }
            }
            continue;
        }
        // A reference into the figures, so the additions below land directly in the column the
        // report prints.
        Dre881Column& c = l.article7 ? f.article7 : f.other;
        const std::string ppp1 = loans.asString("PPP_1");
        for (const Dre881Fee& fee : Dre881Fees()) {
            // Article 7 loans take just the fees marked for them, in the total as well as in the
            // retained part.
            if (l.article7 && !fee.article7)
                continue;
            const double amount = loans.asFloat(fee.field);
            c.iiiTotal += amount;
            // The retained part is a subset of the total. With fees of 300 and 200 and a "Y" at
            // the position of the first alone, the total grows by 500 and the retained part by
            // 300.
            if (RetainedByBroker(ppp1, fee.position))
                c.iiiRetained += amount;
        }
        if (l.agtPrin == 'A') {
            c.i.add(reported);
            c.iCommissions += points;
            if (l.beneNum > 1) {
                c.ia.add(reported);
                c.iaInvestors += l.beneNum;
            }
            if (l.pOrR == 'R')
                c.ib.add(reported);
            // Whatever is not type "A" counts here, a blank TYPE_LOAN included.
            if (l.typeLoan != 'A')
                c.ic.add(reported);
            if (l.sec32)
                c.id.add(reported);
        } else if (l.agtPrin == 'P') {
            c.ii.add(reported);
            // As principal the broker's commission also takes in LENDORIG: 2,000 of points and 500
            // of LENDORIG give 2,500.
            c.iiCommissions += points + l.lendOrig;
            // A BENE_NUM of 0 or 1 goes to the single purchaser, so C.1 and C.2 together always
            // equal the section's total number.
            if (l.beneNum < 2) {
                c.iic1.add(reported);
            } else {
                c.iic2.add(reported);
                c.iic2Purchasers += l.beneNum;
            }
            if (l.pOrR == 'R')
                c.iia.add(reported);
            if (l.typeLoan != 'A')
                c.iib.add(reported);
            if (l.sec32)
                c.iid.add(reported);
        }
        // Tested outside the branches above, so VII takes a loan with P_OR_R "P" from either
        // column and whatever its AGT_PRIN.
        if (l.pOrR == 'P')
            f.vii.add(reported);
    }
    // Null stands both for an account without a loan row and for one the DOC filter rejects. The
    // pointer aims into the map, which the remaining passes must therefore leave unchanged.
    auto loanOf = [&facts](const std::string& account) -> const LoanFacts* {
        auto it = facts.find(account);
        return it == facts.end() || !it->second.passes ? nullptr : &it->second;
    };

    // First payment pass: each account with a deposit in the period, once. The ledger is read in
    // its record order (an index walk locks the index file at every step), the accounts already
    // counted kept aside.
    if (!f.aborted) {
        serv.setIndexTag("");
        std::unordered_set<std::string> seen;
        for (serv.first(); !serv.eof(); serv.next()) {
            if (!go())
                break;
            if (!InPeriod(serv.asDate("DEP_DATE"), o))
                continue;
            std::string account = serv.asString("ACCOUNT");
            if (seen.count(account))
                continue;
            // The loan's amount is added once per account, however many deposits it made: twelve
            // payments on a loan of 100,000 add 1 to A and 100,000 to E.
            if (const LoanFacts* l = loanOf(account)) {
                ++f.viiiA;
                f.viiiE += l->reported;
                if (l->fractional) {
                    ++f.viiiB;
                    f.viiiF += l->reported;
                }
            }
            // Accounts without a counted loan are remembered too, which saves looking them up
            // again. This has to stay the last use of `account`, as its text is moved away.
            seen.insert(std::move(account));
        }
    }

    // Second payment pass: the money of every deposit in the period, from the first one on or
    // after the start date.
    if (!f.aborted) {
        // The date order of this tag is what lets the walk start at the first day and stop at the
        // first later date. In record order the break below would drop deposits stored after a
        // late one.
        serv.setIndexTag("DEP_DATE");
        serv.findNearest(o.start);
        for (; !serv.eof(); serv.next()) {
            if (!go())
                break;
            const base::Date dep = serv.asDate("DEP_DATE");
            if (dep > o.end)
                break;
            // Guards the start of the period as well: a blank or earlier date at the position
            // found is passed over without ending the walk.
            if (!InPeriod(dep, o))
                continue;
            const LoanFacts* l = loanOf(serv.asString("ACCOUNT"));
            if (!l)
                continue;
            const double received = serv.asFloat("AMT_REC");
            f.viiiC += received;
            if (l->fractional)
                f.viiiD += received;
            f.viiiG += serv.asFloat("LATE_FEES");
            if (core::LateOwedOf(serv) == 1) {
                ++f.viiiI;
                f.viiiJ += serv.asFloat("OTHER_I");
            }
            // SRVC_FEE already holds the investors' servicing differential, so the checks' own
            // SVCDIF_FEE is not added again below.
            f.servicingCharges += serv.asFloat("SRVC_FEE");
        }
    }

    // Check pass: what the investors were paid of late charges and penalties, for the loans
    // the report counts; sums, so the history is read in its record order too.
    if (!f.aborted) {
        chk.setIndexTag("");
        for (chk.first(); !chk.eof(); chk.next()) {
            if (!go())
                break;
            if (!InPeriod(chk.asDate("CHK_DATE"), o))
                continue;
            if (!loanOf(chk.asString("ACCOUNT")))
                continue;
            // These two sums are not printed. They are subtracted in viiiH and viiiK: late charges
            // of 500 with 200 paid on to investors leave 300 retained by the broker.
            f.investorLateCharges += chk.asFloat("LATE_FEE");
            f.investorPenalties += chk.asFloat("INV_PPP");
        }
    }
    return f;
}

// ---- the report text

std::string Format15d(long long n) { return Pad(std::to_string(n), 15); }

std::string Format15n(double amount)
{
    // Rounded to whole cents before formatting, with halves going away from zero: 0.125 becomes 13
    // cents and prints as 0.13. An amount such as -0.004 rounds to a negative zero, which the next
    // test turns into a plain one.
    long double cents = std::round(static_cast<long double>(amount) * 100);
    if (cents == 0)
        cents = 0;  // no "-0.00"
    return Pad(base::formatFloat("#,##0.00", cents / 100), 15);
}

std::string CentredCompanyLine(const std::string& name)
{
    // The length is made signed before subtracting, so a name longer than 78 gives a negative gap,
    // clamped to 0, and not a huge unsigned number. A name of 20 characters gets (78 - 20) / 2 =
    // 29 blanks.
    const long long gap = std::clamp<long long>((78 - static_cast<long long>(name.size())) / 2, 0, 40);
    return std::string(static_cast<std::size_t>(gap), ' ') + name;
}

std::vector<std::string> Dre881Lines(const Dre881Figures& f, const reports::CompanyRow& company, base::Date start,
                                     base::Date end, base::Date today)
{
    // No line depends on a condition, so the count is the same for any figures, zeros included. A
    // line added or removed here changes the count stated in the header.
    std::vector<std::string> out;
    out.reserve(124);
    const Dre881Column& a = f.article7;
    const Dre881Column& b = f.other;
    auto line = [&out](const std::string& s) { out.push_back(s); };
    // The two-column writers put the Article 7 figure first and the other loans second: 15 + 2 +
    // 15 = 32 characters after the label, the width of the underline below the column heads.
    // Labels must keep their length, because the columns line up through them alone.
    auto dd = [&out](const char* label, long long x, long long y) {
        out.push_back(label + Format15d(x) + "  " + Format15d(y));
    };
    auto nn = [&out](const char* label, double x, double y) {
        out.push_back(label + Format15n(x) + "  " + Format15n(y));
    };
    auto d1 = [&out](const char* label, long long x) { out.push_back(label + Format15d(x)); };
    auto n1 = [&out](const char* label, double x) { out.push_back(label + Format15n(x)); };
    const std::string from = start.toMdy(), to = end.toMdy(), asOf = today.toMdy();
    const std::string rule(78, '_');

    line("");
    line("");
    line("MORTGAGE LOAN/TRUST DEED ANNUAL REPORT");
    line("RE 881 (Rev. 10/07)                                                   Page  1");
    line(std::string(78, '='));
    line("NAME OF REPORTING BROKER   : " + company.name);
    line("PRINCIPAL BUSINESS ADDRESS : " + company.street + " " + company.city + ", " + company.state);
    line("");
    line("FROM : " + from + "   TO : " + to + "   As of : " + asOf);
    line(rule);
    line("");
    line("I.   LOANS ORIGINATED AS AGENT                Article 7 Loans      Other Loans");
    line("                                              ________________________________");
    line("     Total Loans");
    dd("     Number................................   ", a.i.number, b.i.number);
    nn("     Aggregate Principal...................   ", a.i.amount, b.i.amount);
    nn("     Commissions Received..................   ", a.iCommissions, b.iCommissions);
    line("");
    line("     A. Multiple Lender Loans");
    dd("        1) Number..........................   ", a.ia.number, b.ia.number);
    nn("        2) Aggregate Principal.............   ", a.ia.amount, b.ia.amount);
    dd("        3) Number of Investors.............   ", a.iaInvestors, b.iaInvestors);
    line("");
    line("     B. Refinances of Previous Loans");
    dd("        1) Number..........................   ", a.ib.number, b.ib.number);
    nn("        2) Aggregate Principal.............   ", a.ib.amount, b.ib.amount);
    line("");
    line("     C. Balloon Payment and Interest only Loans");
    dd("        1) Number..........................   ", a.ic.number, b.ic.number);
    nn("        2) Aggregate Principal.............   ", a.ic.amount, b.ic.amount);
    line("");
    line("     D. Loan Covered Under Financial Code Section 4970");
    dd("        1) Number..........................   ", a.id.number, b.id.number);
    nn("        2) Aggregate Principal.............   ", a.id.amount, b.id.amount);
    line("");
    line("II.  LOANS ORIGINATED AS PRINCIPAL");
    line("");
    line("     Total Loans");
    dd("     Number................................   ", a.ii.number, b.ii.number);
    nn("     Aggregate Principal...................   ", a.ii.amount, b.ii.amount);
    nn("     Commissions Received..................   ", a.iiCommissions, b.iiCommissions);
    line("");
    line("     A. Refinances of Previous Loans");
    dd("        1) Number..........................   ", a.iia.number, b.iia.number);
    nn("        2) Aggregate Principal.............   ", a.iia.amount, b.iia.amount);
    line("");
    line("     B. Balloon Payment and Interest only Loans");
    dd("        1) Number..........................   ", a.iib.number, b.iib.number);
    nn("        2) Aggregate Principal.............   ", a.iib.amount, b.iib.amount);
    line("");
    line("     C. Principal (Broker Funded) Loans Resold");
    line("        1. Single Purchaser");
    dd("           a. Number.......................   ", a.iic1.number, b.iic1.number);
    nn("           b. Aggregate Principal..........   ", a.iic1.amount, b.iic1.amount);
    line("        2. Multiple Lender Loans");
    dd("           a. Number.......................   ", a.iic2.number, b.iic2.number);
    nn("           b. Aggregate Principal..........   ", a.iic2.amount, b.iic2.amount);
    dd("           c. Aggregate Number of Purchasers  ", a.iic2Purchasers, b.iic2Purchasers);
    line("");
    line("     D. Loan Covered Under Financial Code Section 4970");
    dd("        1) Number..........................   ", a.iid.number, b.iid.number);
    nn("        2) Aggregate Principal.............   ", a.iid.amount, b.iid.amount);
    line("");
    line("III.  COSTS AND EXPENSES CHARGED TO BORROWERS IN ORIGINATED LOANS");
    line("");
    nn("     Total.................................   ", a.iiiTotal, b.iiiTotal);
    nn("     Retained by Broker for Services.......   ", a.iiiRetained, b.iiiRetained);
    // Stands between the text of page 1 and that of page 2 and is a row of its own in the table,
    // counted among the 124.
    line("~");
    line("");
    line("");
    line(CentredCompanyLine(company.name));
    line("                               LOAN STATISTICS");
    line("                           " + from + " TO " + to);
    line("As of " + asOf + "                                                     Page  2");
    line(rule);
    line("");
    line("");
    line("IV.  LOANS FOR BROKER'S USE OR BENEFIT                       All Loans / Sales");
    line("         (Not Tracked)");
    line("");
    line("");
    line("V.  SALES OF NOTES AS AGENT");
    line("");
    line("     Total Loans");
    d1("     A. Number.................................................", f.v.number);
    n1("     B. Selling Price..........................................", f.v.amount);
    n1("     C. Commissions Received...................................", f.vCommissions);
    line("     D. Multiple Lender Sales");
    d1("        1) Number..............................................", f.vd.number);
    d1("        2) Number of Investor..................................", f.vdInvestors);
    n1("        3) Aggregate Principal.................................", f.vd.amount);
    n1("        4) Commissions Received................................", f.vdCommissions);
    line("");
    line("VI.  RESALES AS PRINCIPAL OF NOTES PURCHASED BY BROKER");
    line("");
    line("     Total Loans");
    d1("     A. Number.................................................", f.viNumber);
    n1("     B. Aggregate Purchase Price...............................", f.viPurchasePrice);
    n1("     C. Aggregate Resale Price.................................", f.viResalePrice);
    line("     D. Multiple Lender Resales");
    d1("        1) Number..............................................", f.vid.number);
    d1("        2) Number of Investor..................................", f.vidInvestors);
    n1("        3) Aggregate Principal.................................", f.vid.amount);
    n1("        4) Commissions Received................................", f.vidCommissions);
    line("");
    line("VII.  SALES OF REAL PROPERTY SALES (RPS)");
    d1("     A. Number.................................................", f.vii.number);
    n1("     B. Aggregate Selling Price................................", f.vii.amount);
    line("");
    line("VIII.  NOTE AND RPS CONTRACT SERVICING");
    d1("     A. Number Serviced by Broker..............................", f.viiiA);
    d1("     B. Number of Fractionalized Notes Serviced................", f.viiiB);
    line("     C. Total Amount of Payment Collected From Borrower");
    n1("        Including Payoffs......................................", f.viiiC);
    line("     D. Total Amount of Payment Collected From Borrower");
    n1("        Including Payoffs of Fractionalized Notes..............", f.viiiD);
    n1("     E. Total Amount of Loans Serviced.........................", f.viiiE);
    n1("     F. Total Amount of Fractionalized Loans Serviced..........", f.viiiF);
    n1("     G. Total Late Charges Paid................................", f.viiiG);
    n1("     H. Late Charges Retained by Broker........................", f.viiiH());
    d1("     I. Number Prepaid.........................................", f.viiiI);
    n1("     J. Total Amount Prepayment Penalties Paid by Borrowers....", f.viiiJ);
    n1("     K. Total Amount Prepayment Penalties Retained by Broker...", f.viiiK());
    n1("     L. Total Other Broker Charges for Servicing...............", f.viiiL());
    return out;
}

void WriteReportText(const std::string& path, const std::vector<std::string>& lines)
{
    // The table is created anew at each run, so rows of an earlier report do not remain, and must
    // exist before it is opened.
    xbase::createTable(path, "Name,Char,81;");
    xbase::Table t(path);
    t.open(xbase::OpenMode::Exclusive);
    for (const std::string& l : lines) {
        t.append();
        // The address line is the likeliest to be cut: its label takes 29 characters, which leaves
        // 52 for street, city and state.
        t.setString("Name", l.substr(0, 81));
        t.post();
    }
    t.close();
}

// The summary reads the table from the folder given to Dre881SummaryRequest, so the text must be
// written to that same folder.
std::string ReportTextFolder(const TData& data)
{
    return data.UserFolder.empty() ? data.ConnectionPath() : data.UserFolder;
}

// ---- the runs

std::string IncrementalPointsFormula(TData& d, base::Date first, base::Date last)
{
    HeldTable loans(d, d.tblLoans), ifund(d, d.tblIFund);
    reports::KeepPositions keep(d, {&d.tblLoans, &d.tblIFund});
    xbase::Table& l = d.tblLoans;
    // A sum of one term per such loan: a flat chain, however many loans there are.
    std::string text = "0";
    l.setIndexTag("");
    for (l.first(); !l.eof(); l.next()) {
        if (!l.asBoolean("INCR_LOAN"))
            continue;
        // The formula compares with the trimmed field, so trailing blanks are removed here as
        // well; otherwise the two sides could differ for a padded account.
        std::string account = l.asString("ACCOUNT");
        while (!account.empty() && account.back() == ' ')
            account.pop_back();
        const base::Currency points = IncrementalPoints(d.tblIFund, account, first, last);
        // An account with 250 points adds a term that yields 250.0000 for its own loan and 0 for
        // the rest, so the sum gives one loan's points at a time. The fixed four decimals keep
        // what IncrementalPoints summed.
        text += " + IIF(Trim({Loan.ACCOUNT}) = " + reports::TextFormula(account) + ", " +
                base::formatFloat("0.0000", points.real()) + ", 0)";
    }
    return text;
}

core::ReportRequest Dre881SummaryRequest(const std::string& textFolder)
{
    return reports::Request("Loan Status Report", core::ChooseReportFile("QV_881.Rpt", "QX_881.Rpt"), textFolder, "", "",
                            {});
}

// The jump after item 2 leaves out section IV, which the summary prints as not tracked: item 2
// gives 3 and item 3 gives 5. The item's range is not checked here.
int Dre881Section(int selectorItem) { return selectorItem < 3 ? selectorItem + 1 : selectorItem + 2; }

core::ReportRequest Dre881BreakdownRequest(int section, base::Date start, base::Date end, bool inclDoc,
                                           const std::string& incrPoints)
{
    reports::Formulas f;
    f.add("StartDate", reports::DateFormula(start, reports::DateForm::One));
    f.add("EndDate", reports::DateFormula(end, reports::DateForm::One));
    f.add("lInclDoc", reports::LogicalFormula(inclDoc));
    // An empty text means the caller wants no instalment points, and neither formula is sent.
    // IncrementalPointsFormula returns at least "0", so its result switches them on even when
    // there is no such loan.
    if (!incrPoints.empty()) {
        f.add("lIncrPoints", reports::LogicalFormula(true));
        f.add("IncrPoints", incrPoints);
    }
    return reports::Request("Loan Status Report", "QX_881P" + std::to_string(section) + ".Rpt", TfrmMain::DataPath(), "",
                            "", f);
}

} // namespace tax
