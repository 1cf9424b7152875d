#pragma once
// The reindex of the data module's tables: each table packed (NOTES.DBF excepted, so that its
// memo text stays as it is), its old index files deleted and its tags built anew from the tag
// table, the component given back its open state and index order. The window "Index Files"
// runs it; so do the start-up check, the restore and the structure update, unattended.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TData;

namespace xbase {
class Table;
}

namespace core {

// One table of the run: its file and whether it is packed before its tags are built.
struct ReindexItem {
    const char* file;
    bool pack;
};

// The 38 tables in the order the reindex builds them.
const std::vector<ReindexItem>& ReindexOrder();

// What the run tells its window.
struct ReindexHooks {
    // The table's file name, before its tags are built (the window shows it and lets the
    // message queue run).
    std::function<void(const std::string& fileName)> tableStarted;
    // One table done, or skipped because its file is missing.
    std::function<void()> step;
};

// The data-module component a file is reindexed through: the first in component order that
// reads it (tblLookUp for LOOKUP.DBF, tblTrust1 for TRUST1.DBF); nullptr when none does.
xbase::Table* ReindexComponent(TData& data, std::string_view file);

// One table: nothing but a progress step when its file is missing from the data folder.
// Otherwise every component over the file is closed, the table opened exclusively and packed
// (rows marked deleted removed), its old index files deleted and its tags added in order, and
// each component opened again as it was (mode and index order). Returns false when a tag
// could not be built or a component could not be given back its state: the table belongs in
// the failure list. Raises xbase::Error when the table cannot be opened exclusively or packed
// (another program holds it); the components are then given back their state as far as they
// can be, and the run is to stop there.
bool ReindexTable(TData& data, xbase::Table& table, const ReindexHooks& hooks = {});
// The same without the pack (NOTES.DBF).
bool ReindexTableNoPack(TData& data, xbase::Table& table, const ReindexHooks& hooks = {});

// Deletes the component's old index files and builds its tags into a new index file; the
// component must be closed. Raises on failure.
void BuildIndexTags(TData& data, const xbase::Table& table);

// The whole run in ReindexOrder(); returns the names of the components that failed
// ("tblLoans"), in run order. Raises as ReindexTable does, ending the run at that table.
std::vector<std::string> ReindexDataTables(TData& data, const ReindexHooks& hooks = {});

// The failure list as the window keeps it: the component names separated by two blanks.
std::string JoinFailures(const std::vector<std::string>& failures);
// The summary shown when the failure list is not empty.
std::string ReindexFailureMessage(const std::string& failList);

} // namespace core
