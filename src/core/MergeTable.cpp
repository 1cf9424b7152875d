#include "core/MergeTable.h"

#include "base/Clock.h"
#include "base/Format.h"
#include "core/DataFolder.h"
#include "core/Layouts.h"
#include "core/MergeForms.h"
#include "xbase/Field.h"
#include "xbase/Lock.h"
#include "xbase/Table.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

namespace core {

namespace {

bool ValidName(std::string_view name)
{
    if (name.empty() || name.size() > 40)
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

bool FieldInLayouts(std::string_view tableField)
{
    const auto dot = tableField.find('.');
    if (dot == std::string_view::npos)
        return false;
    try {
        const std::string list = FieldList(std::string(tableField.substr(0, dot)) + ".DBF");
        const std::string_view field = tableField.substr(dot + 1);
        for (const xbase::FieldDef& def : xbase::parseFieldList(list))
            if (def.name == field)
                return true;
    } catch (const std::exception&) {
    }
    return false;
}

std::string TrimRight(std::string text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

} // namespace

namespace {

// One table per section.
const std::vector<MergeRow>& SectionTable(MergeSection section)
{
    // The borrower section of the loan variables, in run order.
    static const std::vector<MergeRow> borrower = {
        {1, "DOC_KIND", "Document kind (B borrower, L lender)", MergeSource::Fixed, "B", "fixed", ""},
        {2, "ACCOUNT", "Borrower account", MergeSource::Field, "BORROWER.ACCOUNT", "text", ""},
        {3, "TODAY", "Today's date", MergeSource::Computation, "today", "long date", ""},
    };
    static const std::vector<MergeRow> none;
    switch (section) {
    case MergeSection::Borrower:
        return borrower;
    default:
        return none;
    }
}

} // namespace

const std::vector<MergeRow>& MergeRows()
{
    // Checked once, when first used: a faulty row would write the wrong record or nothing.
    static const std::vector<MergeRow> rows = [] {
        std::vector<MergeRow> all;
        for (int s = 0; s < static_cast<int>(MergeSection::Count); ++s) {
            const auto& part = SectionTable(static_cast<MergeSection>(s));
            all.insert(all.end(), part.begin(), part.end());
        }
        if (const auto faults = CheckMergeRows(all); !faults.empty())
            throw std::logic_error("merge rows: " + faults.front());
        return all;
    }();
    return rows;
}

const std::vector<MergeRow>& MergeSectionRows(MergeSection section)
{
    MergeRows();
    return SectionTable(section);
}

std::vector<std::string> CheckMergeRows(const std::vector<MergeRow>& rows)
{
    std::vector<std::string> faults;
    std::map<std::string_view, int> recordOfName;
    std::map<int, std::string_view> nameOfRecord;
    for (const MergeRow& row : rows) {
        const std::string at = "record " + std::to_string(row.record) + ": ";
        if (row.record < 1 || row.record > MergeRecordCount)
            faults.push_back(at + "outside 1.." + std::to_string(MergeRecordCount));
        if (!ValidName(row.name))
            faults.push_back(at + "bad name \"" + std::string(row.name) + "\"");
        if (auto it = recordOfName.find(row.name); it != recordOfName.end() && it->second != row.record)
            faults.push_back(at + "name \"" + std::string(row.name) + "\" also names record " +
                             std::to_string(it->second));
        recordOfName.emplace(row.name, row.record);
        if (auto it = nameOfRecord.find(row.record); it != nameOfRecord.end() && it->second != row.name)
            faults.push_back(at + "two names");
        nameOfRecord.emplace(row.record, row.name);
        if (!IsMergeForm(row.form))
            faults.push_back(at + "unknown form \"" + std::string(row.form) + "\"");
        if (row.source == MergeSource::Computation && !IsMergeComputation(row.what))
            faults.push_back(at + "unknown computation \"" + std::string(row.what) + "\"");
        if (row.source == MergeSource::Field && !FieldInLayouts(row.what))
            faults.push_back(at + "field " + std::string(row.what) + " not in the layouts");
        if (const std::string fault = MergeConditionFault(row.condition, FieldInLayouts); !fault.empty())
            faults.push_back(at + fault);
    }
    return faults;
}

namespace {
const MergeRow* RowOf(int record)
{
    for (const MergeRow& row : MergeRows())
        if (row.record == record)
            return &row;
    return nullptr;
}
} // namespace

std::string MergeFieldName(int record)
{
    if (const MergeRow* row = RowOf(record))
        return std::string(row->name);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "UNUSED_%04d", record);
    return buffer;
}

std::string MergeFieldDescription(int record)
{
    if (const MergeRow* row = RowOf(record))
        return std::string(row->description);
    return "(not used)";
}

MergeStatus ThrottledStatus(std::function<void(const std::string&)> show, std::function<void()> repaint,
                            std::chrono::milliseconds every)
{
    using Clock = std::chrono::steady_clock;
    auto last = std::make_shared<Clock::time_point>(Clock::now() - every);
    return [show = std::move(show), repaint = std::move(repaint), every, last](const std::string& text) {
        if (show)
            show(text);
        const auto now = Clock::now();
        if (now - *last >= every) {
            *last = now;
            if (repaint)
                repaint();
        }
    };
}

std::string MergeValueText(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (char c : value)
        if (c != '!' && c != '"')
            out += c;
    return out;
}

void SetMergeValue(xbase::Table& table, int number, std::string_view value)
{
    table.go(static_cast<std::uint32_t>(number));
    table.edit();
    table.setString("FIELD_VALU", value.substr(0, 70));
    table.post();
}

void WriteMergeVariable(xbase::Table& table, int number, std::string_view value, const MergeStatus& status)
{
    if (status)
        status("Writing record# " + std::to_string(number));
    SetMergeValue(table, number, MergeValueText(value));
}

void ClearMergeVariables(xbase::Table& table, const MergeStatus& status)
{
    ExtendMergeTable(table);
    for (int n = 1; n <= MergeRecordCount; ++n)
        WriteMergeVariable(table, n, "", status);
}

void BlankMergeTable(xbase::Table& table)
{
    for (table.first(); !table.eof(); table.next()) {
        table.edit();
        table.setString("FIELD_VALU", "");
        table.post();
    }
}

std::vector<std::string> MergeValues(xbase::Table& table)
{
    std::vector<std::string> values;
    values.reserve(table.recordCount());
    for (table.first(); !table.eof(); table.next())
        values.push_back(TrimRight(table.asString("FIELD_VALU")));
    return values;
}

xbase::CreateOptions MergeTableOptions()
{
    xbase::CreateOptions options;
    options.codePage = xbase::CodePage::Win1252;
    return options;
}

void CreateMergeTable(const std::string& folder)
{
    const std::string path = FileInFolder(folder, MergeTableFile);
    xbase::createTable(path, FieldList(MergeTableFile), MergeTableOptions());
    xbase::Table table(path);
    table.open(xbase::OpenMode::Exclusive);
    ExtendMergeTable(table);
    table.close();
}

int ExtendMergeTable(xbase::Table& table)
{
    int added = 0;
    for (int n = static_cast<int>(table.recordCount()) + 1; n <= MergeRecordCount; ++n, ++added) {
        table.append();
        table.setString("FIELD_DESC", MergeFieldDescription(n));
        table.setString("FIELD_VALU", "");
        table.post();
    }
    return added;
}

MergeTableLock::~MergeTableLock()
{
    Release();
}

bool MergeTableLock::Acquire(const std::string& dataFolder, std::chrono::milliseconds wait)
{
    if (fd_ >= 0)
        return true;
    const std::string path = FileInFolder(dataFolder, MergeTableFile);
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("Cannot open " + path + ": " + std::strerror(errno));
    bool granted = false;
    try {
        granted = xbase::lockRange(fd, xbase::lockbyte::Content, 1, xbase::LockType::Write, wait, path);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (!granted) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void MergeTableLock::Release()
{
    if (fd_ < 0)
        return;
    xbase::unlockRange(fd_, xbase::lockbyte::Content, 1);
    ::close(fd_);
    fd_ = -1;
}

} // namespace core
