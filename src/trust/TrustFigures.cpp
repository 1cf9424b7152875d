/*
 * Sums trust money by walking whole tables and testing names and dates in code. A walk of the
 * register, the servicing ledger or the check history holds its table with HeldTable and then lays
 * a WholeTable over it, so a window's range or filter cannot hide rows from a sum. AccountBalances
 * makes one record per bank row, and BuildAccountBalances stores these records in the work table
 * for the report.
 */
#include "trust/TrustFigures.h"
#include "base/Text1252.h"
#include "core/DataMod.h"
#include "core/ServRow.h"
#include "reports/ReportDialog.h"
#include "trust/BankAccounts.h"
#include "xbase/Table.h"
#include "base/Trim.h"

#include <map>

namespace trust {

namespace {

// Ledger rows of the servicing account that are no money of the account.
constexpr int kExcludedPrinOwed = 540;

// An empty std::function throws when called, and callers may leave the step out.
void Step(const std::function<void()>& step)
{
    if (step)
        step();
}

// Trimmed and upper-cased, so "Main " and "MAIN" give one key.
std::string NameKey(const std::string& name) { return base::cp1252::upper(base::trim(name, base::kBlanksAndTabs)); }

// Dates compare as "yyyymmdd" texts, so a blank date stands before every other.
std::string Key(base::Date d) { return d.toDbf(); }

// Gives the table its tag, range and filter back after a walk of the whole table, so a window
// that shows it goes on with its own view.
class WholeTable {
public:
    explicit WholeTable(xbase::Table& t)
        : t_(t), tag_(t.indexTag()), filter_(t.filter()), range_(t.range()), eof_(t.eof())
    {
        if (!eof_)
            at_ = t.bookmark();
        if (!filter_.empty())
            t_.setFilter("");
        if (range_)
            t_.cancelRange();
        t_.setIndexTag("");
    }
    // The tag goes back first because a range is made of keys of that tag, and the bookmark last
    // because setting the others can move the table. A table that stood at its end has no bookmark
    // to return to. Errors are swallowed, as one leaving a destructor would end the program.
    ~WholeTable()
    {
        try {
            t_.setIndexTag(tag_);
            if (range_)
                t_.setRange(range_->first, range_->second);
            if (!filter_.empty())
                t_.setFilter(filter_);
            if (!eof_)
                t_.gotoBookmark(at_);
        } catch (const std::exception&) {
        }
    }
    // A copy would put the view back a second time.
    WholeTable(const WholeTable&) = delete;
    WholeTable& operator=(const WholeTable&) = delete;

private:
    xbase::Table& t_;
    std::string tag_, filter_;
    std::optional<std::pair<std::string, std::string>> range_;
    bool eof_;
    xbase::Bookmark at_{};
};

} // namespace

bool SameTrustName(const std::string& rowName, const std::string& account)
{
    return NameKey(rowName) == NameKey(account);
}

base::Currency BeginningBalance(TData& data, const std::string& trustAccount, base::Date from,
                                const std::optional<std::string>& vendor)
{
    // Declared before the WholeTable: locals are destroyed in reverse, so the view is put back
    // while the table is still held.
    HeldTable held(data, data.tblTrust1);
    xbase::Table& t = data.tblTrust1;
    WholeTable whole(t);
    const std::string account = NameKey(trustAccount);
    const std::string before = Key(from);
    const std::string vend = vendor ? base::trim(*vendor, base::kBlanksAndTabs) : std::string();
    base::Currency balance;
    for (t.first(); !t.eof(); t.next()) {
        // The from date itself is left out: from 03/01, a row of 02/28 counts and one of 03/01
        // does not. An undated row counts, as its key stands before the others; a blank from date
        // gives zero.
        if (NameKey(t.asString("TRUST_NAME")) != account || Key(t.asDate("REC_DATE")) >= before)
            continue;
        // A vendor that is given but blank keeps just the rows without a vendor, unlike no vendor
        // at all, which keeps them all. Case matters here, though not in the account name.
        if (vendor && base::trim(t.asString("VENDOR_NUM"), base::kBlanksAndTabs) != vend)
            continue;
        balance += t.asCurrency("DEP_AMOUNT") - t.asCurrency("CHK_AMOUNT");
    }
    return balance;
}

bool IsOutstanding(base::Date recDate, bool cleared, base::Date asOf)
{
    // The as-of day counts: an uncleared row of 03/31 is outstanding as of 03/31, one of 04/01 is
    // not.
    return !cleared && !recDate.isBlank() && !(asOf < recDate);
}

std::string PlainNumber(base::Currency value)
{
    std::string s = value.toString(4);
    // Zeros are cut only behind a decimal point, or "300" would shrink to "3". So "12.5000"
    // becomes "12.5" and "300.0000" first "300." and then "300".
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.')
            s.pop_back();
    }
    return s == "-0" ? "0" : s;
}

