#include "servicing/CheckRun.h"

#include "core/DataMod.h"
#include "core/RecordCopy.h"
#include "core/Vem32.h"
#include "records/Investors.h"
#include "records/NewAccount.h"
#include "servicing/AchRows.h"
#include "ui/DataSource.h"
#include "xbase/Table.h"
#include "xbase/Transaction.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <numeric>
#include <set>
#include <utility>
#include <vector>

namespace servicing {

namespace {

bool NoEnd(const std::string& endInv)
{
    return endInv.empty() || endInv == "ZZZ";
}

bool InRange(const std::string& investor, const std::string& first, const std::string& last)
{
    return investor >= first && !PastEndInvestor(investor, last);
}

std::string Upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The investor's row of INVESTOR.DBF (tag INV_NUM); false when it has none.
bool SeekInvestor(xbase::Table& investors, const std::string& number)
{
    if (!investors.isOpen())
        return false;
    // A tag switch positions the cursor again: only when the table is on another.
    if (Upper(investors.indexTag()) != "INV_NUM")
        investors.setIndexTag("INV_NUM");
    return investors.findKey(records::InvestorKey(number));
}

// Puts the table's tag back when the scope ends.
class TagKept {
public:
    explicit TagKept(xbase::Table& table) : table_(table), tag_(table.indexTag()) {}
    ~TagKept()
    {
        try {
            table_.setIndexTag(tag_);
        } catch (...) {
        }
    }
    TagKept(const TagKept&) = delete;
    TagKept& operator=(const TagKept&) = delete;

private:
    xbase::Table& table_;
    std::string tag_;
};

// Puts the cursor (no tag) on record recNo: by a step when it is the next visible record, as
// in a walk of records in ascending order, whose step reads from the rows read ahead.
void StepTo(xbase::Table& table, std::uint32_t recNo)
{
    if (table.onRow() && table.recNo() == recNo)
        return;
    if (table.onRow() && !table.eof() && table.recNo() + 1 == recNo) {
        table.next();
        if (!table.eof() && table.recNo() == recNo)
            return;
    }
    table.go(recNo);
}

// A payment: its account and payment number (whatever its additional number).
using PaymentKey = std::pair<std::string, std::int64_t>;

// An NSF adjustment or a repaid NSF, by its comment.
bool NsfRow(const xbase::Table& servFile)
{
    const std::string head = Upper(servFile.asString("COMMENTS").substr(0, 9));
    return head == "NSF ADJUS" || head == "REPAY NSF";
}

// Every payment row not yet PRINTED that is one of the given payments, or (with nsfHold) an NSF
// row held no later than *nsfHold, marked so, in one walk in record order (the rows of a month's
// payments were written one after another).
void MarkPrinted(xbase::Table& servFile, const std::set<PaymentKey>& payments, const base::Date* nsfHold)
{
    if (payments.empty() && !nsfHold)
        return;
    servFile.setIndexTag("");
    for (servFile.first(); !servFile.eof(); servFile.next()) {
        // Most rows are printed already: that is asked first.
        if (servFile.asBoolean("PRINTED"))
            continue;
        const bool nsf = nsfHold && !(servFile.asDate("HOLD_DATE") > *nsfHold) && NsfRow(servFile);
        if (!nsf && !payments.count({servFile.asString("ACCOUNT"), servFile.asInteger("PMT_NUM")}))
            continue;
        servFile.edit();
        servFile.setBoolean("PRINTED", true);
        servFile.post();
    }
}

void MarkPaymentsPrinted(xbase::Table& servFile, const std::set<PaymentKey>& payments)
{
    if (payments.empty())
        return;
    const TagKept kept(servFile);
    MarkPrinted(servFile, payments, nullptr);
}

// The fees of the numbered entries not yet collected, read in record order: their totals, their
// rows and their payments. Writes nothing.
struct Collected {
    FeeTotals fees;
    std::vector<std::uint32_t> rows;
    std::set<PaymentKey> payments;
};
Collected ReadFeesToCollect(xbase::Table& chk)
{
    Collected c;
    const TagKept kept(chk);
    chk.setIndexTag("");
    for (chk.first(); !chk.eof(); chk.next()) {
        if (!chk.asBoolean("CHK_PAID") || chk.asBoolean("SRVC_FEE_P"))
            continue;
        c.fees.srvcFee += chk.asCurrency("SRVC_FEE");
        c.fees.svcDifFee += chk.asCurrency("SVCDIF_FEE");
        c.fees.otherFees += chk.asCurrency("OTHER_FEES");
        c.rows.push_back(chk.recNo());
        c.payments.emplace(chk.asString("ACCOUNT"), chk.asInteger("PMT_NUM"));
    }
    return c;
}

// The fields of a collected entry's fee marks, found once for the many rows of a run (-1: the
// table has none).
struct FeeMarkFields {
    int paid, date, check;
    explicit FeeMarkFields(const xbase::Table& t)
        : paid(t.fieldIndex("SRVC_FEE_P")), date(t.fieldIndex("SRVC_FEE_D")), check(t.fieldIndex("SRVC_FEE_C"))
    {
    }
};

// The fee marks of a collected entry (broker check 0: none names it).
void SetFeeMarks(xbase::Table& t, const FeeMarkFields& f, base::Date checkDate, long brokerCheck)
{
    if (f.paid >= 0)
        t.setBoolean(f.paid, true);
    if (f.date >= 0)
        t.setDate(f.date, checkDate);
    if (brokerCheck > 0 && f.check >= 0)
        t.setInteger(f.check, brokerCheck);
}

// The paid entries (CHK_PAID, and SRVC_FEE_P or among collected, sorted) to the history in the
// table's order, except those whose every amount is 0; a collected entry's history row takes its
// fee marks. They leave CHK_FILE in record order (see NumberChecks). Returns the history rows.
int MoveEntriesToHistory(TData& data, const std::vector<std::uint32_t>& collected, base::Date checkDate,
                         long brokerCheck)
{
    xbase::Table& chk = data.tblChkFile;
    xbase::Table& hist = data.tblChkHist;
    const core::RecordCopier copier(chk, hist);
    const FeeMarkFields marks(hist);
    int copied = 0;
    std::vector<std::uint32_t> paid;
    {
        for (chk.first(); !chk.eof(); chk.next()) {
            if (!chk.asBoolean("CHK_PAID"))
                continue;
            const bool collecting = std::binary_search(collected.begin(), collected.end(), chk.recNo());
            if (!collecting && !chk.asBoolean("SRVC_FEE_P"))
                continue;
            if (!AllAmountsZero(chk)) {
                hist.insert();
                try {
                    copier.copy(chk, hist, false);
                    if (collecting)
                        SetFeeMarks(hist, marks, checkDate, brokerCheck);
                    hist.post();
                } catch (...) {
                    hist.cancel();
                    throw;
                }
                ++copied;
            }
            paid.push_back(chk.recNo());
        }
    }
    std::sort(paid.begin(), paid.end());
    // In record order a deletion steps on to the next record, which the walk reads next.
    const TagKept kept(chk);
    chk.setIndexTag("");
    for (std::uint32_t r : paid) {
        StepTo(chk, r);
        chk.deleteRecord();
    }
    return copied;
}

} // namespace

bool AllAmountsZero(const xbase::Table& chk)
{
    for (const char* f : {"TOTAL_CHK", "OTHER_FEES", "SRVC_FEE", "SVCDIF_FEE", "INTEREST", "PRINCIPAL", "LATE_FEE",
                          "INV_PPP", "ADVANCE"})
        if (!chk.asCurrency(f).isZero())
            return false;
    return true;
}

bool PastEndInvestor(const std::string& investor, const std::string& endInv)
{
    return !NoEnd(endInv) && investor > endInv;
}

ServicingBank ReadServicingBank(xbase::Table& bankTrust)
{
    ServicingBank b;
    if (!bankTrust.isOpen())
        return b;
    // TRUST_NAME has no tag of its own; the accounts are few.
    for (bankTrust.first(); !bankTrust.eof(); bankTrust.next()) {
        if (bankTrust.asString("TRUST_NAME") != "SERVACCT")
            continue;
        b.found = true;
        b.name = bankTrust.asString("TR_BKNAME");
        b.street = bankTrust.asString("TR_BKSTRET");
        b.cityLine = bankTrust.asString("TR_BKCITY") + ", " + bankTrust.asString("TR_BKSTATE") + " " +
                     bankTrust.asString("TR_BKZIP");
        b.branch = bankTrust.asString("TR_BRANCH");
        b.accountDef = bankTrust.asString("ACCT_DEF");
        b.routing = bankTrust.asString("TR_BKID");
        b.micrRouting = bankTrust.asString("TR_BKIDM");
        b.bankCode = bankTrust.asString("TR_BKCODE");
        b.account = bankTrust.asString("TRCKG_ACCT");
        break;
    }
    return b;
}

bool ServicingBankIncomplete(const ServicingBank& bank)
{
    return bank.micrRouting.empty() || bank.account.empty();
}

namespace {

// The fields the numbering of an entry writes, on the entry.
void NumberEntry(xbase::Table& t, const CheckSlot& slot, base::Date checkDate)
{
    t.setInteger("CHK_NUM", slot.number);
    t.setDate("CHK_DATE", checkDate);
    t.setBoolean("CHK_PAID", true);
    t.setBoolean("DIRECT_DEP", slot.directDeposit);
}

// The same fields of the work table, found once for the run's many rows (-1: it has none): its
// copy of an entry takes only those it has, as the copy of a numbered entry would.
struct NumberFields {
    int number, date, paid, directDeposit;
    explicit NumberFields(const xbase::Table& t)
        : number(t.fieldIndex("CHK_NUM")), date(t.fieldIndex("CHK_DATE")), paid(t.fieldIndex("CHK_PAID")),
          directDeposit(t.fieldIndex("DIRECT_DEP"))
    {
    }
};

void NumberCopy(xbase::Table& t, const NumberFields& f, const CheckSlot& slot, base::Date checkDate)
{
    if (f.number >= 0)
        t.setInteger(f.number, slot.number);
    if (f.date >= 0)
        t.setDate(f.date, checkDate);
    if (f.paid >= 0)
        t.setBoolean(f.paid, true);
    if (f.directDeposit >= 0)
        t.setBoolean(f.directDeposit, slot.directDeposit);
}

// A work table row from the current entry; then (when given) more of it set before the bank's fields.
void FillTempChk(const core::RecordCopier& copier, xbase::Table& chkFile, xbase::Table& tempChk,
                 const ServicingBank& bank, bool netOfServicingFee, bool oneCheck,
                 const std::function<void()>& more = {})
{
    tempChk.insert();
    try {
        copier.copy(chkFile, tempChk, false);  // left unposted: the bank's fields follow
        if (more)
            more();
        if (netOfServicingFee)
            tempChk.setCurrency("INTEREST", chkFile.asCurrency("INTEREST") - chkFile.asCurrency("SRVC_FEE"));
        tempChk.setString("TR_BKNAME", bank.name);
        tempChk.setString("TR_BKSTRET", bank.street);
        tempChk.setString("TR_BKID", bank.routing);
        tempChk.setString("TR_BKIDM", bank.micrRouting);
        tempChk.setString("TR_BKCODE", bank.bankCode);
        tempChk.setString("TRCKG_ACCT", bank.account);
        tempChk.setString("TR_BKCITY", bank.cityLine);
        tempChk.setString("TR_BKBRNCH", bank.branch);
        tempChk.setString("TR_ACCTDEF", bank.accountDef);
        tempChk.setInteger("ONECHECK", oneCheck ? 1 : 0);
        tempChk.post();
    } catch (...) {
        tempChk.cancel();
        throw;
    }
}

} // namespace

void CopyToTempChk(xbase::Table& chkFile, xbase::Table& tempChk, const ServicingBank& bank, bool netOfServicingFee,
                   bool oneCheck)
{
    FillTempChk(core::RecordCopier(chkFile, tempChk), chkFile, tempChk, bank, netOfServicingFee, oneCheck);
}

long PlanChecks(TData& data, const CheckRunChoice& choice, long n, const std::function<void(const CheckSlot&)>& each)
{
    xbase::Table& chk = data.tblChkFile;
    xbase::Table& investors = data.tblInvestors;
    chk.setIndexTag("INV_NUM");
    if (choice.startInv.empty())
        chk.first();
    else
        chk.findNearest(choice.startInv);
    std::string current = chk.eof() ? std::string() : chk.asString("INV_NUM");
    int lines = 0;
    // What the run needs of the entry's investor, read when the investor changes.
    std::string seen;
    bool looked = false, found = false, oneCheck = false, paidByAch = false;
    for (; !chk.eof() && !PastEndInvestor(chk.asString("INV_NUM"), choice.endInv); chk.next()) {
        if (choice.byLoan && chk.asString("ACCOUNT") != choice.loanNum)
            continue;
        const base::Date hold = chk.asDate("HOLD_DATE");
        if (hold > choice.holdDate)
            continue;
        const std::string investor = chk.asString("INV_NUM");
        const int size = chk.asString("COMMENTS").rfind("P:", 0) == 0 ? 2 : 1;
        lines += size;
        CheckSlot slot;
        if (!looked || investor != seen) {
            looked = true;
            seen = investor;
            found = SeekInvestor(investors, investor);
            oneCheck = found && investors.asBoolean("ONECHECK");
            // Paid by ACH only when the export will accept the investor's bank data; otherwise a
            // paper check, so the investor is paid once either way.
            paidByAch = found && PaidByAch(ReadAchInvestor(investors));
        }
        if (investor != current) {
            ++n;
            current = investor;
            lines = size;
        } else if (lines > 13) {
            if (oneCheck) {
                slot.heldByOneCheck = true;
            } else {
                ++n;
                lines = size;
            }
        }
        slot.number = n;
        slot.directDeposit = paidByAch;
        each(slot);
    }
    return n + 1;
}

long NumberChecks(TData& data, const CheckRunChoice& choice, long n, const ServicingBank& bank, xbase::Table& tempChk)
{
    xbase::Table& chk = data.tblChkFile;
    // The controls over the walked tables follow once, at the end, not every row.
    const ui::ControlsDisabled quietEntries(chk), quietInvestors(data.tblInvestors);
    struct Planned {
        std::uint32_t record;
        CheckSlot slot;
    };
    std::vector<Planned> plan;
    // The work table is filled in the run's order as the plan walks the entries, each copied
    // with the number it is about to get, so no entry is found a second time.
    const core::RecordCopier copier(chk, tempChk);
    const NumberFields numberFields(tempChk);
    const long next = PlanChecks(data, choice, n, [&](const CheckSlot& slot) {
        plan.push_back({chk.recNo(), slot});
        FillTempChk(copier, chk, tempChk, bank, choice.netOfServicingFee, slot.heldByOneCheck, [&] {
            NumberCopy(tempChk, numberFields, slot, choice.checkDate);
        });
    });
    // The entries are numbered in record order: a transaction keeps each row's lock to its end,
    // and the locks of rows taken one after another (a month's entries were written so) lie side
    // by side.
    std::vector<std::size_t> order(plan.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return plan[a].record < plan[b].record; });
    // Stepping by record number, the cursor need not find each row in a tag.
    const TagKept kept(chk);
    chk.setIndexTag("");
    for (std::size_t k : order) {
        const Planned& p = plan[k];
        StepTo(chk, p.record);
        chk.edit();
        NumberEntry(chk, p.slot, choice.checkDate);
        chk.post();
    }
    return next;
}

