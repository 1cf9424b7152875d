#include "xbase/CdxPage.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace xbase::cdx {

namespace {

int bitLength(int v) {
    int b = 0;
    while (v > 0) {
        ++b;
        v >>= 1;
    }
    return b;
}

// Compares two entries of key length len: key bytes first, then record number.
int compareEntry(const std::uint8_t* a, std::uint32_t ra, const std::uint8_t* b, std::uint32_t rb, int len) {
    int c = std::memcmp(a, b, std::size_t(len));
    if (c != 0) return c;
    return ra < rb ? -1 : ra > rb ? 1 : 0;
}

} // namespace

LeafLayout leafLayout(int keyLength, std::uint32_t maxRecno) {
    LeafLayout l;
    int b = bitLength(keyLength);
    l.dupBits = b;
    l.trailBits = b;
    l.bytes = b <= 8 ? 3 : b <= 12 ? 4 : 5;
    l.recBits = 8 * l.bytes - 2 * b;
    while (l.recBits < 32 && std::uint64_t(maxRecno) > ((std::uint64_t(1) << l.recBits) - 1)) {
        l.bytes += 1;
        l.recBits += 8;
    }
    return l;
}

// Both compare eight bytes at a time and find the first differing byte of a word from its bit
// count: every insert and every page written measures its keys with them, and keys are mostly
// padding and shared leading bytes. Words are read little-endian (the lowest address is the
// lowest byte).
namespace {
inline std::uint64_t loadLe64(const std::uint8_t* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    return w;
}
} // namespace

int trailCount(const std::uint8_t* key, int keyLength, std::uint8_t pad) {
    const std::uint64_t pads = 0x0101010101010101ull * pad;
    int t = 0;
    while (keyLength - t >= 8) {
        const std::uint64_t x = loadLe64(key + keyLength - t - 8) ^ pads;
        if (x != 0) return t + __builtin_clzll(x) / 8;
        t += 8;
    }
    const int rest = keyLength - t;
    if (rest == 0) return t;
    if (keyLength >= 8) {
        // The first eight bytes hold the rest: its last byte moved to the top of the word.
        const std::uint64_t x = (loadLe64(key) ^ pads) << (8 * (8 - rest));
        return x == 0 ? keyLength : t + __builtin_clzll(x) / 8;
    }
    while (t < keyLength && key[keyLength - 1 - t] == pad) ++t;
    return t;
}

int dupCount(const std::uint8_t* prev, int prevTrail, const std::uint8_t* key, int trail, int keyLength) {
    const int cap = keyLength - std::max(trail, prevTrail);
    int d = 0;
    while (d + 8 <= keyLength) {
        const std::uint64_t x = loadLe64(prev + d) ^ loadLe64(key + d);
        const int same = x == 0 ? 8 : __builtin_ctzll(x) / 8;
        if (d + same >= cap) return cap > d ? cap : d;
        if (same < 8) return d + same;
        d += 8;
    }
    while (d < cap && prev[d] == key[d]) ++d;
    return d;
}

int leafStored(const std::uint8_t* keys, const std::uint32_t* recnos, std::size_t n, int keyLength, std::uint8_t pad,
               std::uint32_t* maxRecno) {
    std::uint32_t maxRec = 0;
    int stored = 0;
    int prevTrail = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* k = keys + i * std::size_t(keyLength);
        int trail = trailCount(k, keyLength, pad);
        int dup = i == 0 ? 0 : dupCount(k - keyLength, prevTrail, k, trail, keyLength);
        stored += keyLength - dup - trail;
        prevTrail = trail;
        maxRec = std::max(maxRec, recnos[i]);
    }
    *maxRecno = maxRec;
    return stored;
}

int leafNeed(const std::uint8_t* keys, const std::uint32_t* recnos, std::size_t n, int keyLength, std::uint8_t pad) {
    if (n == 0) return 0;
    std::uint32_t maxRec = 0;
    const int stored = leafStored(keys, recnos, n, keyLength, pad, &maxRec);
    return int(n) * leafLayout(keyLength, maxRec).bytes + stored;
}

