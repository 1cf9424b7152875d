// The structural compound index of an open table: tag keys computed from record images by the
// tags' expressions, kept up to date through the cursor's write hooks, and walked as an Order.
#include "xbase/Cdx.h"

#include <unistd.h>
#include "xbase/detail/Ascii.h"
#include "xbase/Expr.h"
#include "xbase/Table.h"
#include "xbase/detail/ReplacementFile.h"
#include "xbase/detail/StructuralIndex.h"
#include "xbase/detail/TableFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

namespace xbase::detail {

namespace {

using detail::upperAscii;

std::string trimmed(std::string_view s) {
    auto b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(' ');
    return std::string(s.substr(b, e - b + 1));
}

KeyType keyTypeOf(ValueType t) {
    switch (t) {
    case ValueType::Numeric: return KeyType::Numeric;
    case ValueType::Date: return KeyType::Date;
    case ValueType::Logical: return KeyType::Logical;
    default: return KeyType::Character;
    }
}

int keyLengthOf(const Expr& e) {
    switch (e.type()) {
    case ValueType::Numeric:
    case ValueType::Date: return cdxkey::kNumericLength;
    case ValueType::Logical: return 1;
    default: return e.width();
    }
}

CdxIndex::Access accessFor(const TableFile& f) {
    switch (f.mode()) {
    case OpenMode::Exclusive: return CdxIndex::Access::Exclusive;
    case OpenMode::ReadOnly: return CdxIndex::Access::ReadOnly;
    default: return CdxIndex::Access::Shared;
    }
}

// A tag as this table computes it.
struct TagKeys {
    CdxTag* tag = nullptr;
    Expr key;
    Expr condition;   // FOR clause; empty: every row
    // The last two keys computed, each with the row it came from: a post computes a row's keys
    // for the index, then the cursor's place on the same row, and an edit the keys before and
    // after it again when it writes them. Kept only for a key that reads nothing beyond the
    // row's bytes and its number.
    struct Computed {
        bool valid = false;
        std::uint32_t recNo = 0;
        std::string inputs;   // the bytes of the row the key reads (Expr::copyInputs)
        std::string key;
    };
    mutable Computed computed[2];
    mutable unsigned newest = 0;
};

class CdxTableIndex;

class CdxOrder final : public Order {
public:
    CdxOrder(CdxTableIndex& owner, CdxTag& tag) : owner_(owner), tag_(&tag), cur_(tag) {}
    std::string tagName() const override { return tag_->name(); }
    std::uint32_t first() override { return move([](CdxCursor& c) { return c.first(); }); }
    std::uint32_t last() override { return move([](CdxCursor& c) { return c.last(); }); }
    std::uint32_t next() override { return move([](CdxCursor& c) { return c.next(); }); }
    std::uint32_t prior() override { return move([](CdxCursor& c) { return c.prior(); }); }
    void position(std::uint32_t recNo, const unsigned char* image) override;
    bool contains(std::uint32_t recNo, const unsigned char* image) override;
    std::uint32_t seek(const Value& key, SeekMode mode, const Visible& visible) override;
    void setRange(std::string_view low, std::string_view high) override;
    void clearRange() override { cur_.clearRange(); }

private:
    template <class F>
    std::uint32_t move(F f) {
        const CdxCursor::Mark saved = cur_.mark();
        if (f(cur_)) return checked(cur_.recno());
        cur_.restore(saved);
        return 0;
    }
    std::string seekKey(const Value& key) const;
    std::string boundKey(std::string_view text) const;
    std::uint32_t checked(std::uint32_t recNo);

