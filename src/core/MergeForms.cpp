#include "core/MergeForms.h"

#include "base/Currency.h"
#include "base/Format.h"
#include "core/LoanRow.h"
#include "core/MergeLoanValues.h"
#include "core/Options.h"
#include "core/Vem32.h"
#include "xbase/Field.h"
#include "xbase/Table.h"
#include "base/Trim.h"

#include <cmath>
#include <initializer_list>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>

namespace core {

namespace {

// The display patterns of the forms that are one pattern.
const std::map<std::string_view, std::string_view>& Patterns()
{
    static const std::map<std::string_view, std::string_view> patterns = {
        {"dollars", "$####,###,##0.00"},     {"money", "###,###,###,##0.00"}, {"share money", "###,###,##0.00"},
        {"percentage", "###0.0000"},         {"rate", "#0.000"},              {"whole number", "##0"},
        {"\"##0.0\"", "##0.0"},              {"\"##0.000%\"", "##0.000%"},    {"\"#0.000%\"", "#0.000%"},
        {"\"##0\"", "##0"},                  {"\"##0.000\"", "##0.000"}};
    return patterns;
}

struct Grouped {
    int decimals;
    int digits;
};

const std::map<std::string_view, Grouped>& GroupedForms()
{
    static const std::map<std::string_view, Grouped> forms = {
        {"N0", {0, 10}}, {"N1", {1, 10}}, {"N2", {2, 10}}, {"N3", {3, 10}},
        {"N2/11", {2, 11}}, {"N2/12", {2, 12}}, {"N2/13", {2, 13}}, {"N3/12", {3, 12}}};
    return forms;
}

long double NumberOf(const MergeDatum& d)
{
    switch (d.kind) {
    case MergeDatum::Kind::Number:
        return d.number;
    case MergeDatum::Kind::Text:
        if (auto n = base::parseNumber(d.text))
            return *n;
        return 0;
    case MergeDatum::Kind::Logical:
        return d.logical ? 1 : 0;
    default:
        return 0;
    }
}

using Computation = MergeDatum (*)(const MergeContext&);

std::string TextOf(const MergeContext& c, std::string_view tableField)
{
    return FormatMergeDatum("text", FieldDatum(c, tableField));
}

// "City, ST" + gap + zip, the address line of the documents.
MergeDatum CityLine(const MergeContext& c, std::string_view city, std::string_view state, std::string_view zip,
                    std::string_view gap)
{
    return MergeDatum::Text(TextOf(c, city) + ", " + TextOf(c, state) + std::string(gap) + TextOf(c, zip));
}

long double Four(long double v)
{
    return base::Currency::fromReal(v).real();
}

MergeDatum ShareNumber(const MergeContext& c, base::Currency ShareFigures::*member)
{
    return c.shares ? MergeDatum::Number((c.shares->*member).real()) : MergeDatum{};
}

FeeSplit LoanFees(const MergeContext& c)
{
    const xbase::Table* loan = c.table ? c.table("LOAN") : nullptr;
    if (!loan || !loan->isOpen() || loan->eof())
        return {};
    return SplitFees(*loan);
}

// The loan row of the document; null when the writer has none at hand.
const xbase::Table* LoanRow(const MergeContext& c)
{
    const xbase::Table* loan = c.table ? c.table("LOAN") : nullptr;
    return loan && loan->isOpen() && !loan->eof() ? loan : nullptr;
}

base::Currency LoanMoney(const MergeContext& c, std::string_view field)
{
    const xbase::Table* loan = LoanRow(c);
    return loan ? loan->asCurrency(field) : base::Currency{};
}

long double LoanReal(const MergeContext& c, std::string_view field)
{
    const xbase::Table* loan = LoanRow(c);
    return loan ? loan->asFloat(field) : 0;
}

int LoanWhole(const MergeContext& c, std::string_view field)
{
    const xbase::Table* loan = LoanRow(c);
    return loan ? static_cast<int>(loan->asInteger(field)) : 0;
}

base::Date LoanDate(const MergeContext& c, std::string_view field)
{
    const xbase::Table* loan = LoanRow(c);
    return loan ? loan->asDate(field) : base::Date{};
}

base::Currency LoanSum(const MergeContext& c, std::initializer_list<std::string_view> fields)
{
    base::Currency sum;
    for (std::string_view f : fields)
        sum += LoanMoney(c, f);
    return sum;
}

LoanProceeds Proceeds(const MergeContext& c)
{
    return ComputeLoanProceeds(base::Currency::fromReal(c.baseAmount), LoanMoney(c, "TOTFEES"),
                               LoanMoney(c, "ENC_PAYOFF"), LoanMoney(c, "CREDIT_LIF"), LoanMoney(c, "OTHER_OBL"),
                               LoanMoney(c, "APRFEES"));
}

base::Currency StayLessSenior(const MergeContext& c)
{
    return LoanMoney(c, "ENC_STAY") - LoanMoney(c, "ENC_SENIOR");
}

NoteSaleFigures NoteSale(const MergeContext& c)
{
    return ComputeNoteSale(LoanMoney(c, "NOTESEL"), base::Currency::fromReal(c.baseAmount), LoanReal(c, "RATE"));
}

MergeDatum Optional(const std::optional<long double>& value)
{
    return value ? MergeDatum::Number(*value) : MergeDatum{};
}

// The property row of the document; null when the writer has none at hand.
const xbase::Table* PropertyRow(const MergeContext& c)
{
    const xbase::Table* property = c.table ? c.table("PROPERTY") : nullptr;
    return property && property->isOpen() && !property->eof() ? property : nullptr;
}

long double PropertyReal(const MergeContext& c, std::string_view field)
{
    const xbase::Table* property = PropertyRow(c);
    return property ? property->asFloat(field) : 0;
}

long double LendingValue(const MergeContext& c)
{
    return ValueForLending(PropertyReal(c, "BKR_VALUE"), PropertyReal(c, "APP_VALUE"));
}

bool TaxNotice(const MergeContext& c)
{
    const xbase::Table* property = PropertyRow(c);
    return property && IsTaxNotice(property->asString("TAX_SOURCE"));
}

// Step n of a step-rate loan: its start only when dated after 1900, its interest on the base
// amount kept to four decimals.
template <int N>
bool StepDated(const MergeContext& c)
{
    return YearAfter1900(LoanDate(c, "STEP" + std::to_string(N) + "DATE"));
}

template <int N>
MergeDatum StepStart(const MergeContext& c)
{
    const base::Date d = LoanDate(c, "STEP" + std::to_string(N) + "DATE");
    return d.isBlank() ? MergeDatum{} : MergeDatum::Text("Starting " + base::formatDate("mmmm d, yyyy", d));
}

template <int N>
MergeDatum StepInterest(const MergeContext& c)
{
    return MergeDatum::Number(Four(LoanReal(c, "STEP" + std::to_string(N) + "RATE") / 1200 * c.baseAmount));
}

template <std::size_t N>
MergeDatum LegalPiece(const MergeContext& c)
{
    return N < c.legalPieces.size() ? MergeDatum::Text(c.legalPieces[N]) : MergeDatum{};
}

template <std::size_t N>
MergeDatum ClausePiece(const MergeContext& c)
{
    return N < c.clausePieces.size() ? MergeDatum::Text(c.clausePieces[N]) : MergeDatum{};
}

// "80 % of loan amount": the percentage as text, then the basis.
MergeDatum PenaltyBasis(const MergeContext& c, std::string_view basis)
{
    return MergeDatum::Text(TextOf(c, "LOAN.PPP_BAL") + std::string(basis));
}

const std::map<std::string_view, Computation>& Computations()
{
    static const std::map<std::string_view, Computation> computations = {
        {"today", [](const MergeContext&) { return MergeDatum::Of(base::Date::today()); }},
        {"company name", [](const MergeContext& c) { return MergeDatum::Text(c.companyName); }},
        {"investor city line",
         [](const MergeContext& c) { return CityLine(c, "INVESTOR.INV_CITY", "INVESTOR.INV_STATE", "INVESTOR.INV_ZIP", " "); }},
        {"present city line",
         [](const MergeContext& c) { return CityLine(c, "BORROWER.PRES_CITY", "BORROWER.PRES_ST", "BORROWER.PRES_ZIP", "  "); }},
        {"property city line",
         [](const MergeContext& c) { return CityLine(c, "BORROWER.PROP_CITY", "BORROWER.PROP_ST", "BORROWER.PROP_ZIP", "  "); }},
        {"finance charges", [](const MergeContext& c) { return MergeDatum::Number(LoanFees(c).financeCharges); }},
        {"other costs", [](const MergeContext& c) { return MergeDatum::Number(LoanFees(c).otherCosts); }},
        {"amount financed",
         [](const MergeContext& c) { return MergeDatum::Number(Four(c.baseAmount - LoanFees(c).financeCharges)); }},
        {"share invested", [](const MergeContext& c) { return ShareNumber(c, &ShareFigures::invested); }},
        {"share percent", [](const MergeContext& c) { return ShareNumber(c, &ShareFigures::percent); }},
        {"share payment", [](const MergeContext& c) { return ShareNumber(c, &ShareFigures::payment); }},
        {"share invested plus", [](const MergeContext& c) { return ShareNumber(c, &ShareFigures::investedPlus); }},
        {"share of base", [](const MergeContext& c) { return ShareNumber(c, &ShareFigures::ofBase); }},
        {"share of note", [](const MergeContext& c) { return ShareNumber(c, &ShareFigures::ofNote); }},
        {"share fee minimum", [](const MergeContext& c) { return ShareNumber(c, &ShareFigures::feeMinimum); }},
        {"share of balance", [](const MergeContext& c) { return ShareNumber(c, &ShareFigures::ofBalance); }},
        {"share fee text",
         [](const MergeContext& c) { return c.shares ? MergeDatum::Text(c.shares->feeText) : MergeDatum{}; }},
        {"share prepayment",
         [](const MergeContext& c) { return c.shares ? MergeDatum::Number(c.shares->prepaymentShare) : MergeDatum{}; }},
        {"share late charge",
         [](const MergeContext& c) { return c.shares ? MergeDatum::Number(c.shares->lateChargeShare) : MergeDatum{}; }},
        {"refinance payoff", [](const MergeContext& c) { return MergeDatum::Number(c.refinancePayoff); }},
        {"base amount", [](const MergeContext& c) { return MergeDatum::Number(c.baseAmount); }},
        {"term in years", [](const MergeContext& c) { return MergeDatum::Number(MonthsAsYears(LoanWhole(c, "TERM"))); }},
        {"balloon in years",
         [](const MergeContext& c) { return MergeDatum::Number(MonthsAsYears(LoanWhole(c, "BALLON_MOS"))); }},
        {"months to balloon",
         [](const MergeContext& c) { return Optional(MonthsToBalloon(LoanDate(c, "CLOSE_DATE"), LoanDate(c, "BALLON_DAY"))); }},
        {"first payment day",
         [](const MergeContext& c) {
             const base::Date d = LoanDate(c, "DATE_PMT_1");
             return d.isBlank() ? MergeDatum{} : MergeDatum::Number(d.day());
         }},
        {"closing cost sum",
         [](const MergeContext& c) {
             return MergeDatum::Number(LoanSum(c, {"PROC_FEE", "DOC_PREP", "APP_FEE", "ESCROW", "ODD_DAYS", "TITLE",
                                                   "NOTORY", "RECORDING", "CR_REPORT", "OTHER_FEES", "OTHER_FEE2",
                                                   "OTHER_FEE3", "OTHER_FEE4", "OTHER_FEE5"})
                                           .real());
         }},
        {"further charges sum",
         [](const MergeContext& c) {
             return MergeDatum::Number(
                 LoanSum(c, {"CREDIT_INS", "BENE_STAT", "RECON", "ENC_PAYOFF", "PROP_TAXES", "TAX_SERV", "OTHER_OUT"})
                     .real());
         }},
        {"loan net proceeds", [](const MergeContext& c) { return MergeDatum::Number(Proceeds(c).netProceeds.real()); }},
        {"total deductions", [](const MergeContext& c) { return MergeDatum::Number(Proceeds(c).totalDeductions.real()); }},
        {"amount financed less APR fees",
         [](const MergeContext& c) { return MergeDatum::Number(Proceeds(c).amountFinanced.real()); }},
        {"today plus 5 days", [](const MergeContext&) { return MergeDatum::Of(base::Date::today().addDays(5)); }},
        {"balloon months less one",
         [](const MergeContext& c) { return MergeDatum::Number(LoanWhole(c, "BALLON_MOS") - 1); }},
        {"prepayment basis unpaid balance",
         [](const MergeContext& c) { return PenaltyBasis(c, " % of the unpaid loan balance"); }},
        {"prepayment basis loan amount", [](const MergeContext& c) { return PenaltyBasis(c, " % of loan amount"); }},
        {"prepayment years",
         [](const MergeContext& c) { return Optional(PenaltyYears(LoanDate(c, "DATE_FUND"), LoanDate(c, "PPP_EXP"))); }},
        // On the loan amount whatever the base amount of the document.
        {"prepayment amount",
         [](const MergeContext& c) {
             return MergeDatum::Number(PenaltyAmount(LoanWhole(c, "PPP_MO"), LoanReal(c, "RATE"), LoanReal(c, "PPP_BAL"),
                                                     LoanMoney(c, "LOANAMT")));
         }},
        {"stay less senior", [](const MergeContext& c) { return MergeDatum::Number(StayLessSenior(c).real()); }},
        {"senior plus base",
         [](const MergeContext& c) {
             return MergeDatum::Number((LoanMoney(c, "ENC_SENIOR") + base::Currency::fromReal(c.baseAmount)).real());
         }},
        {"per diem interest",
         [](const MergeContext& c) {
             return MergeDatum::Number(
                 PerDiemInterest(LoanReal(c, "RATE"), base::Currency::fromReal(c.baseAmount), c.perDiem365));
         }},
        {"base amount in words",
         [](const MergeContext& c) { return MergeDatum::Text(vem32::AmountInWords(base::Currency::fromReal(c.baseAmount))); }},
        {"payment in words",
         [](const MergeContext& c) { return MergeDatum::Text(vem32::AmountInWords(LoanMoney(c, "PAYMENT"))); }},
        {"note premium percent", [](const MergeContext& c) { return MergeDatum::Number(NoteSale(c).premiumPercent); }},
        {"note yield", [](const MergeContext& c) { return MergeDatum::Number(NoteSale(c).yield); }},
        {"day before closing",
         [](const MergeContext& c) {
             const base::Date d = LoanDate(c, "CLOSE_DATE");
             return d.isBlank() ? MergeDatum{} : MergeDatum::Of(d.addDays(-1));
         }},
        {"balloon less principal months",
         [](const MergeContext& c) {
             return MergeDatum::Number(BalloonLessPrincipalMonths(LoanWhole(c, "BALLON_MOS"), LoanReal(c, "DRE_PRNMAX")));
         }},
        {"value for lending", [](const MergeContext& c) { return MergeDatum::Number(LendingValue(c)); }},
        {"property equity",
         [](const MergeContext& c) {
             return MergeDatum::Number(PropertyEquity(LendingValue(c), LoanReal(c, "ENC_SENIOR"), c.baseAmount));
         }},
        {"combined loan to value",
         [](const MergeContext& c) {
             return Optional(CombinedLoanToValue(LoanReal(c, "ENC_SENIOR"), c.baseAmount, LendingValue(c)));
         }},
        {"appraiser address",
         [](const MergeContext& c) {
             return MergeDatum::Text(TextOf(c, "PROPERTY.APP_STREET") + ", " + TextOf(c, "PROPERTY.APP_CITY"));
         }},
        {"step 2 start", StepStart<2>}, {"step 3 start", StepStart<3>}, {"step 4 start", StepStart<4>},
        {"step 2 interest", StepInterest<2>}, {"step 3 interest", StepInterest<3>}, {"step 4 interest", StepInterest<4>},
        {"impound total",
         [](const MergeContext& c) {
             return MergeDatum::Number(Four(PropertyReal(c, "TAXES") + LoanReal(c, "DRE_IMP_HZ") + LoanReal(c, "DRE_IMP_MI") +
                                            LoanReal(c, "DRE_IMP_FL") + LoanReal(c, "DRE_IMP_OT")));
         }},
        {"fixed rate text",
         [](const MergeContext& c) {
             return MergeDatum::Text("Fixed Rate " + base::formatFloat("##0.000%", LoanReal(c, "RATE")));
         }},
        {"amortized rate", [](const MergeContext& c) { return MergeDatum::Number(Four(LoanReal(c, "DRE_AMT_RT"))); }},
        {"legal piece 1", LegalPiece<0>}, {"legal piece 2", LegalPiece<1>}, {"legal piece 3", LegalPiece<2>},
        {"legal piece 4", LegalPiece<3>}, {"legal piece 5", LegalPiece<4>}, {"legal piece 6", LegalPiece<5>},
        {"clause piece 1", ClausePiece<0>}, {"clause piece 2", ClausePiece<1>}, {"clause piece 3", ClausePiece<2>},
        {"clause piece 4", ClausePiece<3>}, {"clause piece 5", ClausePiece<4>},
        {"net proceeds",
         [](const MergeContext& c) {
             const FeeSplit f = LoanFees(c);
             return MergeDatum::Number(Four(c.baseAmount - f.financeCharges - f.otherCosts - c.refinancePayoff));
         }},
    };
    return computations;
}

using Predicate = bool (*)(const MergeContext&);

// Named predicates of the rows, for tests a field test cannot say.
const std::map<std::string_view, Predicate>& Predicates()
{
    static const std::map<std::string_view, Predicate> predicates = {
        {"slot 1 free", [](const MergeContext& c) { return c.slotFree[0]; }},
        {"slot 2 free", [](const MergeContext& c) { return c.slotFree[1]; }},
        {"slot 3 free", [](const MergeContext& c) { return c.slotFree[2]; }},
        {"slot 4 free", [](const MergeContext& c) { return c.slotFree[3]; }},
        {"lien addendum", [](const MergeContext& c) { return c.lienAddendum; }},
        {"one share row", [](const MergeContext& c) { return c.shares && !c.shares->allRows; }},
        {"all share rows", [](const MergeContext& c) { return c.shares && c.shares->allRows; }},
        {"first payment on the 1st",
         [](const MergeContext& c) {
             const base::Date d = LoanDate(c, "DATE_PMT_1");
             return !d.isBlank() && d.day() == 1;
         }},
        {"first payment on another day",
         [](const MergeContext& c) {
             const base::Date d = LoanDate(c, "DATE_PMT_1");
             return !d.isBlank() && d.day() != 1;
         }},
        {"loan net proceeds 0 or more", [](const MergeContext& c) { return !(Proceeds(c).netProceeds < base::Currency{}); }},
        {"loan net proceeds below 0", [](const MergeContext& c) { return Proceeds(c).netProceeds < base::Currency{}; }},
        {"stay less senior above 0", [](const MergeContext& c) { return StayLessSenior(c) > base::Currency{}; }},
        {"stay less senior 0 or less", [](const MergeContext& c) { return !(StayLessSenior(c) > base::Currency{}); }},
        {"preliminary report after 1900", [](const MergeContext& c) { return YearAfter1900(LoanDate(c, "PRELIMDATE")); }},
        {"closing after 1900", [](const MergeContext& c) { return YearAfter1900(LoanDate(c, "CLOSE_DATE")); }},
        {"closing 1900 or earlier", [](const MergeContext& c) { return !YearAfter1900(LoanDate(c, "CLOSE_DATE")); }},
        {"step 2 dated", StepDated<2>}, {"step 3 dated", StepDated<3>}, {"step 4 dated", StepDated<4>},
        {"tax notice", TaxNotice},
        {"not tax notice", [](const MergeContext& c) { return !TaxNotice(c); }},
        {"value for lending not 0", [](const MergeContext& c) { return LendingValue(c) != 0; }},
        {"third party servicer", [](const MergeContext& c) { return c.thirdPartyServicer; }},
        {"legal description", [](const MergeContext& c) { return !c.legalPieces.empty(); }},
        {"prepayment clause", [](const MergeContext& c) { return !c.clausePieces.empty(); }},
        {"commercial row",
         [](const MergeContext& c) {
             const xbase::Table* t = c.table ? c.table("COMMERC") : nullptr;
             return t && t->isOpen() && !t->eof();
         }},
    };
    return predicates;
}

std::vector<std::string> Terms(std::string_view condition)
{
    std::vector<std::string> terms;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = condition.find(" and ", start);
        terms.push_back(base::trim(condition.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start)));
        if (at == std::string_view::npos)
            return terms;
        start = at + 5;
    }
}