void LeafPacker::reset() {
    count_ = 0;
    stored_ = 0;
    maxRec_ = 0;
    prev_ = nullptr;
    prevTrail_ = 0;
}

int LeafPacker::need() const {
    return count_ == 0 ? 0 : int(count_) * leafLayout(len_, maxRec_).bytes + stored_;
}

bool LeafPacker::add(const std::uint8_t* key, std::uint32_t recno) {
    int trail = trailCount(key, len_, pad_);
    int dup = prev_ ? dupCount(prev_, prevTrail_, key, trail, len_) : 0;
    int stored = stored_ + len_ - dup - trail;
    std::uint32_t maxRec = std::max(maxRec_, recno);
    if (int(count_ + 1) * leafLayout(len_, maxRec).bytes + stored > kLeafSpace) return false;
    ++count_;
    stored_ = stored;
    maxRec_ = maxRec;
    prev_ = key;
    prevTrail_ = trail;
    return true;
}

void decodePage(const std::uint8_t* page, int keyLength, std::uint8_t pad, Node& out) {
    if (keyLength < 1 || keyLength > kMaxKeyLength) throw PageError("bad key length");
    const std::size_t L = std::size_t(keyLength);
    out.attr = getLe16(page);
    if (out.attr > 3) throw PageError("bad node attributes");
    std::size_t n = getLe16(page + 2);
    // Offset 0 is the file header, so some writers use it for "no neighbour".
    out.left = getLe32(page + 4);
    out.right = getLe32(page + 8);
    if (out.left == 0) out.left = kNone;
    if (out.right == 0) out.right = kNone;
    out.storedBytes = -1;
    out.encoded = -1;
    out.inserted = -1;
    out.keys.resize(n * L);
    out.recnos.resize(n);
    out.children.clear();

    if (out.leaf()) {
        if (n == 0) return;
        std::uint32_t recMask = getLe32(page + 14);
        std::uint32_t dupMask = page[18];
        std::uint32_t trailMask = page[19];
        int recBits = page[20];
        int dupBits = page[21];
        int trailBits = page[22];
        int bytes = page[23];
        if (bytes < 1 || bytes > 8 || recBits + dupBits + trailBits > 8 * bytes || dupBits > 16 || trailBits > 16)
            throw PageError("bad leaf layout");
        if (n * std::size_t(bytes) > std::size_t(kLeafSpace)) throw PageError("too many leaf entries");
        std::size_t low = 24 + n * std::size_t(bytes);   // key bytes may not reach below this
        std::size_t top = kPageSize;
        std::uint8_t* k = out.keys.data();
        for (std::size_t i = 0; i < n; ++i, k += L) {
            std::uint64_t item = 0;
            const std::uint8_t* e = page + 24 + i * std::size_t(bytes);
            for (int b = bytes - 1; b >= 0; --b) item = item << 8 | e[b];
            std::uint32_t rec = std::uint32_t(item) & recMask;
            std::size_t dup = std::size_t(item >> recBits) & dupMask;
            std::size_t trail = std::size_t(item >> (recBits + dupBits)) & trailMask;
            if (dup + trail > L || (i == 0 && dup != 0)) throw PageError("bad leaf entry");
            std::size_t len = L - dup - trail;
            if (top < low + len) throw PageError("leaf keys overlap their entries");
            top -= len;
            if (dup) std::memcpy(k, k - L, dup);
            std::memcpy(k + dup, page + top, len);
            std::memset(k + dup + len, pad, trail);
            out.recnos[i] = rec;
            if (i > 0 && compareEntry(k - L, out.recnos[i - 1], k, rec, keyLength) >= 0)
                throw PageError("leaf keys out of order");
        }
        return;
    }

    if (n * (L + 8) > std::size_t(kInteriorSpace)) throw PageError("too many interior entries");
    out.children.resize(n);
    const std::uint8_t* e = page + 12;
    for (std::size_t i = 0; i < n; ++i, e += L + 8) {
        std::uint8_t* k = out.keys.data() + i * L;
        std::memcpy(k, e, L);
        // Some writers pad the keys of interior pages with NULs where the leaves have blanks.
        if (pad != 0)
            for (std::size_t b = L; b-- > 0 && k[b] == 0;) k[b] = pad;
        out.recnos[i] = getBe32(e + L);
        out.children[i] = getBe32(e + L + 4);
        if (i > 0 && compareEntry(out.keys.data() + (i - 1) * L, out.recnos[i - 1], out.keys.data() + i * L,
                                  out.recnos[i], keyLength) >= 0)
            throw PageError("interior keys out of order");
    }
}