    CdxTableIndex& owner_;
    CdxTag* tag_;
    CdxCursor cur_;
};

class CdxTableIndex final : public TableIndex {
public:
    CdxTableIndex(TableFile& file, std::unique_ptr<CdxIndex> cdx)
        : file_(file), path_(structuralIndexPath(file.path())), cdx_(std::move(cdx)) {
        ctx_.memo = [this](int field, const unsigned char* rec) {
            return file_.readMemo(file_.memoBlock(rec, field, ctx_.recNo));
        };
        listener_ = file_.journal().onRollback([this] {
            if (cdx_) cdx_->forget();
        });
        if (cdx_) {
            cdx_->setJournal(&file_.journal());
            cdx_->setGuard(file_.shared());
            CdxIndex::Scope scope(*cdx_, false);
            refresh();
        }
    }
    ~CdxTableIndex() override {
        try {
            endReads();
            endWrites();
            // Kept for the transaction's commit: written while the journal is still there (a
            // failure takes the transaction back).
            if (cdx_) cdx_->writeKeptPages();
        } catch (...) {
        }
        file_.journal().offRollback(listener_);
    }

    void beginWrites() override {
        if (!cdx_ || batch_ || !file_.writable()) return;
        cdx_->refuseWritesIfCut();
        batch_ = new CdxIndex::Scope(*cdx_, true);
        refresh();
    }
    // The scope's end writes the pages and may raise: not through a smart pointer's noexcept reset.
    void endWrites() override {
        CdxIndex::Scope* b = batch_;
        batch_ = nullptr;
        delete b;
    }

    // A read hold ends by itself before any write of this cursor, which must reach the file at
    // its post as always.
    void beginReads() override {
        if (!cdx_ || readHold_ || batch_) return;
        readHold_ = new CdxIndex::Scope(*cdx_, false);
        refresh();
    }
    void endReads() override {
        CdxIndex::Scope* h = readHold_;
        readHold_ = nullptr;
        delete h;
    }

    TableFile& file() { return file_; }

    // A record number the index gives must be a row of the table: an index of other rows (a cut
    // table, an index from elsewhere) is an error naming it, never a different row.
    std::uint32_t checkRecord(std::uint32_t recNo, const CdxTag& tag) {
        if (recNo == 0 || recNo <= file_.recordCount()) return recNo;
        file_.reloadHeader();
        if (recNo <= file_.header().recordCount) return recNo;
        throw Error(cdxName(), "tag " + tag.name() + " names record " + std::to_string(recNo) + ", beyond the " +
                                   std::to_string(file_.header().recordCount) +
                                   " records of the table; reindex the table");
    }

    std::string cdxName() const { return TableFile::baseFileName(path_); }
    const RecordLayout& layout() const { return file_.layout(); }

    std::vector<std::string> tagNames() const override {
        std::vector<std::string> r;
        if (!cdx_) return r;
        for (CdxTag* t : cdx_->tags()) r.push_back(t->name());
        return r;
    }

    std::vector<TagInfo> tagInfo() const override {
        std::vector<TagInfo> r;
        if (!cdx_) return r;
        for (CdxTag* t : cdx_->tags()) r.push_back({t->name(), t->expression(), t->forExpression(), t->descending()});
        return r;
    }

    std::unique_ptr<Order> openTag(std::string_view name) override {
        if (!cdx_) throw Error(cdxName(), "the index file is missing; reindex the table");
        CdxIndex::Scope scope(*cdx_, false);
        refresh();
        CdxTag* t = cdx_->findTag(trimmed(name));
        if (!t) throw Error(cdxName(), "no index tag " + upperAscii(trimmed(name)));
        return std::make_unique<CdxOrder>(*this, *t);
    }

    void tagEntries(std::string_view name, const EntryVisitor& each) override {
        if (!cdx_) throw Error(cdxName(), "the index file is missing; reindex the table");
        CdxIndex::Scope scope(*cdx_, false);
        refresh();
        CdxTag* t = cdx_->findTag(trimmed(name));
        if (!t) throw Error(cdxName(), "no index tag " + upperAscii(trimmed(name)));
        const int length = t->keyLength();
        t->forEachEntry([&](const std::uint8_t* key, std::uint32_t recNo) { each(key, length, checkRecord(recNo, *t)); });
    }