long NumberCheckRun(TData& data, const CheckRunChoice& choice, long first, const ServicingBank& bank,
                    xbase::Table& tempChk, bool clearEarlier)
{
    xbase::Transaction tx(xbase::Transaction::Rows::Many);
    if (clearEarlier)
        ClearNumbering(data.tblChkFile);
    const long next = NumberChecks(data, choice, first, bank, tempChk);
    tx.commit();
    return next;
}

int NumberedEntries(xbase::Table& chkFile)
{
    // In record order: a count needs no tag, and outside a transaction a walk through one takes
    // and lets go of the index lock at every step.
    const TagKept kept(chkFile);
    chkFile.setIndexTag("");
    int n = 0;
    for (chkFile.first(); !chkFile.eof(); chkFile.next())
        if (chkFile.asBoolean("CHK_PAID"))
            ++n;
    return n;
}

void ClearNumbering(xbase::Table& chkFile)
{
    for (chkFile.first(); !chkFile.eof(); chkFile.next()) {
        // An entry pending already (not paid, no number, no date) would be written as it is.
        if (!chkFile.isBlank("CHK_PAID") && !chkFile.asBoolean("CHK_PAID") && chkFile.isBlank("CHK_NUM") &&
            chkFile.isBlank("CHK_DATE"))
            continue;
        chkFile.edit();
        chkFile.clearField("CHK_NUM");
        chkFile.clearField("CHK_DATE");
        chkFile.setBoolean("CHK_PAID", false);
        chkFile.post();
    }
}

