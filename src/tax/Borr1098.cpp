#include "tax/Borr1098.h"
#include "tax/InterestReceived.h"

#include "base/Text1252.h"
#include "core/DataMod.h"
#include "core/LoanRow.h"
#include "core/ServRow.h"
#include "reports/ReportDialog.h"
#include "tax/WalkScope.h"
#include "base/Trim.h"

#include <cstdio>

using base::Currency;

namespace tax {

namespace {

// The non-empty parts joined by one blank.
std::string Joined(std::initializer_list<std::string> parts)
{
    std::string s;
    for (const std::string& p : parts) {
        const std::string t = base::trim(p);
        if (t.empty())
            continue;
        if (!s.empty())
            s += ' ';
        s += t;
    }
    return s;
}


// The text an address field compares by: upper-case, without outer blanks.
std::string Comparable(const std::string& s) { return base::cp1252::upper(Joined({s})); }

} // namespace

std::string Borr1098Payee::name1() const { return Joined({lName, fName, mName}); }
std::string Borr1098Payee::name2() const { return Joined({slName, sfName, smName}); }
std::string Borr1098Payee::mailingAddress() const { return Joined({street, street2}); }
Currency Borr1098Payee::points() const { return secondTotal > Currency() ? secondTotal : Currency(); }

bool Borr1098Payee::propertyIsMailing() const
{
    if (Comparable(propStreet).empty())
        return false;
    return Comparable(propStreet) == Comparable(mailingAddress()) && Comparable(propCity) == Comparable(city) &&
           Comparable(propState) == Comparable(state) && Digits(propZip) == Digits(zip);
}

std::string Borr1098Payee::propertyAddress() const { return Joined({propStreet, propCity, propState, propZip}); }

int Borr1098Payee::properties() const { return crossProperties > 0 ? crossProperties + 1 : 0; }

Currency RowInterest1098(Currency interest, Currency noteSale, Currency lateFees, int otherCategory,
                         Currency otherInterest, bool inclLate)
{
    Currency c = interest - noteSale;
    if (inclLate)
        c += lateFees;
    if (otherCategory == 1)
        c += otherInterest;
    return c;
}

Currency RowSecondTotal1098(int otherCategory, Currency otherB)
{
    return otherCategory == 1 ? otherB : Currency();
}

bool Reports1098(Currency interest, bool excluded) { return interest > Currency() && !excluded; }

void Walk1098Payees(TData& data, const Borr1098Options& o, const std::function<void(const Borr1098Payee&)>& each,
                    const std::function<void(const std::string&)>& step)
{
    std::string last;
    {
        HeldTable borrowers(data, data.tblBorrowers), payments(data, data.tblServFile), loans(data, data.tblLoans),
            cross(data, data.tblCrossP);
        reports::KeepPositions keep(data, {&data.tblBorrowers, &data.tblServFile, &data.tblLoans, &data.tblCrossP});
        xbase::Table& bor = data.tblBorrowers;
        xbase::Table& pay = data.tblServFile;
        xbase::Table& loan = data.tblLoans;
        xbase::Table& cp = data.tblCrossP;
        FilterSetAside f1(bor), f2(pay), f3(loan), f4(cp);
        for (xbase::Table* t : {&bor, &pay, &loan, &cp}) {
            data.SetIndexName(*t, "ACCOUNT");
            if (t->range())
                t->cancelRange();
        }
        for (bor.first(); !bor.eof(); bor.next()) {
            const std::string account = FieldText(bor, "ACCOUNT");
            if (step)
                step(account);
            if (account.empty() || !reports::InRange(account, o.startAcct, o.endAcct))
                continue;
            last = account;
            const std::string key = PaddedKey(account, 10);
            pay.findNearest(key);
            if (pay.eof() || FieldText(pay, "ACCOUNT") != account)
                continue;
            Borr1098Payee p;
            base::Date earliest;
            // Capitalised interest counts in the year its principal is repaid, so every earlier
            // row of the account (in payment order) is followed, whatever its year.
            Currency capitalised;
            for (; !pay.eof() && FieldText(pay, "ACCOUNT") == account; pay.next()) {
                const base::Date d = pay.asDate("DATE_REC");
                const Currency received = InterestReceived(pay.asCurrency("INTEREST"), pay.asCurrency("PRINCIPAL"), capitalised);
                if (d.isBlank() || std::to_string(d.year()) != o.taxYear)
                    continue;
                p.interest += RowInterest1098(received, pay.asCurrency("NOTESEL_AC"),
                                              pay.asCurrency("LATE_FEES"), core::LateOwedOf(pay),
                                              pay.asCurrency("OTHER_I"), o.inclLate);
                p.secondTotal += RowSecondTotal1098(core::PrinOwedOf(pay), pay.asCurrency("OTHER_B"));
                if (earliest.isBlank() || d < earliest) {
                    earliest = d;
                    p.principal = pay.asCurrency("OLD_BAL");
                }
            }
            if (loan.findKey(key)) {
                const core::LoanRow l = core::ReadLoanRow(loan);
                p.funded = l.DATE_FUND;
                // A loan made during the year owed its whole amount at origination.
                if (!p.funded.isBlank() && std::to_string(p.funded.year()) == o.taxYear)
                    p.principal = l.LOANAMT;
            }
            cp.findNearest(key);
            for (; !cp.eof() && FieldText(cp, "ACCOUNT") == account; cp.next())
                ++p.crossProperties;
            p.account = account;
            p.lName = FieldText(bor, "L_NAME");
            p.fName = FieldText(bor, "F_NAME");
            p.mName = FieldText(bor, "M_NAME");
            p.slName = FieldText(bor, "SL_NAME");
            p.sfName = FieldText(bor, "SF_NAME");
            p.smName = FieldText(bor, "SM_NAME");
            p.ssn = FieldText(bor, "SS_NUM");
            p.street = FieldText(bor, "PRES_STRET");
            p.street2 = FieldText(bor, "PRES_ADD2");
            p.city = FieldText(bor, "PRES_CITY");
            p.state = FieldText(bor, "PRES_ST");
            p.zip = FieldText(bor, "PRES_ZIP");
            p.propStreet = FieldText(bor, "PROP_STRET");
            p.propCity = FieldText(bor, "PROP_CITY");
            p.propState = FieldText(bor, "PROP_ST");
            p.propZip = FieldText(bor, "PROP_ZIP");
            p.reported = Reports1098(p.interest, bor.asBoolean("NO_M1098"));
            each(p);
        }
    }
    if (!last.empty())
        data.CurAccount = last;
}

int Count1098Payees(TData& data, const std::string& startAcct, const std::string& endAcct, const std::string& taxYear,
                    bool inclLate)
{
    int n = 0;
    Walk1098Payees(data, Borr1098Options{startAcct, endAcct, taxYear, inclLate}, [&n](const Borr1098Payee& p) {
        if (p.reported)
            ++n;
    });
    return n;
}

FilingForm Form1098()
{
    FilingForm f;
    f.typeOfReturn = "3 ";
    f.amountCodes = "1236";
    f.stateCodes = false;
    f.bTail = {{544, 8, 'Y', "origination date"},
               {552, 1, 'C', "property address is the mailing address"},
               {553, 39, 'A', "property address"},
               {592, 78, 'B', "blank"},
               {670, 4, 'D', "number of properties"},
               {674, 49, 'B', "blank"},
               {723, 8, 'Y', "acquisition date"},
               {731, 18, 'B', "blank"}};
    return f;
}

Payee File1098Payee(const Borr1098Payee& p)
{
    Payee f;
    f.nameControlSource = p.lName;
    f.tin = p.ssn;
    f.account = p.account;
    f.name1 = p.name1();
    f.name2 = p.name2();
    f.street = p.mailingAddress();
    f.city = p.city;
    f.state = p.state;
    f.zip = p.zip;
    f.amounts[0] = p.interest;
    f.amounts[1] = p.points();
    f.amounts[5] = p.principal;
    if (!p.funded.isBlank())
        f.tail.push_back({544, 8, p.funded.toDbf()});
    if (p.propertyIsMailing())
        f.tail.push_back({552, 1, "1"});
    else
        f.tail.push_back({553, 39, p.propertyAddress()});
    if (p.properties() > 0) {
        char n[8];
        std::snprintf(n, sizeof n, "%04d", p.properties());
        f.tail.push_back({670, 4, n});
    }
    return f;
}

} // namespace tax
