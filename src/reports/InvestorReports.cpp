/*
 * Gathers the figures and rows behind the payment journal, the investment breakdown and the
 * investor payment history, and reads and writes the message of the lender statement. Each report
 * has a Runs function that turns the dialog's values into an Outcome with one ReportRequest; the
 * breakdown and the history give a refusal text instead when their table cannot be built or
 * filled. The journal sends its totals as formulas and a selection for the rows, while the other
 * two fill a temporary table and name its file in the request. The functions that walk tables set
 * up HeldTable and KeepPositions before they change an index, range or row; PurposeWord and
 * FindNote rely on their callers for that.
 */
#include "reports/InvestorReports.h"

#include "base/Text1252.h"
#include "core/DataMod.h"
#include "core/Layouts.h"
#include "core/Main.h"
#include "core/UserNames.h"
#include "base/Trim.h"
#include "records/NewAccount.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <exception>
#include <memory>

namespace reports {

namespace {

// Year first, zero-padded and of fixed width, so that comparing two texts compares the dates: 5
// March 2024 gives "20240305". A blank date gives an empty text, which sorts before any real date;
// the period tests below depend on both.
std::string Ymd(base::Date d)
{
    if (d.isBlank())
        return {};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year(), d.month(), d.day());
    return buf;
}

// The printed form only: with the month in front, these texts do not sort by date and must not
// replace Ymd in a comparison.
std::string Mdy(base::Date d)
{
    if (d.isBlank())
        return {};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.month(), d.day(), d.year());
    return buf;
}

// Takes the request by value and moves it in, leaving the refusal of the Outcome untouched.
Outcome One(core::ReportRequest r)
{
    Outcome o;
    o.runs.push_back(std::move(r));
    return o;
}

} // namespace

// ---- payment journal

base::Currency JournalTotals::toBroker() const { return otherFees + srvcFee + svcDifFee; }

// What stays of the selected payments after checks, fees and other amounts. With 1000 received, 50
// other, 800 in checks and fees of 10, 20 and 5, toBroker is 35 and this is 1000 - 10 - 20 - 800 -
// 5 - 50 = 115.
base::Currency JournalTotals::toTrust() const
{
    return selReceived - otherFees - srvcFee - totalChk - svcDifFee - selOther;
}

// Starts from the receipts of the whole payment file less all checks in the history, not from the
// selected receipts, and then takes off the same checks, fees and other amounts as toTrust. With
// 5000 received, 3000 paid earlier and the amounts of the toTrust example, it gives 5000 - 3000 -
// 800 - 20 - 10 - 5 - 50 = 1115.
base::Currency JournalTotals::afterRun() const
{
    return received - allChecksPaid - totalChk - srvcFee - otherFees - svcDifFee - selOther;
}