FeeTotals CollectFees(TData& data, base::Date checkDate, long brokerCheck)
{
    xbase::Table& chk = data.tblChkFile;
    const Collected c = ReadFeesToCollect(chk);
    // Without fees no broker check is written: the entries then name none.
    if (c.fees.total().isZero())
        brokerCheck = 0;
    {
        const TagKept kept(chk);
        const FeeMarkFields marks(chk);
        for (std::uint32_t r : c.rows) {
            chk.go(r);
            chk.edit();
            SetFeeMarks(chk, marks, checkDate, brokerCheck);
            chk.post();
        }
    }
    MarkPaymentsPrinted(data.tblServFile, c.payments);
    return c.fees;
}

void InsertBrokerEntry(TData& data, const FeeTotals& fees, long number, base::Date checkDate, base::Date holdDate)
{
    xbase::Table& chk = data.tblChkFile;
    chk.insert();
    chk.setString("INV_NUM", "BROKER");
    chk.setString("ACCOUNT", "FEES");
    chk.setString("COMMENTS", "SERVICING FEES");
    chk.setString("USER", data.UserName);
    chk.setInteger("CHK_NUM", number);
    chk.setCurrency("SRVC_FEE", fees.srvcFee);
    chk.setCurrency("SVCDIF_FEE", fees.svcDifFee);
    chk.setCurrency("OTHER_FEES", fees.otherFees);
    chk.setCurrency("TOTAL_CHK", fees.total());
    chk.setBoolean("CHK_PAID", true);
    chk.setBoolean("SRVC_FEE_P", true);
    chk.setDate("SRVC_FEE_D", checkDate);
    chk.setDate("CHK_DATE", checkDate);
    chk.setDate("HOLD_DATE", holdDate);
    chk.post();
}

