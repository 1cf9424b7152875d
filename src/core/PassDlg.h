#pragma once
// The two company-wide passwords: the check-printing password (COMPANY.CK_PASS) and the master
// password (COMPANY.DEF_ACCT). Each guards its commands only when it is set.
#include <string>

// True at once when COMPANY.CK_PASS is empty; otherwise asks once under the caption and gives
// true when the typed password matches.
bool AskPassword(const std::string& caption);
// AskPassword under "Enter Check Printing Password".
bool AskCheckPrintingPassword();
// True at once when COMPANY.DEF_ACCT is empty; otherwise asks until the typed password matches
// (true) or the user cancels (false).
bool AskMasterPassword();