enum class Test { True, False, Compare };
enum class Op { Eq, Ne, Lt, Le, Gt, Ge };

struct FieldTest {
    std::string field;
    Test test = Test::True;
    int position = 0;  // 1-based character of the text; 0 the whole value
    Op op = Op::Eq;
    bool text = false;  // a quoted literal: the value's text compared exactly
    std::string literal;
    long double number = 0;
};

bool ParseOp(std::string_view word, Op& op)
{
    static const std::pair<std::string_view, Op> ops[] = {{"=", Op::Eq},  {"<>", Op::Ne}, {"<", Op::Lt},
                                                          {"<=", Op::Le}, {">", Op::Gt},  {">=", Op::Ge}};
    for (const auto& [w, o] : ops)
        if (w == word) {
            op = o;
            return true;
        }
    return false;
}

bool ParseTerm(const std::string& term, FieldTest& out)
{
    std::string t = term;
    out = FieldTest{};
    if (t.rfind("not ", 0) == 0) {
        out.test = Test::False;
        t = base::trim(t.substr(4));
    } else if (const auto p = t.find(' '); p != std::string::npos) {
        const std::string rest = base::trim(t.substr(p + 1));
        const auto q = rest.find(' ');
        if (q == std::string::npos || !ParseOp(rest.substr(0, q), out.op))
            return false;
        const std::string value = base::trim(rest.substr(q + 1));
        out.test = Test::Compare;
        if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') {
            out.text = true;
            out.literal = value.substr(1, value.size() - 2);
            if (out.literal.find('\'') != std::string::npos || (out.op != Op::Eq && out.op != Op::Ne))
                return false;
        } else {
            const auto n = base::parseNumber(value);
            if (!n || value.find_first_not_of("-0123456789.") != std::string::npos)
                return false;
            out.number = *n;
        }
        t = t.substr(0, p);
    }
    if (const auto b = t.find('['); b != std::string::npos) {
        if (t.back() != ']' || out.test != Test::Compare || !out.text)
            return false;
        const std::string digits = t.substr(b + 1, t.size() - b - 2);
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 3)
            return false;
        out.position = std::stoi(digits);
        if (out.position < 1)
            return false;
        t = t.substr(0, b);
    }
    if (t.find('.') == std::string::npos || t.find(' ') != std::string::npos)
        return false;
    out.field = t;
    return true;
}

