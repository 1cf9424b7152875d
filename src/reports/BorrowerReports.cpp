/*
 * Turns the values read from a borrower report dialog into the report requests to run. The
 * functions ending in Runs share one path: build a selection text or a set of named formulas, join
 * them with a report file into a request, and return it in an Outcome. The tickler can return
 * several requests, and the listing can return a refusal in place of one. The payment history also
 * works on data: for one installation it first writes figures into the loan table and moves the
 * current account, so that pass has to end before its request goes out.
 */
#include "reports/BorrowerReports.h"

#include "base/Text1252.h"
#include "core/DataMod.h"
#include "core/ReportRunner.h"
#include "base/Trim.h"
#include "records/NewAccount.h"
#include "core/Installation.h"

#include <cstdio>

namespace reports {

namespace {

std::string Upper(const std::string& s) { return base::cp1252::upper(s); }

// An empty "to" takes the "from": one account (or investor) is printed.
std::string CompletedTo(const std::string& from, const std::string& to) { return to.empty() ? from : to; }

// Leaves refusal empty, so the outcome counts as accepted and holds exactly one run.
Outcome One(core::ReportRequest r)
{
    Outcome o;
    o.runs.push_back(std::move(r));
    return o;
}

// Gives fixed-width text whose alphabetical order is also date order: 5 March 2024 becomes
// "20240305". A blank date becomes empty text, which sorts before every real date; the funding
// test in ComputeHistoryTemps relies on that.
std::string Ymd(base::Date d)
{
    if (d.isBlank())
        return {};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year(), d.month(), d.day());
    return buf;
}

} // namespace

bool DialogValues::check(const std::string& name) const
{
    // A name that is not in the map reads as unchecked. The lookup adds no entry, so a name that
    // differs from the control's object name gives false without any error.
    const auto it = checks.find(name);
    return it != checks.end() && it->second;
}

std::string DialogValues::choice(const std::string& name) const
{
    // A missing name gives empty text, which the callers treat as a default: the listing sorts by
    // account, and the tickler prints every kind.
    const auto it = choices.find(name);
    return it == choices.end() ? std::string() : it->second;
}

// ---- borrower listing

std::string ListingSelection(bool inclPaidOff, bool inclAmounts, bool inclInactive)
{
    // The listing's own texts and joiners, as its report has always received them.
    std::string s = inclInactive ? std::string() : "not {Borrower.INACTIVE} ";
    // A joiner goes in only when something already stands before it, so the text never starts with
    // "And". With inactive borrowers and amounts included but paid-off loans left out, the result
    // is the REM_BAL condition alone; with all three included it is empty.
    if (!inclAmounts) {
        if (!s.empty())
            s += " AND ";
        s += OuterJoinGuard("{LOOKUP.TYPE}", "L");
    }
    if (!inclPaidOff) {
        if (!s.empty())
            s += " And ";
        s += NotZero("{Loan.REM_BAL}", true);
    }
    return s;
}

// Name and status sort on formulas inside the report, the account on a table field. Every other
// text, an empty one too, falls through to the account.
std::string ListingSortField(const std::string& sortBy)
{
    if (sortBy == "Name")
        return FormulaRef("BorrName");
    if (sortBy == "Status")
        return FormulaRef("LoanStatus");
    return FieldRef("Borrower", "ACCOUNT");
}

Outcome ListingRuns(const DialogValues& v)
{
    const bool amounts = v.check("ckbxInclAmount");
    const std::string sortBy = v.choice("cbxSortBy");
    // Tested before a request is built, so the refusal carries no runs. The amounts layout is
    // therefore never asked to sort by status.
    if (amounts && sortBy == "Status")
        return Outcome{{}, MsgCombinationNotSupported};
    Formulas f;
    f.add("CO_Name", TextFormula(v.companyName));
    return One(Request("Borrower Listing", ReportFile(amounts ? "BJour.Rpt" : "BList.Rpt"), ".",
                       ListingSelection(v.check("ckbxPaidOff"), amounts, v.check("ckbxInclInactive")),
                       ListingSortField(sortBy), f));
}

// ---- pipeline

std::string PipelineSelection(const std::string& from, const std::string& to, base::Date start, base::Date end)
{
    // With from "1001" and an empty to, both bounds become "1001" and one account is listed. The
    // funding dates narrow that range further.
    return TextBounds("{Loan.ACCOUNT}", from, CompletedTo(from, to)) + " and " +
           DateBounds("{Loan.DATE_FUND}", start, end);
}