// Works in two passes: the check history gives allChecksPaid, then each payment is tested and, if
// selected, its checks are added up from tblChkFile. Two scopes are mixed on purpose in one
// result: received and allChecksPaid ignore user and dates, the other totals cover the selected
// payments only.
JournalTotals ComputeJournalTotals(TData& data, base::Date start, base::Date end, const std::string& user,
                                   const BuildSteps& steps)
{
    JournalTotals t;
    HeldTable hist(data, data.tblChkHist), pays(data, data.tblServFile), entries(data, data.tblChkFile);
    KeepPositions keep(data, {&data.tblChkHist, &data.tblServFile, &data.tblChkFile});
    xbase::Table& h = data.tblChkHist;
    xbase::Table& pay = data.tblServFile;
    xbase::Table& chk = data.tblChkFile;
    // The step count is the rows of both passes, so steps.next must run once for each row read,
    // also for a payment that is then skipped.
    steps.start(static_cast<int>(pay.recordCount() + h.recordCount()));
    for (h.first(); !h.eof(); h.next()) {
        t.allChecksPaid += h.asCurrency("TOTAL_CHK");
        steps.next();
    }

    // No range is set on the payments although they are in deposit order, because received needs
    // the rows outside the period too.
    data.SetIndexName(pay, "DEP_DATE");
    data.SetIndexName(chk, "ACCOUNT");
    // An empty user means the same as the "all" entry; JournalSelection makes the same choice.
    const bool allUsers = user.empty() || user == kAllUsers;
    const std::string from = Ymd(start), to = Ymd(end);
    for (pay.first(); !pay.eof(); pay.next()) {
        steps.next();
        const base::Currency amount = pay.asCurrency("AMT_REC");
        // Must stay above the user and period tests: afterRun needs the receipts of all payments,
        // whoever entered them.
        t.received += amount;
        if (!allUsers && base::trimRight(pay.asString("USER")) != user)
            continue;
        const std::string dep = Ymd(pay.asDate("DEP_DATE"));
        // Both ends of the period count as inside. A payment without a deposit date has an empty
        // text and falls before any start date that is filled in. These conditions have to match
        // JournalSelection, or the totals would not belong to the rows printed.
        if (dep < from || dep > to || pay.asBoolean("PRINTED"))
            continue;
        t.selReceived += amount;
        t.selOther += pay.asCurrency("OTHER_VAMT");
        const std::string account = base::trimRight(pay.asString("ACCOUNT"));
        // A payment is known by account and both numbers together; one number alone could pick up
        // the checks of another payment of the account.
        const double num = pay.asFloat("PMT_NUM"), num2 = pay.asFloat("PMT_NUM_2");
        // The tag's key starts with the account: a range over its ten characters holds the
        // account's entries, whatever investor and check number follow.
        chk.setRange(records::AccountKey(account), records::AccountKey(account));
        for (chk.first(); !chk.eof(); chk.next()) {
            // The range stops at the account, so it also holds the checks of the account's other
            // payments; the two numbers sort those out.
            if (base::trimRight(chk.asString("ACCOUNT")) != account || chk.asFloat("PMT_NUM") != num ||
                chk.asFloat("PMT_NUM_2") != num2)
                continue;
            ++t.checks;
            t.principal += chk.asCurrency("PRINCIPAL");
            t.interest += chk.asCurrency("INTEREST");
            t.lateFee += chk.asCurrency("LATE_FEE");
            t.otherFees += chk.asCurrency("OTHER_FEES");
            t.srvcFee += chk.asCurrency("SRVC_FEE");
            t.totalChk += chk.asCurrency("TOTAL_CHK");
            t.svcDifFee += chk.asCurrency("SVCDIF_FEE");
        }
        // The range is lifted after each payment, so none is left on tblChkFile when the loop
        // ends.
        chk.cancelRange();
    }
    return t;
}

// States the filter of ComputeJournalTotals in the report's own language: period, not printed and,
// unless all users are wanted, the user. A change to one of the two must be made in the other.
std::string JournalSelection(base::Date start, base::Date end, const std::string& user)
{
    std::string s = DateRange("{ServFile.DEP_DATE}", start, end) + " and not {Servfile.PRINTED}";
    if (!user.empty() && user != kAllUsers)
        s += " and {Servfile.USER} = " + DoubleTextFormula(user);
    return s;
}

// The names given to add are the formula names the report knows, so they must agree with the
// report file letter for letter. The amounts arrive here finished; only toBroker, toTrust and
// afterRun are worked out from the totals at this point.
Formulas JournalFormulas(const JournalTotals& t, base::Date start, base::Date end, bool sortByAccount,
                         const std::string& companyName)
{
    Formulas f;
    f.add("lShowBalAfterRun", LogicalFormula(true));
    f.add("TotalNoofChecks", NumberFormula(t.checks));
    f.add("TtlToBroker", NumberFormula(t.toBroker()));
    f.add("ChgToTrust", NumberFormula(t.toTrust()));
    f.add("BalAfterRun", NumberFormula(t.afterRun()));
    f.add("OutInt", NumberFormula(t.interest));
    f.add("OutLate", NumberFormula(t.lateFee));
    f.add("OutOth", NumberFormula(t.otherFees));
    f.add("OutPaid", NumberFormula(t.totalChk));
    f.add("OutPri", NumberFormula(t.principal));
    f.add("OutServ", NumberFormula(t.srvcFee));
    f.add("CompanyTitle", DoubleTextFormula(companyName));
    // The plus sign is part of the formula text: the report joins the two quoted pieces itself,
    // the period such as 01/01/2024 TO 01/31/2024 and the sort note.
    f.add("FromToDateTitle", DoubleTextFormula(Mdy(start) + " TO " + Mdy(end)) + "+ " +
                                 DoubleTextFormula(sortByAccount ? "    Sort by Account#" : "    Sort by Deposit Date"));
    f.add("lSortByDate", LogicalFormula(!sortByAccount));
    return f;
}

