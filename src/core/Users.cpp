#include "core/Users.h"

#include "base/Text1252.h"
#include "core/DataMod.h"
#include "core/Passwords.h"
#include "core/UserNames.h"
#include "ui/Prompt.h"
#include "xbase/Table.h"

#include <exception>

namespace core {

namespace {

std::string TypedName(std::string_view typed)
{
    std::string name = base::cp1252::upper(typed);
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}

void CancelEdit(xbase::Table& t)
{
    try {
        if (t.isOpen() && (t.state() == xbase::State::Edit || t.state() == xbase::State::Insert))
            t.cancel();
    } catch (const std::exception&) {
    }
}

// The company row is the table's one row; a cursor that another window holds stays where it is.
void ToCompanyRow(xbase::Table& company)
{
    if (company.recNo() == 0)
        company.first();
}

LogonOutcome LogOnFound(TData& data, xbase::Table& users, const std::string& name, std::string_view password)
{
    if (users.asString("SETTINGS").rfind('W', 0) == 0) {
        ui::prompt().warning("User " + name + " Already Logged On. Run quorvane --reset To Log Everyone Off");
        return LogonOutcome::Failed;
    }
    data.ReadOnlyUser = false;
    data.UserLevel = static_cast<int>(users.asInteger("LEVEL"));
    const std::string stored = users.asString("PW");
    if (!PasswordMatches(stored, password)) {
        ui::prompt().warning("Password For User " + name + " Is Incorrect!");
        return LogonOutcome::Failed;
    }
    if (data.UserLevel <= 1)
        data.ReadOnlyUser = true;
    data.UserName = name;
    users.edit();
    users.setString("SETTINGS", "W");
    const bool plainKept = !IsPasswordHash(stored) && !SetPasswordField(users, "PW", password);
    users.post();
    if (plainKept)
        NotePlainPasswordKept(data);
    return LogonOutcome::LoggedOn;
}

LogonOutcome AddUser(TData& data, xbase::Table& users, const std::string& name, std::string_view password,
                     const std::function<bool()>& askMasterPassword)
{
    // In a new data folder the first name typed becomes its administrator, as the master
    // password is empty there; afterwards only a set master password lets a user be added here.
    if (!users.isEmpty()) {
        const std::optional<bool> masterSet = CompanyPasswordSet(data, MasterPasswordField);
        if (masterSet && !*masterSet) {
            ui::prompt().information("User " + name +
                                     " Is Not Found. An administrator sets the master password in Setup; new users "
                                     "are then added at the logon.");
            return LogonOutcome::Failed;
        }
    }
    if (ui::prompt().yesNo("User " + name + " Is Not Found, Add New User?") != ui::Answer::Yes)
        return LogonOutcome::Failed;
    if (!IsValidNewUserName(name)) {
        ui::prompt().warning(NewUserNameRefusal(name));
        return LogonOutcome::Failed;
    }
    if (!PasswordFieldHoldsHash(users, "PW")) {
        ui::prompt().warning("User " + name +
                             " cannot be added before the database is updated: its users table cannot hold a "
                             "password safely yet. Run Utilities > Update Database first.");
        return LogonOutcome::Failed;
    }
    if (!askMasterPassword())
        return LogonOutcome::Failed;
    users.append();
    users.setString("NAME", name);
    SetPasswordField(users, "PW", password);
    users.setInteger("LEVEL", 5);
    users.post();
    return LogonOutcome::UserAdded;
}

} // namespace

LogonOutcome LogonUser(TData& data, std::string_view typedName, std::string_view typedPassword,
                       const std::function<bool()>& askMasterPassword)
{
    const std::string name = TypedName(typedName);
    if (name.empty()) {
        ui::prompt().warning("User Name Blank Is Not Allowed!");
        return LogonOutcome::BlankName;
    }
    const std::string password = NormalizedPassword(typedPassword);

    xbase::Table& users = data.tblUsers;
    data.AcquireTable(users);
    LogonOutcome outcome = LogonOutcome::Failed;
    try {
        // An open failure was shown by AcquireTable; the seek below then fails on the closed table.
        if (users.isOpen()) {
            users.setIndexTag("NAME");
            std::string key = name;
            if (key.size() < static_cast<std::size_t>(UserNameWidth))
                key.resize(UserNameWidth, ' ');
            if (users.findKey(key))
                outcome = LogOnFound(data, users, name, password);
            else
                outcome = AddUser(data, users, name, password, askMasterPassword);
        }
    } catch (const std::exception& e) {
        CancelEdit(users);
        ui::prompt().error(e.what());
        outcome = LogonOutcome::Failed;
    }
    data.ReleaseTable(users);
    try {
        data.SetIndexName(users, "NAME");
    } catch (const std::exception&) {
    }
    return outcome;
}

std::optional<bool> CompanyPasswordSet(TData& data, std::string_view field)
{
    xbase::Table& company = data.tblCompany;
    data.AcquireTable(company);
    std::optional<bool> set;
    try {
        if (company.isOpen()) {
            ToCompanyRow(company);
            if (company.recNo() != 0)
                set = !company.asString(field).empty();
        }
    } catch (const std::exception&) {
        set.reset();
    }
    data.ReleaseTable(company);
    return set;
}

bool MatchCompanyPassword(TData& data, std::string_view field, std::string_view typed)
{
    xbase::Table& company = data.tblCompany;
    std::string stored;
    try {
        ToCompanyRow(company);
        if (company.recNo() == 0)
            return false;
        stored = company.asString(field);
    } catch (const std::exception&) {
        return false;
    }
    if (!PasswordMatches(stored, typed))
        return false;
    if (IsPasswordHash(stored))
        return true;
    if (!PasswordFieldHoldsHash(company, field)) {
        NotePlainPasswordKept(data);
        return true;
    }
    if (data.ReadOnlyUser || company.readOnly() || company.state() != xbase::State::Browse)
        return true;
    try {
        company.edit();
        SetPasswordField(company, field, typed);
        company.post();
    } catch (const std::exception&) {
        // The row is in use elsewhere: the password stays as it was and is rewritten next time.
        CancelEdit(company);
    }
    return true;
}

void NotePlainPasswordKept(TData& data)
{
    if (data.UserLevel < 5 || data.PlainPasswordNoticeShown)
        return;
    data.PlainPasswordNoticeShown = true;
    ui::prompt().information(
        "Passwords of this data folder are still kept in plain text, because its tables have an old layout. "
        "Run Utilities > Update Database to store them safely.");
}

} // namespace core
