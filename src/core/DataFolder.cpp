#include "core/DataFolder.h"

#include "core/AccountMapDefaults.h"
#include "core/LookupCodes.h"
#include "core/MergeFile.h"
#include "core/MergeTable.h"
#include "xbase/Connection.h"
#include "xbase/Table.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace core {

namespace {

bool SameNameNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

std::string Joined(const std::string& folder, std::string_view name)
{
    if (folder.empty())
        return std::string(name);
    std::string p = folder;
    if (p.back() != '/')
        p += '/';
    p += name;
    return p;
}

std::string UpperAscii(std::string_view text)
{
    std::string s(text);
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// "C:/QV/loan.dbf" -> "LOAN.DBF"; a name without extension gets ".DBF".
std::string TableFileName(std::string_view fileName)
{
    const auto slash = fileName.find_last_of("/\\");
    if (slash != std::string_view::npos)
        fileName.remove_prefix(slash + 1);
    std::string name = UpperAscii(fileName);
    if (name.find('.') == std::string::npos)
        name += ".DBF";
    return name;
}

void DeleteStaleIndexFiles(const std::string& folder, std::string_view fileName)
{
    for (const std::string& stale : StaleIndexFiles(fileName)) {
        if (!DeleteFileInFolder(folder, stale))
            throw xbase::Error(stale, "the old index file cannot be deleted");
    }
}

} // namespace

std::string FileInFolder(const std::string& folder, std::string_view name)
{
    return xbase::Connection(folder.empty() ? std::string(".") : folder).resolve(name);
}

bool FileExistsInFolder(const std::string& folder, std::string_view name)
{
    std::error_code ec;
    return fs::exists(FileInFolder(folder, name), ec);
}

bool DeleteFileInFolder(const std::string& folder, std::string_view name)
{
    // More than one file may match on a case-sensitive file system ("Notes.cdx" and "NOTES.CDX").
    for (int guard = 0; guard < 64; ++guard) {
        const std::string found = FileInFolder(folder, name);
        std::error_code ec;
        if (!fs::exists(found, ec))
            return true;
        if (!fs::remove(found, ec) || ec)
            return false;
    }
    return false;
}

void BuildIndexTags(const std::string& folder, std::string_view fileName)
{
    const std::string name = TableFileName(fileName);
    const std::vector<IndexTag> tags = IndexTags(name);
    DeleteStaleIndexFiles(folder, name);
    if (tags.empty())
        return;
    xbase::Table table(FileInFolder(folder, name));
    table.open(xbase::OpenMode::Exclusive);
    for (const IndexTag& tag : tags)
        table.addTag(tag.name, tag.expression, tag.descending);
    table.close();
}

void CreateTableWithTags(const std::string& folder, std::string_view fileName, const LayoutOptions& options)
{
    const std::string name = TableFileName(fileName);
    const std::string fieldList = FieldList(name, options);
    // An index or memo file left from an older table of that name would be taken for the new one's.
    DeleteStaleIndexFiles(folder, name);
    const std::string memo = name.substr(0, name.find('.')) + ".FPT";
    if (!DeleteFileInFolder(folder, memo))
        throw xbase::Error(memo, "the old memo file cannot be deleted");
    xbase::createTable(FileInFolder(folder, name), fieldList);
    BuildIndexTags(folder, name);
}

void SetNewRecordDefaults(xbase::Table& table, const std::string& userName)
{
    const auto& fields = table.fields();
    const int count = static_cast<int>(fields.size());
    for (int i = 0; i < count; ++i) {
        const xbase::FieldDef& f = fields[static_cast<std::size_t>(i)];
        switch (f.type) {
        case xbase::FieldType::Numeric:
        case xbase::FieldType::Float:
        case xbase::FieldType::Integer:
            table.setInteger(i, 0);
            break;
        case xbase::FieldType::Logical:
            table.setBoolean(i, false);
            break;
        case xbase::FieldType::Char:
            if (SameNameNoCase(f.name, "USER"))
                table.setString(i, userName);
            break;
        default:
            break;
        }
    }
}

std::vector<std::string> ReportFiles(const std::string& folder)
{
    std::vector<std::string> files;
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec))
        return files;
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        const std::string entry = it->path().filename().string();
        if (entry.size() > 4 && SameNameNoCase(std::string_view(entry).substr(entry.size() - 4), ".RPT"))
            files.push_back(entry);
    }
    return files;
}

