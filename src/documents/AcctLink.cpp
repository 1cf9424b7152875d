/*
 * Turns table rows of a date range into balanced double-entry transactions and writes them out for
 * import. ReadBatchRows copies the rows into plain structs, ExportAccountingBatch computes the
 * transactions from those without touching a table, and the file writer, the report filler and
 * MarkExported each take the finished batch. Accounts stay numbers in the batch and become names
 * only on output, through the map from ReadAccountMap. Check rows must arrive grouped by check
 * number, which the reading order provides. MarkExported belongs after a successful write, because
 * a flag set earlier would claim rows that no file holds.
 */
#include "documents/AcctLink.h"

#include "core/DataMod.h"
#include "core/Vem32.h"
#include "reports/ReportDialog.h"
#include "xbase/Table.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace documents {

namespace {

using base::Currency;
using base::Date;

// Both ends count as inside, so a range of one day works. A blank date is outside whatever the
// range, and a range whose end lies before its start holds nothing.
bool InRange(Date d, Date from, Date to) { return !d.isBlank() && !(d < from) && !(to < d); }

std::string ClearedMark(const std::string& cleared)
{
    // An empty mark also gives "N". Fundings do not pass through here; their clear field stays
    // empty.
    return cleared == "X" || cleared == "x" ? "Y" : "N";
}

// Adds a line; a zero SPL line is left out, the TRNS line always stays.
void AddLine(AcctTransaction& t, bool trns, int gl, Currency amount)
{
    if (!trns && amount.isZero())
        return;
    AcctLine line;
    line.trns = trns;
    line.gl = gl;
    line.amount = amount;
    t.lines.push_back(line);
}

// The TRNS line alone does not decide: a deposit of 0 with 100 of principal and -100 of late fees
// still has lines that count, so it is kept.
bool AllZero(const AcctTransaction& t)
{
    return std::all_of(t.lines.begin(), t.lines.end(), [](const AcctLine& l) { return l.amount.isZero(); });
}

// Stamps the shared fields on the lines and moves the transaction into the batch. The id is the
// caller's counter, passed by reference, so numbering runs on across fundings, deposits and
// checks. A dropped transaction returns before taking a number and leaves no gap; its record
// numbers are dropped with it, so MarkExported does not see those rows.
void Finish(AcctBatch& batch, AcctTransaction t, const std::string& type, Date date, const std::string& name,
            const std::string& docNum, const std::string& clear, const std::string& custNum, int& id)
{
    if (AllZero(t))
        return;
    for (AcctLine& l : t.lines) {
        l.id = id++;
        l.type = type;
        l.date = date;
        l.name = name;
        l.docNum = docNum;
        l.clear = clear;
        l.custNum = custNum;
    }
    batch.transactions.push_back(std::move(t));
}

} // namespace

bool IsImportableType(const std::string& type)
{
    // The comparison is by content and case-sensitive. The array size has to equal the number of
    // names: a larger size would fill the rest with null pointers, which a std::string cannot be
    // compared with.
    static const std::array<const char*, 16> kTypes = {
        "BEGINBALCHECK", "BILL",    "BILL REFUND",     "CASH REFUND", "CASH SALE", "CCARD REFUND",
        "CHECK",         "CREDIT CARD", "CREDIT MEMO", "DEPOSIT",     "ESTIMATES", "GENERAL JOURNAL",
        "INVOICE",       "PAYMENT", "PURCHORD",        "TRANSFER"};
    return std::find(kTypes.begin(), kTypes.end(), type) != kTypes.end();
}