Outcome PipelineRuns(const DialogValues& v)
{
    // The company name heads every listing, the pipeline and the ticklers too.
    Formulas f;
    f.add("CO_Name", TextFormula(v.companyName));
    return One(Request("Loan Status Report", ReportFile("TPipe.Rpt"), ".",
                       PipelineSelection(v.startAcct, v.endAcct, v.startDate, v.endDate), "", f));
}

// ---- tickler

std::string TicklerSelection(TicklerKind kind, base::Date start, base::Date end)
{
    std::string s;
    switch (kind) {
    case TicklerKind::Balloon:
        s = DateRange("{Loan.BALLON_DAY}", start, end);
        break;
    case TicklerKind::RateAdjustment:
        s = DateRange("{Loan.ADJ_DATE}", start, end);
        break;
    case TicklerKind::InsuranceDue:
        s = DateRange("{Property.INS_DUE}", start, end);
        break;
    case TicklerKind::StepRate:
        // One closing parenthesis for the one opened: a second would leave the selection
        // unreadable to the report.
        s = "{Loan.STEPRT_YN} And (" + DateRange("{Loan.STEP2DATE}", start, end) + " Or " +
            DateRange("{Loan.STEP3DATE}", start, end) + " Or " + DateRange("{Loan.STEP4DATE}", start, end) + ")";
        break;
    }
    // Joined to the date condition of each kind. The parentheses around the three step dates make
    // this condition apply to the whole group and not just to the last date.
    return s + " and " + NotZero("{Loan.REM_BAL}", false);
}

// Step rate has no choice of its own here: it is reached through the fallback, which takes every
// text other than the three named ones.
std::vector<TicklerKind> TicklerKinds(const std::string& choice)
{
    if (choice == "Balloon")
        return {TicklerKind::Balloon};
    if (choice == "Rate Adjustment")
        return {TicklerKind::RateAdjustment};
    if (choice == "Insurance Due")
        return {TicklerKind::InsuranceDue};
    return {TicklerKind::Balloon, TicklerKind::RateAdjustment, TicklerKind::InsuranceDue, TicklerKind::StepRate};
}

Outcome TicklerRuns(const DialogValues& v)
{
    // Indexed by the value of TicklerKind, so the order must follow the enum: StepRate is 3 and
    // picks "TStep.Rpt". A kind added or moved there needs the same change here.
    static const char* const files[] = {"TBall.Rpt", "TAdju.Rpt", "TInsu.Rpt", "TStep.Rpt"};
    Outcome o;
    for (TicklerKind k : TicklerKinds(v.choice("RadioSelection"))) {
        Formulas f;
        f.add("CO_Name", TextFormula(v.companyName));
        // A step-rate loan is chosen by any of its steps in the range; the report prints only
        // those steps, so it is told the range.
        if (k == TicklerKind::StepRate) {
            f.add("StartDate", DateFormula(v.startDate, DateForm::One));
            f.add("EndDate", DateFormula(v.endDate, DateForm::One));
        }
        o.runs.push_back(Request("Tickler Report", ReportFile(files[static_cast<int>(k)]), ".",
                                 TicklerSelection(k, v.startDate, v.endDate), "", f));
    }
    return o;
}

// ---- labels

std::string LabelSelection(bool investors, const std::string& from, const std::string& to, bool activeOnly)
{
    // The empty end is completed once for both modes, since investor numbers and borrower accounts
    // follow the same rule. The mode then decides which table's key and INACTIVE field the text
    // names.
    const std::string to2 = CompletedTo(from, to);
    if (investors)
        return TextRange("{Investor.INV_NUM}", from, to2) + (activeOnly ? " and (not {investor.INACTIVE})" : "");
    return TextRange("{Borrower.ACCOUNT}", from, to2) + (activeOnly ? " and (not {Borrower.INACTIVE})" : "");
}

Outcome LabelRuns(const DialogValues& v)
{
    const bool active = v.check("ckbxActiveOnly");
    if (v.investors)
        return One(Request("Investor Label", ReportFile("ILabl.Rpt"), ".",
                           LabelSelection(true, v.startInv, v.endInv, active), "", {}));
    return One(Request("Borrower Label", ReportFile("BLabl.Rpt"), ".",
                       LabelSelection(false, v.startAcct, v.endAcct, active), "", {}));
}