template <typename T>
bool Compared(const T& a, Op op, const T& b)
{
    switch (op) {
    case Op::Eq:
        return a == b;
    case Op::Ne:
        return a != b;
    case Op::Lt:
        return a < b;
    case Op::Le:
        return a <= b;
    case Op::Gt:
        return a > b;
    case Op::Ge:
        return a >= b;
    }
    return false;
}

bool TestHolds(const FieldTest& t, const MergeDatum& d)
{
    switch (t.test) {
    case Test::True:
        return d.kind == MergeDatum::Kind::Logical && d.logical;
    case Test::False:
        return !(d.kind == MergeDatum::Kind::Logical && d.logical);
    case Test::Compare:
        break;
    }
    if (!t.text)
        return Compared(NumberOf(d), t.op, t.number);
    std::string value = FormatMergeDatum("text", d);
    if (t.position > 0) {
        const auto at = static_cast<std::size_t>(t.position - 1);
        value = at < value.size() ? value.substr(at, 1) : std::string(" ");
    }
    return Compared(value, t.op, t.literal);
}

} // namespace

FeeSplit SplitFees(const xbase::Table& loan)
{
    const std::string flags = loan.asString("PPP_3");
    base::Currency finance, other;
    for (int n = 1; n <= OptionStrings::LoanAprFeePositions; ++n) {
        const AprFeeInfo* info = OptionStrings::aprFeeInfo(n);
        if (!info || !info->loanField)
            continue;
        const base::Currency fee = loan.asCurrency(info->loanField);
        if (static_cast<std::size_t>(n) <= flags.size() && flags[static_cast<std::size_t>(n - 1)] == 'Y')
            finance += fee;
        else
            other += fee;
    }
    return {finance.real(), other.real()};
}