    void addTag(std::string_view name, std::string_view keyExpression, bool descending,
                std::string_view forExpression) override {
        endReads();
        if (!file_.writable()) throw Error(file_.fileName(), "the table is open read-only");
        TagKeys k = parse(upperAscii(trimmed(name)), keyExpression, forExpression);
        TagSpec spec;
        spec.name = upperAscii(trimmed(name));
        spec.expression = trimmed(keyExpression);
        spec.forExpression = trimmed(forExpression);
        spec.keyLength = keyLengthOf(k.key);
        spec.type = keyTypeOf(k.key.type());
        spec.descending = descending;
        if (spec.keyLength < 1 || spec.keyLength > cdx::kMaxKeyLength)
            throw Error(cdxName(), "the key of tag " + spec.name + " is " + std::to_string(spec.keyLength) +
                                       " bytes long; at most 240 are allowed");
        if (cdx_) cdx_->refuseWritesIfCut();
        if (!cdx_) {
            cdx_ = CdxIndex::create(path_, accessFor(file_));
            cdx_->setJournal(&file_.journal());
            cdx_->setGuard(file_.shared());
            if (!(file_.header().flags & 0x01)) file_.setHeaderFlags(std::uint8_t(file_.header().flags | 0x01));
        } else if (!(file_.header().flags & 0x01)) {
            file_.setHeaderFlags(std::uint8_t(file_.header().flags | 0x01));
        }
        CdxIndex::Scope scope(*cdx_, true);
        // A tag of the same name is replaced, as the xBase INDEX ON ... TAG command does.
        if (cdx_->findTag(spec.name)) cdx_->deleteTag(spec.name);
        KeyList keys(spec.keyLength, spec.type == KeyType::Numeric || spec.type == KeyType::Date ? 0 : ' ');
        gather(k, keys);
        cdx_->buildTag(spec, keys);
        refresh();
    }

    void deleteTag(std::string_view name) override {
        endReads();
        if (!file_.writable()) throw Error(file_.fileName(), "the table is open read-only");
        if (!cdx_) throw Error(cdxName(), "the index file is missing; reindex the table");
        cdx_->refuseWritesIfCut();
        bool last;
        {
            CdxIndex::Scope scope(*cdx_, true);
            cdx_->deleteTag(trimmed(name));
            refresh();
            last = tags_.empty();
        }
        if (last) {
            // No tag left: the table goes back to having no index file.
            cdx_.reset();
            std::error_code ec;
            std::filesystem::remove(path_, ec);
            file_.setHeaderFlags(std::uint8_t(file_.header().flags & ~0x01));
            tags_.clear();
        }
    }

    void reindex() override {
        endReads();
        if (!file_.writable()) throw Error(file_.fileName(), "the table is open read-only");
        if (!cdx_) {
            // Nothing to rebuild from: the table carries on without an index.
            clearMissingFlag();
            return;
        }
        CdxIndex::Scope scope(*cdx_, true);
        refresh();
        std::vector<KeyList> lists;
        for (auto& t : tags_) {
            lists.emplace_back(t.tag->keyLength(), t.tag->pad());
            gather(t, lists.back());
        }
        cdx_->rebuild(lists);
    }

    void beforeAppend(const unsigned char*) override {
        endReads();
        clearMissingFlag();
        if (cdx_) cdx_->refuseWritesIfCut();
    }

    void afterAppend(std::uint32_t recNo, const unsigned char* image) override {
        if (!cdx_) return;
        // Inside a transaction the new keys' pages are written at its commit (CdxIndex::Scope).
        CdxIndex::Scope scope(*cdx_, true, true);
        refresh();
        for (auto& t : tags_)
            if (included(t, image, recNo)) t.tag->insert(keyOf(t, image, recNo), recNo);
    }

