/*
 * Posts a borrower's payment: it splits the money into check entries per investor, writes what
 * goes with it (loan status, unapplied amount, impound deposit, audit row) and sets the POSTED
 * mark. PostPayment holds the whole post in one transaction and calls DistributePayment for the
 * split, which stores entries through AddCheckEntry, reads them back through PaymentEntries, then
 * settles odd cents and rounds. The methods share the table cursors of TData, so the payment row
 * and its loan must be current before a post starts. Old field values kept for an undo are
 * recorded before the write that changes them. The remaining methods compute servicing fees, carry
 * a payment's figures onto its loan and change hold dates.
 */
#include "servicing/PaymentPosting.h"

#include "base/Format.h"
#include "base/Text1252.h"
#include "core/DataMod.h"
#include "core/LoanRow.h"
#include "core/ServRow.h"
#include "core/AuditLog.h"
#include "core/Main.h"
#include "records/Incremental.h"
#include "records/NewAccount.h"
#include "servicing/DistributionNotes.h"
#include "servicing/PaymentRows.h"
#include "servicing/PaymentState.h"
#include "servicing/Unapplied.h"
#include "trust/Register.h"
#include "xbase/Transaction.h"
#include "servicing/PostingUndo.h"
#include "core/Installation.h"

#include <QApplication>

#include <algorithm>
#include <cctype>
#include <optional>
#include <stdexcept>

