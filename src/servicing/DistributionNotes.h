#pragma once
// What the distribution of a payment says to the user outside its writes: the diagnostic boxes
// of the switch files "debug.txt" (each investor's figures, the totals, a fee typed over) and
// "debugx.txt" (each check entry), gathered while the post writes and shown once it is done,
// and the note-sale balance question, asked after the post (a box never waits while the post
// holds its locks). The texts and the question are handed back; the payment window shows and asks.
#include "servicing/Notice.h"
#include "servicing/PaymentDistribution.h"

#include "base/Currency.h"

#include <optional>
#include <string>
#include <vector>

class TData;

namespace servicing {

struct DiagnosticSwitches {
    bool debug = false;   // "debug.txt" in the folder
    bool entries = false; // "debugx.txt" in the folder
};
DiagnosticSwitches DiagnosticSwitchesIn(const std::string& folder);

// The boxes' texts for a payment's new entries, in the order they are shown; empty without a switch.
std::vector<std::string> DistributionDiagnostics(const DistPayment& payment, const std::vector<CheckEntry>& entries,
                                                 const DiagnosticSwitches& switches);

inline constexpr const char* NoteSaleBalanceTitle = "New Balance";
inline constexpr const char* NoteSaleBalancePrompt = "New Combined Balance of Investor's Principal $";
inline constexpr const char* MsgNoteSaleNegative = "These funds should be applied to Investor's Principal, Fees, Etc.";

// After a distribution of the current payment row (SERVFILE) of the current loan row: when the
// loan records a note sale (NOTESEL_D), the payment is no initial one and noteSaleRecalc
// ("EXCALC=TRUE") is on, the sum of the REM_BAL of the payment's entries is offered as the
// investors' new combined balance (NoteSaleBalancePrompt, initial the sum as typed). Nothing when
// nothing is to be asked.
struct NoteSaleOffer {
    base::Currency sum;
    std::string initial;
};
std::optional<NoteSaleOffer> NoteSaleBalanceOffer(TData& data, bool noteSaleRecalc);

// The balance the user typed, the offered sum when it is blank, cannot be read or was cancelled;
// a negative balance comes with MsgNoteSaleNegative (with a beep), shown before it is stored.
struct NoteSaleAnswer {
    base::Currency balance;
    std::vector<Notice> notices;
};
NoteSaleAnswer NoteSaleBalanceAnswer(const std::optional<std::string>& typed, const NoteSaleOffer& offer);

// LOAN.NOTESEL_R of the current loan row, in a write of its own.
void StoreNoteSaleBalance(TData& data, base::Currency balance);

} // namespace servicing
