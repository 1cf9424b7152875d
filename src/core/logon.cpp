#include "core/logon.h"

#include "base/Text1252.h"
#include "core/DataMod.h"

#include <sodium.h>

#include <exception>
#include <stdexcept>

namespace core {

bool PasswordMatches(const std::string& stored, const std::string& typed)
{
    if (stored.rfind("$argon2", 0) == 0) {
        if (sodium_init() < 0)
            return false;
        return crypto_pwhash_str_verify(stored.c_str(), typed.c_str(), typed.size()) == 0;
    }
    return stored == typed;
}

std::string PasswordHash(const std::string& typed)
{
    if (sodium_init() < 0)
        throw std::runtime_error("The password library cannot be started.");
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, typed.c_str(), typed.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("The password cannot be stored.");
    return out;
}

} // namespace core

TLogonDlg::TLogonDlg(TData& data, bool& logonOk) : data_(data), logonOk_(logonOk) {}

ui::Answer TLogonDlg::ShowModal()
{
    const auto name = ui::prompt().input("Logon", "User Name");
    if (!name)
        return ui::Answer::Cancel;
    const auto password = ui::prompt().input("Logon", "Password", {}, true);
    if (!password)
        return ui::Answer::Cancel;
    std::string user = base::cp1252::upper(*name);
    if (user.size() > 8)
        user.resize(8);
    OKBtnClick(user, base::cp1252::upper(*password));
    return ui::Answer::Ok;
}

void TLogonDlg::OKBtnClick(const std::string& userName, const std::string& password)
{
    if (userName.empty()) {
        ui::prompt().warning("User Name Blank Is Not Allowed!");
        return;
    }
    // The name becomes the user's work folder and part of document names.
    if (userName.find_first_of("/\\") != std::string::npos || userName[0] == '.') {
        ui::prompt().warning("User Name " + userName + " Is Not Allowed!");
        return;
    }
    xbase::Table& t = data_.tblUsers;
    data_.AcquireTable(t);
    try {
        t.setIndexTag("NAME");
        std::string key = userName;
        key.resize(8, ' ');
        const bool found = t.findKey(key);
        if (found) {
            if (t.asString("SETTINGS").rfind("W", 0) == 0) {
                ui::prompt().warning("User " + userName + " Already Logged On. Use QVRESET To Log Everyone Off");
            } else {
                data_.ReadOnlyUser = false;
                data_.UserLevel = static_cast<int>(t.asInteger("LEVEL"));
                if (!core::PasswordMatches(t.asString("PW"), password)) {
                    ui::prompt().warning("Password For User " + userName + " Is Incorrect!");
                } else {
                    data_.ReadOnlyUser = data_.UserLevel <= 1;
                    data_.UserName = userName;
                    t.edit();
                    t.setString("SETTINGS", "W");
                    t.post();
                    logonOk_ = true;
                }
            }
        } else if (t.isEmpty()) {
            // A new data folder: the first one to log on becomes its administrator.
            t.append();
            t.setString("NAME", userName);
            t.setString("PW", core::PasswordHash(password));
            t.setInteger("LEVEL", 5);
            t.setString("SETTINGS", "W");
            t.post();
            data_.UserName = userName;
            data_.UserLevel = 5;
            data_.ReadOnlyUser = false;
            logonOk_ = true;
        } else {
            ui::prompt().warning("User " + userName + " Is Not Found");
        }
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
    data_.ReleaseTable(t);
    try {
        data_.SetIndexName(t, "NAME");
    } catch (const std::exception&) {
    }
}