// ---- payment history

int PaymentHistoryYear(base::Date start, base::Date end, base::Date today)
{
    // From 1 March to 30 September 2023 gives 2023. From 1 November 2022 to 28 February 2023 spans
    // two years, so the year of today is used, whatever the two dates say.
    return start.year() == end.year() ? end.year() : today.year();
}

HistoryTotals ComputeHistoryTemps(TData& data, const std::string& startAcct, const std::string& endAcct,
                                  base::Date start, base::Date end)
{
    HistoryTotals totals;
    // Starts as the present current account, so a range that matches no loan leaves it unchanged
    // at the end.
    std::string last = data.CurAccount;
    {
        // The inner block bounds the time the tables are held. Locals go in reverse order, so keep
        // is destroyed while both tables are still held, and both are done before the current
        // account is set for the last time.
        HeldTable loans(data, data.tblLoans), payments(data, data.tblServFile);
        KeepPositions keep(data, {&data.tblLoans, &data.tblServFile});
        xbase::Table& loan = data.tblLoans;
        xbase::Table& pay = data.tblServFile;
        data.SetIndexName(loan, "ACCOUNT");
        data.SetIndexName(pay, "ACCOUNT");
        const std::string to = CompletedTo(startAcct, endAcct);
        const std::string endText = Ymd(end);
        // Interest counts from the start of the year, not from the start date: with a start of 1
        // April 2024, a payment received on 10 February 2024 is still added.
        const base::Date yearStart = base::Date::fromYmd(start.year(), 1, 1);
        for (loan.first(); !loan.eof(); loan.next()) {
            const std::string account = base::trimRight(loan.asString("ACCOUNT"));
            if (!InRange(account, startAcct, to))
                continue;
            // A loan with a blank funding date gives empty text, which is never greater, so it
            // stays in. With a blank end date, each loan that has a funding date is skipped.
            if (Ymd(loan.asDate("DATE_FUND")) > endText)
                continue;
            last = account;
            data.CurAccount = account;
            // A loan without rows in the window (or none at all) takes no interest and its
            // balance as it stands, so that no value of an earlier run is printed.
            base::Currency interest;
            base::Currency balance = loan.asCurrency("REM_BAL");
            // The same key at both ends limits the payment table to the rows of this one loan,
            // which is why the ACCOUNT index had to be chosen before the loop.
            pay.setRange(records::AccountKey(account), records::AccountKey(account));
            for (pay.first(); !pay.eof(); pay.next()) {
                const base::Date received = pay.asDate("DATE_REC");
                if (received.isBlank() || received < yearStart || end < received)
                    continue;
                interest += pay.asCurrency("INTEREST");
                const base::Currency newBal = pay.asCurrency("NEW_BAL");
                // The last positive balance in index order wins. New balances of 900, 850 and 0
                // leave 850; the row with 0 still adds its interest above.
                if (newBal > base::Currency())
                    balance = newBal;
            }
            pay.cancelRange();
            // Writes to the two work fields alone. The account that orders the walk is not
            // touched, so next() goes on from the same place.
            loan.edit();
            loan.setCurrency("TEMP1", interest);
            loan.setCurrency("TEMP2", balance);
            loan.post();
            totals.interest += interest;
            totals.balance += balance;
        }
    }
    // The last loan worked stays the current account.
    data.CurAccount = last;
    return totals;
}

// A null totals means no figures were computed: TotBegBal is then left out altogether, while
// TotYTD is still sent, as zero.
Formulas PaymentHistoryFormulas(const DialogValues& v, const HistoryTotals* totals)
{
    Formulas f;
    f.add("ThisYear", std::to_string(PaymentHistoryYear(v.startDate, v.endDate, v.today)));
    f.add("FromDate", DateFormula(v.startDate, DateForm::One));
    f.add("ToDate", DateFormula(v.endDate, DateForm::One));
    f.add("StartAcct", TextFormula(v.startAcct));
    f.add("EndAcct", TextFormula(CompletedTo(v.startAcct, v.endAcct)));
    f.add("lInclPOff", LogicalFormula(v.check("ckbxPaidOff")));
    f.add("Co_Name", TextFormula(v.companyName));
    if (totals)
        f.add("TotBegBal", NumberFormula(totals->balance));
    f.add("TotYTD", NumberFormula(totals ? totals->interest : base::Currency()));
    return f;
}

