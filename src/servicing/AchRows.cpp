#include "servicing/AchRows.h"
#include "core/LoanRow.h"

#include "core/Vem32.h"
#include "ui/DataSource.h"
#include "base/Text1252.h"
#include "xbase/IndexHold.h"
#include "xbase/Transaction.h"
#include "xbase/Table.h"

#include <algorithm>

namespace servicing {

AchInvestor ReadAchInvestor(const xbase::Table& investors)
{
    AchInvestor inv;
    inv.invNum = investors.asString("INV_NUM");
    inv.routing = investors.asString("I_BK_ABA");
    inv.account = investors.asString("I_BK_ACCT");
    inv.tcode = investors.asString("I_BK_TCODE");
    inv.ssn = investors.asString("INV_SSN");
    inv.name = investors.asString("INV_NAME");
    inv.directDep = investors.asBoolean("DIRECT_DEP");
    inv.directPc = investors.asBoolean("DIRECT_PC");
    return inv;
}

std::vector<AchInvestor> ReadAchInvestors(xbase::Table& investors)
{
    std::vector<AchInvestor> out;
    for (investors.first(); !investors.eof(); investors.next())
        out.push_back(ReadAchInvestor(investors));
    return out;
}

namespace {
AchHistoryRow HistoryRowOf(const xbase::Table& chkHist)
{
    AchHistoryRow r;
    r.invNum = chkHist.asString("INV_NUM");
    r.chkNum = static_cast<long>(chkHist.asInteger("CHK_NUM"));
    r.chkDate = chkHist.asDate("CHK_DATE");
    r.total = chkHist.asCurrency("TOTAL_CHK");
    r.directDep = chkHist.asBoolean("DIRECT_DEP");
    r.exported = chkHist.asString("DIRECT_ACH") == "A";
    return r;
}
} // namespace

AchHistory ReadAchHistory(xbase::Table& chkHist)
{
    AchHistory h;
    for (chkHist.first(); !chkHist.eof(); chkHist.next()) {
        h.rows.push_back(HistoryRowOf(chkHist));
        h.recNos.push_back(chkHist.recNo());
    }
    return h;
}

AchHistory ReadAchHistoryRange(xbase::Table& chkHist, base::Date from, base::Date to)
{
    const std::string tag = chkHist.indexTag();
    bool byDate = base::cp1252::upper(tag) == "CHK_NUM";
    if (byDate) {
        byDate = false;
        for (const std::string& t : chkHist.tagNames())
            byDate = byDate || base::cp1252::upper(t) == "CHK_DATE1";
    }
    if (!byDate) {
        AchHistory all = ReadAchHistory(chkHist);
        AchHistory h;
        for (std::size_t i = 0; i < all.rows.size(); ++i)
            if (!(all.rows[i].chkDate < from) && !(all.rows[i].chkDate > to)) {
                h.rows.push_back(std::move(all.rows[i]));
                h.recNos.push_back(all.recNos[i]);
            }
        return h;
    }
    const xbase::Bookmark here = chkHist.bookmark();
    struct Read {
        AchHistoryRow row;
        std::uint32_t recNo;
    };
    std::vector<Read> read;
    const ui::ControlsDisabled quiet(chkHist);
    try {
        chkHist.setIndexTag("CHK_DATE1");
        // The range's steps take the index lock once.
        const xbase::IndexReadHold hold(chkHist);
        for (chkHist.findNearest(from); !chkHist.eof(); chkHist.next()) {
            AchHistoryRow row = HistoryRowOf(chkHist);
            if (row.chkDate > to)
                break;
            read.push_back({std::move(row), chkHist.recNo()});
        }
    } catch (...) {
        chkHist.setIndexTag(tag);
        throw;
    }
    chkHist.setIndexTag(tag);
    if (here.valid())
        chkHist.gotoBookmark(here);
    // Sorted by their places, the rows themselves move once.
    std::vector<std::uint32_t> order(read.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const Read& x = read[a];
        const Read& y = read[b];
        return x.row.chkNum != y.row.chkNum ? x.row.chkNum < y.row.chkNum : x.recNo < y.recNo;
    });
    AchHistory h;
    h.rows.reserve(read.size());
    h.recNos.reserve(read.size());
    for (std::uint32_t i : order) {
        h.rows.push_back(std::move(read[i].row));
        h.recNos.push_back(read[i].recNo);
    }
    return h;
}

