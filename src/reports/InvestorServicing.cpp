/*
 * Turns the values read from the investor and servicing dialogs into report requests. A run
 * function picks the report file, builds the formulas and, for some reports, a record selection,
 * then packs them as one request in an Outcome. The deposit slip and the assessment check their
 * input first and answer bad input with a refusal text and no run. Trust account rows come from a
 * table shared through TData, and an accepted deposit slip leaves the account's name there, which
 * the dialog shows after the run.
 */
#include "reports/InvestorServicing.h"

#include "base/Text1252.h"
#include "core/DataMod.h"
#include "core/Main.h"
#include "core/ReportRunner.h"
#include "xbase/Table.h"
#include "base/Trim.h"

#include <cctype>
#include <filesystem>
#include <system_error>

namespace reports {

namespace fs = std::filesystem;
using base::Currency;
using base::Date;

namespace {

std::string FromTo(Date start, Date end) { return "From " + start.toMdy() + " To " + end.toMdy(); }

Outcome One(core::ReportRequest r)
{
    // The refusal stays as constructed, so a caller that can refuse has to do so before it gets
    // here.
    Outcome o;
    o.runs.push_back(std::move(r));
    return o;
}

} // namespace

// ---- direct deposit letter

Formulas DirectDepositFormulas(const CompanyRow& c, Date start, Date end)
{
    Formulas f;
    f.add("Co_Name", TextFormula(c.name));
    f.add("Co_Address", TextFormula(c.street));
    f.add("Co_CityStZip", TextFormula(c.city + ", " + c.state));
    f.add("Co_Phone", TextFormula(c.phone));
    f.add("Co_Operator", TextFormula(c.oper));
    f.add("StartDate", DateFormula(start, DateForm::Three));
    f.add("EndDate", DateFormula(end, DateForm::Three));
    return f;
}

Outcome DirectDepositRuns(TData& data, const DialogValues& v)
{
    // The selection is passed empty: the period reaches the report through the StartDate and
    // EndDate formulas, and once more as readable text in the title.
    core::ReportRequest r = Request("Direct Deposit Letter", ReportFile("DLett.Rpt"), TfrmMain::DataPath(), "", "",
                                    DirectDepositFormulas(ReadCompany(data), v.startDate, v.endDate));
    r.reportTitle = FromTo(v.startDate, v.endDate);
    return One(std::move(r));
}

// ---- fees collected

std::string FeesSelection(Date start, Date end)
{
    // The two fees are tested as a sum, so a check with 5.00 in one and -5.00 in the other comes
    // to 0 and is left out. Checks of the account "FEES" are left out whatever they carry.
    return "(({Chk_hist.SRVC_FEE}+{Chk_hist.OTHER_FEES}>0) and ({Chk_hist.ACCOUNT} <> \"FEES\")) and "
           "({Chk_hist.CHK_DATE} in " +
           SelectionDate(start) + " to " + SelectionDate(end) + ")";
}

std::string FeesReportFile(const std::string& sortBy, bool grandTotals)
{
    // The grand totals win over the sort order. Without them, a sort text other than "Borrower"
    // falls back to the report by check.
    if (grandTotals)
        return ReportFile("TFEEG.RPT");
    return ReportFile(sortBy == "Borrower" ? "TFEEA.RPT" : "TFEES.RPT");
}

Outcome FeesCollectedRuns(const DialogValues& v)
{
    // The choice is compared by its text, so "Check" and "Borrower" must stay the same as the
    // radio items in the dialog's spec. No choice counts as "Check".
    const std::string sortBy = v.choice("RadioSelection").empty() ? "Check" : v.choice("RadioSelection");
    Formulas f;
    f.add("CompanyName", TextFormula(v.companyName));
    f.add("StartDate", DateFormula(v.startDate, DateForm::Three));
    f.add("EndDate", DateFormula(v.endDate, DateForm::Three));
    // By check the report selects by its own date formulas.
    const std::string selection = sortBy == "Borrower" ? FeesSelection(v.startDate, v.endDate) : std::string();
    core::ReportRequest r = Request("Fees Collected Report", FeesReportFile(sortBy, v.check("ckbxGrandTotal")),
                                    TfrmMain::DataPath(), selection, "", f);
    r.reportTitle = FromTo(v.startDate, v.endDate);
    return One(std::move(r));
}

// ---- investor portfolio and share reports

std::string NetOrGross(const std::string& choice) { return TextFormula(choice.empty() ? "N" : choice.substr(0, 1)); }

Outcome PortfolioRuns(TData& data, const DialogValues& v)
{
    Formulas f;
    // The investor is the current one in TData, not a dialog input, so it has to be set before the
    // run.
    f.add("InvNum", TextFormula(data.CurInvestor));
    f.add("InclPaidOff", LogicalFormula(v.check("ckbxPaidOff")));
    f.add("Net_or_Gross", NetOrGross(v.choice("cbxPrint")));
    f.add("CompanyName", TextFormula(v.companyName));
    return One(Request("Investor Portfolio Report", ReportFile("IPort.RPT"), TfrmMain::DataPath(), "", "", f));
}

std::string ShareReportFile(const std::string& sortBy)
{
    // The match is on the exact item text; an unknown or empty sort falls through to the report by
    // investor account.
    if (sortBy == "Investor Name")
        return ReportFile("IShrN.Rpt");
    if (sortBy == "Counselor")
        return ReportFile("IShrC.Rpt");
    return ReportFile("IShar.Rpt");
}

Outcome ShareReportRuns(const DialogValues& v)
{
    Formulas f;
    f.add("CompanyName", TextFormula(v.companyName));
    f.add("InclPaidOff", LogicalFormula(v.check("ckbxPaidOff")));
    f.add("Net_or_Gross", NetOrGross(v.choice("cbxPrint")));
    f.add("StartInvNum", TextFormula(v.startInv));
    // A blank end means a range of one investor: start "1005" and no end give 1005 to 1005.
    f.add("EndInvNum", TextFormula(v.endInv.empty() ? v.startInv : v.endInv));
    f.add("lInclZeroShareBal", LogicalFormula(v.check("ckbxInclZeroShare")));
    return One(Request("Investor Share Report", ShareReportFile(v.choice("cbxSortBy")), TfrmMain::DataPath(), "", "",
                       f));
}

// ---- investor listing

std::string InvestorListingSelection(const ListingChoice& c)
{
    // Either condition may be missing, so " And " is put in only when something stands before it.
    // With inactive investors included and no counselor break the result is empty, which leaves
    // the rows unrestricted.
    std::string s = c.inclInactive ? std::string() : std::string("not {investor.INACTIVE} ");
    if (c.breakByCounselor) {
        if (!s.empty())
            s += " And ";
        s += "(({investor.COUNSELOR} >= " + DoubleTextFormula(c.fromCouns) + ") and ({investor.COUNSELOR} <= " +
             DoubleTextFormula(c.toCouns) + ")) ";
    }
    return s;
}

std::string InvestorListingSort(const std::string& sortBy)
{
    // The result is a field reference, not quoted text: passed as the formula cSortBy it gives the
    // field's value for the investor being printed.
    return sortBy == "Name" ? "{Investor.REF_NAME}" : "{Investor.INV_NUM}";
}

Outcome InvestorListingRuns(const DialogValues& v)
{
    ListingChoice c;
    c.inclInactive = v.check("ckbxInclInactive");
    c.breakByCounselor = v.check("ckbxBreak");
    c.fromCouns = v.choice("StartCouns");
    // A blank end narrows the range to the start counselor. The range reaches the selection only
    // when the break box is checked.
    c.toCouns = v.choice("EndCouns").empty() ? c.fromCouns : v.choice("EndCouns");
    Formulas f;
    f.add("CO_Name", TextFormula(v.companyName));
    f.add("lBreakByCouns", LogicalFormula(c.breakByCounselor));
    f.add("cSortBy", InvestorListingSort(v.choice("cbxSortBy")));
    return One(Request("Investor Listing", ReportFile(v.check("ckbxDetail") ? "ILDtl.Rpt" : "IList.Rpt"),
                       TfrmMain::DataPath(), InvestorListingSelection(c), "", f));
}

// ---- escrow deposit slip

std::optional<TrustBank> FindTrustBank(TData& data, const std::string& trustName)
{
    // Both sides of the comparison are trimmed and upper-cased, so " main trust" finds "Main
    // Trust". A blank name is turned away here, otherwise it would match a row whose TRUST_NAME is
    // blank.
    const std::string wanted = base::cp1252::upper(base::trim(trustName));
    if (wanted.empty())
        return std::nullopt;
    HeldTable held(data, data.tblBankTrust);
    // Declared after the hold, so it is destroyed first, while the hold on the table still stands.
    // Keep this order.
    KeepPositions keep(data, {&data.tblBankTrust});
    xbase::Table& b = data.tblBankTrust;
    // Rows are compared one by one because the match ignores case and outer blanks. With duplicate
    // names the first row in the table's current order wins.
    for (b.first(); !b.eof(); b.next()) {
        if (base::cp1252::upper(base::trim(b.asString("TRUST_NAME"))) != wanted)
            continue;
        TrustBank t;
        t.name = base::trim(b.asString("TRUST_NAME"));
        t.bankName = base::trim(b.asString("TR_BKNAME"));
        t.branch = base::trim(b.asString("TR_BRANCH"));
        t.street = base::trim(b.asString("TR_BKSTRET"));
        t.city = base::trim(b.asString("TR_BKCITY"));
        t.state = base::trim(b.asString("TR_BKSTATE"));
        t.zip = base::trim(b.asString("TR_BKZIP"));
        t.checking = base::trim(b.asString("TRCKG_ACCT"));
        return t;
    }
    return std::nullopt;
}

std::vector<std::string> TrustBankNames(TData& data)
{
    std::vector<std::string> names;
    HeldTable held(data, data.tblBankTrust);
    KeepPositions keep(data, {&data.tblBankTrust});
    xbase::Table& b = data.tblBankTrust;
    // The order is set before the walk starts, since the list shows the names in the sequence the
    // rows are read.
    data.SetIndexName(b, "TRUST_NAME");
    for (b.first(); !b.eof(); b.next())
        names.push_back(base::trim(b.asString("TRUST_NAME")));
    return names;
}

std::string DepositSlipSelection(bool byReceived, Date start, Date end, const std::string& trustName)
{
    // The sort choice changes which date field the range is tested on, so it decides the rows as
    // well as the title. Rows with CODE "TR" are left out in both cases.
    return std::string(byReceived ? "{TRUST1.REC_DATE}" : "{TRUST1.DEP_DATE}") + " in " + SelectionDate(start) +
           " to " + SelectionDate(end) + " and (not ({TRUST1.CODE} = \"TR\")) " + " And {TRUST1.TRUST_NAME} = " +
           TextFormula(trustName);
}

Formulas DepositSlipFormulas(const TrustBank& t)
{
    // The whole line is upper-cased, fixed words included: account 123 prints as "BANK ACCOUNT#
    // 123".
    auto up = [](const std::string& s) { return TextFormula(base::cp1252::upper(s)); };
    Formulas f;
    f.add("Co_Name", up(t.bankName + " " + t.branch));
    f.add("Co_Street", up(t.street));
    f.add("Co_City_State", up(t.city + ", " + t.state + " " + t.zip));
    f.add("Co_Bank_Acct", up("Bank Account# " + t.checking));
    return f;
}

Outcome DepositSlipRuns(TData& data, const DialogValues& v)
{
    Outcome o;
    // The name may be typed by hand, so it is looked up before anything is built. A refusal leaves
    // TData.TrustAccount as it was.
    const std::optional<TrustBank> bank = FindTrustBank(data, v.choice("cbxTrust"));
    if (!bank) {
        o.refusal = kNoTrustAccount;
        return o;
    }
    // The name as stored in the row replaces the typed one, here and in the selection, so a
    // different case in the typed text does not reach the report.
    data.TrustAccount = bank->name;
    const bool byReceived = v.choice("SortBy") == "Received Date";
    core::ReportRequest r =
        Request("Deposit Slip", core::ChooseReportFile("QYV_DSlp.Rpt", "QY_DSlip.Rpt"), TfrmMain::DataPath(),
                DepositSlipSelection(byReceived, v.startDate, v.endDate, bank->name), "", DepositSlipFormulas(*bank));
    r.reportTitle = std::string(byReceived ? "Received " : "Deposited ") + FromTo(v.startDate, v.endDate);
    o.runs.push_back(std::move(r));
    return o;
}

void RemoveTrustWorkFiles(const std::string& dataFolder)
{
    // With an empty folder the path would be just the file name, and the files would be looked for
    // in the current directory.
    if (dataFolder.empty())
        return;
    for (const char* name : {"TRUSTTMP.DBF", "TRUSTTMP.CDX"}) {
        // With an error code, remove does not throw on a file system error. A missing or locked
        // file is passed over and the next name is still tried.
        std::error_code ec;
        fs::remove(fs::path(dataFolder) / name, ec);
    }
}

// ---- investor assessment

std::optional<Currency> ParseAssessedAmount(const std::string& typed)
{
    // Commas and dollar signs are dropped wherever they stand, then the rest is trimmed: "$
    // 1,234.50" becomes "1234.50".
    std::string s;
    for (const char c : typed)
        if (c != ',' && c != '$')
            s += c;
    s = base::trim(s);
    // Digits with at most one point and a leading minus: nothing the report could read as a
    // formula of its own.
    std::size_t at = s.empty() || s[0] != '-' ? 0 : 1;
    // At least one digit is required, so "", "-" and "." are refused, as are "1.2.3" and "5-".
    bool digits = false, point = false;
    for (; at < s.size(); ++at) {
        if (std::isdigit(static_cast<unsigned char>(s[at])))
            digits = true;
        else if (s[at] == '.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    if (!digits)
        return std::nullopt;
    // Text of the right form can still fail to convert; an exception from the parse counts as an
    // invalid number, so the caller sees one kind of failure.
    try {
        return Currency::parse(s).cents();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::vector<Currency> AssessmentParts(Currency amount, const std::vector<long double>& fractions)
{
    std::vector<Currency> parts;
    Currency given;
    for (std::size_t i = 0; i < fractions.size(); ++i) {
        // The last part is the amount less what was given out, and its own fraction is not read.
        // For example, 100.00 over three thirds gives 33.33, 33.33 and 33.34. Without fractions
        // the list is empty.
        if (i + 1 == fractions.size()) {
            parts.push_back(amount - given);
            break;
        }
        const Currency part = Currency::fromReal(amount.real() * fractions[i]).cents();
        parts.push_back(part);
        // Sums the parts as rounded to cents, not the exact products; otherwise the remainder
        // would miss the odd cents.
        given += part;
    }
    return parts;
}

Outcome AssessmentRuns(const DialogValues& v)
{
    Outcome o;
    const std::optional<Currency> amount = ParseAssessedAmount(v.choice("edtAssessAmount"));
    if (!amount) {
        o.refusal = kInvalidNumber;
        return o;
    }
    std::string comments;
    // Line ends become blanks so the description is passed as one line of text. A carriage return
    // and line feed pair gives two blanks.
    for (const char c : v.choice("memoDesc"))
        comments += (c == '\r' || c == '\n') ? ' ' : c;
    Formulas f;
    f.add("Co_Name", TextFormula(v.companyName));
    f.add("Comments", TextFormula(comments));
    f.add("AssessedAmount", NumberFormula(*amount));
    f.add("cAct", TextFormula(v.account));
    return One(Request("Investor Assessment Report", ReportFile("BorrAssessment.rpt"), TfrmMain::DataPath(), "", "",
                       f));
}

} // namespace reports