// The same user and dates go to the totals and to the selection, which keeps the two in step. The
// sort choice comes from rbSortbyAcct alone; when it is off the report sorts by deposit date.
Outcome PaymentJournalRuns(TData& data, const DialogValues& v, const BuildSteps& steps)
{
    const std::string user = v.choice("cbxUser");
    const JournalTotals t = ComputeJournalTotals(data, v.startDate, v.endDate, user, steps);
    const Formulas f = JournalFormulas(t, v.startDate, v.endDate, v.check("rbSortbyAcct"), ReadCompany(data).name);
    return One(Request("Payment Journal", ReportFile("SPrep.Rpt"), ".", JournalSelection(v.startDate, v.endDate, user),
                       "", f));
}

} // namespace reports

namespace reports {

// ---- investment breakdown

namespace {

// Fills with blanks or cuts to exactly width characters, as a key over a fixed-width column needs:
// "AB" at width 8 becomes "AB" and six blanks. Without the filling, the fields that follow in a
// joined key would start at the wrong place.
std::string Padded(const std::string& s, std::size_t width)
{
    std::string k = s.substr(0, width);
    k.resize(width, ' ');
    return k;
}

// The first four characters of the meaning of a loan purpose, from the purpose view.
std::string PurposeWord(TData& data, const std::string& purpose)
{
    xbase::Table& l = data.tblLupLType;
    for (l.first(); !l.eof(); l.next())
        if (base::trimRight(l.asString("VALUE")) == purpose)
            return base::trimRight(l.asString("MEANING")).substr(0, 4);
    return {};
}

} // namespace

// Reads the investor's holdings into memory, then treats each account once. An incremental loan
// takes its fundings and paydowns from the holdings themselves; a regular loan takes the funding
// from its first open holding and the paydowns from the principal of the checks. What lies before
// the start is netted into one opening row, and what lies after the end is ignored.
std::vector<BreakdownRow> BuildBreakdownRows(TData& data, const std::string& investor, base::Date start, base::Date end,
                                             bool inclPaidOff, const BuildSteps& steps)
{
    std::vector<BreakdownRow> rows;
    HeldTable share(data, data.tblShare), hist(data, data.tblChkHist), loans(data, data.tblLoans),
        borrowers(data, data.tblBorrowers), purposes(data, data.tblLupLType);
    KeepPositions keep(data, {&data.tblShare, &data.tblChkHist, &data.tblLoans, &data.tblBorrowers, &data.tblLupLType});
    xbase::Table& s = data.tblShare;
    xbase::Table& h = data.tblChkHist;
    xbase::Table& loan = data.tblLoans;
    xbase::Table& borr = data.tblBorrowers;
    data.SetIndexName(s, "INV_NUM");
    data.SetIndexName(h, "INV_NUM");
    data.SetIndexName(loan, "ACCOUNT");
    data.SetIndexName(borr, "ACCOUNT");
    const std::string inv = Padded(investor, 8);
    const std::string from = Ymd(start), to = Ymd(end);
    // The opening balance is dated the day before the period, so a start of 1 January puts it on
    // 31 December.
    const base::Date openingDate = start.addDays(-1);

    // The investor's holdings in account order, read once: an account is worked from its first
    // row without DATE_OUT over the rows that follow it.
    struct Holding {
        std::string account, name, dateIn;
        base::Date in;
        bool out;
        base::Currency amount;
    };
    std::vector<Holding> held;
    s.setRange(inv, inv);
    for (s.first(); !s.eof(); s.next())
        held.push_back({base::trimRight(s.asString("ACCOUNT")), base::trimRight(s.asString("BORR_LNAME")).substr(0, 12),
                        Ymd(s.asDate("DATE_IN")), s.asDate("DATE_IN"), !s.asDate("DATE_OUT").isBlank(),
                        s.asCurrency("AMT_INVEST")});
    s.cancelRange();
    // One step for each holding, including those the loop passes over.
    steps.start(static_cast<int>(held.size()));

    std::string last;
    // Needed beside last, which begins empty: without it a first holding with an empty account
    // would look like one already done.
    bool started = false;
    for (std::size_t i = 0; i < held.size(); ++i) {
        steps.next(held[i].account);
        const Holding& first = held[i];
        // A closed row is passed over without touching last, so a later open row of the same
        // account can still start it. Once an account has been started, its further rows are
        // skipped here.
        if ((started && first.account == last) || first.out)
            continue;
        started = true;
        // Set before the loan and borrower tests, so an account rejected there is not tried again
        // from its next holding.
        last = first.account;
        loan.setRange(records::AccountKey(first.account), records::AccountKey(first.account));
        loan.first();
        const bool hasLoan = !loan.eof();
        // An account without a loan row gets a balance of zero and so counts as paid off and
        // regular.
        const base::Currency remBal = hasLoan ? loan.asCurrency("REM_BAL") : base::Currency();
        const bool incremental = hasLoan && loan.asBoolean("INCR_LOAN");
        const std::string purpose = hasLoan ? base::trimRight(loan.asString("P_OR_R")) : std::string();
        loan.cancelRange();
        borr.setRange(records::AccountKey(first.account), records::AccountKey(first.account));
        borr.first();
        // An account without a borrower row counts as active.
        const bool inactive = !borr.eof() && borr.asBoolean("INACTIVE");
        borr.cancelRange();
        // Including paid-off loans lifts only the balance test; an inactive borrower keeps the
        // account out in either case.
        if ((!inclPaidOff && remBal == base::Currency()) || inactive)
            continue;

        const std::string prefix = incremental ? "Incremental - " : "Regular - ";
        // The type text is cut to 20 characters: "Regular - Paid Off" has 18 and fits, while
        // "Incremental - Paid Off" has 22 and ends as "Incremental - Paid O". The purpose is
        // looked up only when there is a balance.
        BreakdownRow opening{first.account, first.name,
                             (prefix + (remBal == base::Currency() ? std::string("Paid Off") : PurposeWord(data, purpose)))
                                 .substr(0, 20),
                             openingDate, {}, {}};
        // Whether any holding of the account is dated on or before the end date: without one the
        // loan is not the investor's in the period and gets no row.
        bool inPeriodOrBefore = false;
        std::vector<BreakdownRow> moves;
        // Leaves the loan type empty, so within an account only the opening row carries it.
        auto movement = [&](base::Date date, base::Currency funding, base::Currency paydown) {
            moves.push_back({first.account, first.name, {}, date, funding, paydown});
        };
        if (incremental) {
            // Starts at i, the first open row, and runs while the account stays the same, which
            // relies on the holdings being in account order. DATE_OUT is not tested again for the
            // rows that follow.
            for (std::size_t j = i; j < held.size() && held[j].account == first.account; ++j) {
                const Holding& r = held[j];
                if (r.dateIn > to)
                    continue;
                inPeriodOrBefore = true;
                // Amounts before the start are summed with their sign; from the start on, a
                // positive one is a funding and a negative one a paydown with its sign turned. For
                // a period from 1 January 2024, holdings of 50000 in 2023, 10000 in March and
                // -5000 in June give an opening of 50000, a funding of 10000 and a paydown of
                // 5000. A zero amount adds no row.
                if (r.dateIn < from)
                    opening.funding += r.amount;
                else if (r.amount > base::Currency())
                    movement(r.in, r.amount, {});
                else if (r.amount < base::Currency())
                    movement(r.in, {}, -r.amount);
            }
            if (inPeriodOrBefore) {
                rows.insert(rows.end(), moves.begin(), moves.end());
                rows.push_back(opening);
            }
            // The check history is not read for incremental loans, whose paydowns have already
            // come from the negative holdings.
            continue;
        }
        // The investor came in after the period, so the account gets no rows, not even an opening
        // one.
        if (first.dateIn > to)
            continue;
        if (first.dateIn < from)
            opening.funding += first.amount;
        else if (first.amount != base::Currency())
            movement(first.in, first.amount > base::Currency() ? first.amount : base::Currency(), {});
        rows.insert(rows.end(), moves.begin(), moves.end());
        // The index on the check history has the investor in eight characters followed by the
        // account key, so this range holds the checks of one investor on one account.
        const std::string key = inv + records::AccountKey(first.account);
        // Held back in a list of their own because the opening row has to be complete before it
        // can go in front of them.
        std::vector<BreakdownRow> checks;
        h.setRange(key, key);
        for (h.first(); !h.eof(); h.next()) {
            const std::string date = Ymd(h.asDate("CHK_DATE"));
            if (date > to)
                continue;
            const base::Currency principal = h.asCurrency("PRINCIPAL");
            if (date < from) {
                // Principal repaid before the period lowers the opening amount: a holding of
                // 100000 from the year before with 2000 repaid by then opens at 98000.
                opening.funding -= principal;
                continue;
            }
            // Checks that carry no principal, such as interest alone, change no balance and give
            // no row.
            if (principal != base::Currency())
                checks.push_back({first.account, first.name, {}, h.asDate("CHK_DATE"), {}, principal});
        }
        h.cancelRange();
        // The opening row stands before the period's checks; its amount counts every check
        // before the start, so it is written once they are all read.
        rows.push_back(opening);
        rows.insert(rows.end(), checks.begin(), checks.end());
    }
    return rows;
}

// The breakdown covers a single investor, so the same number goes out as both start and end of the
// range.
Formulas BreakdownFormulas(const std::string& investor, base::Date start, base::Date end, bool inclPaidOff,
                           const CompanyRow& company)
{
    Formulas f;
    f.add("InclPaidOff", LogicalFormula(inclPaidOff));
    f.add("StartInv", TextFormula(investor));
    f.add("EndInv", TextFormula(investor));
    f.add("CoName", TextFormula(company.name));
    f.add("CoStreet", TextFormula(company.street));
    f.add("CoCityStZip", TextFormula(company.city + " " + company.state));
    f.add("CoPhone", TextFormula(company.phone));
    f.add("StartDate", DateFormula(start, DateForm::One));
    f.add("EndDate", DateFormula(end, DateForm::One));
    return f;
}

// Creates the user's table, fills it from BuildBreakdownRows, closes it and points the report at
// its file. Creating and filling have separate handlers because each failure has its own refusal
// text.
Outcome InvestmentBreakdownRuns(TData& data, const DialogValues& v, const BuildSteps& steps)
{
    Outcome o;
    // The investor is the current one of the data module, not a value from the dialog.
    const std::string investor = data.CurInvestor;
    const bool inclPaidOff = v.check("ckbxInclPaidOff");
    std::unique_ptr<UserTempTable> temp;
    try {
        temp = std::make_unique<UserTempTable>(data, kBreakdownFields);
    } catch (const std::exception&) {
        // The table object does not exist when its constructor has thrown, so the file name is
        // built from the user name instead of being asked from temp.
        o.refusal = std::string(kErrorCreatingTemp) + core::TempTableName(data.UserName) + ".DBF";
        return o;
    }
    try {
        const std::vector<BreakdownRow> rows = BuildBreakdownRows(data, investor, v.startDate, v.endDate, inclPaidOff, steps);
        xbase::Table& t = temp->table();
        for (const BreakdownRow& r : rows) {
            t.append();
            t.setString("INV_NUM", investor);
            t.setString("ACCOUNT", r.account);
            t.setString("BORR_LNAME", r.borrName);
            t.setString("LOAN_TYPE", r.loanType);
            t.setDate("TRAN_DATE", r.tranDate);
            t.setCurrency("FUNDING", r.funding);
            t.setCurrency("PAYDOWN", r.paydown);
            t.post();
        }
        // Closed before the file is copied and handed to the report by name.
        temp->close();
    } catch (const std::exception&) {
        o.refusal = kErrorLoadingData;
        return o;
    }
    // Another workstation may hold T.DBF: the report reads the user's own table, so the copy
    // is a courtesy that does not stop the run.
    try {
        CopyToT(data.ConnectionPath(), data.ConnectionPath() + "/" + temp->fileName());
    } catch (const std::exception&) {
    }
    core::ReportRequest r = Request("Investor Breakdown Report", ReportFile("IBrkD.RPT"), TfrmMain::DataPath(), "", "",
                                    BreakdownFormulas(investor, v.startDate, v.endDate, inclPaidOff, ReadCompany(data)));
    // Puts the user's own table in place of the one the report was laid out with.
    r.tableNames = {temp->fileName()};
    o.runs.push_back(std::move(r));
    return o;
}

} // namespace reports

