/*
 * Builds the starting rows of a new loan account from fixed values and the company row's defaults.
 * CreateAccountRows drives the work, sending each table through CreateRow, which appends a row,
 * runs the matching fill function and posts, or cancels and shows the error. Rows already posted
 * stay when a later one fails, and the returned flags tell which were made. BorrowerExists and
 * TakeAutoAccountNumber are not called on that path, so testing and choosing the account number is
 * up to the caller beforehand.
 */
#include "records/NewAccount.h"

#include "core/AuditLog.h"
#include "core/DataMod.h"
#include "ui/Prompt.h"
#include "xbase/Table.h"

#include <exception>

namespace records {

namespace {

constexpr std::size_t kAccountWidth = 10;

// A company field into a field of the new row as it stands; blank stays blank.
void CopyField(xbase::Table& to, std::string_view toField, const xbase::Table& from, std::string_view fromField)
{
    // Without this a blank would be converted to 0 or false. Clearing also removes a default that
    // the new row may already hold in this field.
    if (from.isBlank(fromField)) {
        to.clearField(toField);
        return;
    }
    const int i = to.fieldIndex(toField);
    // The type of the receiving field picks the conversion, not that of the company field. All
    // numeric kinds, integers included, travel as floating point.
    switch (to.fields()[static_cast<std::size_t>(i)].type) {
    case xbase::FieldType::Numeric:
    case xbase::FieldType::Float:
    case xbase::FieldType::Integer:
        to.setFloat(toField, from.asFloat(fromField));
        break;
    case xbase::FieldType::Logical:
        to.setBoolean(toField, from.asBoolean(fromField));
        break;
    case xbase::FieldType::Date:
        to.setDate(toField, from.asDate(fromField));
        break;
    default:
        to.setString(toField, from.asString(fromField));
        break;
    }
}

// Inserts one row: fill, post. A failure cancels the insert and is shown; false then.
template <class Fill>
bool CreateRow(xbase::Table& table, std::string_view account, Fill fill)
{
    // A table that would not open has been named already.
    if (!table.isOpen())
        return false;
    // The fill function writes into the row that append has just opened, so it has to run between
    // append and post. An exception from any of the three steps takes the same way out.
    try {
        table.append();
        fill();
        table.post();
        return true;
    } catch (const std::exception& e) {
        // The append itself may have failed, so there is only something to cancel in Insert or
        // Edit state. An exception from the cancel is swallowed so that the message below still
        // reports the first error.
        try {
            if (table.state() == xbase::State::Insert || table.state() == xbase::State::Edit)
                table.cancel();
        } catch (const std::exception&) {
        }
        // The table is asked again whether it is open, since the failure may have closed it; its
        // path names it then.
        const std::string file = table.isOpen() ? table.fileName() : table.path();
        ui::prompt().error("The new account " + std::string(account) + " could not be written to " + file +
                           ":\n" + e.what());
        return false;
    }
}

} // namespace

std::string AccountKey(std::string_view account)
{
    // "1" becomes "1" and nine blanks, while a 12-character account loses its last two.
    std::string key(account.substr(0, kAccountWidth));
    key.resize(kAccountWidth, ' ');
    return key;
}

std::string MsgAccountExists(std::string_view account)
{
    return "Borrower/Loan " + std::string(account) + " Already Exists!";
}

std::optional<std::string> TakeAutoAccountNumber(xbase::Table& company)
{
    if (company.isBlank("LNCOUNTER"))
        return std::nullopt;
    const std::int64_t n = company.asInteger("LNCOUNTER");
    if (n < 1)
        return std::nullopt;
    // With LNCOUNTER at 1041 the row is posted with 1042 and "1041" is returned. The post comes
    // before the return, so if it throws no number is handed out. A number once taken is used up
    // even if no account is created with it.
    company.editRow();
    company.setInteger("LNCOUNTER", n + 1);
    company.post();
    return std::to_string(n);
}

bool BorrowerExists(xbase::Table& borrowers, std::string_view account)
{
    // Filter, tag and position are noted before the search changes them.
    const std::string filter = borrowers.filter();
    const std::string tag = borrowers.indexTag();
    const xbase::Bookmark here = borrowers.bookmark();
    bool found = false;
    try {
        // The filter goes first, as it could hide the very row that is looked for.
        borrowers.setFilter("");
        borrowers.setIndexTag("ACCOUNT");
        found = borrowers.findKey(AccountKey(account));
    } catch (...) {
        // On an error the filter and tag are put back, but not the row, and the exception goes on
        // to the caller.
        borrowers.setFilter(filter);
        borrowers.setIndexTag(tag);
        throw;
    }
    borrowers.setFilter(filter);
    borrowers.setIndexTag(tag);
    // The row is restored last, because changing filter or tag can move the cursor. An invalid
    // bookmark leaves nothing to return to.
    if (here.valid())
        borrowers.gotoBookmark(here);
    return found;
}

void FillNewBorrower(xbase::Table& borrower, std::string_view account)
{
    borrower.setString("ACCOUNT", account);
    // The loan window puts the present address here when it sees "SAME".
    borrower.setString("PROP_STRET", "SAME");
}

void FillNewLoan(xbase::Table& loan, const xbase::Table& company, std::string_view account, base::Date today)
{
    loan.setString("ACCOUNT", account);
    loan.setString("P_OR_R", "N");
    loan.setString("AGT_PRIN", "A");
    loan.setString("LOAN_STAT", "C");
    // CheckLoanEntries does not count status "I" as servicing, so a fresh loan draws no warnings
    // about its missing dates or zero balance.
    loan.setString("PIPESTAT", "I");
    loan.setString("TYPE_LOAN", "I");
    loan.setString("ADJUSTABLE", "F");
    const std::int64_t lateDays = company.asInteger("DEF_LATEDA");
    // A company value of 0 or less gives 10 days.
    loan.setInteger("GRACE_DAYS", lateDays > 0 ? lateDays : 10);
    loan.setBoolean("EXNOTE", false);
    const bool noPenalty = company.asBoolean("DEF_NO_PPP");
    loan.setBoolean("PPP_USED", !noPenalty);
    // Fee boxes 8 (processing fee) and 10 (odd-days interest) start as paid to the broker.
    loan.setString("PPP_1", "       Y Y ");
    loan.setBoolean("REPORT", true);
    CopyField(loan, "RATE", company, "DEF_RATE");
    CopyField(loan, "TERM", company, "DEF_TERM");
    CopyField(loan, "LATE_PRC", company, "DEF_LATE");
    CopyField(loan, "DOC_PREP", company, "DEF_DOCS");
    CopyField(loan, "APP_FEE", company, "DEF_APPR");
    CopyField(loan, "ESCROW", company, "DEF_ESCROW");
    CopyField(loan, "NOTORY", company, "DEF_NOTORY");
    CopyField(loan, "RECORDING", company, "DEF_RECORD");
    CopyField(loan, "TAX_SERV", company, "DEF_TAXSRV");
    CopyField(loan, "CR_REPORT", company, "DEF_CRRPT");
    loan.setDate("DATE_REC", today);
    loan.setInteger("POSITION", 1);
    loan.setString("PER_PERIOD", "Monthly");
    // PPP_MO, PPP_BAL and PPP_UNPBAL are set only for a loan with a penalty. A blank company field
    // gives 6 months and 80 percent, the figures RepairPrepaymentPenalty also uses, whereas a
    // stored 0 is copied as 0.
    if (!noPenalty) {
        if (company.isBlank("DEF_PPP_MO"))
            loan.setInteger("PPP_MO", 6);
        else
            CopyField(loan, "PPP_MO", company, "DEF_PPP_MO");
        if (company.isBlank("DEF_PPP_BA"))
            loan.setInteger("PPP_BAL", 80);
        else
            CopyField(loan, "PPP_BAL", company, "DEF_PPP_BA");
        // The company flag is the negative of the loan field: DEF_NO_UNP true gives false here,
        // and blank gives true.
        loan.setBoolean("PPP_UNPBAL", company.isBlank("DEF_NO_UNP") ? true : !company.asBoolean("DEF_NO_UNP"));
    }
    for (const char* f : {"MO_IMP_HZ", "MO_IMP_MI", "MO_IMP_FL", "MO_IMP_OT", "MO_IMP_TX"})
        loan.setInteger(f, 1);
    loan.setString("OTHER_RESD", "Prepaid Interest");
}

void FillNewProperty(xbase::Table& property, const xbase::Table& company, std::string_view account)
{
    property.setString("ACCOUNT", account);
    property.setBoolean("OWNER_OCC", true);
    // A blank company field clears its counterpart here, so the property starts without that
    // entry.
    CopyField(property, "APPRAISER", company, "DEF_APP_CO");
    CopyField(property, "ESCROW_CO", company, "DEF_ESC_CO");
    CopyField(property, "TITLE_CO", company, "DEF_TRUSTE");
    property.setString("TAX_SOURCE", "TAX NOTICE");
    CopyField(property, "REP", company, "DEF_REP");
    CopyField(property, "REP_NUM", company, "DEF_REP_N");
}

void FillNewShare(xbase::Table& share, const xbase::Table& company, std::string_view account, base::Date today)
{
    CopyField(share, "INV_NUM", company, "DEF_INV");
    share.setString("ACCOUNT", account);
    share.setInteger("AMT_INVEST", 0);
    CopyField(share, "INV_LATE", company, "GET_LATE");
    CopyField(share, "INV_PPP", company, "GET_PPP");
    CopyField(share, "SRVC_FEE", company, "DEF_SERV");
    // Anything but "$", blank included, becomes "%".
    share.setString("SRVC_D_P", company.asString("DEF_D_P") == "$" ? "$" : "%");
    // A fraction: the default investor holds the whole loan.
    share.setInteger("PRCT_SHARE", 1);
    CopyField(share, "SRVC_MIN", company, "MIN_SERV");
    share.setInteger("DAYS_IN", 0);
    share.setDate("DATE_IN", today);
}

NewAccountRows CreateAccountRows(TData& data, std::string_view account, base::Date today)
{
    NewAccountRows made;
    // The fill functions read their defaults through this reference, so the company table must
    // stay on its row until the last one has run.
    const xbase::Table& company = data.tblCompany;

    made.borrower = CreateRow(data.tblBorrowers, account, [&] { FillNewBorrower(data.tblBorrowers, account); });
    if (!made.borrower)
        return made;
    try {
        // The borrower row is already posted by now, so a failed audit row is only shown and the
        // remaining rows are still created.
        core::WriteAuditLog(data, account, "ADD", "ADDED NEW BORROWER", today);
    } catch (const std::exception& e) {
        ui::prompt().error("The audit row of the new account " + std::string(account) + " could not be written:\n" +
                           e.what());
    }
    {
        // The braces end each HeldTable before the next table's turn.
        HeldTable loans(data, data.tblLoans);
        made.loan = CreateRow(data.tblLoans, account, [&] { FillNewLoan(data.tblLoans, company, account, today); });
    }
    {
        HeldTable properties(data, data.tblProperties);
        made.property = CreateRow(data.tblProperties, account,
                                  [&] { FillNewProperty(data.tblProperties, company, account); });
    }
    // Without a default investor made.share stays false, just as it does after a failure, so the
    // flag alone does not tell the two apart.
    if (!company.asString("DEF_INV").empty()) {
        HeldTable shares(data, data.tblShare);
        made.share = CreateRow(data.tblShare, account, [&] { FillNewShare(data.tblShare, company, account, today); });
    }
    return made;
}

} // namespace records
