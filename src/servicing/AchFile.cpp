/*
 * Turns checks paid to investors and loan payments due from borrowers into the text of an ACH
 * file, a run of fixed 94-character records, and puts that text on disk. History rows are grouped
 * by InvestorCreditsOf and pass through PlanInvestorAch; loans become dated debits in
 * BorrowerDebits. Both kinds share the AchEntry shape, so BuildAchFile serves both directions. The
 * functions keep no state between calls and report trouble as text, where an empty string means
 * success. The origin has to pass AchOriginError before a file is built, and the finished text
 * goes to WriteAchFileInPlace last.
 */
#include "servicing/AchFile.h"

#include "core/EntryRules.h"

#include "base/Text1252.h"
#include "base/Trim.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>

namespace servicing {
namespace {

std::string noBlanks(std::string_view s)
{
    std::string out;
    for (char c : s)
        if (c != ' ')
            out += c;
    return out;
}

// Left-justified, padded with blanks or cut to the width.
std::string pad(std::string_view s, std::size_t width)
{
    // Folding to plain characters comes first and gives one character per byte, so the cut or fill
    // afterwards leaves exactly width columns.
    std::string out = AchPrintable(s);
    out.resize(width, ' ');
    return out;
}

// Right-justified with leading zeros; a value wider than the field keeps its rightmost digits.
std::string num(long long value, std::size_t width)
{
    // The sign is dropped because the field holds digits only. For example, 1250 in a width of 10
    // gives 0000001250.
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (digits.size() > width)
        return digits.substr(digits.size() - width);
    return std::string(width - digits.size(), '0') + digits;
}

// Rounding to two places first means the division by the raw units in one cent has no fraction of
// a cent to cut off.
long long centsOf(base::Currency amount) { return amount.roundedAway(2).raw() / (base::Currency::Scale / 100); }

std::string yymmdd(base::Date d)
{
    std::string s = d.toDbf();
    return s.substr(2);
}

// The eight digits that identify the bank; a ninth, the check digit, is dropped because records
// carry it in a column of its own.
std::string first8(std::string_view routing)
{
    std::string r = base::trim(routing, base::kBlanksAndTabs);
    return r.substr(0, std::min<std::size_t>(8, r.size()));
}

// What one routing number adds to the entry hash: its first eight digits read as a number. An
// empty number or one with a non-digit among them adds 0.
long long hashPart(std::string_view routing)
{
    const std::string r = first8(routing);
    if (r.empty())
        return 0;
    long long v = 0;
    for (char c : r) {
        if (c < '0' || c > '9')
            return 0;
        v = v * 10 + (c - '0');
    }
    return v;
}

// The check-digit position of a file: the computed digit (an entry without one is never written,
// but the origin's own position must still hold one character).
std::string digitOrBlank(std::string_view routing)
{
    const std::string d = AbaCheckDigit(base::trim(routing, base::kBlanksAndTabs));
    return d == "error" ? std::string(" ") : d;
}

// Replaces a Windows-1252 letter with its unaccented form, and anything without one, control
// characters included, with a blank. It must return a single character even for ligatures, or the
// columns after it would shift. Each row of the table covers 16 codes; the blanks inside it stand
// at 0xD7 and 0xF7, the multiplication and division signs.
char plainLetter(unsigned char c)
{
    // Windows-1252 0xC0..0xFF.
    static const char latin[] = "AAAAAAACEEEEIIII"  // C0..CF
                                "DNOOOOO OUUUUYTs"  // D0..DF
                                "aaaaaaaceeeeiiii"  // E0..EF
                                "dnooooo ouuuuyty"; // F0..FF
    if (c >= 0xC0)
        return latin[c - 0xC0];
    switch (c) {
    case 0x8A: return 'S';
    case 0x9A: return 's';
    case 0x8E: return 'Z';
    case 0x9E: return 'z';
    case 0x9F: return 'Y';
    case 0x8C: return 'O';
    case 0x9C: return 'o';
    default: return ' ';
    }
}

std::string who(AchDirection direction, const AchEntry& e)
{
    return (direction == AchDirection::Borrower ? "Borrower " : "Investor ") + base::trim(e.key, base::kBlanksAndTabs);
}

// Appends to out the due days within from..to, both ends included. It walks from the first payment
// rather than from the start of the range, so the days stay on the loan's own schedule; days
// before low are stepped over and not reported. The caller clears out.
void dueDaysIn(int periodsPerYear, base::Date balloon, base::Date nextPayment, base::Date firstPayment,
               base::Date from, base::Date to, std::vector<base::Date>& out)
{
    // Steps are whole months, so a frequency above 12 would give a step of zero and an endless
    // loop. 24 is let through because it has its own rule below.
    if (periodsPerYear <= 0 || (periodsPerYear != 24 && 12 / periodsPerYear == 0))
        return;
    const base::Date epoch = base::Date::fromYmd(1899, 12, 30);
    // Without a first payment the walk starts at 30 December 1899, which gives the schedule a
    // fixed starting point.
    if (firstPayment.isBlank())
        firstPayment = epoch;
    const base::Date low = std::max({from, nextPayment, firstPayment});
    // No payment falls after the balloon day, though one on that day counts. A blank balloon
    // yields no days at all.
    const base::Date high = std::min(to, balloon);
    if (balloon.isBlank() || low > high)
        return;
    base::Date d = firstPayment;
    for (int step = 1; d <= high; ++step) {
        if (d >= low)
            out.push_back(d);
        // Twice a month means the first payment's day and 15 days later. From 1 January, step 1
        // gives 16 January, step 2 gives 1 February and step 3 gives 16 February. Each date is
        // counted from firstPayment, so the 15-day shifts do not add up.
        if (periodsPerYear == 24)
            d = step % 2 ? firstPayment.addMonths(step / 2).addDays(15) : firstPayment.addMonths(step / 2);
        else
            d = d.addMonths(12 / periodsPerYear);
    }
}

} // namespace

std::string AbaCheckDigit(std::string_view routing)
{
    const std::optional<char> d = core::RoutingCheckDigit(routing);
    return d ? std::string(1, *d) : std::string("error");
}

// Accepts eight digits, or nine when the last equals the computed check digit. A number of zeros
// alone is refused separately, whatever its check digit.
bool AbaRoutingUsable(std::string_view routing)
{
    const std::string r = base::trim(routing, base::kBlanksAndTabs);
    if (r.size() != 8 && r.size() != 9)
        return false;
    const std::string d = AbaCheckDigit(r);
    if (d == "error" || r.find_first_not_of('0') == std::string::npos)
        return false;
    return r.size() == 8 || r[8] == d[0];
}

// Asks for the due days of a one-day range, so the answer follows the same schedule rules as
// BorrowerDebits.
bool IsPaymentDueOn(int periodsPerYear, base::Date balloon, base::Date nextPayment, base::Date firstPayment,
                    base::Date day)
{
    std::vector<base::Date> days;
    dueDaysIn(periodsPerYear, balloon, nextPayment, firstPayment, day, day, days);
    return !days.empty();
}

// Keeps printable ASCII and folds the rest through plainLetter. The result is as long as the
// input, which pad relies on.
std::string AchPrintable(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        out += (c >= 0x20 && c <= 0x7E) ? ch : plainLetter(c);
    }
    return out;
}