std::vector<std::string> LetterTemplateFiles(const std::string& folder)
{
    std::vector<std::string> files;
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec))
        return files;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (it->is_regular_file(ec) && entry.size() == 12 && SameNameNoCase(entry.substr(0, 7), "LATETMP") &&
            SameNameNoCase(entry.substr(8), ".TXT"))
            files.push_back(entry);
    }
    return files;
}

const std::vector<std::string>& FixedTemplateNames()
{
    static const std::vector<std::string> names = {"851D-S20.Doc", "IFUNDTMP.TXT", "HELOCSTMT.TXT"};
    return names;
}

std::vector<std::string> ReportAndTemplateFiles(const std::string& folder)
{
    std::vector<std::string> files = ReportFiles(folder);
    for (const std::string& name : LetterTemplateFiles(folder))
        files.push_back(name);
    for (const std::string& name : FixedTemplateNames())
        if (!folder.empty() && FileExistsInFolder(folder, name))
            files.push_back(fs::path(FileInFolder(folder, name)).filename().string());
    std::sort(files.begin(), files.end());
    return files;
}

void LayOutDataFolder(const std::string& folder, const DataFolderOptions& options)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec))
        throw std::runtime_error("Cannot create the folder " + folder + ".");
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (entry.size() > 4 && SameNameNoCase(std::string_view(entry).substr(entry.size() - 4), ".DBF"))
            throw std::runtime_error("The folder " + folder + " already holds tables (" + entry +
                                     "); a new data folder needs an empty one.");
    }

    for (const std::string& table : PermanentTables())
        CreateTableWithTags(folder, table, options.layout);
    CreateTableWithTags(folder, "NOTES.DBF", options.layout);
    CreateMergeTable(folder);
    WriteMissingHeaderFiles(folder);

    xbase::Table company(FileInFolder(folder, "COMPANY.DBF"));
    company.open(xbase::OpenMode::Exclusive);
    company.append();
    SetNewRecordDefaults(company, {});
    company.setString("LASTUPD", StoredProgramVersion);
    company.post();
    company.close();

    xbase::Table lookup(FileInFolder(folder, "LOOKUP.DBF"));
    lookup.open(xbase::OpenMode::Exclusive);
    AddDefaultLookupCodes(lookup);
    lookup.close();

    xbase::Table acctLink(FileInFolder(folder, "ACCTLINK.DBF"));
    acctLink.open(xbase::OpenMode::Exclusive);
    AddDefaultAccountMap(acctLink);
    acctLink.close();

    std::vector<std::string> shipped = ReportFiles(options.reportFolder);
    // The fixed files the program reads from the data folder: the 851D document, the
    // funding statements' texts and the completion sound.
    std::vector<std::string> fixed = FixedTemplateNames();
    fixed.push_back("Complete.wav");
    for (const std::string& name : fixed)
        if (!options.reportFolder.empty() && FileExistsInFolder(options.reportFolder, name))
            shipped.push_back(fs::path(FileInFolder(options.reportFolder, name)).filename().string());
    // The late letters' templates lie beside the report files and are edited in place.
    for (const std::string& name : LetterTemplateFiles(options.reportFolder))
        shipped.push_back(name);
    for (const std::string& report : shipped) {
        fs::copy_file(Joined(options.reportFolder, report), Joined(folder, report),
                      fs::copy_options::overwrite_existing, ec);
        if (ec)
            throw std::runtime_error("Cannot copy the report file " + report + ": " + ec.message());
    }
}

} // namespace core
