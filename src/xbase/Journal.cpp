// The rollback journal of a table; the design is written down in docs/journal.md.
#include "xbase/detail/Journal.h"

#include "xbase/Error.h"
#include "xbase/Lock.h"
#include "xbase/Table.h"
#include "xbase/WriteFault.h"
#include "xbase/detail/TableFile.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace xbase {

Durability& durability() {
    static Durability d;
    return d;
}

} // namespace xbase

namespace xbase::detail {

namespace {
// The write hook of the kill tests (xbase/WriteFault.h).
bool faultArmed = false;
bool faultTorn = false;
long faultAt = 0;
long faultCount = 0;
long flushAt = 0;
long flushCount = 0;
void (*afterFlush)(int) = nullptr;
long commitPointCount = 0;
} // namespace

// The write just counted was a transaction's commit point.
void markCommitPoint() {
    if (faultArmed) commitPointCount = faultCount;
}

// The flush hook of the power-loss tests (xbase/WriteFault.h).
void beforeFlush() {
    if (flushAt > 0 && ++flushCount == flushAt) {
        ::kill(::getpid(), SIGKILL);
        for (;;) ::pause();
    }
    if (flushAt == 0 && afterFlush) ++flushCount;
}
void flushed(int fd) {
    if (afterFlush) afterFlush(fd);
}

void beforeWrite(int fd, const void* data, std::size_t n, std::uint64_t offset) {
    if (!faultArmed || ++faultCount != faultAt) return;
    // A torn write: the first half of the bytes reached the file when the program stopped.
    if (faultTorn && fd >= 0 && data && n > 1) (void)!::pwrite(fd, data, n / 2, static_cast<off_t>(offset));
    ::kill(::getpid(), SIGKILL);
    for (;;) ::pause();
}

} // namespace xbase::detail

namespace xbase::writefault {
void countWrites() {
    detail::faultArmed = true;
    detail::faultAt = 0;
    detail::faultCount = 0;
    detail::commitPointCount = 0;
}
void killAtWrite(long at, bool torn) {
    countWrites();
    detail::faultAt = at;
    detail::faultTorn = torn;
}
long writesSoFar() { return detail::faultCount; }
long commitPointWrite() { return detail::commitPointCount; }
void killAtFlush(long at, void (*after)(int fd)) {
    detail::flushAt = at;
    detail::flushCount = 0;
    detail::afterFlush = after;
}
long flushesSoFar() { return detail::flushCount; }
} // namespace xbase::writefault

namespace xbase::detail {

namespace {

// The header's magic: QVJRNL01 (entries checksummed by FNV-1a, byte by byte: the journals of
// earlier builds, still read) or QVJRNL02 (entries checksummed eight bytes at a time; written).
constexpr char kMagic[8] = {'Q', 'V', 'J', 'R', 'N', 'L', '0', '2'};
constexpr std::size_t kMagicStem = 7;
constexpr std::size_t kHeaderSize = 48;
constexpr std::size_t kEntrySize = 40;
constexpr std::uint32_t kEntryMagic = 0x454A5651;  // "QVJE"
constexpr std::uint32_t kPost = 1, kPack = 2, kAppend = 3, kLog = 4;
constexpr std::uint8_t kData = 0, kSize = 1, kName = 2;
// The entries of a log (kind kLog): new bytes of a file, a file's new size, and the end of one
// commit. Each carries the number of its commit; a commit counts once its end is there.
constexpr std::uint8_t kRedo = 4, kRedoSize = 5, kCommit = 6;
// A log longer than this is made unnecessary at the next commit (the files flushed).
constexpr std::uint64_t kLogLimit = 16u << 20;
// A change holding more new bytes than this goes to the files by its originals (it is written
// once, not twice).
constexpr std::uint64_t kLogChange = 4u << 20;
// Without syncs the writes a transaction of one table holds go to the files past this.
constexpr std::uint64_t kSpillHeld = 4u << 20;
// The first entry of a transaction's journal: the path of its transaction file. While that file
// exists the transaction has not reached its commit point.
constexpr std::uint8_t kTxnRef = 3;
constexpr char kTxnMagic[8] = {'Q', 'V', 'T', 'X', 'N', '0', '0', '1'};

std::uint64_t fnv(const unsigned char* p, std::size_t n, std::uint64_t h = 1469598103934665603ull) {
    for (std::size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

// Eight bytes, least significant first, in one load.
std::uint64_t load64(const unsigned char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
}

// The checksum of the bytes of an entry of a version-2 journal: a word at a time, seeded with
// the entry header's FNV-1a.
std::uint64_t sum64(const unsigned char* p, std::size_t n, std::uint64_t h) {
    constexpr std::uint64_t k1 = 0x9E3779B185EBCA87ull, k2 = 0xC2B2AE3D27D4EB4Full;
    auto round = [&](std::uint64_t v) {
        h += v * k2;
        h = (h << 31) | (h >> 33);
        h *= k1;
    };
    h ^= static_cast<std::uint64_t>(n) * k1;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) round(load64(p + i));
    if (i < n) {
        std::uint64_t v = 0;
        for (std::size_t k = n; k > i; --k) v = (v << 8) | p[k - 1];
        round(v);
    }
    h ^= h >> 33;
    h *= k2;
    h ^= h >> 29;
    return h;
}

void put32(unsigned char* p, std::uint32_t v) { for (int i = 0; i < 4; ++i) p[i] = (v >> (8 * i)) & 0xFF; }
void put64(unsigned char* p, std::uint64_t v) { for (int i = 0; i < 8; ++i) p[i] = (v >> (8 * i)) & 0xFF; }
std::uint32_t get32(const unsigned char* p) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}
std::uint64_t get64(const unsigned char* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// The journal's version from its 48-byte header (0: no valid header).
int versionOf(const unsigned char* h) {
    if (std::memcmp(h, kMagic, kMagicStem) != 0 || (h[7] != '1' && h[7] != '2') || get64(h + 40) != fnv(h, 40))
        return 0;
    return h[7] - '0';
}

// The checksum an entry (its 40-byte header e, then len bytes at data) carries in a journal of
// the version.
std::uint64_t entrySum(int version, const unsigned char* e, const unsigned char* data, std::size_t len) {
    return version == 1 ? fnv(data, len, fnv(e, 32)) : sum64(data, len, fnv(e, 32));
}

std::string baseOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool exists(const std::string& p) {
    struct stat st;
    return !p.empty() && ::stat(p.c_str(), &st) == 0;
}

// The data and the size of a file (what a rollback or a reader needs); not its times.
void syncFd(int fd) {
    beforeFlush();
    while (::fdatasync(fd) != 0 && errno == EINTR) {
    }
    flushed(fd);
}

void syncFolder(const std::string& folder) {
    int d = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d < 0) return;
    beforeFlush();
    (void)::fsync(d);
    flushed(d);
    xbase::detail::closeDescriptor(d);
}

bool readAll(int fd, void* buf, std::size_t n, std::uint64_t off) {
    auto* p = static_cast<unsigned char*>(buf);
    while (n > 0) {
        ssize_t r = ::pread(fd, p, n, static_cast<off_t>(off));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= static_cast<std::size_t>(r);
        off += static_cast<std::uint64_t>(r);
    }
    return true;
}

bool writeAll(int fd, const void* buf, std::size_t n, std::uint64_t off) {
    beforeWrite(fd, buf, n, off);
    const auto* p = static_cast<const unsigned char*>(buf);
    while (n > 0) {
        ssize_t r = ::pwrite(fd, p, n, static_cast<off_t>(off));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= static_cast<std::size_t>(r);
        off += static_cast<std::uint64_t>(r);
    }
    return true;
}

// The numbers that name posts and transaction files must differ between programs: a journal
// left by one program names a transaction file that another must never make under the same name.
// So each thread draws from a generator of its own, seeded anew in a child made by fork(), which
// would otherwise draw the very numbers its parent draws.
std::atomic<unsigned> nonceForkGeneration{0};

std::uint64_t freshNonce() {
    struct Generator {
        std::mt19937_64 gen;
        unsigned generation = ~0u;
    };
    thread_local Generator g;
    static std::once_flag once;
    std::call_once(once, [] { ::pthread_atfork(nullptr, nullptr, [] { nonceForkGeneration.fetch_add(1); }); });
    if (const unsigned now = nonceForkGeneration.load(std::memory_order_relaxed); g.generation != now) {
        std::random_device rd;
        std::seed_seq seed{rd(), rd(), rd(), rd(), static_cast<unsigned>(::getpid()),
                           static_cast<unsigned>(std::hash<std::thread::id>{}(std::this_thread::get_id())),
                           static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())};
        g.gen.seed(seed);
        g.generation = now;
    }
    std::uint64_t n;
    do n = g.gen(); while (n == 0);
    return n;
}

struct Entry {
    std::uint8_t file, kind;
    std::uint64_t offset;
    std::string data;
};

} // namespace

// ---- writes held back while syncs are on (docs/journal.md, "With syncs on")