std::string AchOriginError(const AchOrigin& origin)
{
    if (!AbaRoutingUsable(origin.routing) || noBlanks(origin.account).empty())
        return "Company ABA routing # error.";
    return {};
}

// Tests routing number, transaction code and account in that order and reports the first failure
// only. Borrowers are debited (27, 37) and investors credited (22, 32), so a code of the other
// direction is refused. Amount and name are not tested here; BuildAchFile handles those.
std::string AchEntryError(AchDirection direction, const AchEntry& entry)
{
    const bool borrower = direction == AchDirection::Borrower;
    if (!AbaRoutingUsable(entry.routing))
        return who(direction, entry) + (borrower ? ": Invalid ABA routing #" : ": Invalid ABA routing #.");
    const std::string code = base::trim(entry.tcode, base::kBlanksAndTabs);
    const bool codeOk = borrower ? (code == "27" || code == "37") : (code == "22" || code == "32");
    if (!codeOk)
        return who(direction, entry) + (borrower ? ": Transaction code must be 27 (checking) or 37 (savings)."
                                                 : ": Transaction code must be 22 (checking) or 32 (savings).");
    if (noBlanks(entry.account).empty())
        return who(direction, entry) + ": Bank account # cannot be blank.";
    return {};
}

// Looks at the first five characters only, so a name that begins with five blanks counts as blank
// even if text follows.
std::string AchNameWarning(AchDirection direction, const AchEntry& entry)
{
    const std::string head = entry.name.substr(0, std::min<std::size_t>(5, entry.name.size()));
    if (base::trim(head, base::kBlanksAndTabs).empty())
        return who(direction, entry) + ": NAME cannot be blank.";
    return {};
}