namespace {
// The head every page begins with: its attributes, its entry count and its neighbours.
void putNodeHead(std::uint8_t* page, const Node& node, std::size_t n) {
    putLe16(page, node.attr);
    putLe16(page + 2, std::uint16_t(n));
    putLe32(page + 4, node.left);
    putLe32(page + 8, node.right);
}

// A leaf entry: its record number and its shared and trailing byte counts, packed as the layout says.
std::uint64_t leafItem(const LeafLayout& lay, std::uint32_t recno, int dup, int trail) {
    return std::uint64_t(recno) | std::uint64_t(dup) << lay.recBits | std::uint64_t(trail) << (lay.recBits + lay.dupBits);
}

void putLeafItem(std::uint8_t* e, std::uint64_t item, std::size_t bytes) {
    for (std::size_t b = 0; b < bytes; ++b) e[b] = std::uint8_t(item >> (8 * b));
}
} // namespace

void encodePage(const Node& node, int keyLength, std::uint8_t pad, std::uint8_t* page) {
    const std::size_t L = std::size_t(keyLength);
    const std::size_t n = node.count();
    std::memset(page, 0, kPageSize);
    putNodeHead(page, node, n);
    if (!node.leaf()) {
        if (n > std::size_t(interiorCapacity(keyLength))) throw PageError("interior page overflow");
        std::uint8_t* e = page + 12;
        for (std::size_t i = 0; i < n; ++i, e += L + 8) {
            std::memcpy(e, node.keys.data() + i * L, L);
            putBe32(e + L, node.recnos[i]);
            putBe32(e + L + 4, node.children[i]);
        }
        return;
    }
    std::uint32_t maxRec = 0;
    for (std::uint32_t r : node.recnos) maxRec = std::max(maxRec, r);
    LeafLayout lay = leafLayout(keyLength, maxRec);
    std::uint32_t recMask = lay.recBits >= 32 ? 0xFFFFFFFFu : (std::uint32_t(1) << lay.recBits) - 1;
    putLe32(page + 14, recMask);
    page[18] = std::uint8_t((1u << lay.dupBits) - 1);
    page[19] = std::uint8_t((1u << lay.trailBits) - 1);
    page[20] = std::uint8_t(lay.recBits);
    page[21] = std::uint8_t(lay.dupBits);
    page[22] = std::uint8_t(lay.trailBits);
    page[23] = std::uint8_t(lay.bytes);
    std::size_t top = kPageSize;
    const std::size_t bytes = std::size_t(lay.bytes);
    const std::size_t low = 24 + n * bytes;
    if (low > kPageSize) throw PageError("leaf page overflow");
    int prevTrail = 0;
    const std::uint8_t* k = node.keys.data();
    std::uint8_t* e = page + 24;
    for (std::size_t i = 0; i < n; ++i, k += L, e += bytes) {
        int trail = trailCount(k, keyLength, pad);
        int dup = i == 0 ? 0 : dupCount(k - L, prevTrail, k, trail, keyLength);
        std::size_t len = L - std::size_t(dup) - std::size_t(trail);
        if (top < low + len) throw PageError("leaf page overflow");
        top -= len;
        std::memcpy(page + top, k + dup, len);
        std::uint64_t item = leafItem(lay, node.recnos[i], dup, trail);
        if (e + 8 <= page + low) {
            // A whole word: what it writes beyond this entry belongs to the entries after it,
            // written next.
            if constexpr (std::endian::native == std::endian::big) item = __builtin_bswap64(item);
            std::memcpy(e, &item, 8);
        } else {
            putLeafItem(e, item, bytes);
        }
        prevTrail = trail;
    }
    putLe16(page + 12, std::uint16_t(top - low));
}

