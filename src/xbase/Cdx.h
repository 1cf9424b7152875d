#pragma once
#include "base/Date.h"
#include "xbase/CdxPage.h"
#include "xbase/Error.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The compound index file (.CDX) as the FoxPro family writes it: a tag directory and one B-tree
// of 512-byte pages per tag, keys of one fixed length compared as bytes, then by record number.
// Descending tags keep their keys ascending and are walked backwards (CdxCursor does that).
namespace xbase {

namespace detail {
class Journal;
class ReplacementFile;
struct SharedFileState;
} // namespace detail

enum class KeyType { Character, Numeric, Date, Logical };

// The byte forms of non-character keys.
namespace cdxkey {
inline constexpr int kNumericLength = 8;
std::string fromNumber(double v);        // IEEE double, big-endian, ordered as bytes
double toNumber(std::string_view key);
std::string fromDate(base::Date d);      // the Julian day as a number; blank = 0
base::Date toDate(std::string_view key);
std::string fromLogical(bool b);         // "T" / "F"
} // namespace cdxkey

struct TagSpec {
    std::string name;                    // 1-10 letters, digits or "_"; stored upper case
    std::string expression;
    std::string forExpression;           // empty: every row
    int keyLength = 0;                   // 1..240
    KeyType type = KeyType::Character;
    bool descending = false;
    bool unique = false;
};

// Keys gathered for a bulk build, in any order.
class KeyList {
public:
    KeyList(int keyLength, std::uint8_t pad) : len_(keyLength), pad_(pad) {}
    void reserve(std::size_t n);
    // The key is padded (or cut) to the key length.
    void add(std::string_view key, std::uint32_t recno);
    std::size_t size() const { return recnos_.size(); }
    int keyLength() const { return len_; }
    // Orders the entries by key bytes, then record number.
    void sort();
    // Entry i in the current order.
    const std::uint8_t* key(std::size_t i) const { return keys_.data() + std::size_t(len_) * at(i); }
    std::uint32_t recno(std::size_t i) const { return recnos_[at(i)]; }

private:
    std::size_t at(std::size_t i) const { return order_.empty() ? i : order_[i]; }
    int len_;
    std::uint8_t pad_;
    std::vector<std::uint8_t> keys_;
    std::vector<std::uint32_t> recnos_;
    std::vector<std::uint32_t> order_;
};

class CdxIndex;

// A place in a tag's tree: the page and entry at each level, root first.
struct CdxPath {
    struct Level {
        std::uint32_t page;
        int index;
    };
    std::vector<Level> levels;
    std::uint64_t generation = 0;
};

class CdxTag {
public:
    const std::string& name() const { return name_; }
    const std::string& expression() const { return expr_; }
    const std::string& forExpression() const { return forExpr_; }
    int keyLength() const { return len_; }
    KeyType keyType() const { return type_; }
    // The file does not say what its keys mean; the opener tells (it decides the pad byte).
    void setKeyType(KeyType type);
    bool descending() const { return descending_; }
    bool unique() const { return unique_; }
    std::uint8_t pad() const { return pad_; }
    CdxIndex& index() const { return *index_; }
    TagSpec spec() const;

    // Pads (or cuts) the bytes to the key length.
    std::string makeKey(std::string_view bytes) const;

    // Maintenance of (key, record number) entries; keys shorter than the key length are padded.
    // A unique tag keeps only the first entry of each key.
    void insert(std::string_view key, std::uint32_t recno);
    bool remove(std::string_view key, std::uint32_t recno);

    // Every entry in stored (ascending) order; for checks and tools.
    std::vector<std::pair<std::string, std::uint32_t>> entries();
    // The same without copies, under one hold of the index: each entry's key bytes (keyLength()
    // of them, valid during the call) and record number. `each` must not use the index.
    void forEachEntry(const std::function<void(const std::uint8_t* key, std::uint32_t recno)>& each);