// Builds the records in file order: file header, batch header, entries with their addenda, the
// offsetting entry, batch control, file control. It checks the entries but not the origin, so
// AchOriginError has to pass first, as PlanInvestorAch arranges. Unusable entries are left out and
// the rest go on, while a refusal cancels the whole file and returns no text. The indexes in
// written point into the entries passed in.
AchFileResult BuildAchFile(AchDirection direction, const AchOrigin& origin, const std::vector<AchEntry>& entries,
                           const base::DateTime& created, base::Date effective)
{
    const bool borrower = direction == AchDirection::Borrower;
    const bool old = origin.option == 'O';
    const std::string r8 = pad(first8(origin.routing), 8);
    // Ten columns: a blank, eight digits and the check digit. The header uses it twice, since the
    // originator's bank is both destination and origin.
    const std::string dest = " " + r8 + digitOrBlank(origin.routing);
    // Option O writes the tax number as it is; the others put a 1 in front, so 123456789 becomes
    // 1123456789.
    const std::string companyId = old ? pad(base::trim(origin.taxId, base::kBlanksAndTabs), 10) : pad("1" + base::trim(origin.taxId, base::kBlanksAndTabs), 10);
    const std::string company = base::trim(origin.companyName, base::kBlanksAndTabs);

    AchFileResult res;
    std::vector<std::string> recs;
    const std::string hhnn = num(created.hour(), 2) + num(created.minute(), 2);
    recs.push_back("1" "01" + dest + dest + yymmdd(created.date) + hhnn + "A" "094" "10" "1" +
                   (borrower && old ? std::string(23, ' ') : pad(base::trim(origin.bankName, base::kBlanksAndTabs), 23)) +
                   (borrower && old ? std::string(23, ' ') : pad(company, 23)) + std::string(8, ' '));
    const std::string sec = base::trim(origin.achType, base::kBlanksAndTabs) == "CCD" ? "CCD" : "PPD";
    recs.push_back("5" "200" + pad(company, 16) + std::string(20, ' ') + companyId + sec +
                   pad(borrower ? "BORR PMT" : "INTEREST", 10) + std::string(6, ' ') + yymmdd(effective) +
                   std::string(3, ' ') + "1" + r8 + "0000001");

    // seq numbers the entries and also counts entry and addenda records together, so it moves by
    // two per entry. The first entry is 1, the second 3, and after two entries it stands at 4.
    long long seq = 0, hash = 0, total = 0;
    std::vector<std::string> refusals;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const AchEntry& e = entries[i];
        // A zero or negative amount is counted as left out but gets no message, unlike an entry
        // that fails AchEntryError.
        if (e.amount <= base::Currency()) {
            ++res.leftOut;
            continue;
        }
        if (std::string err = AchEntryError(direction, e); !err.empty()) {
            res.messages.push_back(std::move(err));
            ++res.leftOut;
            continue;
        }
        const long long cents = centsOf(e.amount);
        // An amount cut to ten digits or an entry nobody can be named by would pay the wrong
        // sum or the wrong person: the file is refused rather than written so.
        if (cents > AchMaxEntryCents)
            refusals.push_back(who(direction, e) + ": " + e.amount.toString(2) +
                               " is more than an ACH entry can carry (99,999,999.99).");
        // A blank name stops the whole file here, although the function that finds it calls it a
        // warning. The loop still runs on, so one refusal lists every such problem at once.
        if (std::string warn = AchNameWarning(direction, e); !warn.empty())
            refusals.push_back(std::move(warn));
        ++seq;
        recs.push_back("6" + pad(base::trim(e.tcode, base::kBlanksAndTabs), 2) + pad(first8(e.routing), 8) + digitOrBlank(e.routing) +
                       pad(noBlanks(e.account), 17) + num(cents, 10) + pad(base::trim(e.id, base::kBlanksAndTabs), 15) + pad(e.name, 22) +
                       "  " "1" + r8 + num(seq, 7));
        // The addenda record repeats the sequence number of its entry, so seq may only move on
        // after this line.
        recs.push_back("7" "05" + pad(e.addenda, 80) + "0001" + num(seq, 7));
        ++seq;
        total += cents;
        hash += hashPart(e.routing);
        res.written.push_back(i);
    }
    if (total > AchMaxEntryCents)
        refusals.push_back("The batch total " + base::Currency::fromRaw(total * (base::Currency::Scale / 100)).toString(2) +
                           " is more than its offsetting entry can carry (99,999,999.99).");
    // Clearing written matters because its indexes tell the caller which entries went out; after a
    // refusal none did. Messages and leftOut stay filled.
    if (!refusals.empty()) {
        for (const std::string& r : refusals)
            res.refusal += (res.refusal.empty() ? "" : "\n") + r;
        res.written.clear();
        return res;
    }
    // One entry on the originator's own account balances the batch: a credit (22) against borrower
    // debits, a debit (27) against investor credits. That is why both control records carry the
    // same total for debits and credits. It has no addenda, hence the 0 flag and the single step
    // of seq.
    if (total > 0) {
        ++seq;
        recs.push_back("6" + std::string(borrower ? "22" : "27") + r8 + digitOrBlank(origin.routing) +
                       pad(noBlanks(origin.account), 17) + num(total, 10) + pad(base::trim(origin.taxId, base::kBlanksAndTabs), 15) +
                       pad(company, 22) + "  " "0" + r8 + num(seq, 7));
        hash += hashPart(origin.routing);
    }
    // The hash field has ten digits, and a larger sum keeps its lowest ten.
    hash %= 10000000000LL;
    recs.push_back("8" "200" + num(seq, 6) + num(hash, 10) + num(total, 12) + num(total, 12) + companyId +
                   std::string(19, ' ') + std::string(6, ' ') + r8 + "0000001");
    // The four extra records are the two headers and two controls. Three entries give seq 7 with
    // the offset, so 11 records and, rounded up, 2 blocks of ten.
    const long long records = seq + 4;
    const long long blocks = (records + 9) / 10;
    recs.push_back("9" "000001" + num(blocks, 6) + num(seq, 8) + num(hash, 10) + num(total, 12) + num(total, 12) +
                   std::string(39, ' '));
    res.records = static_cast<int>(records);
    // Fills the last block with lines of nines, nine of them for 11 records. Option 2 leaves them
    // out, but the block count in the control record is the same either way, and res.records does
    // not include them.
    if (origin.option != '2')
        while (static_cast<long long>(recs.size()) < blocks * 10)
            recs.push_back(std::string(94, '9'));
    for (const std::string& r : recs) {
        res.text += r;
        res.text += "\r\n";
    }
    res.total = base::Currency::fromRaw(total * (base::Currency::Scale / 100));
    return res;
}