namespace reports {

// ---- investor payment history

namespace {

// Shared by the field list and the filling: InvestorHistoryFields gives the work table these
// columns and FillInvestorHistory writes them, so a name added here reaches both.
const char* const kInvestorColumns[] = {"INV_CITY", "INV_NAME", "INV_STATE", "INV_STREET", "INV_ZIP"};

// The part before the first comma, or the whole item when it has none, without blanks at the end:
// "INV_NUM ,Char,8" gives "INV_NUM". Blanks in front are kept.
std::string FieldName(const std::string& item)
{
    std::string name = item.substr(0, item.find(','));
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}

// The items of a field list ("NAME,Char,10"), without their ";".
std::vector<std::string> Items(const std::string& list)
{
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < list.size()) {
        const std::size_t end = list.find(';', at);
        const std::string item = list.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // Drops items without a name, such as the empty one between two semicolons.
        if (!FieldName(item).empty())
            out.push_back(item);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return out;
}

// Reads and writes each field through the accessor of its type; types without a case of their own
// are copied as text. The target must have a field of the same name, which the caller checks
// first.
void CopyField(const xbase::Table& from, xbase::Table& to, const xbase::FieldDef& f)
{
    switch (f.type) {
    case xbase::FieldType::Numeric:
    case xbase::FieldType::Float:
        // A numeric field with more than four decimals goes over as a float and one with up to
        // four as Currency, so an amount with two decimals takes the exact path.
        if (f.decimals > 4)
            to.setFloat(f.name, from.asFloat(f.name));
        else
            to.setCurrency(f.name, from.asCurrency(f.name));
        break;
    case xbase::FieldType::Date:
        to.setDate(f.name, from.asDate(f.name));
        break;
    case xbase::FieldType::Logical:
        to.setBoolean(f.name, from.asBoolean(f.name));
        break;
    default:
        to.setString(f.name, from.asString(f.name));
    }
}

// The bars keep the parts apart, so account "A1" with number 23 does not meet account "A12" with
// number 3. Both numbers lose any fraction: "A100", 3 and 0 give "A100|3|0".
std::string PaymentKey(const std::string& account, double num, double num2)
{
    return account + "|" + std::to_string(static_cast<long long>(num)) + "|" +
           std::to_string(static_cast<long long>(num2));
}

} // namespace

// Builds the layout of the work table: all fields of the check history, then the investor columns
// that are not among them, then the bank number. The test against names prevents a column from
// being defined twice.
std::string InvestorHistoryFields()
{
    std::string list;
    std::vector<std::string> names;
    for (const std::string& item : Items(core::FieldList("CHK_HIST"))) {
        list += item + ";";
        names.push_back(FieldName(item));
    }
    const std::vector<std::string> investor = Items(core::FieldList("INVESTOR"));
    for (const char* column : kInvestorColumns)
        for (const std::string& item : investor)
            if (FieldName(item) == column && std::find(names.begin(), names.end(), column) == names.end()) {
                list += item + ";";
                break;
            }
    list += "BANK_NUM,Char,15;";
    return list;
}

// Joins each check in the chosen ranges with its investor and the bank number of its payment, and
// returns the number of rows written. The bank numbers are read into a map first, so the payment
// file is walked once and not once for each check. A check whose investor has no row is left out.
int FillInvestorHistory(TData& data, xbase::Table& work, const std::string& startInv, const std::string& endInv,
                        const std::string& startAcct, const std::string& endAcct, base::Date start, base::Date end)
{
    HeldTable hist(data, data.tblChkHist), investors(data, data.tblInvestors), pays(data, data.tblServFile);
    KeepPositions keep(data, {&data.tblChkHist, &data.tblInvestors, &data.tblServFile});
    xbase::Table& h = data.tblChkHist;
    xbase::Table& inv = data.tblInvestors;
    xbase::Table& pay = data.tblServFile;

    // The bank number of each payment, the first row of a payment key counting.
    std::map<std::string, std::string> bank;
    for (pay.first(); !pay.eof(); pay.next())
        bank.emplace(PaymentKey(base::trimRight(pay.asString("ACCOUNT")), pay.asFloat("PMT_NUM"), pay.asFloat("PMT_NUM_2")),
                     pay.asString("BANK_NUM"));

    data.SetIndexName(inv, "INV_NUM");
    data.SetIndexName(h, "INV_NUM");
    const std::string from = Ymd(start), to = Ymd(end);
    int written = 0;
    for (h.first(); !h.eof(); h.next()) {
        const std::string invNum = base::trimRight(h.asString("INV_NUM"));
        const std::string account = base::trimRight(h.asString("ACCOUNT"));
        const std::string date = Ymd(h.asDate("CHK_DATE"));
        // The test for an empty date matters when the start is blank too: both texts are then
        // empty and the comparisons alone would let an undated check through.
        if (!InRange(invNum, startInv, endInv) || !InRange(account, startAcct, endAcct) || date.empty() ||
            date < from || date > to)
            continue;
        const std::string invKey = Padded(invNum, 8);
        inv.setRange(invKey, invKey);
        inv.first();
        const bool found = !inv.eof();
        if (found) {
            work.append();
            // Fields of the history that the layout does not list are passed over.
            for (const xbase::FieldDef& f : h.fields())
                if (work.hasField(f.name))
                    CopyField(h, work, f);
            // Comes after the copy of the history fields, so where both tables have a column the
            // investor's current value wins.
            for (const char* column : kInvestorColumns)
                work.setString(column, inv.asString(column));
            const auto b = bank.find(PaymentKey(account, h.asFloat("PMT_NUM"), h.asFloat("PMT_NUM_2")));
            // A payment no longer in the payment file leaves the bank number empty, and the check
            // is still written.
            work.setString("BANK_NUM", b == bank.end() ? std::string() : b->second);
            work.post();
            ++written;
        }
        inv.cancelRange();
    }
    return written;
}

// Returns 1 to 3, and InvestorHistoryRuns uses the result less one as an index into its report
// files, so a new kind needs a file there. Case does not matter: "none" gives 1, and anything that
// is neither "NONE" nor "CHECK #" gives 3.
int HistoryReportKind(const std::string& subtotal)
{
    const std::string up = base::cp1252::upper(subtotal);
    if (up == "NONE")
        return 1;
    if (up == "CHECK #")
        return 2;
    return 3;
}

// Tells the report the ranges and options that FillInvestorHistory and the layout work with.
Formulas InvestorHistoryFormulas(const DialogValues& v)
{
    Formulas f;
    f.add("ThisYear", std::to_string(PaymentHistoryYear(v.startDate, v.endDate, v.today)));
    f.add("FromDate", DateFormula(v.startDate, DateForm::One));
    f.add("ToDate", DateFormula(v.endDate, DateForm::One));
    f.add("c1099Type", TextFormula(base::cp1252::upper(v.choice("cbx1099").empty() ? "None" : v.choice("cbx1099"))));
    // Typed ranges reach the report as texts: an account such as A100 is no formula of its own.
    f.add("StartAcct", TextFormula(v.startAcct));
    // An empty end means the start alone: A100 with no end prints as A100 to A100.
    // InvestorHistoryRuns applies the same rule to the rows, so the heading and the contents
    // agree.
    f.add("EndAcct", TextFormula(v.endAcct.empty() ? v.startAcct : v.endAcct));
    f.add("StartInv", TextFormula(v.startInv));
    f.add("EndInv", TextFormula(v.endInv.empty() ? v.startInv : v.endInv));
    f.add("CO_Name", TextFormula(v.companyName));
    f.add("lExcludeZero", LogicalFormula(v.check("ckbxExcludeZero")));
    f.add("lInclBorrName", LogicalFormula(v.check("ckbxInclBorrName")));
    f.add("lInclBroker", LogicalFormula(v.check("ckbxInclBroker")));
    return f;
}

// Creating and filling the work table share one handler and one refusal text, unlike in the
// breakdown. A failed copy to T.DBF is ignored here as well, since the report is pointed at the
// user's own table.
Outcome InvestorHistoryRuns(TData& data, const DialogValues& v)
{
    Outcome o;
    std::unique_ptr<UserTempTable> temp;
    try {
        temp = std::make_unique<UserTempTable>(data, InvestorHistoryFields());
        FillInvestorHistory(data, temp->table(), v.startInv, v.endInv.empty() ? v.startInv : v.endInv, v.startAcct,
                            v.endAcct.empty() ? v.startAcct : v.endAcct, v.startDate, v.endDate);
        temp->close();
    } catch (const std::exception&) {
        o.refusal = kHistoryTableError;
        return o;
    }
    try {
        CopyToT(data.ConnectionPath(), data.ConnectionPath() + "/" + temp->fileName());
    } catch (const std::exception&) {
    }
    static const char* const files[] = {"IPAYM.RPT", "IPAYC.RPT", "IPAYL.RPT"};
    // An empty subtotal counts as "None" and selects the first file.
    const int kind = HistoryReportKind(v.choice("cbxSubTotal").empty() ? "None" : v.choice("cbxSubTotal"));
    core::ReportRequest r = Request("Investor Payment History Report", ReportFile(files[kind - 1]),
                                    TfrmMain::DataPath(), "", "", InvestorHistoryFormulas(v));
    r.tableNames = {temp->fileName()};
    o.runs.push_back(std::move(r));
    return o;
}

} // namespace reports

