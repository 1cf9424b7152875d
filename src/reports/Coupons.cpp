/*
 * Turns a range of loans into payment coupons, either as statement rows in memory or as rows
 * posted to the blank-paper table T.DBF. Both builders run inside WalkLoans, which hands them an
 * account with its borrower and loan cursors in place, and both let CouponDueDates turn a
 * CouponSeries into due dates. OpenCouponTable has to succeed before BuildBlankPaperCoupons, which
 * appends to the table it left open. The remaining functions supply what a print run needs besides
 * the rows: heading, formulas and layout file.
 */
#include "reports/Coupons.h"
#include "reports/AmortReports.h"

#include "core/DataMod.h"
#include "core/LoanRow.h"
#include "base/Trim.h"
#include "records/NewAccount.h"

#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

using base::Currency;
using base::Date;

namespace reports {
namespace {

std::string Text(const xbase::Table& t, const char* field) { return base::trim(t.asString(field)); }

// Walks the borrowers of the range in account order with their loan row found; `each` gets the
// account. The borrower, loan and payment cursors are given back afterwards.
template <class Each>
void WalkLoans(TData& data, const std::string& from, const std::string& to, Each each)
{
    // The holds are declared before the saved positions, so on leaving, also by an exception, the
    // positions are restored first, while the tables are still held.
    HeldTable borrowers(data, data.tblBorrowers), loans(data, data.tblLoans), payments(data, data.tblServFile);
    KeepPositions keep(data, {&data.tblBorrowers, &data.tblLoans, &data.tblServFile});
    xbase::Table& b = data.tblBorrowers;
    xbase::Table& loan = data.tblLoans;
    data.SetIndexName(b, "ACCOUNT");
    data.SetIndexName(loan, "ACCOUNT");
    data.SetIndexName(data.tblServFile, "ACCOUNT");
    // A range left on the borrowers would hide the accounts outside it from the walk.
    if (b.range())
        b.cancelRange();
    // The callback must leave the borrower cursor where it stands, since next() goes on from
    // there.
    for (b.findNearest(from); !b.eof(); b.next()) {
        const std::string account = Text(b, "ACCOUNT");
        if (!InRange(account, from, to)) {
            // Accounts come in text order, so with an end of "1002" the walk can stop at "1003".
            // With an open end there is nothing to stop at, and a row outside the range is just
            // skipped.
            if (to != kOpenEnd && account > to)
                break;
            continue;
        }
        // A borrower without a loan row gets no callback, so a callback can read the loan cursor
        // without checking it.
        if (!loan.findKey(records::AccountKey(account)))
            continue;
        each(account, b, loan);
    }
}

CouponSeries SeriesOf(const xbase::Table& loan) { return CouponSeriesOf(core::ReadLoanRow(loan)); }

} // namespace

// Fills one base row per loan with what its coupons share, then copies it for each due date and
// changes just the number and the date.
std::vector<StatementRow> BuildCouponTable(TData& data, const CouponOptions& o)
{
    std::vector<StatementRow> rows;
    WalkLoans(data, o.startAcct, o.endAcct, [&](const std::string& account, xbase::Table&, xbase::Table& loan) {
        // This leaves the callback, not the walk: the next loan follows, and status is not told of
        // this one.
        if (Text(loan, "PIPESTAT") == "P")
            return;
        if (o.status)
            o.status(account);
        StatementRow base;
        base.account = account;
        const core::LoanRow row = core::ReadLoanRow(loan);
        base.status = CouponStatus(row.LOAN_STAT, row.NEXT_PMT, row.GRACE_DAYS, o.asOf);
        CouponLastPayment(data, account, loan, base);
        CouponSeries s = CouponSeriesOf(row);
        // Any day of the month may come in: 17 March becomes 1 March.
        s.startMonth = Date::fromYmd(o.startMonth.year(), o.startMonth.month(), 1);
        s.count = o.count;
        // Declared inside the callback so that numbering starts again with each loan: a first
        // number of 5 and three due dates give 5, 6 and 7.
        int number = o.firstNumber;
        for (const CouponDate& c : CouponDueDates(s)) {
            StatementRow r = base;
            r.coupon = Currency::fromInt(number++);
            r.dueDate = c.due;
            rows.push_back(std::move(r));
        }
    });
    return rows;
}

void OpenCouponTable(xbase::Table& table, const std::string& folder)
{
    const std::string path = (fs::path(folder) / "T.DBF").string();
    try {
        // The caller's own table may still be open on this file, and the exclusive open below
        // would then collide with it.
        if (table.isOpen())
            table.close();
        // Replacing the file under another program's open table would pull its coupons away: the
        // old table must be free first.
        std::error_code ec;
        // With the error code a failed check does not throw; it counts as "no file" and creation
        // is tried.
        if (fs::exists(path, ec)) {
            xbase::Table old;
            old.setPath(path);
            // Opening exclusively throws when another program has the file open, which leads to
            // the catch before anything is replaced.
            old.open(xbase::OpenMode::Exclusive);
            old.close();
        }
        xbase::createTable(path, kCouponTableFields);
        table.setPath(path);
        table.open(xbase::OpenMode::Exclusive);
    } catch (const std::exception&) {
        if (table.isOpen())
            table.close();
        // Whatever the cause, the caller sees this one message and gets the table back closed.
        throw std::runtime_error(MsgCouponTableHeld);
    }
}

// A blank follows the first and the middle name only when they are not empty, so "Ann", "" and
// "Lee" give "Ann Lee" without a double blank.
std::string CouponBorrowerName(const std::string& first, const std::string& middle, const std::string& last)
{
    std::string name = base::trim(first);
    if (!name.empty())
        name += ' ';
    const std::string mid = base::trim(middle);
    name += mid;
    if (!mid.empty())
        name += ' ';
    return name + base::trim(last);
}

void BuildBlankPaperCoupons(TData& data, const BlankPaperOptions& o, xbase::Table& t)
{
    // An empty end account means the start account alone, not an open end.
    const std::string to = o.endAcct.empty() ? o.startAcct : o.endAcct;
    WalkLoans(data, o.startAcct, to, [&](const std::string& account, xbase::Table& b, xbase::Table& loan) {
        CouponSeries s = SeriesOf(loan);
        // Unlike in BuildCouponTable, the start date goes in as given, and a number of months is
        // set instead of a coupon count.
        s.startMonth = o.startDate;
        s.months = o.months;
        s.fromFirst = true;
        int number = o.firstNumber;
        const std::string name = CouponBorrowerName(b.asString("F_NAME"), b.asString("M_NAME"), b.asString("L_NAME"));
        const std::string cityStZip = Text(b, "PRES_CITY") + ", " + Text(b, "PRES_ST") + " " + Text(b, "PRES_ZIP");
        for (const CouponDate& c : CouponDueDates(s)) {
            t.append();
            try {
                t.setString("BORRACCT", account);
                t.setString("BORRNAME", name);
                t.setString("BORRADDR", Text(b, "PRES_STRET"));
                t.setString("BORRADDR2", Text(b, "PRES_ADD2"));
                t.setString("BORRCTZIP", cityStZip);
                t.setDate("DUEDATE", c.due);
                t.setCurrency("NORMALDUE", loan.asCurrency("PAYMENT"));
                t.setCurrency("IMPOUND", loan.asCurrency("DRE_IMP_MO"));
                t.setCurrency("LATEFEE", loan.asCurrency("LATE_CHRG"));
                t.setInteger("GRACEDAY", loan.asInteger("GRACE_DAYS"));
                t.setInteger("COUPONNO", number++);
                t.setBoolean("LASTCOUPON", c.last);
                t.post();
            } catch (...) {
                // Drops the half-filled row before passing the error on; coupons already posted
                // stay in the table.
                t.cancel();
                throw;
            }
        }
        if (o.status)
            o.status(account);
    });
}

void EnsureCouponHeading(TData& data)
{
    const std::string path = (fs::path(data.ConnectionPath()) / "QVCOUPON.DBF").string();
    std::error_code ec;
    if (fs::exists(path, ec))
        return;
    // Read before the file is made: if this throws, no empty file is left behind to make the next
    // call return early.
    const CompanyRow co = ReadCompany(data);
    xbase::createTable(path, "HEAD1,Char,60;HEAD2,Char,60;HEAD3,Char,60;HEAD4,Char,60;NOTE,Char,120;");
    xbase::Table t(path);
    t.open(xbase::OpenMode::Exclusive);
    t.append();
    t.setString("HEAD1", co.name);
    t.setString("HEAD2", co.street);
    std::string city = co.city;
    // "Reno" and "NV" give "Reno, NV"; without a city the state stands alone, and without a state
    // no comma is added.
    if (!co.state.empty())
        city += (city.empty() ? "" : ", ") + co.state;
    t.setString("HEAD3", city);
    t.setString("HEAD4", co.phone);
    t.post();
    t.close();
}

Formulas CouponFormulas(const CompanyRow& company, char collectionFee, const std::array<std::string, 4>& notes)
{
    const Formulas co = CompanyFormulas(company);
    Formulas f;
    // Takes the company formulas by position, so CompanyFormulas must keep these four first and in
    // this order. Their values are already formula text and are not wrapped again.
    for (std::size_t i = 0; i < 4; ++i)  // Co_Name, Co_Street, Co_CityStZip, Co_Phone
        f.add(co.names[i], co.values[i]);
    f.add("mmisc23", LetterFormula(collectionFee));
    for (std::size_t i = 0; i < 4; ++i)
        f.add("Note" + std::to_string(i + 1), TextFormula(notes[i]));
    return f;
}

std::string CouponReportFile(char layout)
{
    if (layout == 'B')
        return ReportFile("COUPB.RPT");
    if (layout == 'F')
        return ReportFile("COUPF.RPT");
    return ReportFile("COUPN.RPT");
}

} // namespace reports
