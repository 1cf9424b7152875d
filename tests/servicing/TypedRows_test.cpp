// The payment computations read LOAN and SERVFILE through one typed row each: every reader of a
// step sees a field with the same meaning (amounts, whole-number codes, dates, flags, texts).
#include "core/LoanRow.h"
#include "core/MergeForms.h"
#include "core/ServRow.h"
#include "documents/Disclosure.h"
#include "records/ClosingCost.h"
#include "records/Distribution.h"
#include "records/HighCost.h"
#include "records/Incremental.h"
#include "records/LoanPaymentRow.h"
#include "records/LoanWindowRules.h"
#include "reports/AmortReports.h"
#include "reports/LateLetters.h"
#include "reports/YieldReport.h"
#include "servicing/BankAccount.h"
#include "servicing/ServicingFee.h"
#include "tax/Borr1098.h"
#include "tax/Dre881.h"
#include "trust/EscrowReports.h"
#include "servicing/Breakdown.h"
#include "servicing/PaymentPosting.h"
#include "servicing/PaymentRows.h"
#include "servicing/PaymentStatus.h"
#include "servicing/Payoff.h"
#include "support/DataFolderFixture.h"
#include "xbase/Table.h"

#include <gtest/gtest.h>

namespace {

using base::Currency;
using base::Date;

// Each reader gets the same two records, and its result is compared with the general row or with
// another reader. Literal values pin down the general row first, so that agreement between readers
// means agreement on the right value.
TEST(TypedRows, EachStepReadsALoanAndALedgerRowWithOneMeaning)
{
    qvtest::FixtureFolder folder;
    folder.addRow("LOAN", {{"ACCOUNT", "100"},        {"TYPE_LOAN", "A"},     {"PER_PERIOD", "Monthly"},
                           {"LOAN_STAT", "C"},        {"REM_BAL", "99971.39"}, {"LOANAMT", "100000"},
                           {"RATE", "12"},            {"DEFRATE", "18"},      {"GRACE_DAYS", "5"},
                           {"LATE_CHRG", "50"},       {"STEPRT_YN", "T"},     {"STEP2DATE", "20240310"},
                           {"STEP2PMT", "1100"},      {"STEP2RATE", "11.5"},  {"PPP_USED", "T"},
                           {"PPP_MO", "6"},           {"NOTESEL_D", "T"},     {"NOTESEL_R", "98000.5"},
                           {"DATE_FUND", "20240110"}, {"INCR_LOAN", "F"}});
    // The codes 1 and 3 differ, so a reader that swaps LATE_OWED and PRIN_OWED shows. The negative
    // PAST_DUE checks that the sign survives the reading.
    folder.addRow("SERVFILE", {{"ACCOUNT", "100"},      {"LOAN_STAT", "Y"},      {"PMT_NUM", "2"},
                               {"PMT_NUM_2", "1"},      {"LATE_OWED", "1"},      {"PRIN_OWED", "3"},
                               {"OTHER_I", "12.5"},     {"PAST_DUE", "-10"},     {"COMMENTS", "Payoff Of Loan"},
                               {"DATE_REC", "20240312"}, {"INT_PAID_2", "20240310"}, {"POSTED", "T"}});
    // The tables are opened after their rows have been added, and first() puts each on its only
    // record; the readers below take the values of the current record.
    xbase::Table loan(folder.file("LOAN.DBF"));
    loan.open(xbase::OpenMode::ReadOnly);
    loan.first();
    xbase::Table sf(folder.file("SERVFILE.DBF"));
    sf.open(xbase::OpenMode::ReadOnly);
    sf.first();

    const core::LoanRow l = core::ReadLoanRow(loan);
    EXPECT_EQ(l.ACCOUNT, "100");
    EXPECT_EQ(l.PER_PERIOD, "Monthly");
    EXPECT_EQ(l.REM_BAL, Currency::parse("99971.39"));
    EXPECT_EQ(l.GRACE_DAYS, 5);
    // The field names count the steps from 1 and the arrays from 0, so STEP2DATE, STEP2PMT and
    // STEP2RATE are all found at index 1.
    EXPECT_EQ(l.STEPDATE[1], Date::fromYmd(2024, 3, 10));
    EXPECT_EQ(l.STEPPMT[1], Currency::parse("1100"));
    EXPECT_DOUBLE_EQ(l.STEPRATE[1], 11.5);
    EXPECT_TRUE(l.PPP_USED);
    EXPECT_EQ(l.PPP_MO, 6);

    const servicing::StatusLoan status = servicing::StatusLoanFromRow(loan);
    const servicing::BreakdownLoan breakdown = servicing::ReadBreakdownLoan(loan);
    const servicing::PayoffLoan payoff = servicing::PayoffLoanFromRow(loan);
    const servicing::DistLoan dist = servicing::ReadDistLoan(loan);
    // The second step's 1100 was checked above, so these comparisons cannot pass merely because
    // both sides are empty. They compare all the steps at once, including those the record leaves
    // blank.
    EXPECT_EQ(status.STEPPMT, l.STEPPMT);
    EXPECT_EQ(breakdown.STEPPMT, l.STEPPMT);
    EXPECT_EQ(status.STEPDATE, breakdown.STEPDATE);
    EXPECT_EQ(status.penalty.PPP_MO, 6);
    EXPECT_TRUE(status.penalty.PPP_USED);
    EXPECT_EQ(status.PER_PERIOD, breakdown.PER_PERIOD);
    // The distribution keeps the fields needed for the fee in a nested part of its own, so the
    // frequency is found under fee while the balance and the note sale fields lie beside it.
    EXPECT_EQ(dist.fee.PER_PERIOD, breakdown.PER_PERIOD);
    EXPECT_EQ(payoff.GRACE_DAYS, status.GRACE_DAYS);
    EXPECT_EQ(payoff.LATE_CHRG, status.LATE_CHRG);
    EXPECT_EQ(dist.REM_BAL, breakdown.REM_BAL);
    EXPECT_EQ(dist.NOTESEL_R, Currency::parse("98000.5"));
    EXPECT_TRUE(dist.NOTESEL_D);

    const core::ServRow s = core::ReadServRow(sf);
    EXPECT_EQ(s.LATE_OWED, 1);
    EXPECT_EQ(s.PRIN_OWED, 3);
    EXPECT_EQ(s.COMMENTS, "Payoff Of Loan");
    // The category code of OTHER_I is the same whole number to the breakdown, the status and the
    // distribution.
    EXPECT_EQ(servicing::ReadBreakdownRow(sf).LATE_OWED, 1);
    EXPECT_EQ(servicing::ReadPaymentRow(sf).LATE_OWED, 1);
    EXPECT_EQ(servicing::ReadPaymentRow(sf).PRIN_OWED, 3);
    EXPECT_EQ(servicing::ReadDistPayment(sf).LATE_OWED, 1);
    EXPECT_EQ(servicing::ReadBreakdownRow(sf).OTHER_I, servicing::ReadDistPayment(sf).OTHER_I);
    // The prior row is read from the same record here, which allows its COMMENTS to be compared
    // directly with the distribution's.
    EXPECT_EQ(servicing::ReadPriorRow(sf).PAST_DUE, Currency::parse("-10"));
    EXPECT_EQ(servicing::ReadPriorRow(sf).COMMENTS, servicing::ReadDistPayment(sf).COMMENTS);
    EXPECT_TRUE(servicing::ReadDistPayment(sf).POSTED);
}

// The loan's other steps read the same row: each keeps its own meaning of a text (those that
// ignore blanks at both ends still do; the others see a leading blank as the table holds it),
// the category codes are whole numbers to every reader, and an amount summed in doubles is the
// very double its field's text gives.
TEST(TypedRows, TheLoanStepsKeepTheirMeaningOfTextsCodesAndAmounts)
{
    // The frequency begins with a blank on purpose, to tell readers that strip both ends from
    // those that strip only the end. The other fields mostly have values of their own, so that a
    // mixed-up column changes a result.
    qvtest::FixtureFolder folder;
    folder.addRow("LOAN", {{"ACCOUNT", "200"},        {"TYPE_LOAN", "I"},         {"PER_PERIOD", " Monthly"},
                           {"PIPESTAT", "P"},         {"COMM_OTHLN", "C"},       {"LOANAMT", "123456.07"},
                           {"NOTEPUR", "150000.1"},   {"PAYMENT", "1234.57"},     {"RATE", "9.875"},
                           {"TERM", "360"},           {"LATE_PRC", "6.5"},        {"BALLON_MOS", "84"},
                           {"STEP3TERM", "24"},       {"STEP3PMT", "1500.01"},    {"APRFEES", "2500.33"},
                           {"APR", "10.125"},         {"POSITION", "2"},          {"DATE_REC", "20240115"},
                           {"DRE_AMT_RT", "8.25"},    {"DRE_OPT_MX", "12.5"},     {"NOTESEL", "0.07"},
                           {"NOTESEL_L", "99999.99"}, {"TOTPOINTS", "1234.1"},    {"LENDORIG", "0.1"},
                           {"BENE_NUM", "3"},         {"AGT_PRIN", "A"},          {"DRE_IMP_HZ", "600"},
                           {"MO_IMP_HZ", "7"},        {"CH_IMP_HZ", "T"},         {"DRE_IMP_OD", "Dues"},
                           {"PAST_DUE", "45.5"},      {"GRACE_DAYS", "10"},       {"NEXT_PMT", "20240301"},
                           {"PIPESTAT_D", "20240201"}, {"EXNOTE", "T"},           {"NOTEUPP", "3.5"},
                           {"BORR_FEE", "7.5"},       {"DATE_FUND", "20240110"},  {"INCR_LOAN", "T"}});
    xbase::Table loan(folder.file("LOAN.DBF"));
    loan.open(xbase::OpenMode::ReadOnly);
    loan.first();
    const core::LoanRow l = core::ReadLoanRow(loan);

    // Texts: the row holds them as the table does, without the padding only (the one-letter
    // codes cannot start with a blank).
    EXPECT_EQ(l.PER_PERIOD, " Monthly");
    // The leading blank matters to whoever compares the text: \" Monthly\" is not equal to
    // \"Monthly\". The loan terms and the incremental terms keep it, while the five readers after
    // them drop it. Moving a reader from one group to the other would change which frequency such
    // a loan is taken to have.
    EXPECT_EQ(records::LoanTermsFromRow(loan).PER_PERIOD, " Monthly");
    EXPECT_EQ(servicing::IncrementalTermsOf(l).PER_PERIOD, " Monthly");
    EXPECT_EQ(records::IncrementalLoanFromRow(loan).PER_PERIOD, "Monthly");
    EXPECT_EQ(records::ClosingCostInputFromRow(loan).PER_PERIOD, "Monthly");
    EXPECT_EQ(records::LoanAprInputFromRow(loan, false).PER_PERIOD, "Monthly");
    EXPECT_EQ(reports::CouponSeriesOf(l).frequency, "Monthly");
    EXPECT_EQ(records::LoanTermsFromRow(loan).TYPE_LOAN, "I");
    EXPECT_EQ(records::IncrementalLoanFromRow(loan).TYPE_LOAN, "I");
    EXPECT_EQ(documents::DisclosureInputsOf(l).type, "I");
    EXPECT_EQ(reports::YieldLoanOf(l).PIPESTAT, "P");
    EXPECT_EQ(records::LoanAprInputFromRow(loan, false).PIPESTAT, "P");
    EXPECT_EQ(records::LoanEntryFactsOf(l).PIPESTAT, "P");
    EXPECT_EQ(records::DistributionLoanOf(l, {}).pipeStat, "P");
    EXPECT_EQ(records::HighCostInputOf(l).COMM_OTHLN, "C");

    // The terms each step reads from the row.
    const records::LoanTerms terms = records::LoanTermsFromRow(loan);
    EXPECT_EQ(terms.BALLON_MOS, 84);
    // STEP3TERM and STEP3PMT land at index 2. The literal values here also support the closing
    // cost check below, which compares its step terms with these.
    EXPECT_EQ(terms.STEPTERM[2], 24);
    EXPECT_EQ(terms.STEPPMT[2], Currency::parse("1500.01"));
    EXPECT_DOUBLE_EQ(terms.LATE_PRC, 6.5);
    const records::ClosingCostInput cc = records::ClosingCostInputFromRow(loan);
    EXPECT_EQ(cc.NOTEPUR, Currency::parse("150000.1"));
    EXPECT_EQ(cc.STEPTERM, terms.STEPTERM);
    const records::LoanAprInput apr = records::LoanAprInputFromRow(loan, false);
    EXPECT_EQ(apr.APRFEES, Currency::parse("2500.33"));
    // The loan has INCR_LOAN set, yet the result is incremental only when the second argument is
    // false. With true, the argument wins over the loan's own flag.
    EXPECT_TRUE(apr.incremental);
    EXPECT_FALSE(records::LoanAprInputFromRow(loan, true).incremental);
    const records::HighCostInput high = records::HighCostInputOf(l);
    EXPECT_EQ(high.POSITION, 2);
    EXPECT_DOUBLE_EQ(high.APR, 10.125);
    EXPECT_EQ(high.DATE_REC, Date::fromYmd(2024, 1, 15));
    // Both rates, 8.25 and 12.5, have an exact binary form, so the conversion to double adds no
    // rounding of its own to the comparison.
    EXPECT_DOUBLE_EQ(static_cast<double>(documents::DisclosureInputsOf(l).amortizedRate), 8.25);
    EXPECT_DOUBLE_EQ(static_cast<double>(documents::DisclosureInputsOf(l).optionMaximum), 12.5);
    EXPECT_EQ(core::ShareLoanDataOf(l, {}).notePurchase, Currency::parse("150000.1"));
    EXPECT_EQ(servicing::IncrementalTermsOf(l).NOTEUPP, 3.5);
    const reports::LateLoan late = reports::LateLoanOf(loan);
    EXPECT_EQ(late.pastDue, Currency::parse("45.5"));
    EXPECT_EQ(late.graceDays, 10);
    EXPECT_EQ(reports::YieldLoanOf(l).PIPESTAT_D, Date::fromYmd(2024, 2, 1));
    EXPECT_TRUE(reports::YieldLoanOf(l).EXNOTE);
    const trust::ImpoundItems items = trust::ReadImpoundItems(loan, nullptr);
    // One impound item is gathered from three columns: the amount from DRE_IMP_HZ, the month from
    // MO_IMP_HZ and the change flag from CH_IMP_HZ. The text of the other item comes from
    // DRE_IMP_OD.
    EXPECT_EQ(items.hazard, Currency::parse("600"));
    EXPECT_EQ(items.hazardMonth, 7);
    EXPECT_TRUE(items.hazardChanged);
    EXPECT_EQ(items.otherDescription, "Dues");

    // The license report sums doubles: each is the double of its field's text.
    const tax::Dre881Loan dre = tax::ReadDre881Loan(loan);
    // Each value is compared by plain equality, not by EXPECT_DOUBLE_EQ, which would accept a
    // difference in the last bits. Amounts such as 0.07 and 0.1 have no exact binary form, so a
    // detour through other arithmetic could change them and, added up over many loans, the printed
    // total.
    for (const auto& [field, value] : std::vector<std::pair<const char*, double>>{
             {"LOANAMT", dre.loanAmt}, {"NOTEPUR", dre.notePur}, {"NOTESEL", dre.noteSel},
             {"NOTESEL_L", dre.noteSelL}, {"TOTPOINTS", dre.totPoints}, {"LENDORIG", dre.lendOrig}})
        EXPECT_EQ(value, loan.asFloat(field)) << field;
    EXPECT_EQ(dre.beneNum, 3);
    EXPECT_EQ(dre.agtPrin, 'A');
    EXPECT_EQ(dre.pipeStat, 'P');
    EXPECT_EQ(dre.typeLoan, 'I');

    // The category codes are whole numbers to the tax, trust and bank readers too.
    folder.addRow("SERVFILE", {{"ACCOUNT", "200"}, {"LATE_OWED", "1"}, {"PRIN_OWED", "540"}, {"PMT_NUM", "4"},
                               {"INT_OWED", "3.25"}, {"BANK_NUM", " 77 "}});
    // The ledger row has to be in the file before the table is opened and placed on it, since the
    // code readers below work on the current record.
    xbase::Table sf(folder.file("SERVFILE.DBF"));
    sf.open(xbase::OpenMode::ReadOnly);
    sf.first();
    EXPECT_EQ(core::LateOwedOf(sf), 1);
    // The 540 in the record is the code the servicing side treats as excluded; comparing with the
    // constant ties the tax reader to that same number.
    EXPECT_EQ(core::PrinOwedOf(sf), servicing::kExcludedPrinOwed);
    // With code 1 the other amount counts as interest: 10 + 5 = 15. A code read wrongly would
    // leave the 5 out or treat it differently.
    EXPECT_EQ(tax::RowInterest1098(Currency::fromInt(10), {}, {}, core::LateOwedOf(sf), Currency::fromInt(5), false),
              Currency::fromInt(15));
    // An amount under the excluded code adds nothing to the second total, so the 5 gives zero.
    EXPECT_EQ(tax::RowSecondTotal1098(core::PrinOwedOf(sf), Currency::fromInt(5)), Currency());
    const core::ServRow row = core::ReadServRow(sf);
    // Only the blanks at the end go, as with the loan's texts: \" 77 \" becomes \" 77\", and the
    // leading blank stays part of the bank number.
    EXPECT_EQ(row.BANK_NUM, " 77");
    EXPECT_EQ(servicing::FeePaymentOf(row).INT_OWED, Currency::parse("3.25"));
    EXPECT_EQ(servicing::FeePaymentOf(row).PMT_NUM, 4);
}

// The breakdown and the distribution read only the loan fields they take, each as the whole loan
// row gives it: a loan with every one of them set, and a blank one.
TEST(TypedRows, TheBreakdownAndTheDistributionReadTheLoanAsTheLoanRowDoes)
{
    qvtest::FixtureFolder folder;
    folder.addRow("LOAN", {{"ACCOUNT", "300"},         {"TYPE_LOAN", "M"},        {"PER_PERIOD", " Quarterly"},
                           {"LOAN_STAT", "P"},         {"PIPESTAT", "D"},         {"PAYMENT", "2345.67"},
                           {"LOANAMT", "250000.01"},   {"REM_BAL", "199999.99"},  {"DRE_IMP_MO", "123.45"},
                           {"RATE", "7.125"},          {"DEFRATE", "21.5"},       {"DRE_ARM_RT", "3.75"},
                           {"TERM", "240"},            {"ODD_DAY_N", "17"},       {"INCR_LOAN", "T"},
                           {"CA_DRE", "T"},            {"STEPRT_YN", "T"},        {"STEP1DATE", "20240201"},
                           {"STEP1PMT", "1000.01"},    {"STEP1RATE", "5.5"},      {"STEP2DATE", "20250301"},
                           {"STEP2PMT", "1100.02"},    {"STEP2RATE", "6.25"},     {"STEP3DATE", "20260401"},
                           {"STEP3PMT", "1200.03"},    {"STEP3RATE", "7"},        {"STEP4DATE", "20270501"},
                           {"STEP4PMT", "1300.04"},    {"STEP4RATE", "7.875"},    {"DATE_PMT_1", "20240115"},
                           {"DATE_FUND", "20231215"},  {"INT_PAID_2", "20240615"}, {"NOTESEL_R", "180000.5"},
                           {"NOTESEL_D", "T"}});
    // The second loan has nothing but its account, so the comparison also covers how blank
    // amounts, dates, flags and texts are read: both ways must give the same empty value.
    folder.addRow("LOAN", {{"ACCOUNT", "301"}});
    xbase::Table loan(folder.file("LOAN.DBF"));
    loan.open(xbase::OpenMode::ReadOnly);
    for (loan.first(); !loan.eof(); loan.next()) {
        // Adds the account to each failure message, which tells whether the filled loan 300 or the
        // blank loan 301 differs.
        SCOPED_TRACE(loan.asString("ACCOUNT"));
        const core::LoanRow row = core::ReadLoanRow(loan);

        const servicing::BreakdownLoan b = servicing::ReadBreakdownLoan(loan);
        EXPECT_EQ(b.TYPE_LOAN, row.TYPE_LOAN);
        EXPECT_EQ(b.PER_PERIOD, row.PER_PERIOD);
        EXPECT_EQ(b.LOAN_STAT, row.LOAN_STAT);
        EXPECT_EQ(b.PAYMENT, row.PAYMENT);
        EXPECT_EQ(b.LOANAMT, row.LOANAMT);
        EXPECT_EQ(b.REM_BAL, row.REM_BAL);
        EXPECT_EQ(b.DRE_IMP_MO, row.DRE_IMP_MO);
        // Exact equality is right for the rates here, because both sides are meant to come from
        // the same field text by the same conversion.
        EXPECT_EQ(b.RATE, row.RATE);
        EXPECT_EQ(b.DEFRATE, row.DEFRATE);
        EXPECT_EQ(b.DRE_ARM_RT, row.DRE_ARM_RT);
        EXPECT_EQ(b.TERM, row.TERM);
        EXPECT_EQ(b.ODD_DAY_N, row.ODD_DAY_N);
        EXPECT_EQ(b.INCR_LOAN, row.INCR_LOAN);
        EXPECT_EQ(b.CA_DRE, row.CA_DRE);
        EXPECT_EQ(b.STEPRT_YN, row.STEPRT_YN);
        // These three compare whole arrays, so all four steps are covered, with STEP4 at index 3.
        EXPECT_EQ(b.STEPDATE, row.STEPDATE);
        EXPECT_EQ(b.STEPRATE, row.STEPRATE);
        EXPECT_EQ(b.STEPPMT, row.STEPPMT);
        EXPECT_EQ(b.DATE_PMT_1, row.DATE_PMT_1);
        EXPECT_EQ(b.DATE_FUND, row.DATE_FUND);

        const servicing::DistLoan d = servicing::ReadDistLoan(loan);
        EXPECT_EQ(d.fee.PIPESTAT, row.PIPESTAT);
        EXPECT_EQ(d.fee.TYPE_LOAN, row.TYPE_LOAN);
        EXPECT_EQ(d.fee.PER_PERIOD, row.PER_PERIOD);
        EXPECT_EQ(d.fee.DATE_FUND, row.DATE_FUND);
        // This is the loan's own INT_PAID_2; the ledger row has a field of the same name, which
        // plays no part here.
        EXPECT_EQ(d.fee.INT_PAID_2, row.INT_PAID_2);
        EXPECT_EQ(d.fee.INCR_LOAN, row.INCR_LOAN);
        EXPECT_EQ(d.fee.LOANAMT, row.LOANAMT);
        EXPECT_EQ(d.fee.RATE, row.RATE);
        EXPECT_EQ(d.REM_BAL, row.REM_BAL);
        EXPECT_EQ(d.NOTESEL_R, row.NOTESEL_R);
        EXPECT_EQ(d.NOTESEL_D, row.NOTESEL_D);
    }
    // The set row gave each field a value of its own, so a field read from the wrong column shows.
    loan.first();
    const servicing::BreakdownLoan b = servicing::ReadBreakdownLoan(loan);
    // The loop shows only that two readers agree, and both could take the same wrong column. The
    // literals rule that out for a sample: STEP4PMT at index 3, STEP3DATE at index 2 and STEP1RATE
    // at index 0.
    EXPECT_EQ(b.STEPPMT[3], Currency::parse("1300.04"));
    EXPECT_EQ(b.STEPDATE[2], Date::fromYmd(2026, 4, 1));
    EXPECT_DOUBLE_EQ(b.STEPRATE[0], 5.5);
    EXPECT_EQ(b.ODD_DAY_N, 17);
    // June 15, 2024 occurs in no other date field of the record, so DATE_FUND or DATE_PMT_1 read
    // in its place would fail here.
    EXPECT_EQ(servicing::ReadDistLoan(loan).fee.INT_PAID_2, Date::fromYmd(2024, 6, 15));
}

} // namespace
