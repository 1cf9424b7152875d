#include "servicing/PostingUndo.h"

#include "core/DataMod.h"
#include "core/Layouts.h"
#include "records/NewAccount.h"
#include "xbase/Table.h"
#include "base/Trim.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include <unistd.h>

namespace servicing {

namespace {

// A posting asks for the folder and the name of the same few tables many times a payment: the
// last answer for each kind is kept with the path it came from.
struct PathPart {
    std::string path, part;
};

std::string FolderOf(const xbase::Table& t)
{
    thread_local PathPart last;
    if (last.path != t.path() || last.path.empty()) {
        last.part = std::filesystem::path(t.path()).parent_path().string();
        last.path = t.path();
    }
    return last.part;
}

// The data folder is the one the payment ledger is open in.
std::string FolderFile(const std::string& folder, std::string_view name)
{
    return (std::filesystem::path(folder) / std::string(name)).string();
}

std::string FolderFile(const TData& d, std::string_view name)
{
    return FolderFile(FolderOf(d.tblServFile), name);
}

std::string TableName(std::string name)
{
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

std::string TableName(const xbase::Table& t)
{
    thread_local PathPart last[4];
    thread_local std::size_t next = 0;
    for (const PathPart& p : last)
        if (!p.path.empty() && p.path == t.path())
            return p.part;
    PathPart& p = last[next++ % std::size(last)];
    p.part = TableName(std::filesystem::path(t.path()).filename().string());
    p.path = t.path();
    return p.part;
}

// The record table this thread made in the posting under way, if it did.
thread_local std::string madeHere;

// The record table kept open by a batch of postings on this thread (PostingRecordsHeld): its
// folder, and the table once a posting of the batch opened it. depth counts nested holds.
struct HeldRecords {
    int depth = 0;
    std::string folder;
    std::unique_ptr<xbase::Table> table;
};
thread_local HeldRecords held;

// The record table as one step uses it: the batch's open table, or one opened for the step.
class Records {
public:
    Records() = default;
    explicit Records(std::unique_ptr<xbase::Table> own) : own_(std::move(own)), table_(own_.get()) {}
    explicit Records(xbase::Table* batch) : table_(batch) {}
    explicit operator bool() const { return table_ != nullptr; }
    xbase::Table& operator*() const { return *table_; }
    xbase::Table* operator->() const { return table_; }

private:
    std::unique_ptr<xbase::Table> own_;
    xbase::Table* table_ = nullptr;
};

// The record table, made when missing (a data folder laid out before it was one of the
// folder's tables: it gets its index at the next reindex). It is made under another name and
// linked into place, so two workstations making it at once never replace each other's rows.
std::unique_ptr<xbase::Table> OpenRecordsFile(const std::string& folder, bool create)
{
    const std::string path = FolderFile(folder, PostingUndoFileName);
    if (!std::filesystem::exists(path)) {
        if (!create)
            return nullptr;
        const std::string made = path + "." + std::to_string(::getpid()) + ".new";
        xbase::createTable(made, core::FieldList(PostingUndoFileName));
        const int linked = ::link(made.c_str(), path.c_str());
        if (linked == 0)
            madeHere = path;
        std::error_code ignored;
        std::filesystem::remove(made, ignored);
        if (linked != 0 && !std::filesystem::exists(path))
            throw std::runtime_error("The undo record " + std::string(PostingUndoFileName) + " cannot be made.");
    }
    auto t = std::make_unique<xbase::Table>(path);
    t->open();
    for (const std::string& tag : t->tagNames())
        if (TableName(tag) == "ACCOUNT") {
            t->setIndexTag(tag);
            break;
        }
    return t;
}

Records OpenRecords(const std::string& folder, bool create)
{
    if (held.depth == 0 || held.folder != folder)
        return Records(OpenRecordsFile(folder, create));
    if (!held.table)
        held.table = OpenRecordsFile(folder, create);
    else if (held.table->editing())
        held.table->cancel();  // a row an earlier posting of the batch left half written
    return Records(held.table.get());
}

Records OpenRecords(const TData& d, bool create)
{
    return OpenRecords(FolderOf(d.tblServFile), create);
}

// A record of the payment: its payment row's, or one the fee step made while the row was being
// added and had no record number yet (SF_REC 0).
bool Matches(const xbase::Table& r, const PostingKey& key)
{
    const auto rec = static_cast<std::uint32_t>(r.asInteger("SF_REC"));
    return (rec == key.servFileRec || rec == 0) && r.asString("ACCOUNT") == key.account &&
           r.asInteger("PMT_NUM") == key.pmtNum && r.asInteger("PMT_NUM_2") == key.pmtNum2;
}

// Walks the records of the account: through its index when the table has one.
template <typename Each>
void ForEachOfAccount(xbase::Table& r, const std::string& account, Each each)
{
    if (!r.indexTag().empty()) {
        const std::string k = records::AccountKey(account);
        r.setRange(k, k);
        for (r.first(); !r.eof(); r.next())
            each();
        r.cancelRange();
        return;
    }
    for (r.first(); !r.eof(); r.next())
        if (r.asString("ACCOUNT") == account)
            each();
}

struct Record {
    std::uint32_t rec = 0;  // of the record table
    std::string table;
    std::uint32_t row = 0;
    char kind = 'F';
    std::string field;
    bool blank = false;
    std::string value;
};

// The records of one payment as this thread read and wrote them within one distribution
// (PostingRecordsKnown): each change the distribution records looks for an earlier record of its
// field, and no other posting writes the payment's records while this one holds its loan.
struct KnownRecords {
    int depth = 0;
    bool valid = false;
    std::string folder;
    PostingKey key;
    std::vector<Record> records;
    bool holds(const std::string& f, const PostingKey& k) const
    {
        return depth > 0 && valid && folder == f && key.servFileRec == k.servFileRec && key.account == k.account &&
               key.pmtNum == k.pmtNum && key.pmtNum2 == k.pmtNum2;
    }
    void take(const std::string& f, const PostingKey& k, std::vector<Record> r)
    {
        if (depth == 0)
            return;
        valid = true;
        folder = f;
        key = k;
        records = std::move(r);
    }
};
thread_local KnownRecords known;

Record RecordOf(const xbase::Table& r)
{
    const std::string kind = r.asString("KIND");
    return {r.recNo(), r.asString("TBL"), static_cast<std::uint32_t>(r.asInteger("REC")), kind.empty() ? 'F' : kind[0],
            r.asString("FIELD"), r.asBoolean("BLANK"), r.asString("VALUE")};
}

std::vector<Record> RecordsOf(xbase::Table& r, const PostingKey& key)
{
    std::vector<Record> out;
    ForEachOfAccount(r, key.account, [&] {
        if (Matches(r, key))
            out.push_back(RecordOf(r));
    });
    // In the order they were written (the index gives one account's in record order already).
    std::sort(out.begin(), out.end(), [](const Record& a, const Record& b) { return a.rec < b.rec; });
    return out;
}

void DeleteRecords(xbase::Table& r, const std::vector<std::uint32_t>& recs)
{
    for (std::uint32_t rec : recs) {
        r.go(rec);
        if (!r.isDeleted())
            r.deleteRecord();
    }
}

const xbase::FieldDef& FieldOf(const xbase::Table& t, std::string_view name)
{
    const int i = t.fieldIndex(name);
    if (i < 0)
        throw std::runtime_error(TableName(t) + " has no field " + std::string(name) + ".");
    return t.fields()[static_cast<std::size_t>(i)];
}

std::string ValueText(const xbase::Table& t, std::string_view name)
{
    const xbase::FieldDef& f = FieldOf(t, name);
    switch (f.type) {
    case xbase::FieldType::Numeric:
    case xbase::FieldType::Float:
    case xbase::FieldType::Integer: {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", f.decimals, t.asFloat(name));
        return buf;
    }
    case xbase::FieldType::Date:
        return t.asDate(name).toDbf();
    case xbase::FieldType::Logical:
        return t.asBoolean(name) ? "T" : "F";
    default:
        return t.asString(name);
    }
}

void PutValue(xbase::Table& t, const Record& r)
{
    if (r.blank) {
        t.clearField(r.field);
        return;
    }
    const xbase::FieldDef& f = FieldOf(t, r.field);
    switch (f.type) {
    case xbase::FieldType::Numeric:
    case xbase::FieldType::Float:
    case xbase::FieldType::Integer:
        t.setFloat(r.field, std::stod(r.value));
        break;
    case xbase::FieldType::Date:
        t.setDate(r.field, base::Date::fromDbf(r.value));
        break;
    case xbase::FieldType::Logical:
        t.setBoolean(r.field, r.value == "T");
        break;
    default:
        t.setString(r.field, r.value);
    }
}

void Append(const std::string& folder, xbase::Table& records, const PostingKey& key, const xbase::Table& table,
            char kind, std::string_view field, bool blank, const std::string& value)
{
    records.append();
    records.setInteger("SF_REC", key.servFileRec);
    records.setString("ACCOUNT", key.account);
    records.setInteger("PMT_NUM", key.pmtNum);
    records.setInteger("PMT_NUM_2", key.pmtNum2);
    records.setString("TBL", TableName(table));
    records.setInteger("REC", table.recNo());
    records.setString("KIND", std::string(1, kind));
    records.setString("FIELD", field);
    records.setBoolean("BLANK", blank);
    records.setString("VALUE", value);
    records.post();
    if (known.holds(folder, key))
        known.records.push_back(
            {records.recNo(), TableName(table), table.recNo(), kind, std::string(field), blank, value});
}

std::unique_ptr<xbase::Table> OpenAt(const TData& d, const std::string& table, std::uint32_t row)
{
    auto t = std::make_unique<xbase::Table>(FolderFile(d, table));
    t->open();
    t->setShowDeleted(true);
    t->go(row);
    return t;
}

} // namespace

PostingKey PostingKeyOf(const xbase::Table& sf)
{
    return {sf.recNo(), sf.asString("ACCOUNT"), static_cast<int>(sf.asInteger("PMT_NUM")),
            static_cast<int>(sf.asInteger("PMT_NUM_2"))};
}

namespace {

void RecordBefore(const std::string& folder, const PostingKey& key, const xbase::Table& table, std::string_view field)
{
    // One open serves the look for an earlier record and the append: the posting records
    // several fields of each payment.
    auto r = OpenRecords(folder, true);
    std::vector<Record> read;
    if (!known.holds(folder, key)) {
        read = RecordsOf(*r, key);
        known.take(folder, key, read);
    }
    const std::vector<Record>& records = known.holds(folder, key) ? known.records : read;
    const std::string name = TableName(table);
    for (const Record& e : records)
        if (e.kind == 'F' && e.table == name && e.row == table.recNo() && e.field == field)
            return;  // the value from before the first change stands
    Append(folder, *r, key, table, 'F', field, table.isBlank(field), ValueText(table, field));
}

// Whether the payment's row is still there (not deleted, nor another payment's now), and paid out.
struct RowState {
    bool there = false;
    bool printed = false;
};

RowState PaymentRowState(xbase::Table& sf, std::uint32_t rec, const std::string& account, int pmtNum, int pmtNum2)
{
    RowState s;
    if (rec == 0 || rec > sf.recordCount())
        return s;
    sf.go(rec);
    if (sf.isDeleted() || sf.asString("ACCOUNT") != account || sf.asInteger("PMT_NUM") != pmtNum ||
        sf.asInteger("PMT_NUM_2") != pmtNum2)
        return s;
    s.there = true;
    s.printed = sf.asBoolean("PRINTED");
    return s;
}

bool Before(int pmtNum, int pmtNum2, const PostingKey& key)
{
    return pmtNum < key.pmtNum || (pmtNum == key.pmtNum && pmtNum2 < key.pmtNum2);
}

} // namespace

void RecordFieldBefore(TData& d, const PostingKey& key, const xbase::Table& table, std::string_view field)
{
    RecordBefore(FolderOf(d.tblServFile), key, table, field);
}

void RecordFeeStepBefore(const xbase::Table& servFile, const xbase::Table& loan)
{
    const PostingKey key = PostingKeyOf(servFile);
    const std::string folder = FolderOf(loan);
    if (loan.asBoolean("NOTESEL_D"))
        RecordBefore(folder, key, loan, "NOTEUPI_T");
    if (loan.asBoolean("EXNOTE"))
        RecordBefore(folder, key, loan, "NOTESEL_R");
}

void DropSupersededRecords(TData& d, const PostingKey& key)
{
    auto r = OpenRecords(d, false);
    if (!r)
        return;
    struct Other {
        std::uint32_t rec, sfRec;
        int pmtNum, pmtNum2;
    };
    std::vector<Other> others;
    std::vector<Record> mine;
    ForEachOfAccount(*r, key.account, [&] {
        if (Matches(*r, key)) {
            mine.push_back(RecordOf(*r));
            return;
        }
        others.push_back({r->recNo(), static_cast<std::uint32_t>(r->asInteger("SF_REC")),
                          static_cast<int>(r->asInteger("PMT_NUM")), static_cast<int>(r->asInteger("PMT_NUM_2"))});
    });
    std::sort(mine.begin(), mine.end(), [](const Record& a, const Record& b) { return a.rec < b.rec; });
    known.take(FolderOf(d.tblServFile), key, std::move(mine));
    if (others.empty())
        return;
    xbase::Table sf(d.tblServFile.path());
    sf.open(xbase::OpenMode::ReadOnly);
    sf.setShowDeleted(true);
    std::vector<std::uint32_t> drop;
    for (const Other& o : others) {
        const bool older = Before(o.pmtNum, o.pmtNum2, key);
        if (o.sfRec == 0) {
            // The fee step of an entry that was given up, of a payment before this one.
            if (older)
                drop.push_back(o.rec);
            continue;
        }
        const RowState row = PaymentRowState(sf, o.sfRec, key.account, o.pmtNum, o.pmtNum2);
        // Gone, or paid out by a check run with this newer payment posted after it.
        if (!row.there || (older && row.printed))
            drop.push_back(o.rec);
    }
    DeleteRecords(*r, drop);
}

void DropPostingRecords(TData& d, const PostingKey& key)
{
    known.valid = false;
    auto r = OpenRecords(d, false);
    if (!r)
        return;
    std::vector<std::uint32_t> drop;
    for (const Record& e : RecordsOf(*r, key))
        drop.push_back(e.rec);
    DeleteRecords(*r, drop);
}

void RecordAddedRow(TData& d, const PostingKey& key, const xbase::Table& table)
{
    std::string value;
    if (table.hasField("DEP_AMOUNT"))
        value = ValueText(table, "DEP_AMOUNT");
    else if (table.hasField("AMOUNT"))
        value = ValueText(table, "AMOUNT");
    Append(FolderOf(d.tblServFile), *OpenRecords(d, true), key, table, 'A', {}, false, value);
}

std::string PostingUndoRefusal(TData& d, const PostingKey& key)
{
    auto r = OpenRecords(d, false);
    if (!r)
        return {};
    std::string lines;
    for (const Record& e : RecordsOf(*r, key)) {
        if (e.kind != 'A')
            continue;
        auto t = OpenAt(d, e.table, e.row);
        if (t->isDeleted())
            continue;  // removed since: nothing of it is left to take back
        if (e.table == "TRUST1.DBF" && !base::trimRight(t->asString("CLEARED")).empty())
            lines += "The impound deposit of " + t->asCurrency("DEP_AMOUNT").toString(2) + " \"" +
                     base::trimRight(t->asString("DESC")) + "\" in " + base::trimRight(t->asString("TRUST_NAME")) +
                     " was cleared in a reconciliation.\r";
        if (e.table == "UNAPPLI.DBF" && (t->asBoolean("PAID") || ValueText(*t, "AMOUNT") != e.value))
            lines += "The unapplied entry of " + base::Currency::fromDouble(std::stod(e.value)).toString(2) + " \"" +
                     base::trimRight(t->asString("CODE")) + "\" was used by a later payment.\r";
    }
    if (lines.empty())
        return {};
    return "This payment cannot be deleted, what it posted cannot all be taken back:\r" + lines +
           "Nothing was changed.";
}

void TakeBackPosting(TData& d, const PostingKey& key)
{
    known.valid = false;
    if (const std::string refusal = PostingUndoRefusal(d, key); !refusal.empty())
        throw std::runtime_error(refusal);
    auto r = OpenRecords(d, false);
    if (!r)
        return;
    const std::vector<Record> records = RecordsOf(*r, key);
    // Newest first: a field changed twice gets the value from before the first change last.
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        auto t = OpenAt(d, it->table, it->row);
        if (t->isDeleted())
            continue;
        if (it->kind == 'A') {
            t->deleteRecord();
        } else {
            t->edit();
            PutValue(*t, *it);
            t->post();
        }
    }
    std::vector<std::uint32_t> drop;
    for (const Record& e : records)
        drop.push_back(e.rec);
    DeleteRecords(*r, drop);
}

void PostingRecordsKept()
{
    madeHere.clear();
}

void DropPostingRecordsMade()
{
    const std::string path = std::move(madeHere);
    madeHere.clear();
    if (path.empty())
        return;
    // The batch's open of the table would keep the exclusive open below from being granted.
    if (held.table && held.table->path() == path)
        held.table.reset();
    try {
        // Only while no other program has it open, and it holds no row at all.
        xbase::Table t(path);
        t.open(xbase::OpenMode::Exclusive);
        if (t.recordCount() == 0)
            std::filesystem::remove(path);
        t.close();
    } catch (const std::exception&) {
        // In use elsewhere: it stays, empty, for the next posting.
    }
}

PostingRecordsKnown::PostingRecordsKnown()
{
    if (known.depth++ == 0)
        known.valid = false;
}

PostingRecordsKnown::~PostingRecordsKnown()
{
    if (--known.depth > 0)
        return;
    known.valid = false;
    known.records.clear();
}

PostingRecordsHeld::PostingRecordsHeld(const TData& data)
{
    if (held.depth++ == 0)
        held.folder = FolderOf(data.tblServFile);
}

PostingRecordsHeld::~PostingRecordsHeld()
{
    if (--held.depth > 0)
        return;
    try {
        held.table.reset();
    } catch (const std::exception&) {
        // Closing a table that was only read and appended to leaves nothing to lose.
    }
    held.folder.clear();
}

} // namespace servicing