    // ---- stored-order navigation for CdxCursor. Each leaves path on the entry it found.
    // The first entry >= (key, recno), or > with strict.
    bool seekPath(CdxPath& path, const std::uint8_t* key, std::uint32_t recno, bool strict);
    bool edgePath(CdxPath& path, bool last);
    bool stepPath(CdxPath& path, bool forward);
    // The entry a path stands on (its key bytes stay valid until the tree changes).
    const std::uint8_t* pathKey(const CdxPath& path, std::uint32_t* recno);
    bool pathCurrent(const CdxPath& path) const;

private:
    friend class CdxIndex;
    // What a changed page hands up to its parent: the last entry of each page it now is (itself,
    // or the pieces of a split), keys laid end to end as in a node.
    struct Refs {
        std::vector<std::uint8_t> keys;
        std::vector<std::uint32_t> recnos, pages;
        std::size_t size() const { return pages.size(); }
        bool empty() const { return pages.empty(); }
        void clear() {
            keys.clear();
            recnos.clear();
            pages.clear();
        }
        void push(const std::uint8_t* key, std::size_t keyLength, std::uint32_t recno, std::uint32_t page) {
            keys.insert(keys.end(), key, key + keyLength);
            recnos.push_back(recno);
            pages.push_back(page);
        }
    };
    enum class Removed { NotFound, Done, MaxChanged, Emptied };

    CdxTag(CdxIndex* index) : index_(index) {}
    cdx::Node& node(std::uint32_t page);
    cdx::Node& nodeAt(std::uint32_t page, int depth);
    bool insertAt(std::uint32_t page, const std::uint8_t* key, std::uint32_t recno, int depth, Refs& out);
    Removed removeAt(std::uint32_t page, const std::uint8_t* key, std::uint32_t recno, int depth);
    void splitLeaf(std::uint32_t page, std::size_t inserted, Refs& out);
    void splitInterior(std::uint32_t page, std::size_t inserted, Refs& out);
    // Cuts the page into pieces at bounds (0, ..., count): the first piece stays in the page.
    void chainPieces(std::uint32_t page, const std::vector<std::size_t>& bounds, Refs& out);
    void maybeMerge(std::uint32_t parent, std::size_t child, int depth);
    void unlinkAndFree(std::uint32_t page);
    void insertEntry(std::string_view key, std::uint32_t recno);
    void collectPages(std::uint32_t page, int depth, std::vector<std::uint32_t>& out);

    CdxIndex* index_;
    std::string name_;
    std::string expr_;
    std::string forExpr_;
    int len_ = 10;
    KeyType type_ = KeyType::Character;
    std::uint8_t pad_ = ' ';
    bool descending_ = false;
    bool unique_ = false;
    std::uint8_t options_ = 0x60;
    std::uint32_t header_ = 0;   // offset of the tag's 1024-byte header
    std::uint32_t root_ = cdx::kNone;
    std::uint8_t rootRaw_[4] = {};   // the header's root bytes in the file (rootRawKnown_)
    bool rootRawKnown_ = false;
    int height_ = -1;            // depth of the leaves; -1 until measured
    bool headerDirty_ = false;
    bool alive_ = true;
    // Kept from one insert to the next, so that an insert allocates nothing: what each depth
    // hands up (refs_[d] from depth d), the measures of a leaf being split, the split bounds and
    // the pieces' pages.
    std::vector<Refs> refs_;
    std::vector<int> splitScratch_;
    std::vector<std::size_t> bounds_;
    std::vector<std::uint32_t> piecePages_;   // the pages of chainPieces' pieces
};

// A walk over a tag in its own order (backwards through the stored keys for a descending tag),
// limited to a key range. The cursor holds its place as a (key, record number) anchor, so it
// stays meaningful whatever happens to the tree between calls.
class CdxCursor {
public:
    explicit CdxCursor(CdxTag& tag) : tag_(&tag) {}
    CdxTag& tag() const { return *tag_; }

    // Inclusive range: a key belongs when its first len(low) bytes are >= low and its first
    // len(high) bytes are <= high (partial keys). An empty bound is open.
    void setRange(std::string_view low, std::string_view high);
    void clearRange();
    bool hasRange() const { return hasLow_ || hasHigh_; }
    bool inRange(const std::uint8_t* key) const;

    bool first();
    bool last();
    bool next();
    bool prior();
    // The first entry (in walk order) whose key starts with the given bytes; unmoved when none.
    bool seek(std::string_view prefix);
    // The first entry at or after the given key (in walk order); false (past the end) when none.
    bool seekNearest(std::string_view prefix);
    // Places the anchor on (key, record number); true when that entry is in the tag and range.
    bool place(std::string_view key, std::uint32_t recno);