namespace servicing {

using base::Currency;

namespace {

// Only lengthens: text at or over the width comes back unchanged, so a caller that needs an exact
// key width cuts the text first, as PaymentEntries does. "AB" at width 4 becomes "AB" and two
// spaces.
std::string Padded(std::string s, std::size_t width)
{
    s.resize(std::max(s.size(), width), ' ');
    return s;
}

// Without a main window the text is dropped, so a post does not depend on frmMain being there.
void MainPanel(const std::string& text)
{
    if (frmMain)
        frmMain->SetPanelText(0, text);
}

// Copies the row under the cursor. The payment number is not part of the result: PaymentEntries
// selects by it, and AddCheckEntry takes it from the stamp.
CheckEntry ReadEntry(const xbase::Table& c)
{
    CheckEntry e;
    e.ACCOUNT = c.asString("ACCOUNT");
    e.INV_NUM = c.asString("INV_NUM");
    e.COMMENTS = c.asString("COMMENTS");
    e.TOTAL_CHK = c.asCurrency("TOTAL_CHK");
    e.INTEREST = c.asCurrency("INTEREST");
    e.PRINCIPAL = c.asCurrency("PRINCIPAL");
    e.SRVC_FEE = c.asCurrency("SRVC_FEE");
    e.SVCDIF_FEE = c.asCurrency("SVCDIF_FEE");
    e.OTHER_FEES = c.asCurrency("OTHER_FEES");
    e.LATE_FEE = c.asCurrency("LATE_FEE");
    e.INV_PPP = c.asCurrency("INV_PPP");
    e.ADVANCE = c.asCurrency("ADVANCE");
    e.US_ACRI = c.asCurrency("US_ACRI");
    e.REM_BAL = c.asCurrency("REM_BAL");
    e.INT_ADJ = c.asCurrency("INT_ADJ");
    e.INV_PRCT = c.asFloat("INV_PRCT");
    e.I_PAID_TO = c.asDate("I_PAID_TO");
    return e;
}

// The row must already be in edit or append state, and the caller does the post. INV_PPP is not
// among the fields written, so a caller that changes it sets it separately, as the rounding in
// DistributePayment does.
void WriteAmounts(xbase::Table& c, const CheckEntry& e)
{
    c.setCurrency("TOTAL_CHK", e.TOTAL_CHK);
    c.setCurrency("INTEREST", e.INTEREST);
    c.setCurrency("PRINCIPAL", e.PRINCIPAL);
    c.setCurrency("SRVC_FEE", e.SRVC_FEE);
    c.setCurrency("SVCDIF_FEE", e.SVCDIF_FEE);
    c.setCurrency("OTHER_FEES", e.OTHER_FEES);
    c.setCurrency("LATE_FEE", e.LATE_FEE);
    c.setCurrency("ADVANCE", e.ADVANCE);
    c.setCurrency("REM_BAL", e.REM_BAL);
    c.setCurrency("INT_ADJ", e.INT_ADJ);
    c.setFloat("INV_PRCT", e.INV_PRCT);
}

// The check entries in investor order for the entry lookups: a switch to the tag already active
// would only place the cursor again and redraw what shows the table.
void InvestorOrder(xbase::Table& chk)
{
    // An active range also leads to setIndexTag, even under the right tag, because a lookup
    // confined to a range could miss an investor's entry.
    if (base::cp1252::upper(chk.indexTag()) != "INV_NUM" || chk.range())
        chk.setIndexTag("inv_num");
}

// Whether the amounts the rounding writes (WriteAmounts and INV_PPP) are those of the stored entry.
bool SameAmounts(const CheckEntry& a, const CheckEntry& b)
{
    // INV_PRCT is a floating-point value compared exactly, so the smallest difference counts as a
    // change and gets the entry written.
    return a.TOTAL_CHK == b.TOTAL_CHK && a.INTEREST == b.INTEREST && a.PRINCIPAL == b.PRINCIPAL &&
           a.SRVC_FEE == b.SRVC_FEE && a.SVCDIF_FEE == b.SVCDIF_FEE && a.OTHER_FEES == b.OTHER_FEES &&
           a.LATE_FEE == b.LATE_FEE && a.ADVANCE == b.ADVANCE && a.REM_BAL == b.REM_BAL && a.INT_ADJ == b.INT_ADJ &&
           a.INV_PRCT == b.INV_PRCT && a.INV_PPP == b.INV_PPP;
}

// The rows of the account and payment number before the current one: whether the bounced
// payment (its part 0) had late fees.
bool BouncedHadLateFees(xbase::Table& sf)
{
    // The walk starts on the current row itself and goes back in the table's active order, so it
    // finds part 0 only while the rows of one payment number stand together. For a current row
    // 12.2 it passes 12.1 and decides on 12.0. If another account or number, or the start of the
    // table, comes first, the answer is false.
    const std::string account = sf.asString("ACCOUNT");
    const std::int64_t pmtNum = sf.asInteger("PMT_NUM");
    const xbase::Bookmark here = sf.bookmark();
    bool late = false;
    for (; !sf.bof() && sf.recNo() != 0; sf.prior()) {
        if (sf.asString("ACCOUNT") != account || sf.asInteger("PMT_NUM") != pmtNum)
            break;
        if (sf.asInteger("PMT_NUM_2") == 0) {
            late = sf.asCurrency("LATE_FEES") > Currency();
            break;
        }
    }
    // The caller goes on to edit the payment under this cursor, so it has to stand on the same row
    // again.
    sf.gotoBookmark(here);
    return late;
}

} // namespace

// The result is a snapshot of the current row: later writes to the table do not reach it. That is
// why DistributePayment also clears PRINTED in its copy after clearing it in the row.
DistPayment ReadDistPayment(const xbase::Table& sf)
{
    // Only the fields the distribution takes, each read as core::ReadServRow
    // reads it: the posting reads them at every payment.
    DistPayment p;
    p.ACCOUNT = sf.asString("ACCOUNT");
    p.LOAN_STAT = sf.asString("LOAN_STAT");
    p.COMMENTS = sf.asString("COMMENTS");
    p.PAST_CODE = sf.asString("PAST_CODE");
    p.OTHER_V = sf.asString("OTHER_V");
    p.PMT_NUM = static_cast<int>(sf.asInteger("PMT_NUM"));
    p.PMT_NUM_2 = static_cast<int>(sf.asInteger("PMT_NUM_2"));
    p.LATE_OWED = core::LateOwedOf(sf);
    p.AMT_REC = sf.asCurrency("AMT_REC");
    p.OLD_BAL = sf.asCurrency("OLD_BAL");
    p.NEW_BAL = sf.asCurrency("NEW_BAL");
    p.INTEREST = sf.asCurrency("INTEREST");
    p.PRINCIPAL = sf.asCurrency("PRINCIPAL");
    p.LATE_FEES = sf.asCurrency("LATE_FEES");
    p.OTHER_B = sf.asCurrency("OTHER_B");
    p.OTHER_I = sf.asCurrency("OTHER_I");
    p.OTHER_VAMT = sf.asCurrency("OTHER_VAMT");
    p.OTHER_OWED = sf.asCurrency("OTHER_OWED");
    p.INT_OWED = sf.asCurrency("INT_OWED");
    p.NOTESEL_AC = sf.asCurrency("NOTESEL_AC");
    p.SRVC_FEE = sf.asCurrency("SRVC_FEE");
    p.SRVC_OWED = sf.asCurrency("SRVC_OWED");
    p.DATE_DUE = sf.asDate("DATE_DUE");
    p.NEXT_DUE = sf.asDate("NEXT_DUE");
    p.INT_PAID_2 = sf.asDate("INT_PAID_2");
    p.DATE_REC = sf.asDate("DATE_REC");
    p.DEP_DATE = sf.asDate("DEP_DATE");
    p.HOLD_DATE = sf.asDate("HOLD_DATE");
    p.POSTED = sf.asBoolean("POSTED");
    p.PRINTED = sf.asBoolean("PRINTED");
    return p;
}

// The fields under l.fee form a part of their own, because ComputePaymentFee hands just that part
// to the fee routines. ReadDistShare divides a share the same way.
DistLoan ReadDistLoan(const xbase::Table& loan)
{
    // Only the fields the distribution takes, not the whole loan row: the posting
    // reads them at every payment, and the loan has ninety more.
    DistLoan l;
    l.fee.PIPESTAT = loan.asString("PIPESTAT");
    l.fee.TYPE_LOAN = loan.asString("TYPE_LOAN");
    l.fee.PER_PERIOD = loan.asString("PER_PERIOD");
    l.fee.DATE_FUND = loan.asDate("DATE_FUND");
    l.fee.INT_PAID_2 = loan.asDate("INT_PAID_2");
    l.fee.INCR_LOAN = loan.asBoolean("INCR_LOAN");
    l.fee.LOANAMT = loan.asCurrency("LOANAMT");
    l.fee.RATE = loan.asFloat("RATE");
    l.REM_BAL = loan.asCurrency("REM_BAL");
    l.NOTESEL_R = loan.asCurrency("NOTESEL_R");
    l.NOTESEL_D = loan.asBoolean("NOTESEL_D");
    return l;
}

DistShare ReadDistShare(const xbase::Table& share)
{
    DistShare s;
    s.fee.AMT_INVEST = share.asCurrency("AMT_INVEST");
    s.fee.SRVC_D_P = share.asString("SRVC_D_P");
    s.fee.SRVC_FEE = share.asFloat("SRVC_FEE");
    s.fee.SRVC_MIN = share.asCurrency("SRVC_MIN");
    s.fee.SRVC_DIFF = share.asFloat("SRVC_DIFF");
    s.fee.DATE_IN = share.asDate("DATE_IN");
    s.fee.DATE_OUT = share.asDate("DATE_OUT");
    s.INV_NUM = share.asString("INV_NUM");
    s.NOTE = share.asString("NOTE");
    s.PRCT_SHARE = share.asFloat("PRCT_SHARE");
    s.INV_LATE = static_cast<int>(share.asInteger("INV_LATE"));
    s.INV_PPP = static_cast<int>(share.asInteger("INV_PPP"));
    return s;
}

// Adds one investor's part of a payment, or merges it into the entry that investor already has for
// the same payment number and part. An investor holding two shares of a loan thus gets one entry:
// parts with INV_PRCT 25 and 15 end as a single 40. The cursor must be in investor order, as
// InvestorOrder sets it, because findKey searches the active tag.
void AddCheckEntry(xbase::Table& c, const CheckEntry& e, const EntryStamp& stamp)
{
    // With a blank account or investor number there is no usable key, so no merge is tried and the
    // entry is appended.
    if (!e.ACCOUNT.empty() && !e.INV_NUM.empty()) {
        // The key is positional: eight characters of investor number, then ten of account. Without
        // the padding, a short investor number would pull the account into the wrong columns and
        // the lookup would miss.
        const std::string key = Padded(e.INV_NUM, 8) + Padded(e.ACCOUNT, 10);
        if (c.findKey(key)) {
            // Entries of one investor and account stand next to each other under this key, one for
            // each pending payment, so the loop steps over other payment numbers and stops at the
            // first different key.
            for (; !c.eof() && c.asString("INV_NUM") == e.INV_NUM && c.asString("ACCOUNT") == e.ACCOUNT; c.next()) {
                if (c.asInteger("PMT_NUM") != stamp.PMT_NUM || c.asInteger("PMT_NUM_2") != stamp.PMT_NUM_2)
                    continue;
                // Starting from the stored row keeps what is not added up: INT_ADJ is written back
                // with the value it had.
                CheckEntry sum = ReadEntry(c);
                sum.TOTAL_CHK += e.TOTAL_CHK;
                sum.ADVANCE += e.ADVANCE;
                sum.INTEREST += e.INTEREST;
                sum.PRINCIPAL += e.PRINCIPAL;
                sum.SRVC_FEE += e.SRVC_FEE;
                sum.SVCDIF_FEE += e.SVCDIF_FEE;
                sum.OTHER_FEES += e.OTHER_FEES;
                sum.LATE_FEE += e.LATE_FEE;
                sum.INV_PRCT += e.INV_PRCT;
                sum.REM_BAL += e.REM_BAL;
                c.edit();
                WriteAmounts(c, sum);
                c.post();
                return;
            }
        }
    }
    try {
        c.append();
        c.setString("ACCOUNT", e.ACCOUNT);
        c.setString("INV_NUM", e.INV_NUM);
        c.setString("USER", stamp.USER);
        c.setString("BORR_LNAME", stamp.BORR_LNAME);
        c.setString("COMMENTS", e.COMMENTS);
        WriteAmounts(c, e);
        c.setCurrency("INV_PPP", e.INV_PPP);
        c.setCurrency("US_ACRI", e.US_ACRI);
        c.setDate("I_PAID_TO", e.I_PAID_TO);
        c.setInteger("PMT_NUM", stamp.PMT_NUM);
        c.setInteger("PMT_NUM_2", stamp.PMT_NUM_2);
        c.setDate("HOLD_DATE", stamp.HOLD_DATE);
        c.setBoolean("PRTJRNL", false);
        c.setBoolean("CHK_PAID", false);
        c.setBoolean("SRVC_FEE_P", false);
        // The field is touched only when the stamp carries a value, which DistributePayment
        // supplies for a single installation.
        if (!stamp.WEBQVMISC.empty())
            c.setString("WEBQVMISC", stamp.WEBQVMISC);
        c.post();
    } catch (const std::exception& e) {
        // The half-filled row is dropped first, so the cursor is not left in append state when the
        // error reaches the caller. Inside this handler e is the exception, not the entry.
        if (c.editing())
            c.cancel();
        throw std::runtime_error(std::string(MsgEntryNotPosted) + "\r" + e.what());
    }
}

// Gives the payment's entries with their record numbers, so a caller can go back to each one
// whatever order the table is in by then. Both ways of reading move the cursor, and its old
// position is not restored. A payment without entries gives an empty list.
std::vector<StoredEntry> PaymentEntries(xbase::Table& c, const std::string& account, int pmtNum, int pmtNum2)
{
    std::vector<StoredEntry> out;
    // Through the account tag when the cursor holds no range or filter of its own: the entries
    // of one account are read, not the whole file of pending entries.
    const std::vector<std::string> tags = c.tagNames();
    // The quick way changes the tag and sets a range, so it is taken only where that can be put
    // back: a caller's own range or filter would be disturbed, and without an active tag there
    // would be nothing to return to. The tag name is matched regardless of case.
    const bool keyed = !c.range() && c.filter().empty() && !c.indexTag().empty() &&
                       std::any_of(tags.begin(), tags.end(), [](const std::string& t) {
                           return t.size() == 7 && std::equal(t.begin(), t.end(), "ACCOUNT", [](char a, char b) {
                                      return std::toupper(static_cast<unsigned char>(a)) == b;
                                  });
                       });
    if (keyed) {
        const std::string tag = c.indexTag();
        c.setIndexTag("ACCOUNT");
        // The key is made exactly ten characters wide, cut or padded, to match the account tag.
        // Using it as both ends of the range leaves just that account's rows, so the loop compares
        // only the payment number and part.
        const std::string key = Padded(account.substr(0, std::min<std::size_t>(account.size(), 10)), 10);
        c.setRange(key, key);
        for (c.first(); !c.eof(); c.next())
            if (c.asInteger("PMT_NUM") == pmtNum && c.asInteger("PMT_NUM_2") == pmtNum2)
                out.push_back({c.recNo(), ReadEntry(c)});
        // The range goes before the old tag comes back, so the caller's order is not left limited
        // to one account.
        c.cancelRange();
        c.setIndexTag(tag);
        return out;
    }
    // The slow way reads the rows the cursor lets through, so a caller's range or filter still
    // applies and the account has to be compared on each row.
    for (c.first(); !c.eof(); c.next())
        if (c.asString("ACCOUNT") == account && c.asInteger("PMT_NUM") == pmtNum &&
            c.asInteger("PMT_NUM_2") == pmtNum2)
            out.push_back({c.recNo(), ReadEntry(c)});
    return out;
}

// Decides whether the user is asked before distributing, and which notices come first. A posted
// payment, or rules that do not ask, give the untouched default answer. The two comment tests are
// independent, so both notices can appear.
DistributeQuestion DistributionQuestion(const xbase::Table& sf, const DistRules& rules)
{
    DistributeQuestion q;
    if (sf.asBoolean("POSTED") || !rules.ask)
        return q;
    const std::string comments = sf.asString("COMMENTS");
    if (rules.repayForms && NsfAdjustmentTest(comments))
        q.notices.push_back({Notice::Kind::Information, MsgNsfNotPosted});
    if (rules.repayForms && RepayTestUpper(comments))
        q.notices.push_back({Notice::Kind::Information, MsgRepayPosts});
    q.ask = true;
    return q;
}

namespace {

// The posted payments of the account received on the day whose impound went to the company's
// impound vendor, the current one left out: each owns one deposit of that day.
int PostedImpoundsOfDay(xbase::Table& sf, const DistPayment& payment, const std::string& impoundVendor)
{
    const xbase::Bookmark here = sf.bookmark();
    int n = 0;
    for (sf.first(); !sf.eof(); sf.next()) {
        // The current row is told apart by its record number, since another payment of the same
        // account and day could match it in every field compared here.
        if (sf.bookmark().recNo == here.recNo || sf.asString("ACCOUNT") != payment.ACCOUNT ||
            sf.asDate("DATE_REC") != payment.DATE_REC || !sf.asBoolean("POSTED") ||
            sf.asCurrency("OTHER_VAMT").isZero() || sf.asString("OTHER_V") != impoundVendor)
            continue;
        ++n;
    }
    sf.gotoBookmark(here);
    return n;
}

// What a post of this payment that never marked it posted left behind goes before the payment
// is distributed again: its entries and its impound deposit. Posting again replaces them, so
// the money is never paid twice.
void RemoveWhatAnEarlierPostLeft(TData& d, const DistPayment& payment, const std::optional<std::string>& vendor)
{
    // Entries go first, whatever the vendor: the return further down for an empty impound vendor
    // skips only the deposits.
    DeleteCheckEntries(d.tblChkFile, payment.ACCOUNT, payment.PMT_NUM, payment.PMT_NUM_2);
    std::string impoundVendor;
    if (vendor) {
        impoundVendor = *vendor;
    } else {
        // The company row is read only when the context brings no vendor; a vendor given but empty
        // counts as given and is not looked up.
        HeldTable company(d, d.tblCompany);
        d.tblCompany.first();
        impoundVendor = d.tblCompany.asString("IMP_VENDOR");
    }
    if (impoundVendor.empty())
        return;
    // The count is passed as a function, so the scan over the payments runs only if the removal
    // calls for it.
    trust::RemoveLeftImpoundDeposits(d, payment.ACCOUNT, payment.DATE_REC, [&] {
        return PostedImpoundsOfDay(d.tblServFile, payment, impoundVendor);
    });
}

} // namespace

// Distributes the current payment in stages: clear leftovers, split and store the entries, settle
// the remainder, mark the payment posted, then round what is stored. A payment posted earlier
// skips to the rounding, and only under rules with a review. The context is taken by value because
// bouncedHadLateFees is filled in here without changing the caller's copy. An exception leaves
// before the commit, and PostPayment then rolls back its own surrounding transaction.
DistributionOutcome DistributePayment(TData& d, DistContext context, bool addPaydownShares, bool lateFeesToBroker,
                                      Currency previousPastDue)
{
    DistributionOutcome out;
    xbase::Table& sf = d.tblServFile;
    xbase::Table& loan = d.tblLoans;
    xbase::Table& share = d.tblShare;
    xbase::Table& chk = d.tblChkFile;
    xbase::Transaction tx;
    const PostingRecordsKnown records;
    // Pending edits are saved first, so that the snapshot and the posting key are read from the
    // row as stored.
    if (sf.editing())
        sf.post();
    DistPayment payment = ReadDistPayment(sf);
    const PostingKey key = PostingKeyOf(sf);
    const DistRules& rules = context.rules;
    const bool repayUpper = rules.repayForms && RepayTestUpper(payment.COMMENTS);
    const bool nsfAdjustment = rules.repayForms && NsfAdjustmentTest(payment.COMMENTS);
    // This has to come before BorrowerFiguresOf and SplitToInvestors, which both receive the
    // context.
    if (repayUpper)
        context.bouncedHadLateFees = BouncedHadLateFees(sf);
    out.caption = ReviewCaption;
    const DistLoan distLoan = ReadDistLoan(loan);
    const bool incremental = IncrementalRules(distLoan, context);
    InvestorOrder(chk);

    bool throughPosting = false;  // came through D6: the payment is marked posted
    // The payment's entries as the split left them, when it read them back: the rounding below
    // goes over these instead of reading them again (no other post of the payment can add one
    // while this one holds its loan).
    std::optional<std::vector<StoredEntry>> known;
    // A form without a review leaves a payment that is posted already as it is.
    if (payment.POSTED && !rules.review) {
        tx.commit();
        return out;
    }
    if (!payment.POSTED) {
        // Leftovers are cleared before anything new is written. AddCheckEntry merges into an
        // existing entry of the same payment, so an old entry of 100.00 still there would turn a
        // new 100.00 into 200.00.
        DropSupersededRecords(d, key);
        RemoveWhatAnEarlierPostLeft(d, payment, context.impoundVendor);
        // The removal has worked on the same check file, so the investor order is secured again
        // for the key lookups of AddCheckEntry.
        InvestorOrder(chk);
        MainPanel("NOW POSTING...");
        if (distLoan.NOTESEL_D && payment.PMT_NUM != 0 && context.noteSaleRecalc)
            MainPanel("Recomputing Investor's Principal & Interest...");
        const BorrowerFigures figures = BorrowerFiguresOf(payment, distLoan, context);
        if (!figures.caption.empty())
            out.caption = figures.caption;
        // A repayment with neither OTHER_B nor LATE_FEES above zero has nothing to split: no
        // entries, note-sale figures or deposit are written.
        if (repayUpper && payment.OTHER_B <= Currency() && payment.LATE_FEES <= Currency()) {
            throughPosting = true;
        } else {
            throughPosting = true;
            // The old value is recorded before the edit; afterwards the row would only tell the
            // new one.
            RecordFieldBefore(d, key, loan, "NOTESEL_R");
            loan.editRow();
            loan.setCurrency("NOTESEL_R", figures.Q);
            loan.post();
            sf.editRow();
            sf.setCurrency("NOTESEL_PB", figures.R);
            sf.post();
            std::vector<DistShare> shares;
            for (share.first(); !share.eof(); share.next()) {
                if (share.asString("ACCOUNT") != payment.ACCOUNT)
                    continue;
                // A share with zero days is set to 30 in the table itself, not just for this
                // calculation. The old value is recorded for the undo, and the share is read for
                // the split only after the change.
                if (share.asInteger("DAYS_IN") == 0) {
                    RecordFieldBefore(d, key, share, "DAYS_IN");
                    share.edit();
                    share.setInteger("DAYS_IN", 30);
                    share.post();
                }
                shares.push_back(ReadDistShare(share));
            }
            const InvestorSplit split = SplitToInvestors(payment, distLoan, shares, figures, context);
            out.diagnostics =
                DistributionDiagnostics(payment, split.entries, DiagnosticSwitchesIn(TfrmMain::DataPath()));
            EntryStamp stamp;
            stamp.PMT_NUM = payment.PMT_NUM;
            stamp.PMT_NUM_2 = payment.PMT_NUM_2;
            stamp.HOLD_DATE = payment.HOLD_DATE;
            stamp.USER = d.UserName;
            stamp.BORR_LNAME = d.tblBorrowers.asString("L_NAME");
            if (rules.companyRules && core::IsInstallation(d.CompanyAccount, "BANTEL"))
                stamp.WEBQVMISC = payment.DEP_DATE.toMdy();
            // The split may name an investor more than once, and AddCheckEntry joins those parts.
            // The stored rows can therefore be fewer than split.entries, which is why later steps
            // read the entries back.
            for (const CheckEntry& e : split.entries)
                AddCheckEntry(chk, e, stamp);

            // Principal on an incremental loan is booked as a negative funding on the day
            // received, and the account's funding is then recalculated. This branch and the
            // settling of the remainder below exclude each other.
            if (incremental && !payment.PRINCIPAL.isZero()) {
                xbase::Table& ifund = d.tblIFund;
                ifund.append();
                ifund.setString("ACCOUNT", payment.ACCOUNT);
                ifund.setCurrency("FUND_AMT", -figures.S);
                ifund.setDate("FUND_DATE", payment.DATE_REC);
                ifund.post();
                records::RecalcIncrementalFunding(payment.ACCOUNT);
                // The recalculation is followed by a post of any loan edit still open, so no
                // change stays pending on the row.
                if (loan.editing())
                    loan.post();
                if (addPaydownShares) {
                    try {
                        xbase::Table& company = d.tblCompany;
                        // Each entry with principal becomes a new share of the opposite sign:
                        // 500.00 of principal gives AMT_INVEST -500.00, so the investor's shares
                        // add up to 500.00 less. The fee terms come from the company's defaults,
                        // and any DEF_D_P other than "$" is stored as "%".
                        for (const StoredEntry& s :
                             PaymentEntries(chk, payment.ACCOUNT, payment.PMT_NUM, payment.PMT_NUM_2)) {
                            if (s.entry.PRINCIPAL.isZero())
                                continue;
                            share.append();
                            share.setString("INV_NUM", s.entry.INV_NUM);
                            share.setString("ACCOUNT", s.entry.ACCOUNT);
                            share.setString("BORR_LNAME", stamp.BORR_LNAME);
                            share.setCurrency("AMT_INVEST", -s.entry.PRINCIPAL);
                            share.setDate("DATE_IN", payment.DATE_REC);
                            share.setString("NOTE", "Incremental Paydown");
                            // A zero divisor leaves PRCT_SHARE unset instead of dividing by it.
                            if (!figures.B.isZero())
                                share.setFloat("PRCT_SHARE", static_cast<double>(-s.entry.PRINCIPAL.real() /
                                                                                 figures.B.real()));
                            share.setString("SRVC_D_P", company.asString("DEF_D_P") == "$" ? "$" : "%");
                            share.setFloat("SRVC_FEE", company.asFloat("DEF_SERV"));
                            share.setCurrency("SRVC_MIN", company.asCurrency("MIN_SERV"));
                            share.setFloat("INV_PPP", company.asFloat("GET_PPP"));
                            share.setFloat("INV_LATE", company.asFloat("GET_LATE"));
                            share.post();
                        }
                    } catch (const std::exception& e) {
                        // The unfinished share is cancelled before the error goes up with the
                        // message in front; the caller's rollback then takes back the shares
                        // already added.
                        if (share.editing())
                            share.cancel();
                        throw std::runtime_error(std::string(MsgVerifyDistributionEntry) + "\r" + e.what());
                    }
                }
            }

            if (!repayUpper && !(incremental && !payment.PRINCIPAL.isZero())) {
                // Read back after merging, with record numbers, because the remainder has to be
                // measured against the rows that exist and written to them.
                std::vector<StoredEntry> stored =
                    PaymentEntries(chk, payment.ACCOUNT, payment.PMT_NUM, payment.PMT_NUM_2);
                if (split.zeroPaymentWarning)
                    out.notices.push_back({Notice::Kind::Warning, MsgIncrementalZero});
                // Only an impound of the company's impound vendor is a deposit of its trust account.
                HeldTable trust1(d, d.tblTrust1);
                // The deposit row is recorded as added only when one was really made, so an undo
                // does not look for a row that never existed.
                if (trust::PostImpoundDeposit(d, {payment.ACCOUNT, payment.DATE_REC, payment.OTHER_V,
                                                  payment.OTHER_VAMT, rules.companyRules}))
                    RecordAddedRow(d, key, d.tblTrust1);
                std::vector<CheckEntry> entries;
                for (const StoredEntry& s : stored)
                    entries.push_back(s.entry);
                const Currency r = DistributionRemainder(payment, entries, previousPastDue);
                if (!r.isZero()) {
                    const RemainderNotice n = RemainderNoticeOf(r, out.caption);
                    // Without a review the warning stands for the caption: it alone is not beeped.
                    if (rules.review || !n.fundingWarning)
                        out.beep = true;
                    out.caption = n.caption;
                    if (n.fundingWarning)
                        out.notices.push_back({Notice::Kind::Warning, MsgFundingWarning});
                    // The copy from before the settling shows which entries it touched. The
                    // entries, the copy and the stored rows are matched by index, so the settling
                    // must keep their number and order.
                    std::vector<CheckEntry> before = entries;
                    SettleOddCents(entries, r);
                    for (std::size_t i = 0; i < entries.size(); ++i) {
                        // Only INT_ADJ and SRVC_FEE are compared to detect a settled entry; a
                        // routine that settled cents in another field would need that field added
                        // here, or its change would not be written.
                        if (entries[i].INT_ADJ == before[i].INT_ADJ && entries[i].SRVC_FEE == before[i].SRVC_FEE)
                            continue;
                        chk.go(stored[i].recNo);
                        chk.edit();
                        WriteAmounts(chk, entries[i]);
                        chk.post();
                        stored[i].entry = ReadEntry(chk);  // as stored
                    }
                }
                known = std::move(stored);
            }
        }
    }

    if (throughPosting) {
        // POSTED is set only after the entries and the deposit are written. PRINTED is cleared in
        // the row and in the snapshot, since the test below would otherwise stop on the old mark
        // and skip the rounding.
        sf.editRow();
        sf.setBoolean("POSTED", true);
        sf.setBoolean("PRINTED", false);
        sf.post();
        payment.PRINTED = false;
    }
    out.distributed = true;
    // Entries of a payment already printed stay as they are, and an NSF adjustment is not rounded
    // either. Both return as distributed, without asking for a review.
    if (payment.PRINTED || nsfAdjustment) {
        tx.commit();
        return out;
    }
    // The list from the settling is moved, not read again. It is missing for a payment posted
    // earlier, a repayment and incremental principal, and those are read from the table here.
    std::vector<StoredEntry> stored =
        known ? std::move(*known) : PaymentEntries(chk, payment.ACCOUNT, payment.PMT_NUM, payment.PMT_NUM_2);
    // A payment without any entry does not keep its POSTED mark, so a later run distributes it
    // again.
    if (stored.empty()) {
        sf.editRow();
        sf.setBoolean("POSTED", false);
        sf.post();
        tx.commit();
        return out;
    }
    // An entry the rounding leaves as it is stored is not written again; the cursor still ends
    // on the last entry, as when every one was written.
    bool lastKept = false;
    for (StoredEntry& s : stored) {
        CheckEntry e = s.entry;
        lastKept = false;
        // RoundEntry changes the copy and answers whether the entry is to be kept; false deletes
        // the stored row. The original in s.entry stays untouched for the comparison that saves
        // needless writes.
        if (RoundEntry(e, lateFeesToBroker)) {
            if (SameAmounts(e, s.entry)) {
                lastKept = true;
                continue;
            }
            chk.go(s.recNo);
            chk.edit();
            WriteAmounts(chk, e);
            chk.setCurrency("INV_PPP", e.INV_PPP);
            chk.post();
        } else {
            chk.go(s.recNo);
            chk.deleteRecord();
        }
    }
    if (lastKept)
        chk.go(stored.back().recNo);
    out.review = rules.review;
    tx.commit();
    return out;
}

// Gathers the account's shares and lets DateInAfterPeriodText word the refusal; empty text means
// none. A share table that is not open gives no refusal. The cursor is returned to its row, if it
// had one.
std::string DateInRefusal(TData& d, const std::string& account, const FeePeriod& period)
{
    xbase::Table& share = d.tblShare;
    if (!share.isOpen())
        return {};
    const xbase::Bookmark here = share.bookmark();
    std::vector<DistShare> shares;
    for (share.first(); !share.eof(); share.next())
        if (share.asString("ACCOUNT") == account)
            shares.push_back(ReadDistShare(share));
    if (here.valid())
        share.gotoBookmark(here);
    return DateInAfterPeriodText(shares, period);
}

// Applies the rule of DistributePayment once more: a payment with no check entries loses its
// POSTED mark. The entries are read anew, so any deleted since the distribution, by its rounding
// for example, are taken into account.
void AfterReview(TData& d)
{
    xbase::Table& sf = d.tblServFile;
    const DistPayment p = ReadDistPayment(sf);
    if (PaymentEntries(d.tblChkFile, p.ACCOUNT, p.PMT_NUM, p.PMT_NUM_2).empty()) {
        xbase::Transaction tx;
        sf.editRow();
        sf.setBoolean("POSTED", false);
        sf.post();
        tx.commit();
    }
}

// Runs the post as one unit: either every table change stands, or all are rolled back and the
// exception goes on to the caller. The status starts as the plan's, may be changed by the newest
// payment's past due, and is then used by the distribution and written to the loan at the end.
PostOutcome PostPayment(TData& d, const PostPlan& plan)
{
    xbase::Table& sf = d.tblServFile;
    xbase::Table& loan = d.tblLoans;
    PostOutcome out;
    out.paymentStatus = plan.paymentStatus;
    auto letter = [](const std::string& s) { return s.empty() ? ' ' : s[0]; };
    // The tables the post opens on its way are held until the transaction has ended, so none of
    // them is closed in the middle of it.
    HeldTable audit(d, d.tblTaud);
    HeldTable unapplied(d, d.tblUnApplied);
    HeldTable company(d, d.tblCompany);
    HeldTable trust1(d, d.tblTrust1);
    HeldTable vendors(d, d.tblVendors);
    HeldTable banks(d, d.tblBankTrust);
    // The transaction is declared after the held tables because C++ destroys locals in reverse
    // order: it ends first, and the tables are let go after it.
    xbase::Transaction tx;
    try {
        if (sf.editing())
            sf.post();
        const std::string account = sf.asString("ACCOUNT");
        const int pmtNum = static_cast<int>(sf.asInteger("PMT_NUM"));
        const int pmtNum2 = static_cast<int>(sf.asInteger("PMT_NUM_2"));
        // What the undo of the payment puts back besides what the row before tells.
        const PostingKey key = PostingKeyOf(sf);
        // Older undo records for this payment must go before the first new one is made, and
        // exactly once: dropped again later, the records made here would go too.
        if (!plan.distribute)
            DropSupersededRecords(d, key);  // else the distribution does
        // These fields are recorded before the status and paid-off steps below can overwrite them.
        for (const char* f : {"LOAN_STAT", "PIPESTAT", "PIPESTAT_D"})
            RecordFieldBefore(d, key, loan, f);
        // Step 3: the over- or under-payment of a row being added.
        if (plan.writeUnapplied) {
            xbase::Table& una = d.tblUnApplied;
            UnappliedEntry e;
            e.account = account;
            e.date = base::Date::today();
            e.amount = sf.asCurrency("OTHER_OWED");
            e.code = sf.asString("PAST_CODE");
            e.desc = sf.asString("COMMENTS");
            e.user = plan.userName;
            if (WriteUnappliedEntry(una, e))
                RecordAddedRow(d, key, una);
        }
        // Step 4: the loan's status after its newest payment.
        if (sf.asBoolean("LAST_REC")) {
            const char before = letter(loan.asString("LOAN_STAT"));
            const char after = StatusAfterPayment(before, letter(sf.asString("LOAN_STAT")), sf.asCurrency("PAST_DUE"));
            if (after != before) {
                loan.editRow();
                loan.setString("LOAN_STAT", std::string(1, after));
                loan.post();
                out.paymentStatus = after;
                sf.editRow();
                sf.setString("LOAN_STAT", std::string(1, after));
                sf.post();
            }
        }
        // Step 6: the paid-off mark the user asked for.
        if (plan.markPaidOff) {
            loan.editRow();
            loan.setString("PIPESTAT", "P");
            loan.clearField("NEXT_PMT");
            loan.setDate("PIPESTAT_D", base::Date::today());
            loan.post();
        }
        // Step 8: the distribution.
        if (plan.distribute) {
            // A copy of the plan's context takes the status found above; the plan itself stays
            // unchanged.
            DistContext c = plan.context;
            c.paymentStatus = out.paymentStatus;
            out.distribution =
                DistributePayment(d, c, plan.addPaydownShares, plan.lateFeesToBroker, plan.previousPastDue);
        }
        // Step 9: the audit row; step 12: the loan's status.
        core::WriteAuditLog(d, account, plan.adding ? "ADD" : "EDIT", PaymentAuditText(plan.adding, pmtNum, pmtNum2),
                            base::Date::today());
        // Written on every post, so a status chosen in the plan reaches the loan even when the
        // step for the newest payment did not run or changed nothing.
        loan.editRow();
        loan.setString("LOAN_STAT", std::string(1, out.paymentStatus));
        loan.post();
        tx.commit();
        // The undo records are confirmed only once the commit has succeeded; until then a failure
        // still drops them in the handler below.
        PostingRecordsKept();
    } catch (...) {
        // Open edits are cancelled before the rollback, so no half-written row can be posted
        // afterwards.
        for (xbase::Table* t : {&sf, &loan, &d.tblChkFile, &d.tblShare, &d.tblTrust1, &d.tblUnApplied, &d.tblTaud})
            if (t->editing())
                t->cancel();
        tx.rollback();
        DropPostingRecordsMade();
        // The payment and loan cursors may still hold values the rollback took back, so their rows
        // are read again, provided the table is open and stands on a record.
        for (xbase::Table* t : {&sf, &loan})
            if (t->isOpen() && t->recNo() != 0)
                t->refresh();
        throw;
    }
    return out;
}

// Adds up the servicing fee and differential over the account's shares. The fee period is stored
// in the window's state before any early return, so the window has its dates and days even when
// the fee is zero. The share cursor goes back to its record at the end.
PaymentFee ComputePaymentFee(TData& d, PaymentWindowState& state)
{
    const xbase::Table& sf = d.tblServFile;
    xbase::Table& share = d.tblShare;
    const DistLoan loan = ReadDistLoan(d.tblLoans);
    const core::ServRow row = core::ReadServRow(sf);
    const FeePayment p = FeePaymentOf(row);
    const FeePeriod period = ServicingFeePeriod(loan.fee, p, state.PreviousReceiptDate);
    state.FeePeriodStart = period.start;
    state.FeePeriodEnd = period.end;
    state.FeePeriodDays = period.days;
    state.DayBasis = period.basis;
    FeeOptions options;
    options.days365OnInitialPayment = d.Options.Opt365DayInterest() == '5';
    options.feeOnLoanAmount = d.Options.OptServicingFeeOnLoanAmount() == 'Y';
    // This changes only the basis kept in the state. ShareServicingFee gets the period unchanged
    // and learns of the option through options.
    if (options.days365OnInitialPayment && p.PMT_NUM == 0)
        state.DayBasis = 36500;
    PaymentFee total;
    // No fee is computed for status N or R, for a part number above 0, for an incremental loan
    // with status Y, or when FeeOnInitialPayment is off.
    const char status = state.PaymentStatus;
    if (status == 'N' || status == 'R' || p.PMT_NUM_2 > 0 || (loan.fee.INCR_LOAN && status == 'Y') ||
        !state.FeeOnInitialPayment)
        return total;
    const std::string& account = row.ACCOUNT;
    const std::uint32_t here = share.recNo();
    for (share.first(); !share.eof(); share.next()) {
        if (share.asString("ACCOUNT") != account)
            continue;
        const DistShare s = ReadDistShare(share);
        const int held = InvestorDaysInPeriod(s.fee, loan.fee, p.PMT_NUM, status, period.start, period.end, options);
        const ShareFee f = ShareServicingFee(s.fee, loan.fee, p, period, held, options);
        total.fee += f.fee;
        total.differential += f.differential;
    }
    if (here != 0)
        share.go(here);
    return total;
}

// Copies the payment's results onto its loan; both cursors must already stand on matching rows, as
// nothing here looks them up. The previous values are recorded first, because after the post the
// loan holds only the new ones.
void MoveLoanForward(const xbase::Table& sf, xbase::Table& loan)
{
    // What the undo of the payment cannot take from the row before is kept first, with the
    // loan's writes: both stand or neither.
    xbase::Transaction tx;
    RecordFeeStepBefore(sf, loan);
    loan.editRow();
    // With PIPESTAT "D" interest counts as paid to the next due date. For a payment with
    // INT_PAID_2 of January 1 and NEXT_DUE of February 1, such a loan gets February 1 and any
    // other January 1.
    const bool advance = loan.asString("PIPESTAT") == "D";
    loan.setDate("INT_PAID_2", advance ? sf.asDate("NEXT_DUE") : sf.asDate("INT_PAID_2"));
    loan.setDate("NEXT_PMT", sf.asDate("NEXT_DUE"));
    loan.setCurrency("PAST_DUE", sf.asCurrency("PAST_DUE"));
    loan.setCurrency("REM_BAL", sf.asCurrency("NEW_BAL"));
    loan.setDate("LAST_DEP", sf.asDate("DEP_DATE"));
    loan.setInteger("LAST_PNUM", sf.asInteger("PMT_NUM"));
    loan.setCurrency("LAST_PAMT", sf.asCurrency("AMT_REC"));
    if (loan.asBoolean("NOTESEL_D"))
        loan.setDate("NOTEUPI_T", sf.asDate("DATE_DUE"));
    if (loan.asBoolean("EXNOTE"))
        loan.setCurrency("NOTESEL_R", sf.asCurrency("NEW_BAL"));
    loan.post();
    tx.commit();
}

// Shows the period from the state next to the fee, so ComputePaymentFee must have run on the same
// state first; otherwise the dates and days belong to an earlier calculation.
std::string FeeDiagnostic(const PaymentWindowState& s, const PaymentFee& fee)
{
    return "servfee calc\rmd_start  : " + s.FeePeriodStart.toMdy() + "\rmd_end    : " + s.FeePeriodEnd.toMdy() +
           "\rxDays     : " + std::to_string(s.FeePeriodDays) + "\rnyfactor  : " + std::to_string(s.DayBasis) +
           "\rservfee   : " + fee.fee.toString(2) + "\rmSvcDiff  : " + fee.differential.toString(2);
}

// Moves only between C and P. A loan at C with 50.00 past due becomes P unless the row's status is
// N, and one at P with exactly zero past due returns to C. A negative past due changes nothing,
// and any other status stays as it is.
char StatusAfterPayment(char loanStatus, char rowStatus, Currency pastDue)
{
    char s = loanStatus;
    if (pastDue > Currency() && rowStatus != 'N' && s == 'C')
        s = 'P';
    if (pastDue.isZero() && s == 'P')
        s = 'C';
    return s;
}

// Payment 12, part 0, being added reads "ADDED PAYMENT #12.0".
std::string PaymentAuditText(bool adding, int pmtNum, int pmtNum2)
{
    return std::string(adding ? "ADDED PAYMENT #" : "UPDATED PAYMENT #") + std::to_string(pmtNum) + "." +
           std::to_string(pmtNum2);
}

// Empty text means that received and distributed agree to the cent. Otherwise the sign of the past
// due picks the message: 1,000.00 received against 950.00 distributed gives the warning at a past
// due of 0.00, and the advice to apply the excess at -50.00.
std::string DistributionErrorText(Currency received, Currency total, Currency pastDue)
{
    if (received == total)
        return {};
    const char* pattern = "$###,###,##0.00";
    if (pastDue >= Currency())
        return "WARNING - There may be distribution errors in this payment !!\r" +
               base::formatCurrency(pattern, received) + "In vs " + base::formatCurrency(pattern, total) +
               " Distributed";
    return "Apply excess funds to Interest, Principal, etc. and zero Past Due balance\r" +
           base::formatCurrency(pattern, received) + " In vs. " + base::formatCurrency(pattern, total) +
           " Distributed";
}

namespace {

// Leaves the cursor on the payment when found and at the end of the table when not, so callers
// bookmark their own row first. The search reads from the first row and needs no particular index.
bool SeekPayment(xbase::Table& sf, const std::string& account, int pmtNum, int pmtNum2)
{
    for (sf.first(); !sf.eof(); sf.next())
        if (sf.asString("ACCOUNT") == account && sf.asInteger("PMT_NUM") == pmtNum &&
            sf.asInteger("PMT_NUM_2") == pmtNum2)
            return true;
    return false;
}

} // namespace

bool IsPaymentPrinted(xbase::Table& sf, const std::string& account, int pmtNum, int pmtNum2)
{
    const xbase::Bookmark here = sf.bookmark();
    // PRINTED is read only if the search succeeded, since the cursor is otherwise past the last
    // row. A payment that does not exist counts as not printed.
    const bool printed = SeekPayment(sf, account, pmtNum, pmtNum2) && sf.asBoolean("PRINTED");
    sf.gotoBookmark(here);
    return printed;
}

void SetPaymentHoldDate(xbase::Table& sf, xbase::Table& chk, const std::string& account, int pmtNum, int pmtNum2,
                        base::Date holdDate)
{
    const xbase::Bookmark here = sf.bookmark();
    // The payment and its check entries get the new date in one transaction, so they cannot end up
    // with different hold dates. An unknown payment changes nothing.
    if (SeekPayment(sf, account, pmtNum, pmtNum2)) {
        xbase::Transaction tx;
        sf.edit();
        sf.setDate("HOLD_DATE", holdDate);
        sf.post();
        // The list is complete before the first edit, so moving the check cursor inside the loop
        // does not disturb the search.
        for (const StoredEntry& s : PaymentEntries(chk, account, pmtNum, pmtNum2)) {
            chk.go(s.recNo);
            chk.edit();
            chk.setDate("HOLD_DATE", holdDate);
            chk.post();
        }
        tx.commit();
        // The check cursor ends on the first row, not where the caller had it; only the payment
        // cursor is restored.
        chk.first();
    }
    sf.gotoBookmark(here);
}

} // namespace servicing
