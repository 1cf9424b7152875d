#include "core/WorkTables.h"

#include "core/DataFolder.h"
#include "core/DataMod.h"
#include "core/Layouts.h"
#include "xbase/Table.h"
#include "base/Trim.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace core {

namespace {

// Creates the work table after deleting its stale index file. A table that another program
// (or cursor) still has open is not replaced under it: it is opened exclusively first.
bool CreateWorkTable(const std::string& dataFolder, std::string_view table, std::string_view staleIndex)
{
    try {
        if (!DeleteFileInFolder(dataFolder, staleIndex))
            return false;
        const std::string path = FileInFolder(dataFolder, std::string(table) + ".DBF");
        std::error_code ec;
        if (std::filesystem::exists(path, ec)) {
            xbase::Table old(path);
            old.open(xbase::OpenMode::Exclusive);
            old.close();
        }
        xbase::CreateOptions options;
        options.codePage = xbase::CodePage::Oem437;
        xbase::createTable(path, FieldList(table), options);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

bool CreateTempChk(const std::string& dataFolder)
{
    return CreateWorkTable(dataFolder, "TEMPCHK", "TEMPCHK.NTX");
}

bool CreateTempChkE(const std::string& dataFolder)
{
    return CreateWorkTable(dataFolder, "TEMPCHKE", "TEMPCHKE.NTX");
}

std::string NextTrustNoteNumber(xbase::Table& notes, std::string_view account)
{
    const std::string wanted = base::trimRight(account);
    std::string key(wanted);
    key.resize(10, ' ');
    key += "TR";
    notes.setIndexTag("ACCOUNT");
    notes.findNearest(key);
    // The largest number in use, not the last one read: a code whose characters 3 to 8 are no
    // number (TRABC) sorts after the numbered ones and must not start the count again.
    long largest = 0;
    while (!notes.eof() && notes.asString("ACCOUNT") == wanted) {
        const std::string code = notes.asString("CODE");
        if (code.rfind("TR", 0) != 0)
            break;
        std::string digits = code.substr(2, 6);
        digits.erase(0, digits.find_first_not_of(' '));  // "TR  12" is number 12
        bool number = !digits.empty();
        for (char c : digits)
            number = number && c >= '0' && c <= '9';
        if (number)
            largest = std::max(largest, std::stol(digits));
        notes.next();
    }
    if (largest >= 999999)
        throw std::runtime_error("NOTES.DBF: account " + std::string(wanted) +
                                 " has used every trust note number up to TR999999");
    char text[24];
    std::snprintf(text, sizeof text, "%06ld", largest + 1);
    return text;
}

bool ChecksPending(TData& data)
{
    xbase::Table& chkFile = data.tblChkFile;
    data.AcquireTable(chkFile);
    bool pending = false;
    try {
        pending = chkFile.isOpen() && !chkFile.isEmpty();
    } catch (const std::exception&) {
    }
    data.ReleaseTable(chkFile);
    return pending;
}

} // namespace core
