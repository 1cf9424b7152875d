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
    bool foreign() const;           // CountryOf(state, zip) is not the United States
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

// What keeps one payee from being filed: the payee's number (account, investor or vendor
// number) and name as stored, the field of the B record and why.
struct PayeeProblem {
    std::string number, name, field, why;
    // "1004 Doe Jane: payee mailing address (368-407) is blank"
    std::string text() const;
    // "payee mailing address (368-407) is blank"
    std::string fieldText() const;
};

// Raised by WriteFilingFile when payees cannot be filed: every problem of the run, in file order.
class FilingRefused : public FilingError {
public:
    explicit FilingRefused(std::vector<PayeeProblem> problems);
    const std::vector<PayeeProblem>& problems() const { return problems_; }

private:
    std::vector<PayeeProblem> problems_;
};

// The message that lists every payee that cannot be filed.
std::string RefusalMessage(const std::vector<PayeeProblem>& problems);

// ---- values of the fields

// Digits only: "(916) 555-0100" gives "9165550100".
std::string Digits(const std::string& text);
// Printable ASCII: Windows-1252 letters lose their accents ("\xC6" gives "AE"), typographic
// quotes and dashes become their plain forms, control characters blanks, and characters without
// an ASCII form are dropped.
std::string AsciiText(const std::string& text);
// A payee name line as the file takes it: ASCII, then only letters, digits, blanks, "&" and "-",
// blanks run together and trimmed: "\xA1Viva! Foods Inc" gives "Viva Foods Inc".
std::string NameLineText(const std::string& text);

// Where a payee's address lies. The tables hold no country: a Canadian province or territory
// code, or a ZIP in the Canadian pattern A9A 9A9, is Canada; a US state, DC, a territory or an
// armed forces code (AA, AE, AP), or a blank state, is the United States; any other state is
// unknown and cannot be filed.
enum class AddressCountry { UnitedStates, Canada, Unknown };
AddressCountry CountryOf(const std::string& state, const std::string& zip);
// "CANADA" for Canada, else "".
std::string CountryName(AddressCountry c);
bool CanadianPostalCode(const std::string& zip);
// City, province or state, postal code and country of a foreign payee in one text of at most 51
// characters (B 448-498); a long city is shortened so that the rest stays whole.
std::string ForeignCityLine(const std::string& city, const std::string& province, const std::string& postal,
                            const std::string& country);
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
// A Canadian social insurance number as stored: 999-999-999 (or with blanks).
bool CanadianSin(const std::string& stored);
// An SSN, ITIN (NNN-NN-NNNN) or EIN (NN-NNNNNNN) in its stored pattern and ranges.
bool ValidUsTin(const std::string& stored);
// The TIN the file gets: its nine digits, or "" when it is no US TIN (blank, not nine digits,
// a Canadian SIN, or for a foreign payee anything but a valid SSN, ITIN or EIN). "" is written
// blank with a blank TIN type, and shown "MISSING".
std::string FiledTin(const std::string& stored, bool foreign);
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
// What keeps a payee from being filed, every problem: a blank first name line or mailing address;
// for a US address a blank city, state or ZIP, or a ZIP of other than 5 or 9 digits; for a foreign
// one a blank city; a state that is neither a US state nor a Canadian province; an amount below
// zero or too large for its field.
std::vector<PayeeProblem> CheckPayee(const Payee& p);
// The B record of a payee that CheckPayee passes (else FilingError with its first problem). A
// foreign payee gets 287 "1", the free form in 448-498 and no combined federal/state code.
std::string BRecord(const FilingForm& form, const FilingRun& run, const Payee& p, bool combined, int sequence);
std::string CRecord(const FilingTotals& t, int sequence);
std::string KRecord(const FilingTotals& t, int sequence);
std::string FRecord(int sequence);
// Raises FilingError naming the record and field when a record does not hold to its layout.
void CheckRecord(const std::string& record, const FilingForm& form);

// Writes the file at `path` through a temporary file beside it that is renamed into place when
// complete; T and A are completed at the end, so their count and flag agree with the B records
// written. Every payee is checked; when any cannot be filed the walk still runs to its end and
// FilingRefused lists them all. A failure raises FilingError and leaves no file under the name
// (an older one stays) and no temporary file.
FilingTotals WriteFilingFile(const std::string& path, const FilingCompany& c, const FilingForm& form,
                             const FilingRun& run, const PayeeWalk& walk);

} // namespace tax