void MarkAchExported(xbase::Table& chkHist, const AchHistory& history, const std::vector<InvestorCredit>& credits,
                     const std::vector<std::size_t>& written)
{
    // The marks of one file stand together: all of its credits marked, or none.
    // In record order: a check run writes a range's rows one after another, and the row locks the
    // transaction keeps until its commit then lie side by side and stay one lock of the file in
    // place of one per row (which would make every further lock slower).
    // A row an earlier export marked (a credit exported again) is left as it is.
    std::vector<std::uint32_t> recNos;
    for (std::size_t w : written)
        for (std::size_t row : credits.at(w).rows)
            if (!history.rows.at(row).exported)
                recNos.push_back(history.recNos.at(row));
    if (recNos.empty())
        return;
    std::sort(recNos.begin(), recNos.end());
    // In record order the next row to mark is mostly the next record, read ahead; on a tag each
    // post would find its row in the tag again. The tag and its range come back at the end.
    const std::string tag = chkHist.indexTag();
    const auto range = chkHist.range();
    auto restore = [&] {
        chkHist.setIndexTag(tag);
        if (range)
            chkHist.setRange(range->first, range->second);
    };
    chkHist.setIndexTag("");
    // The controls over the history follow once, at the end, not every row.
    const ui::ControlsDisabled quiet(chkHist);
    try {
        xbase::Transaction tx;
        for (std::uint32_t recNo : recNos) {
            if (!chkHist.onRow() || chkHist.recNo() + 1 != recNo || (chkHist.next(), chkHist.recNo() != recNo))
                chkHist.go(recNo);
            chkHist.edit();
            chkHist.setString("DIRECT_ACH", "A");
            chkHist.post();
        }
        tx.commit();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

std::vector<AchLoan> ReadAchLoans(xbase::Table& property, xbase::Table& loan, xbase::Table& borrower)
{
    std::vector<AchLoan> out;
    for (property.first(); !property.eof(); property.next()) {
        // Every loan collected by ACH is read, those that cannot be debited too, so the borrower
        // list can say why they are not in the file.
        if (!property.asBoolean("B_BK_ACH"))
            continue;
        const std::string account = property.asString("ACCOUNT");
        AchLoan l;
        l.account = account;
        l.collectByAch = true;
        if (!loan.findKey(account) || !borrower.findKey(account)) {
            l.missingRows = true;
            out.push_back(std::move(l));
            continue;
        }
        const core::LoanRow terms = core::ReadLoanRow(loan);
        const base::Currency periods = vem32::PeriodsPerYear(terms.PER_PERIOD);
        l.periodsPerYear = static_cast<int>(periods.raw() / base::Currency::Scale);
        l.balloon = terms.BALLON_DAY;
        l.nextPayment = terms.NEXT_PMT;
        l.firstPayment = terms.DATE_PMT_1;
        l.payment = terms.PAYMENT;
        l.impound = terms.DRE_IMP_MO;
        l.borrowerFee = terms.BORR_FEE;
        l.remainingBalance = terms.REM_BAL;
        l.suspended = property.asBoolean("B_BK_SKIP");
        l.routing = property.asString("B_BK_ABA");
        l.bankAccount = property.asString("B_BK_ACCT");
        l.tcode = property.asString("B_BK_TCODE");
        l.ssn = borrower.asString("SS_NUM");
        l.lastName = borrower.asString("L_NAME");
        l.firstName = borrower.asString("F_NAME");
        out.push_back(std::move(l));
    }
    return out;
}

} // namespace servicing