namespace {

constexpr std::uint64_t kHeldPage = 4096;

// A page's buffer, taken from and given back to a pool of this thread (a transaction holds a few
// dozen pages, and every one of them is let go at its commit). Its bytes mean nothing until
// written: a page says which part of it holds what.
class PageBuffer {
public:
    PageBuffer() = default;
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;
    PageBuffer(PageBuffer&& o) noexcept : p_(o.p_), n_(o.n_) { o.p_ = nullptr; }
    ~PageBuffer() { release(); }
    bool empty() const { return p_ == nullptr; }
    unsigned char* data() { return p_; }
    const unsigned char* data() const { return p_; }
    void take(std::uint32_t n) {
        release();
        if (poolState() != kPoolGone) {
            auto& pool = poolOf(n);
            if (!pool.empty()) {
                p_ = pool.back();
                pool.pop_back();
                n_ = n;
                return;
            }
        }
        p_ = new unsigned char[n];
        n_ = n;
    }

private:
    // The pool lives as long as its thread's other thread-locals: pages still held when the
    // thread ends (a transaction cut off by the thread's end) may outlive it and are then freed.
    enum : unsigned char { kPoolNone, kPoolAlive, kPoolGone };
    static unsigned char& poolState() {
        thread_local unsigned char state = kPoolNone;  // trivially destroyed: readable to the end
        return state;
    }
    static std::vector<unsigned char*>& poolOf(std::uint32_t n) {
        struct Pools {
            std::vector<unsigned char*> small, large;
            Pools() { poolState() = kPoolAlive; }
            ~Pools() {
                poolState() = kPoolGone;
                for (auto* b : small) delete[] b;
                for (auto* b : large) delete[] b;
            }
        };
        thread_local Pools pools;
        return n <= 512 ? pools.small : pools.large;
    }
    void release() {
        if (!p_) return;
        if (poolState() == kPoolAlive) {
            auto& pool = poolOf(n_);
            if (pool.size() < 256) {
                pool.push_back(p_);
                p_ = nullptr;
                return;
            }
        }
        delete[] p_;
        p_ = nullptr;
    }
    unsigned char* p_ = nullptr;
    std::uint32_t n_ = 0;
};

// A held page knows only part of its bytes: those written, those whose originals the writer
// handed over (the row it read, the index page it holds) and those read from the file to join
// the two. Everything else is still the file's own (nothing reaches the file before the
// commit), so a page costs a read of the file only where a write leaves a gap to what it knows.
struct HeldPage {
    PageBuffer bytes;                      // the page as this thread sees it, over [vlo, vhi)
    PageBuffer orig;                       // the file's bytes, over [olo, ohi)
    std::uint32_t vlo = 0, vhi = 0;        // the part bytes holds (outside it: the file's bytes)
    std::uint32_t olo = 0, ohi = 0;        // the part whose originals are known
    std::uint32_t lo = kHeldPage, hi = 0;  // the part written
};

struct Held {
    dev_t dev = 0;
    ino_t ino = 0;
    Journal* owner = nullptr;
    int file = 0;                  // JournalFile
    int fd = -1;                   // the descriptor the bytes go to at the commit
    // The size of its pages: an index file's own (its pages are written whole, so a held page
    // is mostly one the writer knows all of), else 4 KiB.
    std::uint32_t page = kHeldPage;
    bool verified = false;         // fd is known to name the file (a transaction's own descriptor)
    std::uint64_t realSize = 0;    // the file's size when it was first held
    std::uint64_t size = 0;        // its size as this thread sees it
    std::uint64_t readLimit = 0;   // below this the file's own bytes show where nothing is held
    bool cut = false;              // the held size was set by a cut
    std::map<std::uint64_t, HeldPage> pages;
};

thread_local std::vector<std::unique_ptr<Held>> heldFiles;
// Advanced whenever the held files change: an answer of which held file a descriptor is on
// is good while it carries the current number.
thread_local std::uint64_t heldGeneration = 1;
// Which file (device and inode) each descriptor of this thread's questions is on, trusted while
// no descriptor of the engine has been closed since (by any thread: the number could have come
// to name another file). A descriptor never changes the file it names while it is open.
std::atomic<std::uint64_t> descriptorCloses{0};
// The descriptors some thread has asked about since they were last closed: closing any other
// (a journal, a transaction file, a folder opened to be synced) leaves every answer standing.
constexpr int kAskedFds = 4096;
std::atomic<bool> askedFds[kAskedFds];
struct FdIdentity {
    bool known = false;
    dev_t dev = 0;
    ino_t ino = 0;
    Held* held = nullptr;
    std::uint64_t heldGeneration = 0;
};
thread_local std::vector<FdIdentity> fdIdentities;  // by descriptor
thread_local std::uint64_t fdIdentitiesCloses = 0;

void heldFilesChanged() { ++heldGeneration; }

FdIdentity* identityOf(int fd) {
    if (fd < 0) return nullptr;
    if (fd >= kAskedFds) {
        // Not remembered: asked every time.
        thread_local FdIdentity once;
        struct stat st;
        if (::fstat(fd, &st) != 0) return nullptr;
        once = FdIdentity{true, st.st_dev, st.st_ino, nullptr, 0};
        return &once;
    }
    // Read before the fstat: a close after it makes the next question ask again.
    const std::uint64_t closes = descriptorCloses.load(std::memory_order_acquire);
    if (closes != fdIdentitiesCloses) {
        for (auto& e : fdIdentities) e.known = false;
        fdIdentitiesCloses = closes;
    }
    if (static_cast<std::size_t>(fd) >= fdIdentities.size()) fdIdentities.resize(static_cast<std::size_t>(fd) + 16);
    FdIdentity& e = fdIdentities[static_cast<std::size_t>(fd)];
    if (e.known) return &e;
    askedFds[fd].store(true, std::memory_order_release);
    struct stat st;
    if (::fstat(fd, &st) != 0) return nullptr;
    e = FdIdentity{true, st.st_dev, st.st_ino, nullptr, 0};
    return &e;
}

Held* heldFor(int fd) {
    if (heldFiles.empty() || fd < 0) return nullptr;
    FdIdentity* id = identityOf(fd);
    if (!id) return nullptr;
    if (id->heldGeneration != heldGeneration) {
        id->held = nullptr;
        for (auto& h : heldFiles)
            if (h->dev == id->dev && h->ino == id->ino) id->held = h.get();
        id->heldGeneration = heldGeneration;
    }
    return id->held;
}

// The file's bytes [off, off + n) that lie below the held file's read limit, the rest zeros (as
// the file reads past its end); false when the file cannot be read.
bool readBelowLimit(const Held& h, int fd, unsigned char* out, std::size_t n, std::uint64_t off) {
    const std::size_t fromFile =
        off < h.readLimit ? static_cast<std::size_t>(std::min<std::uint64_t>(n, h.readLimit - off)) : 0;
    std::size_t done = 0;
    while (done < fromFile) {
        ssize_t r = ::pread(fd, out + done, fromFile - done, static_cast<off_t>(off + done));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return false;
        if (r == 0) break;
        done += static_cast<std::size_t>(r);
    }
    std::memset(out + done, 0, n - done);
    return true;
}

// The file's bytes [at, end) of page p.
bool readFileBytes(const Held& h, std::uint64_t pageNo, std::uint32_t at, std::uint32_t end, unsigned char* out) {
    return readBelowLimit(h, h.fd, out, end - at, pageNo * h.page + at);
}

// Makes page p hold [a, b) as well as what it holds (the two joined by the file's bytes between).
// The bytes read are the file's, so also originals where they join those known. Parts on both
// sides come from one read.
void fillHeld(const Held& h, std::uint64_t pageNo, HeldPage& p, std::uint32_t a, std::uint32_t b) {
    if (p.vhi <= p.vlo) {
        p.vlo = p.vhi = a;
    }
    const bool left = a < p.vlo, right = b > p.vhi;
    auto cannotRead = [] {
        throw Error(std::string(), std::string("cannot read a file of the table: ") + std::strerror(errno));
    };
    thread_local std::vector<unsigned char> both;
    if (left && right) {
        both.resize(b - a);
        if (!readFileBytes(h, pageNo, a, b, both.data())) cannotRead();
    }
    auto readPart = [&](std::uint32_t x, std::uint32_t y) {
        if (y <= x) return;
        if (left && right) std::memcpy(p.bytes.data() + x, both.data() + (x - a), y - x);
        else if (!readFileBytes(h, pageNo, x, y, p.bytes.data() + x)) cannotRead();
        if (h.cut) return;
        if (p.ohi <= p.olo) {
            p.olo = x;
            p.ohi = y;
        } else if (y == p.olo) {
            p.olo = x;
        } else if (x == p.ohi) {
            p.ohi = y;
        } else {
            return;
        }
        if (p.orig.empty()) p.orig.take(h.page);
        std::memcpy(p.orig.data() + x, p.bytes.data() + x, y - x);
    };
    if (left) {
        readPart(a, p.vlo);
        p.vlo = a;
    }
    if (right) {
        readPart(p.vhi, b);
        p.vhi = b;
    }
}

HeldPage& heldPage(Held& h, std::uint64_t pageNo, std::uint32_t a, std::uint32_t b) {
    const auto [it, made] = h.pages.try_emplace(pageNo);
    HeldPage& p = it->second;
    if (made) {
        p.bytes.take(h.page);
        p.vlo = a;
        p.vhi = b;
        return p;
    }
    // A write apart from what the page holds takes in the file's bytes of the whole page, in one
    // read: a walk that writes every other row of a page (a flag, a mark) reads it once, not
    // the gap before each of its writes.
    if (a > p.vhi || b < p.vlo) fillHeld(h, pageNo, p, 0, h.page);
    else if (a < p.vlo || b > p.vhi) {
        p.vlo = std::min(p.vlo, a);
        p.vhi = std::max(p.vhi, b);
    }
    return p;
}

// The size and identity key of the journal file's log in this program.
struct LogState {
    std::uint64_t nonce = 0, end = 0;
    std::uint32_t seq = 0;
    pid_t pid = 0;  // a child made by fork() does not continue its parent's log
};
std::mutex logMutex;
std::map<std::pair<dev_t, ino_t>, LogState> logs;

std::pair<dev_t, ino_t> keyOf(int fd) {
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0) return {0, 0};
    return {st.st_dev, st.st_ino};
}

LogState logOf(int fd) {
    std::lock_guard<std::mutex> g(logMutex);
    auto it = logs.find(keyOf(fd));
    return it == logs.end() ? LogState{} : it->second;
}

void setLog(int fd, const LogState& l) {
    std::lock_guard<std::mutex> g(logMutex);
    if (l.nonce == 0) logs.erase(keyOf(fd));
    else logs[keyOf(fd)] = l;
}

// Whether the journal (its header h) is a log this program is writing.
bool isOwnLog(int fd, const unsigned char* h) {
    if (get32(h + 8) != kLog) return false;
    const LogState l = logOf(fd);
    return l.nonce != 0 && l.nonce == get64(h + 16) && l.pid == ::getpid();
}

} // namespace

// The original bytes of a held page's written part where the page knows them (handed over by
// the writer or read from the file, no cut since); null: the journal reads them from the file.
// Of a part reaching beyond the file's size before the change only the bytes below it count.
const unsigned char* knownOriginal(const Held& h, std::uint64_t pageNo, const HeldPage& p) {
    if (h.cut || p.hi <= p.lo) return nullptr;
    const std::uint64_t start = pageNo * h.page;
    const std::uint32_t end = h.realSize <= start + p.lo ? p.lo
                              : static_cast<std::uint32_t>(std::min<std::uint64_t>(p.hi, h.realSize - start));
    if (end <= p.lo) return p.bytes.data() + p.lo;  // nothing of it is an original
    return p.olo <= p.lo && end <= p.ohi && !p.orig.empty() ? p.orig.data() + p.lo : nullptr;
}

// Whether a held page's written part is the file's bytes over again (a clean page written in a
// run with its neighbours): it needs no original.
bool unchanged(const HeldPage& p, const unsigned char* original) {
    return original && original != p.bytes.data() + p.lo && std::memcmp(original, p.bytes.data() + p.lo, p.hi - p.lo) == 0;
}

bool heldRead(int fd, void* buf, std::size_t n, std::uint64_t off, std::size_t& got) {
    Held* h = heldFor(fd);
    if (!h) return false;
    got = off >= h->size ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(n, h->size - off));
    auto* out = static_cast<unsigned char*>(buf);
    if (got == 0) return true;
    // Where the held pages hold the whole range no file byte is needed; else the file's bytes of
    // the range in one read (a read ahead of many rows is one read, not one per page), the held
    // bytes laid over them.
    const std::uint64_t firstPage = off / h->page, lastPage = (off + got - 1) / h->page;
    bool allHeld = true;
    for (std::uint64_t pg = firstPage; pg <= lastPage && allHeld; ++pg) {
        auto it = h->pages.find(pg);
        const std::uint64_t start = pg * h->page;
        const auto a = static_cast<std::uint32_t>(std::max(off, start) - start);
        const auto b = static_cast<std::uint32_t>(std::min(off + got, start + h->page) - start);
        allHeld = it != h->pages.end() && it->second.vlo <= a && b <= it->second.vhi;
    }
    // A file that cannot be read gives nothing (the caller reports the short read).
    if (!allHeld && !readBelowLimit(*h, fd, out, got, off)) {
        got = 0;
        return true;
    }
    for (auto it = h->pages.lower_bound(firstPage); it != h->pages.end() && it->first <= lastPage; ++it) {
        const HeldPage& p = it->second;
        const std::uint64_t start = it->first * h->page;
        const std::uint64_t at = std::max(off, start + p.vlo);
        const std::uint64_t end = std::min(off + got, start + p.vhi);
        if (at < end) std::memcpy(out + (at - off), p.bytes.data() + (at - start), static_cast<std::size_t>(end - at));
    }
    return true;
}

bool heldWrite(int fd, const void* buf, std::size_t n, std::uint64_t off) {
    Held* h = heldFor(fd);
    if (!h) return false;
    const auto* in = static_cast<const unsigned char*>(buf);
    std::size_t done = 0;
    while (done < n) {
        const std::uint64_t at = off + done, pageNo = at / h->page, pos = at % h->page;
        const auto k = static_cast<std::size_t>(std::min<std::uint64_t>(h->page - pos, n - done));
        const auto a = static_cast<std::uint32_t>(pos), b = static_cast<std::uint32_t>(pos + k);
        HeldPage& p = heldPage(*h, pageNo, a, b);
        std::memcpy(p.bytes.data() + pos, in + done, k);
        p.lo = std::min(p.lo, a);
        p.hi = std::max(p.hi, b);
        done += k;
    }
    h->size = std::max(h->size, off + n);
    return true;
}

// The originals a writer hands over before it writes [offset, offset + length): a page not held
// yet takes them as its bytes, so the write needs no read of the file. Bytes of a page already
// written may be this change's own (a row edited twice): only a page not written takes them.
void heldKnown(Held& h, std::uint64_t offset, std::uint64_t length, const unsigned char* known) {
    if (h.cut) return;
    const std::uint64_t end = std::min(offset + length, h.realSize);
    for (std::uint64_t at = offset; at < end;) {
        const std::uint64_t pageNo = at / h.page, start = pageNo * h.page;
        const auto a = static_cast<std::uint32_t>(at - start);
        const auto b = static_cast<std::uint32_t>(std::min(end, start + h.page) - start);
        const unsigned char* from = known + (at - offset);
        at = start + b;
        const auto [it, made] = h.pages.try_emplace(pageNo);
        HeldPage& p = it->second;
        if (made) {
            p.bytes.take(h.page);
            p.orig.take(h.page);
            std::memcpy(p.bytes.data() + a, from, b - a);
            std::memcpy(p.orig.data() + a, from, b - a);
            p.vlo = p.olo = a;
            p.vhi = p.ohi = b;
            continue;
        }
        // Joined only to what an unwritten page holds (all of it originals) without a gap.
        if (p.hi > p.lo || p.vhi < a || b < p.vlo || p.olo != p.vlo || p.ohi != p.vhi) continue;
        if (p.orig.empty()) p.orig.take(h.page);
        auto put = [&](std::uint32_t x, std::uint32_t y) {
            if (y <= x) return;
            std::memcpy(p.bytes.data() + x, from + (x - a), y - x);
            std::memcpy(p.orig.data() + x, from + (x - a), y - x);
        };
        put(a, std::min(b, p.vlo));
        put(std::max(a, p.vhi), b);
        p.vlo = p.olo = std::min(p.vlo, a);
        p.vhi = p.ohi = std::max(p.vhi, b);
    }
}

bool heldTruncate(int fd, std::uint64_t size) {
    Held* h = heldFor(fd);
    if (!h) return false;
    const std::uint64_t firstGone = (size + h->page - 1) / h->page;
    h->pages.erase(h->pages.lower_bound(firstGone), h->pages.end());
    if (size % h->page != 0) {
        // The bytes after the cut read as zeros if the file grows again.
        const auto pos = static_cast<std::uint32_t>(size % h->page);
        HeldPage& p = heldPage(*h, size / h->page, 0, 0);
        fillHeld(*h, size / h->page, p, 0, h->page);
        std::memset(p.bytes.data() + pos, 0, h->page - pos);
        if (p.hi > pos) p.hi = pos;
        if (p.lo > p.hi) p.lo = p.hi;
    }
    h->readLimit = std::min(h->readLimit, size);
    h->size = size;
    h->cut = true;
    return true;
}