    bool valid() const { return state_ == State::On; }
    bool atEnd() const { return state_ == State::AfterLast; }
    bool atStart() const { return state_ == State::BeforeFirst; }
    const std::string& key() const { return key_; }
    std::uint32_t recno() const { return recno_; }
    void reset() { state_ = State::BeforeFirst; }

private:
    enum class State { BeforeFirst, On, Between, AfterLast };

public:
    // A move that finds nothing (first, last, next, prior) changes only the state and the path;
    // the anchor stays. A mark taken before it puts the cursor back without a copy of the
    // cursor: the next step finds its place from the anchor.
    struct Mark {
        State state;
    };
    Mark mark() const { return {state_}; }
    void restore(Mark m) {
        state_ = m.state;
        path_.levels.clear();
    }

private:
    // Stored-order moves; each sets the anchor from the path.
    bool storedSeek(const std::string& key, std::uint32_t recno, bool strict);   // first >= / >
    bool storedSeekBack(const std::string& key, std::uint32_t recno, bool strict); // last <= / <
    bool storedEdge(bool last);
    bool storedStep(bool forward);
    bool take(bool found, bool forwardWalk);
    std::string lowKey() const;
    std::string highKey() const;

    CdxTag* tag_;
    bool hasLow_ = false, hasHigh_ = false;
    std::string low_, high_;
    State state_ = State::BeforeFirst;
    std::string key_;
    std::uint32_t recno_ = 0;
    CdxPath path_;
};

class CdxIndex {
public:
    enum class Access { ReadOnly, Shared, Exclusive };

    // Opens an existing file; a truncated or inconsistent one raises Error naming it.
    static std::unique_ptr<CdxIndex> open(const std::string& path, Access access);
    // Creates (or replaces) a file with no tags.
    static std::unique_ptr<CdxIndex> create(const std::string& path, Access access = Access::Exclusive);
    ~CdxIndex();
    CdxIndex(const CdxIndex&) = delete;
    CdxIndex& operator=(const CdxIndex&) = delete;

    const std::string& path() const { return path_; }
    const std::string& fileName() const { return fileName_; }
    Access access() const { return access_; }

    // Tags in creation order.
    std::vector<CdxTag*> tags();
    // The tags as last read, without a look at the file (right after knownCurrent()).
    std::size_t knownTagCount() const { return tags_.size(); }
    CdxTag* knownTag(std::size_t i) const { return tags_[i].get(); }
    // Without regard to case; nullptr when there is none.
    CdxTag* findTag(std::string_view name);

    // A new, empty tag; entries are then added one at a time.
    CdxTag& addTag(const TagSpec& spec);
    // A new tag built from its keys at once: sorted, then written bottom-up.
    CdxTag& buildTag(const TagSpec& spec, KeyList& keys);
    void deleteTag(std::string_view name);
    // Rewrites the whole file: every tag (in creation order, keys[i] for tags()[i]) built anew.
    void rebuild(std::vector<KeyList>& keys);
    // The same, written to a new file beside this one (the file must be open exclusively) and
    // not put in place: the caller renames it, then hands its descriptor to adopt(). Until then
    // the index must not be used; forget() instead when the new file is given up.
    std::unique_ptr<detail::ReplacementFile> rebuildAside(std::vector<KeyList>& keys);
    void adopt(int fd);
    // Drops everything read from the file: the next step reads it anew (after a rollback).
    void forget();
    // Every write to the file while a post is under way saves the original bytes in this
    // journal first.
    void setJournal(detail::Journal* journal) { journal_ = journal; }
    // The table's state shared in this program: while this thread holds the table's journal
    // lock, no other program changes the index, so pages read during that hold are used
    // without the index lock or a look at the file's header until this program changes them.
    void setGuard(std::shared_ptr<detail::SharedFileState> table) { guard_ = std::move(table); }

    // Writes pending pages. Each outermost write scope ends with one.
    void flush();
    // Inside a transaction of this thread an index open shared keeps its read lock from the end
    // of one scope to the next (a lease): while it holds the lock no other program changes the
    // file, so the pages it read stay good without a new lock and a look at the header at every
    // step. Every lease of the thread ends when its transaction ends and before the thread waits
    // for any lock (releaseIndexLeases), so no one ever waits for a lease whose holder waits.
    bool leased() const { return leased_; }
    // Outside any scope: whether nothing but this program changed the file since its pages were
    // last checked, this thread holding the table's journal lock all along (setGuard), so that
    // the tags this program knows are the file's without a lock or a look at the header.
    bool knownCurrent();
    // Walks every tag and raises Error on anything inconsistent; returns the entry count.
    std::uint64_t verify();
    // Raises Error naming the file and the reindex when the open found the file cut short.
    void refuseWritesIfCut() const;
    // Pages decoded and kept (for tuning).
    void setCacheLimit(std::size_t pages) { cacheLimit_ = pages; }