void MarkNsfPrinted(xbase::Table& servFile, base::Date holdDate)
{
    MarkPrinted(servFile, {}, &holdDate);
}

int MoveToHistory(TData& data)
{
    return MoveEntriesToHistory(data, {}, base::Date(), 0);
}

void RecomputeInvested(TData& data, const std::string& first, const std::string& last,
                       const std::function<void(const std::string&)>& status)
{
    HeldTable loans(data, data.tblLoans), shares(data, data.tblShare), investors(data, data.tblInvestors);
    xbase::Table& chk = data.tblChkFile;
    xbase::Table& share = data.tblShare;
    xbase::Table& loan = data.tblLoans;
    loan.setIndexTag("ACCOUNT");
    share.setIndexTag("INV_NUM");
    chk.setIndexTag("INV_NUM");
    std::string previous;
    bool any = false;
    try {
        for (chk.first(); !chk.eof(); chk.next()) {
            const std::string investor = chk.asString("INV_NUM");
            if (!InRange(investor, first, last) || (any && investor == previous))
                continue;
            any = true;
            previous = investor;
            if (status)
                status("Recomputing Investor # " + investor);
            double invested = 0;
            const std::string key = records::InvestorKey(investor);
            if (share.findKey(key)) {
                for (; !share.eof() && share.asString("INV_NUM") == investor; share.next()) {
                    if (!loan.findKey(records::AccountKey(share.asString("ACCOUNT"))))
                        continue;
                    const double amount = loan.asFloat("LOANAMT"), balance = loan.asFloat("REM_BAL");
                    if (amount != 0 && balance != 0)
                        invested += vem32::RoundDecimals(share.asFloat("AMT_INVEST") * balance / amount, 1);
                }
            }
            if (!SeekInvestor(data.tblInvestors, investor))
                continue;
            data.tblInvestors.edit();
            data.tblInvestors.setFloat("INVESTED", invested);
            data.tblInvestors.post();
        }
    } catch (...) {
        share.setIndexTag("ACCOUNT");
        if (status)
            status("");
        throw;
    }
    share.setIndexTag("ACCOUNT");
    if (status)
        status("");
}

