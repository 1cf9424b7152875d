#include "servicing/PaymentRows.h"
#include "base/Rounding.h"

#include "core/AuditLog.h"
#include "core/DataMod.h"
#include "core/LoanRow.h"
#include "core/ServRow.h"
#include "core/Vem32.h"
#include "records/NewAccount.h"
#include "servicing/PostingUndo.h"
#include "xbase/Table.h"
#include "xbase/Transaction.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace servicing {

namespace {

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

base::Date NextDueDate(base::Date due, std::string_view perPeriod)
{
    if (due.isBlank())
        return due;
    if (perPeriod == "Bi Monthly")
        return due.addDays(15);
    const int months = static_cast<int>(vem32::MonthsPerPeriod(perPeriod).real());
    return due.addMonths(months);
}

std::string CarriedComment(std::string_view priorComment, std::string_view misc4)
{
    std::string comment;
    if (StartsWith(priorComment, "R:"))
        comment = std::string(priorComment);
    if (StartsWith(misc4, "P:"))
        comment = std::string(misc4);
    return comment;
}

PriorRowValues PriorRowOf(const core::ServRow& t)
{
    PriorRowValues p;
    p.PMT_NUM = t.PMT_NUM;
    p.PMT_NUM_2 = t.PMT_NUM_2;
    p.AMT_DUE = t.AMT_DUE;
    p.AMT_REC = t.AMT_REC;
    p.PAST_DUE = t.PAST_DUE;
    p.INTEREST = t.INTEREST;
    p.PRINCIPAL = t.PRINCIPAL;
    p.LATE_FEES = t.LATE_FEES;
    p.OTHER_B = t.OTHER_B;
    p.OTHER_I = t.OTHER_I;
    p.OTHER_VAMT = t.OTHER_VAMT;
    p.INT_OWED = t.INT_OWED;
    p.PRINC_OWED = t.PRINC_OWED;
    p.COMMENTS = t.COMMENTS;
    return p;
}

PriorRowValues ReadPriorRow(const xbase::Table& t)
{
    return PriorRowOf(core::ReadServRow(t));
}

IncrementalTerms IncrementalTermsOf(const core::LoanRow& loan)
{
    IncrementalTerms t;
    t.TYPE_LOAN = loan.TYPE_LOAN;
    t.PER_PERIOD = loan.PER_PERIOD;
    t.RATE = loan.RATE;
    t.INT_PAID_2 = loan.INT_PAID_2;
    t.NOTEPUR = loan.NOTEPUR;
    t.NOTEUPP = loan.NOTEUPP;
    return t;
}

IncrementalInterest ComputeIncrementalInterest(const IncrementalTerms& terms,
                                               const std::vector<records::Funding>& fundings, base::Date newDueDate,
                                               base::Date rowIntPaid2)
{
    IncrementalInterest r;
    const long double months = vem32::MonthsPerPeriod(terms.PER_PERIOD).real();
    const bool line = terms.TYPE_LOAN == "H";
    const long double cap = (line ? 31 : 30) * months;
    const long double basis = line ? 36500 : 36000;
    // A new row has no interest-paid-to date until the status step writes its due date there.
    const base::Date paidTo = rowIntPaid2.isBlank() ? newDueDate : rowIntPaid2;
    for (const records::Funding& f : fundings) {
        r.PriorBalance += f.FUND_AMT;
        if (!(f.FUND_DATE < newDueDate))
            continue;
        r.FundedBalance += f.FUND_AMT;
        const base::Date from = std::max(f.FUND_DATE, terms.INT_PAID_2);
        long double days = vem32::DayCount(!line, from, paidTo);
        days = std::min(days, cap);
        r.PeriodInterest += base::Currency::fromReal(f.FUND_AMT.real() * terms.RATE * days / basis);
    }
    if (terms.option16 == 'U') {
        const long double unused = (terms.NOTEPUR - r.FundedBalance).real() * terms.NOTEUPP / 1200 * months;
        r.UnusedLineInterest = base::FourThenCents(unused);
        r.PeriodInterest += r.UnusedLineInterest;
    }
    return r;
}

void FillNewPaymentRow(xbase::Table& t, const PaymentWindowState& s, const NewRowContext& c)
{
    const base::Date today = base::Date::today();
    t.setString("LOAN_STAT", s.PaymentStatus == ' ' ? std::string() : std::string(1, s.PaymentStatus));
    t.setString("USER", c.userName);
    t.setBoolean("LAST_REC", true);
    t.setString("ACCOUNT", c.account);
    t.setString("BORR_LNAME", c.borrowerLastName);
    t.setDate("HOLD_DATE", today.addDays(c.defGrace));
    t.setDate("DATE_REC", today);
    t.setDate("DEP_DATE", today);
    t.setCurrency("OLD_BAL", s.PriorBalance);
    t.setDate("PREV_PD", s.PreviousReceiptDate);
    t.setCurrency("NEW_BAL", s.PriorBalance - t.asCurrency("PRINCIPAL"));
    t.setInteger("PMT_NUM", s.PriorRow.PMT_NUM + 1);
    t.setDate("DATE_DUE", s.NewDueDate);
    t.setDate("NEXT_DUE", s.NewNextDue);
    t.setCurrency("AMT_DUE", s.PeriodPayment);
    t.setCurrency("AMT_REC", s.PeriodPayment);
    t.setString("COMMENTS", CarriedComment(s.PriorRow.COMMENTS, c.misc4));
    t.setBoolean("POSTED", false);
    if (!c.monthlyImpound.isZero()) {
        t.setCurrency("OTHER_VAMT", c.monthlyImpound);
        t.setString("OTHER_V", c.impoundVendor);
    }
    if (c.kestravin && !s.PriorRow.OTHER_VAMT.isZero())
        t.setString("OTHER_V", c.impoundVendor);
}

bool DeleteBlankAccountRow(xbase::Table& t)
{
    t.cancelRange();
    const std::string blank = records::AccountKey("");
    if (!t.findKey(blank))
        return false;
    t.deleteRecord();
    return true;
}

bool MarkNewestRow(xbase::Table& t)
{
    t.first();
    if (t.eof())
        return false;
    for (; !t.eof(); t.next()) {
        if (t.asBoolean("LAST_REC")) {
            t.edit();
            t.setBoolean("LAST_REC", false);
            t.post();
        }
    }
    t.last();
    t.edit();
    t.setBoolean("LAST_REC", true);
    t.post();
    return true;
}

UndoResult RestoreLoanBeforeNewest(xbase::Table& sf, xbase::Table& loan, bool excalc)
{
    UndoResult r;
    const xbase::Bookmark removed = sf.bookmark();
    if (excalc) {
        loan.editRow();
        loan.setCurrency("NOTESEL_R", loan.asCurrency("NOTESEL_R") + sf.asCurrency("NOTESEL_PB"));
        loan.setCurrency("NOTEUPI", loan.asCurrency("NOTEUPI") - sf.asCurrency("NOTESEL_AC"));
        loan.post();
    }
    sf.prior();
    if (sf.bof()) {
        // No payment is left: the loan is unpaid again. What the last payment left in the loan's
        // last-payment fields goes with it.
        loan.editRow();
        loan.setDate("INT_PAID_2", loan.asDate("DATE_FUND"));
        loan.clearField("NOTEUPI_T");
        loan.setDate("NEXT_PMT", loan.asDate("DATE_PMT_1"));
        loan.setCurrency("PAST_DUE", {});
        loan.setString("LOAN_STAT", "C");
        loan.clearField("LAST_DEP");
        loan.setInteger("LAST_PNUM", 0);
        loan.setCurrency("LAST_PAMT", {});
        loan.post();
    } else {
        r.previousRow = true;
        sf.edit();
        sf.setBoolean("LAST_REC", true);
        sf.post();
        loan.editRow();
        loan.setDate("INT_PAID_2", loan.asString("PIPESTAT") == "D" ? sf.asDate("NEXT_DUE") : sf.asDate("INT_PAID_2"));
        loan.setDate("NEXT_PMT", sf.asDate("NEXT_DUE"));
        loan.setCurrency("PAST_DUE", sf.asCurrency("PAST_DUE"));
        loan.setCurrency("REM_BAL", sf.asCurrency("NEW_BAL"));
        loan.setDate("LAST_DEP", sf.asDate("DEP_DATE"));
        loan.setInteger("LAST_PNUM", sf.asInteger("PMT_NUM"));
        loan.setCurrency("LAST_PAMT", sf.asCurrency("AMT_REC"));
        loan.post();
    }
    sf.gotoBookmark(removed);
    return r;
}

int DeleteCheckEntries(xbase::Table& chk, std::string_view account, int pmtNum, int pmtNum2)
{
    int n = 0;
    chk.setIndexTag("account");
    const std::string key = records::AccountKey(account);
    chk.setRange(key, key);  // which stands on the first row of the range
    while (!chk.eof()) {
        if (chk.asInteger("PMT_NUM") == pmtNum && chk.asInteger("PMT_NUM_2") == pmtNum2) {
            chk.deleteRecord();
            ++n;
            chk.first();  // the deleted row is gone from the walk; start over on what is left
            continue;
        }
        chk.next();
    }
    chk.cancelRange();
    chk.setIndexTag("inv_num");
    chk.first();
    return n;
}

UndoOutcome UndoPayment(TData& d, bool excalc)
{
    xbase::Table& sf = d.tblServFile;
    xbase::Table& loan = d.tblLoans;
    UndoOutcome out;
    const std::string account = sf.asString("ACCOUNT");
    const int pmtNum = static_cast<int>(sf.asInteger("PMT_NUM"));
    const int pmtNum2 = static_cast<int>(sf.asInteger("PMT_NUM_2"));
    HeldTable audit(d, d.tblTaud);
    const PostingKey key = PostingKeyOf(sf);
    const bool newest = sf.asBoolean("LAST_REC");
    if (newest)
        if (const std::string refusal = PostingUndoRefusal(d, key); !refusal.empty())
            throw std::runtime_error(refusal);
    xbase::Transaction tx;
    try {
        if (newest) {
            out.loan = RestoreLoanBeforeNewest(sf, loan, excalc);
            // What the posting wrote besides the row and its entries: the trust deposit, the
            // unapplied entry, the share and loan fields it overwrote, whose values from before
            // the posting stand over what the row before tells. The cursors read them again.
            TakeBackPosting(d, key);
            for (xbase::Table* t : {&loan, &d.tblShare, &d.tblTrust1, &d.tblUnApplied})
                if (t->isOpen() && t->recNo() != 0 && t->state() == xbase::State::Browse)
                    t->refresh();
        } else {
            // An older row goes without its posting taken back: its records go with it.
            DropPostingRecords(d, key);
        }
        if (sf.asBoolean("POSTED"))
            DeleteCheckEntries(d.tblChkFile, account, pmtNum, pmtNum2);
        core::WriteAuditLog(d, account, "DEL",
                            "DELETED PAYMENT #" + std::to_string(pmtNum) + "." + std::to_string(pmtNum2));
        if (sf.state() != xbase::State::Browse)
            sf.cancel();
        sf.deleteRecord();
        out.noneLeft = sf.isEmpty();
        if (out.noneLeft) {
            loan.editRow();
            loan.setCurrency("REM_BAL", loan.asCurrency("LOANAMT"));
            loan.post();
        }
        tx.commit();
    } catch (...) {
        for (xbase::Table* t : {&sf, &loan, &d.tblChkFile})
            if (t->isOpen() && t->state() != xbase::State::Browse)
                t->cancel();
        tx.rollback();
        for (xbase::Table* t : {&sf, &loan, &d.tblShare, &d.tblTrust1, &d.tblUnApplied})
            if (t->isOpen() && t->recNo() != 0 && t->state() == xbase::State::Browse)
                t->refresh();
        throw;
    }
    return out;
}

std::string PaidOutUndoRefusal(TData& d, std::string_view account, int pmtNum, int pmtNum2)
{
    xbase::Table& hist = d.tblChkHist;
    HeldTable held(d, hist);
    auto trimmed = [](std::string s) {
        while (!s.empty() && s.back() == ' ')
            s.pop_back();
        return s;
    };
    const std::string key = trimmed(std::string(account));
    std::string lines;
    for (hist.first(); !hist.eof(); hist.next()) {
        if (trimmed(hist.asString("ACCOUNT")) != key || hist.asInteger("PMT_NUM") != pmtNum ||
            hist.asInteger("PMT_NUM_2") != pmtNum2)
            continue;
        const std::string inv = trimmed(hist.asString("INV_NUM"));
        if (!hist.asCurrency("TOTAL_CHK").isZero())
            lines += "Check " + std::to_string(hist.asInteger("CHK_NUM")) + " to investor " + inv + " for " +
                     hist.asCurrency("TOTAL_CHK").toString(2) + " is not voided.\r";
        const base::Currency fee = hist.asCurrency("SRVC_FEE") + hist.asCurrency("SVCDIF_FEE");
        if (hist.asInteger("SRVC_FEE_C") != 0 && !fee.isZero())
            lines += "Broker check " + std::to_string(hist.asInteger("SRVC_FEE_C")) + " still includes the fee of " +
                     fee.toString(2) + " from investor " + inv + ".\r";
    }
    if (lines.empty())
        return {};
    return "This payment was paid out and cannot be deleted while its checks stand:\r" + lines +
           "Void them in Check Adjustment first.";
}

void PutNextPaymentBack(xbase::Table& sf, xbase::Table& loan)
{
    sf.last();
    const base::Date next = sf.recNo() == 0 ? loan.asDate("DATE_PMT_1") : sf.asDate("NEXT_DUE");
    loan.editRow();
    loan.setDate("NEXT_PMT", next);
    loan.post();
}

bool EarlierMonth(base::Date date, base::Date today)
{
    if (date.isBlank())
        return false;
    return date.year() * 12 + date.month() < today.year() * 12 + today.month();
}

} // namespace servicing
