/*
 * Implements a table cursor: one current row in a buffer, moves over the visible rows, typed field
 * access, the edit cycle and the whole-table operations. A move takes record numbers from the
 * active order, passes hidden rows with skipForward or skipBackward, and loads the row it lands on
 * with setCurrent. Setters change the buffer or the pending memo texts, and post() sends both
 * through the write path, which tells the index before and after the row is written. The file's
 * generation number is compared with remembered ones to notice that the buffer or the visibility
 * memo is out of date. Whatever moves the order without moving the cursor must call syncOrder()
 * afterwards, or the next step starts from the wrong place.
 */
#include "xbase/Table.h"
#include "xbase/IndexHold.h"
#include "xbase/Transaction.h"

#include "base/Error.h"
#include "xbase/detail/CodePageMap.h"
#include "xbase/detail/Numeric.h"
#include "xbase/detail/StructuralIndex.h"
#include "xbase/detail/TableImpl.h"

#include <cmath>
#include <cstring>

namespace xbase {

using detail::TableFile;

// ---------------------------------------------------------------- creating tables

void createTable(const std::string& path, const std::vector<FieldDef>& fields, const CreateOptions& options) {
    TableFile::create(path, fields, static_cast<unsigned char>(options.codePage), options.memoBlockSize);
}

void createTable(const std::string& path, std::string_view fieldList, const CreateOptions& options) {
    std::vector<FieldDef> fields;
    try {
        fields = parseFieldList(fieldList);
    } catch (const Error& e) {
        // The parser sees nothing but the list, so its error is raised again here with the table's
        // file name in front of the reason.
        throw Error(TableFile::baseFileName(path), e.reason());
    }
    createTable(path, fields, options);
}

// ---------------------------------------------------------------- record order

namespace detail {

// A walk from either end starts from the file as it is now (rows other programs added, their
// changes to rows this cursor has buffered); one that reaches the end looks again.
std::uint32_t RecordOrder::first() {
    file_.reloadHeader();
    pos_ = file_.recordCount() ? 1 : 0;
    return pos_;
}

std::uint32_t RecordOrder::last() {
    file_.reloadHeader();
    pos_ = file_.recordCount();
    return pos_;
}

// The header is read again only at the known end. On row 10 of 10, with a row added by another
// program, the reload shows 11 rows and 11 is returned. At the real end the position stays on the
// last row, so a later call can pick up rows added since.
std::uint32_t RecordOrder::next() {
    if (pos_ >= file_.recordCount()) file_.reloadHeader();
    if (pos_ >= file_.recordCount()) return 0;
    return ++pos_;
}

std::uint32_t RecordOrder::prior() {
    if (pos_ <= 1) return 0;
    std::uint32_t n = file_.recordCount();
    // The file may have shrunk since the position was set: at 20 with 12 rows left, the position
    // is first pulled to 13 and the step returns 12.
    if (pos_ > n + 1) pos_ = n + 1;
    return --pos_;
}

// Record order has no keys, so searches and ranges are refused here; the orders that openTag()
// returns stand for the tags.
std::uint32_t RecordOrder::seek(const Value&, SeekMode, const Visible&) {
    throw Error(file_.fileName(), "no index tag is active");
}

void RecordOrder::setRange(std::string_view, std::string_view) {
    throw Error(file_.fileName(), "no index tag is active");
}

} // namespace detail

// ---------------------------------------------------------------- Impl helpers

namespace {

std::string upperName(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

bool blankBytes(const unsigned char* p, int n) {
    for (int i = 0; i < n; ++i)
        if (p[i] != ' ' && p[i] != 0) return false;
    return true;
}

std::string_view bytesOf(const unsigned char* image, std::uint32_t offset, int width) {
    return std::string_view(reinterpret_cast<const char*>(image + offset), static_cast<std::size_t>(width));
}

std::string_view rtrimView(std::string_view s) {
    // Eight bytes at a time while all of them are blanks or NULs (0x20 or 0x00 each): a wide
    // text field mostly ends in a long run of blanks.
    while (s.size() >= 8) {
        std::uint64_t w;
        // Copied rather than read through a pointer, as the last eight bytes may lie at an
        // unaligned address. Byte order plays no part, since each byte gets the same test.
        std::memcpy(&w, s.data() + s.size() - 8, 8);
        if ((w | 0x2020202020202020ULL) != 0x2020202020202020ULL) break;
        s.remove_suffix(8);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
    return s;
}

// Built up byte by byte, lowest first, so the result does not depend on the machine's own byte
// order: 2C 01 00 00 reads as 300.
std::int32_t readInt32(const unsigned char* p) {
    auto u = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
             (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    return static_cast<std::int32_t>(u);
}

void writeInt32(unsigned char* p, std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    p[0] = u & 0xFF; p[1] = (u >> 8) & 0xFF; p[2] = (u >> 16) & 0xFF; p[3] = (u >> 24) & 0xFF;
}

// The field's layout as error messages show it, such as N(8,2) or C(20).
std::string layoutText(const FieldDef& f) {
    switch (f.type) {
    case FieldType::Numeric: return "N(" + std::to_string(f.width) + "," + std::to_string(f.decimals) + ")";
    case FieldType::Float: return "F(" + std::to_string(f.width) + "," + std::to_string(f.decimals) + ")";
    case FieldType::Integer: return "I";
    default: return std::string(1, static_cast<char>(f.type)) + "(" + std::to_string(f.width) + ")";
    }
}

bool isNumberType(FieldType t) { return t == FieldType::Numeric || t == FieldType::Float || t == FieldType::Integer; }

// Prefix of TRUE or FALSE in any case, as typed values of logical fields are read.
std::optional<bool> parseLogical(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    // Must come before the prefix tests: an empty text is a prefix of both words and would read as
    // true.
    if (s.empty()) return std::nullopt;
    auto prefixOf = [&](const char* word) {
        std::size_t n = std::strlen(word);
        // Text longer than the word cannot be its prefix, and the test also keeps word[i] inside
        // the word below. "t" and "Tru" pass for TRUE, "truest" does not.
        if (s.size() > n) return false;
        for (std::size_t i = 0; i < s.size(); ++i) {
            char c = s[i];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
            if (c != word[i]) return false;
        }
        return true;
    };
    if (prefixOf("TRUE")) return true;
    if (prefixOf("FALSE")) return false;
    return std::nullopt;
}

} // namespace

// Also works for a table that is not open, so that errors about a closed table can still name it.
std::string Table::Impl::fileName() const {
    if (file.isOpen()) return file.fileName();
    return TableFile::baseFileName(path);
}

void Table::Impl::fail(const std::string& reason) const { throw Error(fileName(), reason); }

void Table::Impl::requireOpen() const {
    if (!file.isOpen()) fail("the table is not open");
}

void Table::Impl::requireWritable() const {
    requireOpen();
    if (!file.writable()) fail("the table is open read-only");
}

void Table::Impl::requireEditing() const {
    requireOpen();
    if (state != State::Edit && state != State::Insert) fail("the table is not in edit or insert state");
}

// Implies requireOpen(), so callers that need an index may go straight on to layout() and order.
void Table::Impl::requireIndex() const {
    requireOpen();
    if (!index) fail("the table has no index");
}

namespace {

// Whether the n bytes at a and b are the same, for a field name of at most 15 bytes: two
// overlapping word compares in place of a call to memcmp, which this lookup made at every
// field read and write.
bool sameShortName(const char* a, const char* b, std::size_t n) {
    auto same8 = [](const char* x, const char* y) {
        std::uint64_t u, v;
        std::memcpy(&u, x, 8);
        std::memcpy(&v, y, 8);
        return u == v;
    };
    auto same4 = [](const char* x, const char* y) {
        std::uint32_t u, v;
        std::memcpy(&u, x, 4);
        std::memcpy(&v, y, 4);
        return u == v;
    };
    // The two compares overlap where n is no multiple of the word: for n = 11 they cover bytes 0-7
    // and 3-10, for n = 6 bytes 0-3 and 2-5. Neither reads past the n bytes of a name.
    if (n >= 8) return same8(a, b) && same8(a + n - 8, b + n - 8);
    if (n >= 4) return same4(a, b) && same4(a + n - 4, b + n - 4);
    for (std::size_t k = 0; k < n; ++k)
        if (a[k] != b[k]) return false;
    return true;
}

} // namespace

// Finds a field in up to three steps: the field that followed the last one before, the field last
// found for a name at this address, then the layout's own lookup. The first two are guesses
// checked against the name's bytes, so a wrong guess costs time but cannot give a wrong field. A
// spelling other than the remembered one, in letter case for instance, falls through to the
// layout.
int Table::Impl::fieldOrThrow(std::string_view name) const {
    const std::size_t n = name.size();
    auto same = [&](int i) {
        const FieldHit& h = fieldHits[static_cast<std::size_t>(i)];
        return n > 0 && h.size == n && sameShortName(h.name, name.data(), n);
    };
    if (lastFieldHit >= 0) {
        // Code that reads the same fields row after row is served here. After one round of NAME,
        // CITY, NAME, the entry of NAME points to CITY and that of CITY back to NAME.
        int guess = fieldHits[static_cast<std::size_t>(lastFieldHit)].next;
        if (guess >= 0 && same(guess)) {
            lastFieldHit = guess;
            return guess;
        }
    }
    // A literal at a call site keeps its address, which makes the address a cheap key. Other text
    // can later stand at the same address, hence the check with same() before the spot is
    // believed.
    NameSpot& spot = nameSpots[(reinterpret_cast<std::uintptr_t>(name.data()) >> 2) % kNameSpots];
    int i = spot.at == name.data() && spot.field >= 0 && static_cast<std::size_t>(spot.field) < fieldHits.size() &&
                    same(spot.field)
                ? spot.field
                : -1;
    if (i < 0) {
        i = layout().fieldIndex(name);
        if (i < 0) fail("field " + upperName(name) + " not found");
        // Without an entry for this field nothing can be remembered, so the index goes back before
        // the caches are touched.
        if (static_cast<std::size_t>(i) >= fieldHits.size()) return i;
        FieldHit& h = fieldHits[static_cast<std::size_t>(i)];
        // Size 0 marks a name too long for the entry; same() needs a size equal to n and above 0,
        // so such an entry does not match and the name is looked up in the layout.
        h.size = n > 0 && n <= sizeof h.name ? static_cast<std::uint8_t>(n) : 0;
        if (h.size) std::memcpy(h.name, name.data(), n);
    }
    if (lastFieldHit >= 0) fieldHits[static_cast<std::size_t>(lastFieldHit)].next = i;
    lastFieldHit = i;
    spot = NameSpot{name.data(), i};
    return i;
}

int Table::Impl::fieldOrThrow(int i) const {
    if (i < 0 || i >= layout().fieldCount()) fail("field number " + std::to_string(i) + " not found");
    return i;
}

namespace {

// Events under way on this thread, and the listener lists replaced meanwhile: a listener may add
// or remove listeners (or close the table), and the list an event walks must outlive the walk.
// Kept here until the outermost event ends, so that an event takes no reference of its own to
// the list (a batch of postings sends a few hundred thousand events).
struct EventsUnderWay {
    int depth = 0;
    std::vector<std::shared_ptr<const void>> replaced;
};
thread_local EventsUnderWay eventsUnderWay;

struct EventScope {
    EventScope() { ++eventsUnderWay.depth; }
    ~EventScope() {
        if (--eventsUnderWay.depth == 0 && !eventsUnderWay.replaced.empty()) {
            // Moved into a local before the release: destroying a listener can run code that sends
            // events or replaces lists itself, and that code must find the shared vector empty and
            // whole.
            auto gone = std::move(eventsUnderWay.replaced);
            eventsUnderWay.replaced.clear();
        }
    }
    EventScope(const EventScope&) = delete;
    EventScope& operator=(const EventScope&) = delete;
};

// Before a table's listener list is replaced or dropped: while an event is under way, the old
// list stays alive until it ends.
template <class List>
void keepWhileEventsRun(const std::shared_ptr<List>& list) {
    if (eventsUnderWay.depth > 0 && list) eventsUnderWay.replaced.push_back(list);
}

} // namespace

// Walks the list as it stood when the event began. A listener added meanwhile goes into a new list
// and hears from the next event on; one removed meanwhile is still called in this walk.
void Table::Impl::notify(TableEvent e, int field) {
    if (!listeners) return;
    const EventScope scope;
    const auto& held = *listeners;  // kept alive by keepWhileEventsRun when replaced meanwhile
    for (const auto& l : held) l.fn(self, e, field);
}

void Table::Impl::blankImage(std::vector<unsigned char>& image) const {
    // Made once per open: a new row of a wide table starts from a copy.
    if (blankRow.size() != layout().recordLength()) {
        // Blanks are right for text, numbers, dates and logicals, and in byte 0 for a row that is
        // not deleted. Integers and 4-byte memo pointers are binary, so they get zeros instead.
        blankRow.assign(layout().recordLength(), ' ');
        for (int i = 0; i < layout().fieldCount(); ++i) {
            const FieldDef& f = layout().field(i);
            if (f.type == FieldType::Integer || (f.type == FieldType::Memo && f.width == 4))
                std::memset(blankRow.data() + layout().offset(i), 0, static_cast<std::size_t>(f.width));
        }
    }
    image.assign(blankRow.begin(), blankRow.end());
}

// Field reads go through here to get the current row's bytes. In Browse state a changed file
// generation makes it read the row again; in Edit and Insert state the buffer holds the user's
// values and must not be overwritten.
const unsigned char* Table::Impl::rowImage() {
    if (state == State::Browse && cur && file.generation() != bufGeneration) {
        // Another cursor of this program wrote: take in the row as it is now.
        file.sync();
        // The row may be gone when the file was cut shorter; the buffer then keeps its old bytes.
        if (cur <= file.header().recordCount) {
            const std::vector<unsigned char> before = buf;
            file.readRecord(cur, buf.data());
            // Remembered for edit(), which sends the DataChanged event for it; a plain field read
            // sends no event.
            if (buf != before) rereadUnseen = true;
        }
        // Taken over even when the row was gone, so that the next field reads do not repeat the
        // check.
        bufGeneration = file.generation();
    }
    return buf.data();
}

// Answers from the memo while it is current. A record number beyond the memo, such as a row
// another program added since, is tested on the row itself.
bool Table::Impl::visible(std::uint32_t recNo) {
    if (memo.built && recNo >= 1 && recNo <= memo.shown.size() && memoCurrent())
        return memo.shown[recNo - 1] != 0;
    const unsigned char* img = file.record(recNo);
    if (!showDeleted && img[0] == '*') return false;
    if (!filter.empty()) {
        // Must be set before the test: the memo reader installed by open() takes the record number
        // from here.
        evalContext.recNo = recNo;
        return filter.test(img, evalContext);
    }
    return true;
}

// Not a pure question: a memo built for an older generation is dropped on the way, so later calls
// see it as not built.
bool Table::Impl::memoCurrent() {
    if (!memo.built) return false;
    if (memo.generation == file.generation()) return true;
    dropMemo();  // this program wrote to the file since
    return false;
}

void Table::Impl::buildMemo() {
    dropMemo();
    const std::uint32_t n = file.recordCount();
    // Noted so that memoCurrent() can tell later whether this program has written to the file
    // since the scan.
    memo.generation = file.generation();
    memo.shown.assign(n, 0);
    memo.visibleRows = 0;
    // Record order reads the file ahead in large blocks.
    for (std::uint32_t r = 1; r <= n; ++r) {
        const unsigned char* img = file.record(r);
        // Has to apply the same rule as visible(); if the two part ways, rows appear or vanish
        // depending on whether a memo is in use.
        bool shown = showDeleted || img[0] != '*';
        if (shown && !filter.empty()) {
            evalContext.recNo = r;
            shown = filter.test(img, evalContext);
        }
        memo.shown[r - 1] = shown ? 1 : 0;
        memo.visibleRows += shown ? 1 : 0;
    }
    memo.built = true;
}

// Returns r itself when that row is visible, else the next visible one in the active order, or 0.
// The order moves along, so after a 0 the caller must call syncOrder() if the cursor stays where
// it was. passedHidden() is told of each hidden row and can end the walk early.
std::uint32_t Table::Impl::skipForward(std::uint32_t r) {
    if (r && noneVisible()) return 0;
    std::uint32_t passed = 0;
    while (r && !visible(r)) {
        if (passedHidden(passed)) return 0;
        r = order->next();
    }
    return r;
}

std::uint32_t Table::Impl::skipBackward(std::uint32_t r) {
    if (r && noneVisible()) return 0;
    std::uint32_t passed = 0;
    while (r) {
        if (!memoCurrent()) file.record(r, true);  // read ahead towards record 1
        if (visible(r)) break;
        if (passedHidden(passed)) return 0;
        r = order->prior();
    }
    return r;
}

// Loads row r into the buffer and makes it current. cur changes only once the read has succeeded.
// The order is not moved, so a caller that did not get r from the order calls syncOrder() as well.
void Table::Impl::setCurrent(std::uint32_t r) {
    file.readRecord(r, buf.data());
    cur = r;
    bufGeneration = file.generation();
}

// A cur of 0 stands for no current row. The buffer is blanked to full length, so that field reads
// still work and give blank values.
void Table::Impl::setEmpty() {
    cur = 0;
    blankImage(buf);
    bof = eof = true;
}

// Puts the order back on the current row. Needed after a walk that found nothing, after a change
// of order, and after writes that can move the row's key.
void Table::Impl::syncOrder() {
    if (cur) order->position(cur, buf.data());
}

// Ends an open edit before the cursor moves or the table changes: changed rows are posted,
// untouched ones cancelled. When post() throws, the caller's operation does not take place and the
// edit stays open.
void Table::Impl::checkBrowseMode() {
    if (state == State::Edit || state == State::Insert) {
        if (modified) self.post();
        else self.cancel();
    }
}

// ---- the write path

std::uint32_t Table::Impl::writeAppend(const unsigned char* image) {
    detail::JournalScope post(file.journal());
    if (index) index->beforeAppend(image);
    std::uint32_t r = file.appendRecord(image, !index);  // returns with record r locked
    // appendRecord() hands the record back locked. The lock has to go on the failing way too, or
    // the row would stay locked after the error.
    try {
        if (index) index->afterAppend(r, image);
    } catch (...) {
        file.locks().unlockRecord(r);
        throw;
    }
    file.locks().unlockRecord(r);
    return r;
}

void Table::Impl::writeUpdate(std::uint32_t recNo, const unsigned char* oldImage, const unsigned char* newImage,
                              bool oldOnDisk) {
    detail::JournalScope post(file.journal());
    // The index compares both images to know which keys change. oldOnDisk tells it, and the write
    // below, whether oldImage is what the file holds; post() passes false once this program has
    // written to the file since the edit began.
    if (index) index->beforeUpdate(recNo, oldImage, newImage, oldOnDisk);
    // The old image is the row as the file holds it (read under its lock, nothing written to the
    // file since, no rollback): the journal need not read it again.
    file.writeRecord(recNo, newImage, oldOnDisk ? oldImage : nullptr);
    if (index) index->afterUpdate(recNo, oldImage, newImage);
}

// Used for deleting and recalling alike. The row is read from the file, not taken from the buffer:
// deleteRecord() can come here from an edit whose dropped values are still in the buffer, and the
// index must get the keys of the stored row.
void Table::Impl::writeFlag(std::uint32_t recNo, bool deleted) {
    detail::JournalScope post(file.journal());
    std::vector<unsigned char> before(layout().recordLength());
    file.readRecord(recNo, before.data());
    std::vector<unsigned char> after = before;
    // The deletion mark is byte 0 of the record: '*' for deleted, a blank for live. The index gets
    // both images, since a tag's condition may depend on it.
    after[0] = deleted ? '*' : ' ';
    if (index) index->beforeUpdate(recNo, before.data(), after.data(), true);
    file.writeDeletionFlag(recNo, deleted);
    if (index) index->afterUpdate(recNo, before.data(), after.data());
}

void Table::Impl::writePack() {
    // The packed rows and their index are written beside the table and its index, then both put
    // in place; the journal records the two renames, so a program stopped at any moment leaves
    // the old table with its tags or the packed one with its tags (docs/journal.md).
    std::uint32_t live = 0;
    auto packed = file.writePacked(live);
    if (!packed) {
        // Nothing dropped: the rows keep their numbers, the index is rebuilt in place of itself.
        if (index) index->reindex();
        return;
    }
    std::unique_ptr<detail::ReplacementFile> newIndex;
    // Must be written before commitPack(), which puts the packed rows and the new index in place
    // together.
    if (index) newIndex = index->buildPacked();
    int indexFd;
    try {
        indexFd = file.commitPack(std::move(packed), live, newIndex.get());
    } catch (...) {
        // The pack failed, so the index is told to go on with its old tags before the error
        // travels up.
        if (index) index->packAbandoned();
        throw;
    }
    if (index) index->packCommitted(indexFd);
}

// Leaves no rows, no memo text and no keys. emptyTable() makes sure beforehand that the table is
// open exclusively.
void Table::Impl::writeZap() {
    file.truncateRecords(0);
    file.resetMemo();
    if (index) index->afterZap();
}

// ---- reading field values

std::string Table::Impl::readMemoNative(const unsigned char* image, int field) {
    // The address of the image tells whether it is the current row. If so, text set but not yet
    // posted comes before the stored memo, so a getter sees what a setter has just stored.
    if (image == buf.data() && pendingMemo[static_cast<std::size_t>(field)])
        return *pendingMemo[static_cast<std::size_t>(field)];
    // The record number is known for the current row only; an image of another row is passed on
    // with 0.
    return file.readMemo(file.memoBlock(image, field, image == buf.data() ? cur : 0));
}

// Gives the field as text for the program: character fields without trailing blanks, numbers in
// general form, dates month first, logicals as "True", "False" or, when neither, empty.
std::string Table::Impl::readString(const unsigned char* image, int i) {
    const FieldDef& f = layout().field(i);
    std::string_view b = bytesOf(image, layout().offset(i), f.width);
    switch (f.type) {
    case FieldType::Char: return layout().toProgram(rtrimView(b));
    case FieldType::Numeric: case FieldType::Float: return detail::generalNumber(b);
    case FieldType::Integer: return std::to_string(readInt32(image + layout().offset(i)));
    case FieldType::Date: {
        // Blanks, NULs and eight zeros all stand for a date that was not filled in, and give empty
        // text.
        if (blankBytes(image + layout().offset(i), 8) || b == "00000000") return {};
        auto d = detail::parseDateText(b);
        if (!d || *d == 0) return layout().toProgram(rtrimView(b));  // a damaged date shows as it is
        return base::Date::fromJulian(*d).toMdy();
    }
    case FieldType::Logical: {
        char c = b[0];
        if (c == 'T' || c == 't' || c == 'Y' || c == 'y') return "True";
        if (c == 'F' || c == 'f' || c == 'N' || c == 'n') return "False";
        return {};
    }
    case FieldType::Memo: return layout().toProgram(readMemoNative(image, i));
    }
    return {};
}

// Blank text in a character field counts as 0, while other text that is no number raises an error.
// A date gives its serial day number, and 0 when blank.
double Table::Impl::readFloat(const unsigned char* image, int i) {
    const FieldDef& f = layout().field(i);
    std::string_view b = bytesOf(image, layout().offset(i), f.width);
    switch (f.type) {
    case FieldType::Numeric: case FieldType::Float: return detail::parseFieldNumber(b);
    case FieldType::Integer: return readInt32(image + layout().offset(i));
    case FieldType::Char: {
        std::string text = readString(image, i);
        if (rtrimView(text).empty()) return 0;
        auto plain = detail::normalizeNumber(text);
        if (!plain) fail("field " + f.name + ": \"" + text + "\" is not a number");
        return detail::parseFieldNumber(*plain);
    }
    case FieldType::Date: {
        base::Date d = readDate(image, i);
        return d.isBlank() ? 0 : d.serial();
    }
    default: fail("field " + f.name + " is not a number field");
    }
}

base::Currency Table::Impl::readCurrency(const unsigned char* image, int i) {
    const FieldDef& f = layout().field(i);
    std::string_view b = bytesOf(image, layout().offset(i), f.width);
    // Parsing or converting a number too large for a currency raises ValueError, which names no
    // field; it is turned into an error that names the table and the field.
    try {
        switch (f.type) {
        case FieldType::Numeric: case FieldType::Float: {
            // The form the field is written in is read straight from its bytes.
            if (std::int64_t raw = 0; detail::plainScaledNumber(b, raw)) return base::Currency::fromRaw(raw);
            auto plain = detail::normalizeNumber(b);
            if (!plain) return {};  // blank, or bytes another program wrote that are no number
            return base::Currency::parse(*plain);
        }
        case FieldType::Integer: return base::Currency::fromInt(readInt32(image + layout().offset(i)));
        case FieldType::Char: {
            std::string text = readString(image, i);
            if (rtrimView(text).empty()) return {};
            auto plain = detail::normalizeNumber(text);
            if (!plain) fail("field " + f.name + ": \"" + text + "\" is not a number");
            return base::Currency::parse(*plain);
        }
        default: fail("field " + f.name + " is not a number field");
        }
    } catch (const base::ValueError&) {
        fail("field " + f.name + ": the value is beyond the range of a currency");
    }
}

// A date field whose bytes are no date gives the blank date, whereas a character field with such
// text raises an error. readString() shows the damaged bytes.
base::Date Table::Impl::readDate(const unsigned char* image, int i) {
    const FieldDef& f = layout().field(i);
    std::string_view b = bytesOf(image, layout().offset(i), f.width);
    switch (f.type) {
    case FieldType::Date: {
        auto d = detail::parseDateText(b);
        return d ? base::Date::fromJulian(*d) : base::Date();
    }
    case FieldType::Char: {
        std::string text = readString(image, i);
        auto d = detail::parseDateText(text);
        if (!d) fail("field " + f.name + ": \"" + text + "\" is not a date");
        return base::Date::fromJulian(*d);
    }
    default: fail("field " + f.name + " is not a date field");
    }
}

// Looks at the first byte for logical and character fields: T or Y in either case is true. A blank
// logical therefore reads as false, and readBlank() is what tells it from a stored F.
bool Table::Impl::readBoolean(const unsigned char* image, int i) {
    const FieldDef& f = layout().field(i);
    const unsigned char* p = image + layout().offset(i);
    switch (f.type) {
    case FieldType::Logical: case FieldType::Char: {
        unsigned char c = p[0];
        return c == 'T' || c == 't' || c == 'Y' || c == 'y';
    }
    case FieldType::Numeric: case FieldType::Float: case FieldType::Integer: return readFloat(image, i) != 0;
    default: fail("field " + f.name + " is not a logical field");
    }
}

bool Table::Impl::readBlank(const unsigned char* image, int i) {
    const FieldDef& f = layout().field(i);
    const unsigned char* p = image + layout().offset(i);
    switch (f.type) {
    case FieldType::Logical: return p[0] == ' ' || p[0] == '?' || p[0] == 0;
    // Each of the four-byte patterns is a number, so a cleared integer reads back as 0 and not as
    // blank.
    case FieldType::Integer: return false;
    case FieldType::Memo:
        // Text waiting to be posted decides first; the stored block number still describes the old
        // memo.
        if (image == buf.data() && pendingMemo[static_cast<std::size_t>(i)])
            return pendingMemo[static_cast<std::size_t>(i)]->empty();
        return file.memoBlock(image, i, image == buf.data() ? cur : 0) == 0;
    default: return blankBytes(p, f.width);
    }
}

// ---- storing field values

std::string Table::Impl::toNative(int i, std::string_view text) const {
    // For memo text and keys the whole string is converted, and the first character without a
    // place in the code page is named in the error.
    std::string out;
    char bad = 0;
    if (!layout().fromProgram(text, out, &bad))
        fail("field " + layout().field(i).name + ": the character '" + std::string(1, bad) +
             "' has no place in the table's code page");
    return out;
}

void Table::Impl::storeBlank(unsigned char* image, int i) {
    const FieldDef& f = layout().field(i);
    unsigned char* p = image + layout().offset(i);
    if (f.type == FieldType::Integer) std::memset(p, 0, 4);
    else if (f.type == FieldType::Memo) file.setMemoBlock(image, i, 0);
    else std::memset(p, ' ', static_cast<std::size_t>(f.width));
}

void Table::Impl::storeString(unsigned char* image, int i, std::string_view text) {
    const FieldDef& f = layout().field(i);
    unsigned char* p = image + layout().offset(i);
    switch (f.type) {
    case FieldType::Char: {
        // Longer text is cut to the field's width without an error. As the cut comes first, a
        // character beyond the width is not checked against the code page.
        if (text.size() > static_cast<std::size_t>(f.width)) text = text.substr(0, static_cast<std::size_t>(f.width));
        const auto& map = layout().codePageMap();
        // The text is checked to its end before the first byte is stored, so a failing call leaves
        // the field as it was.
        for (char c : text)
            if (map.fromProgram[static_cast<unsigned char>(c)] < 0)
                fail("field " + f.name + ": the character '" + std::string(1, c) +
                     "' has no place in the table's code page");
        for (std::size_t k = 0; k < text.size(); ++k)
            p[k] = static_cast<unsigned char>(map.fromProgram[static_cast<unsigned char>(text[k])]);
        std::memset(p + text.size(), ' ', static_cast<std::size_t>(f.width) - text.size());
        return;
    }
    case FieldType::Numeric: case FieldType::Float: case FieldType::Integer: {
        // Blank text blanks a number field instead of raising an error; for an integer field that
        // means 0.
        if (rtrimView(text).find_first_not_of(' ') == std::string_view::npos) {
            storeBlank(image, i);
            return;
        }
        auto plain = detail::normalizeNumber(text);
        if (!plain) fail("field " + f.name + ": \"" + std::string(text) + "\" is not a number");
        storeNumberText(image, i, *plain);
        return;
    }
    case FieldType::Date: {
        auto d = detail::parseDateText(text);
        if (!d) fail("field " + f.name + ": \"" + std::string(text) + "\" is not a date");
        storeDate(image, i, base::Date::fromJulian(*d));
        return;
    }
    case FieldType::Logical: {
        if (rtrimView(text).find_first_not_of(' ') == std::string_view::npos) {
            storeBlank(image, i);
            return;
        }
        auto b = parseLogical(text);
        if (!b) fail("field " + f.name + ": \"" + std::string(text) + "\" is not a logical value");
        p[0] = *b ? 'T' : 'F';
        return;
    }
    case FieldType::Memo: fail("field " + f.name + " is a memo field");
    }
}

// plain must be plain decimal text, as normalizeNumber() or plainDecimal() gives it. The number is
// formed in a local buffer and then copied, so a value that does not fit leaves the field's old
// bytes alone.
void Table::Impl::storeNumberText(unsigned char* image, int i, std::string_view plain) {
    const FieldDef& f = layout().field(i);
    unsigned char* p = image + layout().offset(i);
    switch (f.type) {
    case FieldType::Numeric: case FieldType::Float: {
        char text[256];
        // The width is compared with the local buffer first, since fitNumberInto() writes as many
        // bytes as the field is wide.
        if (f.width > static_cast<int>(sizeof text) || !detail::fitNumberInto(plain, f.width, f.decimals, text))
            fail("value " + std::string(plain) + " does not fit " + layoutText(f) + " (field " + f.name + ")");
        std::memcpy(p, text, static_cast<std::size_t>(f.width));
        return;
    }
    case FieldType::Integer: {
        // Goes through whole-number text 20 characters wide, so that a value too large for the
        // field still arrives complete and is refused by the range test. 3000000000, for example,
        // converts without trouble but lies above 2147483647.
        auto whole = detail::fitNumber(plain, 20, 0);
        long long v = 0;
        bool ok = whole.has_value();
        if (ok) {
            std::string_view s = *whole;
            while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
            // strtoll reports overflow through errno and does not clear it on success, so an old
            // value would make a good number fail.
            errno = 0;
            char* end = nullptr;
            std::string t(s);
            v = std::strtoll(t.c_str(), &end, 10);
            ok = errno == 0 && end && *end == '\0' && v >= INT32_MIN && v <= INT32_MAX;
        }
        if (!ok) fail("value " + std::string(plain) + " does not fit I (field " + f.name + ")");
        writeInt32(p, static_cast<std::int32_t>(v));
        return;
    }
    case FieldType::Char: storeString(image, i, plain); return;
    default: fail("field " + f.name + " is not a number field");
    }
}

void Table::Impl::storeFloat(unsigned char* image, int i, double value) {
    const FieldDef& f = layout().field(i);
    std::string plain = detail::plainDecimal(value);
    switch (f.type) {
    case FieldType::Char: storeString(image, i, detail::generalNumber(plain)); return;
    case FieldType::Numeric: case FieldType::Float: case FieldType::Integer:
        // Empty text means that the value has no plain decimal form; it is refused here, before
        // storeNumberText().
        if (plain.empty()) fail("value " + std::to_string(value) + " does not fit " + layoutText(f) + " (field " + f.name + ")");
        storeNumberText(image, i, plain);
        return;
    case FieldType::Date:
        // The bound keeps the cast to 32 bits below defined, and the finite test keeps out NaN,
        // which a comparison alone would let through.
        if (!std::isfinite(value) || std::fabs(value) > 3e6) fail("field " + f.name + ": " + std::to_string(value) + " is not a date");
        // The fraction of a serial number is dropped downwards: 45000.75 stores day 45000.
        storeDate(image, i, base::Date::fromSerial(static_cast<std::int32_t>(std::floor(value))));
        return;
    case FieldType::Logical: image[layout().offset(i)] = value != 0 ? 'T' : 'F'; return;
    case FieldType::Memo: fail("field " + f.name + " is a memo field");
    }
}

void Table::Impl::storeInteger(unsigned char* image, int i, std::int64_t value) {
    const FieldDef& f = layout().field(i);
    switch (f.type) {
    case FieldType::Char: storeString(image, i, std::to_string(value)); return;
    case FieldType::Numeric: case FieldType::Float:
        if (value == 0) {
            // Every new row sets its numbers to 0: the field's text of 0 is made once.
            if (zeroText.size() != static_cast<std::size_t>(layout().fieldCount()))
                zeroText.assign(static_cast<std::size_t>(layout().fieldCount()), std::string());
            std::string& zero = zeroText[static_cast<std::size_t>(i)];
            // The first zero of a field is formed the normal way and its bytes are copied from the
            // image into the cache. If it does not fit, storeNumberText() throws and the cache
            // stays empty. open() clears the cache, as the next file may have another layout.
            if (zero.empty()) {
                storeNumberText(image, i, "0");
                zero.assign(reinterpret_cast<const char*>(image + layout().offset(i)), static_cast<std::size_t>(f.width));
                return;
            }
            std::memcpy(image + layout().offset(i), zero.data(), zero.size());
            return;
        }
        storeNumberText(image, i, std::to_string(value));
        return;
    case FieldType::Integer:
        storeNumberText(image, i, std::to_string(value));
        return;
    case FieldType::Logical: image[layout().offset(i)] = value != 0 ? 'T' : 'F'; return;
    default: fail("field " + f.name + " is not a number field");
    }
}

void Table::Impl::storeCurrency(unsigned char* image, int i, base::Currency value) {
    const FieldDef& f = layout().field(i);
    // The width limit protects the local buffer. Integer fields take the text way below, where the
    // 32-bit range is tested.
    if ((f.type == FieldType::Numeric || f.type == FieldType::Float) && f.width <= 255) {
        // The field's bytes straight from the amount's count, as its plain text would fit them
        // (a post sets a dozen amounts of each row); the text only for the message.
        char fitted[255];
        if (detail::fitScaledInto(value.raw(), f.width, f.decimals, fitted)) {
            std::memcpy(image + layout().offset(i), fitted, static_cast<std::size_t>(f.width));
            return;
        }
    }
    // A currency's raw value counts ten-thousandths, hence the 4: a raw value of 123400 is 12.34.
    // Reached when the direct way does not apply or the amount does not fit; in the latter case
    // storeNumberText() raises the error.
    char text[detail::kScaledTextSize];
    const std::string_view plain(text, detail::plainDecimalScaledInto(value.raw(), 4, text));
    switch (f.type) {
    case FieldType::Char: storeString(image, i, detail::generalNumber(plain)); return;
    case FieldType::Numeric: case FieldType::Float: case FieldType::Integer: storeNumberText(image, i, plain); return;
    default: fail("field " + f.name + " is not a number field");
    }
}

void Table::Impl::storeDate(unsigned char* image, int i, base::Date value) {
    const FieldDef& f = layout().field(i);
    switch (f.type) {
    case FieldType::Date: {
        unsigned char* p = image + layout().offset(i);
        // A blank date is stored as eight blanks, which readBlank() recognises.
        if (value.isBlank()) {
            std::memset(p, ' ', 8);
            return;
        }
        // The date's digits in one conversion of its day number (year, month and day asked
        // one by one convert it three times); a year beyond 0-9999 keeps the digits below.
        const std::string text = value.toDbf();
        if (text.size() == 8 && text.find_first_not_of("0123456789") == std::string::npos) {
            std::memcpy(p, text.data(), 8);
            return;
        }
        int y = value.year(), m = value.month(), dd = value.day();
        const int parts[8] = {y / 1000, y / 100 % 10, y / 10 % 10, y % 10, m / 10, m % 10, dd / 10, dd % 10};
        for (int k = 0; k < 8; ++k) p[k] = static_cast<unsigned char>('0' + parts[k]);
        return;
    }
    case FieldType::Char: storeString(image, i, value.toMdy()); return;
    default: fail("field " + f.name + " is not a date field");
    }
}

void Table::Impl::storeBoolean(unsigned char* image, int i, bool value) {
    const FieldDef& f = layout().field(i);
    switch (f.type) {
    case FieldType::Logical: image[layout().offset(i)] = value ? 'T' : 'F'; return;
    case FieldType::Char: storeString(image, i, value ? "T" : "F"); return;
    case FieldType::Numeric: case FieldType::Float: case FieldType::Integer: storeInteger(image, i, value ? 1 : 0); return;
    default: fail("field " + f.name + " is not a logical field");
    }
}

// Setters end here. While NewRecord listeners fill in defaults, single changes are only noted and
// append() sends one event for all of them; otherwise each change is announced with its field.
void Table::Impl::afterSet(int field) {
    modified = true;
    if (settingDefaults) defaultsSet = true;
    else notify(TableEvent::DataChanged, field);
}

// ---------------------------------------------------------------- Table

Table::Table() : d_(std::make_unique<Impl>(*this)) {}

Table::Table(std::string path) : Table() { d_->path = std::move(path); }

Table::~Table() {
    // No events: the observers may be gone already. The file closes with TableFile.
    keepWhileEventsRun(d_->listeners);
    d_->listeners.reset();
    // A destructor must not let an exception out, so a failing close is swallowed here. Code that
    // wants to know calls close() itself beforehand.
    try {
        close();
    } catch (...) {
    }
}

void Table::setPath(std::string path) {
    // The path also names the table in errors and is what open() uses, so it must not drift away
    // from the open file.
    if (isOpen()) d_->fail("cannot change the file of an open table");
    d_->path = std::move(path);
}

const std::string& Table::path() const { return d_->path; }
std::string Table::fileName() const { return d_->fileName(); }
bool Table::isOpen() const { return d_->file.isOpen(); }
OpenMode Table::mode() const { return d_->file.mode(); }

CodePage Table::codePage() const {
    d_->requireOpen();
    return d_->layout().codePage();
}

// Opening an open table does nothing, and a different mode is not applied. The order of steps
// matters: file, index, filter, then the first visible row, since each step uses those before it.
void Table::open(OpenMode mode) {
    Impl& d = *d_;
    if (isOpen()) return;
    if (d.path.empty()) throw Error({}, "no table file named");
    d.notify(TableEvent::BeforeOpen);
    d.file.open(d.path, mode);
    // The remembered fields, the texts of 0 and the blank row belong to the layout of the previous
    // open and would be wrong for another file under the same path.
    d.forgetFieldHits();
    d.zeroText.clear();
    d.blankRow.clear();
    d.order = std::make_unique<detail::RecordOrder>(d.file);
    // The structural index: opened when the header flags one (a damaged one fails the open).
    try {
        d.index = detail::openStructuralIndex(d.file);
    } catch (...) {
        // The order refers to the file, so it goes first. With the file closed again, isOpen() is
        // false and the caller may try once more.
        d.order.reset();
        d.file.close();
        throw;
    }
    d.pendingMemo.assign(static_cast<std::size_t>(d.layout().fieldCount()), std::nullopt);
    d.memoSet = false;
    // Lets a filter read memo fields. The record number comes from evalContext.recNo, so whoever
    // tests the filter has to set that first. close() takes the function away again.
    d.evalContext.memo = [&d](int field, const unsigned char* rec) {
        return d.file.readMemo(d.file.memoBlock(rec, field, d.evalContext.recNo));
    };
    // A filter set while the table was closed was kept as text only, because parsing it needs the
    // layout of the open file.
    d.filter = Expr();
    if (!d.filterText.empty()) {
        try {
            d.filter = Expr::parse(d.filterText, d.layout());
        } catch (...) {
            d.file.close();
            throw;
        }
    }
    // The buffer gets its full length before the first event goes out, as a listener may read
    // fields from it at once.
    d.blankImage(d.buf);
    d.state = State::Browse;
    d.modified = false;
    d.notify(TableEvent::StateChanged);
    std::uint32_t r = d.skipForward(d.order->first());
    if (r) {
        d.setCurrent(r);
        // bof is set on arriving at the first visible row, without waiting for a step back that
        // fails. eof stays false until a move forward finds nothing.
        d.bof = true;
        d.eof = false;
    } else {
        d.setEmpty();
    }
    d.notify(TableEvent::AfterOpen);
    d.notify(TableEvent::AfterScroll);
}

// Posts nothing itself: an edit still open after BeforeClose is dropped with the buffer. Listeners
// to that event can still read the row and post it, as the file is closed further down.
void Table::close() {
    Impl& d = *d_;
    if (!isOpen()) return;
    d.notify(TableEvent::BeforeClose);
    d.state = State::Inactive;
    d.modified = false;
    d.range.reset();
    // Index and order work on the file, so both go before it is closed.
    d.index.reset();
    d.order.reset();
    d.dropMemo();
    d.file.close();
    d.cur = 0;
    d.bof = d.eof = true;
    d.buf.clear();
    d.orig.clear();
    d.pendingMemo.clear();
    d.memoSet = false;
    d.evalContext.memo = nullptr;
    d.notify(TableEvent::StateChanged);
    d.notify(TableEvent::AfterClose);
}

const std::vector<FieldDef>& Table::fields() const {
    // Gives a closed table an empty list to return a reference to.
    static const std::vector<FieldDef> none;
    return isOpen() ? d_->layout().fields() : none;
}

const RecordLayout& Table::layout() const {
    d_->requireOpen();
    return d_->layout();
}

int Table::fieldIndex(std::string_view name) const {
    if (!isOpen()) return -1;
    return d_->layout().fieldIndex(name);
}

// ---- navigation

void Table::first() {
    Impl& d = *d_;
    d.requireOpen();
    // Comes before the order is touched: a post can move the row within the tag and may throw, and
    // then the cursor should still be where it was.
    d.checkBrowseMode();
    std::uint32_t r = d.skipForward(d.order->first());
    if (r) {
        d.setCurrent(r);
        d.bof = true;
        d.eof = false;
    } else {
        d.setEmpty();
    }
    d.notify(TableEvent::AfterScroll);
}

void Table::last() {
    Impl& d = *d_;
    d.requireOpen();
    d.checkBrowseMode();
    std::uint32_t r = d.skipBackward(d.order->last());
    if (r) {
        d.setCurrent(r);
        // Mirrors first(): eof is true as soon as last() arrives, although a current row is there
        // to be read.
        d.eof = true;
        d.bof = false;
    } else {
        d.setEmpty();
    }
    d.notify(TableEvent::AfterScroll);
}

// Moves up to n visible rows, backwards when n is negative, and returns how many it passed with
// the same sign. Hidden rows do not count. On the last row but one, moveBy(5) goes one row on,
// finds no more, sets eof and returns 1; the cursor stays on the last row.
int Table::moveBy(int n) {
    Impl& d = *d_;
    d.requireOpen();
    d.checkBrowseMode();
    int moved = 0;
    if (!d.cur) {
        d.bof = d.eof = true;
        return 0;
    }
    std::uint32_t start = d.cur;
    if (n > 0) {
        d.bof = false;
        while (moved < n) {
            std::uint32_t r = d.skipForward(d.order->next());
            if (!r) {
                d.eof = true;
                // The failed walk has taken the order away from the current row. Without this a
                // following prior() would start from the end instead of from the row shown.
                d.syncOrder();
                break;
            }
            d.setCurrent(r);
            d.eof = false;
            ++moved;
        }
    } else if (n < 0) {
        d.eof = false;
        while (moved < -n) {
            std::uint32_t r = d.skipBackward(d.order->prior());
            if (!r) {
                d.bof = true;
                d.syncOrder();
                break;
            }
            d.setCurrent(r);
            d.bof = false;
            ++moved;
        }
    }
    // One event for the whole move, and none when the cursor is still on the row it started from.
    if (d.cur != start) d.notify(TableEvent::AfterScroll);
    return n < 0 ? -moved : moved;
}

void Table::next() { moveBy(1); }
void Table::prior() { moveBy(-1); }

bool Table::eof() const { return !isOpen() || d_->eof; }
bool Table::bof() const { return !isOpen() || d_->bof; }

bool Table::isEmpty() const {
    Impl& d = *d_;
    if (!isOpen()) return true;
    // A row being inserted counts, even though the file does not hold it yet.
    if (d.state == State::Insert) return false;
    // The cheap answer first: a visible current row proves the table is not empty, and no search
    // is needed.
    if (d.cur && d.cur <= d.file.recordCount() && d.visible(d.cur)) return false;
    std::uint32_t r = d.skipForward(d.order->first());
    // The search moved the order but not the cursor, so the order is put back.
    d.syncOrder();
    return r == 0;
}

std::uint32_t Table::recNo() const {
    // A new row has no number until post() has appended it.
    if (!isOpen() || d_->state == State::Insert) return 0;
    return d_->cur;
}

// Goes to a row by its number even when a filter or its deletion mark hides it; next() and prior()
// then go on to visible rows.
void Table::go(std::uint32_t recNo) {
    Impl& d = *d_;
    d.requireOpen();
    d.checkBrowseMode();
    // Another program may have added the row, so the header is read again before the number is
    // refused.
    if (recNo > d.file.recordCount()) d.file.reloadHeader();
    if (recNo < 1 || recNo > d.file.recordCount()) d.fail("record " + std::to_string(recNo) + " does not exist");
    d.file.readRecordFresh(recNo, d.buf.data());  // the row as it is in the file now
    d.cur = recNo;
    d.bufGeneration = d.file.generation();
    d.bof = d.eof = false;
    d.syncOrder();
    d.notify(TableEvent::AfterScroll);
}

std::uint32_t Table::recordCount() const {
    d_->requireOpen();
    return d_->file.recordCount();
}

Bookmark Table::bookmark() const { return Bookmark{recNo()}; }

void Table::gotoBookmark(Bookmark b) {
    if (!b.valid()) d_->fail("the bookmark names no row");
    go(b.recNo);
}

// Takes in what other programs wrote and keeps the cursor on its row where possible. When that row
// is now hidden, the next visible one is taken, then the one before it, and if there is none the
// view is empty.
void Table::refresh() {
    Impl& d = *d_;
    d.requireOpen();
    d.checkBrowseMode();
    d.file.reloadHeader();
    d.dropMemo();  // what other programs changed is read again
    if (d.cur && d.cur <= d.file.recordCount()) {
        d.setCurrent(d.cur);
        d.syncOrder();
        if (!d.visible(d.cur)) {
            std::uint32_t r = d.skipForward(d.order->next());
            if (!r) {
                // Back to the hidden row first, so that the backward walk starts there and not at
                // the end of the order.
                d.syncOrder();
                r = d.skipBackward(d.order->prior());
                if (r) d.eof = true;
            }
            if (r) d.setCurrent(r);
            else d.setEmpty();
            d.syncOrder();
        }
    } else {
        // There was no current row or the file no longer reaches it, so the cursor starts again at
        // the first visible row.
        std::uint32_t r = d.skipForward(d.order->first());
        if (r) {
            d.setCurrent(r);
            d.bof = true;
            d.eof = false;
        } else {
            d.setEmpty();
        }
    }
    d.notify(TableEvent::DataChanged, -1);
}

// ---- deleted rows

void Table::setShowDeleted(bool show) {
    if (isOpen()) d_->checkBrowseMode();
    // The memo was built under the old setting. The cursor is not moved: a current row that is now
    // hidden stays current until the next move or refresh().
    if (show != d_->showDeleted) d_->dropMemo();
    d_->showDeleted = show;
}

void Table::setFilterMemo(bool on) {
    d_->memo.enabled = on;
    // Turning the memo off also frees what it holds.
    if (!on) d_->dropMemo();
}

bool Table::showDeleted() const { return d_->showDeleted; }

bool Table::isDeleted() const {
    Impl& d = *d_;
    if (!isOpen() || !d.cur || d.state == State::Insert) return false;
    return d.rowImage()[0] == '*';
}

// ---- filter

void Table::setFilter(std::string_view expression) {
    Impl& d = *d_;
    std::string text(expression);
    bool blank = text.find_first_not_of(" \t") == std::string::npos;
    if (!isOpen()) {
        // Not parsed yet, so a mistake in the expression shows when the table is opened.
        d.filterText = blank ? std::string() : text;
        return;
    }
    d.checkBrowseMode();
    Expr e;
    // Parsed into a local first: a faulty expression throws here and leaves the old filter and its
    // text in force.
    if (!blank) e = Expr::parse(text, d.layout());
    d.filter = std::move(e);
    d.filterText = blank ? std::string() : text;
    d.dropMemo();
    first();
    d.notify(TableEvent::DataChanged, -1);  // the visible rows are others now
}

const std::string& Table::filter() const { return d_->filterText; }

// ---- index tags: the structural CDX plugs in through Impl::index

std::vector<std::string> Table::tagNames() const {
    if (!isOpen() || !d_->index) return {};
    return d_->index->tagNames();
}

// Changes the order of the rows and keeps the current one. A blank name goes back to record order.
// If openTag() throws, the order is not replaced.
void Table::setIndexTag(std::string_view tag) {
    Impl& d = *d_;
    d.requireOpen();
    d.checkBrowseMode();
    std::string name(tag);
    bool blank = name.find_first_not_of(' ') == std::string::npos;
    if (blank) {
        d.order = std::make_unique<detail::RecordOrder>(d.file);
    } else {
        d.requireIndex();
        d.order = d.index->openTag(name);
    }
    // A range belongs to the order it was set on, so the new order starts without one.
    d.range.reset();
    if (d.cur) d.syncOrder();
    d.notify(TableEvent::DataChanged, -1);  // the rows come in another order
}

std::string Table::indexTag() const { return isOpen() && d_->order ? d_->order->tagName() : std::string(); }

std::optional<std::pair<std::string, std::string>> Table::range() const {
    return isOpen() ? d_->range : std::nullopt;
}

namespace {

Value keyValue(ValueType t, std::string text, double number, base::Date date) {
    Value v;
    v.type = t;
    v.text = std::move(text);
    v.number = number;
    v.date = date;
    return v;
}

} // namespace

// Shared by findKey() and findNearest(). Searches the active tag and, on success, makes the found
// row current. A false result leaves the cursor, bof and eof as they were and sends no scroll
// event.
static bool seekKey(Table::Impl& d, const Value& key, detail::Order::SeekMode mode) {
    d.requireIndex();
    d.checkBrowseMode();
    // Record order has an empty tag name; it cannot search.
    if (d.order->tagName().empty()) d.fail("no index tag is active");
    std::uint32_t r = 0;
    // With no visible row there is nothing to find, so the tag is not searched.
    if (d.noneVisible()) {
        return false;
    } else if (mode == detail::Order::SeekMode::Nearest && d.memoCurrent()) {
        // The rows the memo knows hidden are passed along the tag without reading them: the
        // search finds the first entry at or after the key, the walk goes on to a visible one.
        r = d.order->seek(key, mode, [](std::uint32_t) { return true; });
        if (r && !d.visible(r)) r = d.skipForward(d.order->next());
        if (!r) {
            // The walk past hidden rows has run off the end; the order goes back to the row that
            // stays current.
            d.syncOrder();
            return false;
        }
    } else {
        // Visibility is part of the search here, so that a hidden row with the key does not hide a
        // visible one with the same key further on.
        r = d.order->seek(key, mode, [&d](std::uint32_t recNo) { return d.visible(recNo); });
    }
    if (!r) return false;
    d.setCurrent(r);
    d.bof = d.eof = false;
    d.notify(TableEvent::AfterScroll);
    return true;
}

static Value textKey(Table::Impl& d, std::string_view key) {
    // Must come first: the conversion below needs the layout, and a closed table should be
    // reported as such.
    d.requireIndex();
    std::string native;
    char bad = 0;
    if (!d.layout().fromProgram(key, native, &bad))
        d.fail(std::string("the key holds the character '") + bad + "', which has no place in the table's code page");
    return keyValue(ValueType::Char, std::move(native), 0, {});
}

bool Table::findKey(std::string_view key) { return seekKey(*d_, textKey(*d_, key), detail::Order::SeekMode::Exact); }
bool Table::findKey(double key) { return seekKey(*d_, keyValue(ValueType::Numeric, {}, key, {}), detail::Order::SeekMode::Exact); }
bool Table::findKey(base::Date key) { return seekKey(*d_, keyValue(ValueType::Date, {}, 0, key), detail::Order::SeekMode::Exact); }

// When no visible row lies at or after the key, the cursor goes to the last row with eof set, so
// callers can tell this from a hit.
static void nearest(Table& t, Table::Impl& d, const Value& key) {
    if (!seekKey(d, key, detail::Order::SeekMode::Nearest)) {
        t.last();
        d.eof = true;
    }
}

void Table::findNearest(std::string_view key) { nearest(*this, *d_, textKey(*d_, key)); }
void Table::findNearest(double key) { nearest(*this, *d_, keyValue(ValueType::Numeric, {}, key, {})); }
void Table::findNearest(base::Date key) { nearest(*this, *d_, keyValue(ValueType::Date, {}, 0, key)); }

void Table::setRange(std::string_view low, std::string_view high) {
    Impl& d = *d_;
    d.requireIndex();
    d.checkBrowseMode();
    if (d.order->tagName().empty()) d.fail("no index tag is active");
    std::string lo, hi;
    char bad = 0;
    // Both ends are converted before the order is touched, so a character without a place in the
    // code page leaves the old range standing.
    if (!d.layout().fromProgram(low, lo, &bad) || !d.layout().fromProgram(high, hi, &bad))
        d.fail(std::string("the range holds the character '") + bad + "', which has no place in the table's code page");
    d.order->setRange(lo, hi);
    // Keeps the caller's own text for range() to return; the order works with the converted bytes.
    d.range.emplace(std::string(low), std::string(high));
    // The current row may lie outside the new range, so the cursor starts at its first visible
    // row.
    first();
    d.notify(TableEvent::DataChanged, -1);
}

// Does nothing when no tag is active. Unlike setRange() it keeps the current row and only finds
// its place again in the full order.
void Table::cancelRange() {
    Impl& d = *d_;
    if (!isOpen() || !d.index || d.order->tagName().empty()) return;
    d.checkBrowseMode();
    d.order->clearRange();
    d.range.reset();
    if (d.cur) d.syncOrder();
    d.notify(TableEvent::DataChanged, -1);
}

void Table::addTag(std::string_view name, std::string_view keyExpression, bool descending,
                   std::string_view forExpression) {
    Impl& d = *d_;
    d.requireOpen();
    if (!d.index) d.index = detail::newStructuralIndex(d.file);   // NAME.CDX comes with the first tag
    d.checkBrowseMode();
    // Opened after checkBrowseMode(), so a row posted there does not become part of this change.
    detail::JournalScope change(d.file.journal());
    d.index->addTag(name, keyExpression, descending, forExpression);
}

void Table::deleteTag(std::string_view name) {
    Impl& d = *d_;
    d.requireIndex();
    d.checkBrowseMode();
    // An order on the tag being dropped would be left without its keys, so record order takes over
    // before the tag goes. Names are compared without regard to letter case.
    if (upperName(d.order->tagName()) == upperName(name)) d.order = std::make_unique<detail::RecordOrder>(d.file);
    {
        detail::JournalScope change(d.file.journal());
        d.index->deleteTag(name);
    }
    if (d.cur) d.syncOrder();
}

void Table::reindex() {
    Impl& d = *d_;
    d.requireIndex();
    d.checkBrowseMode();
    {
        detail::JournalScope change(d.file.journal());
        d.index->reindex();
    }
    // The tags were written anew, so the order has to find the current row in them again.
    if (d.cur) d.syncOrder();
}

std::uint64_t Table::verifyIndex() {
    Impl& d = *d_;
    d.requireOpen();
    if (!d.index) return 0;
    // An open edit is posted or cancelled first, so that the check sees rows and keys that belong
    // together. A table without an index gives 0.
    d.checkBrowseMode();
    return d.index->verify();
}

// ---- field access

std::string Table::asString(std::string_view field) const {
    Impl& d = *d_;
    // Getters share this order: the table must be open before the field is looked up in the
    // layout, and rowImage() comes last. Although the method is const, rowImage() may load the row
    // again, as the state lives behind d_.
    d.requireOpen();
    int i = d.fieldOrThrow(field);
    return d.readString(d.rowImage(), i);
}

std::string Table::asString(int field) const {
    Impl& d = *d_;
    d.requireOpen();
    int i = d.fieldOrThrow(field);
    return d.readString(d.rowImage(), i);
}

double Table::asFloat(std::string_view field) const {
    Impl& d = *d_;
    d.requireOpen();
    int i = d.fieldOrThrow(field);
    return d.readFloat(d.rowImage(), i);
}

std::int64_t Table::asInteger(std::string_view field) const {
    Impl& d = *d_;
    d.requireOpen();
    return asInteger(d.fieldOrThrow(field));
}

std::int64_t Table::asInteger(int field) const {
    Impl& d = *d_;
    d.requireOpen();
    const int i = d.fieldOrThrow(field);
    const unsigned char* img = d.rowImage();
    // Read straight from the four bytes, with no rounding and no way through double.
    if (d.layout().field(i).type == FieldType::Integer) return readInt32(img + d.layout().offset(i));
    // Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
    double v = std::nearbyint(d.readFloat(img, i));
    // Written as a negated comparison so that NaN fails as well. The limit lies just below 2^63,
    // which keeps the cast defined.
    if (!(std::fabs(v) < 9.2e18)) d.fail("field " + d.layout().field(i).name + ": the value is beyond the range of an integer");
    return static_cast<std::int64_t>(v);
}

base::Currency Table::asCurrency(std::string_view field) const {
    Impl& d = *d_;
    d.requireOpen();
    int i = d.fieldOrThrow(field);
    return d.readCurrency(d.rowImage(), i);
}

base::Date Table::asDate(std::string_view field) const {
    Impl& d = *d_;
    d.requireOpen();
    int i = d.fieldOrThrow(field);
    return d.readDate(d.rowImage(), i);
}

bool Table::asBoolean(std::string_view field) const {
    Impl& d = *d_;
    d.requireOpen();
    int i = d.fieldOrThrow(field);
    return d.readBoolean(d.rowImage(), i);
}

bool Table::isBlank(std::string_view field) const {
    Impl& d = *d_;
    d.requireOpen();
    int i = d.fieldOrThrow(field);
    return d.readBlank(d.rowImage(), i);
}

void Table::setString(std::string_view field, std::string_view value) {
    Impl& d = *d_;
    d.requireEditing();
    setString(d.fieldOrThrow(field), value);
}

void Table::setString(int field, std::string_view value) {
    Impl& d = *d_;
    d.requireEditing();
    int i = d.fieldOrThrow(field);
    // Memo text waits in pendingMemo until post() writes it. It is converted here already, so an
    // unfit character is reported at the set and not at the post.
    if (d.layout().field(i).type == FieldType::Memo) d.setPendingMemo(i, d.toNative(i, value));
    else d.storeString(d.buf.data(), i, value);
    // Reached only when the value was stored, so a failing set neither marks the row as modified
    // nor sends an event.
    d.afterSet(i);
}

void Table::setFloat(std::string_view field, double value) {
    Impl& d = *d_;
    d.requireEditing();
    int i = d.fieldOrThrow(field);
    if (d.layout().field(i).type == FieldType::Memo)
        d.setPendingMemo(i, detail::generalNumber(detail::plainDecimal(value)));
    else d.storeFloat(d.buf.data(), i, value);
    d.afterSet(i);
}

void Table::setInteger(std::string_view field, std::int64_t value) {
    d_->requireEditing();
    setInteger(d_->fieldOrThrow(field), value);
}

void Table::setInteger(int field, std::int64_t value) {
    Impl& d = *d_;
    d.requireEditing();
    int i = d.fieldOrThrow(field);
    if (d.layout().field(i).type == FieldType::Memo) d.setPendingMemo(i, std::to_string(value));
    else d.storeInteger(d.buf.data(), i, value);
    d.afterSet(i);
}

void Table::setCurrency(std::string_view field, base::Currency value) {
    Impl& d = *d_;
    d.requireEditing();
    int i = d.fieldOrThrow(field);
    // Has no memo branch: storeCurrency() refuses a memo field. setDate() and setBoolean() behave
    // the same way.
    d.storeCurrency(d.buf.data(), i, value);
    d.afterSet(i);
}

void Table::setDate(std::string_view field, base::Date value) {
    Impl& d = *d_;
    d.requireEditing();
    int i = d.fieldOrThrow(field);
    d.storeDate(d.buf.data(), i, value);
    d.afterSet(i);
}

void Table::setBoolean(std::string_view field, bool value) {
    d_->requireEditing();
    setBoolean(d_->fieldOrThrow(field), value);
}

void Table::setBoolean(int field, bool value) {
    Impl& d = *d_;
    d.requireEditing();
    int i = d.fieldOrThrow(field);
    d.storeBoolean(d.buf.data(), i, value);
    d.afterSet(i);
}

void Table::clearField(std::string_view field) {
    Impl& d = *d_;
    d.requireEditing();
    int i = d.fieldOrThrow(field);
    // An empty pending text is not the same as none: it makes readBlank() report the memo blank at
    // once and tells post() that the memo was changed.
    if (d.layout().field(i).type == FieldType::Memo) d.setPendingMemo(i, std::string());
    else d.storeBlank(d.buf.data(), i);
    d.afterSet(i);
}

// ---- edit cycle

State Table::state() const { return isOpen() ? d_->state : State::Inactive; }

void Table::append() {
    Impl& d = *d_;
    d.requireWritable();
    d.checkBrowseMode();
    // cancel() returns to this row when the new one is given up.
    d.savedCur = d.cur;
    d.blankImage(d.buf);
    d.clearPendingMemo();
    d.state = State::Insert;
    d.bof = d.eof = false;
    d.notify(TableEvent::StateChanged);
    {
        // Switches the flag off again even when a NewRecord listener throws; otherwise later sets
        // would send no events.
        struct Defaults {
            bool& on;
            explicit Defaults(bool& flag) : on(flag) { on = true; }
            ~Defaults() { on = false; }
        } defaults(d.settingDefaults);
        d.defaultsSet = false;
        d.notify(TableEvent::NewRecord);
    }
    if (d.defaultsSet) d.notify(TableEvent::DataChanged, -1);
    // Defaults alone do not count as a change: leaving the row untouched makes checkBrowseMode()
    // cancel it instead of posting a row nobody filled in.
    d.modified = false;
    d.notify(TableEvent::AfterInsert);
    d.notify(TableEvent::AfterScroll);
}

// Rows are added at the end of the file, so there is no place to insert at and both calls do the
// same.
void Table::insert() { append(); }

// Locks the current row, reads it fresh and keeps a copy in orig. Calling it again during an edit
// or insert does nothing.
void Table::edit() {
    Impl& d = *d_;
    d.requireWritable();
    if (d.state == State::Edit || d.state == State::Insert) return;
    if (!d.cur) {
        append();  // editing an empty view starts a new row
        return;
    }
    // The row stays locked until post or cancel; a second editor (another program or another
    // cursor of this one) gets the in-use error after the record wait.
    d.file.locks().lockRecord(d.cur);
    // Kept to find out below whether the fresh row differs from the one on display.
    const auto shown = d.buf;
    try {
        // The row as it is now, whatever another cursor or program posted.
        d.file.readRecordFresh(d.cur, d.buf.data());
        d.bufGeneration = d.file.generation();
    } catch (...) {
        // The state is still Browse here, so neither post() nor cancel() would release the lock
        // later.
        d.file.locks().unlockRecord(d.cur);
        throw;
    }
    // The starting point of the edit: post() passes it to the index as the old row and finds the
    // old memo blocks in it.
    d.orig = d.buf;
    d.clearPendingMemo();
    d.state = State::Edit;
    d.modified = false;
    d.notify(TableEvent::StateChanged);
    // Another cursor or program changed the row since it was read: whoever shows it shows the
    // values the edit starts from.
    if (d.buf != shown || d.rereadUnseen) {
        d.rereadUnseen = false;
        d.notify(TableEvent::DataChanged, -1);
    }
}

// Writes the row being edited or inserted and returns to Browse; in other states it does nothing.
// When a step throws, the state, the buffer and the pending memos stay as they were, so the caller
// can correct the row and post again or cancel.
void Table::post() {
    Impl& d = *d_;
    d.requireOpen();
    if (d.state != State::Edit && d.state != State::Insert) return;
    // Sent before memoSet and the buffer are looked at, so values a listener sets here are still
    // part of the post.
    d.notify(TableEvent::BeforePost);
    const RecordLayout& L = d.layout();
    {
        // The memo text, the row and its keys are one post: all of it or none (the journal).
        detail::JournalScope post(d.file.journal());
        // The row goes from the edit buffer itself; only memo text, whose block numbers the
        // row then takes, needs a copy (the buffer stays as it was when the post fails).
        const bool memoText = d.memoSet;
        std::vector<unsigned char> withMemo;
        if (memoText) withMemo = d.buf;
        unsigned char* image = memoText ? withMemo.data() : d.buf.data();
        // Memo text first, so that a record never points at a memo that is not written yet.
        for (int i = 0; memoText && i < L.fieldCount(); ++i) {
            auto& pending = d.pendingMemo[static_cast<std::size_t>(i)];
            if (!pending) continue;
            // Text as it was keeps its blocks; a change goes to new ones. A damaged old pointer is
            // being replaced: the new text is what the user gave.
            std::uint32_t old = 0;
            bool same = false;
            if (d.state == State::Edit) {
                try {
                    old = d.file.memoBlock(d.orig.data(), i, d.cur);
                    // Block 0 means there was no memo, so it cannot count as unchanged and nothing
                    // is read for it.
                    same = old && d.file.readMemo(old) == *pending;
                } catch (const Error&) {
                    old = 0;
                }
            }
            // A new row has no old block and passes 0. The block number goes into the copy, not
            // into the edit buffer.
            std::uint32_t block = same ? old : d.file.writeMemo(old, *pending);
            d.file.setMemoBlock(image, i, block);
        }
        if (d.state == State::Insert) {
            image[0] = ' ';
            // Until here cur was still the row from before append(); now the new row has its
            // number and becomes current.
            d.cur = d.writeAppend(image);
        } else {
            // The edit read the row under its lock: unless this program wrote the file since (another
            // cursor of the same transaction may hold the row's lock too), the file holds it as read.
            d.writeUpdate(d.cur, d.orig.data(), image, d.file.generation() == d.bufGeneration);
        }
        // Taken over only after the write went through; from here on the buffer holds the new
        // block numbers.
        if (memoText) d.buf = std::move(withMemo);
    }
    // Released after the journal scope has ended, so no one else can take the row while the post
    // is unfinished. For a new row writeAppend() has already released the lock.
    if (d.state == State::Edit) d.file.locks().unlockRecord(d.cur);
    d.clearPendingMemo();
    // The post itself changed the generation. Without this the next field read would load the row
    // again for nothing.
    d.bufGeneration = d.file.generation();
    d.state = State::Browse;
    d.modified = false;
    d.bof = d.eof = false;
    // The new values may have moved the row within the active tag, so the order finds it again.
    d.syncOrder();
    d.notify(TableEvent::StateChanged);
    d.notify(TableEvent::AfterPost);
}

void Table::cancel() {
    Impl& d = *d_;
    if (!isOpen() || (d.state != State::Edit && d.state != State::Insert)) return;
    bool wasInsert = d.state == State::Insert;
    // Only an edit holds a record lock; a new row is not in the file yet.
    if (!wasInsert) d.file.locks().unlockRecord(d.cur);
    d.clearPendingMemo();
    d.state = State::Browse;
    d.modified = false;
    if (wasInsert) d.cur = d.savedCur;
    if (d.cur && d.cur <= d.file.recordCount()) {
        // Reads the row from the file instead of restoring orig, so the buffer shows what is
        // stored now.
        d.setCurrent(d.cur);
        d.syncOrder();
        d.bof = d.eof = false;
    } else {
        d.setEmpty();
    }
    d.notify(TableEvent::StateChanged);
    d.notify(TableEvent::AfterCancel);
    // Giving up a new row brings the cursor back to another row; giving up an edit keeps the row
    // and changes only its values.
    if (wasInsert) d.notify(TableEvent::AfterScroll);
    else d.notify(TableEvent::DataChanged, -1);
}

bool Table::modified() const { return isOpen() && d_->modified; }

void Table::deleteRecord() {
    Impl& d = *d_;
    d.requireWritable();
    if (d.state == State::Insert) {
        // A row not yet posted is not in the file, so giving it up is all there is to delete.
        cancel();
        return;
    }
    bool editing = d.state == State::Edit;
    if (editing) {
        // Deleting the row being edited drops the edit (its record lock goes after the write).
        d.clearPendingMemo();
        d.state = State::Browse;
        d.modified = false;
        d.notify(TableEvent::StateChanged);
    }
    if (!d.cur) d.fail("there is no current row to delete");
    d.notify(TableEvent::BeforeDelete);
    {
        // Taken before the edit's own lock is released, so that no other editor can get hold of
        // the row in between.
        RecordLock lock(d.file.locks(), d.cur);
        if (editing) d.file.locks().unlockRecord(d.cur);
        d.writeFlag(d.cur, true);
    }
    // Brings the deletion mark into the buffer and replaces the values of a dropped edit.
    d.setCurrent(d.cur);
    d.syncOrder();
    // With deleted rows hidden the cursor has to leave. It takes the next visible row, else the
    // one before: of rows 1, 2, 3, deleting 3 lands on 2 with eof set, and deleting 2 lands on 3.
    if (!d.visible(d.cur)) {
        std::uint32_t r = d.skipForward(d.order->next());
        if (r) {
            d.setCurrent(r);
            d.bof = d.eof = false;
        } else {
            // The search forward has left the order at its end; the search backward must start
            // from the deleted row.
            d.syncOrder();
            r = d.skipBackward(d.order->prior());
            if (r) {
                d.setCurrent(r);
                d.bof = false;
                d.eof = true;
            } else {
                d.setEmpty();
            }
        }
        d.syncOrder();
    }
    d.notify(TableEvent::AfterDelete);
    d.notify(TableEvent::AfterScroll);
}

void Table::recall() {
    Impl& d = *d_;
    d.requireWritable();
    d.checkBrowseMode();
    // A hidden row can be reached for this with go() or while deleted rows are shown.
    if (!d.cur) d.fail("there is no current row to recall");
    {
        RecordLock lock(d.file.locks(), d.cur);
        d.writeFlag(d.cur, false);
    }
    // Loads the row again, so that isDeleted() and the getters see the mark removed.
    d.setCurrent(d.cur);
    d.notify(TableEvent::DataChanged, -1);
}

// ---- whole-table operations

void Table::emptyTable() {
    Impl& d = *d_;
    d.requireWritable();
    if (d.file.mode() != OpenMode::Exclusive) d.fail("emptying the table needs it open exclusively");
    // Cancels where other operations post: a pending row would be wiped with the rest anyway.
    cancel();
    d.writeZap();
    d.setEmpty();
    // The result is not needed; the call makes the order read the header again and forget its old
    // position.
    d.order->first();
    d.notify(TableEvent::AfterScroll);
}

void Table::pack() {
    Impl& d = *d_;
    d.requireWritable();
    if (d.file.mode() != OpenMode::Exclusive) d.fail("packing the table needs it open exclusively");
    d.checkBrowseMode();
    d.writePack();
    // Rows behind a dropped one have new numbers now, so the old position says nothing and the
    // cursor starts at the first row. Bookmarks taken earlier may name other rows.
    first();
}

void Table::copyStructure(const std::string& destPath) const {
    Impl& d = *d_;
    d.requireOpen();
    // Only an FPT memo file has a block size worth carrying over; otherwise the default is used.
    int block = d.file.memoKind() == detail::MemoKind::Fpt ? d.file.memoBlockSize() : CreateOptions{}.memoBlockSize;
    std::vector<FieldDef> fields = d.layout().fields();
    for (auto& f : fields)
        if (f.type == FieldType::Memo) f.width = 10;  // the 4-byte memo form is not written
    TableFile::create(destPath, fields, d.file.header().codePageMark, block);
}

// Copies the source's undeleted rows to the end of this table, matching fields by name. A plan for
// each field pair is made once and then applied to each row. The source's filter is not applied,
// its cursor does not move, and fields without a partner stay blank.
void Table::appendFrom(Table& source) {
    Impl& d = *d_;
    Impl& s = *source.d_;
    d.requireWritable();
    s.requireOpen();
    d.checkBrowseMode();
    const RecordLayout& to = d.layout();
    const RecordLayout& from = s.layout();
    // Compares the addresses of the two maps: the same map means the same code page, so text bytes
    // can be copied without conversion.
    bool sameText = &to.codePageMap() == &from.codePageMap();

    enum class How { Bytes, Memo, Convert };
    struct Map { int dest, src; How how; };
    std::vector<Map> maps;
    for (int i = 0; i < to.fieldCount(); ++i) {
        int j = from.fieldIndex(to.accessName(i));
        if (j < 0) continue;
        const FieldDef& a = to.field(i);
        const FieldDef& b = from.field(j);
        How how = How::Convert;
        // The stored memo pointer means nothing in another file, so memo fields are copied as
        // text, even between fields of equal layout.
        if (a.type == FieldType::Memo || b.type == FieldType::Memo) how = How::Memo;
        else if (a.type == b.type && a.width == b.width && a.decimals == b.decimals && (a.type != FieldType::Char || sameText))
            how = How::Bytes;
        maps.push_back({i, j, how});
    }

    // Read once before the loop: rows appended below are not copied again, even when source and
    // target are the same file.
    std::uint32_t count = s.file.recordCount();
    std::vector<unsigned char> src(from.recordLength()), img;
    for (std::uint32_t r = 1; r <= count; ++r) {
        s.file.readRecord(r, src.data());
        if (src[0] == '*') continue;
        d.blankImage(img);
        for (const Map& m : maps) {
            const FieldDef& a = to.field(m.dest);
            const FieldDef& b = from.field(m.src);
            unsigned char* out = img.data() + to.offset(m.dest);
            const unsigned char* in = src.data() + from.offset(m.src);
            switch (m.how) {
            case How::Bytes:
                std::memcpy(out, in, static_cast<std::size_t>(a.width));
                break;
            case How::Memo: {
                std::string text = s.readString(src.data(), m.src);
                if (a.type == FieldType::Memo) {
                    // Memo to memo under one code page takes the stored bytes as they are;
                    // otherwise the text is converted for the target and may fail on a character
                    // it cannot hold.
                    std::string native = sameText && b.type == FieldType::Memo ? s.readMemoNative(src.data(), m.src)
                                                                               : d.toNative(m.dest, text);
                    d.file.setMemoBlock(img.data(), m.dest, d.file.writeMemo(0, native));
                } else {
                    d.storeString(img.data(), m.dest, text);
                }
                break;
            }
            case How::Convert:
                if (a.type == FieldType::Char) {
                    d.storeString(img.data(), m.dest, s.readString(src.data(), m.src));
                } else if (s.readBlank(src.data(), m.src)) {
                    d.storeBlank(img.data(), m.dest);
                } else if (isNumberType(a.type) && isNumberType(b.type)) {
                    // Numbers go over as decimal text, not through double, so long ones keep their
                    // digits. Bytes that are no number count as 0.
                    std::string plain = b.type == FieldType::Integer
                                            ? std::to_string(readInt32(in))
                                            : detail::normalizeNumber(bytesOf(src.data(), from.offset(m.src), b.width)).value_or("0");
                    d.storeNumberText(img.data(), m.dest, plain);
                } else if (a.type == FieldType::Date && b.type == FieldType::Date) {
                    d.storeDate(img.data(), m.dest, s.readDate(src.data(), m.src));
                } else if (a.type == FieldType::Logical && b.type == FieldType::Logical) {
                    d.storeBoolean(img.data(), m.dest, s.readBoolean(src.data(), m.src));
                } else {
                    d.storeString(img.data(), m.dest, s.readString(src.data(), m.src));
                }
                break;
            }
        }
        // Each row is an append of its own with its index keys: if a later row throws, this loop
        // does not take back the ones before it.
        d.writeAppend(img.data());
    }
    // The cursor keeps its row. Loading it again brings the buffer up to the generation the
    // appends have reached.
    if (d.cur) d.setCurrent(d.cur);
    d.notify(TableEvent::DataChanged, -1);
}

// ---- index write batch

Table::IndexWriteBatch::IndexWriteBatch(Table& table) {
    // Takes effect only inside a transaction and for an open table with an index; otherwise the
    // object does nothing.
    if (!Transaction::active() || !table.isOpen() || !table.d_->index) return;
    table.d_->index->beginWrites();
    // Set after beginWrites() has succeeded, so the destructor ends only a batch that was really
    // begun.
    table_ = &table;
}

// Allowed to throw: endWrites() can fail, and the caller should hear of it. The table may have
// been closed meanwhile, so it is checked again.
Table::IndexWriteBatch::~IndexWriteBatch() noexcept(false) {
    if (table_ && table_->isOpen() && table_->d_->index) table_->d_->index->endWrites();
}

IndexReadHold::IndexReadHold(Table& table) {
    if (!table.isOpen() || !table.impl().index) return;
    table.impl().index->beginReads();
    table_ = &table;
}

IndexReadHold::~IndexReadHold() {
    // Unlike the write batch, this destructor keeps errors to itself: it ends a hold for reading,
    // and the rows and keys were not changed through it.
    try {
        if (table_ && table_->isOpen() && table_->impl().index) table_->impl().index->endReads();
    } catch (...) {
    }
}

// ---- observers

int Table::addListener(Listener l) {
    int id = d_->nextListenerId++;
    // The list is copied and replaced, not changed in place, since notify() may be walking the old
    // one right now.
    auto v = d_->listeners ? std::make_shared<std::vector<Impl::ListenerEntry>>(*d_->listeners)
                           : std::make_shared<std::vector<Impl::ListenerEntry>>();
    v->push_back({id, std::move(l)});
    // Must come before the assignment below, which would otherwise free a list that an event is
    // still walking.
    keepWhileEventsRun(d_->listeners);
    d_->listeners = std::move(v);
    return id;
}

// An id that is not in the list is ignored, so removing a listener twice does no harm.
void Table::removeListener(int id) {
    if (!d_->listeners) return;
    const auto& old = *d_->listeners;
    for (auto it = old.begin(); it != old.end(); ++it) {
        if (it->id == id) {
            auto v = std::make_shared<std::vector<Impl::ListenerEntry>>(old);
            // The iterator belongs to the old list; its distance from the start finds the same
            // entry in the copy.
            v->erase(v->begin() + (it - old.begin()));
            keepWhileEventsRun(d_->listeners);
            // Without a list notify() returns at once, so a table nobody watches pays nothing for
            // its events.
            if (v->empty()) d_->listeners.reset();
            else d_->listeners = std::move(v);
            return;
        }
    }
}

} // namespace xbase