AcctBatch ExportAccountingBatch(const BatchRows& rows)
{
    AcctBatch batch;
    int id = 1;
    for (const FundingRow& f : rows.fundings) {
        // Only an amount above zero is posted; zero and negative fundings are passed over.
        if (!(Currency() < f.amtInvest))
            continue;
        AcctTransaction t;
        t.kind = AcctTransaction::Kind::Funding;
        AddLine(t, true, 160, f.amtInvest);
        AddLine(t, false, 250, -f.amtInvest);
        // The package has no funding type: a funding is a journal entry between the two accounts.
        Finish(batch, std::move(t), "GENERAL JOURNAL", f.dateIn, f.account, {}, {}, f.custNum, id);
    }
    for (const DepositRow& d : rows.deposits) {
        if (d.exported)
            ++batch.exportedBefore;
        AcctTransaction t;
        t.kind = AcctTransaction::Kind::Deposit;
        t.recNos.push_back(d.recNo);
        // The service fee is taken out of the interest on 410 and posted on its own on 470, so the
        // two lines together carry the full interest. Credits are negative here, against the
        // positive bank line on 100.
        const std::array<std::pair<int, Currency>, 7> spl = {{{160, -d.principal},
                                                              {410, -(d.interest - d.srvcFee)},
                                                              {420, -d.lateFees},
                                                              {430, -d.otherB},
                                                              {440, -d.otherI},
                                                              {450, -d.otherVAmt},
                                                              {470, -d.srvcFee}}};
        AddLine(t, true, 100, d.amtRec);
        // The sum runs over the bank line and the splits, and 380 takes its opposite. Received
        // 1000 with principal 600, interest 350, service fee 50 and late fees 20 gives -600, -300,
        // -20 and -50; 30 is left over, so 380 gets -30 and the lines add up to zero.
        Currency sum = d.amtRec;
        for (const auto& [gl, amount] : spl) {
            AddLine(t, false, gl, amount);
            sum += amount;
        }
        AddLine(t, false, 380, -sum);
        Finish(batch, std::move(t), "DEPOSIT", d.depDate, d.account, d.bankNum, ClearedMark(d.cleared), d.custNum,
               id);
    }
    // Each pass takes one run of neighbouring rows with the same check number, from i up to but
    // not including j. Rows of one check that were not adjacent would become separate
    // transactions.
    for (std::size_t i = 0; i < rows.checks.size();) {
        std::size_t j = i;
        Currency total, fees, principal, other;
        AcctTransaction t;
        t.kind = AcctTransaction::Kind::Check;
        for (; j < rows.checks.size() && rows.checks[j].chkNum == rows.checks[i].chkNum; ++j) {
            const CheckRow& c = rows.checks[j];
            if (c.exported)
                ++batch.exportedBefore;
            t.recNos.push_back(c.recNo);
            total += c.totalChk;
            // A FEES row goes whole to 105; another row is split into principal for 250 and the
            // rest for 510. A check with a row of 500, principal 400, and a FEES row of 25 posts
            // -525 on 100, 25 on 105, 400 on 250 and 100 on 510.
            if (c.account == "FEES") {
                fees += c.totalChk;
            } else {
                principal += c.principal;
                other += c.totalChk - c.principal;
            }
        }
        // The run holds at least row i, so j - 1 is valid. Date, name, cleared mark and customer
        // number all come from this last row; ReadBatchRows fills the customer number of a check
        // on that row only.
        const CheckRow& last = rows.checks[j - 1];
        AddLine(t, true, 100, -total);
        AddLine(t, false, 105, fees);
        AddLine(t, false, 250, principal);
        AddLine(t, false, 510, other);
        AddLine(t, false, 380, total - fees - principal - other);
        // One type per transaction: a check that puts money back into the bank is a deposit.
        const std::string type = Currency() < -total ? "DEPOSIT" : "CHECK";
        Finish(batch, std::move(t), type, last.chkDate, last.invNum, std::to_string(last.chkNum),
               ClearedMark(last.cleared), last.custNum, id);
        i = j;
    }
    return batch;
}

