/*
 * Gathers what a posted distribution has to tell or ask the user, as plain data and without
 * showing anything. DistributionDiagnostics turns finished check entries into box texts. The
 * note-sale functions form a chain: the offer sums the stored entries, the answer settles what the
 * user typed against that offer, and the store step writes the result. The offer and the store
 * step both work on the current loan row, so the caller must stay on that row between them.
 */
#include "servicing/DistributionNotes.h"

#include "base/Format.h"
#include "core/DataFolder.h"
#include "core/DataMod.h"
#include "core/SwitchFiles.h"
#include "servicing/PaymentPosting.h"
#include "xbase/Table.h"
#include "xbase/Transaction.h"
#include "base/Trim.h"

#include <cstdlib>

namespace servicing {

namespace {

std::string Amount(base::Currency c) { return base::formatCurrency("0.00", c); }

} // namespace

DiagnosticSwitches DiagnosticSwitchesIn(const std::string& folder)
{
    return {core::SwitchFileIn(folder, "debug.txt"), core::SwitchFileIn(folder, "debugx.txt")};
}

std::vector<std::string> DistributionDiagnostics(const DistPayment& payment, const std::vector<CheckEntry>& entries,
                                                 const DiagnosticSwitches& switches)
{
    std::vector<std::string> texts;
    if (switches.debug) {
        base::Currency net, fees, service, differential;
        for (const CheckEntry& e : entries) {
            texts.push_back("Posting - inv#      :" + e.INV_NUM + "\r" + "Interest            :" + Amount(e.INTEREST) +
                            "\r" + "Principal           :" + Amount(e.PRINCIPAL) + "\r" +
                            "Servicing fee       :" + Amount(e.SRVC_FEE) + "\r" +
                            "Differential fee    :" + Amount(e.SVCDIF_FEE) + "\r" +
                            "Late fee            :" + Amount(e.LATE_FEE) + "\r" +
                            "Other fees          :" + Amount(e.OTHER_FEES) + "\r" +
                            "Check total         :" + Amount(e.TOTAL_CHK) + "\r" +
                            "Balance             :" + Amount(e.REM_BAL));
            // TOTAL_CHK is already net of both servicing fees, so the fee totals stand beside this
            // sum and are not contained in it.
            net += e.TOTAL_CHK;
            fees += e.OTHER_FEES;
            service += e.SRVC_FEE;
            differential += e.SVCDIF_FEE;
        }
        texts.push_back("Posting Totals: AMT_REC :" + Amount(payment.AMT_REC) + "\r" +
                        "Net to investors        :" + Amount(net) + "\r" + "Other fees              :" + Amount(fees) +
                        "\r" + "Servicing fees          :" + Amount(service) + "\r" +
                        "Differential fees       :" + Amount(differential));
        // The same comparison makes SplitToInvestors treat the fee as typed over.
        if (payment.SRVC_FEE != payment.SRVC_OWED)
            texts.push_back("Using entered fee " + Amount(payment.SRVC_FEE));
    }
    if (switches.entries)
        for (const CheckEntry& e : entries)
            texts.push_back("AddCheckEntry - inv# :" + e.INV_NUM + "\r" + "Balance              :" + Amount(e.REM_BAL));
    return texts;
}

std::optional<NoteSaleOffer> NoteSaleBalanceOffer(TData& d, bool noteSaleRecalc)
{
    xbase::Table& sf = d.tblServFile;
    xbase::Table& loan = d.tblLoans;
    // The eof tests come first, so that no field is read without a current row.
    if (!noteSaleRecalc || sf.eof() || loan.eof() || !loan.asBoolean("NOTESEL_D") || sf.asInteger("PMT_NUM") == 0)
        return std::nullopt;
    const std::vector<StoredEntry> entries =
        PaymentEntries(d.tblChkFile, sf.asString("ACCOUNT"), static_cast<int>(sf.asInteger("PMT_NUM")),
                       static_cast<int>(sf.asInteger("PMT_NUM_2")));
    // Without this exit, a payment with no stored entries would offer zero as the new balance.
    if (entries.empty())
        return std::nullopt;
    base::Currency sum;
    for (const StoredEntry& s : entries)
        sum += s.entry.REM_BAL;
    return NoteSaleOffer{sum, Amount(sum)};
}

NoteSaleAnswer NoteSaleBalanceAnswer(const std::optional<std::string>& typed, const NoteSaleOffer& offer)
{
    NoteSaleAnswer a;
    a.balance = offer.sum;
    // A cancelled question arrives as nullopt and skips the parsing. Blank text keeps the sum set
    // above, and text that fails to parse is caught and falls back to it.
    if (typed) {
        try {
            const std::string t = base::trim(*typed);
            if (!t.empty())
                a.balance = base::Currency::parse(t);
        } catch (const std::exception&) {
            a.balance = offer.sum;
        }
    }
    // The negative figure is still returned as typed: -5.00 comes back as -5.00 together with the
    // warning.
    if (a.balance < base::Currency()) {
        a.notices.push_back({Notice::Kind::Warning, MsgNoteSaleNegative, true});
    }
    return a;
}

void StoreNoteSaleBalance(TData& d, base::Currency balance)
{
    xbase::Table& loan = d.tblLoans;
    xbase::Transaction tx;
    try {
        loan.edit();
        loan.setCurrency("NOTESEL_R", balance);
        loan.post();
        tx.commit();
    } catch (...) {
        // A failure in commit comes after post has ended the edit, so cancel is called just when
        // the row is still being edited.
        if (loan.state() != xbase::State::Browse)
            loan.cancel();
        throw;
    }
}

} // namespace servicing