bool fileSize(int fd, std::uint64_t& size) {
    if (Held* h = heldFor(fd)) {
        size = h->size;
        return true;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) return false;
    size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool isHeld(int fd) { return heldFor(fd) != nullptr; }

int closeDescriptor(int fd) {
    if (fd < 0 || fd >= kAskedFds || askedFds[fd].exchange(false, std::memory_order_acq_rel))
        descriptorCloses.fetch_add(1, std::memory_order_release);
    return ::close(fd);
}

void Journal::holdFile(JournalFile file, int fd, std::uint64_t knownSize) {
    // A child made by fork() holds nothing of what its parent holds back: it reads the files as
    // any other program does (the parent may still take those writes back), and its parent
    // writes them at its own commit.
    static std::once_flag once;
    std::call_once(once, [] {
        ::pthread_atfork(nullptr, nullptr, [] {
            heldFiles.clear();
            heldFilesChanged();
        });
    });
    if (heldFor(fd)) return;
    FdIdentity* id = identityOf(fd);
    if (!id) fail(std::string("cannot read a file of the table: ") + std::strerror(errno));
    const dev_t dev = id->dev;
    const ino_t ino = id->ino;
    for (auto& h : heldFiles)
        if (h->dev == dev && h->ino == ino) return;
    // The size the writer knows the file has (it is what its journal would have taken), else
    // the file's.
    if (knownSize == ~std::uint64_t(0) || knownSize == kInsideFile) {
        struct stat st;
        if (::fstat(fd, &st) != 0) fail(std::string("cannot read a file of the table: ") + std::strerror(errno));
        knownSize = static_cast<std::uint64_t>(st.st_size);
    }
    auto h = std::make_unique<Held>();
    h->dev = dev;
    h->ino = ino;
    h->owner = this;
    h->file = static_cast<int>(file);
    // A transaction's bytes go through descriptors of its own: the cursor may close before.
    h->fd = member_ ? ownFd(h->file, fd) : fd;
    // Its own descriptor, opened by name, names the file the cursor writes unless the file was
    // replaced in between: then the commit finds it out (below, applyHeld).
    h->verified = member_ && ownId_[h->file][0] == static_cast<std::uint64_t>(dev) &&
                  ownId_[h->file][1] == static_cast<std::uint64_t>(ino);
    h->realSize = h->size = h->readLimit = knownSize;
    if (file == JournalFile::Index) h->page = 512;
    heldFiles.push_back(std::move(h));
    heldFilesChanged();
}

bool Journal::holdsAny() const {
    for (auto& h : heldFiles)
        if (h->owner == this) return true;
    return false;
}

void Journal::dropHeld() {
    auto gone = std::remove_if(heldFiles.begin(), heldFiles.end(),
                               [this](const std::unique_ptr<Held>& h) { return h->owner == this; });
    if (gone == heldFiles.end()) return;
    heldFiles.erase(gone, heldFiles.end());
    heldFilesChanged();
}

void Journal::applyHeld() {
    for (auto& h : heldFiles) {
        if (h->owner != this) continue;
        // Never through a descriptor that has come to name another file (replaced, reopened).
        if (!h->verified) {
            struct stat now;
            if (::fstat(h->fd, &now) != 0 || now.st_dev != h->dev || now.st_ino != h->ino)
                fail("cannot write " + baseOf(paths_[h->file]) + ": the file was replaced during the change");
        }
        // Written pages that follow one another without a gap go in one write (a page alone
        // straight from its buffer).
        thread_local std::vector<unsigned char> run;
        run.clear();
        const unsigned char* single = nullptr;
        std::size_t singleLength = 0;
        std::uint64_t runAt = 0;
        auto flushRun = [&] {
            const unsigned char* data = single ? single : run.data();
            const std::size_t n = single ? singleLength : run.size();
            if (n == 0) return;
            if (!writeAll(h->fd, data, n, runAt))
                fail("cannot write " + baseOf(paths_[h->file]) + ": " + std::strerror(errno));
            run.clear();
            single = nullptr;
            singleLength = 0;
        };
        for (auto& [pageNo, p] : h->pages) {
            if (p.hi <= p.lo) continue;
            const std::uint64_t at = pageNo * h->page + p.lo;
            const std::size_t length = single ? singleLength : run.size();
            if (length != 0 && runAt + length != at) flushRun();
            if (single) {
                // A second page joins the run: from now on it is copied together.
                run.assign(single, single + singleLength);
                single = nullptr;
                singleLength = 0;
            }
            if (run.empty()) {
                runAt = at;
                single = p.bytes.data() + p.lo;
                singleLength = p.hi - p.lo;
            } else {
                run.insert(run.end(), p.bytes.data() + p.lo, p.bytes.data() + p.hi);
            }
            if (p.hi != h->page) flushRun();
        }
        flushRun();
        if (run.capacity() > (1u << 20)) run = {};
        // Without a cut the file grew by the writes alone, to the held size (nobody else writes
        // it under the journal lock).
        if (!h->cut) continue;
        struct stat st;
        if (::fstat(h->fd, &st) != 0 || static_cast<std::uint64_t>(st.st_size) != h->size) {
            beforeWrite(-1, nullptr, 0, 0);
            if (::ftruncate(h->fd, static_cast<off_t>(h->size)) != 0)
                fail("cannot write " + baseOf(paths_[h->file]) + ": " + std::strerror(errno));
        }
    }
}

std::vector<int> Journal::lockHeldIndexes() {
    std::vector<int> fds;
    try {
        for (auto& h : heldFiles) {
            if (h->owner != this || h->file != static_cast<int>(JournalFile::Index)) continue;
            lockIndexByte(h->fd, LockType::Write, baseOf(paths_[h->file]));
            fds.push_back(h->fd);
        }
    } catch (...) {
        for (int fd : fds) unlockRange(fd, lockbyte::Index, 1);
        throw;
    }
    return fds;
}

namespace {
// The index locks of a commit, let go however it ends.
struct IndexLocks {
    std::vector<int> fds;
    ~IndexLocks() {
        for (int fd : fds) unlockRange(fd, lockbyte::Index, 1);
    }
};
} // namespace

void Journal::commitHeld() {
    // A file replaced during the change (an index rebuilt beside itself and renamed into place)
    // took the bytes held for it along: what replaced it was written whole.
    auto replaced = std::remove_if(heldFiles.begin(), heldFiles.end(), [this](const std::unique_ptr<Held>& h) {
        struct stat now;
        return h->owner == this && !h->verified &&
               (::fstat(h->fd, &now) != 0 || now.st_dev != h->dev || now.st_ino != h->ino);
    });
    if (replaced != heldFiles.end()) {
        heldFiles.erase(replaced, heldFiles.end());
        heldFilesChanged();
    }
    if (!holdsAny()) return;
    std::uint64_t bytes = 0;
    for (auto& h : heldFiles)
        if (h->owner == this)
            for (auto& [n, p] : h->pages)
                if (p.hi > p.lo) bytes += p.hi - p.lo;
    // Without syncs a log would only write the bytes twice: the originals go first.
    if (bytes > kLogChange || !durability().sync) commitHeldByOriginals();
    else commitHeldByLog();
}

bool Journal::ownLog() {
    // No log of this program anywhere: nothing to read.
    {
        std::lock_guard<std::mutex> g(logMutex);
        if (logs.empty()) return false;
    }
    if (fd_ < 0) {
        if (!exists(path_)) return false;
        openFile(false);
        if (fd_ < 0) return false;
    }
    unsigned char h[kHeaderSize];
    return readAll(fd_, h, sizeof h, 0) && versionOf(h) != 0 && isOwnLog(fd_, h);
}

void Journal::commitHeldByLog() {
    openFile(true);
    LogState l = logOf(fd_);
    const bool continuing = ownLog();
    if (!continuing) l = LogState{freshNonce(), 0, 1, ::getpid()};
    nonce_ = l.nonce;
    seq_ = l.seq;
    pending_.clear();
    struct Reset {
        Journal& j;
        ~Reset() {
            j.seq_ = 0;
            j.pending_.clear();
        }
    } reset{*this};
    for (auto& h : heldFiles) {
        if (h->owner != this) continue;
        const auto f = static_cast<JournalFile>(h->file);
        for (auto& [pageNo, p] : h->pages)
            if (p.hi > p.lo)
                appendEntry(f, kRedo, pageNo * h->page + p.lo,
                            std::string(reinterpret_cast<const char*>(p.bytes.data() + p.lo), p.hi - p.lo));
        if (h->size != h->realSize || h->cut) appendEntry(f, kRedoSize, h->size, {});
    }
    appendEntry(JournalFile::Table, kCommit, 0, {});
    if (!continuing) writeHeader(kLog);
    // Other programs' readers never see the index's pages half written (their lock first: a
    // commit that cannot have it fails before its commit point).
    IndexLocks indexLocks{lockHeldIndexes()};
    // The commit: its bytes and its end are on disk before any byte of the files changes.
    if (!writeAll(fd_, pending_.data(), pending_.size(), l.end))
        fail(std::string("cannot write the journal: ") + std::strerror(errno));
    markCommitPoint();
    syncFd(fd_);
    l.end += pending_.size();
    ++l.seq;
    setLog(fd_, l);
    try {
        applyHeld();
    } catch (...) {
        // The log holds the commit: whoever next takes the journal lock writes it to the files.
        setLog(fd_, LogState{});
        dropHeld();
        throw;
    }
    dropHeld();
    if (l.end > kLogLimit) checkpoint();
}

void Journal::commitHeldByOriginals() {
    settleOwnLog();
    openFile(true);
    pending_.clear();
    nonce_ = freshNonce();
    seq_ = 0;
    for (int i = 0; i < 3; ++i) {
        sized_[i] = false;
        saved_[i].clear();
    }
    const std::vector<int> fds = saveHeldOriginals();
    writeHeader(kPost);
    IndexLocks indexLocks{lockHeldIndexes()};
    if (!writeAll(fd_, pending_.data(), pending_.size(), 0)) {
        pending_.clear();
        fail(std::string("cannot write the journal: ") + std::strerror(errno));
    }
    end_ = pending_.size();
    pending_.clear();
    if (durability().sync) syncFd(fd_);
    written_ = true;
    try {
        applyHeld();
    } catch (...) {
        dropHeld();
        written_ = false;
        rollbackFromFile(true);
        throw;
    }
    dropHeld();
    if (durability().sync)
        for (int fd : fds) syncFd(fd);
    // The commit point (without syncs; with them, its flush).
    invalidate();
    markCommitPoint();
    written_ = false;
}

void Journal::spillHeld(bool keepHolding) {
    holding_ = false;
    if (!holdsAny()) {
        holding_ = keepHolding;
        return;
    }
    saveHeldOriginals();
    IndexLocks indexLocks{lockHeldIndexes()};
    flushPending();
    applyHeld();
    dropHeld();
    holding_ = keepHolding;
}

std::vector<int> Journal::saveHeldOriginals() {
    std::vector<int> fds;
    for (auto& h : heldFiles) {
        if (h->owner != this) continue;
        const auto f = static_cast<JournalFile>(h->file);
        fds.push_back(h->fd);
        saveRange(f, h->fd, {0, 0, nullptr}, h->realSize);
        for (auto& [pageNo, p] : h->pages)
            if (p.hi > p.lo)
                if (const unsigned char* o = knownOriginal(*h, pageNo, p); !unchanged(p, o))
                    saveRange(f, h->fd, {pageNo * h->page + p.lo, p.hi - p.lo, o}, h->realSize);
    }
    return fds;
}

std::size_t Journal::heldBytes() const {
    std::size_t n = 0;
    for (auto& h : heldFiles)
        if (h->owner == this) n += h->pages.size() * h->page;
    return n;
}

void Journal::checkpoint() {
    for (int f = 0; f < 3; ++f) {
        if (paths_[f].empty()) continue;
        int fd = ::open(paths_[f].c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        syncFd(fd);
        xbase::detail::closeDescriptor(fd);
    }
    if (fd_ >= 0) {
        setLog(fd_, LogState{});
        invalidate(false);
        syncFd(fd_);
    }
}

void Journal::replayLog(const std::vector<unsigned char>& all, bool own) {
    const std::uint64_t nonce = get64(all.data() + 16);
    const int version = versionOf(all.data());
    struct Redo {
        std::uint8_t file, kind;
        std::uint64_t offset;
        std::size_t at, len;
    };
    std::vector<Redo> done, group;
    std::uint32_t expect = 1;
    for (std::size_t at = kHeaderSize; at + kEntrySize <= all.size();) {
        const unsigned char* e = all.data() + at;
        const std::uint32_t len = get32(e + 16);
        if (get32(e) != kEntryMagic || get64(e + 24) != nonce || e[4] > 2 || at + kEntrySize + len > all.size() ||
            get32(e + 20) != expect)
            break;
        if (entrySum(version, e, e + kEntrySize, len) != get64(e + 32)) break;
        if (e[5] == kCommit) {
            done.insert(done.end(), group.begin(), group.end());
            group.clear();
            ++expect;
        } else if (e[5] == kRedo || e[5] == kRedoSize) {
            group.push_back({e[4], e[5], get64(e + 8), at + kEntrySize, len});
        } else {
            break;
        }
        at += kEntrySize + len;
    }
    int fds[3] = {-1, -1, -1};
    bool opened[3] = {false, false, false};
    struct Close {
        int* fds;
        bool* opened;
        ~Close() {
            for (int i = 0; i < 3; ++i)
                if (opened[i]) xbase::detail::closeDescriptor(fds[i]);
        }
    } closer{fds, opened};
    auto fdFor = [&](int f) {
        if (fds[f] >= 0) return fds[f];
        if (own && fds_[f] >= 0) return fds[f] = fds_[f];
        if (paths_[f].empty()) return -1;
        fds[f] = ::open(paths_[f].c_str(), O_RDWR | O_CLOEXEC);
        opened[f] = fds[f] >= 0;
        return fds[f];
    };
    // Every commit in its order: the files as after the last one.
    for (const Redo& r : done) {
        const int fd = fdFor(r.file);
        if (fd < 0) continue;
        bool ok;
        if (r.kind == kRedo) {
            ok = writeAll(fd, all.data() + r.at, r.len, r.offset);
        } else {
            beforeWrite(-1, nullptr, 0, 0);
            ok = ::ftruncate(fd, static_cast<off_t>(r.offset)) == 0;
        }
        if (!ok) fail("cannot complete a change of " + tableName_ + ": " + std::strerror(errno));
    }
    for (int i = 0; i < 3; ++i)
        if (fdFor(i) >= 0) syncFd(fds[i]);
    setLog(fd_, LogState{});
}

// Lets go of the open lock the kept transaction members of every thread hold on the file
// (a cursor of the table closes); whether there were any.
bool keptOpenRelease(std::uint64_t dev, std::uint64_t ino);

// The transaction of this thread (docs/journal.md, "Transactions").
struct TxnOps {
    static void join(Journal& cursor);
    static void joinIfMember(Journal& cursor);
    static bool joinIfMember(Journal& cursor, dev_t dev, ino_t ino);
    static void postBegin(Journal& member);
    static void postEnd(Journal& member);
    static void forwardSave();
    // The member's journal was written for the first time: the transaction file names it.
    static void list(Journal& member, bool beforeItsJournal);
    static void fail(const std::string& file, const std::string& reason);
    static bool holdsJournal(const std::string& journalPath);
    static void commitAll();
    static void rollbackAll();
    // keep: the transaction committed; the members of tables this program still has open keep
    // their descriptors for the next transaction of the thread.
    static void endAll(bool keep = false);
    // The kept member of a table is let go (its last cursor closed).
    static void forget(const std::string& journalPath);
    static void closeKept(TxnMember& m);
    // A member's journal left with its committed transaction's header is zeroed.
    static void zeroCommitted(Journal& j);
    // The transaction file a journal's first entry names (empty: none). header: its 48 bytes.
    static std::string txnFileOf(int journalFd, const unsigned char* header);
    static bool carries(const std::string& journalPath, const std::string& txnFile);
    static void settle(const std::string& txnFile, const std::string& selfJournal);
};

Journal::~Journal() {
    dropHeld();
    if (joined_) leaveTransaction();
    if (fd_ >= 0) xbase::detail::closeDescriptor(fd_);
    for (int& fd : own_)
        if (fd >= 0) xbase::detail::closeDescriptor(fd);
}

void Journal::fail(const std::string& why) const { throw Error(name_, why); }

void Journal::attach(const std::string& tablePath, const std::string& tableName, TableLocks* locks, bool writable) {
    if (joined_) leaveTransaction();
    writable_ = writable;
    if (fd_ >= 0) xbase::detail::closeDescriptor(fd_);
    fd_ = -1;
    path_ = pathFor(tablePath);
    name_ = baseOf(path_);
    tableName_ = tableName;
    paths_[0] = tablePath;
    paths_[1].clear();
    paths_[2].clear();
    locks_ = locks;
    depth_ = 0;
    checked_ = false;
    rollbackListeners_.clear();
}

void Journal::detach(bool alone) {
    // The open lock a kept transaction member holds marks the table open only while a cursor of
    // this program has it open: a closing cursor lets go of it, and is the last one when that
    // leaves nobody else.
    std::uint64_t id[2];
    if (!alone && writable_ && locks_ && !locks_->alone() && locks_->fd() >= 0 && locks_->fileId(id[0], id[1]) &&
        keptOpenRelease(id[0], id[1])) {
        try {
            alone = lockRange(locks_->fd(), lockbyte::Open, 1, LockType::Write, std::chrono::milliseconds(0), tableName_);
        } catch (...) {
            alone = false;
        }
    }
    dropHeld();
    holding_ = false;
    if (joined_) leaveTransaction();
    if (appendRule_) {
        // Every append the rule covered is counted: the rule has nothing left to do.
        try {
            invalidate();
        } catch (...) {
        }
    }
    if (fd_ >= 0) xbase::detail::closeDescriptor(fd_);
    fd_ = -1;
    // Nobody else has the table open, so nobody has the journal open: a program that opens the
    // table later makes a new one.
    // The last one to close the table makes this program's log unnecessary (the files flushed),
    // so that no journal stays behind.
    if (alone && !path_.empty()) TxnOps::forget(path_);
    if (alone && !path_.empty() && !TxnOps::holdsJournal(path_)) {
        try {
            settleOwnLog();
        } catch (...) {
        }
    }
    if (alone && !path_.empty() && !pending() && !ownLog() && !TxnOps::holdsJournal(path_)) ::unlink(path_.c_str());
    if (fd_ >= 0) xbase::detail::closeDescriptor(fd_);
    fd_ = -1;
    depth_ = 0;
    rollbackListeners_.clear();
}

void Journal::openFile(bool create) {
    if (fd_ >= 0) return;
    const bool fresh = create && !exists(path_);
    fd_ = ::open(path_.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
    if (fd_ < 0 && create) fail(std::string("cannot open the journal: ") + std::strerror(errno));
    // A journal that a power loss could take away with its folder entry protects nothing.
    if (fd_ >= 0 && fresh && durability().sync) syncFolder(folderOf(path_));
}

void Journal::begin() {
    if (Journal* m = route()) {
        TxnOps::postBegin(*m);
        ++forwarded_;
        return;
    }
    if (depth_++ > 0 || !writable_) return;
    try {
        locks_->lockJournal();
    } catch (...) {
        depth_ = 0;
        throw;
    }
    failed_ = written_ = covered_ = false;
    holding_ = false;
    for (int i = 0; i < 3; ++i) {
        fds_[i] = -1;
        sized_[i] = false;
        saved_[i].clear();
    }
    pending_.clear();
    end_ = 0;
    nonce_ = freshNonce();
    // A writer that stopped in the middle of its post left its journal: the post is undone
    // before this one starts. A table open exclusively was looked at when it was opened.
    if (runHeld_) {
        // Held since this member's last commit: nobody else can have left a journal, and its
        // own holds that commit's header.
        runHeld_ = false;
        checked_ = true;
    } else if (!checked_ || !locks_->alone()) {
        try {
            recover();
        } catch (...) {
            depth_ = 0;
            locks_->unlockJournal();
            throw;
        }
        checked_ = true;
    }
    // With syncs on a post keeps its writes until its end (a transaction's table: see join).
    holding_ = durability().sync && !member_;
}

void Journal::appendEntry(JournalFile file, std::uint8_t kind, std::uint64_t offset, const std::string& data) {
    appendEntry(file, kind, offset, reinterpret_cast<const unsigned char*>(data.data()), data.size());
}

void Journal::appendEntry(JournalFile file, std::uint8_t kind, std::uint64_t offset, const unsigned char* data,
                          std::size_t n) {
    // The bytes go in once, straight after the entry's header (a row's or a page's originals are
    // most of what a post journals).
    std::size_t at = pending_.size();
    pending_.resize(at + kEntrySize);
    pending_.insert(pending_.end(), data, data + n);
    unsigned char* e = pending_.data() + at;
    put32(e, kEntryMagic);
    e[4] = static_cast<unsigned char>(file);
    e[5] = kind;
    e[6] = e[7] = 0;
    put64(e + 8, offset);
    put32(e + 16, static_cast<std::uint32_t>(n));
    put32(e + 20, seq_);
    put64(e + 24, nonce_);
    put64(e + 32, entrySum(2, e, e + kEntrySize, n));
}

void Journal::writeHeader(std::uint32_t kind) {
    unsigned char h[kHeaderSize] = {};
    std::memcpy(h, kMagic, 8);
    put32(h + 8, kind);
    put64(h + 16, nonce_);
    put64(h + 40, fnv(h, 40));
    pending_.insert(pending_.begin(), h, h + kHeaderSize);
}

void Journal::flushPending() {
    if (pending_.empty()) return;
    const bool first = !written_;
    // A later member is named in the transaction file before its journal names the file; the
    // first one creates the file after its journal is written (a writer stopped in between left
    // a journal naming a file that never was: committed, and nothing of it written).
    if (first && member_) TxnOps::list(*this, true);
    openFile(true);
    if (first) {
        // The journal's other use, the log, is made unnecessary before its place is taken.
        settleOwnLog();
        if (member_) {
            // The transaction file's name comes first: the entries after it count only while
            // that file exists (the transaction has not reached its commit point).
            std::vector<unsigned char> rest;
            rest.swap(pending_);
            appendEntry(JournalFile::Table, kTxnRef, 0, txnFile_);
            pending_.insert(pending_.end(), rest.begin(), rest.end());
        }
        writeHeader(kPost);
        written_ = true;
        appendRule_ = false;  // this header takes the place of the rule's
    }
    if (!writeAll(fd_, pending_.data(), pending_.size(), end_))
        fail(std::string("cannot write the journal: ") + std::strerror(errno));
    end_ += pending_.size();
    pending_.clear();
    // The original bytes must be on disk before the bytes that replace them.
    if (durability().sync) syncFd(fd_);
    // Named in the transaction file before the first byte of the table is written.
    if (first && member_) TxnOps::list(*this, false);
}

void Journal::save(JournalFile file, int fd, std::uint64_t offset, std::uint64_t length) {
    save(file, fd, {Range{offset, length, nullptr}}, ~std::uint64_t(0));
}

void Journal::save(JournalFile file, int fd, std::initializer_list<Range> ranges, std::uint64_t knownSize) {
    saveAll(file, fd, ranges.begin(), ranges.size(), knownSize);
}

void Journal::save(JournalFile file, int fd, const std::vector<Range>& ranges, std::uint64_t knownSize) {
    saveAll(file, fd, ranges.data(), ranges.size(), knownSize);
}

void Journal::saveAll(JournalFile file, int fd, const Range* ranges, std::size_t count, std::uint64_t knownSize) {
    if (forwarded_ > 0) {
        TxnOps::forwardSave();
        joined_->saveAll(file, fd, ranges, count, knownSize);
        return;
    }
    if (depth_ == 0 || !writable_) return;
    if (holding_) {
        Held* h = heldFor(fd);
        if (!h) {
            holdFile(file, fd, knownSize);
            h = heldFor(fd);
        }
        if (h)
            for (std::size_t i = 0; i < count; ++i)
                if (ranges[i].known) heldKnown(*h, ranges[i].offset, ranges[i].length, ranges[i].known);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) saveRange(file, fd, ranges[i], knownSize);
    flushPending();
}

void Journal::saveRange(JournalFile file, int fd, const Range& range, std::uint64_t knownSize) {
    const int f = static_cast<int>(file);
    // A transaction's journal restores and flushes through descriptors of its own: the cursor
    // that wrote may be closed before the transaction ends.
    fds_[f] = member_ ? ownFd(f, fd) : fd;
    if (!sized_[f] && knownSize == kInsideFile) {
        // Nothing of the range lies beyond the file: every byte of it is an original.
        saveOriginals(file, fd, range, range.offset + range.length);
        return;
    }
    if (!sized_[f]) {
        if (knownSize == ~std::uint64_t(0)) {
            struct stat st;
            if (::fstat(fd, &st) != 0) fail(std::string("cannot read a file of the table: ") + std::strerror(errno));
            knownSize = static_cast<std::uint64_t>(st.st_size);
        }
        size_[f] = knownSize;
        sized_[f] = true;
        appendEntry(file, kSize, size_[f], {});
    }
    // Bytes beyond the file's size before the post go with the size; only older bytes count.
    saveOriginals(file, fd, range, std::min(range.offset + range.length, size_[f]));
}

void Journal::saveOriginals(JournalFile file, int fd, const Range& range, std::uint64_t end) {
    const int f = static_cast<int>(file);
    auto& done = saved_[f];
    std::string bytes;
    {
        const std::uint64_t offset = range.offset;
        std::uint64_t a = offset;
        while (a < end) {
            // Skip what this post saved already: the first original is the one to restore.
            auto it = done.upper_bound(a);
            if (it != done.begin()) {
                auto prev = std::prev(it);
                if (prev->second > a) {
                    a = prev->second;
                    continue;
                }
            }
            std::uint64_t b = it == done.end() ? end : std::min(end, it->first);
            const auto n = static_cast<std::size_t>(b - a);
            if (range.known) {
                appendEntry(file, kData, a, range.known + (a - offset), n);
            } else {
                bytes.resize(n);
                if (!readAll(fd, bytes.data(), n, a))
                    fail(std::string("cannot read a file of the table: ") + std::strerror(errno));
                appendEntry(file, kData, a, bytes);
            }
            done[a] = b;
            // Merge with neighbours so the map stays small.
            auto cur = done.find(a);
            if (cur != done.begin()) {
                auto prev = std::prev(cur);
                if (prev->second == a) {
                    prev->second = b;
                    done.erase(cur);
                    cur = prev;
                }
            }
            auto next = std::next(cur);
            if (next != done.end() && next->first == cur->second) {
                cur->second = next->second;
                done.erase(next);
            }
            a = b;
        }
    }
}

bool Journal::coverAppend(int fd, const unsigned char* lengths) {
    if (forwarded_ > 0 || member_) return false;  // a transaction's commit is its own
    if (depth_ == 0 || !writable_ || !locks_->alone() || durability().sync) return false;
    // Only an append that is the first write of its post: the rule knows nothing of memo blocks
    // or index pages.
    if (written_ || !pending_.empty() || sized_[0] || sized_[1] || sized_[2]) return false;
    if (!appendRule_) {
        settleOwnLog();
        appendEntry(JournalFile::Table, kData, 8, std::string(reinterpret_cast<const char*>(lengths), 4));
        writeHeader(kAppend);
        openFile(true);
        bool ok = writeAll(fd_, pending_.data(), pending_.size(), 0);
        pending_.clear();
        if (!ok) fail(std::string("cannot write the journal: ") + std::strerror(errno));
        appendRule_ = true;
    }
    fds_[0] = fd;
    covered_ = true;
    return true;
}

bool Journal::cutUncounted(int fd, const std::string& layout, bool apply) {
    unsigned char h[12];
    if (layout.size() != 4 || !readAll(fd, h, sizeof h, 0) || std::memcmp(h + 8, layout.data(), 4) != 0) return false;
    const std::uint64_t headerLength = h[8] | (h[9] << 8), recordLength = h[10] | (h[11] << 8);
    const std::uint64_t end = headerLength + static_cast<std::uint64_t>(get32(h + 4)) * recordLength;
    struct stat st;
    if (::fstat(fd, &st) != 0) fail(std::string("cannot read a file of the table: ") + std::strerror(errno));
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size < end + 1) return false;
    // A row cut short by the kill may have put its first byte where the end-of-file mark was.
    unsigned char mark = 0;
    if (size == end + 1 && (!readAll(fd, &mark, 1, end) || mark == 0x1A)) return false;
    if (!apply) return true;
    static const unsigned char eof = 0x1A;
    if (!writeAll(fd, &eof, 1, end) || (beforeWrite(-1, nullptr, 0, 0), ::ftruncate(fd, static_cast<off_t>(end + 1))) != 0)
        fail("cannot roll back an unfinished change of " + tableName_ + ": " + std::strerror(errno));
    return true;
}

void Journal::invalidate(bool flush) {
    appendRule_ = false;
    committed_ = 0;
    if (fd_ < 0) return;
    static const unsigned char zero[8] = {};
    if (!writeAll(fd_, zero, sizeof zero, 0)) fail(std::string("cannot write the journal: ") + std::strerror(errno));
    if (flush && durability().sync) syncFd(fd_);
}

void Journal::commit() {
    if (forwarded_ > 0) {
        --forwarded_;
        TxnOps::postEnd(*joined_);
        return;
    }
    if (depth_ == 0) return;
    if (--depth_ > 0 || !writable_) return;
    if (failed_) {
        ++depth_;
        abort();
        return;
    }
    struct Unlock {
        Journal& j;
        ~Unlock() { j.locks_->unlockJournal(); }
    } unlock{*this};
    if (holding_) {
        holding_ = false;
        if (holdsAny()) {
            try {
                commitHeld();
            } catch (...) {
                dropHeld();
                notifyRollback();
                throw;
            }
        }
        return;
    }
    if (!written_) return;
    if (durability().sync)
        for (int fd : fds_)
            if (fd >= 0) syncFd(fd);
    invalidate();
    written_ = false;
}

void Journal::abort() {
    if (forwarded_ > 0) {
        // A write of the transaction failed: all of the transaction is taken back now.
        --forwarded_;
        TxnOps::postEnd(*joined_);
        TxnOps::fail(tableName_, "the change could not be completed; nothing of it was kept");
        return;
    }
    if (depth_ == 0) return;
    if (!writable_) {
        --depth_;
        return;
    }
    if (--depth_ > 0) {
        failed_ = true;
        return;
    }
    if (holding_) {
        // Nothing reached a file.
        holding_ = false;
        dropHeld();
        try {
            notifyRollback();
        } catch (...) {
        }
    }
    if (written_ || covered_) {
        try {
            rollbackFromFile(true);
        } catch (...) {
            // The journal stays; the next writer or opener rolls it back.
        }
    }
    written_ = failed_ = covered_ = false;
    locks_->unlockJournal();
}

bool Journal::pending() {
    bool mine = fd_ < 0;
    int fd = fd_ >= 0 ? fd_ : ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    unsigned char h[kHeaderSize];
    const int version = readAll(fd, h, sizeof h, 0) ? versionOf(h) : 0;
    bool valid = version != 0;
    // A log this program writes is complete in its files as far as programs see them.
    if (valid && isOwnLog(fd, h)) valid = false;
    if (valid && get32(h + 8) == kPost) {
        // A transaction's journal whose transaction file is gone was committed: nothing to undo.
        std::string txnFile = TxnOps::txnFileOf(fd, h);
        if (!txnFile.empty() && !exists(txnFile)) valid = false;
    }
    if (valid && get32(h + 8) == kAppend) {
        // The append rule leaves something to undo only when the table holds more than it counts.
        unsigned char e[kEntrySize + 4];
        std::string layout;
        if (readAll(fd, e, sizeof e, kHeaderSize) && get32(e) == kEntryMagic && get64(e + 24) == get64(h + 16) &&
            get32(e + 16) == 4 && get64(e + 32) == entrySum(version, e, e + kEntrySize, 4))
            layout.assign(reinterpret_cast<const char*>(e + kEntrySize), 4);
        int table = paths_[0].empty() ? -1 : ::open(paths_[0].c_str(), O_RDONLY | O_CLOEXEC);
        try {
            valid = table >= 0 && cutUncounted(table, layout, false);
        } catch (...) {
            valid = true;
        }
        if (table >= 0) xbase::detail::closeDescriptor(table);
    }
    if (mine) xbase::detail::closeDescriptor(fd);
    return valid;
}

bool Journal::recover() {
    if (fd_ < 0) {
        if (!exists(path_)) return false;
        openFile(false);
        if (fd_ < 0) return false;
    }
    // Also the append rule with nothing to cut is taken away, not left for a later opener.
    unsigned char h[kHeaderSize];
    if (!readAll(fd_, h, sizeof h, 0) || versionOf(h) == 0) return false;
    if (isOwnLog(fd_, h)) return false;
    // Still the header of this member's last transaction, which committed: nothing to undo, and
    // nobody else has taken the journal lock since (whoever does zeroes the header or writes
    // their own), so no other program has written the table either.
    if (committed_ != 0 && get64(h + 16) == committed_ && get32(h + 8) == kPost) {
        if (locks_ && locks_->tracker()) locks_->tracker()->continueHold();
        return false;
    }
    rollbackFromFile(false);
    return true;
}

void Journal::rollbackFromFile(bool own) {
    pending_.clear();
    struct stat st;
    if (::fstat(fd_, &st) != 0) fail(std::string("cannot read the journal: ") + std::strerror(errno));
    std::vector<unsigned char> all(static_cast<std::size_t>(st.st_size));
    if (!all.empty() && !readAll(fd_, all.data(), all.size(), 0))
        fail(std::string("cannot read the journal: ") + std::strerror(errno));
    const int version = all.size() < kHeaderSize ? 0 : versionOf(all.data());
    if (version == 0) return;
    const std::uint32_t kind = get32(all.data() + 8);
    const std::uint64_t nonce = get64(all.data() + 16);
    std::vector<Entry> entries;
    // Entries count up to the first that is incomplete or of an older post: a writer stopped
    // while writing an entry had not yet touched the bytes it describes.
    for (std::size_t at = kHeaderSize; at + kEntrySize <= all.size();) {
        const unsigned char* e = all.data() + at;
        std::uint32_t len = get32(e + 16);
        if (get32(e) != kEntryMagic || get64(e + 24) != nonce || e[4] > 2 || at + kEntrySize + len > all.size()) break;
        if (entrySum(version, e, e + kEntrySize, len) != get64(e + 32)) break;
        entries.push_back({e[4], e[5], get64(e + 8), std::string(reinterpret_cast<const char*>(e + kEntrySize), len)});
        at += kEntrySize + len;
    }
    // A transaction's journal: undone only while its transaction file exists (before the commit
    // point); after it the table stands as the transaction left it.
    std::string txnFile;
    if (!entries.empty() && entries.front().kind == kTxnRef) txnFile = entries.front().data;
    const bool committed = !txnFile.empty() && !exists(txnFile);

    if (kind == kLog) {
        replayLog(all, own);
    } else if (kind == kPack) {
        std::string newTable, newIndex;
        for (auto& e : entries)
            if (e.kind == kName) (e.file == 0 ? newTable : newIndex) = e.data;
        if (!newTable.empty() && exists(newTable)) {
            // Stopped before the table was replaced: the old table and its index stand.
            ::unlink(newTable.c_str());
            if (!newIndex.empty()) ::unlink(newIndex.c_str());
        } else if (!newIndex.empty() && exists(newIndex) && !paths_[2].empty()) {
            // Stopped between the two renames: the packed table gets its index.
            if (::rename(newIndex.c_str(), paths_[2].c_str()) != 0)
                fail(std::string("cannot complete the interrupted pack: ") + std::strerror(errno));
            syncFolder(folderOf(paths_[2]));
        }
    } else if (kind == kAppend) {
        // The rows the header counts are committed; anything beyond them is an append that did
        // not get as far as its count.
        std::string layout;
        for (auto& e : entries)
            if (e.kind == kData && e.file == 0 && e.offset == 8) layout = e.data;
        int fd = own && fds_[0] >= 0 ? fds_[0] : paths_[0].empty() ? -1 : ::open(paths_[0].c_str(), O_RDWR | O_CLOEXEC);
        const bool opened = fd >= 0 && !(own && fds_[0] >= 0);
        struct Close {
            int fd;
            bool opened;
            ~Close() {
                if (opened) xbase::detail::closeDescriptor(fd);
            }
        } closer{fd, opened};
        if (fd >= 0 && cutUncounted(fd, layout, true)) syncFd(fd);
    } else if (kind == kPost && !committed) {
        int fds[3] = {-1, -1, -1};
        bool opened[3] = {false, false, false};
        auto fdFor = [&](int f) {
            if (fds[f] >= 0) return fds[f];
            if (own && fds_[f] >= 0) return fds[f] = fds_[f];
            if (paths_[f].empty()) return -1;
            fds[f] = ::open(paths_[f].c_str(), O_RDWR | O_CLOEXEC);
            opened[f] = fds[f] >= 0;
            return fds[f];
        };
        struct Close {
            int* fds;
            bool* opened;
            ~Close() {
                for (int i = 0; i < 3; ++i)
                    if (opened[i]) xbase::detail::closeDescriptor(fds[i]);
            }
        } closer{fds, opened};
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            if (it->kind != kData) continue;
            int fd = fdFor(it->file);
            if (fd < 0) continue;
            if (!writeAll(fd, it->data.data(), it->data.size(), it->offset))
                fail("cannot roll back an unfinished change of " + tableName_ + ": " + std::strerror(errno));
        }
        for (auto& e : entries) {
            if (e.kind != kSize) continue;
            int fd = fdFor(e.file);
            if (fd < 0) continue;
            beforeWrite(-1, nullptr, 0, 0);
            if (::ftruncate(fd, static_cast<off_t>(e.offset)) != 0)
                fail("cannot roll back an unfinished change of " + tableName_ + ": " + std::strerror(errno));
            if (e.file == static_cast<std::uint8_t>(JournalFile::Index) && e.offset >= 12) {
                // Other programs keep index pages while the counter in the header stays as they
                // saw it; the restored header's counter moves past any value the stopped writer
                // may have written, so they all read the pages anew.
                unsigned char c[4];
                if (readAll(fd, c, 4, 8)) {
                    std::uint32_t n = get32(c) + 2;
                    put32(c, n);
                    writeAll(fd, c, 4, 8);
                }
            }
        }
        for (int i = 0; i < 3; ++i)
            if (fds[i] >= 0) syncFd(fds[i]);
    }
    // A committed transaction's journal is only zeroed: nothing was restored that a flush
    // would have to keep, and its transaction file's removal is what made it committed.
    invalidate(false);
    if (committed) return;
    syncFd(fd_);
    notifyRollback();
    // The other tables of a transaction whose writer is gone are rolled back too, as far as
    // nobody holds them; the transaction file goes once none of them needs it.
    if (!txnFile.empty() && !own && settle_) TxnOps::settle(txnFile, path_);
}

void Journal::notifyRollback() {
    auto listeners = rollbackListeners_;
    for (auto& f : listeners) f.second();
}

void Journal::recordPack(const std::string& newTable, const std::string& newIndex) {
    if (joined_ || transactionCollecting())
        fail("a pack or rebuild of the table cannot be part of a transaction");
    locks_->lockJournal();
    appendRule_ = false;  // the pack's record takes its place (every covered append is counted)
    try {
        settleOwnLog();
        pending_.clear();
        nonce_ = freshNonce();
        appendEntry(JournalFile::Table, kName, 0, newTable);
        if (!newIndex.empty()) appendEntry(JournalFile::Index, kName, 0, newIndex);
        openFile(true);
        writeHeader(kPack);
        if (!writeAll(fd_, pending_.data(), pending_.size(), 0))
            fail(std::string("cannot write the journal: ") + std::strerror(errno));
        pending_.clear();
        syncFd(fd_);
    } catch (...) {
        pending_.clear();
        locks_->unlockJournal();
        throw;
    }
}

void Journal::endPack() {
    try {
        invalidate();
        syncFd(fd_);
    } catch (...) {
        locks_->unlockJournal();
        throw;
    }
    locks_->unlockJournal();
}

JournalScope::JournalScope(Journal& j) : j_(j), exceptions_(std::uncaught_exceptions()) { j_.begin(); }

JournalScope::~JournalScope() noexcept(false) {
    if (std::uncaught_exceptions() > exceptions_) j_.abort();
    else j_.commit();
}

// ---- transactions across tables

struct TxnMember {
    dev_t dev = 0;
    ino_t ino = 0;
    std::string tablePath;   // absolute: the transaction file names it
    int fd = -1;             // the transaction's own descriptor of the table: its locks
    TableLocks locks;
    Journal journal;
    std::vector<Journal*> cursors;
    bool listed = false;
    // The read lock on the table's open byte was granted at the join (and, kept, is held still:
    // while the member is in keptOpen another thread may clear it, under keptOpenBusy).
    bool openHeld = false;
    bool registered = false;  // put in keptOpen by its thread (another may have taken it out)
    // Kept by a run with its journal lock (and header lock) still held since its last commit; the
    // shared state of the table that names this thread the lock's holder meanwhile. Cleared
    // under keptOpenBusy: a cursor of the table closed on another thread lets go of it.
    bool retained = false;
    bool headerRetained = false;
    std::shared_ptr<SharedFileState> retainedTracker;
    ~TxnMember();
};

namespace {
// The kept members (below) that keep their table's open lock between transactions, of every
// thread: a cursor of the table closed on any thread lets go of them (keptOpenRelease), so that
// the lock lasts only while a cursor of this program has the table open anyway. A spin lock,
// reset in a child made by fork(), which must not touch its parent's locks.
struct KeptOpen {
    dev_t dev;
    ino_t ino;
    TxnMember* member;
};
std::atomic_flag keptOpenBusy = ATOMIC_FLAG_INIT;
std::vector<KeptOpen> keptOpen;
std::atomic<std::size_t> keptOpenCount{0};
struct KeptOpenGuard {
    KeptOpenGuard() {
        while (keptOpenBusy.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
    }
    ~KeptOpenGuard() { keptOpenBusy.clear(std::memory_order_release); }
};
void keptOpenAfterFork() {
    keptOpenBusy.clear();
    for (auto& k : keptOpen) k.member->openHeld = false;  // the parent's, not this child's
    keptOpen.clear();
    keptOpenCount = 0;
}
void keptOpenAdd(TxnMember& m) {
    static std::once_flag once;
    std::call_once(once, [] { ::pthread_atfork(nullptr, nullptr, keptOpenAfterFork); });
    KeptOpenGuard g;
    keptOpen.push_back({m.dev, m.ino, &m});
    keptOpenCount = keptOpen.size();
    m.registered = true;
}
// The run's hold of the member's journal lock ends for this program (under keptOpenBusy). Its
// bytes stay locked until the descriptor closes: a member let go in a child made by fork() must
// not unlock them, they are its parent's too.
void forgetRetainedLocked(TxnMember& m) {
    if (!m.retained) return;
    m.retained = false;
    if (m.retainedTracker) m.retainedTracker->journalReleased();
    m.retainedTracker.reset();
}
// A run's kept locks of the member go (under keptOpenBusy): this thread no longer holds the
// journal lock, then the bytes are let go.
void dropRetainedLocked(TxnMember& m) {
    const bool held = m.retained;
    forgetRetainedLocked(m);
    if (held && m.fd >= 0) unlockRange(m.fd, lockbyte::Header, 2);  // the header and journal bytes
}
// Takes the member out of the list; whether it holds the open lock still. held: whether it
// holds the journal lock its run kept (taken over by the caller).
bool keptOpenTake(TxnMember& m, bool* held = nullptr) {
    if (held) *held = false;
    if (!m.registered) return false;
    m.registered = false;
    KeptOpenGuard g;
    if (held && m.retained) {
        *held = true;
        m.retained = false;
        m.retainedTracker.reset();
    }
    keptOpen.erase(std::remove_if(keptOpen.begin(), keptOpen.end(), [&](const KeptOpen& k) { return k.member == &m; }),
                   keptOpen.end());
    keptOpenCount = keptOpen.size();
    return m.openHeld;
}
} // namespace

TxnMember::~TxnMember() {
    {
        KeptOpenGuard g;
        forgetRetainedLocked(*this);
    }
    keptOpenTake(*this);
    if (fd >= 0) xbase::detail::closeDescriptor(fd);  // releases every lock the transaction held on the table
}

bool keptOpenRelease(std::uint64_t dev, std::uint64_t ino) {
    if (keptOpenCount.load() == 0) return false;
    KeptOpenGuard g;
    bool any = false;
    for (auto it = keptOpen.begin(); it != keptOpen.end();) {
        if (static_cast<std::uint64_t>(it->dev) != dev || static_cast<std::uint64_t>(it->ino) != ino) {
            ++it;
            continue;
        }
        dropRetainedLocked(*it->member);
        if (it->member->fd >= 0) unlockRange(it->member->fd, lockbyte::Open, 1);
        it->member->openHeld = false;
        it = keptOpen.erase(it);
        any = true;
    }
    keptOpenCount = keptOpen.size();
    return any;
}

namespace {

struct TxnState {
    int depth = 0;
    bool off = false;        // switched off for a comparison: every write journalled on its own
    bool holdEvery = false;  // every table holds its writes, also without syncs (Transaction::Rows::Many)
    bool failed = false;
    std::string failFile, failReason;
    std::string path;        // the transaction file; created with the first write
    int fd = -1;
    bool spare = false;      // fd is the thread's spare file (below), linked under the name
    std::uint64_t end = 0;
    std::vector<std::unique_ptr<TxnMember>> members;
    std::vector<std::string> listed;  // the tables the transaction file names
};
thread_local TxnState txn;
thread_local int runDepth = 0;
std::atomic<bool> switchedOff{false};
thread_local bool settling = false;

std::string hex16(std::uint64_t v) {
    static const char* digits = "0123456789abcdef";
    std::string s(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4) s[static_cast<std::size_t>(i)] = digits[v & 15];
    return s;
}

std::string absolutePath(const std::string& p) {
    std::error_code ec;
    auto a = std::filesystem::absolute(p, ec);
    return ec ? p : a.lexically_normal().string();
}

} // namespace

bool transactionCollecting() { return txn.depth > 0 && !txn.off; }

int transactionDepth() { return txn.depth; }

void transactionSwitchOff(bool off) { switchedOff = off; }

void transactionEnter(bool holdEvery) {
    if (txn.depth++ > 0) return;
    txn.off = switchedOff.load();
    txn.holdEvery = holdEvery;
    txn.failed = false;
    txn.failFile.clear();
    txn.failReason.clear();
}

void transactionLeave(bool commit) {
    if (txn.depth == 0) return;
    if (txn.depth > 1) {
        --txn.depth;
        // An inner part taken back takes back the whole.
        if (!commit) TxnOps::fail({}, "the change was cancelled; nothing of it was kept");
        return;
    }
    txn.depth = 0;
    if (commit) {
        TxnOps::commitAll();
    } else {
        if (!txn.failed) TxnOps::rollbackAll();
        TxnOps::endAll();
    }
}

Journal* Journal::route() {
    if (forwarded_ > 0) return joined_;
    if (member_ || !writable_ || depth_ > 0 || !transactionCollecting()) return nullptr;
    joinTransaction();
    return joined_;
}

void Journal::joinTransaction() {
    if (member_ || !writable_ || joined_ || !transactionCollecting()) return;
    TxnOps::join(*this);
}

void Journal::joinIfMember() { TxnOps::joinIfMember(*this); }

void Journal::leaveTransaction() {
    TxnMember* m = joinedMember_;
    if (m) {
        auto& c = m->cursors;
        c.erase(std::remove(c.begin(), c.end(), this), c.end());
    }
    if (locks_ && locks_->delegate()) locks_->delegateTo(nullptr);
    joined_ = nullptr;
    joinedMember_ = nullptr;
    forwarded_ = 0;
}

int Journal::ownFd(int file, int cursorFd) {
    if (own_[file] >= 0) {
        if (ownChecked_[file]) return own_[file];
        // Kept from an earlier transaction: it serves while it names the file the cursor
        // writes (an index rebuilt beside itself, a table packed, replace the file by name).
        // The table's is known: the member was taken for the cursor's table file.
        if (file == 0 && ownId_[0][0] == tableId_[0] && ownId_[0][1] == tableId_[1]) {
            ownChecked_[0] = true;
            return own_[0];
        }
        struct stat st;
        if (cursorFd >= 0 && ::fstat(cursorFd, &st) == 0 && static_cast<std::uint64_t>(st.st_dev) == ownId_[file][0] &&
            static_cast<std::uint64_t>(st.st_ino) == ownId_[file][1]) {
            ownChecked_[file] = true;
            return own_[file];
        }
        xbase::detail::closeDescriptor(own_[file]);
        own_[file] = -1;
    }
    if (paths_[file].empty()) fail("a file of the table has no name");
    own_[file] = ::open(paths_[file].c_str(), O_RDWR | O_CLOEXEC);
    if (own_[file] < 0) fail("cannot open " + baseOf(paths_[file]) + ": " + std::strerror(errno));
    struct stat st;
    if (::fstat(own_[file], &st) == 0) {
        ownId_[file][0] = static_cast<std::uint64_t>(st.st_dev);
        ownId_[file][1] = static_cast<std::uint64_t>(st.st_ino);
    } else {
        ownId_[file][0] = ownId_[file][1] = 0;
    }
    ownChecked_[file] = true;
    return own_[file];
}

void Journal::reuseAsMember(bool openKept) {
    dropHeld();
    depth_ = 0;
    failed_ = written_ = covered_ = appendRule_ = holding_ = false;
    checked_ = false;
    seq_ = 0;
    pending_.clear();
    end_ = 0;
    for (int i = 0; i < 3; ++i) {
        fds_[i] = -1;
        sized_[i] = false;
        saved_[i].clear();
        ownChecked_[i] = false;
    }
    settle_ = true;
    if (openKept) {
        // Nobody could open the table exclusively since the descriptors were last checked (the
        // member held its open lock all along): no file of the table was replaced (a pack, an
        // index rebuilt beside itself or made anew need the table exclusively), and the journal
        // was not removed (only whoever can make the open lock exclusive removes it).
        for (int i = 0; i < 3; ++i) ownChecked_[i] = own_[i] >= 0;
        return;
    }
    // The journal file may have been removed by the last closer of the table and made anew by
    // another program since: the kept descriptor serves only while the name still leads to it.
    // (Nobody renames a journal: one still linked is the one its name leads to.)
    if (fd_ >= 0) {
        struct stat st;
        if (::fstat(fd_, &st) != 0 || st.st_nlink == 0) {
            xbase::detail::closeDescriptor(fd_);
            fd_ = -1;
        }
    }
}

namespace {
void attachCursor(TxnMember& m, Journal& cursor, TableLocks* locks) {
    m.cursors.push_back(&cursor);
    if (locks) locks->delegateTo(&m.locks);
}
} // namespace

void TxnOps::joinIfMember(Journal& cursor) {
    if (cursor.member_ || !cursor.writable_ || cursor.joined_ || !transactionCollecting() || !cursor.locks_) return;
    std::uint64_t dev = 0, ino = 0;
    if (!cursor.locks_->fileId(dev, ino)) return;
    joinIfMember(cursor, static_cast<dev_t>(dev), static_cast<ino_t>(ino));
}

bool TxnOps::joinIfMember(Journal& cursor, dev_t dev, ino_t ino) {
    for (auto& m : txn.members)
        if (m->dev == dev && m->ino == ino) {
            cursor.joined_ = &m->journal;
            cursor.joinedMember_ = m.get();
            cursor.appendRule_ = false;
            attachCursor(*m, cursor, cursor.locks_);
            return true;
        }
    return false;
}

namespace {
// The members of the thread's last transactions whose tables this program still has open: the
// next transaction on the same table takes one instead of opening the table and its journal
// again. A kept member holds no lock but the read lock on the open byte (keptOpen, let go by
// any cursor of the table that closes) and, in a run, its header and journal locks (retained),
// and is let go when the table's last cursor closes, when
// more are kept than the limit, and in a child made by fork() (whose descriptors share their
// locks with the parent's).
constexpr std::size_t kKeptMembers = 16;
std::atomic<unsigned> forkGeneration{0};

struct KeptMembers {
    unsigned generation = 0;
    std::vector<std::unique_ptr<TxnMember>> members;
    ~KeptMembers() {
        // At the thread's end the descriptors are closed; the objects are left (what their
        // destructors use may be gone already).
        for (auto& m : members) {
            TxnMember* p = m.release();
            TxnOps::closeKept(*p);
        }
    }
};
thread_local KeptMembers kept;

std::vector<std::unique_ptr<TxnMember>>& keptMembers() {
    static std::once_flag once;
    std::call_once(once, [] { ::pthread_atfork(nullptr, nullptr, [] { forkGeneration.fetch_add(1); }); });
    const unsigned g = forkGeneration.load(std::memory_order_relaxed);
    if (kept.generation != g) {
        kept.members.clear();
        kept.generation = g;
    }
    return kept.members;
}
} // namespace

void runEnter() { ++runDepth; }

void runLeave() {
    if (runDepth == 0 || --runDepth > 0) return;
    releaseRunLocks();
}

bool runActive() { return runDepth > 0; }

void releaseRunLocks() {
    if (kept.members.empty()) return;
    // (Asked first: in a child made by fork() it lets go of the parent's members, whose
    // destructors take the guard.)
    auto& ms = keptMembers();
    KeptOpenGuard g;
    for (auto& m : ms) dropRetainedLocked(*m);
}

bool runLocksWaitedFor() {
    if (kept.members.empty()) return false;
    auto& ms = keptMembers();
    KeptOpenGuard g;  // another thread may let go of a member's locks meanwhile
    for (auto& m : ms)
        if (m->retained && m->fd >= 0 && rangeLockedElsewhere(m->fd, lockbyte::Waiting, 1, LockType::Write))
            return true;
    return false;
}

void TxnOps::closeKept(TxnMember& m) {
    {
        KeptOpenGuard g;
        forgetRetainedLocked(m);
    }
    keptOpenTake(m);
    m.openHeld = false;
    for (int* fd : {&m.fd, &m.journal.fd_, &m.journal.own_[0], &m.journal.own_[1], &m.journal.own_[2]})
        if (*fd >= 0) {
            xbase::detail::closeDescriptor(*fd);
            *fd = -1;
        }
}

void TxnOps::forget(const std::string& journalPath) {
    if (kept.members.empty()) return;
    auto& ms = keptMembers();
    ms.erase(std::remove_if(ms.begin(), ms.end(),
                            [&](const std::unique_ptr<TxnMember>& m) { return m->journal.path_ == journalPath; }),
             ms.end());
}

void TxnOps::join(Journal& cursor) {
    if (txn.failed)
        throw Error(cursor.tableName_, "the change was not made: " +
                                           (txn.failReason.empty() ? std::string("an earlier step failed") : txn.failReason));
    if (cursor.member_ || !cursor.writable_ || cursor.joined_ || !transactionCollecting()) return;
    // The cursor's file as its descriptor names it (asked of the system once per descriptor).
    std::uint64_t id[2] = {0, 0};
    if (!cursor.locks_ || !cursor.locks_->fileId(id[0], id[1]))
        cursor.fail(std::string("cannot read the table: ") + std::strerror(errno));
    struct stat st {};
    st.st_dev = static_cast<dev_t>(id[0]);
    st.st_ino = static_cast<ino_t>(id[1]);
    if (joinIfMember(cursor, st.st_dev, st.st_ino)) return;
    // Without syncs a second table ends the first one's hold: its held writes go to its file the
    // way a transaction of several tables writes (its originals in its journal, the transaction
    // file naming it), and the tables write their files as they go. Holding them all to the
    // commit would spare a few writes per table, but costs more processor time than the writes
    // (keeping and looking up the pages); with syncs on it spares a flush of each journal per
    // post, and every table holds. A transaction of many rows in each table holds them all too:
    // there a table's writes as it goes cost far more than keeping its pages.
    if (!durability().sync && !txn.holdEvery) {
        try {
            for (auto& other : txn.members)
                if (other->journal.holding_) other->journal.spillHeld();
        } catch (const Error& e) {
            fail(e.file(), e.reason());
            throw;
        }
    }
    // The member kept from an earlier transaction on this table, when it is the same file by the
    // same names.
    std::unique_ptr<TxnMember> m;
    {
        auto& ms = keptMembers();
        for (auto it = ms.begin(); it != ms.end();) {
            const Journal& k = (*it)->journal;
            const bool same = (*it)->dev == st.st_dev && (*it)->ino == st.st_ino;
            // One kept for a file the name no longer leads to (the table packed) goes too.
            if (!same && k.paths_[0] != cursor.paths_[0]) {
                ++it;
                continue;
            }
            if (same && !m && k.paths_[0] == cursor.paths_[0] && k.paths_[1] == cursor.paths_[1] &&
                k.paths_[2] == cursor.paths_[2] && k.tableName_ == cursor.tableName_)
                m = std::move(*it);
            it = ms.erase(it);
        }
    }
    const bool reused = m != nullptr;
    if (!reused) {
        m = std::make_unique<TxnMember>();
        m->dev = st.st_dev;
        m->ino = st.st_ino;
        m->tablePath = absolutePath(cursor.paths_[0]);
    }
    try {
        if (!reused) {
            m->fd = ::open(cursor.paths_[0].c_str(), O_RDWR | O_CLOEXEC);
            struct stat mine;
            if (m->fd < 0) cursor.fail(std::string("cannot open the table: ") + std::strerror(errno));
            if (::fstat(m->fd, &mine) != 0 || mine.st_dev != st.st_dev || mine.st_ino != st.st_ino)
                cursor.fail("the table was replaced while it was being written; try again");
        }
        m->locks.attach(m->fd, cursor.tableName_);
        m->locks.trackJournal(cursor.locks_->tracker());
        m->locks.retainUntilReleaseAll();
        // Marked open (shared) while the transaction holds it: whoever closes the table last
        // then leaves its journal file in place. Not granted where a cursor of this program
        // has it exclusively, and nobody else can open it then. A kept member may hold it from
        // its last transaction still.
        bool runHeld = false;  // its journal lock, kept by this thread's run since its last commit
        const bool openKept = reused && keptOpenTake(*m, &runHeld);
        if (runHeld) m->locks.adoptJournal(m->headerRetained);
        if (!openKept)
            m->openHeld =
                lockRange(m->fd, lockbyte::Open, 1, LockType::Read, std::chrono::milliseconds(0), cursor.tableName_);
        Journal& j = m->journal;
        j.tableId_[0] = static_cast<std::uint64_t>(st.st_dev);
        j.tableId_[1] = static_cast<std::uint64_t>(st.st_ino);
        if (reused) {
            j.reuseAsMember(openKept);
            j.runHeld_ = runHeld;
        } else {
            j.attach(cursor.paths_[0], cursor.tableName_, &m->locks, true);
            j.member_ = true;
            j.paths_[1] = cursor.paths_[1];
            j.paths_[2] = cursor.paths_[2];
        }
        if (txn.path.empty()) txn.path = m->tablePath + "." + hex16(freshNonce()) + ".txn";
        j.txnFile_ = txn.path;
        // The journal lock (the brief wait) and the rollback of what a stopped writer left; held
        // until the transaction ends.
        j.begin();
        // Its writes are held to the commit (without syncs only while it is alone). Alone in the
        // transaction its journal alone makes the commit; with others, each one's originals go to
        // its journal (naming the transaction file) at the commit, then its pages, and the
        // transaction file's removal is the commit point. A row written several times, a header
        // counted at every append, reach the file once.
        j.holding_ = txn.members.empty() || durability().sync || txn.holdEvery;
    } catch (const Error& e) {
        fail(e.file(), e.reason());
        throw;
    } catch (...) {
        fail(cursor.tableName_, "the change could not be completed; nothing of it was kept");
        throw;
    }
    cursor.joined_ = &m->journal;
    cursor.joinedMember_ = m.get();
    cursor.appendRule_ = false;  // the rule in the journal file is taken away by the member's begin
    attachCursor(*m, cursor, cursor.locks_);
    txn.members.push_back(std::move(m));
}

void TxnOps::postBegin(Journal& member) {
    if (txn.failed || member.depth_ == 0)
        throw Error(member.tableName_, "the change was not made: " +
                                           (txn.failReason.empty() ? std::string("an earlier step failed") : txn.failReason));
    ++member.depth_;
}

void TxnOps::postEnd(Journal& member) {
    if (member.depth_ > 1) --member.depth_;
    // The writes held for a long transaction go to the files every few MiB of a table, their
    // originals first in one write of the journal, as at the commit of several tables. (With
    // syncs on a transaction of one table commits through its log, or by its originals when it
    // is large, and is not spilled.)
    if (member.depth_ == 1 && member.holding_ && (!durability().sync || txn.members.size() > 1) &&
        member.heldBytes() > kSpillHeld) {
        try {
            member.spillHeld(true);
        } catch (const Error& e) {
            fail(e.file(), e.reason());
            throw;
        }
    }
}

void TxnOps::forwardSave() {
    // A write after the transaction failed would stand alone: it is refused.
    if (txn.failed) throw Error(txn.failFile, "the change was not made: " + txn.failReason);
}

bool TxnOps::holdsJournal(const std::string& journalPath) {
    for (auto& m : txn.members)
        if (m->journal.path_ == journalPath) return true;
    return false;
}

namespace {
// The transaction file is made under its name by a hard link to a spare file this thread keeps in
// the folder, whose bytes are already those the file must hold (an action names the same tables
// each time), and goes again by the unlink that is the commit point. That spares the file system
// an inode made and freed per transaction, and the write of the file's bytes. The spare lies
// beside the tables as "qvtxn.<16 hex digits>.spare"; it carries a write lock on its byte 2^40
// while it serves, so a spare whose program stopped (no lock) is removed by the next program
// that makes one in the folder. Where the file system makes no hard links, the file is created
// under its name as before.
constexpr std::uint64_t kSpareLockByte = 1ull << 40;
// After its tables, the file holds a name length no file has: whatever follows is not read.
constexpr unsigned char kNamesEnd[4] = {0xFF, 0xFF, 0xFF, 0xFF};

std::atomic<unsigned> spareForkGeneration{0};

struct Spare {
    std::string folder, path;
    int fd = -1;
    unsigned generation = 0;
    bool unusable = false;              // the folder's file system made no link
    std::vector<unsigned char> bytes;   // what the file holds (up to kNamesEnd)
    // A child made by fork() that ends without exec must not remove its parent's spare.
    ~Spare() { drop(generation == spareForkGeneration.load(std::memory_order_relaxed)); }
    void drop(bool remove) {
        if (fd >= 0) {
            if (remove) ::unlink(path.c_str());
            xbase::detail::closeDescriptor(fd);
        }
        fd = -1;
        folder.clear();
        path.clear();
        bytes.clear();
        unusable = false;
    }
};
thread_local Spare spare;

bool lockSpare(int fd) {
    struct flock l {};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    l.l_start = static_cast<off_t>(kSpareLockByte);
    l.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &l) == 0;
}

// Spares that programs stopped in the folder left behind.
void removeStaleSpares(const std::string& folder) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != 5 + 1 + 16 + 6 || name.rfind("qvtxn.", 0) != 0 || name.compare(22, 6, ".spare") != 0)
            continue;
        int fd = ::open(it->path().c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) continue;
        if (lockSpare(fd)) ::unlink(it->path().c_str());
        xbase::detail::closeDescriptor(fd);
    }
}

