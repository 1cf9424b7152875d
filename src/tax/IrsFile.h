#pragma once
// The information-return file for the IRS's electronic filing (FIRE): fixed records of 748
// characters and CR LF, one T, one A, a B per reported payee, C, the K of combined federal/state
// filing, F. Every record is checked against its layout table before it is written. Shared by
// the 1099-INT, the 1098 and the vendor return; the forms differ by a FilingForm and their payees.
#include "base/Currency.h"

#include <array>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tax {

inline constexpr int kRecordLength = 748;  // then CR LF: 750 bytes a record
inline constexpr int kAmounts = 18;        // payment amounts 1-9, A-H, J

// The company and the filing settings, as read from COMPANY.DBF (trailing blanks removed).
struct FilingCompany {
    std::string id, tcc, name, street, city, coState, oper, phone;
    std::string email;
    std::string vendorIndicator = "V";  // "V" bought software, "I" in-house
    std::string vendorName, vendorStreet, vendorCity, vendorState, vendorZip, vendorContact, vendorPhone;
    bool combinedFederalState = false;  // IRS_CFSF: the payer takes part in combined filing
};

// One field of a record layout: 1-based start, length, and its kind: 'L' literal, 'B' blanks,
// 'A' text (left-justified), 'N' digits (zero-filled), 'D' digits left-justified or blanks,
// 'Y' a date YYYYMMDD or blanks, 'C' a code (text).
struct FieldSpec {
    int start, length;
    char kind;
    const char* name;
};

// What differs between the forms.
struct FilingForm {
    std::string typeOfReturn;  // A 26-27: "6 " for the 1099-INT
    std::string amountCodes;   // A 28-45: "123456"
    bool stateCodes = false;   // whether B 747-748 and K records are written at all
    std::vector<FieldSpec> bTail;  // B 544-748
};
FilingForm Form1099Int();

// A text of the form's own part of the B record (544-748): its start, length and value.
struct TailField {
    int start, length;
    std::string value;
};

// One reported payee, its columns as the payee table holds them.
struct Payee {
    std::string nameControlSource;  // the field the name control is taken from
    std::string tin;                // as stored: "123-45-6789"
    std::string account, name1, name2, street, city, state, zip;
    std::array<base::Currency, kAmounts> amounts{};
    std::vector<TailField> tail;    // written as text fields; the rest of 544-748 stays blank
};

// The run: the tax year (4 digits), the prior-year flag of the filing options dialog.
struct FilingRun {
    std::string taxYear;
    bool priorYear = false;
};

// Calls `put` once for each payee to report, in file order; may step a progress bar.
using PayeeWalk = std::function<void(const std::function<void(const Payee&)>& put)>;

struct FilingTotals {
    int payees = 0;
    std::array<long long, kAmounts> totals{};  // cents
    int statePayees = 0;                       // B records with code "06"
    std::array<long long, kAmounts> stateTotals{};
};

// Raised when a record does not fit its layout or the file cannot be written; the text says why.
class FilingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// ---- values of the fields

// Digits only: "(916) 555-0100" gives "9165550100".
std::string Digits(const std::string& text);
// Printable ASCII: Windows-1252 letters lose their accents, other characters become blanks.
std::string AsciiText(const std::string& text);
// State and ZIP from COMPANY.CO_STATE: characters 1-2, then the rest trimmed.
std::string CompanyState(const std::string& coState);
std::string CompanyZip(const std::string& coState);  // digits only
// Upper-cased, all but letters, digits, "-" and "&" removed, first four.
std::string NameControl(const std::string& source);
// "1" for "NN-NNNNNNN", "2" for "NNN-NN-NNNN", else blank.
std::string TinType(const std::string& stored);
// The 9 digits of a TIN once "-" and blanks are removed, or "" when it is not 9 digits.
std::string TinDigits(const std::string& stored);
bool ValidTin(const std::string& stored);
// Whole cents, rounded to the nearest cent (halves away from zero).
long long Cents(base::Currency amount);

// ---- checks before a run

// The messages that refuse the run (empty: the run may go on). `idEmptyMessage` is the form's
// text for an empty tax ID.
std::vector<std::string> CheckFilingCompany(const FilingCompany& c,
                                            const std::string& idEmptyMessage = "Please fill-in your Tax ID #");
// The message that refuses a TCC (after the filing options dialog), or "".
std::string CheckFilingTcc(const std::string& tcc);
// Whether a tax year is 4 digits.
bool ValidTaxYear(const std::string& year);

// ---- the records and the file

std::string TRecord(const FilingCompany& c, const FilingRun& run, int payees);
std::string ARecord(const FilingCompany& c, const FilingForm& form, const FilingRun& run, bool combined);
std::string BRecord(const FilingForm& form, const FilingRun& run, const Payee& p, bool combined, int sequence);
std::string CRecord(const FilingTotals& t, int sequence);
std::string KRecord(const FilingTotals& t, int sequence);
std::string FRecord(int sequence);
// Raises FilingError naming the record and field when a record does not hold to its layout.
void CheckRecord(const std::string& record, const FilingForm& form);

// Writes the file at `path` through a temporary file beside it that is renamed into place when
// complete; T and A are completed at the end, so their count and flag agree with the B records
// written. A failure raises FilingError and leaves no file under the name (an older one stays).
FilingTotals WriteFilingFile(const std::string& path, const FilingCompany& c, const FilingForm& form,
                             const FilingRun& run, const PayeeWalk& walk);

} // namespace tax