// True when the investor is set to direct deposit, directPc is off and the bank details would pass
// the same test as in the file. The trial entry needs no amount because AchEntryError ignores it.
bool PaidByAch(const AchInvestor& investor)
{
    if (!investor.directDep || investor.directPc)
        return false;
    AchEntry e;
    e.routing = investor.routing;
    e.tcode = investor.tcode;
    e.account = investor.account;
    return AchEntryError(AchDirection::Investor, e).empty();
}

// Joins the history rows of one check and investor into a single credit, in order of first
// appearance. Rows of 250.00 and 50.00 under the same check give one credit of 300.00, while two
// investors sharing a check number stay apart.
std::vector<InvestorCredit> InvestorCreditsOf(const std::vector<AchHistoryRow>& rows, base::Date from, base::Date to,
                                              const std::vector<AchInvestor>& investors)
{
    std::map<std::string, const AchInvestor*> byNumber;
    // emplace keeps the first investor of a repeated number. The map points into investors, which
    // is not changed while it is in use.
    for (const AchInvestor& inv : investors)
        byNumber.emplace(base::trim(inv.invNum, base::kBlanksAndTabs), &inv);
    std::vector<InvestorCredit> credits;
    std::map<std::pair<long, std::string>, std::size_t> index;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const AchHistoryRow& row = rows[i];
        if (!row.directDep || row.chkDate < from || row.chkDate > to)
            continue;
        const std::string inv = base::trim(row.invNum, base::kBlanksAndTabs);
        // The position offered is the one the new credit is about to take. If the pair is already
        // known, emplace changes nothing and returns the earlier position.
        auto [it, added] = index.emplace(std::make_pair(row.chkNum, inv), credits.size());
        if (added) {
            InvestorCredit c;
            c.chkNum = row.chkNum;
            c.entry.key = inv;
            // An investor not found leaves the bank fields blank, so a credit with a positive
            // amount is later left out with a routing message instead of vanishing here.
            if (auto f = byNumber.find(inv); f != byNumber.end()) {
                const AchInvestor& b = *f->second;
                c.entry.tcode = base::trim(b.tcode, base::kBlanksAndTabs);
                c.entry.routing = base::trim(b.routing, base::kBlanksAndTabs);
                c.entry.account = b.account;
                c.entry.id = base::trim(b.ssn, base::kBlanksAndTabs);
                c.entry.name = base::trim(b.name, base::kBlanksAndTabs);
            }
            c.entry.addenda = "INV# " + inv + ", CHECK# " + std::to_string(row.chkNum);
            credits.push_back(std::move(c));
        }
        InvestorCredit& c = credits[it->second];
        c.entry.amount += row.total;
        // One exported row marks the whole credit as exported, because its rows are paid together.
        // The row indexes kept below let a caller trace a credit back to its history rows.
        c.exported = c.exported || row.exported;
        c.rows.push_back(i);
    }
    return credits;
}

