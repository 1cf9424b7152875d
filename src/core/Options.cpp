#include "core/Options.h"

namespace core {
namespace {

const AdvancedOptionInfo kAdvanced[OptionStrings::AdvancedPositions] = {
    {1, "OptDocsInProgramFolder", "Doc Prep in Quorvane folder", {}, "<Y>es to ue Quorvane folder for Doc Prep\r(must set data source - see FAQs)"},
    {2, "OptCanadianFeatures", "Include Canadian Features", {}, "<Y>es to enable T5, Candian Amortization, etc."},
    {3, "OptShowTasksAtStartup", "Show Tasks at startup", {}, "<Y>es to view user's tasks at startup"},
    {4, "OptLocalHelp", "Use Local Help File ", {"N to use internet version", "Y to use local copy"}, "\"Y\" if not connected to the internet for help"},
    {5, "OptCrystalDelinquency", "Crystal delinquency reports", {}, "<Y>es for Crystal delinquency reports (vs. text files)"},
    {6, "OptWordProcessor", "Word Processor", {" blank for Word Perfect 5.1", "6 for Word Perfect 6.x", "W for Word Perfect For Windows", "D for MS WorD 6.0 and 95", "7 for MS Word 97 Vers SR-1", "R for MS WoRd 2000"}, nullptr},
    {7, "OptInvestorCheckFormat", "Investor Check Format", {" blank for TSL Full Page", "S for  Short Generic", "O for  Old Format", "B for  Bottom Stub", "L for  Laser Stub, Check, Stub", "C for  Laser Check, Stub, Stub", "2 Laser 2 Stubs & Check"}, nullptr},
    {8, "OptHistoryVersion", "History Version", {}, "<Y>es to change background color"},
    {9, "OptAchFormat", "ACH Settings", {" Standard Format", "1 for 1 Day in Date Range", "O for Old Formatting", "2 for New specs"}, "NACHA export formatting (see pulldown)"},
    {10, "OptZeroPaymentChecks", "Z for Zero Payment checks", {}, nullptr},
    {11, "OptNetOfServicingFee", "F for No Fees on checks", {}, "Show net interest less servicing fee"},
    {12, "OptTotalInvestedOnChecks", "I for Total Invested on checks", {}, nullptr},
    {13, "Opt365DayInterest", "5 for 365 Day Demands", {}, "5 for 365 day interest calcs on Demands, Odd Days Interest"},
    {14, "OptCouponLayout", "Coupon Settings", {"B for Blank Paper Coupon", "P for Pre-printed Coupons", "C for Custom blank paper", "F for Full Page Version"}, "_ Blank for regular, <F>ull page"},
    {15, "OptYtdInterestOnChecks", "Y For YTD Int. On Checks, G=Gross", {}, nullptr},
    {16, "OptIncrementalOnLoanAmount", "Incremental on Loan Amount", {}, "<Y>es to calculate interest on full loan amount vs. incrementally funded amount.\r<U> for seperate rate on un-advanced"},
    {17, "OptFeesFirst", "Fees First on Posting", {}, "<Y>es to collect fees before interest, etc."},
    {18, "OptCustomCheckFormat", "C Use Add-On Custom Check Format", {}, "For servicing companies"},
    {19, "OptBorrowerCustomFields", "Custom Fields", {}, "<Y> to show borrower custom fields"},
    {20, "OptCaliforniaFeatures", "Include California Features", {}, "<Y>es to enable California DRE reports and options"},
    {21, "OptZeroRateLoans", "Zero % Loans", {}, "<Y> to allow (no nag message) interest free loans"},
    {22, "OptEscrowCheckFormat", "Escrow Check Format", {"S for Standard", "L for SLaser Check", "O for Old Format", "6 for 6 1/2 Inch", "1 for Custom # 1", "C for Laser Check, Stub, Stub", "2 for Laser 2 Stubs & Check"}, nullptr},
    {23, "OptBorrowerCollectionFee", "B for Borrower Collection Fee", {}, "<Y>es to turn on Borrower Collection Fee field"},
    {24, "OptExpandedWebFields", "Expanded Webqv Fields", {}, "<Y>es or <2> to expand (requires updated web modules)"},
    {25, "OptThirdPartyServicer", "Servicing Company", {}, "<Y>es if you if you do 3rd party servicier / doc prep"},
    {26, "OptAlwaysShowAdjustment", "Always show adjustment date", {}, "<Y>es. Otherwise adjustment date and margin only shows on adjustable loans"},
    {27, "OptExcludeBlankToZzz", "Single Account Reports", {"N to include blank to ZZZ on report ranges", "Y to exclude blank to ZZZ on report ranges"}, "Don't show ZZZ on some report selections"},
    {28, "OptAdjustableNoteUtility", "Include Prime Plus Utility", {}, "<Y>es to show Adjustable Note Utility"},
    {29, "OptInventoryModule", "Include Inventory Utility", {" ", "L for Inventory Module"}, nullptr},
    {30, "OptServicingFeeOnLoanAmount", "Compute Serv Fees off Loan Amt", {}, "<Y>es to comput servicing fee or differntial off loan amount, not remaining balance"},
};

// Positions 32 to 41 have no box on Setup's page; only a loan's own flags reach them.
const AprFeeInfo kAprFees[OptionStrings::LoanAprFeePositions] = {
    {1, "Broker's Points", "TOTPOINTS"},
    {2, "Appraisal", "APP_FEE"},
    {3, "Settlement / Escrow Fee", "ESCROW"},
    {4, "Title Insurance", "TITLE"},
    {5, "Notary Fee", "NOTORY"},
    {6, "Recording Fee", "RECORDING"},
    {7, "Credit Report", "CR_REPORT"},
    {8, "Processing Fee", "PROC_FEE"},
    {9, "Document Preparation", "DOC_PREP"},
    {10, "Odd Days Interest", "ODD_DAYS"},
    {11, "Other Paid In Advance", "OTHER_FEES"},
    {12, "VA Funding Fee", "VA_FUNDING"},
    {13, "Hazard Insurance Premium", "HAZARD_INS"},
    {14, "Mortgage Insurance Premium", "CREDIT_INS"},
    {15, "Tax Service Fee", "TAX_SERV"},
    {16, "County Property Taxes", "PROP_TAXES"},
    {17, "Beneficiary Statement", "BENE_STAT"},
    {18, "Reconveyance", "RECON"},
    {19, "Other Settlement Fees", "OTHER_OUT"},
    {20, "Lenders Loan Origination", "LENDORIG"},
    {21, "Lenders Discount Fee", "LENDDISC"},
    {22, "Lender's Inspection", "LENDINSP"},
    {23, "Underwriting Fee", "UNDERWRITE"},
    {24, "Wire Transfer", "WIREFEE"},
    {25, "Hazard Insurance Reserve", "HAZ_RESERV"},
    {26, "Mortgage Insurance Res.", "MOR_RESERV"},
    {27, "Property Tax Reserve", "PRO_RESERV"},
    {28, "Other Reserves", "OTHER_RES"},
    {29, "Other Title Fees", "OTHER_TIT"},
    {30, "City/County Tax/Stamps", "CITY_TAX"},
    {31, "Pest Inspection", "PEST_INSP"},
    {32, nullptr, "OTHER_FEE2"},
    {33, nullptr, "OTHER_FEE3"},
    {34, nullptr, "OTHER_FEE4"},
    {35, nullptr, "OTHER_FEE5"},
    {36, nullptr, "PIA_OTH1"},
    {37, nullptr, "PIA_OTH2"},
    {38, nullptr, "PIA_OTH3"},
    {39, nullptr, "OTHER_TI2"},
    {40, nullptr, "OTHER_TI3"},
    {41, nullptr, "OTHER_TI4"},
};

} // namespace

OptionStrings::OptionStrings(std::string_view defPpp2, std::string_view defPpp) { assign(defPpp2, defPpp); }

void OptionStrings::assign(std::string_view defPpp2, std::string_view defPpp) {
    advanced_ = padded(defPpp2);
    aprFees_ = padded(defPpp);
}

std::string OptionStrings::padded(std::string_view text) {
    std::string s(text.substr(0, Length));
    s.resize(Length, ' ');
    return s;
}

char OptionStrings::advanced(int position) const {
    if (position < 1 || position > Length) return ' ';
    return advanced_[static_cast<std::size_t>(position - 1)];
}

bool OptionStrings::aprFeeInApr(int position) const {
    if (position < 1 || position > Length) return false;
    return aprFees_[static_cast<std::size_t>(position - 1)] == 'Y';
}

const AdvancedOptionInfo* OptionStrings::advancedOptionInfo(int position) {
    if (position < 1 || position > AdvancedPositions) return nullptr;
    return &kAdvanced[position - 1];
}

const AprFeeInfo* OptionStrings::aprFeeInfo(int position) {
    if (position < 1 || position > LoanAprFeePositions) return nullptr;
    return &kAprFees[position - 1];
}

} // namespace core