BatchRows ReadBatchRows(TData& data, const BatchRange& range)
{
    BatchRows rows;
    HeldTable servHeld(data, data.tblServFile), chkHeld(data, data.tblChkHist), shareHeld(data, data.tblShare);
    std::unique_ptr<HeldTable> propHeld;
    if (range.customerColumn)
        propHeld = std::make_unique<HeldTable>(data, data.tblProperties);
    std::vector<xbase::Table*> kept = {&data.tblServFile, &data.tblChkHist, &data.tblShare};
    if (range.customerColumn)
        kept.push_back(&data.tblProperties);
    // Declared after the holds and so destroyed before them: the tables are still held when this
    // object ends.
    reports::KeepPositions keep(data, kept);

    // The customer number is looked up again only when the account changes.
    std::string lastAccount, lastCust;
    bool looked = false;
    // Looks up the account in the property table, which none of the loops below scans, so the
    // lookup cannot disturb a running scan. An account that is not found gives an empty number,
    // and that result is remembered too. The looked flag tells a remembered empty account from no
    // lookup at all.
    auto custOf = [&](const std::string& account) -> std::string {
        if (!range.customerColumn)
            return {};
        if (looked && account == lastAccount)
            return lastCust;
        xbase::Table& p = data.tblProperties;
        p.setIndexTag("ACCOUNT");
        lastCust = p.findKey(account) ? p.asString("RE_AGT") : std::string();
        lastAccount = account;
        looked = true;
        return lastCust;
    };

    if (range.includeFundings) {
        xbase::Table& s = data.tblShare;
        s.setIndexTag("");
        for (s.first(); !s.eof(); s.next()) {
            const Date d = s.asDate("DATE_IN");
            if (!InRange(d, range.from, range.to) || !(Currency() < s.asCurrency("AMT_INVEST")))
                continue;
            const std::string account = s.asString("ACCOUNT");
            rows.fundings.push_back({account, d, s.asCurrency("AMT_INVEST"), custOf(account)});
        }
    }
    {
        xbase::Table& s = data.tblServFile;
        s.setIndexTag("DEP_DATE");
        // The whole table is walked and rows outside the range are skipped, so the index only sets
        // the order of the deposits.
        for (s.first(); !s.eof(); s.next()) {
            DepositRow r;
            r.depDate = s.asDate("DEP_DATE");
            if (!InRange(r.depDate, range.from, range.to))
                continue;
            // The record number is what lets MarkExported return to this row later.
            r.recNo = s.recNo();
            r.account = s.asString("ACCOUNT");
            r.bankNum = s.asString("BANK_NUM");
            r.cleared = s.asString("CLEARED");
            r.exported = s.asBoolean("EXPORTED");
            r.amtRec = s.asCurrency("AMT_REC");
            r.principal = s.asCurrency("PRINCIPAL");
            r.interest = s.asCurrency("INTEREST");
            r.srvcFee = s.asCurrency("SRVC_FEE");
            r.lateFees = s.asCurrency("LATE_FEES");
            r.otherB = s.asCurrency("OTHER_B");
            r.otherI = s.asCurrency("OTHER_I");
            r.otherVAmt = s.asCurrency("OTHER_VAMT");
            r.custNum = custOf(r.account);
            rows.deposits.push_back(std::move(r));
        }
    }
    {
        xbase::Table& c = data.tblChkHist;
        // This order puts the rows of one check next to each other, as ExportAccountingBatch
        // needs. The date test below works row by row, so a check whose rows carry different dates
        // keeps only those inside the range.
        c.setIndexTag("CHK_NUM");
        for (c.first(); !c.eof(); c.next()) {
            CheckRow r;
            r.chkDate = c.asDate("CHK_DATE");
            if (!InRange(r.chkDate, range.from, range.to))
                continue;
            r.recNo = c.recNo();
            r.account = c.asString("ACCOUNT");
            r.invNum = c.asString("INV_NUM");
            r.chkNum = c.asInteger("CHK_NUM");
            r.cleared = c.asString("CLEARED");
            r.exported = c.asBoolean("EXPORTED");
            r.totalChk = c.asCurrency("TOTAL_CHK");
            r.principal = c.asCurrency("PRINCIPAL");
            rows.checks.push_back(std::move(r));
        }
        // The customer of a check is its last row's account.
        for (std::size_t i = 0; i < rows.checks.size(); ++i)
            if (i + 1 == rows.checks.size() || rows.checks[i + 1].chkNum != rows.checks[i].chkNum)
                rows.checks[i].custNum = custOf(rows.checks[i].account);
    }
    return rows;
}

AccountMap ReadAccountMap(TData& data)
{
    AccountMap map;
    HeldTable held(data, data.tblAcctLink);
    reports::KeepPositions keep(data, {&data.tblAcctLink});
    xbase::Table& t = data.tblAcctLink;
    t.setIndexTag("GL_ACT");
    for (t.first(); !t.eof(); t.next()) {
        AccountMapRow r;
        r.gl = static_cast<int>(t.asInteger("GL_ACT"));
        r.definition = t.asString("ACCT_DEF");
        r.accountName = t.asString("QB_DESC");
        // Leading blanks too: the package matches the account name exactly.
        r.definition.erase(0, r.definition.find_first_not_of(' '));
        // A field of blanks only is emptied, since the search then returns npos and erase removes
        // everything. AccountName answers an empty name with the GL number.
        r.accountName.erase(0, r.accountName.find_first_not_of(' '));
        // emplace does not overwrite, so when two rows share a GL number the first one read wins.
        map.emplace(r.gl, r);
    }
    return map;
}

