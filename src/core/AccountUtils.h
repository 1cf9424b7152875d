#pragma once
// The walks behind the delete-account and change-account utilities: every table that holds a
// borrower account, an investor number or a vendor number, held exclusively while they run.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class TData;
namespace xbase {
class Table;
}

namespace core {

enum class AccountKind { Borrower, Investor, Vendor };

// The key width of a kind: 10 for accounts, 8 for investor and vendor numbers.
std::size_t AccountKeyWidth(AccountKind kind);

// The tables the utilities hold exclusively, in their order: the fourteen, then CROSSP, CROSSE,
// TASKS, INVENTORY when the folder has it, and TRUST1.
std::vector<xbase::Table*> ExclusiveTables(TData& data);
// Closes every table of the list (a table open in this program is given back to the module first)
// and opens each exclusively. False when one cannot be held: everything is released again, and
// *refusal names that table (and a user logged on at another workstation, when one is).
bool OpenExclusiveTables(TData& data, std::string* refusal = nullptr);
// Closes the tables and opens again, shared, those the program's windows still use.
void ReleaseExclusiveTables(TData& data);

// Which rows of NOTES.DBF a walk takes: the investor notes ("INV_NOTE") belong to the investor
// of that number, every other note to the borrower account.
enum class NoteRows { All, BorrowerNotes, InvestorNotes };

// Deletes every row whose field equals the value (trimmed; without regard to case where the key
// tag is UPPER()). False when an error was raised; rows deleted before it stay deleted.
bool DeleteKeyRows(xbase::Table& table, std::string_view field, std::string_view value,
                   NoteRows notes = NoteRows::All);
// With a value DeleteKeyRows; with an empty one deletes every row whose ACCOUNT belongs to no
// (undeleted) borrower, through the module's free query. The error message is shown here.
bool DeleteOrphanRows(TData& data, xbase::Table& table, std::string_view field, std::string_view value);
// Sets every key field holding the old value to the new one. False on an error.
bool ReplaceKeyValue(xbase::Table& table, std::string_view field, std::string_view newValue,
                     std::string_view oldValue, NoteRows notes = NoteRows::All);
// Clears the field of every row holding the value (the row itself is kept).
bool ClearKeyValue(xbase::Table& table, std::string_view field, std::string_view value);
// Whether some row of the table holds the value in the field.
bool HoldsKey(xbase::Table& table, std::string_view field, std::string_view value, NoteRows notes = NoteRows::All);

struct AccountRunResult {
    std::vector<std::string> failedTables;   // file names whose step failed
    bool refused = false;                    // the new key exists already: nothing changed
    bool rolledBack = false;                 // a table failed: every table is as before the run
};

// The delete of one key (or with an empty key the orphan cleaning) on tables held by
// OpenExclusiveTables; clears the current values and writes no message. The delete of a key is
// one transaction: a table that fails takes every table back.
AccountRunResult DeleteAccount(TData& data, AccountKind kind, const std::string& key);
// The change of a key: refused when any table of the change already holds the new key; one
// transaction, so a table that fails takes every table back.
AccountRunResult ChangeAccount(TData& data, AccountKind kind, const std::string& oldKey, const std::string& newKey);

// The closing message of a run that a failed table took back whole.
std::string RolledBackMessage(const std::string& what, const std::vector<std::string>& tables);
// The closing message of a run that had failed tables.
std::string FailedTablesMessage(const std::string& what, const std::vector<std::string>& tables);

} // namespace core
