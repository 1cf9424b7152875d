#include "core/CompanySetup.h"

#include "core/DataFolder.h"
#include "core/Options.h"
#include "core/Passwords.h"
#include "ui/Prompt.h"
#include "xbase/Table.h"

#include <fstream>

namespace core {

namespace {

constexpr std::string_view kServicingAccount = "SERVACCT";

} // namespace

std::array<std::string, 30> AdvancedOptionBoxes(std::string_view defPpp2)
{
    const std::string padded = OptionStrings::padded(defPpp2);
    std::array<std::string, 30> boxes;
    for (std::size_t i = 0; i < boxes.size(); ++i)
        boxes[i] = std::string(1, padded[i]);
    return boxes;
}

std::string AdvancedOptionString(const std::array<std::string, 30>& boxes)
{
    std::string s;
    for (const std::string& box : boxes)
        s += box.empty() ? ' ' : box[0];
    return s;
}

std::array<bool, 31> AprFeeBoxes(std::string_view defPpp)
{
    const std::string padded = OptionStrings::padded(defPpp);
    std::array<bool, 31> boxes{};
    for (std::size_t i = 0; i < boxes.size(); ++i)
        boxes[i] = padded[i] == 'Y';
    return boxes;
}

std::string AprFeeString(const std::array<bool, 31>& boxes)
{
    std::string s(OptionStrings::Length, ' ');
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i])
            s[i] = 'Y';
    return s;
}

std::string ServicingFeeKind(std::string_view defDP)
{
    return defDP == "$" ? "$" : "%";
}

std::string PickListValue(std::string_view text)
{
    return text.empty() ? std::string() : std::string(1, text[0]);
}

bool ToServicingAccount(xbase::Table& bankTrust)
{
    const xbase::Bookmark here = bankTrust.bookmark();
    for (bankTrust.first(); !bankTrust.eof(); bankTrust.next())
        if (bankTrust.asString("TRUST_NAME") == kServicingAccount)
            return true;
    if (here.valid())
        bankTrust.gotoBookmark(here);
    return false;
}

void EnsureServicingAccount(xbase::Table& bankTrust)
{
    if (ToServicingAccount(bankTrust))
        return;
    bankTrust.append();
    bankTrust.setString("TRUST_NAME", kServicingAccount);
    bankTrust.post();
}

std::string ShownPassword(std::string_view stored)
{
    return stored.empty() ? std::string() : std::string(PasswordMark);
}

std::string PasswordNeedsUpdateMessage(std::string_view caption)
{
    return "The " + std::string(caption) +
           " cannot be stored before the database is updated: its field cannot hold a password safely yet. "
           "Run Utilities > Update Database first; the password stays as it was.";
}

PasswordChange ApplyPasswordBox(xbase::Table& table, std::string_view field, const std::string* typed,
                                std::string_view caption)
{
    if (!typed)
        return PasswordChange::Unchanged;
    if (typed->empty()) {
        if (table.asString(field).empty())
            return PasswordChange::Unchanged;
        table.editRow();
        table.setString(field, "");
        return PasswordChange::Removed;
    }
    if (!PasswordFieldHoldsHash(table, field)) {
        ui::prompt().warning(PasswordNeedsUpdateMessage(caption));
        return PasswordChange::Refused;
    }
    table.editRow();
    SetPasswordField(table, field, *typed);
    return PasswordChange::Stored;
}

bool CreateDebugSwitchFile(const std::string& folder)
{
    if (FileExistsInFolder(folder, "debug.txt"))
        return true;
    std::ofstream out(FileInFolder(folder, "debug.txt"), std::ios::binary);
    if (!out) {
        ui::prompt().error("Unexpected error have occured during file creation");
        return false;
    }
    return true;
}

} // namespace core
