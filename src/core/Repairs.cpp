#include "core/Repairs.h"

#include "core/DataFolder.h"
#include "xbase/Connection.h"
#include "xbase/Table.h"
#include "base/Trim.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unordered_map>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace core {

namespace {

void Step(const RepairProgress& progress, int done, int all)
{
    if (progress)
        progress(done, all);
}

} // namespace

RepairResult ResetRemainingBalances(const std::string& folder, const RepairProgress& progress)
{
    RepairResult r;
    try {
        xbase::Connection connection(folder);
        std::unordered_map<std::string, bool> inactive;
        {
            auto borrowers = connection.openTable("BORROWER.DBF", xbase::OpenMode::ReadOnly);
            for (borrowers->first(); !borrowers->eof(); borrowers->next())
                inactive.emplace(base::trim(borrowers->asString("ACCOUNT")), borrowers->asBoolean("INACTIVE"));
        }
        auto loans = connection.openTable("LOAN.DBF", xbase::OpenMode::Shared);
        loans->setIndexTag("");
        const int all = static_cast<int>(loans->recordCount());
        int done = 0;
        for (loans->first(); !loans->eof(); loans->next()) {
            Step(progress, ++done, all);
            const auto b = inactive.find(base::trim(loans->asString("ACCOUNT")));
            const bool borrowerInactive = b != inactive.end() && b->second;
            if (borrowerInactive || base::trim(loans->asString("PIPESTAT")) == "P") {
                loans->edit();
                loans->setString("PIPESTAT", "P");
                loans->setFloat("REM_BAL", 0);
                loans->post();
                ++r.changed;
            }
        }
    } catch (const std::exception& e) {
        r.error = e.what();
    }
    return r;
}

RepairResult RemoveSsNumbers(const std::string& folder, const RepairProgress& progress)
{
    RepairResult r;
    try {
        xbase::Connection connection(folder);
        auto borrowers = connection.openTable("BORROWER.DBF", xbase::OpenMode::Shared);
        borrowers->setIndexTag("");
        const int all = static_cast<int>(borrowers->recordCount());
        int done = 0;
        for (borrowers->first(); !borrowers->eof(); borrowers->next()) {
            Step(progress, ++done, all);
            borrowers->edit();
            borrowers->setString("SS_NUM", "");
            borrowers->setString("CO_SS_NUM", "");
            borrowers->post();
            ++r.changed;
        }
    } catch (const std::exception& e) {
        r.error = e.what();
    }
    return r;
}

namespace {

// The DBF's version byte: dBASE III and IV tables with memos keep them in a .DBT.
bool KeepsMemosInDbt(const std::string& dbfPath)
{
    std::ifstream in(dbfPath, std::ios::binary);
    const int v = in.get();
    return v == 0x83 || v == 0x8B || v == 0xCB;
}

// Renames in order; on a failure every rename done is undone, last first.
bool RenameAll(const std::vector<std::pair<std::string, std::string>>& moves, std::string& error)
{
    std::vector<std::pair<std::string, std::string>> done;
    for (const auto& [from, to] : moves) {
        std::error_code ec;
        if (fs::exists(to, ec)) {
            error = fs::path(to).filename().string() + " is in the way";
        } else {
            fs::rename(from, to, ec);
            if (!ec) {
                done.emplace_back(from, to);
                continue;
            }
            error = "cannot rename " + fs::path(from).filename().string() + ": " + ec.message();
        }
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            std::error_code back;
            fs::rename(it->second, it->first, back);
        }
        return false;
    }
    return true;
}

} // namespace

NotesConversionResult ConvertNotesMemo(const std::string& folder)
{
    NotesConversionResult r;
    xbase::Connection connection(folder);
    if (!connection.exists("notes.dbt")) {
        r.outcome = NotesConversion::NoDbt;
        return r;
    }
    const std::string in = folder + "/";
    const std::string dbt = connection.resolve("notes.dbt");
    const std::string dbf = connection.resolve("notes.dbf");
    // A notes.dbt beside a table that keeps its memos in notes.fpt is a leftover: the notes are
    // in notes.fpt and nothing is converted.
    if (connection.exists("notes.dbf") && !KeepsMemosInDbt(dbf) && connection.exists("notes.fpt")) {
        if (connection.exists("NTXnotes.dbt") && !DeleteFileInFolder(folder, "NTXnotes.dbt")) {
            r.error = "NTXnotes.dbt cannot be replaced";
            return r;
        }
        if (!RenameAll({{dbt, in + "NTXnotes.dbt"}}, r.error))
            return r;
        r.outcome = NotesConversion::StaleDbtRenamed;
        return r;
    }
    try {
        // Leftovers of an earlier conversion; the notes themselves are never among them.
        for (const char* name : {"NTXnotes.dbf", "NTXnotes.dbt", "NTXnotes.ntx", "NTXnotes.cdx", "NTXnotes.fpt",
                                 "tnotes.dbf", "tnotes.fpt", "tnotes.cdx"})
            if (connection.exists(name) && !DeleteFileInFolder(folder, name))
                throw std::runtime_error(std::string(name) + " cannot be deleted");
        {
            xbase::Table source(dbf);
            source.open(xbase::OpenMode::ReadOnly);
            xbase::CreateOptions options;
            options.codePage = source.codePage();
            xbase::createTable(in + "tnotes.dbf", source.fields(), options);
            xbase::Table target(connection.resolve("tnotes.dbf"));
            target.open(xbase::OpenMode::Exclusive);
            target.appendFrom(source);
            target.close();
            source.close();
        }
        std::vector<std::pair<std::string, std::string>> moves = {{dbf, in + "NTXnotes.dbf"},
                                                                  {dbt, in + "NTXnotes.dbt"}};
        for (const char* old : {"ntx", "cdx", "fpt"}) {
            const std::string name = std::string("notes.") + old;
            if (connection.exists(name))
                moves.emplace_back(connection.resolve(name), in + "NTXnotes." + old);
        }
        moves.emplace_back(connection.resolve("tnotes.dbf"), in + "notes.dbf");
        moves.emplace_back(connection.resolve("tnotes.fpt"), in + "notes.fpt");
        if (!RenameAll(moves, r.error))
            return r;
        r.outcome = NotesConversion::Converted;
    } catch (const std::exception& e) {
        r.error = e.what();
    }
    return r;
}

} // namespace core
