#include "core/UpdateJournal.h"

#include "core/DataFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace core {

namespace {

std::string Joined(const std::vector<std::string>& items)
{
    std::string s;
    for (const std::string& i : items)
        s += (s.empty() ? "" : ",") + i;
    return s;
}

std::vector<std::string> Split(const std::string& s)
{
    std::vector<std::string> out;
    std::stringstream in(s);
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty())
            out.push_back(item);
    return out;
}

std::string StepWords(const std::string& table, const std::string& step)
{
    if (step == "rename")
        return "while " + table + ".DBF was being renamed to its source copy " + table + ".BAK";
    if (step == "copy")
        return "while the rows of " + table + ".DBF were being copied back from its source copy " + table + ".BAK";
    if (step == "drop source")
        return "after " + table + ".DBF was rebuilt, before its source copy " + table + ".BAK was removed";
    return "at the step \"" + step + "\" of " + table + ".DBF";
}

std::string MigrationWords(const UpdateJournal& j)
{
    if (j.migration == "9.5")
        return "while the trust ledgers were being combined into TRUST1.DBF (" +
               (j.migrationStep.empty() ? std::string("start") : j.migrationStep) + ")";
    if (j.migration == "12.020")
        return "while the notes were being rebuilt (" + (j.migrationStep.empty() ? std::string("start") : j.migrationStep) +
               "; the old notes are kept as NOTES.* or Notes_old.*)";
    return "in the data migration " + j.migration + (j.migrationStep.empty() ? "" : " (" + j.migrationStep + ")");
}

} // namespace

bool UpdateJournal::tableDone(const std::string& baseName) const
{
    return std::find(rebuilt.begin(), rebuilt.end(), baseName) != rebuilt.end();
}

bool UpdateJournalExists(const std::string& folder)
{
    return FileExistsInFolder(folder, UpdateJournalFile);
}

bool ReadUpdateJournal(const std::string& folder, UpdateJournal& journal)
{
    if (!UpdateJournalExists(folder))
        return false;
    std::ifstream in(FileInFolder(folder, UpdateJournalFile));
    if (!in)
        throw std::runtime_error(std::string("cannot read ") + UpdateJournalFile);
    journal = UpdateJournal{};
    for (std::string line; std::getline(in, line);) {
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        if (key == "backup")
            journal.backupFolder = value;
        else if (key == "table")
            journal.table = value;
        else if (key == "step")
            journal.step = value;
        else if (key == "rebuilt")
            journal.rebuilt = Split(value);
        else if (key == "migration")
            journal.migration = value;
        else if (key == "migration step")
            journal.migrationStep = value;
        else if (key == "merged")
            journal.merged = Split(value);
    }
    return true;
}

bool SyncFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

void WriteUpdateJournal(const std::string& folder, const UpdateJournal& j)
{
    const std::string temp = folder + "/QVUPDATE.TMP";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << "backup=" << j.backupFolder << "\n"
            << "table=" << j.table << "\n"
            << "step=" << j.step << "\n"
            << "rebuilt=" << Joined(j.rebuilt) << "\n"
            << "migration=" << j.migration << "\n"
            << "migration step=" << j.migrationStep << "\n"
            << "merged=" << Joined(j.merged) << "\n";
        out.close();
        if (!out)
            throw std::runtime_error(std::string("cannot write ") + UpdateJournalFile + " in " + folder);
    }
    SyncFile(temp);
    std::error_code ec;
    fs::rename(temp, folder + "/" + UpdateJournalFile, ec);
    if (ec)
        throw std::runtime_error(std::string("cannot write ") + UpdateJournalFile + ": " + ec.message());
    SyncFile(folder);
}

void RemoveUpdateJournal(const std::string& folder)
{
    DeleteFileInFolder(folder, UpdateJournalFile);
    SyncFile(folder);
}

std::string UnfinishedUpdateText(const UpdateJournal& j)
{
    std::string where;
    if (!j.table.empty())
        where = StepWords(j.table, j.step);
    else if (!j.migration.empty())
        where = MigrationWords(j);
    else
        where = "before it changed a table";
    std::string text = "The structure update of this data folder did not finish: it stopped " + where + ".\n\n"
                       "To finish it: run QV Reset (Utilities > Logoff All Users, or quorvane --reset) and start "
                       "Quorvane again; the update runs again and finishes each table from its own source copy.\n";
    if (!j.backupFolder.empty())
        text += "Or restore the backup set made before the first attempt, in " + j.backupFolder + ".";
    else
        text += "No backup set was made before the first attempt.";
    return text;
}

} // namespace core
