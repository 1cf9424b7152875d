#pragma once
#include "base/Currency.h"
#include "base/Date.h"
#include "xbase/Error.h"
#include "xbase/Field.h"
#include "xbase/Layout.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The table engine's cursor. Several Table objects may be open on one file at once, each with
// its own position, index tag, range and filter. Text crossing this API is Windows-1252; the
// engine translates to and from the table's code page on every read and write.
namespace xbase {

enum class OpenMode { Shared, Exclusive, ReadOnly };
enum class State { Inactive, Browse, Edit, Insert };

struct CreateOptions {
    CodePage codePage = CodePage::Oem437;
    int memoBlockSize = 64;
};

// What an acknowledged post survives (docs/journal.md). Without sync, a program that stops at any
// moment (killed, crashed): the next opener rolls back an unfinished post. With sync, every post
// is put on disk (fsync) before it is acknowledged, so it also survives a power loss or a crash
// of the system, at the price of a few disk flushes per post.
struct Durability {
    bool sync = false;
};
// The setting of this process.
Durability& durability();

// Creates (or replaces) an empty table at path from its field definitions; a memo field brings
// an empty .FPT beside it. Creates no index file.
void createTable(const std::string& path, const std::vector<FieldDef>& fields, const CreateOptions& = {});
void createTable(const std::string& path, std::string_view fieldList, const CreateOptions& = {});

// What a cursor tells the data sources that observe it.
enum class TableEvent {
    BeforeOpen,
    AfterOpen,
    BeforeClose,
    AfterClose,
    NewRecord,      // a fresh row was started by append/insert (defaults go here)
    AfterInsert,
    BeforePost,
    AfterPost,
    AfterCancel,
    BeforeDelete,
    AfterDelete,
    AfterScroll,    // the current row changed
    StateChanged,
    DataChanged,    // a field of the current row changed (field index given), or -1: the whole row,
                    // or which rows are visible (filter, range or tag changed)
};

// An opaque position that survives index changes (it holds the record number).
struct Bookmark {
    std::uint32_t recNo = 0;
    bool valid() const { return recNo != 0; }
};

class Table {
public:
    Table();
    explicit Table(std::string path);
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // ---- file and open state
    void setPath(std::string path);          // the full path of the .DBF file
    const std::string& path() const;
    std::string fileName() const;            // "LOAN.DBF", for messages
    void open(OpenMode mode = OpenMode::Shared);
    void close();                            // an unposted edit is cancelled
    bool isOpen() const;
    OpenMode mode() const;
    bool readOnly() const { return mode() == OpenMode::ReadOnly; }
    // The code page the table's text is read in (a table marked 0 reads as Oem437).
    CodePage codePage() const;

    // ---- structure
    const std::vector<FieldDef>& fields() const;
    // Where each field lies in a record image and the table's code page (for expressions
    // evaluated against this table's records). Raises Error when the table is not open.
    const RecordLayout& layout() const;
    // Index of the field by name without regard to case; a repeated name reaches the first, the
    // n-th repeat is reached as NAME_n. -1 when not found.
    int fieldIndex(std::string_view name) const;
    bool hasField(std::string_view name) const { return fieldIndex(name) >= 0; }

    // ---- navigation (in the active tag's order, or record order; deleted rows and rows outside
    // the filter and range are skipped)
    void first();
    void last();
    void next();
    void prior();
    // Moves n rows (negative: back); returns how many it moved.
    int moveBy(int n);
    bool eof() const;
    bool bof() const;
    bool isEmpty() const;                    // no visible row
    std::uint32_t recNo() const;             // 0 when there is no current row
    // Goes to a physical record (whatever the filter); raises Error when out of range.
    void go(std::uint32_t recNo);
    std::uint32_t recordCount() const;       // physical rows in the file, deleted included
    Bookmark bookmark() const;
    void gotoBookmark(Bookmark b);
    // Re-reads the current row and the header (rows other programs added or changed).
    void refresh();

    // ---- deleted rows
    void setShowDeleted(bool show);          // for delete-while-walking loops
    bool showDeleted() const;
    bool isDeleted() const;                  // the current row carries the deletion flag

    // ---- filter (an xBase expression; empty = none). Raises Error for a bad expression.
    void setFilter(std::string_view expression);
    const std::string& filter() const;
    // For a cursor whose filter may hide most rows (a picker over tens of thousands): once a walk
    // has passed many hidden rows, the cursor reads which rows it hides in one pass over the file
    // and keeps that until this program writes to the file, refresh(), another filter or the
    // deleted-rows switch; walks and key searches then pass over hidden rows without reading
    // them. What another program changes meanwhile shows after refresh(). Off by default.
    void setFilterMemo(bool on);

    // ---- index tags of the structural compound index NAME.CDX
    std::vector<std::string> tagNames() const;   // empty when the table has no index file
    // Empty name = record order. Tag names match without regard to case; raises Error naming the
    // file when there is no such tag (or the table has no index file).
    void setIndexTag(std::string_view tag);
    std::string indexTag() const;
    // Exact key search on the active tag: a shorter key matches as a prefix. True and positioned
    // on the first match when found; false and unmoved otherwise.
    bool findKey(std::string_view key);
    bool findKey(double key);
    bool findKey(base::Date key);
    // Nearest search: the first key at or after the value (eof when none).
    void findNearest(std::string_view key);
    void findNearest(double key);
    void findNearest(base::Date key);
    // Key range on the active tag, both ends inclusive, partial keys allowed.
    void setRange(std::string_view low, std::string_view high);
    void cancelRange();
    // The range set (low, high) while the tag it was set on is active; nullopt without one.
    std::optional<std::pair<std::string, std::string>> range() const;
    // Adds a tag to the index file (creating NAME.CDX and setting the header flag when needed).
    void addTag(std::string_view name, std::string_view keyExpression, bool descending = false,
                std::string_view forExpression = {});
    void deleteTag(std::string_view name);
    // Rebuilds every tag of the index file from its expression (it repairs an index that fails
    // verifyIndex or names records the table does not have).
    void reindex();
    // Checks the index file against the table: its trees are sound, and every tag holds every row
    // (that its FOR clause admits) once, under the key its expression gives for the row now, and
    // nothing else. Raises Error naming the .CDX on the first fault; returns the entries checked
    // (0 without an index file). A table whose index file cannot be read at all fails open()
    // with an Error naming the .CDX.
    std::uint64_t verifyIndex();