// (`struct`: this file also has a function called LoanRow.)
ShareLoanData ShareLoanDataOf(const struct LoanRow& loan, base::Currency baseAmount)
{
    return {baseAmount, loan.PAYMENT, loan.BALLON_AMT, loan.NOTEPUR, loan.REM_BAL};
}

ShareFigures ComputeShareFigures(const std::vector<ShareRowData>& rows, bool allRows, const ShareLoanData& loan)
{
    using base::Currency;
    const auto times = [](Currency amount, long double fraction) { return Currency::fromReal(amount.real() * fraction); };
    const auto percentOf = [](Currency part, Currency whole) {
        return whole.isZero() ? Currency{} : Currency::fromReal(part.real() * 100 / whole.real());
    };
    ShareFigures f;
    f.allRows = allRows;
    if (rows.empty())
        return f;
    if (!allRows) {
        const ShareRowData& r = rows.front();
        f.invested = r.amountInvested;
        f.percent = percentOf(r.amountInvested, loan.baseAmount);
        f.payment = times(loan.payment, r.fraction);
        f.investedPlus = r.amountInvested + f.payment;
        f.ofBase = r.amountInvested;
        f.ofNote = percentOf(r.amountInvested, loan.notePurchase);
        f.feeMinimum = r.feeMinimum;
        f.feeText = ServicingFeeText(r.feeKind, r.fee, false);
        f.prepaymentShare = r.prepaymentShare;
        f.lateChargeShare = r.lateChargeShare;
        return f;
    }
    long double largestFee = 0;
    bool first = true;
    for (const ShareRowData& r : rows) {
        f.invested += r.amountInvested;
        f.percent += Currency::fromReal(r.fraction * 100);
        f.payment += times(loan.payment, r.fraction);
        f.investedPlus += times(loan.balloon, r.fraction);
        f.ofBase += times(loan.baseAmount, r.fraction);
        f.ofNote += times(loan.notePurchase, r.fraction);
        if (first || r.feeMinimum > f.feeMinimum)
            f.feeMinimum = r.feeMinimum;
        if (first || r.fee > largestFee)
            largestFee = r.fee;
        first = false;
    }
    f.ofBalance = Currency::fromReal(loan.remainingBalance.real() * f.percent.real() / 100);
    f.feeText = ServicingFeeText(rows.back().feeKind, largestFee, true);
    f.prepaymentShare = rows.back().prepaymentShare;
    f.lateChargeShare = rows.back().lateChargeShare;
    return f;
}

