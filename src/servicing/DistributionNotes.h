#pragma once
// What the distribution of a payment says to the user outside its writes: the diagnostic boxes
// of the switch files "debug.txt" (each investor's figures, the totals, a fee typed over) and
// "debugx.txt" (each check entry), gathered while the post writes and shown once it is done,
// and the note-sale balance question, asked after the post (a box never waits while the post
// holds its locks).
#include "servicing/PaymentDistribution.h"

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
void ShowDistributionDiagnostics(const std::vector<std::string>& texts);

inline constexpr const char* NoteSaleBalanceTitle = "New Balance";
inline constexpr const char* NoteSaleBalancePrompt = "New Combined Balance of Investor's Principal $";
inline constexpr const char* MsgNoteSaleNegative = "These funds should be applied to Investor's Principal, Fees, Etc.";

// After a distribution of the current payment row (SERVFILE) of the current loan row: when the
// loan records a note sale (NOTESEL_D), the payment is no initial one and noteSaleRecalc
// ("EXCALC=TRUE") is on, offers the sum of the REM_BAL of the payment's entries as the investors'
// new combined balance and stores the answer (the sum when it cannot be read) in LOAN.NOTESEL_R,
// in a write of its own. A negative balance first beeps with MsgNoteSaleNegative. False when
// nothing was asked.
bool AskNoteSaleBalance(TData& data, bool noteSaleRecalc);

} // namespace servicing