    void beforeUpdate(std::uint32_t recNo, const unsigned char*, const unsigned char*, bool oldOnDisk) override {
        endReads();
        clearMissingFlag();
        if (!cdx_) return;
        cdx_->refuseWritesIfCut();
        disk_.clear();
        if (oldOnDisk) return;
        // The keys the index holds come from the record as it is in the file, which another
        // cursor may have changed since this edit began.
        disk_.resize(layout().recordLength());
        file_.readRecord(recNo, disk_.data());
    }

    void afterUpdate(std::uint32_t recNo, const unsigned char* oldImage, const unsigned char* newImage) override {
        if (!cdx_) return;
        const unsigned char* before = disk_.size() == layout().recordLength() ? disk_.data() : oldImage;
        // A change that moves no key (a mark, the deletion flag) leaves the index alone: with the
        // tags known to be the file's, it needs neither the index lock nor a flush.
        if (cdx_->knownCurrent() && (refreshKnown(), !movesKey(recNo, before, newImage))) {
            disk_.clear();
            return;
        }
        // Read first: the write lock is taken (and the pages written) only when a key moves,
        // which most edits of a row do not do.
        CdxIndex::Scope scope(*cdx_, false);
        refresh();
        std::optional<CdxIndex::Scope> writing;
        for (auto& t : tags_) {
            if (unchanged(t, before, newImage)) continue;
            bool wasIn = included(t, before, recNo), isIn = included(t, newImage, recNo);
            std::string oldKey = wasIn ? keyOf(t, before, recNo) : std::string();
            std::string newKey = isIn ? keyOf(t, newImage, recNo) : std::string();
            if (wasIn == isIn && oldKey == newKey) continue;
            if (!writing) writing.emplace(*cdx_, true);
            if (wasIn) t.tag->remove(oldKey, recNo);
            if (isIn) t.tag->insert(newKey, recNo);
        }
        writing.reset();
        disk_.clear();
    }

    // Whether the change leaves every byte the tag's key and FOR clause read as it was (a mark,
    // the deletion flag under a tag that does not look at it): then the key stays, unevaluated.
    static bool unchanged(const TagKeys& t, const unsigned char* before, const unsigned char* after) {
        return t.key.sameInputs(before, after) && t.condition.sameInputs(before, after);
    }

    // Whether a tag holds the row under another key (or takes it in or leaves it out) after the
    // change.
    bool movesKey(std::uint32_t recNo, const unsigned char* before, const unsigned char* after) {
        for (auto& t : tags_) {
            if (unchanged(t, before, after)) continue;
            const bool wasIn = included(t, before, recNo), isIn = included(t, after, recNo);
            if (wasIn != isIn) return true;
            if (wasIn) {
                const std::string& old = keyOf(t, before, recNo);
                if (old != keyOf(t, after, recNo)) return true;
            }
        }
        return false;
    }

    std::unique_ptr<ReplacementFile> buildPacked() override {
        endReads();
        if (!cdx_) {
            clearMissingFlag();
            return nullptr;
        }
        CdxIndex::Scope scope(*cdx_, true);
        refresh();
        std::vector<KeyList> lists;
        for (auto& t : tags_) {
            lists.emplace_back(t.tag->keyLength(), t.tag->pad());
            gather(t, lists.back(), true);
        }
        return cdx_->rebuildAside(lists);
    }
    void packCommitted(int fd) override {
        if (cdx_) cdx_->adopt(fd);
    }
    void packAbandoned() override {
        if (cdx_) cdx_->forget();
    }