std::string CheckAccountMap(TData& data)
{
    // Reads the table itself instead of an AccountMap, so rows with a repeated GL number, which
    // the map would drop, are checked as well. The search stops at the first bad row in GL order.
    HeldTable held(data, data.tblAcctLink);
    reports::KeepPositions keep(data, {&data.tblAcctLink});
    xbase::Table& t = data.tblAcctLink;
    t.setIndexTag("GL_ACT");
    for (t.first(); !t.eof(); t.next()) {
        const std::string gl = std::to_string(t.asInteger("GL_ACT"));
        const std::string name = t.asString("QB_DESC");
        if (name.find_first_not_of(' ') == std::string::npos)
            return "GL Account# " + gl + " has a blank corresponding Quickbooks GL. Update before doing export";
        // TabValue would turn such a character into a blank on output, and the name would then no
        // longer match the package's account exactly.
        if (name.find_first_of("\t\r\n") != std::string::npos)
            return "GL Account# " + gl +
                   " has a corresponding Quickbooks GL holding a tab or a line break. Update before doing export";
    }
    return {};
}

std::string IifAmount(Currency amount)
{
    std::string s = amount.toString(4);
    // Zeros are stripped only behind a decimal point: 12.5000 becomes 12.5 and 100.0000 becomes
    // 100, while a plain 100 must keep its zeros.
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.')
            s.pop_back();
    }
    // A negative amount that rounds to nothing would otherwise be written with a sign.
    if (s == "-0")
        s = "0";
    return s;
}

std::string AccountName(const AccountMap& map, int gl)
{
    const auto it = map.find(gl);
    if (it == map.end() || it->second.accountName.empty())
        return std::to_string(gl);
    return it->second.accountName;
}

namespace {

std::string CsvValue(const std::string& v)
{
    // A value without a comma, quote or line break goes out bare. Otherwise it is wrapped in
    // quotes and each inner quote is doubled: 5" pipe becomes "5"" pipe".
    if (v.find_first_of(",\"\r\n") == std::string::npos)
        return v;
    std::string q = "\"";
    for (char c : v) {
        if (c == '"')
            q += '"';
        q += c;
    }
    return q + "\"";
}

// A value that cannot break the IIF columns: a TAB or a line break becomes a blank.
std::string TabValue(std::string v)
{
    std::replace_if(v.begin(), v.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
    return v;
}

// Joins values into one line and counts the lines written. It keeps a reference to the stream,
// which must outlive it, and reports failure by throwing, which WriteAccountingFile catches.
class LineWriter {
public:
    LineWriter(std::ofstream& out, bool csv, int failAfter) : out_(out), csv_(csv), failAfter_(failAfter) {}
    void write(const std::vector<std::string>& values)
    {
        // With a limit of 3 three lines go out and the fourth call throws; 0 fails on the first
        // line and a negative limit switches the test off.
        if (failAfter_ >= 0 && written_ >= failAfter_)
            throw std::runtime_error("write failed");
        std::string line;
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i)
                line += csv_ ? ',' : '\t';
            line += csv_ ? CsvValue(values[i]) : TabValue(values[i]);
        }
        line += "\r\n";
        out_.write(line.data(), static_cast<std::streamsize>(line.size()));
        if (!out_)
            throw std::runtime_error("write failed");
        ++written_;
    }

private:
    std::ofstream& out_;
    bool csv_;
    int failAfter_;
    int written_ = 0;
};

std::vector<std::string> Header(const char* first, const char* id, bool customer)
{
    // The column order here and the value order in WriteAccountLinkLine must be changed together,
    // as nothing else ties a value to its heading.
    std::vector<std::string> h = {first, id, "TRNSTYPE", "DATE", "ACCNT", "NAME", "CLASS", "AMOUNT", "DOCNUM", "CLEAR"};
    if (customer)
        h.emplace_back("CUST_NUM");
    return h;
}

// The header lines of the transaction and split lines, and with withEnd the end line's too.
void WriteIifHeader(LineWriter& w, bool customer, bool withEnd)
{
    w.write(Header("!TRNS", "TRNSID", customer));
    w.write(Header("!SPL", "SPLID", customer));
    if (withEnd)
        w.write({"!ENDTRNS"});
}

void WriteAccountLinkLine(LineWriter& w, const AcctLine& l, const AccountMap& map, bool customer)
{
    // AcctLine has no class, so the CLASS column gets an empty value that keeps the later columns
    // in place.
    std::vector<std::string> v = {l.trns ? "TRNS" : "SPL", std::to_string(l.id), l.type, l.date.toMdy(),
                                  AccountName(map, l.gl), l.name, "", IifAmount(l.amount), l.docNum, l.clear};
    if (customer)
        v.push_back(l.custNum);
    w.write(v);
}

} // namespace

