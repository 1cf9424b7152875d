#pragma once
// The value forms, conditions and named computations of the merge rows, and the walker that
// writes a section's rows in order. The rows say what; this says how, once for every section.
#include "base/Currency.h"
#include "base/Date.h"
#include "core/MergeTable.h"

#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace xbase {
class Table;
}

namespace core {

// One value before its form is applied: a field's content or a computation's result.
struct MergeDatum {
    enum class Kind { Blank, Text, Number, Date, Logical };
    Kind kind = Kind::Blank;
    std::string text;
    long double number = 0;
    base::Date date{};
    bool logical = false;

    static MergeDatum Text(std::string t) { return {Kind::Text, std::move(t)}; }
    static MergeDatum Number(long double n) { return {Kind::Number, {}, n}; }
    static MergeDatum Of(base::Date d) { return {Kind::Date, {}, 0, d}; }
    static MergeDatum Logical(bool b) { return {Kind::Logical, {}, 0, {}, b}; }
};

// One SHARE.DBF row as the share figures read it.
struct ShareRowData {
    base::Currency amountInvested;  // AMT_INVEST
    long double fraction = 0;       // PRCT_SHARE: the share as a fraction of the loan
    std::string feeKind;            // SRVC_D_P: "$" for a fee in dollars, else a percentage
    long double fee = 0;            // SRVC_FEE
    base::Currency feeMinimum;      // SRVC_MIN
    long double prepaymentShare = 0;  // INV_PPP
    long double lateChargeShare = 0;  // INV_LATE
};
// What the share figures read of the loan row.
struct ShareLoanData {
    base::Currency baseAmount, payment, balloon, notePurchase, remainingBalance;
};
struct LoanRow;
ShareLoanData ShareLoanDataOf(const LoanRow& loan, base::Currency baseAmount);
// The investor's share figures: one row ("This Amount") or the investor's rows of the account
// summed ("Full Invested Amount"); every product and sum kept to four decimals.
struct ShareFigures {
    bool allRows = false;
    base::Currency invested;      // 42
    base::Currency percent;       // 43
    base::Currency payment;       // 230
    base::Currency investedPlus;  // 231: one row invested + payment share; all rows balloon share
    base::Currency ofBase;        // 234
    base::Currency ofNote;        // 337: one row a percentage of the note, all rows money
    base::Currency feeMinimum;    // 575
    base::Currency ofBalance;     // 675, all rows only
    std::string feeText;          // 232
    long double prepaymentShare = 0, lateChargeShare = 0;  // 338, 339
};
// rows: the one chosen row, or the summed rows in order (empty gives zero figures).
ShareFigures ComputeShareFigures(const std::vector<ShareRowData>& rows, bool allRows, const ShareLoanData& loan);
// Record 232: "$" and the fee as plain currency ("$25", "$25.5"); else "1.500%" for one row and
// the largest fee as "1.50%" for all rows.
std::string ServicingFeeText(std::string_view kind, long double fee, bool allRows);

// What the rows read: the current row of a table by its name ("BORROWER"); null when the
// writer has no such table at hand (its fields then read blank).
struct MergeContext {
    std::function<const xbase::Table*(std::string_view table)> table;
    // What the writing window holds besides the rows.
    std::string companyName;        // TData.CompanyName
    long double baseAmount = 0;     // the window's base amount
    long double refinancePayoff = 0;
    bool perDiem365 = false;        // Opt365DayInterest is "5": the per-diem interest on 365 days
    std::array<bool, 8> slotFree{true, true, true, true, true, true, true, true};
    bool lienAddendum = false;      // more liens than the document's slots
    const ShareFigures* shares = nullptr;
    bool thirdPartyServicer = false;  // OptThirdPartyServicer: the broker stands in for the company
    // The account's legal description and the shared prepayment clause in their pieces; empty
    // when there is no such note.
    std::vector<std::string> legalPieces;
    std::vector<std::string> clausePieces;
    // The figures the writer computed, by record (the disclosure scenarios).
    std::map<int, MergeDatum> figures;
};

// The loan's closing costs split by its finance-charge flags (LOAN.PPP_3, position n "Y" for
// fee n), each kept to four decimals.
struct FeeSplit {
    long double financeCharges = 0;
    long double otherCosts = 0;
};
// Every fee position 1 to 41 counts, OTHER_FEE2 to OTHER_FEE5 (32 to 35) too: they are fees of
// the loan's total and of its APR, and the amount financed must agree with them.
FeeSplit SplitFees(const xbase::Table& loan);
// The payoff answer of a refinance: 0 for anything that does not read as an amount.
long double RefinancePayoffOf(const std::string& answer);

// The content of a field of the current row; a blank field is Blank whatever its type.
MergeDatum FieldDatum(const xbase::Table& table, std::string_view field);
// "TABLE.FIELD" through the context.
MergeDatum FieldDatum(const MergeContext& context, std::string_view tableField);

// A number in general form: no grouping, no trailing zeros, "0" for zero (1500.5 -> "1500.5").
std::string GeneralNumberText(long double value);
// A number rounded to `digits` significant digits with grouping and `decimals` decimals
// (N2 of 1234.5 is "1,234.50"); scientific notation when the integer part has more digits.
std::string GroupedNumberText(long double value, int decimals, int digits = 10);

bool IsMergeForm(std::string_view form);
// The text a form makes of a datum. "fixed" and "mark" are the walker's own (the row's text,
// "XX"); a number form reads a blank as 0; a date form writes nothing for a blank date.
std::string FormatMergeDatum(std::string_view form, const MergeDatum& datum);

// Named computations: written once, each with its own tests.
bool IsMergeComputation(std::string_view name);
// Raises std::out_of_range for an unknown name.
MergeDatum MergeComputation(std::string_view name, const MergeContext& context = {});

// Conditions: empty (always), a named predicate, or field tests joined by " and ": "T.F"
// (logical true), "not T.F", "T.F <> ''" (not empty), a number compared ("T.F > 0",
// "T.F <= 1.00", "T.F = 2"; operators =, <>, <, <=, >, >=), a text compared exactly and with
// case ("T.F = 'P'", "T.F <> 'P'"), or one character of a text ("T.F[2] = 'Y'", a blank when
// the text is shorter); a named predicate may be one of the terms.
// The fault of a condition ("" when sound); fieldKnown tells whether a "T.F" exists.
std::string MergeConditionFault(std::string_view condition, const std::function<bool(std::string_view)>& fieldKnown);
bool MergeConditionHolds(std::string_view condition, const MergeContext& context);

// The value a row writes (its condition not tested).
std::string MergeRowValue(const MergeRow& row, const MergeContext& context);
// Writes the rows in order through WriteMergeVariable, skipping a row whose condition fails.
void WriteMergeRows(xbase::Table& wpTable, const std::vector<MergeRow>& rows, const MergeContext& context,
                    const MergeStatus& status = {});

} // namespace core