    // ---- the current row's fields (by name or index). Reading a blank field gives "", 0,
    // a blank date or false. Text reads come right-trimmed of blanks.
    std::string asString(std::string_view field) const;
    std::string asString(int field) const;
    double asFloat(std::string_view field) const;
    double asFloat(int field) const;
    std::int64_t asInteger(std::string_view field) const;
    std::int64_t asInteger(int field) const;
    base::Currency asCurrency(std::string_view field) const;
    base::Currency asCurrency(int field) const;
    base::Date asDate(std::string_view field) const;
    base::Date asDate(int field) const;
    bool asBoolean(std::string_view field) const;
    bool asBoolean(int field) const;
    bool isBlank(std::string_view field) const;
    bool isBlank(int field) const;
    // Writes need Edit or Insert state (raises Error otherwise). Text longer than a character
    // field is cut to its width; numbers are rounded to the field's decimals and right-aligned;
    // a number whose integer part does not fit is an Error, never asterisks.
    void setString(std::string_view field, std::string_view value);
    void setString(int field, std::string_view value);
    void setFloat(std::string_view field, double value);
    void setFloat(int field, double value);
    void setInteger(std::string_view field, std::int64_t value);
    void setInteger(int field, std::int64_t value);
    void setCurrency(std::string_view field, base::Currency value);
    void setCurrency(int field, base::Currency value);
    void setDate(std::string_view field, base::Date value);
    void setDate(int field, base::Date value);
    void setBoolean(std::string_view field, bool value);
    void setBoolean(int field, bool value);
    void clearField(std::string_view field);
    void clearField(int field);
    // The bytes the current row holds for a field as the file stores them: in the table's code
    // page, untrimmed. They stay valid until the cursor moves or the row changes. For a copy
    // between tables whose fields are defined alike, which need not read each value.
    std::string_view storedBytes(int field) const;
    // Writes bytes of the field's width as its stored bytes, untranslated; otherwise as a set.
    // A memo field raises Error: its bytes name a block of another file.
    void setStoredBytes(int field, std::string_view bytes);

    // ---- edit cycle
    State state() const;
    void append();                           // a new row, posted at the end of the file
    void insert();                           // the same for DBF files
    void edit();
    void post();
    void cancel();
    bool modified() const;                   // a field changed since edit/append

    // ---- cursor predicates: what a window asks before it reads or writes the current row
    // A row is being edited or inserted (false when the table is closed).
    bool editing() const { return state() == State::Edit || state() == State::Insert; }
    // Puts the current row into edit unless it is being edited or inserted already. Raises Error
    // when the table is not open; on an empty view it starts a new row, as edit() does.
    void editRow() { if (!editing()) edit(); }
    // A posted row is current: false with no row, on a closed table and while a new row is inserted.
    bool onRow() const { return recNo() != 0; }
    // A posted row, or a new row being inserted, is current.
    bool onRowOrNew() const { return onRow() || state() == State::Insert; }
    // No row to show, or the cursor stands at the end of the view: eof() holds after a move past
    // the last row and also on the last row after last(). A new row being inserted is not at the end.
    bool atEnd() const { return isEmpty() || eof(); }
    // A posted row is current and the cursor does not stand at the end of the view (see atEnd).
    bool onRowBeforeEnd() const { return onRow() && !atEnd(); }
    void deleteRecord();                     // flags the current row deleted
    void recall();                           // clears the flag of the current row

    // ---- whole-table operations
    void emptyTable();                       // zap: needs an exclusive open
    void pack();                             // drops deleted rows, rebuilds the indexes; exclusive
    // Writes an empty table of the same layout (and code page) at destPath.
    void copyStructure(const std::string& destPath) const;
    // Appends every row of source (deleted rows excluded), fields matched by name.
    void appendFrom(Table& source);

    // ---- observers
    using Listener = std::function<void(Table&, TableEvent, int field)>;
    int addListener(Listener l);
    void removeListener(int id);

    // Inside a transaction, the index changes of the posts made on this cursor while the batch
    // lasts are written to the index file once, when it ends, in place of once a post (a run of
    // appends to a table with many tags). Meanwhile the index file stays locked against other
    // programs, and no other cursor of this program may read the table through a tag (it would
    // not see the batch's keys yet). A failure inside the batch takes its index changes back as
    // the transaction takes back its rows. Outside a transaction it does nothing.
    class IndexWriteBatch {
    public:
        explicit IndexWriteBatch(Table& table);
        ~IndexWriteBatch() noexcept(false);
        IndexWriteBatch(const IndexWriteBatch&) = delete;
        IndexWriteBatch& operator=(const IndexWriteBatch&) = delete;

    private:
        Table* table_ = nullptr;  // null: nothing held
    };

    struct Impl;
    // The inside of the cursor, for the engine's own parts (detail/TableImpl.h): the SQL
    // virtual tables read record images through it.
    Impl& impl() const { return *d_; }

private:
    std::unique_ptr<Impl> d_;
};

} // namespace xbase