std::string ServicingFeeText(std::string_view kind, long double fee, bool allRows)
{
    if (kind == "$")
        return "$" + GeneralNumberText(base::Currency::fromReal(fee).real());
    return base::formatFloat(allRows ? "###,###,##0.00" : "###,###,###0.000", fee) + "%";
}

long double RefinancePayoffOf(const std::string& answer)
{
    try {
        return base::Currency::parse(answer).real();
    } catch (const std::exception&) {
        return 0;
    }
}

MergeDatum FieldDatum(const xbase::Table& table, std::string_view field)
{
    if (table.isBlank(field))
        return {};
    const int index = table.fieldIndex(field);
    if (index < 0)
        throw std::out_of_range("no field " + std::string(field));
    switch (table.fields()[static_cast<std::size_t>(index)].type) {
    case xbase::FieldType::Numeric:
    case xbase::FieldType::Float:
    case xbase::FieldType::Integer:
        return MergeDatum::Number(table.asFloat(field));
    case xbase::FieldType::Date:
        return MergeDatum::Of(table.asDate(field));
    case xbase::FieldType::Logical:
        return MergeDatum::Logical(table.asBoolean(field));
    default:
        return MergeDatum::Text(table.asString(field));
    }
}

MergeDatum FieldDatum(const MergeContext& context, std::string_view tableField)
{
    const auto dot = tableField.find('.');
    if (dot == std::string_view::npos || !context.table)
        return {};
    const xbase::Table* table = context.table(tableField.substr(0, dot));
    if (!table || !table->isOpen() || table->eof())
        return {};
    return FieldDatum(*table, tableField.substr(dot + 1));
}

