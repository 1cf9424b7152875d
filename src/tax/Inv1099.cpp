/*
 * Turns the check history into one income figure per investor for a tax year. The walk goes
 * through the investors in number order, sums the checks of each into an Inv1099Payee and hands it
 * to the caller's function, so callers differ only in what they do with the result. Both tables
 * are read by their INV_NUM index, which keeps the checks of one investor together; capitalised
 * interest is carried from check to check on the way.
 */
#include "tax/Inv1099.h"
#include "tax/InterestReceived.h"

#include "core/DataMod.h"
#include "reports/ReportDialog.h"
#include "base/Trim.h"

using base::Currency;

namespace tax {

namespace {

std::string Text(const xbase::Table& t, const char* field) { return base::trim(t.asString(field)); }

// The investor number as the index keys hold it (INV_NUM is eight characters).
std::string InvKey(const std::string& inv)
{
    // Cut or filled with blanks to eight characters: "A12" is sought as "A12" and five blanks.
    std::string k = inv.substr(0, 8);
    k.resize(8, ' ');
    return k;
}

} // namespace

// Interest 1,000, late fee 25 and servicing fee 40 give 1,025 gross and 985 net.
Currency CheckIncome(Currency interest, Currency lateFee, Currency prepayment, Currency serviceFee,
                     Currency differential, bool gross)
{
    Currency c = interest + lateFee + prepayment;
    if (!gross)
        c = c - serviceFee - differential;
    return c;
}

bool Reports1099(const std::string& invNum, Currency total, bool excluded)
{
    // The total must be above zero, so an investor whose checks cancel out is not reported.
    return total > Currency() && base::trim(invNum) != "BROKER" && !excluded;
}

void Walk1099Payees(TData& data, const Inv1099Options& o, const std::function<void(const Inv1099Payee&)>& each,
                    const std::function<void(const std::string&)>& step)
{
    HeldTable investors(data, data.tblInvestors), checks(data, data.tblChkHist);
    reports::KeepPositions keep(data, {&data.tblInvestors, &data.tblChkHist});
    xbase::Table& inv = data.tblInvestors;
    xbase::Table& ch = data.tblChkHist;
    data.SetIndexName(inv, "INV_NUM");
    data.SetIndexName(ch, "INV_NUM");
    if (inv.range())
        inv.cancelRange();
    if (ch.range())
        ch.cancelRange();
    for (inv.first(); !inv.eof(); inv.next()) {
        const std::string num = Text(inv, "INV_NUM");
        if (step)
            step(num);
        if (num.empty() || !reports::InRange(num, o.startInv, o.endInv))
            continue;
        data.CurInvestor = num;
        // The search may stop at a later key when the investor has no checks, so the number is
        // compared again below.
        ch.findNearest(InvKey(num));
        if (ch.eof() || Text(ch, "INV_NUM") != num)
            continue;
        Currency total;
        // The capitalised interest of each loan counts as its principal is repaid: the checks of
        // one loan come together, in the order they were written, whatever their year.
        std::string loanOfChecks;
        Currency capitalised;
        for (; !ch.eof() && Text(ch, "INV_NUM") == num; ch.next()) {
            const base::Date d = ch.asDate("CHK_DATE");
            if (Text(ch, "ACCOUNT") != loanOfChecks) {
                loanOfChecks = Text(ch, "ACCOUNT");
                capitalised = Currency();
            }
            // Runs before the year test, because this year's principal may repay interest
            // capitalised in an earlier year. A check with interest 500 and principal -200 counts
            // 300 and leaves 200 outstanding; the next, with 480 and 50, counts 530 and leaves
            // 150.
            const Currency received = InterestReceived(ch.asCurrency("INTEREST"), ch.asCurrency("PRINCIPAL"), capitalised);
            if (d.isBlank() || std::to_string(d.year()) != o.taxYear)
                continue;
            total += CheckIncome(received, ch.asCurrency("LATE_FEE"), ch.asCurrency("INV_PPP"),
                                 ch.asCurrency("SRVC_FEE"), ch.asCurrency("SVCDIF_FEE"), o.gross);
        }
        Inv1099Payee p;
        p.invNum = num;
        p.refName = Text(inv, "REF_NAME");
        p.ssn = Text(inv, "INV_SSN");
        p.name = Text(inv, "INV_NAME");
        p.company = Text(inv, "INV_CO");
        p.street = Text(inv, "INV_STREET");
        p.city = Text(inv, "INV_CITY");
        p.state = Text(inv, "INV_STATE");
        p.zip = Text(inv, "INV_ZIP");
        p.income = total;
        // Investors who are not reported are handed over too, so each caller has to look at this
        // flag.
        p.reported = Reports1099(num, total, inv.asBoolean("NO_M1099"));
        each(p);
    }
}

int Count1099Payees(TData& data, const std::string& startInv, const std::string& endInv, const std::string& taxYear,
                    bool gross)
{
    int n = 0;
    // This is the full walk, so it also moves CurInvestor.
    Walk1099Payees(data, Inv1099Options{startInv, endInv, taxYear, gross}, [&n](const Inv1099Payee& p) {
        if (p.reported)
            ++n;
    });
    return n;
}

Payee FilePayee(const Inv1099Payee& p)
{
    Payee f;
    f.nameControlSource = p.refName;
    f.tin = p.ssn;
    f.account = p.invNum;
    f.name1 = p.name;
    f.name2 = p.company;
    f.street = p.street;
    f.city = p.city;
    f.state = p.state;
    f.zip = p.zip;
    f.amounts[0] = p.income;
    return f;
}

} // namespace tax