    // Groups operations: the outermost scope takes the file lock (shared access) and looks for
    // changes by other writers; a write scope writes its pages when it ends.
    //
    // keep: a write scope that adds a new row's keys. Inside a transaction that holds the
    // table's journal lock its pages stay in memory, to be written with the transaction's other
    // index changes at its commit (writeKeptPages) or at the next write scope of this index
    // that is not such a one; meanwhile no other program can write the index (the journal
    // lock), other programs read it as it was before the transaction's new rows, and another
    // cursor of this thread on the same file writes them before it uses the index.
    class Scope {
    public:
        Scope(CdxIndex& index, bool write, bool keep = false);
        ~Scope() noexcept(false);
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        CdxIndex& index_;
        bool write_;
        int exceptions_;
    };

    std::uint64_t generation() const { return generation_; }
    // Whether changes are kept for the transaction's commit (Scope, keep).
    bool keepsPages() const { return kept_; }
    // Writes the kept changes now (under the index write lock, into the transaction's journal).
    // last: at the commit, after which the index takes no more steps in the transaction (the
    // lock then goes at once instead of staying as a lease).
    void writeKeptPages(bool last = false);
    [[noreturn]] void damaged(const std::string& what) const;

private:
    friend class CdxTag;
    friend class CdxCursor;
    struct Cached {
        cdx::Node node;
        int len = 0;
        std::uint8_t pad = ' ';
        bool dirty = false;
        // The page's bytes in the file as last read or written, handed to the journal as the
        // original of the page's next write so that a post reads no page back (rawKnown false:
        // not known, the journal reads them).
        bool rawKnown = false;
        std::uint64_t tick = 0;
        std::unique_ptr<std::uint8_t[]> raw;   // kPageSize bytes once known
    };

    CdxIndex(std::string path, Access access);
    void enter(bool write, bool keep = false);
    void leave(bool write, bool failed);
    void lock(short type);
    void unlock();
    bool leaseKnown() const;
    void keepLease(bool wrote);
    void endLease();
    friend void releaseIndexLeases();
    friend bool indexLeasesWaitedFor();
    void sync();
    void readDirectory();
    void readTagHeader(CdxTag& tag);
    void checkInterior(CdxTag& tag);
    void checkInteriorAt(CdxTag& tag, std::uint32_t page, int depth, int& leafDepth,
                         std::unordered_set<std::uint32_t>& seen);
    void writeTagHeader(const CdxTag& tag);
    // journalled: the flush put the header's bytes in the journal already.
    // flushes: how many flushes the counter moves on by (kept changes, Scope).
    void writeDirHeader(bool journalled = false, std::uint32_t flushes = 1);
    cdx::Node& load(std::uint32_t page, int keyLength, std::uint8_t pad);
    // The cache's latest finds, a slot per page number: a step looks up the few pages it works
    // on again and again. Every node taken out of the cache is taken out of these first.
    struct Recent {
        std::uint32_t page = cdx::kNone;
        Cached* cached = nullptr;
    };
    static constexpr std::size_t kRecent = 64;
    Recent recent_[kRecent];
    Cached* findCached(std::uint32_t page);
    void forgetRecent(std::uint32_t page);
    void forgetRecent();
    cdx::Node& fresh(std::uint32_t page, int keyLength, std::uint8_t pad);
    void markDirty(std::uint32_t page);
    std::uint32_t allocPage();
    void freePage(std::uint32_t page);
    void dropCache();
    // The header bytes kept as the file's are known no longer.
    void forgetRaw();
    void trimCache();
    // Keeps the page bytes known for the most recently used pages only (they are what a post
    // writes again), so that a large cache holds little more than its decoded pages.
    void trimRaw();
    std::uint8_t* rawOf(Cached& c);
    std::size_t rawCount_ = 0;
    void requireWritable() const;
    void readAt(std::uint64_t offset, void* buf, std::size_t n) const;
    void writeAt(std::uint64_t offset, const void* buf, std::size_t n);
    // The write itself: no journal, no note of the bytes kept as the file's.
    void writeBytes(std::uint64_t offset, const void* buf, std::size_t n);
    // flush()'s lists and page buffer, kept from one flush to the next.
    struct FlushScratch;
    std::unique_ptr<FlushScratch> flushScratch_;
    void rebuildInto(std::vector<KeyList>& keys, std::unique_ptr<detail::ReplacementFile>* deferred);
    std::uint32_t writeTree(std::uint32_t start, KeyList& keys, int keyLength, std::uint8_t pad,
                            std::uint32_t* end, int* height);
    void fillHeader(const CdxTag& tag, std::uint8_t* hdr) const;
    void checkSpec(const TagSpec& spec) const;