std::string AlreadyExportedText(const std::vector<InvestorCredit>& credits)
{
    std::string text;
    for (const InvestorCredit& c : credits)
        if (c.exported) {
            if (!text.empty())
                text += "\n";
            text += "Check #" + std::to_string(c.chkNum) + " was already added to an ACH export";
        }
    return text;
}

// Makes one debit per due day of each loan that qualifies, each for the full payment, impound and
// fee. A monthly loan over a range with two due days gives two debits. The tests here and in
// BorrowerSkipReason must be changed together.
std::vector<BorrowerDebit> BorrowerDebits(const std::vector<AchLoan>& loans, base::Date from, base::Date to)
{
    std::vector<BorrowerDebit> out;
    std::vector<base::Date> days;
    for (const AchLoan& loan : loans) {
        if (base::trim(loan.routing, base::kBlanksAndTabs).empty() || !loan.collectByAch || loan.suspended || loan.missingRows)
            continue;
        const base::Currency amount = loan.payment + loan.impound + loan.borrowerFee;
        if (amount <= base::Currency() || loan.remainingBalance <= base::Currency())
            continue;
        days.clear();
        dueDaysIn(loan.periodsPerYear, loan.balloon, loan.nextPayment, loan.firstPayment, from, to, days);
        for (base::Date d : days) {
            BorrowerDebit debit;
            debit.due = d;
            debit.entry.key = base::trim(loan.account, base::kBlanksAndTabs);
            debit.entry.tcode = base::trim(loan.tcode, base::kBlanksAndTabs);
            debit.entry.routing = base::trim(loan.routing, base::kBlanksAndTabs);
            debit.entry.account = loan.bankAccount;
            debit.entry.amount = amount;
            debit.entry.id = base::trim(loan.ssn, base::kBlanksAndTabs);
            debit.entry.name = base::trim(loan.lastName, base::kBlanksAndTabs) + base::trim(loan.firstName, base::kBlanksAndTabs);
            debit.entry.addenda = "BORR# " + base::trim(loan.account, base::kBlanksAndTabs);
            out.push_back(std::move(debit));
        }
    }
    // The stable sort keeps loans due on the same day in the order they were passed in.
    std::stable_sort(out.begin(), out.end(), [](const BorrowerDebit& a, const BorrowerDebit& b) { return a.due < b.due; });
    return out;
}

// Explains why a loan gives no debit, naming the first reason that applies; empty means none was
// found. It does not look at collectByAch, so a loan not collected by ACH gets no reason for that.
std::string BorrowerSkipReason(const AchLoan& loan, base::Date from, base::Date to)
{
    if (loan.missingRows)
        return "no loan or borrower record";
    if (loan.suspended)
        return "marked to skip ACH";
    if (base::trim(loan.routing, base::kBlanksAndTabs).empty())
        return "no bank routing #";
    if (loan.payment + loan.impound + loan.borrowerFee <= base::Currency())
        return "no payment amount";
    if (loan.remainingBalance <= base::Currency())
        return "paid off (no balance left)";
    const int n = loan.periodsPerYear;
    // This and the balloon test repeat conditions of dueDaysIn, which would otherwise all end up
    // as no payment due in the range.
    if (n <= 0 || (n != 24 && 12 / n == 0))
        return "no payment frequency";
    if (loan.balloon.isBlank())
        return "no maturity date (BALLON_DAY)";
    std::vector<base::Date> days;
    dueDaysIn(n, loan.balloon, loan.nextPayment, loan.firstPayment, from, to, days);
    if (days.empty())
        return "no payment due in the range";
    return {};
}

