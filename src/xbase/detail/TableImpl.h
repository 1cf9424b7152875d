#pragma once
#include "xbase/Expr.h"
#include "xbase/Table.h"
#include "xbase/detail/Index.h"
#include "xbase/detail/Order.h"
#include "xbase/detail/TableFile.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace xbase {

// The inside of a cursor, for the parts of the engine that work with an open table directly
// (index wiring, SQL virtual tables).
struct Table::Impl {
    explicit Impl(Table& self) : self(self) {}

    Table& self;
    std::string path;
    detail::TableFile file;
    State state = State::Inactive;

    // Navigation goes through `order`: record order, or the active tag of `index`.
    std::unique_ptr<detail::TableIndex> index;   // null: the table has no (usable) index file
    std::unique_ptr<detail::Order> order;

    std::uint32_t cur = 0;          // current record, 0 = none
    bool bof = true, eof = true;
    std::uint32_t savedCur = 0;     // the row that was current when an insert began
    std::vector<unsigned char> buf; // the current row's image, or the edit buffer
    std::vector<unsigned char> orig;// the image when the edit began
    std::uint64_t bufGeneration = 0;
    // The key range set on the active tag, as the program gave it.
    std::optional<std::pair<std::string, std::string>> range;
    // The current row was taken in again with other values than its listeners were told of.
    bool rereadUnseen = false;
    std::vector<std::optional<std::string>> pendingMemo;  // memo text set in the edit (table code page)
    bool memoSet = false;  // some pendingMemo holds text (a wide table has many fields to pass over)
    void setPendingMemo(int field, std::string text) {
        pendingMemo[static_cast<std::size_t>(field)] = std::move(text);
        memoSet = true;
    }
    void clearPendingMemo() {
        if (!memoSet) return;
        for (auto& m : pendingMemo) m.reset();
        memoSet = false;
    }
    bool modified = false;
    // While the NewRecord listeners give a new row its first values: one DataChanged of the whole
    // row after them, not one per field (a wide table has hundreds of defaults).
    bool settingDefaults = false;
    bool defaultsSet = false;
    // A number field's text of 0, by field (empty: not made yet); made anew at every open.
    std::vector<std::string> zeroText;
    // A new row's image (blanks, zeros for binary fields); made anew at every open.
    mutable std::vector<unsigned char> blankRow;

    std::string filterText;
    Expr filter;
    EvalContext evalContext;        // RECNO() and memo text for filter evaluation
    bool showDeleted = false;

    // Table::setFilterMemo: once a walk has passed many hidden rows, which records the cursor
    // hides (deleted or outside the filter) is read for the whole file in one pass in record
    // order and kept while nothing is written to the file by this program; walks and searches
    // then pass over hidden rows along the tag without reading them.
    struct HiddenMemo {
        bool enabled = false;
        bool built = false;
        std::uint64_t generation = 0;
        std::vector<std::uint8_t> shown;  // by record number - 1: 1 when the row is visible
        std::uint32_t visibleRows = 0;
    };
    HiddenMemo memo;
    static constexpr std::uint32_t MemoAfterHidden = 512;
    // Whether the memo answers for the file as it is now (it is dropped when not).
    bool memoCurrent();
    void buildMemo();
    void dropMemo() { memo.built = false; memo.shown.clear(); memo.shown.shrink_to_fit(); }
    // The memo knows that no row of the file is visible.
    bool noneVisible() { return memoCurrent() && memo.visibleRows == 0 && memo.shown.size() >= file.recordCount(); }
    // A hidden row was passed; after many in one walk the memo is built. True when it then
    // shows that no row is visible (the walk can stop).
    bool passedHidden(std::uint32_t& passed) {
        if (++passed != MemoAfterHidden || !memo.enabled || memoCurrent()) return false;
        buildMemo();
        return noneVisible();
    }

    // A loop sets or reads the same fields in the same order row after row: for each field,
    // the name it was last asked for by (the bytes as given) and the field asked for after it,
    // so that the next name is known before it is looked up.
    struct FieldHit {
        std::uint8_t size = 0;
        char name[15];
        int next = -1;
    };
    mutable std::vector<FieldHit> fieldHits;
    mutable int lastFieldHit = -1;
    // When the order breaks (another part of the program reads a few fields in between): the
    // field last found by the name at each place in memory (a literal at its call site), checked
    // against the name's bytes before it is taken.
    struct NameSpot {
        const char* at = nullptr;
        int field = -1;
    };
    static constexpr std::size_t kNameSpots = 128;
    mutable NameSpot nameSpots[kNameSpots] = {};
    void forgetFieldHits() {
        fieldHits.assign(static_cast<std::size_t>(layout().fieldCount()), FieldHit{});
        lastFieldHit = -1;
        for (NameSpot& s : nameSpots) s = NameSpot{};
    }

    struct ListenerEntry { int id; Listener fn; };
    // Copied on change, never in place: an event goes to the listeners as they were when it
    // began, whatever a listener adds or removes meanwhile, and costs no copy of them (a new row
    // of a wide table sends hundreds of events).
    std::shared_ptr<const std::vector<ListenerEntry>> listeners;
    int nextListenerId = 1;

    // ---- helpers
    const RecordLayout& layout() const { return file.layout(); }
    std::string fileName() const;
    [[noreturn]] void fail(const std::string& reason) const;
    void requireOpen() const;
    void requireWritable() const;
    void requireEditing() const;
    int fieldOrThrow(std::string_view name) const;
    int fieldOrThrow(int index) const;
    void notify(TableEvent e, int field = -1);

    void blankImage(std::vector<unsigned char>& image) const;
    const unsigned char* rowImage();            // the current row (re-read when another cursor wrote)
    bool visible(std::uint32_t recNo);
    std::uint32_t skipForward(std::uint32_t r);
    std::uint32_t skipBackward(std::uint32_t r);
    void setCurrent(std::uint32_t r);
    void setEmpty();
    void syncOrder();
    void checkBrowseMode();
    void requireIndex() const;

    // ---- the write path: every change of a record image goes through these, so that index
    // maintenance (the hooks of TableIndex) sees it.
    std::uint32_t writeAppend(const unsigned char* image);
    // oldOnDisk: see TableIndex::beforeUpdate.
    void writeUpdate(std::uint32_t recNo, const unsigned char* oldImage, const unsigned char* newImage,
                     bool oldOnDisk);
    void writeFlag(std::uint32_t recNo, bool deleted);
    void writePack();
    void writeZap();

    // ---- field values of an image
    std::string readString(const unsigned char* image, int field);
    double readFloat(const unsigned char* image, int field);
    base::Currency readCurrency(const unsigned char* image, int field);
    base::Date readDate(const unsigned char* image, int field);
    bool readBoolean(const unsigned char* image, int field);
    bool readBlank(const unsigned char* image, int field);
    std::string readMemoNative(const unsigned char* image, int field);

    // Memo fields are not stored here: the caller keeps their text (storeMemo below).
    void storeString(unsigned char* image, int field, std::string_view text);
    void storeNumberText(unsigned char* image, int field, std::string_view plain);
    void storeFloat(unsigned char* image, int field, double value);
    void storeInteger(unsigned char* image, int field, std::int64_t value);
    void storeCurrency(unsigned char* image, int field, base::Currency value);
    void storeDate(unsigned char* image, int field, base::Date value);
    void storeBoolean(unsigned char* image, int field, bool value);
    void storeBlank(unsigned char* image, int field);
    // Program text to table text for a field; raises Error naming the field when a character
    // has no place in the table's code page.
    std::string toNative(int field, std::string_view text) const;

    void afterSet(int field);
};

} // namespace xbase