// The thread's spare in the folder (made when there is none); -1 where it cannot serve.
int spareIn(const std::string& folder) {
    static std::once_flag once;
    std::call_once(once, [] { ::pthread_atfork(nullptr, nullptr, [] { spareForkGeneration.fetch_add(1); }); });
    if (const unsigned g = spareForkGeneration.load(std::memory_order_relaxed); spare.generation != g) {
        // A child made by fork(): the parent's spare is not this program's to write or remove.
        if (spare.fd >= 0) xbase::detail::closeDescriptor(spare.fd);
        spare.fd = -1;
        spare.drop(false);
        spare.generation = g;
    }
    if (spare.folder == folder) return spare.unusable ? -1 : spare.fd;
    spare.drop(true);
    spare.folder = folder;
    removeStaleSpares(folder);
    for (int attempt = 0; attempt < 4 && spare.fd < 0; ++attempt) {
        spare.path = (std::filesystem::path(folder) / ("qvtxn." + hex16(freshNonce()) + ".spare")).string();
        spare.fd = ::open(spare.path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    }
    if (spare.fd < 0 || !lockSpare(spare.fd)) {
        if (spare.fd >= 0) {
            ::unlink(spare.path.c_str());
            xbase::detail::closeDescriptor(spare.fd);
            spare.fd = -1;
        }
        spare.unusable = true;
        return -1;
    }
    return spare.fd;
}

// Writes what the transaction file holds from byte `at` on into the spare (only where it
// differs), with the end mark after it.
bool writeSpare(const std::vector<unsigned char>& rec, std::uint64_t at) {
    const std::size_t end = static_cast<std::size_t>(at) + rec.size();
    if (spare.bytes.size() == end && std::equal(rec.begin(), rec.end(), spare.bytes.begin() + static_cast<long>(at)))
        return true;
    std::vector<unsigned char> out(rec);
    out.insert(out.end(), kNamesEnd, kNamesEnd + sizeof kNamesEnd);
    spare.bytes.resize(static_cast<std::size_t>(at));
    if (!writeAll(spare.fd, out.data(), out.size(), at)) {
        spare.bytes.clear();
        return false;
    }
    spare.bytes.insert(spare.bytes.end(), rec.begin(), rec.end());
    return true;
}
} // namespace