// A range of one day is allowed. The effective date is compared by calendar alone: with to on 5
// March, 5 March is refused and 6 March passes.
std::string AchRequestError(base::Date from, base::Date to, base::Date effective, const std::string& fileName)
{
    if (from > to)
        return "Check From Date must be earlier Check To Date";
    if (!(to < effective))
        return "Effective Date must be at least one business day after Check To Date";
    if (base::trim(fileName, base::kBlanksAndTabs).empty())
        return "Please enter file name!";
    return {};
}

InvestorAchPlan PlanInvestorAch(const std::vector<AchHistoryRow>& rows, const std::vector<AchInvestor>& investors,
                                const AchOrigin& origin, base::Date from, base::Date to, bool includeExported,
                                const base::DateTime& created, base::Date effective)
{
    // With an unusable origin the grouping is skipped; the other overload, called with no credits,
    // sets the error text.
    if (!AchOriginError(origin).empty())
        return PlanInvestorAch(std::vector<InvestorCredit>{}, origin, includeExported, created, effective);
    return PlanInvestorAch(InvestorCreditsOf(rows, from, to, investors), origin, includeExported, created, effective);
}

// Picks the credits to send and builds their file. entries runs parallel to plan.credits, so an
// index in plan.file.written also finds the credit and, through it, the history rows. Anything
// that reorders plan.credits would break that link.
InvestorAchPlan PlanInvestorAch(std::vector<InvestorCredit> credits, const AchOrigin& origin, bool includeExported,
                                const base::DateTime& created, base::Date effective)
{
    InvestorAchPlan plan;
    plan.error = AchOriginError(origin);
    if (!plan.error.empty())
        return plan;
    for (InvestorCredit& c : credits)
        if (includeExported || !c.exported)
            plan.credits.push_back(std::move(c));
    std::vector<AchEntry> entries;
    for (const InvestorCredit& c : plan.credits)
        entries.push_back(c.entry);
    plan.file = BuildAchFile(AchDirection::Investor, origin, entries, created, effective);
    if (!plan.file.refusal.empty()) {
        plan.error = plan.file.refusal;
    } else if (plan.file.written.empty()) {
        // Even with no entries BuildAchFile returns headers and controls, so the text is cleared
        // to keep an empty batch from being written.
        plan.error = "No entries to export.";
        plan.file.text.clear();
    }
    return plan;
}

// An absolute name ignores both folders; a relative one goes under the chosen folder, or the data
// folder if none was chosen. Normalizing works on the text alone, so the path need not exist.
std::string ResolveAchPath(const std::string& name, const std::string& chosenFolder, const std::string& dataFolder)
{
    const std::filesystem::path p(name);
    if (p.is_absolute())
        return p.lexically_normal().string();
    const std::string& base = chosenFolder.empty() ? dataFolder : chosenFolder;
    return (std::filesystem::path(base) / p).lexically_normal().string();
}

// Writes to a temporary file beside the target and renames it over the target at the end, so a
// failed write leaves an existing file as it was. Returns an empty string on success.
std::string WriteAchFileInPlace(const std::string& path, const std::string& text)
{
    namespace fs = std::filesystem;
    const fs::path target(path);
    fs::path temp = target;
    temp += ".tmp";
    // A temporary name already in use is not overwritten; the tries run .tmp, .tmp1, .tmp2 and so
    // on.
    for (int i = 1; fs::exists(temp); ++i) {
        temp = target;
        temp += ".tmp" + std::to_string(i);
    }
    {
        // Binary mode keeps the CR LF endings as built; text mode on Windows would add a second
        // CR. The enclosing block closes the stream before the rename, which Windows can refuse
        // for an open file.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return "Cannot create " + temp.string() + ".";
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        if (!out) {
            out.close();
            std::error_code ec;
            fs::remove(temp, ec);
            return "Cannot write " + temp.string() + ".";
        }
    }
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) {
        // A separate error code for the cleanup keeps the rename's own reason for the message.
        std::error_code ignored;
        fs::remove(temp, ignored);
        return "Cannot write " + target.string() + ": " + ec.message() + ".";
    }
    return {};
}

} // namespace servicing