    std::uint64_t verify() override {
        if (!cdx_) return 0;
        CdxIndex::Scope scope(*cdx_, false);
        refresh();
        std::uint64_t total = cdx_->verify();
        const std::uint32_t n = file_.recordCount();
        for (auto& t : tags_) {
            const std::string name = t.tag->name();
            std::vector<std::uint8_t> seen(std::size_t(n) + 1, 0);
            std::uint64_t entries = 0;
            for (auto& [key, recNo] : t.tag->entries()) {
                if (recNo == 0 || recNo > n)
                    throw Error(cdxName(), "tag " + name + " names record " + std::to_string(recNo) + ", beyond the " +
                                               std::to_string(n) + " records of the table; reindex the table");
                if (seen[recNo]++)
                    throw Error(cdxName(), "tag " + name + " holds record " + std::to_string(recNo) +
                                               " twice; reindex the table");
                const unsigned char* img = file_.record(recNo);
                if (!included(t, img, recNo) || keyOf(t, img, recNo) != key)
                    throw Error(cdxName(), "tag " + name + " holds record " + std::to_string(recNo) +
                                               " under a key that is not the row's; reindex the table");
                ++entries;
            }
            for (std::uint32_t r = 1; r <= n && !t.tag->unique(); ++r)
                if (!seen[r] && included(t, file_.record(r), r))
                    throw Error(cdxName(), "tag " + name + " has no key for record " + std::to_string(r) +
                                               "; reindex the table");
            (void)entries;
        }
        return total;
    }

    void afterZap() override {
        endReads();
        if (!cdx_) return;
        CdxIndex::Scope scope(*cdx_, true);
        refresh();
        std::vector<KeyList> lists;
        for (auto& t : tags_) lists.emplace_back(t.tag->keyLength(), t.tag->pad());
        cdx_->rebuild(lists);
    }

    // ---- for the orders
    const TagKeys& keysOf(CdxTag* tag) {
        for (auto& t : tags_)
            if (t.tag == tag) return t;
        throw Error(cdxName(), "index tag " + tag->name() + " was deleted");
    }
    // The row's key on the tag; it stays as returned until the second keyOf of the same tag
    // after this one.
    const std::string& keyOf(const TagKeys& t, const unsigned char* image, std::uint32_t recNo) {
        const bool kept = t.key.readsRecordOnly();
        if (kept) {
            for (unsigned k = 0; k < 2; ++k) {
                const unsigned i = t.newest ^ k;
                const TagKeys::Computed& c = t.computed[i];
                if (c.valid && c.recNo == recNo && t.key.sameInputs(image, std::string_view(c.inputs))) {
                    t.newest = i;
                    return c.key;
                }
            }
        }
        t.newest ^= 1;
        TagKeys::Computed& c = t.computed[t.newest];
        c.valid = false;
        c.key = computeKey(t, image, recNo);
        if (kept) {
            t.key.copyInputs(image, c.inputs);
            c.recNo = recNo;
            c.valid = true;
        }
        return c.key;
    }
    std::string computeKey(const TagKeys& t, const unsigned char* image, std::uint32_t recNo) {
        ctx_.recNo = recNo;
        switch (t.tag->keyType()) {
        case KeyType::Character: {
            // Mostly the expression's text is the key's length already: no padded copy.
            std::string text = t.key.keyText(image, ctx_);
            if (text.size() == std::size_t(t.tag->keyLength())) return text;
            return t.tag->makeKey(text);
        }
        case KeyType::Numeric: return cdxkey::fromNumber(t.key.evaluate(image, ctx_).number);
        case KeyType::Date: return cdxkey::fromDate(t.key.evaluate(image, ctx_).date);
        case KeyType::Logical: return cdxkey::fromLogical(t.key.evaluate(image, ctx_).logical);
        }
        return {};
    }
    bool included(const TagKeys& t, const unsigned char* image, std::uint32_t recNo) {
        if (t.condition.empty()) return true;
        ctx_.recNo = recNo;
        return t.condition.test(image, ctx_);
    }
    // The same right after knownCurrent(): the tags the index holds are the file's, looked at
    // without a scope.
    void refreshKnown() {
        bool same = cdx_->knownTagCount() == tags_.size();
        for (std::size_t i = 0; same && i < tags_.size(); ++i) same = cdx_->knownTag(i) == tags_[i].tag;
        if (!same) refresh();
    }
    // Takes in tags that another cursor added or deleted.
    void refresh() {
        {
            // Every step asks; the tags are mostly those it had, seen without a list of them.
            CdxIndex::Scope scope(*cdx_, false);
            bool same = cdx_->knownTagCount() == tags_.size();
            for (std::size_t i = 0; same && i < tags_.size(); ++i) same = cdx_->knownTag(i) == tags_[i].tag;
            if (same) return;
        }
        std::vector<CdxTag*> now = cdx_->tags();
        bool same = now.size() == tags_.size();
        for (std::size_t i = 0; same && i < now.size(); ++i) same = now[i] == tags_[i].tag;
        if (same) return;
        std::vector<TagKeys> next;
        for (CdxTag* t : now) {
            auto old = std::find_if(tags_.begin(), tags_.end(), [t](const TagKeys& k) { return k.tag == t; });
            if (old != tags_.end()) {
                next.push_back(*old);
                continue;
            }
            TagKeys k = parse(t->name(), t->expression(), t->forExpression());
            k.tag = t;
            KeyType type = keyTypeOf(k.key.type());
            if (keyLengthOf(k.key) != t->keyLength() && type != KeyType::Character)
                throw Error(cdxName(), "tag " + t->name() + " does not fit its key expression; reindex the table");
            t->setKeyType(type);
            next.push_back(std::move(k));
        }
        tags_ = std::move(next);
    }

private:
    TagKeys parse(const std::string& name, std::string_view keyExpression, std::string_view forExpression) {
        TagKeys k;
        try {
            k.key = Expr::parse(trimmed(keyExpression), layout());
            if (!trimmed(forExpression).empty()) {
                k.condition = Expr::parse(trimmed(forExpression), layout());
                if (k.condition.type() != ValueType::Logical)
                    throw Error(cdxName(), "the FOR clause of tag " + name + " is not a logical expression");
            }
        } catch (const Error& e) {
            if (e.file() == cdxName()) throw;
            throw Error(cdxName(), "tag " + name + ": " + e.reason());
        }
        return k;
    }

