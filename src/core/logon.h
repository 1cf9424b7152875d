#pragma once
// The logon at start-up. This is the interim logon: it asks for a name and a password through
// the prompt service, accepts a user of USERS.DBF whose password matches, and while USERS.DBF
// holds no row it makes the first name typed its first user, at level 5.
#include "ui/Prompt.h"

#include <string>

class TData;

class TLogonDlg {
public:
    TLogonDlg(TData& data, bool& logonOk);

    // Asks once; Cancel when the user cancelled, else Ok (whether or not the logon succeeded:
    // the caller asks again until it has).
    ui::Answer ShowModal();
    // One attempt with what was typed (upper-cased as the edits do).
    void OKBtnClick(const std::string& userName, const std::string& password);

private:
    TData& data_;
    bool& logonOk_;
};

namespace core {
// Whether a typed password matches its stored form: a salted hash, or the plain text older
// data kept.
bool PasswordMatches(const std::string& stored, const std::string& typed);
// The stored form of a new password (a salted one-way hash).
std::string PasswordHash(const std::string& typed);
} // namespace core
