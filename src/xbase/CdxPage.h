#pragma once
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// The 512-byte node pages of a compound index: interior pages of full keys with child pointers,
// and compact leaf pages whose keys share leading bytes with their neighbour and drop trailing
// pad bytes. This layer knows bytes only; what a key means is the file layer's business.
namespace xbase::cdx {

inline constexpr std::uint32_t kPageSize = 512;
inline constexpr std::uint32_t kNone = 0xFFFFFFFFu;
inline constexpr int kMaxKeyLength = 240;
inline constexpr int kLeafSpace = 488;       // a leaf page less its 24-byte header
inline constexpr int kInteriorSpace = 500;   // an interior page less its 12-byte header

enum NodeAttr : std::uint16_t { kRoot = 1, kLeaf = 2 };

// A page that cannot be decoded; the file layer turns it into an xbase::Error naming the file.
struct PageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One page decoded: keys padded to the full key length, laid end to end.
struct Node {
    std::uint16_t attr = 0;
    std::uint32_t left = kNone;
    std::uint32_t right = kNone;
    std::vector<std::uint8_t> keys;
    std::vector<std::uint32_t> recnos;
    std::vector<std::uint32_t> children;   // interior pages only, parallel to recnos
    // A leaf's key bytes as stored (after shared and trailing bytes are dropped) and its greatest
    // record number, kept by the inserts so that each measures only its neighbours; storedBytes
    // < 0: not known (every other change of the entries sets it so).
    int storedBytes = -1;
    std::uint32_t maxRecno = 0;
    // The entries that the bytes last written for the page hold unchanged, in their places; < 0:
    // none known. A leaf's other entries were added after them since (every change of a leaf but
    // an append sets it < 0); an interior page's may have changed in any way.
    int encoded = -1;
    // A leaf's one entry put in among the others since its bytes were last written, which hold
    // the others unchanged (the usual insert of a key that does not sort last); < 0: none known
    // (any other change sets it so).
    int inserted = -1;

    bool leaf() const { return (attr & kLeaf) != 0; }
    bool root() const { return (attr & kRoot) != 0; }
    std::size_t count() const { return recnos.size(); }
};

// The bit fields of a leaf entry for a key length and the greatest record number of the page.
struct LeafLayout {
    int bytes = 3;      // bytes per entry
    int recBits = 16;
    int dupBits = 4;
    int trailBits = 4;
};
LeafLayout leafLayout(int keyLength, std::uint32_t maxRecno);

// Entries an interior page holds.
inline int interiorCapacity(int keyLength) { return kInteriorSpace / (keyLength + 8); }

// Trailing pad bytes of a key.
int trailCount(const std::uint8_t* key, int keyLength, std::uint8_t pad);
// Leading bytes a key shares with the previous key of its page, capped so that the shared part
// never reaches into either key's trailing pad (strict readers rebuild that pad themselves).
int dupCount(const std::uint8_t* prev, int prevTrail, const std::uint8_t* key, int trail, int keyLength);

// Bytes of the leaf space that n consecutive entries need when they make one page.
int leafNeed(const std::uint8_t* keys, const std::uint32_t* recnos, std::size_t n, int keyLength,
             std::uint8_t pad);
// The stored key bytes of n consecutive entries and their greatest record number (leafNeed's
// parts).
int leafStored(const std::uint8_t* keys, const std::uint32_t* recnos, std::size_t n, int keyLength,
               std::uint8_t pad, std::uint32_t* maxRecno);

// Adds entries one at a time to a would-be leaf page and tells whether the next one still fits.
class LeafPacker {
public:
    LeafPacker(int keyLength, std::uint8_t pad) : len_(keyLength), pad_(pad) {}
    void reset();
    // Counts the entry in and returns true when the page can take it; false leaves the packer as it was.
    bool add(const std::uint8_t* key, std::uint32_t recno);
    std::size_t count() const { return count_; }
    int need() const;

private:
    int len_;
    std::uint8_t pad_;
    std::size_t count_ = 0;
    int stored_ = 0;
    std::uint32_t maxRec_ = 0;
    const std::uint8_t* prev_ = nullptr;
    int prevTrail_ = 0;
};

// Decodes a page; raises PageError for anything a sound page cannot hold.
void decodePage(const std::uint8_t* page, int keyLength, std::uint8_t pad, Node& out);
// Encodes a node that fits (leafNeed() <= kLeafSpace, or count <= interiorCapacity()).
void encodePage(const Node& node, int keyLength, std::uint8_t pad, std::uint8_t* page);
// Given in page what encodePage wrote for the node's first `encoded` entries (the same keys and
// record numbers), adds the entries after them and takes the node's attributes and neighbours,
// giving the bytes encodePage would give for the whole node. False (page unusable) when it
// cannot: the entries' layout changed, or they do not fit.
bool appendEncoded(const Node& node, int keyLength, std::uint8_t pad, std::size_t encoded, std::uint8_t* page);
// Given in page what encodePage wrote for the node without its entry `inserted` (every other
// entry the same, in order), puts that entry in among them and takes the node's attributes and
// neighbours, giving the bytes encodePage would give for the whole node. False (page unusable)
// when it cannot: the entries' layout changed, or they do not fit.
bool insertEncoded(const Node& node, int keyLength, std::uint8_t pad, std::size_t inserted, std::uint8_t* page);
// Given in page what encodePage wrote for an interior node whose first `kept` entries (keys,
// record numbers and children) the node still holds, gives the bytes encodePage would give for
// the node. False (page unusable) when it cannot: not an interior page, or too many entries.
bool interiorEncoded(const Node& node, int keyLength, std::size_t kept, std::uint8_t* page);

// Little- and big-endian integers of the file.
inline std::uint32_t getLe32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
inline std::uint16_t getLe16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }
inline std::uint32_t getBe32(const std::uint8_t* p) {
    return std::uint32_t(p[3]) | std::uint32_t(p[2]) << 8 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[0]) << 24;
}
inline void putLe32(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v); p[1] = std::uint8_t(v >> 8); p[2] = std::uint8_t(v >> 16); p[3] = std::uint8_t(v >> 24);
}
inline void putLe16(std::uint8_t* p, std::uint16_t v) { p[0] = std::uint8_t(v); p[1] = std::uint8_t(v >> 8); }
inline void putBe32(std::uint8_t* p, std::uint32_t v) {
    p[3] = std::uint8_t(v); p[2] = std::uint8_t(v >> 8); p[1] = std::uint8_t(v >> 16); p[0] = std::uint8_t(v >> 24);
}

} // namespace xbase::cdx
