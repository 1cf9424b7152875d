#pragma once
#include <array>
#include <string>
#include <string_view>

namespace core {

// Positions (from 1) of the company's advanced option string, COMPANY.DEF_PPP2.
enum class AdvancedOption : int {
    OptDocsInProgramFolder = 1,
    OptCanadianFeatures = 2,
    OptShowTasksAtStartup = 3,
    OptLocalHelp = 4,
    OptCrystalDelinquency = 5,
    OptWordProcessor = 6,
    OptInvestorCheckFormat = 7,
    OptHistoryVersion = 8,
    OptAchFormat = 9,
    OptZeroPaymentChecks = 10,
    OptNetOfServicingFee = 11,
    OptTotalInvestedOnChecks = 12,
    Opt365DayInterest = 13,
    OptCouponLayout = 14,
    OptYtdInterestOnChecks = 15,
    OptIncrementalOnLoanAmount = 16,
    OptFeesFirst = 17,
    OptCustomCheckFormat = 18,
    OptBorrowerCustomFields = 19,
    OptCaliforniaFeatures = 20,
    OptZeroRateLoans = 21,
    OptEscrowCheckFormat = 22,
    OptBorrowerCollectionFee = 23,
    OptExpandedWebFields = 24,
    OptThirdPartyServicer = 25,
    OptAlwaysShowAdjustment = 26,
    OptExcludeBlankToZzz = 27,
    OptAdjustableNoteUtility = 28,
    OptInventoryModule = 29,
    OptServicingFeeOnLoanAmount = 30,
};

// What the "Advanced" page of Setup shows for one position. pickList holds the texts offered when
// the box takes the focus (the first character of the chosen one is the value); empty when the
// box has none. Texts are Windows-1252 and exact; "\r" is a line break in a hint.
struct AdvancedOptionInfo {
    int position;
    const char* name;
    const char* label;
    std::array<const char*, 7> pickList;  // unused entries are nullptr
    const char* hint;                     // nullptr when the box has no hint
};

// One closing-cost fee position of the APR flags: its caption on the "A.P.R. Fees" page (nullptr
// for positions 32 to 41, which only a loan's own copy LOAN.PPP_3 holds) and the LOAN.DBF fee field.
struct AprFeeInfo {
    int position;
    const char* caption;
    const char* loanField;
};

// The company's two option strings, as the data module keeps them: the advanced options
// (COMPANY.DEF_PPP2) and the APR fee flags (COMPANY.DEF_PPP), each right-padded with blanks and
// cut to 40 characters. A position holds one letter; a blank is off. Readers compare the letter
// each of them tests (OptFeesFirst() == 'Y', OptInventoryModule() == 'L').
class OptionStrings {
public:
    static constexpr int Length = 40;
    static constexpr int AdvancedPositions = 30;  // edited on Setup's "Advanced" page
    static constexpr int AprFeePositions = 31;    // edited on Setup's "A.P.R. Fees" page
    static constexpr int LoanAprFeePositions = 41;

    OptionStrings() : OptionStrings({}, {}) {}
    OptionStrings(std::string_view defPpp2, std::string_view defPpp);

    // Re-read both strings (Setup has closed).
    void assign(std::string_view defPpp2, std::string_view defPpp);

    // TData.AdvancedOptions and TData.AprFeeFlags: exactly 40 characters each.
    const std::string& advancedOptions() const { return advanced_; }
    const std::string& aprFeeFlags() const { return aprFees_; }

    // The letter at a position (1 to 40); a blank for any other position.
    char advanced(int position) const;
    char advanced(AdvancedOption o) const { return advanced(static_cast<int>(o)); }
    bool is(AdvancedOption o, char letter) const { return advanced(o) == letter; }
    // Whether closing-cost fee n (1 to 40) counts as a finance charge: its flag is "Y".
    bool aprFeeInApr(int position) const;

    char OptDocsInProgramFolder() const { return advanced(AdvancedOption::OptDocsInProgramFolder); }
    char OptCanadianFeatures() const { return advanced(AdvancedOption::OptCanadianFeatures); }
    char OptShowTasksAtStartup() const { return advanced(AdvancedOption::OptShowTasksAtStartup); }
    char OptLocalHelp() const { return advanced(AdvancedOption::OptLocalHelp); }
    char OptCrystalDelinquency() const { return advanced(AdvancedOption::OptCrystalDelinquency); }
    char OptWordProcessor() const { return advanced(AdvancedOption::OptWordProcessor); }
    char OptInvestorCheckFormat() const { return advanced(AdvancedOption::OptInvestorCheckFormat); }
    char OptHistoryVersion() const { return advanced(AdvancedOption::OptHistoryVersion); }
    char OptAchFormat() const { return advanced(AdvancedOption::OptAchFormat); }
    char OptZeroPaymentChecks() const { return advanced(AdvancedOption::OptZeroPaymentChecks); }
    char OptNetOfServicingFee() const { return advanced(AdvancedOption::OptNetOfServicingFee); }
    char OptTotalInvestedOnChecks() const { return advanced(AdvancedOption::OptTotalInvestedOnChecks); }
    char Opt365DayInterest() const { return advanced(AdvancedOption::Opt365DayInterest); }
    char OptCouponLayout() const { return advanced(AdvancedOption::OptCouponLayout); }
    char OptYtdInterestOnChecks() const { return advanced(AdvancedOption::OptYtdInterestOnChecks); }
    char OptIncrementalOnLoanAmount() const { return advanced(AdvancedOption::OptIncrementalOnLoanAmount); }
    char OptFeesFirst() const { return advanced(AdvancedOption::OptFeesFirst); }
    char OptCustomCheckFormat() const { return advanced(AdvancedOption::OptCustomCheckFormat); }
    char OptBorrowerCustomFields() const { return advanced(AdvancedOption::OptBorrowerCustomFields); }
    char OptCaliforniaFeatures() const { return advanced(AdvancedOption::OptCaliforniaFeatures); }
    char OptZeroRateLoans() const { return advanced(AdvancedOption::OptZeroRateLoans); }
    char OptEscrowCheckFormat() const { return advanced(AdvancedOption::OptEscrowCheckFormat); }
    char OptBorrowerCollectionFee() const { return advanced(AdvancedOption::OptBorrowerCollectionFee); }
    char OptExpandedWebFields() const { return advanced(AdvancedOption::OptExpandedWebFields); }
    char OptThirdPartyServicer() const { return advanced(AdvancedOption::OptThirdPartyServicer); }
    char OptAlwaysShowAdjustment() const { return advanced(AdvancedOption::OptAlwaysShowAdjustment); }
    char OptExcludeBlankToZzz() const { return advanced(AdvancedOption::OptExcludeBlankToZzz); }
    char OptAdjustableNoteUtility() const { return advanced(AdvancedOption::OptAdjustableNoteUtility); }
    char OptInventoryModule() const { return advanced(AdvancedOption::OptInventoryModule); }
    char OptServicingFeeOnLoanAmount() const { return advanced(AdvancedOption::OptServicingFeeOnLoanAmount); }

    // text followed by blanks and cut to 40 characters, the form both strings are kept in.
    static std::string padded(std::string_view text);

    // The position tables: advancedOptionInfo(1..30), aprFeeInfo(1..41); nullptr for any other.
    static const AdvancedOptionInfo* advancedOptionInfo(int position);
    static const AprFeeInfo* aprFeeInfo(int position);

private:
    std::string advanced_;
    std::string aprFees_;
};

} // namespace core
