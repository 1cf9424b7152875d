#include "xbase/Cdx.h"
#include "xbase/detail/TableFile.h"
#include "xbase/detail/Ascii.h"
#include "xbase/Lock.h"
#include "xbase/detail/Journal.h"
#include "xbase/detail/ReplacementFile.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <pthread.h>
#include <set>
#include <unordered_set>
#include <sys/stat.h>
#include <unistd.h>

namespace xbase {

using namespace cdx;

namespace {

constexpr int kMaxDepth = 32;
constexpr std::uint32_t kHeaderSize = 1024;
constexpr int kDirKeyLength = 10;
constexpr std::uint8_t kDirOptions = 0xE0;
constexpr std::uint8_t kTagOptions = 0x60;
// The byte of the index file that its readers and writers lock; beyond any real page.
constexpr off_t kLockOffset = lockbyte::Index;

// Key bytes in order, eight at a time: every step of a search compares a key, mostly short
// ones (numbers and dates are eight bytes), where a call of memcmp costs more than the compare.
inline int compareKeys(const std::uint8_t* a, const std::uint8_t* b, std::size_t len) {
    std::size_t i = 0;
    for (; i + 8 <= len; i += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) {
            if constexpr (std::endian::native == std::endian::little) {
                x = __builtin_bswap64(x);
                y = __builtin_bswap64(y);
            }
            return x < y ? -1 : 1;
        }
    }
    for (; i < len; ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

int compareEntry(const std::uint8_t* a, std::uint32_t ra, const std::uint8_t* b, std::uint32_t rb, int len) {
    int c = compareKeys(a, b, std::size_t(len));
    if (c != 0) return c;
    return ra < rb ? -1 : ra > rb ? 1 : 0;
}

// Every step of every insert and search runs it: the compare is written out in the loop.
std::size_t lowerBound(const Node& n, const std::uint8_t* key, std::uint32_t rec, int len) {
    const std::uint8_t* keys = n.keys.data();
    const std::uint32_t* recnos = n.recnos.data();
    const std::size_t L = std::size_t(len);
    std::size_t lo = 0, hi = n.count();
    while (lo < hi) {
        std::size_t mid = (lo + hi) / 2;
        const int c = compareKeys(keys + mid * L, key, L);
        if (c < 0 || (c == 0 && recnos[mid] < rec))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

std::size_t upperBound(const Node& n, const std::uint8_t* key, std::uint32_t rec, int len) {
    std::size_t lo = 0, hi = n.count();
    while (lo < hi) {
        std::size_t mid = (lo + hi) / 2;
        if (compareEntry(n.keys.data() + mid * std::size_t(len), n.recnos[mid], key, rec, len) <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

const std::uint8_t* keyAt(const Node& n, std::size_t i, int len) { return n.keys.data() + i * std::size_t(len); }

// An interior page changed from entry `from` on: the bytes last written for it hold the entries
// before that still (flush() writes only the rest).
void changedFrom(Node& n, std::size_t from) {
    if (n.encoded > int(from)) n.encoded = int(from);
}

std::string baseName(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

using detail::upperAscii;

std::string dirKey(std::string_view name) {
    std::string k = upperAscii(name);
    k.resize(kDirKeyLength, ' ');
    return k;
}

std::uint8_t padFor(KeyType t) { return t == KeyType::Numeric || t == KeyType::Date ? 0 : ' '; }

bool validPage(std::uint64_t page, std::uint64_t fileEnd) {
    return page % kPageSize == 0 && page >= kHeaderSize && page + kPageSize <= fileEnd;
}

// Buffered sequential page writes of a bulk build.
class PageSink {
public:
    PageSink(std::function<void(std::uint64_t, const void*, std::size_t)> write, std::uint64_t start)
        : write_(std::move(write)), at_(start) {}
    void put(const Node& n, int len, std::uint8_t pad) {
        std::size_t o = buf_.size();
        buf_.resize(o + kPageSize);
        encodePage(n, len, pad, buf_.data() + o);
        if (buf_.size() >= (1u << 20)) flush();
    }
    void flush() {
        if (buf_.empty()) return;
        write_(at_, buf_.data(), buf_.size());
        at_ += buf_.size();
        buf_.clear();
    }

private:
    std::function<void(std::uint64_t, const void*, std::size_t)> write_;
    std::uint64_t at_;
    std::vector<std::uint8_t> buf_;
};

} // namespace

// ---------------------------------------------------------------- key encodings

namespace cdxkey {

std::string fromNumber(double v) {
    if (v == 0 || v != v) v = 0.0;   // -0 and NaN key as +0
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    if (bits >> 63)
        bits = ~bits;
    else
        bits |= std::uint64_t(1) << 63;
    std::string k(8, '\0');
    for (int i = 0; i < 8; ++i) k[std::size_t(i)] = char(bits >> (56 - 8 * i));
    return k;
}

double toNumber(std::string_view key) {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < 8; ++i) bits = bits << 8 | (i < key.size() ? std::uint8_t(key[i]) : 0);
    if (bits >> 63)
        bits &= ~(std::uint64_t(1) << 63);
    else
        bits = ~bits;
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

std::string fromDate(base::Date d) { return fromNumber(double(d.julian())); }

base::Date toDate(std::string_view key) { return base::Date::fromJulian(std::int32_t(toNumber(key))); }

std::string fromLogical(bool b) { return b ? "T" : "F"; }

} // namespace cdxkey

// ---------------------------------------------------------------- KeyList

void KeyList::reserve(std::size_t n) {
    keys_.reserve(n * std::size_t(len_));
    recnos_.reserve(n);
}

void KeyList::add(std::string_view key, std::uint32_t recno) {
    std::size_t o = keys_.size();
    keys_.resize(o + std::size_t(len_), pad_);
    std::memcpy(keys_.data() + o, key.data(), std::min(key.size(), std::size_t(len_)));
    recnos_.push_back(recno);
    order_.clear();
}

void KeyList::sort() {
    struct Item {
        std::uint64_t prefix;
        std::uint32_t recno;
        std::uint32_t index;
    };
    const std::size_t n = recnos_.size();
    const std::size_t L = std::size_t(len_);
    std::vector<Item> items(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* k = keys_.data() + i * L;
        std::uint64_t p = 0;
        for (std::size_t b = 0; b < 8; ++b) p = p << 8 | (b < L ? k[b] : 0);
        items[i] = {p, recnos_[i], std::uint32_t(i)};
    }
    const std::uint8_t* base = keys_.data();
    std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        if (L > 8) {
            int c = std::memcmp(base + a.index * L + 8, base + b.index * L + 8, L - 8);
            if (c != 0) return c < 0;
        }
        return a.recno < b.recno;
    });
    order_.resize(n);
    for (std::size_t i = 0; i < n; ++i) order_[i] = items[i].index;
}

// ---------------------------------------------------------------- CdxTag

void CdxTag::setKeyType(KeyType type) {
    type_ = type;
    std::uint8_t pad = padFor(type);
    if (pad != pad_) {
        // Leaves decoded with the other pad byte would give wrong keys.
        index_->dropCache();
        pad_ = pad;
    }
}

TagSpec CdxTag::spec() const {
    TagSpec s;
    s.name = name_;
    s.expression = expr_;
    s.forExpression = forExpr_;
    s.keyLength = len_;
    s.type = type_;
    s.descending = descending_;
    s.unique = unique_;
    return s;
}

std::string CdxTag::makeKey(std::string_view bytes) const {
    std::string k(bytes.substr(0, std::size_t(len_)));
    k.resize(std::size_t(len_), char(pad_));
    return k;
}

Node& CdxTag::node(std::uint32_t page) { return index_->load(page, len_, pad_); }

// A page met on the way down: leaves stand at the tag's height and nowhere else, which keeps
// every walk of a damaged file finite.
Node& CdxTag::nodeAt(std::uint32_t page, int depth) {
    if (height_ < 0) {
        std::uint32_t p = root_;
        for (int d = 0;; ++d) {
            if (d > kMaxDepth) index_->damaged("tree too deep in tag " + name_);
            Node& n = node(p);
            if (n.leaf()) {
                height_ = d;
                break;
            }
            if (n.count() == 0) index_->damaged("empty interior page in tag " + name_);
            p = n.children[0];
        }
    }
    Node& n = node(page);
    if (n.leaf() != (depth == height_)) index_->damaged("uneven tree in tag " + name_);
    return n;
}

void CdxTag::insert(std::string_view key, std::uint32_t recno) {
    // A key of the full length (what the table's hooks hand over) needs no padded copy, and a
    // write scope already open needs no nested one (it would change nothing).
    auto add = [&] {
        if (key.size() == std::size_t(len_))
            insertEntry(key, recno);
        else
            insertEntry(makeKey(key), recno);
    };
    if (index_->depth_ > 0 && index_->writing_) {
        add();
        return;
    }
    CdxIndex::Scope scope(*index_, true);
    add();
}

void CdxTag::insertEntry(std::string_view keyText, std::uint32_t recno) {
    if (!alive_) throw Error(index_->fileName(), "tag " + name_ + " was deleted");
    const auto* key = reinterpret_cast<const std::uint8_t*>(keyText.data());
    if (unique_) {
        CdxPath p;
        if (seekPath(p, key, 0, false) && std::memcmp(pathKey(p, nullptr), key, std::size_t(len_)) == 0) return;
    }
    // One list per depth (insertAt never goes deeper than kMaxDepth), and one for the root split.
    if (refs_.size() < std::size_t(kMaxDepth) + 3) refs_.resize(std::size_t(kMaxDepth) + 3);
    Refs& out = refs_[0];
    if (!insertAt(root_, key, recno, 0, out)) return;
    ++index_->generation_;
    const std::size_t L = std::size_t(len_);
    const int cap = interiorCapacity(len_);
    Refs& up = refs_.back();
    while (out.size() > 1) {
        // The root split: new interior pages above the pieces, as many as it takes.
        std::size_t m = out.size();
        std::size_t k = (m + std::size_t(cap) - 1) / std::size_t(cap);
        up.clear();
        std::vector<std::uint32_t> pages(k);
        for (auto& p : pages) p = index_->allocPage();
        for (std::size_t g = 0; g < k; ++g) {
            std::size_t from = g * m / k, to = (g + 1) * m / k;
            Node& n = index_->fresh(pages[g], len_, pad_);
            n.attr = k == 1 ? kRoot : 0;
            n.left = g == 0 ? kNone : pages[g - 1];
            n.right = g + 1 < k ? pages[g + 1] : kNone;
            n.keys.assign(out.keys.begin() + std::ptrdiff_t(from * L), out.keys.begin() + std::ptrdiff_t(to * L));
            n.recnos.assign(out.recnos.begin() + std::ptrdiff_t(from), out.recnos.begin() + std::ptrdiff_t(to));
            n.children.assign(out.pages.begin() + std::ptrdiff_t(from), out.pages.begin() + std::ptrdiff_t(to));
            up.push(out.keys.data() + (to - 1) * L, L, out.recnos[to - 1], pages[g]);
        }
        std::swap(out, up);
        root_ = out.pages.front();
        ++height_;
        headerDirty_ = true;
    }
}

bool CdxTag::insertAt(std::uint32_t page, const std::uint8_t* key, std::uint32_t recno, int depth, Refs& out) {
    if (depth > kMaxDepth) index_->damaged("tree too deep in tag " + name_);
    const std::size_t L = std::size_t(len_);
    Node& n = nodeAt(page, depth);
    std::size_t i = lowerBound(n, key, recno, len_);
    if (n.leaf()) {
        const std::size_t m = n.count();
        if (i < m && compareEntry(keyAt(n, i, len_), n.recnos[i], key, recno, len_) == 0) return false;
        // Only an entry after all the others leaves the written ones in their places; one put in
        // among them leaves their bytes, moved, when it is the only change since they were written.
        if (i < m) {
            n.inserted = n.encoded == int(m) ? int(i) : -1;
            n.encoded = -1;
        } else {
            if (n.inserted >= 0) n.encoded = -1;
            n.inserted = -1;
        }
        // The page's size after the insert: only the new entry and the one after it (which now
        // shares its leading bytes with the new one) change what they store.
        if (n.storedBytes < 0) n.storedBytes = leafStored(n.keys.data(), n.recnos.data(), m, len_, pad_, &n.maxRecno);
        {
            const int tNew = trailCount(key, len_, pad_);
            const std::uint8_t* prev = i > 0 ? keyAt(n, i - 1, len_) : nullptr;
            const int tPrev = prev ? trailCount(prev, len_, pad_) : 0;
            int delta = len_ - tNew - (prev ? dupCount(prev, tPrev, key, tNew, len_) : 0);
            if (i < m) {
                const std::uint8_t* next = keyAt(n, i, len_);
                const int tNext = trailCount(next, len_, pad_);
                delta += (prev ? dupCount(prev, tPrev, next, tNext, len_) : 0) - dupCount(key, tNew, next, tNext, len_);
            }
            n.storedBytes += delta;
            n.maxRecno = std::max(n.maxRecno, recno);
        }
        n.keys.insert(n.keys.begin() + std::ptrdiff_t(i * L), key, key + L);
        n.recnos.insert(n.recnos.begin() + std::ptrdiff_t(i), recno);
        index_->markDirty(page);
        out.clear();
        const int need = int(n.count()) * leafLayout(len_, n.maxRecno).bytes + n.storedBytes;
        if (need <= kLeafSpace) {
            if (i + 1 == n.count()) out.push(key, L, recno, page);
            return true;
        }
        splitLeaf(page, i, out);
        return true;
    }
    if (n.count() == 0) index_->damaged("empty interior page in tag " + name_);
    if (i == n.count()) i = n.count() - 1;
    Refs& sub = refs_[std::size_t(depth) + 1];
    if (!insertAt(n.children[i], key, recno, depth + 1, sub)) return false;
    out.clear();
    if (sub.empty()) return true;
    // Pages are not dropped inside an operation, so n is still the cached node.
    changedFrom(n, i);
    std::memcpy(n.keys.data() + i * L, sub.keys.data(), L);
    n.recnos[i] = sub.recnos[0];
    if (sub.size() > 1) {
        n.keys.insert(n.keys.begin() + std::ptrdiff_t((i + 1) * L), sub.keys.begin() + std::ptrdiff_t(L), sub.keys.end());
        n.recnos.insert(n.recnos.begin() + std::ptrdiff_t(i + 1), sub.recnos.begin() + 1, sub.recnos.end());
        n.children.insert(n.children.begin() + std::ptrdiff_t(i + 1), sub.pages.begin() + 1, sub.pages.end());
    }
    index_->markDirty(page);
    std::size_t lastTouched = i + sub.size() - 1;
    if (n.count() <= std::size_t(interiorCapacity(len_))) {
        if (lastTouched + 1 == n.count()) out.push(keyAt(n, n.count() - 1, len_), L, n.recnos.back(), page);
        return true;
    }
    splitInterior(page, lastTouched, out);
    return true;
}

void CdxTag::splitLeaf(std::uint32_t page, std::size_t inserted, Refs& out) {
    Node& n = node(page);
    const std::size_t m = n.count();
    const std::size_t L = std::size_t(len_);
    // Bytes per entry for a page's greatest record number: the narrowest layout, widened a byte
    // at a time (leafLayout's rule, without its call at every candidate split).
    const LeafLayout narrow = leafLayout(len_, 0);
    auto entryBytes = [&](std::uint32_t maxRec) {
        int bytes = narrow.bytes, recBits = narrow.recBits;
        while (recBits < 32 && std::uint64_t(maxRec) > ((std::uint64_t(1) << recBits) - 1)) {
            bytes += 1;
            recBits += 8;
        }
        return bytes;
    };
    if (inserted + 1 == m && n.right == kNone && m >= 2 && n.storedBytes >= 0) {
        // Appending at the far end (a tag whose keys grow with the rows, as a number or a date
        // does) splits a full page at every few dozen rows. The halves' measures follow from the
        // page's own and its last two entries', without a look at the others.
        const std::uint8_t* last = keyAt(n, m - 1, len_);
        const int lastTrail = trailCount(last, len_, pad_);
        const int lastStored =
            len_ - dupCount(last - L, trailCount(last - L, len_, pad_), last, lastTrail, len_) - lastTrail;
        const int leftBytes = n.storedBytes - lastStored;
        std::uint32_t leftMax = 0;
        for (std::size_t i = 0; i + 1 < m; ++i) leftMax = std::max(leftMax, n.recnos[i]);
        const int rightBytes = len_ - lastTrail;
        const std::uint32_t rightMax = n.recnos[m - 1];
        if (int(m - 1) * entryBytes(leftMax) + leftBytes <= kLeafSpace &&
            entryBytes(rightMax) + rightBytes <= kLeafSpace) {
            // Keep the full page full, start the next with the new key: the bytes written for the
            // page still hold the entries it keeps.
            const int encoded = n.encoded;
            bounds_.assign({0, m - 1, m});
            chainPieces(page, bounds_, out);
            n.encoded = encoded;
            n.storedBytes = leftBytes;
            n.maxRecno = leftMax;
            if (CdxIndex::Cached* r = index_->findCached(out.pages[1])) {
                r->node.storedBytes = rightBytes;
                r->node.maxRecno = rightMax;
            }
            return;
        }
    }
    // The measures of every entry, in one kept buffer: trail[i], stored[i], preStored[0..m],
    // preMax[0..m], sufMax[0..m] (record numbers kept as ints of the same bits).
    splitScratch_.resize(5 * m + 3);
    int* trail = splitScratch_.data();
    int* stored = trail + m;
    int* preStored = stored + m;
    auto* preMax = reinterpret_cast<std::uint32_t*>(preStored + m + 1);
    std::uint32_t* sufMax = preMax + m + 1;
    static_assert(sizeof(int) == sizeof(std::uint32_t));
    preStored[0] = 0;
    preMax[0] = 0;
    sufMax[m] = 0;
    for (std::size_t i = 0; i < m; ++i) {
        const std::uint8_t* k = keyAt(n, i, len_);
        trail[i] = trailCount(k, len_, pad_);
        int dup = i == 0 ? 0 : dupCount(k - L, trail[i - 1], k, trail[i], len_);
        stored[i] = len_ - dup - trail[i];
        preStored[i + 1] = preStored[i] + stored[i];
        preMax[i + 1] = std::max(preMax[i], n.recnos[i]);
    }
    for (std::size_t i = m; i-- > 0;) sufMax[i] = std::max(sufMax[i + 1], n.recnos[i]);
    auto leftNeed = [&](std::size_t j) { return int(j) * entryBytes(preMax[j]) + preStored[j]; };
    auto rightStored = [&](std::size_t j) { return (len_ - trail[j]) + (preStored[m] - preStored[j + 1]); };
    auto rightNeed = [&](std::size_t j) { return int(m - j) * entryBytes(sufMax[j]) + rightStored(j); };
    std::size_t split = 0;
    if (inserted + 1 == m && n.right == kNone && leftNeed(m - 1) <= kLeafSpace && rightNeed(m - 1) <= kLeafSpace) {
        // Appending at the far end: keep the full page full, start the next with the new key.
        split = m - 1;
    } else {
        int best = 1 << 30;
        for (std::size_t j = 1; j < m; ++j) {
            int l = leftNeed(j), r = rightNeed(j);
            if (l <= kLeafSpace && r <= kLeafSpace && std::max(l, r) < best) {
                best = std::max(l, r);
                split = j;
            }
        }
    }
    bounds_.clear();
    bounds_.push_back(0);
    if (split != 0) {
        bounds_.push_back(split);
    } else {
        // Keys so long that no two-way split fits: as many pages as it takes.
        LeafPacker packer(len_, pad_);
        for (std::size_t i = 0; i < m; ++i) {
            if (!packer.add(keyAt(n, i, len_), n.recnos[i])) {
                bounds_.push_back(i);
                packer.reset();
                packer.add(keyAt(n, i, len_), n.recnos[i]);
            }
        }
    }
    bounds_.push_back(m);
    // The page keeps the first piece: the bytes written for it still hold the entries it held
    // then only where the insert was an append and those entries all stay in it.
    const int encoded = split == m - 1 && inserted + 1 == m ? n.encoded : -1;
    const int rightBytes = split != 0 ? rightStored(split) : -1;
    const std::uint32_t rightMax = split != 0 ? sufMax[split] : 0;
    const int leftBytes = split != 0 ? preStored[split] : -1;
    const std::uint32_t leftMax = split != 0 ? preMax[split] : 0;
    chainPieces(page, bounds_, out);
    // (n is still the page's node: chainPieces cut it in place.)
    n.encoded = encoded;
    if (split != 0) {
        // Both halves' measures are known from the split's own: the next insert measures only
        // its neighbours.
        n.storedBytes = leftBytes;
        n.maxRecno = leftMax;
        if (CdxIndex::Cached* r = index_->findCached(out.pages[1])) {
            r->node.storedBytes = rightBytes;
            r->node.maxRecno = rightMax;
        }
    }
}

void CdxTag::splitInterior(std::uint32_t page, std::size_t inserted, Refs& out) {
    Node& n = node(page);
    const std::size_t m = n.count();
    const std::size_t cap = std::size_t(interiorCapacity(len_));
    bounds_.clear();
    bounds_.push_back(0);
    if (inserted + 1 == m && n.right == kNone) {
        for (std::size_t at = cap; at < m; at += cap) bounds_.push_back(at);
    } else {
        std::size_t k = (m + cap - 1) / cap;
        for (std::size_t g = 1; g < k; ++g) bounds_.push_back(g * m / k);
    }
    bounds_.push_back(m);
    chainPieces(page, bounds_, out);
}

void CdxTag::chainPieces(std::uint32_t page, const std::vector<std::size_t>& bounds, Refs& out) {
    Node& n = node(page);
    const std::size_t L = std::size_t(len_);
    const std::size_t pieces = bounds.size() - 1;
    const bool leaf = n.leaf();
    const std::uint16_t attr = std::uint16_t(n.attr & ~kRoot);
    const std::uint32_t origLeft = n.left, origRight = n.right;
    std::vector<std::uint32_t>& pages = piecePages_;
    pages.resize(pieces);
    pages[0] = page;
    for (std::size_t k = 1; k < pieces; ++k) pages[k] = index_->allocPage();
    out.clear();
    // The later pieces go to new pages (copied out of this one, whose node stays where it is in
    // the cache); then this page is cut to the first.
    for (std::size_t k = 0; k < pieces; ++k) {
        const std::size_t from = bounds[k], to = bounds[k + 1];
        out.push(keyAt(n, to - 1, len_), L, n.recnos[to - 1], pages[k]);
        if (k == 0) continue;
        Node& p = index_->fresh(pages[k], len_, pad_);
        p.attr = attr;
        p.left = pages[k - 1];
        p.right = k + 1 < pieces ? pages[k + 1] : origRight;
        p.keys.assign(n.keys.begin() + std::ptrdiff_t(from * L), n.keys.begin() + std::ptrdiff_t(to * L));
        p.recnos.assign(n.recnos.begin() + std::ptrdiff_t(from), n.recnos.begin() + std::ptrdiff_t(to));
        if (!leaf)
            p.children.assign(n.children.begin() + std::ptrdiff_t(from), n.children.begin() + std::ptrdiff_t(to));
    }
    const std::size_t first = bounds[1];
    n.attr = attr;
    n.left = origLeft;
    n.right = pieces > 1 ? pages[1] : origRight;
    n.keys.resize(first * L);
    n.recnos.resize(first);
    if (!leaf) n.children.resize(first);
    n.storedBytes = -1;
    // A leaf's entries take other places when it is cut; an interior page keeps those before
    // the cut where they were.
    if (leaf)
        n.encoded = -1;
    else
        changedFrom(n, first);
    n.inserted = -1;
    index_->markDirty(page);
    if (origRight != kNone) {
        Node& r = node(origRight);
        r.left = pages.back();
        index_->markDirty(origRight);
    }
}

bool CdxTag::remove(std::string_view keyText, std::uint32_t recno) {
    CdxIndex::Scope scope(*index_, true);
    if (!alive_) throw Error(index_->fileName(), "tag " + name_ + " was deleted");
    std::string k = makeKey(keyText);
    Removed r = removeAt(root_, reinterpret_cast<const std::uint8_t*>(k.data()), recno, 0);
    if (r == Removed::NotFound) return false;
    ++index_->generation_;
    Node* root = &node(root_);
    if (r == Removed::Emptied && !root->leaf()) {
        root->attr = kRoot | kLeaf;
        root->keys.clear();
        root->recnos.clear();
        root->storedBytes = -1;
        root->encoded = -1;
        root->inserted = -1;
        root->children.clear();
        index_->markDirty(root_);
        height_ = 0;
    }
    while (!root->leaf() && root->count() == 1) {
        std::uint32_t child = root->children[0];
        index_->freePage(root_);
        root_ = child;
        --height_;
        headerDirty_ = true;
        root = &node(child);
        root->attr |= kRoot;
        root->left = root->right = kNone;
        index_->markDirty(child);
    }
    return true;
}

CdxTag::Removed CdxTag::removeAt(std::uint32_t page, const std::uint8_t* key, std::uint32_t recno, int depth) {
    if (depth > kMaxDepth) index_->damaged("tree too deep in tag " + name_);
    const std::size_t L = std::size_t(len_);
    Node& n = nodeAt(page, depth);
    std::size_t i = lowerBound(n, key, recno, len_);
    if (i == n.count()) return Removed::NotFound;
    if (n.leaf()) {
        if (compareEntry(keyAt(n, i, len_), n.recnos[i], key, recno, len_) != 0) return Removed::NotFound;
        n.keys.erase(n.keys.begin() + std::ptrdiff_t(i * L), n.keys.begin() + std::ptrdiff_t((i + 1) * L));
        n.recnos.erase(n.recnos.begin() + std::ptrdiff_t(i));
        n.storedBytes = -1;
        n.encoded = -1;
        n.inserted = -1;
        index_->markDirty(page);
        if (n.count() == 0) return Removed::Emptied;
        return i == n.count() ? Removed::MaxChanged : Removed::Done;
    }
    std::uint32_t child = n.children[i];
    Removed r = removeAt(child, key, recno, depth + 1);
    switch (r) {
    case Removed::NotFound:
        return r;
    case Removed::Emptied: {
        unlinkAndFree(child);
        changedFrom(n, i);
        n.keys.erase(n.keys.begin() + std::ptrdiff_t(i * L), n.keys.begin() + std::ptrdiff_t((i + 1) * L));
        n.recnos.erase(n.recnos.begin() + std::ptrdiff_t(i));
        n.children.erase(n.children.begin() + std::ptrdiff_t(i));
        index_->markDirty(page);
        if (n.count() == 0) return Removed::Emptied;
        return i == n.count() ? Removed::MaxChanged : Removed::Done;
    }
    case Removed::MaxChanged: {
        Node& c = node(child);
        changedFrom(n, i);
        std::memcpy(n.keys.data() + i * L, keyAt(c, c.count() - 1, len_), L);
        n.recnos[i] = c.recnos.back();
        index_->markDirty(page);
        bool last = i + 1 == n.count();
        maybeMerge(page, i, depth);
        return last ? Removed::MaxChanged : Removed::Done;
    }
    case Removed::Done:
        maybeMerge(page, i, depth);
        return Removed::Done;
    }
    return Removed::Done;
}

void CdxTag::maybeMerge(std::uint32_t parent, std::size_t child, int depth) {
    Node& p = node(parent);
    if (child >= p.count() || p.count() < 2) return;
    const std::size_t L = std::size_t(len_);
    Node& c = nodeAt(p.children[child], depth + 1);
    auto fits = [&](Node& a, Node& b) {
        if (a.leaf() != b.leaf()) return false;
        if (!a.leaf()) return a.count() + b.count() <= std::size_t(interiorCapacity(len_));
        std::vector<std::uint8_t> keys(a.keys);
        keys.insert(keys.end(), b.keys.begin(), b.keys.end());
        std::vector<std::uint32_t> recs(a.recnos);
        recs.insert(recs.end(), b.recnos.begin(), b.recnos.end());
        return leafNeed(keys.data(), recs.data(), recs.size(), len_, pad_) <= kLeafSpace;
    };
    if (c.leaf()) {
        if (leafNeed(c.keys.data(), c.recnos.data(), c.count(), len_, pad_) > kLeafSpace / 2) return;
    } else if (c.count() > std::size_t(interiorCapacity(len_)) / 2) {
        return;
    }
    std::size_t a;
    if (child + 1 < p.count() && fits(c, nodeAt(p.children[child + 1], depth + 1)))
        a = child;
    else if (child > 0 && fits(nodeAt(p.children[child - 1], depth + 1), c))
        a = child - 1;
    else
        return;
    std::uint32_t leftPage = p.children[a], rightPage = p.children[a + 1];
    Node& left = node(leftPage);
    Node& right = node(rightPage);
    left.keys.insert(left.keys.end(), right.keys.begin(), right.keys.end());
    left.recnos.insert(left.recnos.end(), right.recnos.begin(), right.recnos.end());
    left.storedBytes = -1;
    left.encoded = -1;
    left.inserted = -1;
    left.children.insert(left.children.end(), right.children.begin(), right.children.end());
    left.right = right.right;
    index_->markDirty(leftPage);
    if (right.right != kNone) {
        Node& rr = node(right.right);
        rr.left = leftPage;
        index_->markDirty(right.right);
    }
    index_->freePage(rightPage);
    changedFrom(p, a);
    std::memcpy(p.keys.data() + a * L, p.keys.data() + (a + 1) * L, L);
    p.recnos[a] = p.recnos[a + 1];
    p.keys.erase(p.keys.begin() + std::ptrdiff_t((a + 1) * L), p.keys.begin() + std::ptrdiff_t((a + 2) * L));
    p.recnos.erase(p.recnos.begin() + std::ptrdiff_t(a + 1));
    p.children.erase(p.children.begin() + std::ptrdiff_t(a + 1));
    index_->markDirty(parent);
}

void CdxTag::unlinkAndFree(std::uint32_t page) {
    Node& n = node(page);
    std::uint32_t l = n.left, r = n.right;
    if (l != kNone) {
        node(l).right = r;
        index_->markDirty(l);
    }
    if (r != kNone) {
        node(r).left = l;
        index_->markDirty(r);
    }
    index_->freePage(page);
}

void CdxTag::collectPages(std::uint32_t page, int depth, std::vector<std::uint32_t>& out) {
    if (depth > kMaxDepth) index_->damaged("tree too deep in tag " + name_);
    out.push_back(page);
    Node& n = nodeAt(page, depth);
    if (n.leaf()) return;
    std::vector<std::uint32_t> children = n.children;
    for (std::uint32_t c : children) collectPages(c, depth + 1, out);
}

std::vector<std::pair<std::string, std::uint32_t>> CdxTag::entries() {
    std::vector<std::pair<std::string, std::uint32_t>> r;
    forEachEntry([&](const std::uint8_t* k, std::uint32_t rec) {
        r.emplace_back(std::string(reinterpret_cast<const char*>(k), std::size_t(len_)), rec);
    });
    return r;
}

void CdxTag::forEachEntry(const std::function<void(const std::uint8_t* key, std::uint32_t recno)>& each) {
    CdxIndex::Scope scope(*index_, false);
    CdxPath p;
    // A leaf at a time: the page stays in the cache while its entries are handed over.
    for (bool ok = edgePath(p, false); ok; ok = stepPath(p, true)) {
        auto& lv = p.levels.back();
        const Node& n = node(lv.page);
        for (std::size_t i = std::size_t(lv.index); i < n.count(); ++i) each(keyAt(n, i, len_), n.recnos[i]);
        lv.index = int(n.count()) - 1;
    }
}

bool CdxTag::pathCurrent(const CdxPath& path) const {
    return !path.levels.empty() && path.generation == index_->generation_;
}

const std::uint8_t* CdxTag::pathKey(const CdxPath& path, std::uint32_t* recno) {
    const auto& lv = path.levels.back();
    Node& n = node(lv.page);
    if (recno) *recno = n.recnos[std::size_t(lv.index)];
    return keyAt(n, std::size_t(lv.index), len_);
}

bool CdxTag::seekPath(CdxPath& path, const std::uint8_t* key, std::uint32_t recno, bool strict) {
    path.levels.clear();
    path.generation = index_->generation_;
    std::uint32_t page = root_;
    for (int depth = 0; depth <= kMaxDepth; ++depth) {
        Node& n = nodeAt(page, depth);
        std::size_t i = strict ? upperBound(n, key, recno, len_) : lowerBound(n, key, recno, len_);
        if (n.leaf()) {
            if (i < n.count()) {
                path.levels.push_back({page, int(i)});
                return true;
            }
            if (n.count() == 0 && path.levels.empty()) return false;
            // Only a parent whose key disagrees with its page sends us past a leaf's end.
            path.levels.push_back({page, int(n.count()) - 1});
            return stepPath(path, true);
        }
        if (n.count() == 0) index_->damaged("empty interior page in tag " + name_);
        if (i == n.count()) return false;
        path.levels.push_back({page, int(i)});
        page = n.children[i];
    }
    index_->damaged("tree too deep in tag " + name_);
}

bool CdxTag::edgePath(CdxPath& path, bool last) {
    path.levels.clear();
    path.generation = index_->generation_;
    std::uint32_t page = root_;
    for (int depth = 0; depth <= kMaxDepth; ++depth) {
        Node& n = nodeAt(page, depth);
        if (n.leaf()) {
            if (n.count() > 0) {
                path.levels.push_back({page, last ? int(n.count()) - 1 : 0});
                return true;
            }
            if (path.levels.empty()) return false;
            path.levels.push_back({page, last ? 0 : -1});
            return stepPath(path, !last);
        }
        if (n.count() == 0) index_->damaged("empty interior page in tag " + name_);
        std::size_t i = last ? n.count() - 1 : 0;
        path.levels.push_back({page, int(i)});
        page = n.children[i];
    }
    index_->damaged("tree too deep in tag " + name_);
}

bool CdxTag::stepPath(CdxPath& path, bool forward) {
    for (int guard = 0; guard < 1 << 20; ++guard) {
        if (path.levels.empty()) return false;
        {
            auto& lv = path.levels.back();
            Node& n = node(lv.page);
            int ni = lv.index + (forward ? 1 : -1);
            if (ni >= 0 && ni < int(n.count())) {
                lv.index = ni;
                return true;
            }
        }
        // Up to the nearest level that has a neighbour in this direction, then down its edge.
        std::size_t d = path.levels.size() - 1;
        bool moved = false;
        while (d > 0) {
            --d;
            Node& p = node(path.levels[d].page);
            int ni = path.levels[d].index + (forward ? 1 : -1);
            if (ni >= 0 && ni < int(p.count())) {
                path.levels[d].index = ni;
                path.levels.resize(d + 1);
                moved = true;
                break;
            }
        }
        if (!moved) return false;
        std::uint32_t page = node(path.levels.back().page).children[std::size_t(path.levels.back().index)];
        for (;;) {
            if (path.levels.size() > std::size_t(kMaxDepth)) index_->damaged("tree too deep in tag " + name_);
            Node& n = nodeAt(page, int(path.levels.size()));
            if (n.leaf()) {
                if (n.count() > 0) {
                    path.levels.push_back({page, forward ? 0 : int(n.count()) - 1});
                    return true;
                }
                // An empty leaf below the root (another writer left it): step over it.
                path.levels.push_back({page, forward ? -1 : 0});
                break;
            }
            if (n.count() == 0) index_->damaged("empty interior page in tag " + name_);
            std::size_t i = forward ? 0 : n.count() - 1;
            path.levels.push_back({page, int(i)});
            page = n.children[i];
        }
    }
    index_->damaged("endless walk in tag " + name_);
}

// ---------------------------------------------------------------- CdxCursor

void CdxCursor::setRange(std::string_view low, std::string_view high) {
    const std::size_t L = std::size_t(tag_->keyLength());
    low_ = std::string(low.substr(0, L));
    high_ = std::string(high.substr(0, L));
    hasLow_ = !low_.empty();
    hasHigh_ = !high_.empty();
    // A descending walk sees its range from the top: accept the bounds either way round.
    if (tag_->descending() && hasLow_ && hasHigh_ && low_ > high_) std::swap(low_, high_);
}

void CdxCursor::clearRange() {
    hasLow_ = hasHigh_ = false;
    low_.clear();
    high_.clear();
}

std::string CdxCursor::lowKey() const {
    std::string k = low_;
    k.resize(std::size_t(tag_->keyLength()), '\0');
    return k;
}

std::string CdxCursor::highKey() const {
    std::string k = high_;
    k.resize(std::size_t(tag_->keyLength()), char(0xFF));
    return k;
}

namespace {
// -1 below the range, +1 above it, 0 within (stored order).
int rangeSide(const std::uint8_t* key, bool hasLow, const std::string& low, bool hasHigh, const std::string& high) {
    if (hasLow && std::memcmp(key, low.data(), low.size()) < 0) return -1;
    if (hasHigh && std::memcmp(key, high.data(), high.size()) > 0) return 1;
    return 0;
}
} // namespace

bool CdxCursor::inRange(const std::uint8_t* key) const { return rangeSide(key, hasLow_, low_, hasHigh_, high_) == 0; }

bool CdxCursor::storedSeek(const std::string& key, std::uint32_t recno, bool strict) {
    bool ok = tag_->seekPath(path_, reinterpret_cast<const std::uint8_t*>(key.data()), recno, strict);
    return ok;
}

bool CdxCursor::storedSeekBack(const std::string& key, std::uint32_t recno, bool strict) {
    if (tag_->seekPath(path_, reinterpret_cast<const std::uint8_t*>(key.data()), recno, !strict))
        return tag_->stepPath(path_, false);
    return tag_->edgePath(path_, true);
}

bool CdxCursor::storedEdge(bool last) { return tag_->edgePath(path_, last); }

bool CdxCursor::storedStep(bool forward) {
    if (state_ == State::On && tag_->pathCurrent(path_)) return tag_->stepPath(path_, forward);
    if (forward) return storedSeek(key_, recno_, true);
    return storedSeekBack(key_, recno_, true);
}

// Settles the cursor after a move in the walk direction (forwardWalk) or against it.
bool CdxCursor::take(bool found, bool forwardWalk) {
    if (!found) {
        state_ = forwardWalk ? State::AfterLast : State::BeforeFirst;
        return false;
    }
    std::uint32_t rec;
    const std::uint8_t* k = tag_->pathKey(path_, &rec);
    int side = rangeSide(k, hasLow_, low_, hasHigh_, high_);
    if (tag_->descending()) side = -side;
    if (side != 0 && (side > 0) == forwardWalk) {
        state_ = forwardWalk ? State::AfterLast : State::BeforeFirst;
        return false;
    }
    if (side != 0) return forwardWalk ? first() : last();   // came from outside the range: enter it
    key_.assign(reinterpret_cast<const char*>(k), std::size_t(tag_->keyLength()));
    recno_ = rec;
    state_ = State::On;
    return true;
}

bool CdxCursor::first() {
    CdxIndex::Scope scope(tag_->index(), false);
    bool found;
    if (!tag_->descending())
        found = hasLow_ ? storedSeek(lowKey(), 0, false) : storedEdge(false);
    else
        found = hasHigh_ ? storedSeekBack(highKey(), 0xFFFFFFFFu, false) : storedEdge(true);
    if (!found) {
        state_ = State::AfterLast;
        return false;
    }
    std::uint32_t rec;
    const std::uint8_t* k = tag_->pathKey(path_, &rec);
    if (!inRange(k)) {
        state_ = State::AfterLast;
        return false;
    }
    key_.assign(reinterpret_cast<const char*>(k), std::size_t(tag_->keyLength()));
    recno_ = rec;
    state_ = State::On;
    return true;
}

bool CdxCursor::last() {
    CdxIndex::Scope scope(tag_->index(), false);
    bool found;
    if (!tag_->descending())
        found = hasHigh_ ? storedSeekBack(highKey(), 0xFFFFFFFFu, false) : storedEdge(true);
    else
        found = hasLow_ ? storedSeek(lowKey(), 0, false) : storedEdge(false);
    if (!found) {
        state_ = State::BeforeFirst;
        return false;
    }
    std::uint32_t rec;
    const std::uint8_t* k = tag_->pathKey(path_, &rec);
    if (!inRange(k)) {
        state_ = State::BeforeFirst;
        return false;
    }
    key_.assign(reinterpret_cast<const char*>(k), std::size_t(tag_->keyLength()));
    recno_ = rec;
    state_ = State::On;
    return true;
}

bool CdxCursor::next() {
    if (state_ == State::BeforeFirst) return first();
    if (state_ == State::AfterLast) return false;
    CdxIndex::Scope scope(tag_->index(), false);
    return take(storedStep(!tag_->descending()), true);
}

bool CdxCursor::prior() {
    if (state_ == State::AfterLast) return last();
    if (state_ == State::BeforeFirst) return false;
    CdxIndex::Scope scope(tag_->index(), false);
    return take(storedStep(tag_->descending()), false);
}

bool CdxCursor::seek(std::string_view prefixIn) {
    CdxIndex::Scope scope(tag_->index(), false);
    const std::size_t L = std::size_t(tag_->keyLength());
    std::string_view prefix = prefixIn;
    if (prefix.size() > L) {
        // A value longer than the key matches only when the rest is padding.
        for (std::size_t i = L; i < prefix.size(); ++i)
            if (std::uint8_t(prefix[i]) != tag_->pad()) return false;
        prefix = prefix.substr(0, L);
    }
    bool found;
    if (!tag_->descending()) {
        std::string lb(prefix);
        lb.resize(L, '\0');
        if (hasLow_ && lowKey() > lb) lb = lowKey();
        found = storedSeek(lb, 0, false);
    } else {
        std::string ub(prefix);
        ub.resize(L, char(0xFF));
        if (hasHigh_ && highKey() < ub) ub = highKey();
        found = storedSeekBack(ub, 0xFFFFFFFFu, false);
    }
    if (found) {
        std::uint32_t rec;
        const std::uint8_t* k = tag_->pathKey(path_, &rec);
        if (std::memcmp(k, prefix.data(), prefix.size()) == 0 && inRange(k)) {
            key_.assign(reinterpret_cast<const char*>(k), L);
            recno_ = rec;
            state_ = State::On;
            return true;
        }
    }
    // Unmoved: the anchor stands, and the next step finds its place from it.
    path_.levels.clear();
    return false;
}

bool CdxCursor::seekNearest(std::string_view prefixIn) {
    CdxIndex::Scope scope(tag_->index(), false);
    const std::size_t L = std::size_t(tag_->keyLength());
    std::string_view prefix = prefixIn;
    bool over = false;   // the value is longer than the key and greater than its first L bytes
    if (prefix.size() > L) {
        for (std::size_t i = L; i < prefix.size(); ++i)
            if (std::uint8_t(prefix[i]) != tag_->pad()) over = true;
        prefix = prefix.substr(0, L);
    }
    bool found;
    if (!tag_->descending()) {
        std::string lb(prefix);
        lb.resize(L, '\0');
        bool strict = false;
        std::uint32_t rec = 0;
        if (over) {
            lb = std::string(prefix);
            strict = true;
            rec = 0xFFFFFFFFu;
        }
        if (hasLow_ && lowKey() > lb) {
            lb = lowKey();
            strict = false;
            rec = 0;
        }
        found = storedSeek(lb, rec, strict);
    } else {
        std::string ub(prefix);
        ub.resize(L, over ? '\0' : char(0xFF));
        if (over) ub = std::string(prefix);
        if (hasHigh_ && highKey() < ub) ub = highKey();
        found = storedSeekBack(ub, 0xFFFFFFFFu, false);
    }
    return take(found, true);
}

bool CdxCursor::place(std::string_view keyText, std::uint32_t recno) {
    CdxIndex::Scope scope(tag_->index(), false);
    // In the anchor's own buffer: a cursor is placed after every post of its table.
    const std::size_t L = std::size_t(tag_->keyLength());
    if (state_ == State::On && recno_ == recno && tag_->pathCurrent(path_)) {
        // Already there, the tree unchanged since (a post that moved no key of this tag): the
        // path stands on the entry, no search needed.
        const std::string_view head = keyText.substr(0, L);
        bool same = key_.compare(0, head.size(), head) == 0;
        for (std::size_t i = head.size(); same && i < L; ++i) same = std::uint8_t(key_[i]) == tag_->pad();
        if (same) {
            std::uint32_t rec;
            const std::uint8_t* k = tag_->pathKey(path_, &rec);
            if (rec == recno && std::memcmp(k, key_.data(), L) == 0 && inRange(k)) return true;
        }
    }
    key_.assign(keyText.substr(0, L));
    key_.resize(L, char(tag_->pad()));
    recno_ = recno;
    state_ = State::Between;
    if (storedSeek(key_, recno, false)) {
        std::uint32_t rec;
        const std::uint8_t* k = tag_->pathKey(path_, &rec);
        if (rec == recno && std::memcmp(k, key_.data(), key_.size()) == 0 && inRange(k)) {
            state_ = State::On;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- CdxIndex

struct CdxIndex::FlushScratch {
    struct Dirty {
        std::uint32_t page;
        Cached* cached;   // null: a freed page
        bool rawKnown;    // the cached page's bytes in the file were known before this flush
    };
    std::vector<Dirty> dirty;
    std::vector<detail::Journal::Range> ranges;
    std::vector<std::uint8_t> buf;
    std::vector<std::pair<Cached*, std::size_t>> written;   // dirty pages of the run, offset in buf
    std::vector<Cached*> gap;
};

CdxIndex::CdxIndex(std::string path, Access access)
    : path_(std::move(path)), fileName_(baseName(path_)), access_(access) {
    dir_.reset(new CdxTag(this));
    dir_->name_ = "";
    dir_->len_ = kDirKeyLength;
    dir_->options_ = kDirOptions;
    dir_->header_ = 0;
}

CdxIndex::~CdxIndex() {
    if (fd_ >= 0 && kept_) {
        // A failure here fails the transaction (the journal scope of the write takes it back).
        try {
            writeKeptPages();
        } catch (...) {
        }
    }
    clearKept();
    endLease();
    if (fd_ >= 0) {
        try {
            flush();
        } catch (...) {
        }
        xbase::detail::closeDescriptor(fd_);
    }
}

void CdxIndex::damaged(const std::string& what) const { throw Error(fileName_, "damaged index file (" + what + ")"); }

void CdxIndex::requireWritable() const {
    if (access_ == Access::ReadOnly) throw Error(fileName_, "the index file is open read-only");
}

void CdxIndex::readAt(std::uint64_t offset, void* buf, std::size_t n) const {
    std::size_t got = 0;
    if (detail::heldRead(fd_, buf, n, offset, got)) {
        if (got < n) damaged("file is truncated");
        return;
    }
    auto* p = static_cast<std::uint8_t*>(buf);
    while (n > 0) {
        ssize_t r = ::pread(fd_, p, n, off_t(offset));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) throw Error(fileName_, std::string("cannot read the index file: ") + std::strerror(errno));
        if (r == 0) damaged("file is truncated");
        p += r;
        n -= std::size_t(r);
        offset += std::uint64_t(r);
    }
}

void CdxIndex::writeAt(std::uint64_t offset, const void* buf, std::size_t n) {
    if (journal_ && !aside_) journal_->save(detail::JournalFile::Index, fd_, offset, n);
    // The bytes kept as the file's are no longer known to be (the callers that know what they
    // wrote note it afterwards).
    if (n > 0) {
        if (offset < sizeof headRaw_) headRawKnown_ = false;
        for (auto& t : tags_)
            if (offset < std::uint64_t(t->header_) + 4 && offset + n > t->header_) t->rootRawKnown_ = false;
        if (!cache_.empty())
            for (std::uint64_t page = offset / kPageSize * kPageSize; page < offset + n; page += kPageSize) {
                if (Cached* c = findCached(static_cast<std::uint32_t>(page))) c->rawKnown = false;
            }
    }
    writeBytes(offset, buf, n);
}

void CdxIndex::writeBytes(std::uint64_t offset, const void* buf, std::size_t n) {
    if (guard_ && n > 0) {
        // Other cursors of this program read these pages anew; this one knows what it wrote. The
        // run's pages take their places in the log at once.
        const std::uint64_t first = offset / kPageSize * kPageSize;
        const std::uint64_t pages = (offset + n - first + kPageSize - 1) / kPageSize;
        const std::uint64_t k = guard_->indexWrites.fetch_add(pages);
        for (std::uint64_t i = 0; i < pages; ++i)
            guard_->indexLog[(k + i) % detail::SharedFileState::kIndexLog] =
                static_cast<std::uint32_t>(first + i * kPageSize);
        if (k == trustWrites_) trustWrites_ = k + pages;
    }
    if (detail::heldWrite(fd_, buf, n, offset)) return;
    // A page that reaches the file after all is written under the write lock, also in a flush
    // that took none because the journal was to hold its pages.
    if (flushUnlocked_ && !writeLocked_) lock(F_WRLCK);
    detail::beforeWrite(fd_, buf, n, offset);
    const auto* p = static_cast<const std::uint8_t*>(buf);
    while (n > 0) {
        ssize_t r = ::pwrite(fd_, p, n, off_t(offset));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) throw Error(fileName_, std::string("cannot write the index file: ") + std::strerror(errno));
        p += r;
        n -= std::size_t(r);
        offset += std::uint64_t(r);
    }
}

std::unique_ptr<CdxIndex> CdxIndex::open(const std::string& path, Access access) {
    std::unique_ptr<CdxIndex> idx(new CdxIndex(path, access));
    int flags = (access == Access::ReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC;
    idx->fd_ = ::open(path.c_str(), flags);
    if (idx->fd_ < 0)
        throw Error(idx->fileName_, std::string("cannot open the index file: ") + std::strerror(errno));
    {
        Scope scope(*idx, false);
        // The directory and every tag's interior pages are read now, so that a damaged or cut
        // file is reported when it is opened rather than at some later step.
        // Read raw here: the opener has not yet said which tags hold characters.
        for (auto& t : idx->tags_) {
            std::uint8_t pad = t->pad_;
            t->pad_ = 0;
            try {
                idx->checkInterior(*t);
            } catch (...) {
                t->pad_ = pad;
                throw;
            }
            t->pad_ = pad;
        }
        idx->checkWhole();
        idx->dropCache();
    }
    return idx;
}

// The cheap part of the check at every open: an index cut short (a last page cut in part, or a
// page number beyond the end) reads, but takes no writes (they would build on pages that are not
// there) until it is rebuilt.
void CdxIndex::checkWhole() {
    cutShort_.clear();
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return;
    const auto size = std::uint64_t(st.st_size);
    std::uint8_t h[8];
    readAt(0, h, sizeof h);
    const std::uint32_t freeHead = getLe32(h + 4);
    if (size % kPageSize != 0)
        cutShort_ = "the index file is cut short (" + std::to_string(size) + " bytes, not a whole number of pages)";
    else if (freeHead != 0 && freeHead != kNone && !validPage(freeHead, size))
        cutShort_ = "the index file is cut short (a page number points beyond its end)";
}

void CdxIndex::refuseWritesIfCut() const {
    if (!cutShort_.empty()) throw Error(fileName_, cutShort_ + "; reindex the table");
}

std::unique_ptr<CdxIndex> CdxIndex::create(const std::string& path, Access access) {
    std::unique_ptr<CdxIndex> idx(new CdxIndex(path, access));
    idx->fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (idx->fd_ < 0)
        throw Error(idx->fileName_, std::string("cannot create the index file: ") + std::strerror(errno));
    // Nobody can be reading a file that is only now being made.
    idx->access_ = Access::Exclusive;
    idx->loaded_ = true;
    std::vector<KeyList> none;
    idx->rebuild(none);
    idx->access_ = access;
    return idx;
}

void CdxIndex::lock(short type) {
    // Bounded like the table's header lock.
    lockIndexByte(fd_, type == F_WRLCK ? LockType::Write : LockType::Read, fileName_);
    locked_ = true;
    writeLocked_ = type == F_WRLCK;
}

void CdxIndex::unlock() {
    if (!locked_) return;
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kLockOffset;
    fl.l_len = 1;
    ::fcntl(fd_, F_OFD_SETLK, &fl);
    locked_ = false;
    writeLocked_ = false;
}

CdxIndex::Scope::Scope(CdxIndex& index, bool write, bool keep)
    : index_(index), write_(write), exceptions_(std::uncaught_exceptions()) {
    index_.enter(write, keep);
}

CdxIndex::Scope::~Scope() noexcept(false) { index_.leave(write_, std::uncaught_exceptions() > exceptions_); }

bool CdxIndex::trusted() const {
    if (!guard_ || !loaded_ || access_ == Access::Exclusive || trustEpoch_ == 0) return false;
    return guard_->heldEpoch() == trustEpoch_ && guard_->indexWrites.load() == trustWrites_ &&
           guard_->rollbacks.load() == trustRollbacks_;
}

bool CdxIndex::catchUp(const std::uint8_t* header) {
    if (!guard_ || !loaded_ || access_ == Access::Exclusive) return false;
    if (guard_->rollbacks.load() != trustRollbacks_) return false;
    if (header) {
        // The file's counter moved on by exactly this program's flushes: nobody else wrote.
        const std::uint32_t flushes = static_cast<std::uint32_t>(guard_->indexFlushes.load() - trustFlushes_);
        if (getLe32(header + 8) - counter_ != flushes || getLe32(header) != dir_->root_) return false;
    } else if (trustEpoch_ == 0 || guard_->heldEpoch() != trustEpoch_) {
        return false;
    }
    const std::uint64_t now = guard_->indexWrites.load();
    if (now - trustWrites_ > detail::SharedFileState::kIndexLog) return false;
    // Only this program wrote the file since the pages were checked (it holds the journal lock,
    // or the counter says so), and the log names every page it wrote: those are read anew, the
    // rest stay.
    bool directory = false;
    for (std::uint64_t k = trustWrites_; k < now; ++k) {
        const std::uint32_t page = guard_->indexLog[k % detail::SharedFileState::kIndexLog];
        fileEnd_ = std::max<std::uint64_t>(fileEnd_, std::uint64_t(page) + kPageSize);
        if (page < kHeaderSize) {
            directory = true;
            continue;
        }
        if (dirPages_.count(page)) return false;
        bool header = false;
        for (auto& t : tags_)
            if (page >= t->header_ && page < t->header_ + kHeaderSize) {
                readTagHeader(*t);
                header = true;
            }
        if (header) continue;
        auto it = cache_.find(page);
        if (it != cache_.end()) {
            if (it->second->dirty) return false;
            forgetRecent(page);
            cache_.erase(it);
        }
    }
    if (directory || header) {
        std::uint8_t own[12];
        const std::uint8_t* h = header;
        if (!h) {
            readAt(0, own, sizeof own);
            h = own;
        }
        noteHeadRaw(h);
        if (getLe32(h) != dir_->root_) return false;
        const std::uint32_t fh = getLe32(h + 4);
        freeHead_ = (fh == 0 || !validPage(fh, fileEnd_)) ? kNone : fh;
        counter_ = getLe32(h + 8);
    }
    ++generation_;
    return true;
}

void CdxIndex::noteTrust() {
    if (!guard_) return;
    trustEpoch_ = guard_->lookEpoch();
    trustWrites_ = guard_->indexWrites.load();
    trustRollbacks_ = guard_->rollbacks.load();
    trustFlushes_ = guard_->indexFlushes.load();
}

namespace {
// The indexes of this thread that hold (or held) a lease.
thread_local std::vector<CdxIndex*> leases;
} // namespace

void releaseIndexLeases() {
    std::vector<CdxIndex*> kept;
    for (CdxIndex* index : leases) {
        // An index inside a scope holds its lock for that scope: it is no lease now.
        if (index->depth_ > 0) {
            kept.push_back(index);
            continue;
        }
        index->leaseList_ = nullptr;
        if (index->leased_) {
            index->leased_ = false;
            index->unlock();
        }
    }
    leases = std::move(kept);
}

bool indexLeasesWaitedFor() {
    for (CdxIndex* index : leases)
        if (index->leased_ && index->fd_ >= 0 &&
            rangeLockedElsewhere(index->fd_, lockbyte::IndexWaiting, 1, LockType::Write))
            return true;
    return false;
}

namespace {
// The indexes of this thread that keep changes for the transaction's commit.
thread_local std::vector<CdxIndex*> keptIndexes;
} // namespace

void writeKeptIndexPages() {
    std::vector<CdxIndex*> all = keptIndexes;
    for (CdxIndex* index : all) index->writeKeptPages(true);
}

bool CdxIndex::mayKeep() const {
    // Inside a transaction that collects this table's writes (so its commit writes them first)
    // and holds the table's journal lock (so nobody else writes the index meanwhile).
    return journal_ && !aside_ && journal_->inTransaction() && detail::transactionCollecting() && cutShort_.empty();
}

bool CdxIndex::writesHeld() const { return journal_ && !aside_ && journal_->writesHeld(); }

void CdxIndex::keptGoneInChild() {
    // A child made by fork() writes nothing its parent kept (the parent writes it at its commit);
    // no call that could touch the descriptors it shares with the parent.
    for (CdxIndex* index : keptIndexes) {
        index->kept_ = false;
        index->keptFlushes_ = 0;
        index->keptList_ = nullptr;
        index->forgetRecent();
        index->cache_.clear();
        index->dirty_.clear();
        index->freed_.clear();
        index->loaded_ = false;
    }
    keptIndexes.clear();
}

void CdxIndex::noteKept() {
    static std::once_flag once;
    std::call_once(once, [] { ::pthread_atfork(nullptr, nullptr, [] { CdxIndex::keptGoneInChild(); }); });
    kept_ = true;
    if (!keptList_) {
        keptList_ = &keptIndexes;
        keptIndexes.push_back(this);
    }
}

void CdxIndex::clearKept() {
    kept_ = false;
    keptFlushes_ = 0;
    if (keptList_) {
        keptList_->erase(std::remove(keptList_->begin(), keptList_->end(), this), keptList_->end());
        keptList_ = nullptr;
    }
}

void CdxIndex::writeOthersKept() {
    if (!guard_ || keptIndexes.empty()) return;
    // Every scope asks, and mostly no other cursor of the file keeps anything: the list is copied
    // (the writes below change it) only when one does.
    if (std::none_of(keptIndexes.begin(), keptIndexes.end(),
                     [this](const CdxIndex* other) { return other != this && other->guard_ == guard_; }))
        return;
    std::vector<CdxIndex*> all = keptIndexes;
    for (CdxIndex* other : all)
        if (other != this && other->guard_ == guard_) other->writeKeptPages();
}

void CdxIndex::writeKeptPages(bool last) {
    if (!kept_) return;
    auto write = [this, last] {
        if (depth_ == 0) {
            // The transaction's last step here: the lock goes with the scope, no lease after it.
            lastStep_ = last;
            try {
                Scope scope(*this, true);   // its end writes the pages
            } catch (...) {
                lastStep_ = false;
                throw;
            }
            lastStep_ = false;
            return;
        }
        // Inside a read hold of this cursor: the write lock for the flush, then the read lock.
        const bool lockHere = !writing_ && access_ != Access::Exclusive;
        if (lockHere) lock(F_WRLCK);
        try {
            flush();
        } catch (...) {
            dropCache();
            freed_.clear();
            loaded_ = false;
            forgetRaw();
            if (lockHere) unlock();
            throw;
        }
        if (lockHere) lock(F_RDLCK);
    };
    if (!journal_) {
        write();
        return;
    }
    // A post's span in the transaction: a failure takes the whole transaction back.
    detail::JournalScope post(*journal_);
    write();
}

bool CdxIndex::leaseKnown() const {
    // Nobody else has written the file since the lease began (a writer needs the write lock);
    // this program's other cursors have not either, and no rollback of this program has.
    return leased_ && loaded_ &&
           (!guard_ || (guard_->indexWrites.load() == trustWrites_ && guard_->rollbacks.load() == trustRollbacks_));
}

void CdxIndex::keepLease(bool wrote) {
    if (wrote) {
        // The write lock becomes the lease: a change of type of an OFD lock is one step.
        struct flock fl {};
        fl.l_type = F_RDLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = kLockOffset;
        fl.l_len = 1;
        if (::fcntl(fd_, F_OFD_SETLK, &fl) != 0) {
            leased_ = false;
            unlock();
            return;
        }
        writeLocked_ = false;
    }
    leased_ = true;
    if (!leaseList_) {
        leaseList_ = &leases;
        leases.push_back(this);
    }
}

void CdxIndex::endLease() {
    leased_ = false;
    if (leaseList_) {
        // The list of the thread that took the lease (an index closed by another thread).
        leaseList_->erase(std::remove(leaseList_->begin(), leaseList_->end(), this), leaseList_->end());
        leaseList_ = nullptr;
    }
}

bool CdxIndex::knownCurrent() {
    if (depth_ > 0) return false;
    if (kept_ || trusted()) return true;
    bool known = false;
    try {
        known = catchUp(nullptr);
    } catch (...) {
        known = false;
    }
    if (known) noteTrust();
    return known;
}

void CdxIndex::enter(bool write, bool keep) {
    if (write) requireWritable();
    if (depth_ > 0) {
        if (write && !writing_) {
            writing_ = true;
            if (access_ != Access::Exclusive && !writesHeld()) lock(F_WRLCK);
        }
        ++depth_;
        return;
    }
    writeOthersKept();
    writing_ = write;
    keeping_ = write && keep && mayKeep();
    changesAtEnter_ = changes_;
    // Under a lease nobody else changed the index since the pages were checked but for the
    // rollback of a stopped writer's journal, which takes no index lock: a read may use the
    // pages, a write (under the journal lock, after any such rollback) looks at the header.
    // Under this thread's journal lock of the table, with nothing changed by this program since
    // the pages were checked, only a write needs the lock (to keep other programs' readers off
    // the pages while they are written), and nothing needs the header.
    // Kept changes exist only under this thread's journal lock of the table (a transaction), and
    // go at its end or at any rollback: the pages are this program's own.
    bool known = kept_ || (!write && leaseKnown()) || trusted();
    if (!known) {
        try {
            known = catchUp(nullptr);
        } catch (...) {
            known = false;
        }
        if (known) noteTrust();
    }
    // Counted as entered before the lock is asked for: a wait for it ends the other leases of
    // the thread, not this index's own.
    depth_ = 1;
    try {
        if (access_ != Access::Exclusive) {
            // Changes kept in memory need no write lock until they are written: a look at the
            // header needs only the read lock (the lease, when the thread holds one), which
            // keeps every other writer off as well as the write lock would.
            // Nor do changes whose pages the journal holds back: the commit (or spill) that
            // writes them takes the write lock then. They take the read lock, which stays as
            // the lease for the transaction's next steps.
            const bool held = write && !keeping_ && writesHeld();
            if (write && !keeping_ && !held)
                lock(F_WRLCK);
            else if ((!known || held) && !locked_)
                lock(F_RDLCK);
        }
        if (!known) {
            sync();
            noteTrust();
        }
    } catch (...) {
        depth_ = 0;
        writing_ = false;
        keeping_ = false;
        endLease();
        unlock();
        throw;
    }
}

void CdxIndex::leave(bool /*write*/, bool failed) {
    if (--depth_ > 0) return;
    bool wrote = writing_;
    writing_ = false;
    const bool keep = keeping_;
    keeping_ = false;
    if (failed) {
        if (wrote) {
            // (A failed write inside a post fails its transaction: what this index kept for it
            // goes too.)
            clearKept();
            // Half-made changes never reach the file: forget them and read the file anew.
            dropCache();
            freed_.clear();
            loaded_ = false;
            forgetRaw();
            for (auto& t : tags_) t->headerDirty_ = false;
            dir_->headerDirty_ = false;
            dirHeaderDirty_ = false;
        }
        endLease();
        unlock();
        return;
    }
    // Kept changes are bounded (2 MiB of pages): past that they are written now, so that the
    // pages held in memory, and what the commit writes, stay small.
    constexpr std::size_t kKeptPages = 4096;
    const bool keepNow = wrote && keep && dirty_.size() + freed_.size() < kKeptPages;
    if (keepNow) {
        if (changes_ != changesAtEnter_) {
            ++keptFlushes_;
            noteKept();
        }
        if (locked_ && access_ != Access::Exclusive && detail::transactionDepth() > 0)
            keepLease(writeLocked_);
        else {
            endLease();
            unlock();
        }
        trimCache();
        return;
    }
    // Its own change is one more flush for the counter than those the kept changes stand for.
    if (wrote && kept_ && changes_ != changesAtEnter_) ++keptFlushes_;
    try {
        if (wrote && access_ != Access::Exclusive && !writeLocked_) {
            if (writesHeld())
                flushUnlocked_ = true;
            else
                lock(F_WRLCK);
        }
        if (wrote) flush();
        flushUnlocked_ = false;
    } catch (...) {
        flushUnlocked_ = false;
        clearKept();
        dropCache();
        freed_.clear();
        loaded_ = false;
        forgetRaw();
        endLease();
        unlock();
        throw;
    }
    // Inside a transaction the lock stays for the next step (docs/locking.md, "Index pages").
    if (locked_ && access_ != Access::Exclusive && detail::transactionDepth() > 0 && !lastStep_)
        keepLease(writeLocked_);
    else {
        endLease();
        unlock();
    }
    trimCache();
}

void CdxIndex::sync() {
    if (loaded_ && access_ == Access::Exclusive) return;
    std::uint8_t h[12];
    if (loaded_) {
        readAt(0, h, sizeof h);
        noteHeadRaw(h);
        if (getLe32(h) == dir_->root_ && getLe32(h + 4) == freeHead_ && getLe32(h + 8) == counter_) return;
        try {
            if (catchUp(h)) return;
        } catch (...) {
            // Read anew below.
        }
    }
    dropCache();
    freed_.clear();
    disk_.known = false;
    std::uint64_t size = 0;
    if (!detail::fileSize(fd_, size)) throw Error(fileName_, std::string("cannot read the index file: ") + std::strerror(errno));
    fileEnd_ = (size + kPageSize - 1) / kPageSize * kPageSize;
    if (size < kHeaderSize + kPageSize) damaged("file is truncated");
    if (fileEnd_ > 0xFFFFFE00u) damaged("file is too large");
    readDirectory();
    loaded_ = true;
    // Held bytes are not the file's yet: a size that counts them is no size on disk.
    if (!detail::isHeld(fd_)) noteDiskSize(size);
}

bool CdxIndex::diskSizeCurrent() const {
    return disk_.known && guard_ && access_ != Access::Exclusive && disk_.counter == counter_ &&
           guard_->indexWrites.load() == disk_.writes && guard_->rollbacks.load() == disk_.rollbacks;
}

void CdxIndex::noteDiskSize(std::uint64_t size) {
    if (!guard_) return;
    disk_.size = size;
    disk_.counter = counter_;
    disk_.writes = guard_->indexWrites.load();
    disk_.rollbacks = guard_->rollbacks.load();
    disk_.known = true;
}

void CdxIndex::readDirectory() {
    std::uint8_t h[kHeaderSize];
    readAt(0, h, sizeof h);
    noteHeadRaw(h);
    dir_->root_ = getLe32(h);
    std::uint32_t fh = getLe32(h + 4);
    freeHead_ = (fh == 0 || !validPage(fh, fileEnd_)) ? kNone : fh;
    counter_ = getLe32(h + 8);
    int len = getLe16(h + 12);
    if (len < 1 || len > kMaxKeyLength) damaged("bad tag directory");
    dir_->len_ = len;
    if (!validPage(dir_->root_, fileEnd_)) damaged("bad tag directory root");
    dir_->height_ = -1;
    dir_->headerDirty_ = false;
    dirHeaderDirty_ = false;

    struct Found {
        std::string name;
        std::uint32_t header;
    };
    std::vector<Found> found;
    CdxPath p;
    for (bool ok = dir_->edgePath(p, false); ok; ok = dir_->stepPath(p, true)) {
        std::uint32_t hdr;
        const std::uint8_t* k = dir_->pathKey(p, &hdr);
        std::string name(reinterpret_cast<const char*>(k), std::size_t(dir_->len_));
        while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
        if (name.empty() || hdr % kPageSize != 0 || hdr < kHeaderSize || std::uint64_t(hdr) + kHeaderSize > fileEnd_)
            damaged("bad tag directory entry");
        found.push_back({upperAscii(name), hdr});
        if (found.size() > 4096) damaged("bad tag directory");
    }
    // The directory's pages (the cache holds only them here: sync dropped it before): a change
    // of one of them (a tag added or removed) is caught up by reading the whole file anew.
    dirPages_.clear();
    for (const auto& [page, cached] : cache_) dirPages_.insert(page);
    std::vector<std::unique_ptr<CdxTag>> tags;
    for (auto& f : found) {
        std::unique_ptr<CdxTag> t;
        for (auto& old : tags_)
            if (old && old->name_ == f.name && old->header_ == f.header) t = std::move(old);
        if (!t) {
            t.reset(new CdxTag(this));
            t->name_ = f.name;
            t->header_ = f.header;
        }
        readTagHeader(*t);
        tags.push_back(std::move(t));
    }
    for (auto& old : tags_)
        if (old) {
            old->alive_ = false;
            retired_.push_back(std::move(old));
        }
    std::sort(tags.begin(), tags.end(), [](const auto& a, const auto& b) { return a->header_ < b->header_; });
    tags_ = std::move(tags);
    ++generation_;
}

void CdxIndex::readTagHeader(CdxTag& t) {
    std::uint8_t h[kHeaderSize];
    readAt(t.header_, h, sizeof h);
    t.root_ = getLe32(h);
    std::memcpy(t.rootRaw_, h, 4);
    t.rootRawKnown_ = true;
    int len = getLe16(h + 12);
    if (len < 1 || len > kMaxKeyLength) damaged("bad key length in tag " + t.name_);
    if (!validPage(t.root_, fileEnd_)) damaged("bad root of tag " + t.name_);
    if (len != t.len_) {
        t.len_ = len;
    }
    t.options_ = h[14];
    t.unique_ = (t.options_ & 0x01) != 0;
    t.descending_ = getLe16(h + 502) != 0;
    const std::uint8_t* pool = h + 512;
    auto text = [&](std::size_t pos, std::size_t n) {
        if (pos >= 512) return std::string();
        n = std::min(n, 512 - pos);
        std::string s(reinterpret_cast<const char*>(pool + pos), n);
        auto nul = s.find('\0');
        if (nul != std::string::npos) s.resize(nul);
        return s;
    };
    std::size_t forPos = getLe16(h + 504), forLen = getLe16(h + 506);
    std::size_t keyPos = getLe16(h + 508), keyLen = getLe16(h + 510);
    t.expr_ = text(keyPos, keyLen ? keyLen : 512);
    if (t.expr_.empty()) damaged("tag " + t.name_ + " has no key expression");
    t.forExpr_.clear();
    if ((t.options_ & 0x08) && forLen > 1) {
        // Some writers leave the position out; the FOR text then follows the key's NUL.
        if (forPos <= keyPos + t.expr_.size()) forPos = keyPos + t.expr_.size() + 1;
        t.forExpr_ = text(forPos, forLen);
    }
    t.headerDirty_ = false;
    t.alive_ = true;
    t.height_ = -1;
}

void CdxIndex::checkInterior(CdxTag& tag) {
    int leafDepth = -1;
    std::unordered_set<std::uint32_t> seen;
    checkInteriorAt(tag, tag.root_, 0, leafDepth, seen);
    tag.height_ = leafDepth;
}

// Reads the interior pages of a tag: children in the file, keys in order, one height. Leaves
// are read only where their depth must be learnt (down the left edge).
void CdxIndex::checkInteriorAt(CdxTag& tag, std::uint32_t page, int depth, int& leafDepth,
                               std::unordered_set<std::uint32_t>& seen) {
    if (depth > kMaxDepth) damaged("tree too deep in tag " + tag.name_);
    if (!seen.insert(page).second) damaged("page used twice in tag " + tag.name_);
    if (leafDepth >= 0 && depth == leafDepth) {
        if (!validPage(page, fileEnd_)) damaged("page beyond the end of the file in tag " + tag.name_);
        return;
    }
    Node& n = tag.node(page);
    if (n.leaf()) {
        if (leafDepth < 0) leafDepth = depth;
        if (depth != leafDepth) damaged("uneven tree in tag " + tag.name_);
        return;
    }
    if (leafDepth >= 0 && depth >= leafDepth) damaged("uneven tree in tag " + tag.name_);
    if (n.count() == 0) damaged("empty interior page in tag " + tag.name_);
    std::vector<std::uint32_t> children = n.children;
    for (std::uint32_t c : children) checkInteriorAt(tag, c, depth + 1, leafDepth, seen);
}

CdxIndex::Cached* CdxIndex::findCached(std::uint32_t page) {
    Recent& r = recent_[(page / kPageSize) % kRecent];
    if (r.page == page) return r.cached;
    auto it = cache_.find(page);
    if (it == cache_.end()) return nullptr;
    r = {page, it->second.get()};
    return r.cached;
}

void CdxIndex::forgetRecent(std::uint32_t page) {
    Recent& r = recent_[(page / kPageSize) % kRecent];
    if (r.page == page) r = {};
}

void CdxIndex::forgetRecent() {
    for (Recent& r : recent_) r = {};
}

Node& CdxIndex::load(std::uint32_t page, int keyLength, std::uint8_t pad) {
    if (Cached* c = findCached(page)) {
        if (c->len != keyLength || c->pad != pad) damaged("page shared by two tags");
        c->tick = ++tick_;
        return c->node;
    }
    if (!validPage(page, fileEnd_)) damaged("page " + std::to_string(page) + " is beyond the end of the file");
    auto c = std::make_unique<Cached>();
    std::uint8_t* raw = rawOf(*c);
    readAt(page, raw, kPageSize);
    c->rawKnown = true;
    try {
        decodePage(raw, keyLength, pad, c->node);
    } catch (const PageError& e) {
        damaged(std::string(e.what()) + " at " + std::to_string(page));
    }
    c->len = keyLength;
    c->pad = pad;
    c->tick = ++tick_;
    Node& n = c->node;
    cache_.emplace(page, std::move(c));
    return n;
}

Node& CdxIndex::fresh(std::uint32_t page, int keyLength, std::uint8_t pad) {
    ++changes_;
    auto c = std::make_unique<Cached>();
    c->dirty = true;
    dirty_.push_back(page);
    c->len = keyLength;
    c->pad = pad;
    c->tick = ++tick_;
    Node& n = c->node;
    forgetRecent(page);   // a node it replaces is gone
    cache_[page] = std::move(c);
    return n;
}

void CdxIndex::markDirty(std::uint32_t page) {
    Cached* c = findCached(page);
    if (c) ++changes_;
    if (c && !c->dirty) {
        c->dirty = true;
        dirty_.push_back(page);
    }
}

std::uint32_t CdxIndex::allocPage() {
    if (freeHead_ != kNone) {
        std::uint32_t page = freeHead_;
        std::uint32_t next;
        auto it = freed_.find(page);
        if (it != freed_.end()) {
            next = it->second;
            freed_.erase(it);
        } else {
            std::uint8_t b[4];
            readAt(page, b, 4);
            next = getLe32(b);
        }
        freeHead_ = (next == 0 || !validPage(next, fileEnd_)) ? kNone : next;
        dirHeaderDirty_ = true;
        return page;
    }
    std::uint32_t page = std::uint32_t(fileEnd_);
    fileEnd_ += kPageSize;
    if (fileEnd_ > 0xFFFFFE00u) throw Error(fileName_, "the index file is full");
    return page;
}

void CdxIndex::freePage(std::uint32_t page) {
    ++changes_;
    forgetRecent(page);
    cache_.erase(page);
    freed_[page] = freeHead_;
    freeHead_ = page;
    dirHeaderDirty_ = true;
}

void CdxIndex::forgetRaw() {
    headRawKnown_ = false;
    dir_->rootRawKnown_ = false;
    for (auto& t : tags_) t->rootRawKnown_ = false;
}

void CdxIndex::dropCache() {
    clearKept();
    forgetRecent();
    cache_.clear();
    dirty_.clear();
    ++generation_;
}

std::uint8_t* CdxIndex::rawOf(Cached& c) {
    if (!c.raw) {
        c.raw.reset(new std::uint8_t[kPageSize]);
        ++rawCount_;
    }
    return c.raw.get();
}

void CdxIndex::trimRaw() {
    constexpr std::size_t kRawKept = 4096;   // 2 MiB of page bytes
    std::vector<std::pair<std::uint64_t, Cached*>> ages;
    for (auto& [page, c] : cache_)
        if (c->raw && !c->dirty) ages.emplace_back(c->tick, c.get());
    rawCount_ = ages.size();
    if (ages.size() <= kRawKept) return;
    const std::size_t drop = ages.size() - kRawKept / 2;
    std::nth_element(ages.begin(), ages.begin() + std::ptrdiff_t(drop), ages.end());
    for (std::size_t i = 0; i < drop; ++i) {
        ages[i].second->raw.reset();
        ages[i].second->rawKnown = false;
    }
    rawCount_ -= drop;
}

void CdxIndex::trimCache() {
    // Counted as they are made (pages dropped meanwhile are not counted off): a look at the
    // cache every few thousand new ones.
    if (rawCount_ > 8192) trimRaw();
    if (cache_.size() <= cacheLimit_) return;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> ages;
    ages.reserve(cache_.size());
    for (auto& [page, c] : cache_)
        if (!c->dirty) ages.emplace_back(c->tick, page);
    std::size_t drop = std::min(ages.size(), cache_.size() - cacheLimit_ / 2);
    std::nth_element(ages.begin(), ages.begin() + std::ptrdiff_t(drop), ages.end());
    forgetRecent();
    for (std::size_t i = 0; i < drop; ++i) cache_.erase(ages[i].second);
}

void CdxIndex::flush() {
    if (fd_ < 0) return;
    bool headers = dirHeaderDirty_ || dir_->headerDirty_;
    for (auto& t : tags_) headers = headers || t->headerDirty_;
    // The flushes the kept changes stand for: the counter moves on by as many (at least one).
    const std::uint32_t flushes = std::max<std::uint32_t>(keptFlushes_, 1);
    if (dirty_.empty() && freed_.empty() && !headers) {
        // Most scopes end with nothing to write.
        clearKept();
        return;
    }
    // The lists and the buffer of the last flush, taken for this one (a flush inside this one
    // would make its own); they go with it when it fails.
    std::unique_ptr<FlushScratch> scratch = std::move(flushScratch_);
    if (!scratch) scratch = std::make_unique<FlushScratch>();
    using Dirty = FlushScratch::Dirty;
    std::vector<Dirty>& dirty = scratch->dirty;
    dirty.clear();
    dirty.reserve(dirty_.size() + freed_.size());
    for (std::uint32_t page : dirty_) {
        Cached* c = findCached(page);
        if (c && c->dirty) dirty.push_back({page, c, c->rawKnown});
    }
    dirty_.clear();
    for (auto& [page, next] : freed_) dirty.push_back({page, nullptr, false});
    clearKept();
    if (dirty.empty() && !headers) {
        flushScratch_ = std::move(scratch);
        return;
    }
    std::sort(dirty.begin(), dirty.end(), [](const Dirty& a, const Dirty& b) { return a.page < b.page; });
    dirty.erase(std::unique(dirty.begin(), dirty.end(), [](const Dirty& a, const Dirty& b) { return a.page == b.page; }),
                dirty.end());
    // Every page this flush writes goes to the journal in one step before the first write, with
    // the bytes the file holds where they are known (read or written since under the same trust
    // as the decoded pages), so that the journal reads none of them back.
    const bool journalled = journal_ && !aside_ && journal_->active();
    // The size before this flush, and whether the writes below reach the file itself (not bytes
    // held for a commit): then the size after it is known as well.
    std::uint64_t sizeBefore = ~std::uint64_t(0);
    bool sizeKnown = false;
    if (!detail::isHeld(fd_)) {
        if (diskSizeCurrent()) {
            sizeBefore = disk_.size;
            sizeKnown = true;
        } else if (journalled && guard_) {
            sizeKnown = detail::fileSize(fd_, sizeBefore);
            if (!sizeKnown) sizeBefore = ~std::uint64_t(0);
        }
    }
    disk_.known = false;
    std::uint64_t writtenEnd = 0;
    if (journalled) {
        std::vector<detail::Journal::Range>& ranges = scratch->ranges;
        ranges.clear();
        ranges.reserve(dirty.size() + tags_.size() + 1);
        for (const Dirty& d : dirty)
            ranges.push_back({d.page, kPageSize, d.rawKnown ? d.cached->raw.get() : nullptr});
        // Of the headers only the bytes written below: the file header's root, free list and
        // counter (written at every flush), the root of each tag whose root moved.
        ranges.push_back({0, sizeof headRaw_, headRawKnown_ ? headRaw_ : nullptr});
        for (auto& t : tags_)
            if (t->headerDirty_) ranges.push_back({t->header_, 4, t->rootRawKnown_ ? t->rootRaw_ : nullptr});
        journal_->save(detail::JournalFile::Index, fd_, ranges, sizeBefore);
    }
    // From here the file's bytes of the pages are not known until written.
    for (const Dirty& d : dirty)
        if (d.cached) d.cached->rawKnown = false;
    auto write = [&](std::uint64_t offset, const void* b, std::size_t n) {
        if (journal_ && !aside_ && !journalled) journal_->save(detail::JournalFile::Index, fd_, offset, n);
        writeBytes(offset, b, n);
        writtenEnd = std::max<std::uint64_t>(writtenEnd, offset + n);
    };
    // Pages are written in runs of neighbours. A run also takes in a short stretch of clean
    // pages between two dirty ones where the bytes of each are known to be the file's: writing
    // those bytes again changes nothing in the file (so they need no journal) and spares a write.
    constexpr std::size_t kMaxGap = 16;
    constexpr std::size_t kRunBytes = std::size_t(1) << 20;
    std::vector<std::uint8_t>& buf = scratch->buf;
    buf.clear();
    buf.reserve(std::min(dirty.size() * kPageSize, kRunBytes + kPageSize));
    std::uint64_t runStart = 0;
    auto& written = scratch->written;
    written.clear();
    auto emit = [&]() {
        if (buf.empty()) return;
        write(runStart, buf.data(), buf.size());
        for (auto& [c, o] : written) {
            std::memcpy(rawOf(*c), buf.data() + o, kPageSize);
            c->rawKnown = true;
        }
        written.clear();
        buf.clear();
    };
    std::vector<Cached*>& gap = scratch->gap;
    // Bytes held for a commit: the clean pages taken into a run are handed over as what the file
    // holds there, so that the commit neither reads them back nor journals them.
    const bool held = journalled && detail::isHeld(fd_);
    auto bridge = [&](std::uint32_t page) {
        const std::uint64_t end = runStart + buf.size();
        if (buf.empty() || page <= end || (page - end) / kPageSize > kMaxGap) return false;
        gap.clear();
        for (std::uint64_t g = end; g < page; g += kPageSize) {
            Cached* c = findCached(static_cast<std::uint32_t>(g));
            if (!c || c->dirty || !c->rawKnown) return false;
            gap.push_back(c);
        }
        for (Cached* c : gap) {
            if (held) journal_->save(detail::JournalFile::Index, fd_, {{runStart + buf.size(), kPageSize, c->raw.get()}}, ~std::uint64_t(0));
            buf.insert(buf.end(), c->raw.get(), c->raw.get() + kPageSize);
        }
        return true;
    };
    for (std::size_t k = 0; k < dirty.size(); ++k) {
        const std::uint32_t page = dirty[k].page;
        if (!buf.empty() && runStart + buf.size() != page && !bridge(page)) emit();
        if (buf.empty()) runStart = page;
        std::size_t o = buf.size();
        buf.resize(o + kPageSize, 0);
        if (Cached* c = dirty[k].cached) {
            // A leaf that only took entries after those it held when it was last written (the
            // usual append) keeps the bytes of those: only the new ones are encoded.
            Node& node = c->node;
            bool done = false;
            if (dirty[k].rawKnown && node.leaf() && node.encoded > 0) {
                std::memcpy(buf.data() + o, c->raw.get(), kPageSize);
                done = appendEncoded(node, c->len, c->pad, std::size_t(node.encoded), buf.data() + o);
            } else if (dirty[k].rawKnown && node.leaf() && node.inserted >= 0) {
                // One entry put in among the others: their bytes move, only its own and its
                // successor's are encoded.
                std::memcpy(buf.data() + o, c->raw.get(), kPageSize);
                done = insertEncoded(node, c->len, c->pad, std::size_t(node.inserted), buf.data() + o);
            } else if (dirty[k].rawKnown && !node.leaf() && node.encoded >= 0) {
                // An interior page mostly changes in its last entry (its child's greatest key).
                std::memcpy(buf.data() + o, c->raw.get(), kPageSize);
                done = interiorEncoded(node, c->len, std::size_t(node.encoded), buf.data() + o);
            }
            if (!done) {
                try {
                    encodePage(node, c->len, c->pad, buf.data() + o);
                } catch (const PageError& e) {
                    throw Error(fileName_, std::string("internal error writing the index: ") + e.what());
                }
            }
            node.encoded = int(node.count());
            node.inserted = -1;
            c->dirty = false;
            written.emplace_back(c, o);
        } else {
            putLe32(buf.data() + o, freed_[page]);
        }
        if (buf.size() >= kRunBytes) emit();
    }
    emit();
    // A large flush (a batch) does not leave its megabyte behind in every index.
    if (buf.capacity() > 64 * kPageSize) buf = {};
    flushScratch_ = std::move(scratch);
    freed_.clear();
    for (auto& t : tags_)
        if (t->headerDirty_) {
            std::uint8_t b[4];
            putLe32(b, t->root_);
            t->rootRawKnown_ = false;
            write(t->header_, b, 4);
            std::memcpy(t->rootRaw_, b, 4);
            t->rootRawKnown_ = true;
            t->headerDirty_ = false;
        }
    if (access_ != Access::Exclusive) counter_ += flushes;
    writeDirHeader(journalled, flushes);
    // (A first write of a transaction's table may have begun holding the file's bytes.)
    if (sizeKnown && !detail::isHeld(fd_)) noteDiskSize(std::max(sizeBefore, writtenEnd));
}

void CdxIndex::writeDirHeader(bool journalled, std::uint32_t flushes) {
    std::uint8_t b[12];
    putLe32(b, dir_->root_);
    putLe32(b + 4, freeHead_);
    putLe32(b + 8, counter_);
    headRawKnown_ = false;
    if (journal_ && !aside_ && !journalled) journal_->save(detail::JournalFile::Index, fd_, 0, sizeof b);
    writeBytes(0, b, sizeof b);
    noteHeadRaw(b);
    if (guard_ && access_ != Access::Exclusive) {
        const std::uint64_t before = guard_->indexFlushes.fetch_add(flushes);
        if (before == trustFlushes_) trustFlushes_ = before + flushes;
    }
    dir_->headerDirty_ = false;
    dirHeaderDirty_ = false;
}

void CdxIndex::fillHeader(const CdxTag& t, std::uint8_t* h) const {
    std::memset(h, 0, kHeaderSize);
    putLe32(h, t.root_);
    putLe32(h + 4, kNone);
    putLe16(h + 12, std::uint16_t(t.len_));
    h[14] = t.options_;
    h[15] = 0x01;
    putLe16(h + 502, t.descending_ ? 1 : 0);
    if (&t == dir_.get()) return;
    std::size_t keyLen = t.expr_.size() + 1, forLen = t.forExpr_.size() + 1;
    putLe16(h + 504, std::uint16_t(keyLen));
    putLe16(h + 506, std::uint16_t(forLen));
    putLe16(h + 508, 0);
    putLe16(h + 510, std::uint16_t(keyLen));
    std::memcpy(h + 512, t.expr_.data(), t.expr_.size());
    std::memcpy(h + 512 + keyLen, t.forExpr_.data(), t.forExpr_.size());
}

void CdxIndex::checkSpec(const TagSpec& s) const {
    if (s.name.empty() || s.name.size() > 10) throw Error(fileName_, "bad tag name \"" + s.name + "\"");
    for (char c : s.name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            throw Error(fileName_, "bad tag name \"" + s.name + "\"");
    if (s.expression.empty()) throw Error(fileName_, "tag " + s.name + " has no key expression");
    if (s.keyLength < 1 || s.keyLength > kMaxKeyLength)
        throw Error(fileName_, "the key of tag " + upperAscii(s.name) + " is " + std::to_string(s.keyLength) +
                                   " bytes long; at most 240 are allowed");
    if (s.expression.size() + s.forExpression.size() + 2 > 512)
        throw Error(fileName_, "the expressions of tag " + upperAscii(s.name) + " are too long");
}

std::vector<CdxTag*> CdxIndex::tags() {
    Scope scope(*this, false);
    std::vector<CdxTag*> r;
    for (auto& t : tags_) r.push_back(t.get());
    return r;
}

CdxTag* CdxIndex::findTag(std::string_view name) {
    Scope scope(*this, false);
    std::string n = upperAscii(name);
    for (auto& t : tags_)
        if (t->name_ == n) return t.get();
    return nullptr;
}

CdxTag& CdxIndex::addTag(const TagSpec& spec) {
    KeyList none(spec.keyLength, padFor(spec.type));
    return buildTag(spec, none);
}

CdxTag& CdxIndex::buildTag(const TagSpec& spec, KeyList& keys) {
    checkSpec(spec);
    if (keys.keyLength() != spec.keyLength) throw Error(fileName_, "key list does not match tag " + spec.name);
    Scope scope(*this, true);
    std::string name = upperAscii(spec.name);
    for (auto& t : tags_)
        if (t->name_ == name) throw Error(fileName_, "tag " + name + " already exists");
    std::unique_ptr<CdxTag> t(new CdxTag(this));
    t->name_ = name;
    t->expr_ = spec.expression;
    t->forExpr_ = spec.forExpression;
    t->len_ = spec.keyLength;
    t->type_ = spec.type;
    t->pad_ = padFor(spec.type);
    t->descending_ = spec.descending;
    t->unique_ = spec.unique;
    t->options_ = std::uint8_t(kTagOptions | (spec.unique ? 0x01 : 0) | (spec.forExpression.empty() ? 0 : 0x08));
    // A new tag's header goes after every page there is: readers take creation order from it.
    t->header_ = std::uint32_t(fileEnd_);
    std::uint32_t end;
    t->root_ = writeTree(t->header_ + kHeaderSize, keys, t->len_, t->pad_, &end, &t->height_);
    fileEnd_ = end;
    std::uint8_t h[kHeaderSize];
    fillHeader(*t, h);
    writeAt(t->header_, h, kHeaderSize);
    std::memcpy(t->rootRaw_, h, 4);
    t->rootRawKnown_ = true;
    dir_->insertEntry(dirKey(name), t->header_);
    CdxTag& ref = *t;
    tags_.push_back(std::move(t));
    ++generation_;
    return ref;
}

void CdxIndex::deleteTag(std::string_view name) {
    Scope scope(*this, true);
    std::string n = upperAscii(name);
    auto it = std::find_if(tags_.begin(), tags_.end(), [&](const auto& t) { return t->name_ == n; });
    if (it == tags_.end()) throw Error(fileName_, "no tag " + n);
    CdxTag& t = **it;
    std::vector<std::uint32_t> pages;
    t.collectPages(t.root_, 0, pages);
    std::sort(pages.begin(), pages.end());
    if (std::adjacent_find(pages.begin(), pages.end()) != pages.end()) damaged("page used twice in tag " + n);
    for (std::uint32_t p : pages) freePage(p);
    freePage(t.header_);
    freePage(t.header_ + kPageSize);
    dir_->remove(dirKey(n), t.header_);
    t.alive_ = false;
    retired_.push_back(std::move(*it));
    tags_.erase(it);
    ++generation_;
}

std::uint32_t CdxIndex::writeTree(std::uint32_t start, KeyList& keys, int len, std::uint8_t pad, std::uint32_t* end,
                                  int* height) {
    *height = 0;
    keys.sort();
    PageSink sink([this](std::uint64_t at, const void* b, std::size_t n) { writeAt(at, b, n); }, start);
    const std::size_t n = keys.size();
    const std::size_t L = std::size_t(len);
    std::uint64_t off = start;
    auto check = [&]() {
        if (off + kPageSize > 0xFFFFFE00u) throw Error(fileName_, "the index file is full");
    };
    if (n == 0) {
        Node e;
        e.attr = kRoot | kLeaf;
        check();
        sink.put(e, len, pad);
        sink.flush();
        *end = std::uint32_t(off + kPageSize);
        return start;
    }
    struct Refs {
        std::vector<std::uint8_t> keys;
        std::vector<std::uint32_t> recnos, pages;
    } refs;
    LeafPacker packer(len, pad);
    Node node;
    std::size_t i = 0;
    while (i < n) {
        packer.reset();
        std::size_t from = i;
        while (i < n && packer.add(keys.key(i), keys.recno(i))) ++i;
        node.attr = std::uint16_t(kLeaf | (from == 0 && i == n ? kRoot : 0));
        node.left = from == 0 ? kNone : std::uint32_t(off - kPageSize);
        node.right = i < n ? std::uint32_t(off + kPageSize) : kNone;
        node.keys.resize((i - from) * L);
        node.recnos.resize(i - from);
        node.children.clear();
        for (std::size_t j = from; j < i; ++j) {
            std::memcpy(node.keys.data() + (j - from) * L, keys.key(j), L);
            node.recnos[j - from] = keys.recno(j);
        }
        check();
        sink.put(node, len, pad);
        refs.keys.insert(refs.keys.end(), keys.key(i - 1), keys.key(i - 1) + L);
        refs.recnos.push_back(keys.recno(i - 1));
        refs.pages.push_back(std::uint32_t(off));
        off += kPageSize;
    }
    const std::size_t cap = std::size_t(interiorCapacity(len));
    while (refs.pages.size() > 1) {
        const std::size_t m = refs.pages.size();
        const std::size_t k = (m + cap - 1) / cap;
        Refs up;
        for (std::size_t g = 0; g < k; ++g) {
            std::size_t from = g * m / k, to = (g + 1) * m / k;
            node.attr = k == 1 ? kRoot : 0;
            node.left = g == 0 ? kNone : std::uint32_t(off - kPageSize);
            node.right = g + 1 < k ? std::uint32_t(off + kPageSize) : kNone;
            node.keys.assign(refs.keys.begin() + std::ptrdiff_t(from * L), refs.keys.begin() + std::ptrdiff_t(to * L));
            node.recnos.assign(refs.recnos.begin() + std::ptrdiff_t(from), refs.recnos.begin() + std::ptrdiff_t(to));
            node.children.assign(refs.pages.begin() + std::ptrdiff_t(from), refs.pages.begin() + std::ptrdiff_t(to));
            check();
            sink.put(node, len, pad);
            up.keys.insert(up.keys.end(), refs.keys.begin() + std::ptrdiff_t((to - 1) * L),
                           refs.keys.begin() + std::ptrdiff_t(to * L));
            up.recnos.push_back(refs.recnos[to - 1]);
            up.pages.push_back(std::uint32_t(off));
            off += kPageSize;
        }
        refs = std::move(up);
        ++*height;
    }
    sink.flush();
    *end = std::uint32_t(off);
    return refs.pages.front();
}

void CdxIndex::rebuild(std::vector<KeyList>& keys) {
    rebuildInto(keys, nullptr);
    cutShort_.clear();
}

std::unique_ptr<detail::ReplacementFile> CdxIndex::rebuildAside(std::vector<KeyList>& keys) {
    if (access_ != Access::Exclusive) throw Error(fileName_, "rebuilding the index beside itself needs it open exclusively");
    std::unique_ptr<detail::ReplacementFile> out;
    rebuildInto(keys, &out);
    return out;
}

void CdxIndex::adopt(int fd) {
    if (fd < 0) return;
    forgetRaw();
    cutShort_.clear();
    endLease();
    locked_ = false;
    if (fd_ >= 0) xbase::detail::closeDescriptor(fd_);
    fd_ = fd;
    dropCache();
    freed_.clear();
}

void CdxIndex::forget() {
    // Read anew under a lock of its own: a rollback wrote the file without the index lock.
    if (leased_ && depth_ == 0) {
        endLease();
        unlock();
    }
    dropCache();
    freed_.clear();
    dirty_.clear();
    loaded_ = false;
    forgetRaw();
    for (auto& t : tags_) t->headerDirty_ = false;
    dir_->headerDirty_ = false;
    dirHeaderDirty_ = false;
}

void CdxIndex::rebuildInto(std::vector<KeyList>& keys, std::unique_ptr<detail::ReplacementFile>* deferred) {
    Scope scope(*this, true);
    if (keys.size() != tags_.size()) throw Error(fileName_, "rebuild needs the keys of every tag");
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i].keyLength() != tags_[i]->len_)
            throw Error(fileName_, "key list does not match tag " + tags_[i]->name_);
    dropCache();
    freed_.clear();
    // Room for the directory, counted with the widest header offsets it could hold.
    std::uint32_t dirPages;
    {
        KeyList probe(kDirKeyLength, ' ');
        for (auto& t : tags_) probe.add(dirKey(t->name_), 0xFFFFFFFFu);
        probe.sort();
        LeafPacker packer(kDirKeyLength, ' ');
        std::uint32_t leaves = 1;
        for (std::size_t i = 0; i < probe.size(); ++i)
            if (!packer.add(probe.key(i), probe.recno(i))) {
                ++leaves;
                packer.reset();
                packer.add(probe.key(i), probe.recno(i));
            }
        dirPages = leaves;
        const std::uint32_t cap = std::uint32_t(interiorCapacity(kDirKeyLength));
        for (std::uint32_t m = leaves; m > 1;) {
            m = (m + cap - 1) / cap;
            dirPages += m;
        }
    }
    // A file this index has to itself is rebuilt beside itself and renamed into place, so a
    // program killed in the middle leaves the old index whole: a pack or reindex killed there
    // finds an index it can open and rebuild. A shared file is rewritten where the other cursors
    // have it open.
    std::unique_ptr<detail::ReplacementFile> out;
    const int oldFd = fd_;
    struct stat st {};
    if (access_ == Access::Exclusive && ::fstat(fd_, &st) == 0 && (st.st_size > 0 || deferred)) {
        detail::ReplacementFile::removeLeftovers(path_);
        out = std::make_unique<detail::ReplacementFile>(path_, fd_, fileName_);
        fd_ = out->fd();
        aside_ = true;
    } else {
        // Rewritten where other cursors have it open: the whole file goes to the journal first.
        std::uint64_t size = 0;
        if (journal_ && detail::fileSize(fd_, size)) journal_->save(detail::JournalFile::Index, fd_, 0, size);
        if (!detail::heldTruncate(fd_, 0) && ::ftruncate(fd_, 0) != 0)
            throw Error(fileName_, std::string("cannot write the index file: ") + std::strerror(errno));
    }
    std::uint32_t pos = kHeaderSize + dirPages * kPageSize;
    try {
        for (std::size_t i = 0; i < tags_.size(); ++i) {
            CdxTag& t = *tags_[i];
            t.header_ = pos;
            std::uint32_t end;
            t.root_ = writeTree(pos + kHeaderSize, keys[i], t.len_, t.pad_, &end, &t.height_);
            std::uint8_t h[kHeaderSize];
            fillHeader(t, h);
            writeAt(t.header_, h, kHeaderSize);
            std::memcpy(t.rootRaw_, h, 4);
            t.rootRawKnown_ = true;
            t.headerDirty_ = false;
            pos = end;
        }
        KeyList dirKeys(kDirKeyLength, ' ');
        for (auto& t : tags_) dirKeys.add(dirKey(t->name_), t->header_);
        std::uint32_t dirEnd;
        dir_->len_ = kDirKeyLength;
        dir_->root_ = writeTree(kHeaderSize, dirKeys, kDirKeyLength, ' ', &dirEnd, &dir_->height_);
        // Directory pages left over from the estimate start the free list.
        freeHead_ = kNone;
        std::uint32_t reservedEnd = kHeaderSize + dirPages * kPageSize;
        for (std::uint32_t p = reservedEnd; p > dirEnd;) {
            p -= kPageSize;
            std::uint8_t b[kPageSize] = {};
            putLe32(b, freeHead_);
            writeAt(p, b, kPageSize);
            freeHead_ = p;
        }
        if (access_ != Access::Exclusive) ++counter_;
        std::uint8_t h[kHeaderSize];
        fillHeader(*dir_, h);
        putLe32(h + 4, freeHead_);
        putLe32(h + 8, counter_);
        writeAt(0, h, kHeaderSize);
        noteHeadRaw(h);
        aside_ = false;
        if (out && deferred) {
            fd_ = oldFd;  // until adopt(): the new file is not in place yet
            *deferred = std::move(out);
        } else if (out) {
            fd_ = out->commit();
            xbase::detail::closeDescriptor(oldFd);
        }
    } catch (...) {
        aside_ = false;
        forgetRaw();
        fd_ = oldFd;  // the file as it was; the failed scope reads it anew
        throw;
    }
    dir_->headerDirty_ = false;
    dirHeaderDirty_ = false;
    fileEnd_ = pos;
    loaded_ = true;
    ++generation_;
}

std::uint64_t CdxIndex::verify() {
    Scope scope(*this, false);
    if (!cutShort_.empty()) damaged(cutShort_);
    std::set<std::uint32_t> seen;
    std::uint64_t total = 0;
    auto walk = [&](CdxTag& t) -> std::uint64_t {
        std::vector<std::vector<std::uint32_t>> levels;   // pages per depth, left to right
        std::uint64_t count = 0;
        std::string prevKey;
        std::uint32_t prevRec = 0;
        bool havePrev = false;
        int leafDepth = -1;
        std::function<void(std::uint32_t, int, const std::uint8_t*, std::uint32_t)> visit =
            [&](std::uint32_t page, int depth, const std::uint8_t* maxKey, std::uint32_t maxRec) {
                if (depth > kMaxDepth) damaged("tree too deep in tag " + t.name_);
                if (!seen.insert(page).second) damaged("page used twice in tag " + t.name_);
                if (int(levels.size()) <= depth) levels.resize(std::size_t(depth) + 1);
                levels[std::size_t(depth)].push_back(page);
                Node n = t.node(page);   // a copy: the walk reads many pages
                if (n.root() != (depth == 0)) damaged("bad root mark in tag " + t.name_);
                if (n.count() == 0 && depth > 0) damaged("empty page in tag " + t.name_);
                if (maxKey && n.count() > 0 &&
                    compareEntry(keyAt(n, n.count() - 1, t.len_), n.recnos.back(), maxKey, maxRec, t.len_) != 0)
                    damaged("parent key differs from its page in tag " + t.name_);
                if (n.leaf()) {
                    if (leafDepth < 0) leafDepth = depth;
                    if (leafDepth != depth) damaged("uneven tree in tag " + t.name_);
                    for (std::size_t i = 0; i < n.count(); ++i) {
                        const std::uint8_t* k = keyAt(n, i, t.len_);
                        if (havePrev && compareEntry(reinterpret_cast<const std::uint8_t*>(prevKey.data()), prevRec, k,
                                                     n.recnos[i], t.len_) >= 0)
                            damaged("keys out of order in tag " + t.name_);
                        prevKey.assign(reinterpret_cast<const char*>(k), std::size_t(t.len_));
                        prevRec = n.recnos[i];
                        havePrev = true;
                        ++count;
                    }
                    return;
                }
                if (n.count() == 0) damaged("empty interior page in tag " + t.name_);
                for (std::size_t i = 0; i < n.count(); ++i)
                    visit(n.children[i], depth + 1, keyAt(n, i, t.len_), n.recnos[i]);
            };
        visit(t.root_, 0, nullptr, 0);
        for (auto& lv : levels)
            for (std::size_t i = 0; i < lv.size(); ++i) {
                Node& n = t.node(lv[i]);
                if (n.left != (i == 0 ? kNone : lv[i - 1]) || n.right != (i + 1 == lv.size() ? kNone : lv[i + 1]))
                    damaged("bad sibling links in tag " + t.name_);
            }
        return count;
    };
    walk(*dir_);
    for (auto& t : tags_) {
        if (!seen.insert(t->header_).second || !seen.insert(t->header_ + kPageSize).second)
            damaged("tag header overlaps a page");
        total += walk(*t);
    }
    std::uint32_t f = freeHead_;
    for (std::size_t guard = 0; f != kNone; ++guard) {
        if (guard > fileEnd_ / kPageSize || !validPage(f, fileEnd_)) damaged("bad free list");
        if (!seen.insert(f).second) damaged("free page in use");
        auto it = freed_.find(f);
        if (it != freed_.end()) {
            f = it->second;
        } else {
            std::uint8_t b[4];
            readAt(f, b, 4);
            f = getLe32(b);
        }
        if (f == 0) f = kNone;
    }
    return total;
}

} // namespace xbase
