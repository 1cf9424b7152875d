#include "servicing/ZeroCheck.h"

#include "base/Currency.h"
#include "core/DataMod.h"
#include "records/Investors.h"
#include "records/NewAccount.h"
#include "servicing/CheckRun.h"
#include "xbase/Table.h"

namespace servicing {

namespace {

using base::Currency;

// Gives a table its tag back however the walk ends.
class TagKept {
public:
    TagKept(xbase::Table& t, const char* tag) : t_(t), tag_(t.isOpen() ? t.indexTag() : std::string())
    {
        t_.setIndexTag(tag);
    }
    ~TagKept()
    {
        try {
            if (t_.isOpen())
                t_.setIndexTag(tag_);
        } catch (const std::exception&) {
        }
    }
    TagKept(const TagKept&) = delete;
    TagKept& operator=(const TagKept&) = delete;

private:
    xbase::Table& t_;
    std::string tag_;
};

int RowCount(xbase::Table& t)
{
    int n = 0;
    for (t.first(); !t.eof(); t.next())
        ++n;
    return n;
}

// The investor's part of the loan's balance: the balance in the share of the loan amount.
Currency PartOfBalance(const xbase::Table& loan, Currency invested)
{
    const Currency amount = loan.asCurrency("LOANAMT");
    if (amount.isZero() || amount < invested)
        return {};
    return Currency::fromReal(loan.asCurrency("REM_BAL").real() * invested.real() / amount.real());
}

} // namespace

ZeroCheckResult PrepareZeroEntries(TData& data, base::Date holdDate, const ZeroCheckProgress& progress)
{
    ZeroCheckResult result;
    HeldTable heldChk(data, data.tblChkFile), heldShare(data, data.tblShare), heldLoan(data, data.tblLoans);
    xbase::Table& chk = data.tblChkFile;
    xbase::Table& share = data.tblShare;
    xbase::Table& loan = data.tblLoans;
    TagKept shareTag(share, "INV_NUM");
    TagKept chkTag(chk, "INV_NUM");
    TagKept loanTag(loan, "ACCOUNT");
    auto status = [&](const std::string& text) {
        if (progress.status)
            progress.status(text);
    };
    auto step = [&] {
        if (progress.step)
            progress.step();
    };
    try {
        if (progress.start)
            progress.start(RowCount(chk) + RowCount(share));

        // Entries that pay nothing go; a fee-only entry stays, its fees are still to be collected.
        chk.first();
        while (!chk.eof()) {
            step();
            if (AllAmountsZero(chk)) {
                chk.deleteRecord();  // the cursor moves on to the next row
                ++result.removed;
            } else {
                chk.next();
            }
        }

        share.first();
        while (!share.eof()) {
            step();
            const std::string investor = share.asString("INV_NUM");
            const std::string account = share.asString("ACCOUNT");
            const std::string invKey = records::InvestorKey(investor);
            const std::string key = invKey + records::AccountKey(account);
            bool wanted = false;
            if (chk.findKey(invKey))
                wanted = !chk.findKey(key) || chk.asDate("HOLD_DATE") > holdDate;
            if (!wanted) {
                share.next();
                continue;
            }
            // The investor's rows in the loan count together; a row that left the loan by the hold
            // date counts for nothing.
            Currency invested;
            bool holds = false;
            std::string lastName;
            for (;;) {
                const base::Date out = share.asDate("DATE_OUT");
                if (out.isBlank() || out > holdDate) {
                    invested += share.asCurrency("AMT_INVEST");
                    holds = true;
                    lastName = share.asString("BORR_LNAME");
                }
                share.next();
                if (share.eof() || share.asString("INV_NUM") != investor || share.asString("ACCOUNT") != account)
                    break;
                step();
            }
            if (!holds || !loan.findKey(records::AccountKey(account)) || !(loan.asCurrency("REM_BAL") > Currency()))
                continue;
            status("Loan # " + account + " Investor # " + investor);
            chk.insert();
            try {
                chk.setString("ACCOUNT", account);
                chk.setString("INV_NUM", investor);
                chk.setString("BORR_LNAME", lastName);
                chk.setCurrency("TOTAL_CHK", {});
                chk.setBoolean("PRTJRNL", true);
                chk.setBoolean("CHK_PAID", false);
                chk.setBoolean("SRVC_FEE_P", false);
                chk.setDate("HOLD_DATE", holdDate);
                chk.setDate("I_PAID_TO", loan.asDate("INT_PAID_2"));
                chk.setCurrency("REM_BAL", PartOfBalance(loan, invested));
                chk.post();
            } catch (...) {
                chk.cancel();
                throw;
            }
            ++result.added;
        }
    } catch (...) {
        status("");
        throw;
    }
    status("");
    return result;
}

} // namespace servicing