    std::string path_;
    std::string fileName_;
    Access access_;
    int fd_ = -1;
    std::unique_ptr<CdxTag> dir_;
    std::vector<std::unique_ptr<CdxTag>> tags_;     // creation order
    std::vector<std::unique_ptr<CdxTag>> retired_;  // deleted tags, kept so that pointers stay valid
    std::unordered_map<std::uint32_t, std::unique_ptr<Cached>> cache_;
    std::unordered_map<std::uint32_t, std::uint32_t> freed_;   // page -> next free page, unwritten
    std::vector<std::uint32_t> dirty_;                          // pages changed since the last flush
    std::size_t cacheLimit_ = 65536;
    std::string cutShort_;   // why the file takes no writes (empty: it does)
    void checkWhole();
    std::uint64_t tick_ = 0;
    std::uint64_t generation_ = 1;
    std::uint64_t fileEnd_ = 0;
    std::uint32_t freeHead_ = cdx::kNone;
    std::uint32_t counter_ = 0;
    // The file's size on disk as last measured or left by this cursor's own writes, with what it
    // was true under: the header's counter, this program's index writes and rollbacks. A flush
    // journals the size the file had before it; while none of the three moved, nobody else
    // wrote the file and no fstat is needed (counter_ moves only by a header read or our flush).
    struct DiskSize {
        std::uint64_t size = 0, writes = 0, rollbacks = 0;
        std::uint32_t counter = 0;
        bool known = false;
    } disk_;
    bool diskSizeCurrent() const;
    void noteDiskSize(std::uint64_t size);
    // The file header's first bytes (root, free list, counter) as last read or written.
    std::uint8_t headRaw_[12] = {};
    bool headRawKnown_ = false;
    void noteHeadRaw(const std::uint8_t* h) {
        std::memcpy(headRaw_, h, sizeof headRaw_);
        headRawKnown_ = true;
    }
    bool dirHeaderDirty_ = false;
    bool loaded_ = false;
    int depth_ = 0;
    bool writing_ = false;
    bool locked_ = false;
    detail::Journal* journal_ = nullptr;
    std::shared_ptr<detail::SharedFileState> guard_;
    // What the cache was last checked against the file under (setGuard): the hold's epoch (0:
    // none), this program's index writes and rollbacks then.
    std::uint64_t trustEpoch_ = 0, trustWrites_ = 0, trustRollbacks_ = 0, trustFlushes_ = 0;
    bool trusted() const;
    bool catchUp(const std::uint8_t* header);
    std::unordered_set<std::uint32_t> dirPages_;   // the tag directory's pages
    void noteTrust();
    bool aside_ = false;   // writing a new file beside this one: nothing to journal
    bool flushUnlocked_ = false;  // a flush without the write lock: the journal holds its pages
    bool leased_ = false;      // the read lock is kept between scopes (a lease)
    std::vector<CdxIndex*>* leaseList_ = nullptr;  // the list of leases this index is in
    bool writeLocked_ = false; // the lock held is the write lock
    // Changes kept for the transaction's commit (Scope, keep): kept_ while there are any;
    // keeping_ in a scope that keeps its changes; keptFlushes_ the flushes they stand for (the
    // file's change counter moves on by as many when they are written, as if each had been).
    bool kept_ = false;
    bool keeping_ = false;
    bool lastStep_ = false;
    std::uint32_t keptFlushes_ = 0;
    std::uint64_t changes_ = 0, changesAtEnter_ = 0;   // page changes made (markDirty, fresh, freePage)
    std::vector<CdxIndex*>* keptList_ = nullptr;   // the thread's list of indexes keeping changes
    bool mayKeep() const;
    // Whether the pages this index writes now are held back by its table's journal.
    bool writesHeld() const;
    void noteKept();
    static void keptGoneInChild();
    void clearKept();
    // Other indexes of this thread on the same file write what they keep before this one uses it.
    void writeOthersKept();
};

// Writes the changes every index of this thread keeps for the transaction's commit (before its
// commit point).
void writeKeptIndexPages();

// Ends every index lease of this thread (the transaction ended, or the thread is about to wait
// for a lock).
void releaseIndexLeases();
// Whether another program (or another cursor) waits for the lock of an index this thread holds a
// lease on (it says so on the index's waiting byte).
bool indexLeasesWaitedFor();

} // namespace xbase
