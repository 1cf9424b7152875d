#include "core/Startup.h"

#include "core/DataFolder.h"
#include "core/DataMod.h"
#include "ui/Prompt.h"
#include "xbase/Cdx.h"
#include "xbase/Lock.h"
#include "xbase/Table.h"
#include "base/Trim.h"

#include <QDir>
#include <QSettings>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <exception>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace core {

namespace {

std::vector<std::string> SplitAt(std::string_view text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            parts.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Whether an engine error names the file, whatever the case of either name.
bool Names(const std::string& reported, const std::string& file)
{
    return reported.size() == file.size() &&
           std::equal(reported.begin(), reported.end(), file.begin(), [](char a, char b) {
               return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
           });
}

int ToInteger(std::string_view text)
{
    const std::string t = base::trim(text);
    int value = 0;
    const char* first = t.data();
    const char* last = t.data() + t.size();
    if (!t.empty() && *first == '+')
        ++first;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    if (t.empty() || ec != std::errc() || ptr != last)
        throw std::runtime_error("'" + std::string(text) + "' is not a valid integer value");
    return value;
}

std::string MinorDigits(std::string minor, int digits)
{
    if (digits < 0)
        digits = 0;
    if (static_cast<int>(minor.size()) > digits)
        minor.resize(static_cast<std::size_t>(digits));
    while (static_cast<int>(minor.size()) < digits)
        minor += '0';
    return minor;
}

} // namespace

std::vector<std::string> SplitVersion(std::string_view text, char decimalSeparator)
{
    std::vector<std::string> parts = SplitAt(text, '.');
    if (parts.size() != 2 && decimalSeparator != '.')
        parts = SplitAt(text, decimalSeparator);
    return parts;
}

bool IsOlderVersion(std::string_view programVersion, std::string_view databaseVersion, int digits)
{
    const std::vector<std::string> db = SplitVersion(databaseVersion);
    if (db.size() != 2)
        throw std::runtime_error("Invalid database version!");
    const std::vector<std::string> prog = SplitVersion(programVersion);
    if (prog.size() != 2)
        throw std::runtime_error("Invalid client version!");
    const int dbMajor = ToInteger(db[0]);
    const int progMajor = ToInteger(prog[0]);
    if (dbMajor != progMajor)
        return dbMajor < progMajor;
    return MinorDigits(db[1], digits) < MinorDigits(prog[1], digits);
}

void ApplyCompanyValues(TData& data, const xbase::Table& t)
{
    data.Options.assign(t.asString("DEF_PPP2"), t.asString("DEF_PPP"));
    data.CompanyName = t.asString("CO_NAME");
    data.CompanyTaxId = t.asString("ID");
    data.CompanyAccount = t.asString("ACCOUNT");
    data.TrustAccount = t.asString("TRUST_ACCT");
}

CompanySettings ReadCompanySettings(TData& data)
{
    CompanySettings s;
    xbase::Table& t = data.tblCompany;
    HeldTable held(data, t);
    const std::string folder = data.ConnectionPath();
    if (!t.isOpen())
        throw std::runtime_error(FaultLine(folder, "COMPANY.DBF", TableOpenCause(folder, "COMPANY.DBF")));
    if (data.DebugMode())
        ui::prompt().information("Company.dbf now open");
    t.first();
    if (t.eof())
        throw std::runtime_error(FaultLine(folder, "COMPANY.DBF", "the table holds no company row"));

    s.databaseVersion = t.asString("LASTUPD");
    if (SplitVersion(s.databaseVersion).size() != 2) {
        s.databaseVersion = "11.0";
        t.editRow();
        t.setString("LASTUPD", s.databaseVersion);
        t.post();
    }

    if (!base::trim(t.asString("CO_PA")).empty()) {
        t.editRow();
        t.clearField("CO_PA");
        t.post();
        s.passwordCleared = true;
        ui::prompt().information(
            "Startup password process has changed. See Utilities, Setup, Users tab to reset passwords per user");
    }

    ApplyCompanyValues(data, t);
    data.UserLevel = 0;
    try {
        s.imageFolder = t.asString("DOC_DIR");
    } catch (const std::exception&) {
        s.imageFolder.clear();
    }
    s.updateInProgress = t.asInteger("CUR_CHOICE") == 99;
    return s;
}

std::string IndexFileFault(const std::string& folder, const std::string& baseName)
{
    // The table opened as its users open it: an index file it flags and cannot read fails here.
    // It stays open (read-only) for the verification, so that no reindex elsewhere rewrites the
    // file meanwhile.
    xbase::Table table(FileInFolder(folder, baseName + ".DBF"));
    const std::string cdx = baseName + ".CDX";
    try {
        table.open(xbase::OpenMode::ReadOnly);
    } catch (const xbase::Error& e) {
        if (Names(e.file(), cdx))
            return e.what();
        return {};
    } catch (const std::exception&) {
        return {};
    }
    if (!FileExistsInFolder(folder, cdx))
        return "missing";
    // The whole verification: the file's structure, and every tag against the rows.
    try {
        table.verifyIndex();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

std::vector<IndexFault> IndexFaults(const std::string& folder, const std::vector<std::string>& baseNames)
{
    std::vector<IndexFault> faults;
    for (const std::string& name : baseNames) {
        if (name == "WPTABLE" || !FileExistsInFolder(folder, name + ".DBF"))
            continue;
        std::string cause = IndexFileFault(folder, name);
        if (!cause.empty())
            faults.push_back({name, std::move(cause)});
    }
    return faults;
}

std::vector<IndexFault> IndexFaultsOfList(const std::string& folder, const std::string& tableList)
{
    std::vector<std::string> items = SplitAt(tableList, ',');
    const std::string countText = tableList.substr(0, tableList.find(','));
    try {
        ToInteger(countText);
    } catch (const std::exception& e) {
        throw std::invalid_argument(e.what());
    }
    items.erase(items.begin());
    return IndexFaults(folder, items);
}

bool DiscardDamagedIndexFile(const std::string& folder, const std::string& baseName)
{
    xbase::Table table(FileInFolder(folder, baseName + ".DBF"));
    try {
        table.open(xbase::OpenMode::Exclusive);
    } catch (const std::exception&) {
        // A file the table cannot even open with is removed by the reindex itself, which has the
        // table alone at that moment; a table another program holds is left as it is.
        return false;
    }
    // Deleted while the table is held, then let go: nobody else had it open meanwhile.
    const bool deleted = DeleteFileInFolder(folder, baseName + ".CDX");
    table.close();
    return deleted;
}

std::string TableOpenCause(const std::string& folder, const std::string& fileName)
{
    std::error_code ec;
    if (!fs::exists(folder, ec))
        return "the data folder does not exist";
    if (!fs::is_directory(folder, ec))
        return "the data folder is not a folder";
    if (::access(folder.c_str(), R_OK | X_OK) != 0)
        return std::string("the data folder cannot be read (") + std::strerror(errno) + ")";
    if (!FileExistsInFolder(folder, fileName))
        return "the file is missing";
    const std::string path = FileInFolder(folder, fileName);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::string("the file cannot be read (") + std::strerror(errno) + ")";
    // An exclusive open elsewhere (a reindex, a backup, an account utility) holds the open byte
    // for writing.
    bool held = false;
    try {
        held = xbase::rangeLockedElsewhere(fd, xbase::lockbyte::Open, 1, xbase::LockType::Read);
    } catch (const std::exception&) {
    }
    ::close(fd);
    if (held)
        return "the file is held by another program";
    xbase::Table probe(path);
    try {
        probe.open(xbase::OpenMode::ReadOnly);
    } catch (const std::exception& e) {
        return std::string("the engine cannot read it (") + e.what() + ")";
    }
    return "it could not be opened";
}

std::string FaultLine(const std::string& folder, const std::string& fileName, const std::string& cause)
{
    return FileInFolder(folder, fileName) + ": " + cause;
}

void SetDefaultIndexTags(TData& d)
{
    const std::pair<xbase::Table*, const char*> tags[] = {
        {&d.tblBankTrust, "TRUST_NAME"}, {&d.tblBorrowers, "ACCOUNT"}, {&d.tblChkFile, "INV_NUM"},
        {&d.tblChkHist, "INV_NUM"},      {&d.tblCommerce, "ACCOUNT"},  {&d.tblCompany, "LINK"},
        {&d.tblCrossE, "ACCOUNT"},       {&d.tblCrossP, "ACCOUNT"},    {&d.tblEncum, "ACCOUNT"},
        {&d.tblIFund, "ACCOUNT"},        {&d.tblInvestors, "INV_NUM"}, {&d.tblLoans, "ACCOUNT"},
        {&d.tblLookUp, "TYPE"},          {&d.tblLupAdj, "VALUE"},      {&d.tblLupAmort, "VALUE"},
        {&d.tblLupFund, "VALUE"},        {&d.tblLupLStat, "VALUE"},    {&d.tblLupLType, "VALUE"},
        {&d.tblLupPStat, "VALUE"},       {&d.tblNotes, "ACCOUNT"},     {&d.tblProperties, "ACCOUNT"},
        {&d.tblReferral, "RE_AGT"},      {&d.tblReports, "TITLE"},     {&d.tblServFile, "ACCOUNT"},
        {&d.tblShare, "ACCOUNT"},        {&d.tblTBill, "PUB_DATE"},    {&d.tblTrust1, "POOL_NUM"},
        {&d.tblTrustDbf, "INV_NUM"},     {&d.tblUnApplied, "ACCOUNT"}, {&d.tblUsers, "NAME"},
        {&d.tblVendors, "VEND_NUM"},     {&d.tblWpDocs, "TITLE"},
    };
    for (const auto& [table, tag] : tags)
        d.SetIndexName(*table, tag);
}

std::string PrepareWorkFolder(const std::string& dataFolder, const std::string& userName)
{
    static const char* const kFailure =
        "Fail to create user working directory.\n"
        "You might experiencing some problem running certain reports\n"
        "and/or creating documents.";
    // The user name becomes a folder name: it must not lead out of the users' folder.
    if (userName.empty() || userName == "." || userName == ".." ||
        userName.find_first_of("/\\") != std::string::npos)
        throw std::runtime_error(kFailure);
    const std::string users = FileInFolder(dataFolder, "USERS");
    const std::string folder = FileInFolder(users, userName);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec))
        throw std::runtime_error(kFailure);
    return folder;
}

std::string CopyReportWorkTable(const std::string& dataFolder, const std::string& workFolder)
{
    const std::string source = FileInFolder(dataFolder, "TRPT_GEN.DBF");
    const std::string dest = workFolder + "/TRPT_GEN.DBF";
    std::error_code ec;
    fs::copy_file(source, dest, fs::copy_options::overwrite_existing, ec);
    if (ec)
        return "Please copy file " + source + " to " + dest + " manually";
    return {};
}

void DeleteTempDocuments(TData& data, const std::string& docFolder)
{
    try {
        HeldTable held(data, data.tblCompany);
        xbase::Table& t = data.tblCompany;
        t.first();
        const int counter = static_cast<int>(t.asInteger("DOC_CTR"));
        const std::string extension = TempDocumentExtension(data.Options.OptWordProcessor());
        for (int n = std::max(0, counter - 100); n <= counter; ++n)
            DeleteFileInFolder(docFolder, TempDocumentName(data.UserName, n) + extension);
    } catch (const std::exception&) {
        // Shutdown goes on; documents left behind are deleted at the next close.
    }
}

bool LogOffUser(TData& data)
{
    try {
        HeldTable held(data, data.tblUsers);
        xbase::Table& t = data.tblUsers;
        t.setIndexTag("NAME");
        std::string key = data.UserName;
        const int width = t.fields()[static_cast<std::size_t>(t.fieldIndex("NAME"))].width;
        if (static_cast<int>(key.size()) < width)
            key.append(static_cast<std::size_t>(width) - key.size(), ' ');
        if (t.findKey(key)) {
            t.edit();
            t.clearField("SETTINGS");
            t.post();
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::string DefaultDocFolder()
{
    QSettings settings;
    const QString folder =
        settings.value(QStringLiteral("Documents/Folder"), QDir::homePath() + QStringLiteral("/LOANDOCS")).toString();
    return folder.toStdString();
}

void ApplySyncWritesSetting()
{
    xbase::durability().sync = QSettings().value(QString::fromLatin1(SyncWritesSetting), false).toBool();
}

} // namespace core