std::string GeneralNumberText(long double value)
{
    if (value == 0)
        return "0";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15Lg", value);
    std::string text = buffer;
    // The exponent as the system writes it: "1E20", "1.5E-7".
    if (const auto e = text.find('e'); e != std::string::npos) {
        std::string exponent = text.substr(e + 1);
        if (!exponent.empty() && exponent[0] == '+')
            exponent.erase(0, 1);
        while (exponent.size() > 1 && (exponent[0] == '0' || (exponent[0] == '-' && exponent[1] == '0')))
            exponent.erase(exponent[0] == '-' ? 1 : 0, 1);
        text = text.substr(0, e) + "E" + exponent;
    }
    return text;
}

std::string GroupedNumberText(long double value, int decimals, int digits)
{
    if (value == 0)
        return base::formatFloat(decimals ? "#,##0." + std::string(static_cast<std::size_t>(decimals), '0') : "#,##0", 0);
    const long double magnitude = std::fabs(value);
    const int integerDigits = static_cast<int>(std::floor(std::log10(magnitude))) + 1;
    if (integerDigits > digits) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*Le", digits - 1, value);
        std::string text = buffer;
        const auto e = text.find('e');
        std::string mantissa = text.substr(0, e);
        if (mantissa.find('.') != std::string::npos) {
            while (mantissa.back() == '0')
                mantissa.pop_back();
            if (mantissa.back() == '.')
                mantissa.pop_back();
        }
        return mantissa + "E" + std::to_string(std::atoi(text.c_str() + e + 1));
    }
    // Round to the significant digits first, then show the decimals the form asks.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*Le", digits - 1, value);
    const long double rounded = std::strtold(buffer, nullptr);
    const std::string pattern =
        decimals ? "#,##0." + std::string(static_cast<std::size_t>(decimals), '0') : std::string("#,##0");
    return base::formatFloat(pattern, rounded);
}