namespace {
// The greatest record number of a leaf: kept by the inserts wherever its stored size is known.
std::uint32_t greatestRecno(const Node& node) {
    if (node.storedBytes >= 0) return node.maxRecno;
    std::uint32_t maxRec = 0;
    for (std::uint32_t r : node.recnos) maxRec = std::max(maxRec, r);
    return maxRec;
}
} // namespace

bool appendEncoded(const Node& node, int keyLength, std::uint8_t pad, std::size_t encoded, std::uint8_t* page) {
    const std::size_t L = std::size_t(keyLength);
    const std::size_t n = node.count();
    if (!node.leaf() || encoded == 0 || encoded > n || getLe16(page + 2) != encoded) return false;
    const std::uint32_t maxRec = greatestRecno(node);
    const LeafLayout lay = leafLayout(keyLength, maxRec);
    if (page[20] != lay.recBits || page[21] != lay.dupBits || page[22] != lay.trailBits || page[23] != lay.bytes)
        return false;
    const std::size_t bytes = std::size_t(lay.bytes);
    std::size_t top = 24 + encoded * bytes + getLe16(page + 12);
    const std::size_t low = 24 + n * bytes;
    if (top > kPageSize || low > top) return false;
    // The new entries take free space (zeros) only: entries above the old ones, keys below.
    int prevTrail = trailCount(node.keys.data() + (encoded - 1) * L, keyLength, pad);
    for (std::size_t i = encoded; i < n; ++i) {
        const std::uint8_t* k = node.keys.data() + i * L;
        const int trail = trailCount(k, keyLength, pad);
        const int dup = dupCount(k - L, prevTrail, k, trail, keyLength);
        const std::size_t len = L - std::size_t(dup) - std::size_t(trail);
        if (top < low + len) return false;
        top -= len;
        std::memcpy(page + top, k + dup, len);
        putLeafItem(page + 24 + i * bytes, leafItem(lay, node.recnos[i], dup, trail), bytes);
        prevTrail = trail;
    }
    putNodeHead(page, node, n);
    putLe16(page + 12, std::uint16_t(top - low));
    return true;
}