void TxnOps::list(Journal& member, bool beforeItsJournal) {
    if (beforeItsJournal && txn.fd < 0) return;
    TxnMember* m = nullptr;
    for (auto& x : txn.members)
        if (&x->journal == &member) m = x.get();
    if (!m || m->listed) return;
    if (std::find(txn.listed.begin(), txn.listed.end(), m->tablePath) != txn.listed.end()) {
        m->listed = true;
        return;
    }
    std::vector<unsigned char> rec;
    auto add = [&](const std::string& path) {
        const std::size_t at = rec.size();
        rec.resize(at + 4 + path.size() + 8);
        put32(rec.data() + at, static_cast<std::uint32_t>(path.size()));
        std::memcpy(rec.data() + at + 4, path.data(), path.size());
        put64(rec.data() + at + 4 + path.size(), fnv(reinterpret_cast<const unsigned char*>(path.data()), path.size()));
    };
    add(m->tablePath);
    std::vector<std::string> named{m->tablePath};
    const bool creating = txn.fd < 0;
    if (creating) {
        rec.insert(rec.begin(), kTxnMagic, kTxnMagic + 8);
        txn.end = 0;
        // The file names at once the tables the action is likely to write as well: the other
        // members so far and those of the thread's last transactions (an action writes the same
        // tables every time). A table named that takes no part holds nothing of the transaction:
        // a rollback after a stop treats it as any opener would (its journal, if any, is its own
        // matter), and it never carries this file's name. So later members need no write here.
        auto more = [&](const std::string& path) {
            if (path.empty() || std::find(named.begin(), named.end(), path) != named.end()) return;
            add(path);
            named.push_back(path);
        };
        for (auto& x : txn.members)
            if (!x->listed) more(x->tablePath);
        for (auto& k : keptMembers())
            if (named.size() < 32) more(k->tablePath);
        // Its bytes first, then its name: the file is whole from the moment it exists. (With
        // syncs on the file is made and flushed under its own name: its flushes cost far more
        // than the inode, and what a power loss leaves then follows from the name alone.)
        if (int fd = durability().sync ? -1 : spareIn(folderOf(txn.path)); fd >= 0) {
            if (!writeSpare(rec, 0))
                member.fail("cannot write the transaction file " + baseOf(txn.path) + ": " + std::strerror(errno));
            beforeWrite(-1, nullptr, 0, 0);
            if (::link(spare.path.c_str(), txn.path.c_str()) == 0) {
                txn.fd = fd;
                txn.spare = true;
            } else if (errno == EEXIST) {
                member.fail("cannot create the transaction file " + baseOf(txn.path) + ": " + std::strerror(errno));
            } else {
                spare.drop(true);
                spare.folder = folderOf(txn.path);
                spare.unusable = true;
            }
        }
        if (txn.fd < 0) {
            txn.fd = ::open(txn.path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (txn.fd < 0)
                member.fail("cannot create the transaction file " + baseOf(txn.path) + ": " + std::strerror(errno));
            txn.spare = false;
        }
    }
    // (A spare linked above holds these bytes already.)
    const bool written = txn.spare ? creating || writeSpare(rec, txn.end) : writeAll(txn.fd, rec.data(), rec.size(), txn.end);
    if (!written) member.fail("cannot write the transaction file " + baseOf(txn.path) + ": " + std::strerror(errno));
    txn.end += rec.size();
    if (durability().sync) {
        syncFd(txn.fd);
        if (creating) syncFolder(folderOf(txn.path));
    }
    m->listed = true;
    txn.listed.insert(txn.listed.end(), named.begin(), named.end());
}

void TxnOps::fail(const std::string& file, const std::string& reason) {
    if (txn.failed) return;
    txn.failed = true;
    txn.failFile = file;
    txn.failReason = reason;
    rollbackAll();
    endAll();
}

void TxnOps::rollbackAll() {
    bool whole = true;
    for (auto it = txn.members.rbegin(); it != txn.members.rend(); ++it) {
        TxnMember& m = **it;
        if (!m.journal.written_ && (m.journal.holding_ || m.journal.holdsAny())) {
            // Nothing of it reached the files.
            m.journal.holding_ = false;
            m.journal.dropHeld();
            TableFile::noteRollback(m.dev, m.ino);
            auto cursors = m.cursors;
            for (Journal* c : cursors) {
                try {
                    c->notifyRollback();
                } catch (...) {
                }
            }
            continue;
        }
        if (!m.journal.written_) continue;
        // What it holds never reached the files; what it spilled is in its journal.
        m.journal.holding_ = false;
        m.journal.dropHeld();
        try {
            m.journal.rollbackFromFile(true);
            m.journal.written_ = false;
        } catch (...) {
            // The journal stays (its transaction file too): the next opener rolls it back.
            whole = false;
        }
        TableFile::noteRollback(m.dev, m.ino);
        auto cursors = m.cursors;
        for (Journal* c : cursors) {
            try {
                c->notifyRollback();
            } catch (...) {
                // The cursor reads the file anew at its next step.
            }
        }
    }
    if (whole && txn.fd >= 0) {
        beforeWrite(-1, nullptr, 0, 0);
        ::unlink(txn.path.c_str());
    }
}

void TxnOps::commitAll() {
    if (txn.failed) {
        std::string file = txn.failFile, reason = txn.failReason;
        endAll();
        throw Error(file, reason);
    }
    try {
        const bool several = txn.members.size() > 1;
        for (auto& m : txn.members)
            if (m->journal.holding_) {
                // Spilled before (without syncs), or one of several tables: its held writes go
                // with their originals in its journal, and the transaction file's removal below
                // is the commit point.
                if (m->journal.written_ || several) m->journal.spillHeld(false);
                m->journal.holding_ = false;
                if (m->journal.holdsAny()) m->journal.commitHeld();
            }
        if (durability().sync)
            for (auto& m : txn.members)
                if (m->journal.written_)
                    for (int fd : m->journal.own_)
                        if (fd >= 0) syncFd(fd);
        if (txn.fd >= 0) {
            // The commit point: from here on every table of the transaction stands as written.
            beforeWrite(-1, nullptr, 0, 0);
            markCommitPoint();
            if (::unlink(txn.path.c_str()) != 0 && errno != ENOENT)
                throw Error(baseOf(txn.path), std::string("cannot complete the transaction: ") + std::strerror(errno));
            if (durability().sync) syncFolder(folderOf(txn.path));
        }
    } catch (...) {
        rollbackAll();
        endAll();
        throw;
    }
    bool zeroed = true;
    const bool byTxnFile = txn.fd >= 0;
    for (auto& m : txn.members) {
        if (!m->journal.written_) continue;
        if (byTxnFile && !m->cursors.empty() && m->fd >= 0 && m->journal.txnFile_ == txn.path) {
            // Likely kept for the next transaction, which writes its own header over this one:
            // zeroed only if it is not kept after all (endAll), or by whoever finds it.
            m->journal.committed_ = m->journal.nonce_;
            m->journal.written_ = false;
            continue;
        }
        try {
            // Left behind (not flushed), it names a file that is gone: committed, only zeroed. The
            // commit point is on disk already, so this needs no flush of its own.
            m->journal.invalidate(false);
        } catch (...) {
            zeroed = false;
        }
        m->journal.written_ = false;
    }
    endAll(zeroed);
}

namespace {
// A member's journal left with its committed transaction's header is zeroed when the member goes
// (the next transaction on the table would have written its own header over it).
void zeroCommittedQuietly(Journal& j) {
    try {
        TxnOps::zeroCommitted(j);
    } catch (...) {
        // Left as it is, it names a transaction file that is gone: whoever finds it zeroes it.
    }
}
} // namespace

void TxnOps::zeroCommitted(Journal& j) {
    if (j.committed_ != 0) j.invalidate(false);
}

void TxnOps::endAll(bool keep) {
    std::vector<std::unique_ptr<TxnMember>> keeping;
    for (auto& m : txn.members) {
        // A cursor of this program still joined has the table open (its open lock is held): the
        // table's journal stays, and the member may serve the next transaction.
        const bool cursorsOpen = !m->cursors.empty();
        auto cursors = m->cursors;
        for (Journal* c : cursors) c->leaveTransaction();
        m->journal.depth_ = 0;
        // The journal file goes when nobody else has the table open.
        if (!cursorsOpen) {
            try {
                const bool alone = lockRange(m->fd, lockbyte::Open, 1, LockType::Write, std::chrono::milliseconds(0), {});
                if (alone && !m->journal.pending() && !m->journal.ownLog()) ::unlink(m->journal.path_.c_str());
            } catch (...) {
            }
        }
        const bool kept = keep && cursorsOpen && m->fd >= 0 && !m->journal.holdsAny();
        // In a run, a committed member keeps its journal lock (and header lock) for the next
        // transaction: nobody else can have written the table when that one begins.
        const bool retain = kept && runDepth > 0 && m->openHeld && m->locks.holdsJournal();
        std::shared_ptr<SharedFileState> retainedTracker = retain ? m->locks.tracker() : nullptr;
        const bool headerRetained = retain && m->locks.holdsHeader();
        // Closing the transaction's descriptor (below) lets go of all its locks in one step.
        if (retain) m->locks.forgetAllKeepingHold();
        else m->locks.forgetAllBeforeClose();
        if (kept) {
            // Kept: every lock of its descriptor is let go in one step instead, and the table's
            // shared state is not held beyond the transaction (the next one sets it again). The
            // open lock stays (every other lock lies above it) while a cursor of this program
            // has the table open, which marks it open anyway: the next transaction then needs
            // neither the lock nor a look at whether the table's files are still the same.
            // (A run's member keeps its header and journal locks too: the memo lock and what
            // lies above go.)
            unlockRange(m->fd, retain ? lockbyte::Memo : m->openHeld ? lockbyte::Open + 1 : 0, 0);
            if (retain) {
                m->retainedTracker = std::move(retainedTracker);
                m->headerRetained = headerRetained;
                m->retained = true;
            }
            if (m->openHeld) keptOpenAdd(*m);
            m->locks.trackJournal(nullptr);
            m->cursors.clear();
            m->listed = false;
            keeping.push_back(std::move(m));
        } else if (m) {
            zeroCommittedQuietly(m->journal);
            m->openHeld = false;  // its descriptor closes below
        }
    }
    txn.members.clear();
    if (!keeping.empty()) {
        auto& ms = keptMembers();
        for (auto& m : keeping) ms.push_back(std::move(m));
        if (ms.size() > kKeptMembers) {
            for (std::size_t i = 0; i < ms.size() - kKeptMembers; ++i) zeroCommittedQuietly(ms[i]->journal);
            ms.erase(ms.begin(), ms.begin() + static_cast<long>(ms.size() - kKeptMembers));
        }
    }
    if (txn.fd >= 0 && !txn.spare) xbase::detail::closeDescriptor(txn.fd);
    txn.fd = -1;
    txn.spare = false;
    txn.end = 0;
    txn.path.clear();
    txn.listed.clear();
}

std::string TxnOps::txnFileOf(int journalFd, const unsigned char* h) {
    unsigned char e[kEntrySize];
    if (!readAll(journalFd, e, sizeof e, kHeaderSize) || get32(e) != kEntryMagic || e[5] != kTxnRef ||
        get64(e + 24) != get64(h + 16))
        return {};
    const std::uint32_t len = get32(e + 16);
    if (len == 0 || len > 4096) return {};
    std::string data(len, '\0');
    if (!readAll(journalFd, data.data(), len, kHeaderSize + kEntrySize)) return {};
    if (entrySum(versionOf(h), e, reinterpret_cast<const unsigned char*>(data.data()), len) != get64(e + 32)) return {};
    return data;
}

bool TxnOps::carries(const std::string& journalPath, const std::string& txnFile) {
    int fd = ::open(journalPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    unsigned char h[kHeaderSize];
    bool yes = readAll(fd, h, sizeof h, 0) && versionOf(h) != 0 &&
               get32(h + 8) == kPost && txnFileOf(fd, h) == txnFile;
    xbase::detail::closeDescriptor(fd);
    return yes;
}

void TxnOps::settle(const std::string& txnFile, const std::string& selfJournal) {
    if (settling) return;
    struct Guard {
        Guard() { settling = true; }
        ~Guard() { settling = false; }
    } guard;
    int fd = ::open(txnFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st;
    std::vector<unsigned char> all;
    if (::fstat(fd, &st) == 0) {
        all.resize(static_cast<std::size_t>(st.st_size));
        if (!all.empty() && !readAll(fd, all.data(), all.size(), 0)) all.clear();
    }
    xbase::detail::closeDescriptor(fd);
    // A table is named before the first byte of it is written: one that a writer stopped while
    // naming it (the file cut short) holds nothing of the transaction.
    std::vector<std::string> tables;
    const bool ours = all.size() >= 8 && std::memcmp(all.data(), kTxnMagic, 8) == 0;
    for (std::size_t at = 8; ours && at + 4 <= all.size();) {
        const std::uint32_t len = get32(all.data() + at);
        if (at + 4 + len + 8 > all.size()) break;
        const unsigned char* p = all.data() + at + 4;
        if (fnv(p, len) != get64(p + len)) break;
        tables.emplace_back(reinterpret_cast<const char*>(p), len);
        at += 4 + len + 8;
    }
    // Every table that still holds a change of the transaction, and that nobody holds now, is
    // rolled back here; one another program holds is rolled back by it.
    // (Also one that holds none: a journal the writer was stopped writing goes with it.)
    for (const std::string& t : tables)
        if (Journal::pathFor(t) != selfJournal && exists(Journal::pathFor(t)))
            TableFile::recoverLeftover(t, std::chrono::milliseconds(0));
    for (const std::string& t : tables)
        if (carries(Journal::pathFor(t), txnFile)) return;
    beforeWrite(-1, nullptr, 0, 0);
    ::unlink(txnFile.c_str());
}

} // namespace xbase::detail