    // Every row's key (deleted rows too, as xBase indexes keep them) for a bulk build; packed:
    // the live rows only, numbered as the pack will number them.
    void gather(const TagKeys& t, KeyList& keys, bool packed = false) {
        std::uint32_t n = file_.recordCount();
        keys.reserve(n);
        KeyType type = keyTypeOf(t.key.type());
        std::uint32_t kept = 0;
        for (std::uint32_t rec = 1; rec <= n; ++rec) {
            const unsigned char* img = file_.record(rec);
            if (packed && img[0] == '*') continue;
            const std::uint32_t r = packed ? ++kept : rec;
            ctx_.recNo = r;
            if (!t.condition.empty() && !t.condition.test(img, ctx_)) continue;
            switch (type) {
            case KeyType::Character: keys.add(t.key.keyText(img, ctx_), r); break;
            case KeyType::Numeric: keys.add(cdxkey::fromNumber(t.key.evaluate(img, ctx_).number), r); break;
            case KeyType::Date: keys.add(cdxkey::fromDate(t.key.evaluate(img, ctx_).date), r); break;
            case KeyType::Logical: keys.add(cdxkey::fromLogical(t.key.evaluate(img, ctx_).logical), r); break;
            }
        }
    }

    void clearMissingFlag() {
        if (!cdx_ && (file_.header().flags & 0x01) && file_.writable())
            file_.setHeaderFlags(std::uint8_t(file_.header().flags & ~0x01));
    }

