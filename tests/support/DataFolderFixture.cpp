#include "support/DataFolderFixture.h"

#include "base/Date.h"
#include "core/DataFolder.h"
#include "core/Main.h"
#include "xbase/Table.h"

#include <QSettings>
#include <QStandardPaths>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace fs = std::filesystem;

namespace qvtest {

namespace {

// Laying out 39 tables with their index files for every test would cost more than the tests
// themselves: the folder is laid out once per test program and copied.
const std::string& TemplateFolder()
{
    static std::unique_ptr<QTemporaryDir> dir;
    static std::string path;
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        if (!dir->isValid())
            throw std::runtime_error("cannot create a temporary folder");
        path = dir->path().toStdString() + "/template";
        // With the report files the program ships, as a new data folder gets them.
        core::DataFolderOptions options;
        options.reportFolder = QV_RESOURCE_DIR;
        core::LayOutDataFolder(path, options);
        // Tests add the pick-list codes they need; a new folder's own codes are tested where
        // the folder is laid out.
        xbase::Table lookup(core::FileInFolder(path, "LOOKUP.DBF"));
        lookup.open(xbase::OpenMode::Exclusive);
        lookup.emptyTable();
        lookup.close();
    }
    return path;
}

std::string Upper(std::string_view s)
{
    std::string u(s);
    for (char& c : u)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return u;
}

std::string TableFile(std::string_view table)
{
    std::string name = Upper(table);
    if (name.find('.') == std::string::npos)
        name += ".DBF";
    return name;
}

} // namespace

FixtureFolder::FixtureFolder()
{
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    path_ = dir_.path().toStdString() + "/data";
    fs::copy(TemplateFolder(), path_, fs::copy_options::recursive);
}

std::string FixtureFolder::file(std::string_view name) const
{
    return path_ + "/" + std::string(name);
}

void FixtureFolder::setField(xbase::Table& t, std::string_view field, const std::string& value)
{
    const int i = t.fieldIndex(field);
    if (i < 0)
        throw std::invalid_argument("no field " + std::string(field) + " in " + t.fileName());
    switch (t.fields()[static_cast<std::size_t>(i)].type) {
    case xbase::FieldType::Numeric:
    case xbase::FieldType::Float:
    case xbase::FieldType::Integer:
        if (value.empty())
            t.clearField(field);
        else
            t.setFloat(field, std::stod(value));
        break;
    case xbase::FieldType::Date:
        t.setDate(field, base::Date::fromDbf(value));
        break;
    case xbase::FieldType::Logical:
        t.setBoolean(field, value == "T" || value == "Y" || value == "true");
        break;
    default:
        t.setString(field, value);
        break;
    }
}

void FixtureFolder::setCompany(const FieldValues& values) const
{
    xbase::Table t(core::FileInFolder(path_, "COMPANY.DBF"));
    t.open(xbase::OpenMode::Shared);
    t.first();
    t.edit();
    for (const auto& [field, value] : values)
        setField(t, field, value);
    t.post();
    t.close();
}

void FixtureFolder::addRow(std::string_view table, const FieldValues& values) const
{
    xbase::Table t(core::FileInFolder(path_, TableFile(table)));
    t.open(xbase::OpenMode::Shared);
    t.append();
    core::SetNewRecordDefaults(t, {});
    for (const auto& [field, value] : values)
        setField(t, field, value);
    t.post();
    t.close();
}

void FixtureFolder::addUser(const std::string& name, int level, const std::string& password,
                            const std::string& settings) const
{
    addRow("USERS", {{"NAME", name}, {"PW", password}, {"LEVEL", std::to_string(level)}, {"SETTINGS", settings}});
}

std::vector<std::string> FixtureFolder::column(std::string_view table, std::string_view field) const
{
    xbase::Table t(core::FileInFolder(path_, TableFile(table)));
    t.open(xbase::OpenMode::ReadOnly);
    std::vector<std::string> values;
    for (t.first(); !t.eof(); t.next())
        values.push_back(t.asString(field));
    t.close();
    return values;
}

std::string FixtureFolder::company(std::string_view field) const
{
    const auto values = column("COMPANY", field);
    return values.empty() ? std::string() : values.front();
}

void FixtureFolder::removeFile(std::string_view name) const
{
    core::DeleteFileInFolder(path_, name);
}

void FixtureFolder::writeFile(std::string_view name, std::string_view content) const
{
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out << content;
}

bool FixtureFolder::exists(std::string_view name) const
{
    return core::FileExistsInFolder(path_, name);
}

std::string FixtureFolder::docFolder() const
{
    return dir_.path().toStdString() + "/LOANDOCS";
}

std::map<std::string, std::string> FolderFiles(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(folder)) {
        if (!e.is_regular_file())
            continue;
        std::ifstream in(e.path(), std::ios::binary);
        files[e.path().filename().string()].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

void UseDataFolder(const FixtureFolder& folder)
{
    // The documents folder is a setting. The test mains give each process its own settings folder;
    // Qt's test mode would put every process in one shared ~/.qttest, where parallel tests read
    // each other's documents folder.
    QSettings().setValue(QStringLiteral("Documents/Folder"), QString::fromStdString(folder.docFolder()));
    fs::create_directories(folder.docFolder());
    TfrmMain::SetDataPath(folder.path());
    DocFolder.clear();
    AutoReindex = false;
}

} // namespace qvtest