Outcome PaymentHistoryRuns(TData& data, const DialogValues& v)
{
    HistoryTotals totals;
    // For other installations the loan table and the current account are left as they are, and the
    // null pointer passed below tells the formulas so.
    const bool ludvik = core::IsInstallation(v.companyAccount, "LUDVIK");
    if (ludvik)
        totals = ComputeHistoryTemps(data, v.startAcct, v.endAcct, v.startDate, v.endDate);
    const Formulas f = PaymentHistoryFormulas(v, ludvik ? &totals : nullptr);
    if (v.check("rbSummary"))
        return One(Request("Payment History Sumarry", ReportFile("BPAYS.RPT"), ".", "", "", f));
    return One(Request("Borrower Payment History Report", ReportFile("BPAYM.RPT"), ".", "", "", f));
}

// ---- letters, expected payments, signature page, unapplied funds

Outcome BalloonRuns(const DialogValues& v)
{
    // The selection text of this request is empty; the account and date range reach the report as
    // formulas alone.
    Formulas f;
    f.add("FromDate", DateFormula(v.startDate, DateForm::One));
    f.add("ToDate", DateFormula(v.endDate, DateForm::One));
    f.add("StartAcct", TextFormula(v.startAcct));
    f.add("EndAcct", TextFormula(CompletedTo(v.startAcct, v.endAcct)));
    return One(Request("Borrower Ballon Letter", ReportFile("BNOTC.RPT"), ".", "", "", f));
}

Outcome FirstLetterRuns(const DialogValues& v, const CompanyRow& company)
{
    const std::string sendWhat = v.choice("cbxSelection");
    Formulas f;
    // Just the first character of the choice is sent, so "Coupon" would go as C. With nothing
    // chosen a space is sent, which also avoids indexing empty text.
    f.add("Coupon_or_Statement", LetterFormula(sendWhat.empty() ? ' ' : sendWhat[0]));
    f.add("Loan_Num", TextFormula(v.account));
    f.add("PlainPaper", LogicalFormula(v.choice("cbxPrintOn") == "Plain Paper"));
    f.add("Co_Name", TextFormula(Upper(company.name)));
    f.add("Co_Address", TextFormula(Upper(company.street)));
    f.add("Co_CityStZip", TextFormula(Upper(company.city + ", " + company.state)));
    f.add("Co_Phone", TextFormula(Upper(company.phone)));
    f.add("Co_Oper", TextFormula(Upper(company.oper)));
    return One(Request("Borrower Initial Payment Letter", core::ChooseReportFile("QV_B1stL.RPT", "QX_B1stL.Rpt"),
                       ".", "", "", f));
}

Outcome PaymentDueRuns(const DialogValues& v)
{
    Formulas f;
    f.add("CompanyName", DoubleTextFormula(v.mainCompanyText));
    f.add("ExpDate", DateFormula(v.asOfDate, DateForm::One));
    return One(Request("Expected Payment Due Report", ReportFile("PMDUE.RPT"), ".", "", "", f));
}

Outcome SignPageRuns(const DialogValues& v)
{
    Formulas f;
    f.add("Co_Name", TextFormula(v.companyName));
    f.add("cAcct", TextFormula(v.account));
    return One(Request("", ReportFile("BSign.RPT"), ".", "", "", f));
}

Outcome UnappliedRuns(const DialogValues& v, const CompanyRow& company)
{
    Formulas f;
    const Formulas co = CompanyFormulas(company);
    // Names and values are parallel lists, so one index reads both. Co_Oper is dropped, and the
    // remaining company formulas keep their order ahead of the range.
    for (std::size_t i = 0; i < co.names.size(); ++i)
        if (co.names[i] != "Co_Oper")
            f.add(co.names[i], co.values[i]);
    f.add("StartAcct", TextFormula(v.startAcct));
    f.add("EndAcct", TextFormula(CompletedTo(v.startAcct, v.endAcct)));
    f.add("StartDate", DateFormula(v.startDate, DateForm::Three));
    f.add("EndDate", DateFormula(v.endDate, DateForm::Three));
    return One(Request("Unapplied Report", ReportFile("UNAPPLIED.RPT"), ".", "", "", f));
}

} // namespace reports