namespace reports {

// ---- lender statement: the month helpers and the message

base::Date FirstOfMonth(base::Date d) { return base::Date::fromYmd(d.year(), d.month(), 1); }

// The number of month boundaries between the two dates; the days are ignored. November 2023 to
// February 2024 gives 24290 - 24287 = 3, 31 January to 1 February gives 1, and an earlier second
// date gives a negative number.
int MonthIndex(base::Date from, base::Date to)
{
    return (to.year() * 12 + to.month()) - (from.year() * 12 + from.month());
}

namespace {

// Positions NOTES on the message row; false when there is none.
bool FindNote(TData& data)
{
    xbase::Table& n = data.tblNotes;
    data.SetIndexName(n, "ACCOUNT");
    const std::string key = records::AccountKey(kStatementNoteKey);
    n.setRange(key, key);
    for (n.first(); !n.eof(); n.next())
        if (base::trimRight(n.asString("CODE")) == kStatementNoteKey)
            return true;
    return false;
}

} // namespace

// FindNote leaves the table on the row it found, so COMMENT can be read straight away. With no
// message stored the result is an empty text, the same as for a message saved empty.
std::string ReadStatementNote(TData& data)
{
    HeldTable notes(data, data.tblNotes);
    KeepPositions keep(data, {&data.tblNotes});
    return FindNote(data) ? data.tblNotes.asString("COMMENT") : std::string();
}

// Returns false only for a read-only user, before the table is touched. Otherwise the one message
// row is changed, or added when there is none.
bool SaveStatementNote(TData& data, const std::string& text)
{
    if (data.ReadOnlyUser)
        return false;
    HeldTable notes(data, data.tblNotes);
    KeepPositions keep(data, {&data.tblNotes});
    xbase::Table& n = data.tblNotes;
    if (FindNote(data)) {
        n.edit();
    } else {
        n.append();
        // Both fields get the key because FindNote searches by ACCOUNT and then compares CODE;
        // with either one missing the row would not be found again and the next save would add
        // another.
        n.setString("ACCOUNT", kStatementNoteKey);
        n.setString("CODE", kStatementNoteKey);
    }
    n.setString("COMMENT", text);
    n.post();
    return true;
}

// Makes the note a single line that can stand between quotes of either kind without ending them.
// Quotes are dropped, so "Don't" becomes "Dont", and each tab or line-end character becomes its
// own blank, so a carriage return with a line feed gives two.
std::string StatementMessage(const std::string& note)
{
    std::string out;
    for (const char c : note) {
        if (c == '"' || c == '\'')
            continue;
        out += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
    }
    return out;
}

} // namespace reports