bool IsMergeForm(std::string_view form)
{
    static const std::string_view own[] = {"text", "long date", "short date", "mark", "integer", "fixed", "logical"};
    for (std::string_view f : own)
        if (f == form)
            return true;
    return Patterns().count(form) || GroupedForms().count(form);
}

std::string FormatMergeDatum(std::string_view form, const MergeDatum& d)
{
    using K = MergeDatum::Kind;
    if (form == "mark")
        return "XX";
    if (form == "text" || form == "fixed") {
        switch (d.kind) {
        case K::Blank:
            return {};
        case K::Text:
            return d.text;
        case K::Number:
            return GeneralNumberText(d.number);
        case K::Date:
            return base::formatDate("mm/dd/yyyy", d.date);
        case K::Logical:
            return d.logical ? "True" : "False";
        }
    }
    if (form == "long date" || form == "short date") {
        if (d.kind != K::Date)
            return d.kind == K::Text ? d.text : std::string();
        return base::formatDate(form == "long date" ? "mmmm d, yyyy" : "mmm dd, yyyy", d.date);
    }
    if (form == "logical")
        return (d.kind == K::Logical ? d.logical : NumberOf(d) != 0) ? "True" : "False";
    if (form == "integer") {
        const long double n = NumberOf(d);
        return std::to_string(static_cast<long long>(n < 0 ? -std::floor(-n) : std::floor(n)));
    }
    if (const auto g = GroupedForms().find(form); g != GroupedForms().end())
        return GroupedNumberText(NumberOf(d), g->second.decimals, g->second.digits);
    if (form == "dollars")
        return base::formatCurrency("$####,###,##0.00", base::Currency::fromDouble(static_cast<double>(NumberOf(d))));
    if (const auto p = Patterns().find(form); p != Patterns().end())
        return base::formatFloat(p->second, NumberOf(d));
    throw std::out_of_range("unknown merge form " + std::string(form));
}