bool insertEncoded(const Node& node, int keyLength, std::uint8_t pad, std::size_t at, std::uint8_t* page) {
    const std::size_t L = std::size_t(keyLength);
    const std::size_t n = node.count();
    if (!node.leaf() || at >= n || getLe16(page + 2) != n - 1) return false;
    const std::uint32_t maxRec = greatestRecno(node);
    const LeafLayout lay = leafLayout(keyLength, maxRec);
    if (page[20] != lay.recBits || page[21] != lay.dupBits || page[22] != lay.trailBits || page[23] != lay.bytes)
        return false;
    const std::size_t bytes = std::size_t(lay.bytes);
    const std::size_t oldLow = 24 + (n - 1) * bytes;
    const std::size_t oldTop = oldLow + getLe16(page + 12);
    if (oldTop > kPageSize) return false;
    const std::uint64_t dupMask = page[18], trailMask = page[19];
    // The stored key bytes of a written entry, from its item.
    const std::uint64_t itemMask = bytes >= 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * bytes)) - 1;
    auto storedAt = [&](std::size_t j) {
        const std::uint8_t* e = page + 24 + j * bytes;
        std::uint64_t item = 0;
        if (e + 8 <= page + kPageSize)
            item = loadLe64(e) & itemMask;
        else
            for (std::size_t b = bytes; b-- > 0;) item = item << 8 | e[b];
        const std::size_t dup = std::size_t(item >> lay.recBits & dupMask);
        const std::size_t trail = std::size_t(item >> (lay.recBits + lay.dupBits) & trailMask);
        return dup + trail > L ? std::size_t(-1) : L - dup - trail;
    };
    // Keys lie from the page's end down, in entry order: the new one goes right below those of
    // the entries before it, and the entries after it keep their bytes (moved down) but for the
    // first, which now shares its leading bytes with the new key instead of with the one before.
    // (Summed from the nearer end of the entries: the keys of those after it end at the top.)
    std::size_t above = kPageSize;
    if (at <= (n - 1) / 2) {
        for (std::size_t j = 0; j < at; ++j) {
            const std::size_t len = storedAt(j);
            if (len > above - oldTop) return false;
            above -= len;
        }
    } else {
        above = oldTop;
        for (std::size_t j = at; j + 1 < n; ++j) {
            const std::size_t len = storedAt(j);
            if (len > kPageSize - above) return false;
            above += len;
        }
    }
    const bool hasNext = at + 1 < n;
    const std::size_t oldNextLen = hasNext ? storedAt(at) : 0;
    if (oldNextLen > above - oldTop) return false;
    const std::uint8_t* k = node.keys.data() + at * L;
    const int trail = trailCount(k, keyLength, pad);
    const int dup = at == 0 ? 0 : dupCount(k - L, trailCount(k - L, keyLength, pad), k, trail, keyLength);
    const std::size_t len = L - std::size_t(dup) - std::size_t(trail);
    int nextTrail = 0, nextDup = 0;
    std::size_t nextLen = 0;
    if (hasNext) {
        nextTrail = trailCount(k + L, keyLength, pad);
        nextDup = dupCount(k, trail, k + L, nextTrail, keyLength);
        nextLen = L - std::size_t(nextDup) - std::size_t(nextTrail);
    }
    const std::size_t tailEnd = above - oldNextLen;   // the later entries' bytes: [oldTop, tailEnd)
    const std::size_t newLow = oldLow + bytes;
    if (oldTop + oldNextLen < newLow + len + nextLen) return false;   // does not fit
    const std::size_t newTop = oldTop + oldNextLen - len - nextLen;
    std::memmove(page + newTop, page + oldTop, tailEnd - oldTop);
    std::memcpy(page + above - len, k + dup, len);
    if (hasNext) std::memcpy(page + above - len - nextLen, k + L + std::size_t(nextDup), nextLen);
    std::uint8_t* e = page + 24 + at * bytes;
    std::memmove(e + bytes, e, (n - 1 - at) * bytes);
    putLeafItem(e, leafItem(lay, node.recnos[at], dup, trail), bytes);
    if (hasNext) putLeafItem(e + bytes, leafItem(lay, node.recnos[at + 1], nextDup, nextTrail), bytes);
    // Free space is zeros, as a whole encoding leaves it.
    std::memset(page + newLow, 0, newTop - newLow);
    putNodeHead(page, node, n);
    putLe16(page + 12, std::uint16_t(newTop - newLow));
    return true;
}

bool interiorEncoded(const Node& node, int keyLength, std::size_t kept, std::uint8_t* page) {
    const std::size_t L = std::size_t(keyLength);
    const std::size_t n = node.count(), cap = std::size_t(interiorCapacity(keyLength));
    const std::size_t was = getLe16(page + 2);
    if (node.leaf() || (getLe16(page) & kLeaf) || n > cap || was > cap || kept > n || kept > was) return false;
    std::uint8_t* e = page + 12 + kept * (L + 8);
    for (std::size_t i = kept; i < n; ++i, e += L + 8) {
        std::memcpy(e, node.keys.data() + i * L, L);
        putBe32(e + L, node.recnos[i]);
        putBe32(e + L + 4, node.children[i]);
    }
    // Entries it no longer holds become zeros, as a whole encoding leaves the rest of the page.
    if (was > n) std::memset(page + 12 + n * (L + 8), 0, (was - n) * (L + 8));
    putNodeHead(page, node, n);
    return true;
}

} // namespace xbase::cdx
