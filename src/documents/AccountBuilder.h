#pragma once
// The account builder: the merge-variable numbering read back into the borrower, loan, property,
// notes, encumbrance, investor, share and commercial rows of one account. The account import
// fills the table from an account file first, the Calyx Point import from its own file; both
// then build through here. The record -> field maps are data; the rules that rebuild what the
// numbering holds only in combined or document form are named steps.
#include <string>
#include <string_view>
#include <vector>

namespace xbase {
class Table;
}

namespace documents {

// How a value reaches its field.
enum class MergeSetter {
    Value,    // by the field's type (SetFieldFromMergeValue)
    Boolean,  // a logical field (SetBooleanFromMergeValue)
    Flag,     // a letter when the value is a mark (SetFieldIfMergeFlag)
};

struct MergeFieldRead {
    int record;
    const char* field;
    MergeSetter setter = MergeSetter::Value;
    char letter = 0;  // Flag: the letter the field takes
};

// One closing-cost item of the loan: its amount lies in `first` when paid to the broker (PPP_1
// position "Y"), in `second` otherwise; position 0: `first` always, no position.
struct FeePairRead {
    const char* field;
    int first;
    int second;
    int position;
};

// The maps, one per target table, in the order the builder runs them.
const std::vector<MergeFieldRead>& BorrowerReads();
const std::vector<MergeFieldRead>& LoanReads();        // before the lien position and the fees
const std::vector<FeePairRead>& FeePairReads();
const std::vector<MergeFieldRead>& LoanSecondReads();  // after the fees
const std::vector<MergeFieldRead>& PropertyReads();
const std::vector<MergeFieldRead>& InvestorReads();
const std::vector<MergeFieldRead>& ShareReads();
const std::vector<MergeFieldRead>& CommercialReads();

// ---- the setters on one value ------------------------------------------------------------
// By the field's type: numbers through vem32::ParseMoneyText, dates through
// vem32::ParseMonthNameDate (no date empties the field), other fields the text; a value the
// field cannot take empties it. debug: the message of the "debug.txtXX" switch per value.
void SetFieldFromMergeValue(xbase::Table& target, std::string_view field, const std::string& value, int record = 0,
                            bool debug = false);
// True for "True" and for the writers' mark "XX", false otherwise.
void SetBooleanFromMergeValue(xbase::Table& target, std::string_view field, const std::string& value);
// The letter when the value starts with an "X" (either case); otherwise the field is untouched.
void SetFieldIfMergeFlag(xbase::Table& target, std::string_view field, const std::string& value, char letter);

// ---- the named rules ---------------------------------------------------------------------
struct CityLine {
    std::string city, state, zip;
};
// "City, ST  ZIP" (the writers' line): the city before the first comma, the two letters two
// places after it, the zip after the last blank. Without a comma the text is the city alone.
CityLine SplitCityLine(std::string_view line);
// "First", "Second", "Third" (any case) 1 to 3, a number its value, anything else 1.
int LienPositionOf(std::string_view text);
// The legal description from its document lines: a full 65-character line runs on into the
// next, a shorter one lost its closing blank to the table and gets it back.
std::string JoinLegalPieces(const std::vector<std::string>& pieces);
// Record 254 holds the appraiser's street, ", " and the city of record 490: the street alone.
std::string AppraiserStreetOf(std::string_view line, std::string_view city);
// Record 667 "80 % of loan amount" / "80 % of the unpaid loan balance": the percentage and
// whether it is of the unpaid balance.
struct PenaltyBasis {
    double percent = 0;
    bool unpaidBalance = false;
};
PenaltyBasis PenaltyBasisOf(std::string_view text);

// ---- the build ---------------------------------------------------------------------------
// What the build is given besides the values: values[i] is record i + 1 (fewer values read as
// empty records).
struct AccountBuild {
    std::string account;
    bool newAccount = true;
    bool importLoanDetail = true;
    bool debug = false;  // "debug.txtXX" in the data folder
};

// Whether the account may be written: true for a new account (newAccount set), else the answer
// to account + " exist, do you want to overwrite?" (newAccount cleared).
bool ConfirmTargetAccount(const std::string& account, bool& newAccount);

// Writes the account from the values into the data module's tables (acquired and released
// here). A failure while writing a row is raised after the tables have been released.
void BuildAccountFromMergeValues(const std::vector<std::string>& values, const AccountBuild& build);

// The values of the data module's WPTABLE.DBF, first record to last.
std::vector<std::string> ReadMergeTableValues();

// Whether the switch file "debug.txtXX" lies in the folder.
bool BuilderDebugSwitch(const std::string& folder);

} // namespace documents