long PayCheckRun(TData& data, const CheckRunChoice& c, long n)
{
    long brokerNumber = 0;
    HeldTable company(data, data.tblCompany);
    // The controls over the walked tables follow once, at the end, not every row.
    const ui::ControlsDisabled quietEntries(data.tblChkFile), quietHistory(data.tblChkHist),
        quietPayments(data.tblServFile);
    // Thousands of rows in each table: every table's writes wait for the commit.
    xbase::Transaction tx(xbase::Transaction::Rows::Many);
    // Every entry collected now leaves for the history in this transaction: its fee marks are
    // written on its history row alone. The payments and NSF rows are marked in one walk.
    const Collected collected = ReadFeesToCollect(data.tblChkFile);
    const FeeTotals& fees = collected.fees;
    if (!fees.total().isZero()) {
        brokerNumber = n;
        InsertBrokerEntry(data, fees, n, c.checkDate, c.holdDate);
        ++n;
    }
    MarkPrinted(data.tblServFile, collected.payments, &c.holdDate);
    MoveEntriesToHistory(data, collected.rows, c.checkDate, brokerNumber);
    xbase::Table& co = data.tblCompany;
    co.first();
    co.edit();
    co.setInteger("CHK_NUM", n);
    co.setDate("CHK_DATE", c.checkDate);
    co.post();
    tx.commit();
    return brokerNumber;
}

} // namespace servicing
