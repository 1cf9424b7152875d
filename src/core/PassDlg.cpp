#include "core/PassDlg.h"

#include "base/Text1252.h"
#include "core/MainCommands.h"
#include "core/logon.h"
#include "ui/Prompt.h"

// INTERIM FORM of the two password prompts, until the password dialogs TPasswordDlg and
// TPasswordMDlg are built: the password is asked through the prompt service's input line and
// compared with the company field here. The dialogs replace the bodies below; the names, the
// messages and the results stay.

namespace {

std::string trimmedRight(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// The password fields upper-case what is typed; the stored form is a salted hash, or the plain
// text older data kept.
bool matches(const std::string& stored, const std::string& typed)
{
    return core::PasswordMatches(stored, base::cp1252::upper(typed));
}

} // namespace

bool AskPassword(const std::string& caption)
{
    const std::string stored = trimmedRight(core::commandHost().CompanyField("CK_PASS"));
    if (stored.empty())
        return true;
    const auto typed = ui::prompt().input(caption, "Password", {}, true);
    if (!typed)
        return false;
    if (matches(stored, *typed))
        return true;
    // One attempt per command.
    ui::prompt().error("Password Incorrect!");
    return false;
}

bool AskCheckPrintingPassword()
{
    return AskPassword("Enter Check Printing Password");
}

bool AskMasterPassword()
{
    const std::string stored = trimmedRight(core::commandHost().CompanyField("DEF_ACCT"));
    if (stored.empty())
        return true;
    for (;;) {
        const auto typed = ui::prompt().input("Enter Master Password ", "Password", {}, true);
        if (!typed)
            return false;
        if (matches(stored, *typed))
            return true;
        ui::prompt().error("Password Incorrect! Please Re-enter Password.");
    }
}