bool IsMergeComputation(std::string_view name)
{
    return Computations().count(name) != 0;
}

MergeDatum MergeComputation(std::string_view name, const MergeContext& context)
{
    const auto it = Computations().find(name);
    if (it == Computations().end())
        throw std::out_of_range("unknown merge computation " + std::string(name));
    return it->second(context);
}

std::string MergeConditionFault(std::string_view condition, const std::function<bool(std::string_view)>& fieldKnown)
{
    if (condition.empty() || Predicates().count(condition))
        return {};
    for (const std::string& term : Terms(condition)) {
        FieldTest t;
        if (Predicates().count(term))
            continue;
        if (!ParseTerm(term, t))
            return "unknown condition \"" + std::string(condition) + "\"";
        if (fieldKnown && !fieldKnown(t.field))
            return "condition field " + t.field + " not in the layouts";
    }
    return {};
}

bool MergeConditionHolds(std::string_view condition, const MergeContext& context)
{
    if (condition.empty())
        return true;
    if (const auto p = Predicates().find(condition); p != Predicates().end())
        return p->second(context);
    for (const std::string& term : Terms(condition)) {
        if (const auto p = Predicates().find(term); p != Predicates().end()) {
            if (!p->second(context))
                return false;
            continue;
        }
        FieldTest t;
        if (!ParseTerm(term, t))
            throw std::out_of_range("unknown merge condition " + std::string(condition));
        const bool holds = TestHolds(t, FieldDatum(context, t.field));
        if (!holds)
            return false;
    }
    return true;
}

std::string MergeRowValue(const MergeRow& row, const MergeContext& context)
{
    if (row.form == "mark")
        return "XX";
    switch (row.source) {
    case MergeSource::Fixed:
        return std::string(row.what);
    case MergeSource::Field:
        return FormatMergeDatum(row.form, FieldDatum(context, row.what));
    case MergeSource::Computation:
        return FormatMergeDatum(row.form, MergeComputation(row.what, context));
    case MergeSource::Figure: {
        const auto it = context.figures.find(row.record);
        return it == context.figures.end() ? std::string() : FormatMergeDatum(row.form, it->second);
    }
    }
    return {};
}

void WriteMergeRows(xbase::Table& wpTable, const std::vector<MergeRow>& rows, const MergeContext& context,
                    const MergeStatus& status)
{
    for (const MergeRow& row : rows)
        if (MergeConditionHolds(row.condition, context))
            WriteMergeVariable(wpTable, row.record, MergeRowValue(row, context), status);
}

} // namespace core
