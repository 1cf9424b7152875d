/*
 * Prints the entries marked TO_PRINT as checks and records the result. PrintTrustChecks copies
 * them with the bank's fields and note text into TEMPCHKE.DBF, numbers them there and closes the
 * table for the print hook. Only when that hook returns true are numbers, dates and cleared marks
 * carried back to the register, and the last number to the bank row. REC_NUM in the work row ties
 * the two tables together between these steps.
 */
#include "trust/TrustChecks.h"

#include "core/DataFolder.h"
#include "core/DataMod.h"
#include "core/RecordCopy.h"
#include "core/ReportRunner.h"
#include "core/WorkTables.h"
#include "records/Notes.h"
#include "trust/Register.h"
#include "xbase/Table.h"
#include "xbase/Transaction.h"

#include <stdexcept>

namespace trust {

namespace {

// Counted in characters, not bytes: 500 two-byte letters make 1000 bytes.
constexpr std::size_t kCommentWidth = 500;

// The first n characters of UTF-8 text, never cutting a character in two.
std::string FirstCharacters(const std::string& text, std::size_t n)
{
    std::size_t i = 0, count = 0;
    while (i < text.size() && count < n) {
        ++i;
        // Bytes of the form 10xxxxxx continue a character and are taken along with its first byte.
        // For "é" (C3 A9) and n = 1, C3 is counted and A9 follows it, giving two bytes.
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
        ++count;
    }
    return text.substr(0, i);
}

// The register view's filter and position, put back however the run ends.
class ViewRestore {
public:
    explicit ViewRestore(xbase::Table& t) : t_(t), filter_(t.filter()), mark_(t.bookmark()) {}
    // The open edit goes first, then the filter, then the position, since the marked row may be
    // hidden under the run's own filter. Errors stop here because a destructor must not throw,
    // least of all while another exception is passing.
    ~ViewRestore()
    {
        try {
            if (t_.state() == xbase::State::Edit || t_.state() == xbase::State::Insert)
                t_.cancel();
            t_.setFilter(filter_);
            if (mark_.valid())
                t_.gotoBookmark(mark_);
        } catch (const std::exception&) {
        }
    }
    ViewRestore(const ViewRestore&) = delete;
    ViewRestore& operator=(const ViewRestore&) = delete;
    const std::string& filter() const { return filter_; }

private:
    xbase::Table& t_;
    std::string filter_;
    xbase::Bookmark mark_;
};

// TEMPCHKE.DBF of this run, open for this program alone; false when another program has it.
bool OpenWorkTable(xbase::Table& t, const std::string& folder)
{
    // Any failure to open gives false, whatever its cause; the caller decides whether that is an
    // outcome or an error.
    try {
        t.setPath(core::FileInFolder(folder, "TEMPCHKE.DBF"));
        t.open(xbase::OpenMode::Exclusive);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The work row must be in insert or edit, and the caller posts it. Some names differ between the
// tables: TR_BRANCH and ACCT_DEF of the bank row become TR_BKBRNCH and TR_ACCTDEF here.
void WriteBank(xbase::Table& work, const TrustBank& bank)
{
    work.setString("TR_BKNAME", bank.name);
    work.setString("TR_BKSTRET", bank.street);
    work.setString("TR_BKCITY", bank.cityLine);
    work.setString("TR_BKBRNCH", bank.branch);
    work.setString("TR_ACCTDEF", bank.accountDef);
    work.setString("TR_BKID", bank.routing);
    work.setString("TR_BKIDM", bank.micrRouting);
    work.setString("TR_BKCODE", bank.bankCode);
    work.setString("TRCKG_ACCT", bank.account);
}

std::string EntryName(const xbase::Table& t)
{
    std::string name = t.asDate("REC_DATE").toMdy();
    const std::string payee = t.asString("PAID_TO");
    if (!payee.empty())
        name += " " + payee;
    return name;
}

} // namespace

TrustBank ReadTrustBank(const xbase::Table& bankTrust)
{
    TrustBank b;
    b.name = bankTrust.asString("TR_BKNAME");
    b.street = bankTrust.asString("TR_BKSTRET");
    b.cityLine = CityLine(bankTrust.asString("TR_BKCITY"), bankTrust.asString("TR_BKSTATE"),
                          bankTrust.asString("TR_BKZIP"));
    b.branch = bankTrust.asString("TR_BRANCH");
    b.accountDef = bankTrust.asString("ACCT_DEF");
    b.routing = bankTrust.asString("TR_BKID");
    b.micrRouting = bankTrust.asString("TR_BKIDM");
    b.bankCode = bankTrust.asString("TR_BKCODE");
    b.account = bankTrust.asString("TRCKG_ACCT");
    return b;
}

std::string TrustCheckReport(const std::string& folder, bool canadian)
{
    return core::ChooseReportFile(folder, canadian ? "QYV_CHK1CA.RPT" : "QYV_CHK1.RPT", "QY_CHK1.RPT");
}

TrustCheckResult PrintTrustChecks(TData& data, const std::string& folder, base::Date today,
                                  const TrustCheckHooks& hooks)
{
    TrustCheckResult result;
    xbase::Table& trust1 = data.tblTrust1;
    xbase::Table& bankTrust = data.tblBankTrust;
    // Has to come before the reads below, because it leaves BANKTRST on the account's row.
    if (!CurrentTrustAccountRow(data))
        throw std::runtime_error(kChooseBankAccountFirst);
    const std::uint32_t bankRow = bankTrust.recNo();
    const TrustBank bank = ReadTrustBank(bankTrust);
    long n = static_cast<long>(bankTrust.asInteger("TR_CHK_NUM"));

    // Made before the first setFilter so it holds the user's view, and before the transaction so
    // it is destroyed after it.
    ViewRestore restore(trust1);
    if (!core::CreateTempChkE(folder)) {
        result.outcome = TrustCheckOutcome::NoWorkTable;
        return result;
    }
    core::DeleteFileInFolder(folder, "TEMPCHKE.CDX");
    xbase::Table work;
    if (!OpenWorkTable(work, folder)) {
        result.outcome = TrustCheckOutcome::NoWorkTable;
        return result;
    }
    work.addTag("INV_NUM", "INV_NUM");
    // With no tag active the rows run in the order they were added, so numbers follow the
    // register's order.
    work.setIndexTag("");

    HeldTable notes(data, data.tblNotes);
    if (data.tblNotes.isOpen())
        data.SetIndexName(data.tblNotes, "account");

    const std::string& saved = restore.filter();
    // The parentheses matter: with a saved filter A .OR. B, leaving them out would let unmarked
    // rows through on A alone.
    trust1.setFilter(saved.empty() ? std::string("TO_PRINT") : "(" + saved + ") .AND. TO_PRINT");
    for (trust1.first(); !trust1.eof(); trust1.next()) {
        // An entry without a check amount is no check: it keeps its mark and takes no number.
        if (trust1.asCurrency("CHK_AMOUNT").isZero()) {
            result.zeroChecks.push_back(EntryName(trust1));
            continue;
        }
        work.insert();
        try {
            core::CopyRecordFields(trust1, work, false);
            std::string comment;
            const std::string key = trust1.asString("NOTE_CTR");
            if (!key.empty() && data.tblNotes.isOpen())
                comment = records::LoadNote(data.tblNotes, {trust1.asString("ACCOUNT"), key}).value_or("");
            work.setString("COMMENT", FirstCharacters(comment, kCommentWidth));
            // The record number finds the entry again whatever filter is set by then.
            work.setInteger("REC_NUM", trust1.recNo());
            WriteBank(work, bank);
            work.setString("LINK", "");
            work.post();
        } catch (...) {
            work.cancel();
            throw;
        }
    }

    // Renumbered unless one entry alone already has a number and the user keeps it.
    bool renumber = true;
    work.first();
    if (work.isEmpty()) {
        // Also reached when each marked entry had a zero amount; zeroChecks then names them.
        work.close();
        result.outcome = TrustCheckOutcome::NothingMarked;
        return result;
    }
    int rows = 0;
    for (work.first(); !work.eof(); work.next())
        ++rows;
    work.first();
    // Two or more checks are renumbered without asking. For a single numbered one, a missing hook
    // counts as no and the number is kept.
    if (rows == 1 && work.asInteger("CHK_NUM") != 0)
        renumber = hooks.renumber && hooks.renumber();
    // TR_CHK_NUM holds the last number used. From 1041, three checks get 1042, 1043 and 1044, and
    // 1044 is stored at the end.
    long last = n;
    for (work.first(); !work.eof(); work.next()) {
        work.edit();
        if (renumber) {
            ++last;
            work.setInteger("CHK_NUM", last);
            work.setDate("CHK_DATE", today);
        } else {
            work.setDate("CHK_DATE", work.asDate("REC_DATE"));
        }
        work.post();
    }
    // The table is open exclusively, so it must be released before the report can read it.
    work.close();
    result.checks = rows;

    // Checks that never reached a preview were not printed: their entries keep their numbers,
    // their marks and the counter.
    const bool shown = hooks.print && hooks.print(TrustCheckReport(folder, data.Options.OptCanadianFeatures() == 'Y'));
    // A missing print hook counts as not shown. The new numbers exist only in the work table so
    // far, so the next run starts from the same TR_CHK_NUM.
    if (!shown) {
        result.outcome = TrustCheckOutcome::NotPrinted;
        return result;
    }

    // Thrown rather than returned as NoWorkTable, because the checks have been shown by now while
    // the register is still unchanged.
    if (!OpenWorkTable(work, folder))
        throw std::runtime_error(kNoCheckWorkTable);
    work.setIndexTag("");
    // Under the TO_PRINT filter a row would drop out of view as soon as its mark is cleared.
    trust1.setFilter("");
    // The printed marks and the account's next number stand together.
    xbase::Transaction tx;
    for (work.first(); !work.eof(); work.next()) {
        trust1.go(static_cast<std::uint32_t>(work.asInteger("REC_NUM")));
        trust1.edit();
        try {
            if (renumber) {
                trust1.setInteger("CHK_NUM", work.asInteger("CHK_NUM"));
                // The register holds the date printed on the check it issued.
                trust1.setDate("CHK_DATE", work.asDate("CHK_DATE"));
            }
            trust1.setBoolean("TO_PRINT", false);
            trust1.post();
        } catch (...) {
            trust1.cancel();
            throw;
        }
    }
    // A kept number came from an earlier count, so the bank's counter stays as it is.
    if (renumber) {
        bankTrust.go(bankRow);
        bankTrust.edit();
        bankTrust.setInteger("TR_CHK_NUM", last);
        bankTrust.post();
    }
    tx.commit();
    work.close();
    result.outcome = TrustCheckOutcome::Printed;
    return result;
}

} // namespace trust