std::vector<AccountFigures> AccountBalances(TData& data, base::Date from, base::Date to,
                                            const std::function<void()>& step)
{
    Step(step);
    std::vector<AccountFigures> rows;
    {
        HeldTable banks(data, data.tblBankTrust);
        xbase::Table& b = data.tblBankTrust;
        for (b.first(); !b.eof(); b.next())
            rows.push_back({base::trim(b.asString("TRUST_NAME"), base::kBlanksAndTabs), {}, {}, {}});
    }
    const std::string start = Key(from), end = Key(to);
    // One walk of the register for all accounts: each row counts for every bank row of its name.
    std::map<std::string, std::vector<std::size_t>> byName;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].name != kServicingAccount)
            byName[NameKey(rows[i].name)].push_back(i);
    }
    if (!byName.empty()) {
        HeldTable held(data, data.tblTrust1);
        xbase::Table& t = data.tblTrust1;
        WholeTable whole(t);
        for (t.first(); !t.eof(); t.next()) {
            const auto it = byName.find(NameKey(t.asString("TRUST_NAME")));
            if (it == byName.end())
                continue;
            const std::string date = Key(t.asDate("REC_DATE"));
            if (date > end)
                continue;
            const base::Currency dep = t.asCurrency("DEP_AMOUNT"), chk = t.asCurrency("CHK_AMOUNT");
            const bool transfer = base::trim(t.asString("CODE"), base::kBlanksAndTabs) == "TR";
            for (std::size_t i : it->second) {
                // With a range from 03/01, a deposit of 500 on 02/28 goes to opening, and a
                // deposit of 200 and a check of 50 on 03/05 go to in and out, so ending() gives
                // 650.
                if (date < start)
                    rows[i].opening += dep - chk;
                else if (!transfer) {
                    rows[i].in += dep;
                    rows[i].out += chk;
                }
            }
        }
    }
    for (AccountFigures& r : rows) {
        // Trust accounts got their sums in the register walk above; what is left for them is the
        // progress step.
        if (r.name != kServicingAccount) {
            Step(step);
            continue;
        }
        {
            HeldTable held(data, data.tblServFile);
            xbase::Table& s = data.tblServFile;
            WholeTable whole(s);
            for (s.first(); !s.eof(); s.next()) {
                // Skipped before the date test, so these rows stay out of the opening balance too.
                if (core::PrinOwedOf(s) == kExcludedPrinOwed)
                    continue;
                const std::string date = Key(s.asDate("DEP_DATE"));
                const base::Currency amount = s.asCurrency("AMT_REC");
                if (date < start)
                    r.opening += amount;
                else if (date <= end) {
                    // Subtracting a negative amount adds to out: -75 raises it by 75, which keeps
                    // out positive as ending() expects.
                    if (amount < base::Currency())
                        r.out -= amount;
                    else
                        r.in += amount;
                }
            }
        }
        Step(step);
        {
            HeldTable held(data, data.tblChkHist);
            xbase::Table& c = data.tblChkHist;
            WholeTable whole(c);
            for (c.first(); !c.eof(); c.next()) {
                const std::string date = Key(c.asDate("CHK_DATE"));
                const base::Currency amount = c.asCurrency("TOTAL_CHK");
                if (date < start)
                    r.opening -= amount;
                else if (date <= end)
                    r.out += amount;
            }
        }
        Step(step);
    }
    return rows;
}

void BuildAccountBalances(TData& data, base::Date from, base::Date to, const std::function<void()>& step)
{
    // The figures are complete before the work table is opened, so an error while summing leaves
    // its old rows alone.
    const std::vector<AccountFigures> rows = AccountBalances(data, from, to, step);
    reports::GenTable gen(data, data.UserFolder);
    xbase::Table& t = gen.table();
    for (const AccountFigures& r : rows) {
        t.append();
        t.setString("C_FLD1", r.name);
        t.setCurrency("N_FLD1", r.opening);
        t.setCurrency("N_FLD2", r.in);
        t.setCurrency("N_FLD3", r.out);
        t.post();
    }
}

} // namespace trust
