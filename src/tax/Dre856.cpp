#include "tax/Dre856.h"

#include "base/Format.h"
#include "base/Text1252.h"
#include "core/MergeTable.h"
#include "core/Vem32.h"
#include "trust/TrustFigures.h"
#include "xbase/Table.h"
#include "base/Trim.h"

#include <optional>
#include <utility>

namespace tax {

namespace {

std::string Padded(std::string s, std::size_t width)
{
    if (s.size() < width)
        s.resize(width, ' ');
    return s;
}

// Puts the register's tag, range, filter and row back after the account's walk, so the windows
// that show it go on with their own view.
class KeptView {
public:
    explicit KeptView(xbase::Table& t) : t_(t), tag_(t.indexTag()), filter_(t.filter()), range_(t.range()), eof_(t.eof())
    {
        if (!eof_)
            at_ = t.bookmark();
    }
    ~KeptView()
    {
        try {
            t_.cancelRange();
            t_.setFilter(filter_);
            t_.setIndexTag(tag_);
            if (range_)
                t_.setRange(range_->first, range_->second);
            if (!eof_)
                t_.gotoBookmark(at_);
        } catch (const std::exception&) {
        }
    }
    KeptView(const KeptView&) = delete;
    KeptView& operator=(const KeptView&) = delete;

private:
    xbase::Table& t_;
    std::string tag_, filter_;
    std::optional<std::pair<std::string, std::string>> range_;
    bool eof_;
    xbase::Bookmark at_{};
};

} // namespace

void AddDre856Row(Dre856Figures& f, const Dre856Row& row, base::Date asOf)
{
    if (row.code == "TR" || row.recDate.isBlank() || row.recDate > asOf)
        return;
    if (!trust::IsOutstanding(row.recDate, row.cleared, asOf)) {
        f.clearedBalance += row.deposit - row.check;
        return;
    }
    f.unclearedDeposits += row.deposit;
    f.unclearedChecks += row.check;
    if (row.deposit > base::Currency{})
        ++f.unclearedDepositCount;
    else
        ++f.unclearedCheckCount;
}

Dre856Figures ComputeDre856(xbase::Table& trust1, const std::string& trustName, base::Date asOf,
                            const std::function<void()>& step)
{
    Dre856Figures f;
    KeptView kept(trust1);
    // The account's rows by a key range on UPPER(TRUST_NAME): the name is a value, never text
    // of an expression.
    trust1.setFilter("");
    trust1.cancelRange();
    trust1.setIndexTag("TRUST_NAME");
    const int width = trust1.fieldIndex("TRUST_NAME") >= 0
                          ? static_cast<int>(trust1.fields()[static_cast<std::size_t>(trust1.fieldIndex("TRUST_NAME"))].width)
                          : 8;
    const std::string name = base::trimRight(trustName);
    if (static_cast<int>(name.size()) > width)
        return f;  // no row can hold a longer name
    const std::string key = Padded(base::cp1252::upper(name), static_cast<std::size_t>(width));
    trust1.setRange(key, key);
    for (trust1.first(); !trust1.eof(); trust1.next()) {
        if (step)
            step();
        Dre856Row r;
        r.recDate = trust1.asDate("REC_DATE");
        r.code = base::trimRight(trust1.asString("CODE"));
        r.cleared = !base::trimRight(trust1.asString("CLEARED")).empty();
        r.deposit = trust1.asCurrency("DEP_AMOUNT");
        r.check = trust1.asCurrency("CHK_AMOUNT");
        AddDre856Row(f, r, asOf);
    }
    return f;
}

std::string Format856Amount(base::Currency amount)
{
    std::string s = base::formatFloat("###,###,##0.00", amount.real());
    return s == "-0.00" ? "0.00" : s;
}

Dre856Bank ReadDre856Bank(const xbase::Table& b)
{
    auto v = [&b](const char* field) { return base::trimRight(b.asString(field)); };
    return {v("TRCKG_ACCT"), v("ACCT_DEF"), v("TR_BKNAME"), v("TR_BRANCH"),
            v("TR_BKSTRET"), v("TR_BKCITY"), v("TR_BKSTATE"), v("TR_BKZIP")};
}

std::vector<std::string> Dre856Values(const Dre856Figures& f, const Dre856Bank& bank, const std::string& coName,
                                      const std::string& coLicense, base::Date asOf)
{
    const int month = asOf.month();
    auto quarter = [month](int first) { return month >= first && month <= first + 2 ? std::string("XX") : ""; };
    const std::string adjusted = Format856Amount(f.adjustedBalance());
    return {
        "E",
        coName,
        coLicense,
        bank.bkName + " " + bank.branch,
        bank.acctDef,
        bank.trckgAcct,
        bank.street + ", " + bank.city + ", " + bank.state + " " + bank.zip,
        quarter(1),
        quarter(4),
        quarter(7),
        vem32::QuarterEnd(asOf).toMdy(),
        asOf.toMdy(),
        Format856Amount(f.clearedBalance),
        Format856Amount(f.unclearedDeposits),
        std::to_string(f.unclearedDepositCount),
        Format856Amount(f.unclearedChecks),
        std::to_string(f.unclearedCheckCount),
        adjusted,
        adjusted,
    };
}

void Set856Field(xbase::Table& wpTable, int number, const std::string& value)
{
    core::SetMergeValue(wpTable, number, value);
}

} // namespace tax