bool WriteAccountingFile(const std::string& path, const AcctBatch& batch, const AccountMap& map, bool customerColumn,
                         std::string& error, int failAfterLines)
{
    namespace fs = std::filesystem;
    // Staying in the target's folder keeps both names on one file system, where a rename can
    // replace the target in a single step.
    const std::string temp = path + ".tmp";
    try {
        {
            // Binary mode keeps the CR LF that LineWriter adds from being translated again on
            // Windows. The enclosing block closes the stream before the rename, because an open
            // file may refuse to be renamed there.
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            if (!out)
                throw std::runtime_error("Cannot create " + temp);
            LineWriter w(out, customerColumn, failAfterLines);
            WriteIifHeader(w, customerColumn, true);
            for (const AcctTransaction& t : batch.transactions) {
                if (t.kind == AcctTransaction::Kind::Check)
                    WriteIifHeader(w, customerColumn, false);
                for (const AcctLine& l : t.lines)
                    WriteAccountLinkLine(w, l, map, customerColumn);
                w.write({"ENDTRNS"});
            }
            // Lines may still sit in the stream's buffer; flushing brings a full disk to light
            // before the target is replaced.
            out.flush();
            if (!out)
                throw std::runtime_error("Cannot write " + temp);
        }
        std::error_code ec;
        fs::rename(temp, path, ec);
        if (ec)
            throw std::runtime_error("Cannot replace " + path + ": " + ec.message());
    } catch (const std::exception& e) {
        std::error_code ec;
        // The non-throwing form is used so that a failed clean-up cannot hide the first error.
        fs::remove(temp, ec);
        error = e.what();
        return false;
    }
    return true;
}

void MarkExported(TData& data, const AcctBatch& batch)
{
    HeldTable servHeld(data, data.tblServFile), chkHeld(data, data.tblChkHist);
    reports::KeepPositions keep(data, {&data.tblServFile, &data.tblChkHist});
    for (const AcctTransaction& t : batch.transactions) {
        if (t.kind == AcctTransaction::Kind::Funding)
            continue;
        // The kind picks the table, not the type text: a check posted as DEPOSIT still has its
        // rows in CHK_HIST.
        xbase::Table& table = t.kind == AcctTransaction::Kind::Deposit ? data.tblServFile : data.tblChkHist;
        for (std::uint32_t recNo : t.recNos) {
            table.go(recNo);
            // Rows flagged by an earlier export are left unwritten, so running the same range
            // again changes only new ones.
            if (table.asBoolean("EXPORTED"))
                continue;
            table.edit();
            table.setBoolean("EXPORTED", true);
            table.post();
        }
    }
}

// The work table must have been created with kReportFields. TRANSID receives the running line
// number, so it differs on each line of one transaction. An account without a map row or
// definition shows its number instead.
void FillReportRows(xbase::Table& work, const AcctBatch& batch, const AccountMap& map)
{
    for (const AcctTransaction& t : batch.transactions)
        for (const AcctLine& l : t.lines) {
            const auto it = map.find(l.gl);
            const std::string gl = std::to_string(l.gl);
            work.append();
            work.setInteger("TRANSID", l.id);
            work.setString("TRANSTYPE", l.type);
            work.setDate("DATE", l.date);
            work.setInteger("GL_ACCT", l.gl);
            work.setString("ACCT_DEF", it != map.end() && !it->second.definition.empty() ? it->second.definition : gl);
            work.setString("QB_ACCT", AccountName(map, l.gl));
            work.setString("NAME", l.name);
            work.setCurrency("AMOUNT", l.amount);
            work.setString("DOC_NUM", l.docNum);
            work.setString("CLEAR", l.clear);
            work.setString("CUST_NUM", l.custNum);
            work.post();
        }
}

std::pair<Date, Date> DefaultRange(Date today, bool customerVariant)
{
    if (customerVariant)
        return {today, today};
    // One day before the start of this month always falls in the previous one, whatever its
    // length: on 15 May that is 30 April, which gives 1 April to 30 April. In January the step
    // leads to December of the year before.
    const Date start = vem32::MonthStart(vem32::MonthStart(today).addDays(-1));
    return {start, vem32::MonthEnd(start)};
}

} // namespace documents
