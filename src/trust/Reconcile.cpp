#include "trust/Reconcile.h"

#include "xbase/Table.h"
#include "xbase/Transaction.h"
#include "base/Trim.h"

#include <charconv>
#include <vector>

namespace trust {

namespace {

std::optional<std::string> Amount(const std::string& text)
{
    try {
        return base::Currency::parse(text).toString(2);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Rows of the view, collected first: a row written may leave the filter.
std::vector<std::uint32_t> Rows(xbase::Table& t)
{
    std::vector<std::uint32_t> rows;
    for (t.first(); !t.eof(); t.next())
        rows.push_back(t.recNo());
    return rows;
}

} // namespace

std::optional<std::string> ClearedFindFilter(const ClearedFind& find, std::string* error)
{
    std::string filter = kUnclearedFilter;
    auto fail = [error](const char* what) {
        if (error)
            *error = std::string(what) + " must be a number.";
        return std::nullopt;
    };
    if (const std::string dep = base::trim(find.deposit); !dep.empty()) {
        const auto v = Amount(dep);
        if (!v)
            return fail("Deposit Amount");
        filter += " .AND. DEP_AMOUNT = " + *v;
    }
    if (const std::string num = base::trim(find.checkNumber); !num.empty()) {
        long long n = 0;
        const auto [end, ec] = std::from_chars(num.data(), num.data() + num.size(), n);
        if (ec != std::errc() || end != num.data() + num.size() || n < 0)
            return fail("Check#");
        filter += " .AND. CHK_NUM = " + std::to_string(n);
    }
    if (const std::string amt = base::trim(find.checkAmount); !amt.empty()) {
        const auto v = Amount(amt);
        if (!v)
            return fail("Check Amount");
        filter += " .AND. CHK_AMOUNT = " + *v;
    }
    if (!find.entryDate.isBlank())
        filter += " .AND. DTOS(REC_DATE) = '" + find.entryDate.toDbf() + "'";
    return filter;
}

bool ClearedMark(const std::string& mark)
{
    const std::string m = base::trim(mark);
    return m == "X" || m == "x";
}

int MarkAllEntries(xbase::Table& trust1, const std::function<void()>& step)
{
    const std::vector<std::uint32_t> rows = Rows(trust1);
    xbase::Transaction tx;
    for (std::uint32_t r : rows) {
        trust1.go(r);
        trust1.edit();
        trust1.setString("CLEARED_T", "X");
        trust1.post();
        if (step)
            step();
    }
    tx.commit();
    return static_cast<int>(rows.size());
}

int CommitClearedMarks(xbase::Table& trust1, const std::function<void()>& step)
{
    int committed = 0;
    // The reconciliation's marks stand together: all of them cleared, or none.
    xbase::Transaction tx;
    for (std::uint32_t r : Rows(trust1)) {
        trust1.go(r);
        if (ClearedMark(trust1.asString("CLEARED_T"))) {
            trust1.edit();
            trust1.setString("CLEARED", "X");
            trust1.setString("CLEARED_T", "");
            trust1.post();
            ++committed;
        }
        if (step)
            step();
    }
    tx.commit();
    return committed;
}

base::Currency ClearedBalance(xbase::Table& trust1)
{
    base::Currency sum;
    for (trust1.first(); !trust1.eof(); trust1.next()) {
        if (trust1.asString("CLEARED").empty() || trust1.asString("CODE") == "TR")
            continue;
        sum += trust1.asCurrency("DEP_AMOUNT") - trust1.asCurrency("CHK_AMOUNT");
    }
    return sum;
}

int ViewRows(xbase::Table& trust1)
{
    int n = 0;
    for (trust1.first(); !trust1.eof(); trust1.next())
        ++n;
    return n;
}

} // namespace trust