    TableFile& file_;
    std::string path_;
    std::unique_ptr<CdxIndex> cdx_;
    std::vector<TagKeys> tags_;
    EvalContext ctx_;
    std::vector<unsigned char> disk_;
    int listener_ = 0;
    CdxIndex::Scope* batch_ = nullptr;   // the open batch (beginWrites), ended before cdx_ goes
    CdxIndex::Scope* readHold_ = nullptr;   // the open read hold (beginReads), the same
};

// ---- CdxOrder

std::uint32_t CdxOrder::checked(std::uint32_t recNo) { return owner_.checkRecord(recNo, *tag_); }

void CdxOrder::position(std::uint32_t recNo, const unsigned char* image) {
    const TagKeys& k = owner_.keysOf(tag_);
    cur_.place(owner_.keyOf(k, image, recNo), recNo);
}

bool CdxOrder::contains(std::uint32_t recNo, const unsigned char* image) {
    const TagKeys& k = owner_.keysOf(tag_);
    if (!owner_.included(k, image, recNo)) return false;
    std::string key = owner_.keyOf(k, image, recNo);
    return cur_.inRange(reinterpret_cast<const std::uint8_t*>(key.data()));
}

namespace {

bool parseNumber(std::string_view text, double& out) {
    std::string t = trimmed(text);
    if (t.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtod(t.c_str(), &end);
    return end == t.c_str() + t.size() && errno == 0;
}

bool parseDate(std::string_view text, base::Date& out) {
    std::string t = trimmed(text);
    try {
        if (t.empty()) {
            out = base::Date();
        } else if (t.find('/') != std::string::npos) {
            out = base::Date::fromMdy(t);
        } else {
            out = base::Date::fromDbf(t);
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

// The key bytes a search value stands for on this tag.
std::string CdxOrder::seekKey(const Value& key) const {
    auto mismatch = [&]() -> std::string {
        throw Error(owner_.cdxName(), "the search value does not match the type of tag " + tag_->name());
    };
    switch (tag_->keyType()) {
    case KeyType::Character:
        if (key.type != ValueType::Char) mismatch();
        return key.text;
    case KeyType::Numeric: {
        double v = key.number;
        if (key.type == ValueType::Char && !trimmed(key.text).empty() && !parseNumber(key.text, v)) mismatch();
        if (key.type == ValueType::Char && trimmed(key.text).empty()) v = 0;   // a blank number
        if (key.type != ValueType::Char && key.type != ValueType::Numeric) mismatch();
        return cdxkey::fromNumber(v);
    }
    case KeyType::Date: {
        base::Date d = key.date;
        if (key.type == ValueType::Char && !parseDate(key.text, d)) mismatch();
        if (key.type != ValueType::Char && key.type != ValueType::Date) mismatch();
        return cdxkey::fromDate(d);
    }
    case KeyType::Logical:
        if (key.type == ValueType::Logical) return cdxkey::fromLogical(key.logical);
        if (key.type == ValueType::Char) {
            std::string t = upperAscii(trimmed(key.text));
            if (t == "T" || t == ".T." || t == "Y") return "T";
            if (t == "F" || t == ".F." || t == "N") return "F";
        }
        return mismatch();
    }
    return {};
}

std::uint32_t CdxOrder::seek(const Value& key, SeekMode mode, const Visible& visible) {
    const std::string k = seekKey(key);
    const CdxCursor saved = cur_;
    const std::string_view prefix = std::string_view(k).substr(0, std::size_t(tag_->keyLength()));
    // A search answers with the row whose key it found, or with an error: an index that has
    // fallen out of step with the table must not hand over another row.
    std::uint32_t mismatched = 0;
    auto look = [&]() -> std::uint32_t {
        mismatched = 0;
        bool ok = mode == SeekMode::Exact ? cur_.seek(k) : cur_.seekNearest(k);
        while (ok) {
            if (mode == SeekMode::Exact && cur_.key().compare(0, prefix.size(), prefix) != 0) break;
            std::uint32_t r = owner_.checkRecord(cur_.recno(), *tag_);
            const TagKeys& t = owner_.keysOf(tag_);
            if (owner_.keyOf(t, owner_.file().record(r), r) != cur_.key()) {
                mismatched = r;
                break;
            }
            if (visible(r)) return r;
            ok = cur_.next();
        }
        cur_ = saved;
        return 0;
    };
    // But another program's post writes its row before its index pages, so a search that comes
    // between the two meets the row under the key it had. It looks again, the row read anew: at
    // once, then under the journal lock taken as a reader (no post is half done then), waiting
    // for a post that holds it; only a mismatch seen there is the index's.
    constexpr int kLooks = 12;   // after the second, waits of 1, 2, 4 ... 1024 ms: about 2 s in all
    struct StopWaiting {
        TableLocks& locks;
        ~StopWaiting() { locks.stopWaiting(); }
    } stopWaiting{owner_.file().locks()};
    for (int attempt = 0; attempt < kLooks; ++attempt) {
        const std::uint32_t r = look();
        if (!mismatched) return r;
        owner_.file().dropCache();
        if (attempt == 0) continue;
        TableLocks& locks = owner_.file().locks();
        bool taken = false;
        if (locks.beginQuietLook(taken)) {
            struct Release {
                TableLocks& locks;
                bool taken;
                ~Release() {
                    if (taken) locks.endQuietLook();
                }
            } release{locks, taken};
            const std::uint32_t quiet = look();
            if (!mismatched) return quiet;
            break;
        }
        // The post may be waiting for this thread's index leases to write its pages.
        releaseIndexLeases();
        if (attempt + 1 < kLooks) ::usleep(static_cast<useconds_t>(1000u << (attempt - 1)));
    }
    throw Error(owner_.cdxName(), "tag " + tag_->name() + " does not match record " + std::to_string(mismatched) +
                                      "; reindex the table");
}

// A range bound given as text, in this tag's key bytes (empty: open).
std::string CdxOrder::boundKey(std::string_view text) const {
    switch (tag_->keyType()) {
    case KeyType::Character: return std::string(text);
    case KeyType::Numeric: {
        if (trimmed(text).empty()) return {};
        double v;
        if (!parseNumber(text, v)) throw Error(owner_.cdxName(), "\"" + std::string(text) + "\" is not a number");
        return cdxkey::fromNumber(v);
    }
    case KeyType::Date: {
        if (trimmed(text).empty()) return {};
        base::Date d;
        if (!parseDate(text, d)) throw Error(owner_.cdxName(), "\"" + std::string(text) + "\" is not a date");
        return cdxkey::fromDate(d);
    }
    case KeyType::Logical:
        if (trimmed(text).empty()) return {};
        return upperAscii(trimmed(text)).substr(0, 1) == "T" ? "T" : "F";
    }
    return {};
}

void CdxOrder::setRange(std::string_view low, std::string_view high) { cur_.setRange(boundKey(low), boundKey(high)); }

} // namespace

std::string structuralIndexPath(const std::string& tablePath) {
    std::string p = tablePath;
    auto slash = p.find_last_of('/');
    auto dot = p.find_last_of('.');
    std::string ext;
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        ext = p.substr(dot + 1);
        p.resize(dot);
    }
    bool lower = !ext.empty() && std::none_of(ext.begin(), ext.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    return TableFile::resolvePath(p + (lower ? ".cdx" : ".CDX"));
}

std::unique_ptr<TableIndex> openStructuralIndex(TableFile& file) {
    if (!(file.header().flags & 0x01)) return nullptr;
    std::string path = structuralIndexPath(file.path());
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return std::make_unique<CdxTableIndex>(file, nullptr);
    return std::make_unique<CdxTableIndex>(file, CdxIndex::open(path, accessFor(file)));
}

std::unique_ptr<TableIndex> newStructuralIndex(TableFile& file) { return std::make_unique<CdxTableIndex>(file, nullptr); }

} // namespace xbase::detail
