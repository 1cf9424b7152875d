// The DBF half of TableFile: the header, field descriptors and records.
#include "xbase/Table.h"
#include "xbase/WriteFault.h"
#include "xbase/detail/CodePageMap.h"
#include "xbase/detail/ReplacementFile.h"
#include "xbase/detail/StructuralIndex.h"
#include "xbase/detail/TableFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace xbase::detail {
namespace {
bool unwritableForTests = false;
}
} // namespace xbase::detail

namespace xbase::writefault {
void treatTablesAsUnwritable(bool on) { detail::unwritableForTests = on; }
} // namespace xbase::writefault

namespace xbase::detail {

namespace {

// One SharedFileState per file (device and inode) that this program has open.
std::shared_ptr<SharedFileState> sharedStateFor(dev_t dev, ino_t ino, bool create = true) {
    static std::mutex mutex;
    static std::map<std::pair<dev_t, ino_t>, std::weak_ptr<SharedFileState>> files;
    std::lock_guard<std::mutex> lock(mutex);
    auto key = std::make_pair(dev, ino);
    auto it = files.find(key);
    if (it != files.end()) {
        if (auto p = it->second.lock()) return p;
    }
    if (!create) return nullptr;
    for (auto i = files.begin(); i != files.end();) i = i->second.expired() ? files.erase(i) : std::next(i);
    auto p = std::make_shared<SharedFileState>();
    files[key] = p;
    return p;
}

std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void putLe16(unsigned char* p, std::uint32_t v) { p[0] = v & 0xFF; p[1] = (v >> 8) & 0xFF; }
void putLe32(unsigned char* p, std::uint32_t v) {
    p[0] = v & 0xFF; p[1] = (v >> 8) & 0xFF; p[2] = (v >> 16) & 0xFF; p[3] = (v >> 24) & 0xFF;
}

bool knownVersion(unsigned char v) {
    switch (v) {
    case 0x02: case 0x03: case 0x04: case 0x05: case 0x30: case 0x31: case 0x32:
    case 0x43: case 0x63: case 0x83: case 0x8B: case 0xCB: case 0xF5: case 0xFB:
        return true;
    default:
        return false;
    }
}

void todayYmd(unsigned char* p) {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    p[0] = static_cast<unsigned char>(tm.tm_year & 0xFF);  // years since 1900
    p[1] = static_cast<unsigned char>(tm.tm_mon + 1);
    p[2] = static_cast<unsigned char>(tm.tm_mday);
}

std::string sysError(const std::string& what) { return what + ": " + std::strerror(errno); }

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// Writes the whole of data to a new file beside path and renames it over path, so that a
// table is never seen half written.
void writeFileAtomically(const std::string& path, const std::vector<unsigned char>& data,
                         const std::string& nameForErrors) {
    std::string tmp = path + ".XXXXXX";
    std::vector<char> name(tmp.begin(), tmp.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) throw Error(nameForErrors, sysError("cannot create the file"));
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            std::string why = sysError("cannot write the file");
            xbase::detail::closeDescriptor(fd);
            ::unlink(name.data());
            throw Error(nameForErrors, why);
        }
        done += static_cast<std::size_t>(n);
    }
    // mkstemp makes the file private; a table gets the permissions a plain create would give.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    xbase::detail::closeDescriptor(fd);
    if (::rename(name.data(), path.c_str()) != 0) {
        std::string why = sysError("cannot replace the file");
        ::unlink(name.data());
        throw Error(nameForErrors, why);
    }
}

// The memo file a table's rows would point into (NAME.FPT, found without regard to case).
std::string memoPathFor(const std::string& path) {
    auto dot = path.find_last_of('.');
    auto slash = path.find_last_of('/');
    std::string base = path;
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.resize(dot);
    return base + ".FPT";
}

} // namespace

std::string TableFile::baseFileName(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string TableFile::resolvePath(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return path;
    auto slash = path.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    DIR* d = ::opendir(dir.c_str());
    if (!d) return path;
    std::string found;
    while (dirent* e = ::readdir(d)) {
        if (equalNoCase(e->d_name, name)) { found = e->d_name; break; }
    }
    ::closedir(d);
    if (found.empty()) return path;
    return slash == std::string::npos ? found : path.substr(0, slash + 1) + found;
}

TableFile::TableFile() = default;
TableFile::~TableFile() { close(); }

bool TableFile::writable() const { return isOpen() && mode_ != OpenMode::ReadOnly; }

std::uint64_t TableFile::generation() const { return shared_ ? shared_->generation.load() : 0; }

void TableFile::create(const std::string& requested, const std::vector<FieldDef>& fields,
                       unsigned char codePageMark, int memoBlockSize) {
    std::string path = resolvePath(requested);
    std::string name = baseFileName(path);
    if (fields.empty()) throw Error(name, "a table needs at least one field");
    if (fields.size() > 2046) throw Error(name, "a table holds at most 2046 fields");
    std::uint32_t recLen = 1;
    bool memo = false;
    for (const auto& f : fields) {
        auto badField = [&](const std::string& why) { throw Error(name, "field " + f.name + ": " + why); };
        if (f.name.empty() || f.name.size() > 10) badField("a field name has 1 to 10 characters");
        for (char c : f.name)
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
                badField("the name holds a character other than letters, digits and _");
        switch (f.type) {
        case FieldType::Char:
            if (f.width < 1 || f.width > 65534 || f.decimals != 0) badField("a Char field is 1 to 65534 wide");
            break;
        case FieldType::Numeric:
        case FieldType::Float:
            if (f.width < 1 || f.width > 20 || f.decimals < 0 || f.decimals > 15 ||
                (f.decimals > 0 && f.decimals > f.width - 2))
                badField("width " + std::to_string(f.width) + " and decimals " + std::to_string(f.decimals) +
                         " are not a number layout");
            break;
        case FieldType::Date: if (f.width != 8) badField("a Date field is 8 wide"); break;
        case FieldType::Logical: if (f.width != 1) badField("a Logical field is 1 wide"); break;
        case FieldType::Memo: if (f.width != 10) badField("a Memo field is 10 wide"); memo = true; break;
        case FieldType::Integer: if (f.width != 4) badField("an Integer field is 4 wide"); break;
        }
        recLen += static_cast<std::uint32_t>(f.width);
        if (recLen > 65535) throw Error(name, "the record is longer than 65535 bytes");
    }
    if (memo && (memoBlockSize < 32 || memoBlockSize > 65535))
        throw Error(name, "memo block size " + std::to_string(memoBlockSize) + " is not 32 to 65535");

    std::uint32_t headerLen = 32 + 32 * static_cast<std::uint32_t>(fields.size()) + 1;
    std::vector<unsigned char> h(headerLen + 1, 0);
    h[0] = memo ? 0xF5 : 0x03;
    todayYmd(&h[1]);
    putLe32(&h[4], 0);
    putLe16(&h[8], headerLen);
    putLe16(&h[10], recLen);
    h[28] = 0;
    h[29] = codePageMark;
    std::uint32_t at = 1;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        unsigned char* d = &h[32 + 32 * i];
        const auto& f = fields[i];
        for (std::size_t k = 0; k < f.name.size(); ++k) {
            char c = f.name[k];
            d[k] = static_cast<unsigned char>((c >= 'a' && c <= 'z') ? c - 32 : c);
        }
        d[11] = static_cast<unsigned char>(f.type);
        putLe32(&d[12], at);
        if (f.type == FieldType::Char) {
            d[16] = static_cast<unsigned char>(f.width & 0xFF);
            d[17] = static_cast<unsigned char>((f.width >> 8) & 0xFF);  // the wide-character form
        } else {
            d[16] = static_cast<unsigned char>(f.width);
            d[17] = static_cast<unsigned char>(f.decimals);
        }
        at += static_cast<std::uint32_t>(f.width);
    }
    h[headerLen - 1] = 0x0D;
    h[headerLen] = 0x1A;

    if (memo) {
        std::string memoPath = path;
        auto dot = memoPath.find_last_of('.');
        auto slash = memoPath.find_last_of('/');
        std::string ext = dot == std::string::npos || (slash != std::string::npos && dot < slash)
                              ? std::string() : memoPath.substr(dot + 1);
        bool lower = !ext.empty() && std::all_of(ext.begin(), ext.end(), [](char c) { return !(c >= 'A' && c <= 'Z'); });
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) memoPath.resize(dot);
        memoPath = resolvePath(memoPath + (lower ? ".fpt" : ".FPT"));
        std::uint32_t bs = static_cast<std::uint32_t>(memoBlockSize);
        std::uint32_t first = (512 + bs - 1) / bs;
        std::vector<unsigned char> m(512, 0);
        m[0] = (first >> 24) & 0xFF; m[1] = (first >> 16) & 0xFF; m[2] = (first >> 8) & 0xFF; m[3] = first & 0xFF;
        m[6] = (bs >> 8) & 0xFF; m[7] = bs & 0xFF;
        m.resize(static_cast<std::size_t>(first) * bs, 0);
        writeFileAtomically(memoPath, m, baseFileName(memoPath));
    }
    writeFileAtomically(path, h, name);

    // A cursor of this program that still has the replaced file open keeps the old file; make
    // sure a cursor on the same inode (none normally) re-reads its header.
    struct stat st;
    if (::stat(path.c_str(), &st) == 0)
        if (auto s = sharedStateFor(st.st_dev, st.st_ino, false)) s->generation.fetch_add(1);
}

void TableFile::noteRollback(std::uint64_t dev, std::uint64_t ino) {
    if (auto s = sharedStateFor(static_cast<dev_t>(dev), static_cast<ino_t>(ino), false)) {
        s->rollbacks.fetch_add(1);
        s->indexWrites.fetch_add(1);
        s->generation.fetch_add(1);
    }
}

TableFile::Leftover TableFile::recoverLeftover(const std::string& path, std::chrono::milliseconds wait) {
    if (unwritableForTests) return Leftover::CannotWrite;
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return errno == EACCES || errno == EROFS || errno == EPERM ? Leftover::CannotWrite : Leftover::Done;
    struct Close {
        int fd;
        ~Close() { xbase::detail::closeDescriptor(fd); }  // releases the journal lock
    } closer{fd};
    const std::string name = baseFileName(path);
    if (!lockRange(fd, lockbyte::Journal, 1, LockType::Write, wait, name)) return Leftover::Busy;
    TableLocks locks(fd, name);
    Journal journal;
    journal.attach(path, name, &locks, true);
    journal.setMemoPath(resolvePath(memoPathFor(path)));
    journal.setIndexPath(structuralIndexPath(path));
    const bool rolledBack = journal.recover();
    // The journal file goes when nobody has the table open.
    journal.detach(lockRange(fd, lockbyte::Open, 1, LockType::Write, std::chrono::milliseconds(0), name));
    struct stat st;
    if (rolledBack && ::fstat(fd, &st) == 0) noteRollback(st.st_dev, st.st_ino);
    return Leftover::Done;
}

namespace {
bool copyFile(const std::string& from, const std::string& to) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = out >= 0;
    std::vector<char> buf(1 << 20);
    while (ok) {
        ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) { ok = n == 0; break; }
        for (ssize_t done = 0; ok && done < n;) {
            ssize_t w = ::write(out, buf.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            ok = w > 0;
            done += w;
        }
    }
    xbase::detail::closeDescriptor(in);
    if (out >= 0) xbase::detail::closeDescriptor(out);
    return ok;
}

void removeFolder(const std::string& dir) {
    if (dir.empty()) return;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") ::unlink((dir + "/" + n).c_str());
        }
        ::closedir(d);
    }
    ::rmdir(dir.c_str());
}
} // namespace

void TableFile::openSnapshot() {
    const std::string journalPath = Journal::pathFor(path_);
    const std::string memo = resolvePath(memoPathFor(path_)), index = structuralIndexPath(path_);
    const char* tmp = std::getenv("TMPDIR");
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/qvsnapshot-XXXXXX";
        std::vector<char> name(tmpl.begin(), tmpl.end());
        name.push_back('\0');
        if (!mkdtemp(name.data())) fail(sysError("cannot make a copy of the table to read"));
        const std::string dir = name.data();
        auto journalBytes = [&] {
            std::string b;
            int fd = ::open(journalPath.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) return b;
            char c[4096];
            ssize_t n;
            while ((n = ::read(fd, c, sizeof c)) > 0) b.append(c, static_cast<std::size_t>(n));
            xbase::detail::closeDescriptor(fd);
            return b;
        };
        const std::string before = journalBytes();
        const std::string copy = dir + "/" + fileName_;
        const std::string copyMemo = dir + "/" + baseFileName(memo), copyIndex = dir + "/" + baseFileName(index);
        bool ok = copyFile(path_, copy) && copyFile(journalPath, Journal::pathFor(copy));
        struct stat st;
        if (ok && ::stat(memo.c_str(), &st) == 0) ok = copyFile(memo, copyMemo);
        if (ok && ::stat(index.c_str(), &st) == 0) ok = copyFile(index, copyIndex);
        // Nobody took the journal in the meantime (a writer rolls it back before it writes):
        // the copies are the files as the stopped writer left them.
        if (ok && journalBytes() == before) {
            int fd = ::open(copy.c_str(), O_RDWR | O_CLOEXEC);
            if (fd < 0) {
                removeFolder(dir);
                fail(sysError("cannot read the copy of the table"));
            }
            try {
                TableLocks locks(fd, fileName_);
                Journal journal;
                journal.attach(copy, fileName_, &locks, true);
                journal.settleOthers(false);
                journal.setMemoPath(copyMemo);
                journal.setIndexPath(copyIndex);
                journal.recover();
                journal.detach(false);
            } catch (...) {
                xbase::detail::closeDescriptor(fd);
                removeFolder(dir);
                throw;
            }
            xbase::detail::closeDescriptor(fd);
            int readFd = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC);
            if (readFd < 0) {
                removeFolder(dir);
                fail(sysError("cannot read the copy of the table"));
            }
            lockFd_ = fd_;
            fd_ = readFd;
            path_ = copy;
            snapshotDir_ = dir;
            return;
        }
        removeFolder(dir);
        if (!journal_.pending()) return;  // a writer rolled it back meanwhile: the file itself is right
    }
    fail("a change of the table was left unfinished by a program that stopped, and the table cannot be "
         "written here to roll it back; try again");
}

void TableFile::open(const std::string& requested, OpenMode mode) {
    close();
    path_ = resolvePath(requested);
    fileName_ = baseFileName(path_);
    mode_ = mode;
    // A pack replaces the file by a rename and then lets go of the old one: a descriptor that was
    // waiting for the open lock on the old file gets it then, on a file that no longer has the
    // name. So, holding the lock, the name must still lead to this descriptor's file; when it
    // does not, the name is opened again.
    for (int attempt = 1;; ++attempt) {
        openDescriptor();
        struct stat mine, named;
        bool same = ::fstat(fd_, &mine) == 0 && ::stat(path_.c_str(), &named) == 0 &&
                    mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
        if (same) break;
        close();
        if (attempt == 5) throw Error(fileName_, "the table was replaced while it was being opened; try again");
    }
    try {
        journal_.attach(path_, fileName_, &locks_, writable());
        journal_.setMemoPath(resolvePath(memoPathFor(path_)));
        journal_.setIndexPath(structuralIndexPath(path_));
        journal_.onRollback([this] { afterRollback(); });
        // A table the open transaction of this thread already holds (opened again by a later
        // step): its journal lock is the transaction's and nothing is left to roll back.
        if (writable()) journal_.joinIfMember();
        if (writable() && journal_.inTransaction()) {
            HeaderLock header(locks_);
            readHeader();
            checkOpenedHeader();
        } else if (writable()) {
            // A program that stopped in the middle of a post left its journal: the post is
            // undone (under the journal lock, so no living writer is in the middle of one) before
            // the header is read and checked against the file.
            {
                locks_.lockJournal();
                struct Unlock {
                    TableLocks& l;
                    ~Unlock() { l.unlockJournal(); }
                } unlock{locks_};
                journal_.recover();
                HeaderLock header(locks_);
                readHeader();
                checkOpenedHeader();
            }
            // Holding the open lock on the file the name leads to, nobody is packing or
            // rebuilding it: copies such a program left when it was stopped can go.
            ReplacementFile::removeLeftovers(path_);
            ReplacementFile::removeLeftovers(structuralIndexPath(path_));
        } else {
            // A program that stopped in the middle of a change: rolled back here on a descriptor
            // of its own where the file may be written, else read as it stood before the change.
            if (journal_.pending() && !rangeLockedElsewhere(fd_, lockbyte::Journal, 1, LockType::Write)) {
                // (Also where the table may be written but its journal not: it is still there.)
                if (recoverLeftover(path_, lockWaits().brief) == Leftover::CannotWrite ||
                    (journal_.pending() && !rangeLockedElsewhere(fd_, lockbyte::Journal, 1, LockType::Write)))
                    openSnapshot();
            }
            readHeader();
        }
        if (layout_.hasMemo()) openMemo();
        if (writable()) locks_.joinTransactions(&journal_);
    } catch (...) {
        close();
        throw;
    }
}

// Opens path_ and takes the open lock of mode_.
void TableFile::openDescriptor() {
    int flags = (mode_ == OpenMode::ReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC;
    fd_ = ::open(path_.c_str(), flags);
    if (fd_ < 0) {
        int e = errno;
        std::string why = e == ENOENT ? "file not found" : std::string("cannot open: ") + std::strerror(e);
        fd_ = -1;
        throw Error(fileName_, why);
    }
    try {
        struct stat st;
        if (::fstat(fd_, &st) != 0) fail(sysError("cannot read the file"));
        if (!S_ISREG(st.st_mode)) fail("not a table");
        shared_ = sharedStateFor(st.st_dev, st.st_ino);
        seen_ = shared_->generation.load();
        seenRollbacks_ = shared_->rollbacks.load();
        locks_.attach(fd_, fileName_);
        locks_.trackJournal(shared_);
        if (mode_ == OpenMode::Exclusive) locks_.lockOpenExclusive();
        else locks_.lockOpenShared();
    } catch (...) {
        close();
        throw;
    }
}

void TableFile::close() {
    if (fd_ >= 0) {
        // The journal file goes when nobody else has the table open (the open lock can be made
        // exclusive at once).
        bool alone = writable() && (locks_.alone() || lockRange(fd_, lockbyte::Open, 1, LockType::Write,
                                                                std::chrono::milliseconds(0), fileName_));
        journal_.detach(alone);
        xbase::detail::closeDescriptor(fd_);  // releases every lock this cursor held
    }
    if (memoFd_ >= 0) xbase::detail::closeDescriptor(memoFd_);
    if (lockFd_ >= 0) xbase::detail::closeDescriptor(lockFd_);
    fd_ = memoFd_ = lockFd_ = -1;
    if (!snapshotDir_.empty()) {
        removeFolder(snapshotDir_);
        snapshotDir_.clear();
    }
    locks_.detach();
    shared_.reset();
    cache_.clear();
    cache_.shrink_to_fit();
    cacheCount_ = 0;
    forgetKeptRows();
    memoKind_ = MemoKind::None;
    dateStamped_ = false;
}

void TableFile::preadAll(int fd, void* buf, std::size_t n, std::uint64_t off, const std::string& file) const {
    std::size_t got = 0;
    if (heldRead(fd, buf, n, off, got)) {
        if (got < n) throw Error(file, "truncated");
        return;
    }
    auto* p = static_cast<unsigned char*>(buf);
    while (n > 0) {
        ssize_t r = ::pread(fd, p, n, static_cast<off_t>(off));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) throw Error(file, sysError("read failed"));
        if (r == 0) throw Error(file, "truncated");
        p += r;
        n -= static_cast<std::size_t>(r);
        off += static_cast<std::uint64_t>(r);
    }
}

void TableFile::pwriteAll(int fd, const void* buf, std::size_t n, std::uint64_t off, const std::string& file) const {
    if (heldWrite(fd, buf, n, off)) return;
    beforeWrite(fd, buf, n, off);
    const auto* p = static_cast<const unsigned char*>(buf);
    while (n > 0) {
        ssize_t r = ::pwrite(fd, p, n, static_cast<off_t>(off));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) throw Error(file, sysError("write failed"));
        p += r;
        n -= static_cast<std::size_t>(r);
        off += static_cast<std::uint64_t>(r);
    }
}

void TableFile::readHeader() {
    forgetLast();
    std::uint64_t size = 0;
    if (!fileSize(fd_, size)) fail(sysError("cannot read the file"));
    if (size < 32) fail(size == 0 ? "not a table (empty file)" : "not a table (truncated header)");
    unsigned char h[32];
    preadAll(fd_, h, 32, 0, fileName_);
    forgetKnown();
    if (locks_.alone()) {
        std::memcpy(head_, h, 32);
        headKnown_ = true;
        knownSize_ = size;
    }
    if (!knownVersion(h[0])) fail("not a table");
    DbfHeader hd;
    hd.version = h[0];
    hd.recordCount = le32(&h[4]);
    hd.headerLength = le16(&h[8]);
    hd.recordLength = le16(&h[10]);
    hd.flags = h[28];
    hd.codePageMark = h[29];
    if (hd.headerLength < 33 || hd.recordLength < 1) fail("not a table (damaged header)");
    if (hd.headerLength > size) fail("truncated");

    std::vector<unsigned char> rest(hd.headerLength - 32u);
    preadAll(fd_, rest.data(), rest.size(), 32, fileName_);
    std::vector<FieldDef> fields;
    std::uint32_t at = 1;
    std::size_t pos = 0;
    for (;;) {
        if (pos >= rest.size()) break;        // some writers end the descriptors without 0x0D
        if (rest[pos] == 0x0D) break;
        if (pos + 32 > rest.size()) fail("damaged field descriptors");
        const unsigned char* d = &rest[pos];
        FieldDef f;
        for (int k = 0; k < 11 && d[k]; ++k) {
            unsigned char c = d[k];
            if (c < 0x20 || c > 0x7E) fail("damaged field descriptors");
            f.name += static_cast<char>(c);
        }
        while (!f.name.empty() && f.name.back() == ' ') f.name.pop_back();
        if (f.name.empty()) fail("damaged field descriptors (a field without a name)");
        int len = d[16], dec = d[17];
        char type = static_cast<char>(d[11]);
        if (type >= 'a' && type <= 'z') type = static_cast<char>(type - 32);
        auto badLayout = [&] { fail("field " + f.name + " has a damaged layout"); };
        switch (type) {
        case 'C':
            f.type = FieldType::Char;
            f.width = len | (dec << 8);
            break;
        case 'N': case 'F':
            f.type = type == 'N' ? FieldType::Numeric : FieldType::Float;
            f.width = len;
            f.decimals = dec;
            if (len < 1 || dec >= len) badLayout();
            break;
        case 'D': f.type = FieldType::Date; f.width = len; if (len != 8) badLayout(); break;
        case 'L': f.type = FieldType::Logical; f.width = len; if (len != 1) badLayout(); break;
        case 'M': f.type = FieldType::Memo; f.width = len; if (len != 10 && len != 4) badLayout(); break;
        case 'I': f.type = FieldType::Integer; f.width = len; if (len != 4) badLayout(); break;
        default:
            fail("field " + f.name + " has the type '" + std::string(1, static_cast<char>(d[11])) +
                 "', which this program does not read");
        }
        if (f.width < 1) badLayout();
        at += static_cast<std::uint32_t>(f.width);
        if (at > hd.recordLength) fail("field " + f.name + " lies beyond the record length");
        fields.push_back(std::move(f));
        pos += 32;
    }
    if (fields.empty()) fail("not a table (no fields)");

    auto cp = codePageOfMark(hd.codePageMark);
    if (!cp) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "0x%02X", hd.codePageMark);
        fail(std::string("the code page mark ") + buf + " is not one this program reads");
    }

    // The descriptors must account for the whole record and end where the header says the rows
    // begin: otherwise the rows would be read, and written, at the wrong places.
    if (at != hd.recordLength)
        fail("damaged header: the record length " + std::to_string(hd.recordLength) +
             " is not 1 plus the field widths (" + std::to_string(at) + ")");
    const std::uint64_t descEnd = 32 + pos + (pos < rest.size() ? 1 : 0);
    if (pos >= rest.size() && size > hd.headerLength) {
        // No terminator inside the header: the rows must start right after the descriptors,
        // not at the terminator itself.
        unsigned char first;
        preadAll(fd_, &first, 1, hd.headerLength, fileName_);
        if (first == 0x0D)
            fail("damaged header: the header length " + std::to_string(hd.headerLength) +
                 " does not match the field descriptors (" + std::to_string(descEnd + 1) + ")");
    }
    if (hd.headerLength != descEnd && hd.headerLength != descEnd + 263)
        fail("damaged header: the header length " + std::to_string(hd.headerLength) +
             " does not match the field descriptors (" + std::to_string(descEnd) + ")");

    // A program stopped in the middle of an append leaves nothing behind (its journal is rolled
    // back first), so a count the file cannot hold means a cut file: an error, never fewer rows
    // than the header and the index speak of.
    std::uint64_t room = (size - hd.headerLength) / hd.recordLength;
    if (hd.recordCount > room)
        fail("the file is shorter than its header says: " + std::to_string(hd.recordCount) +
             " records, room for " + std::to_string(room));
    header_ = hd;
    layout_ = RecordLayout(std::move(fields), *cp, fileName_, hd.recordLength);
    cacheCount_ = 0;
    forgetKeptRows();
}

// Holding the header lock, with a stopped writer's journal rolled back: nothing may lie after
// the last record but the end-of-file mark or a partial row (another program's write cut short
// before it counted). More would be rows that no header counts and no index holds, and the next
// append would write over them.
void TableFile::checkOpenedHeader() {
    std::uint64_t size = 0;
    if (!fileSize(fd_, size)) fail(sysError("cannot read the file"));
    std::uint64_t end = header_.headerLength + static_cast<std::uint64_t>(header_.recordCount) * header_.recordLength;
    if (size >= end + header_.recordLength)
        fail("the file is longer than its header says: " + std::to_string(header_.recordCount) + " records, room for " +
             std::to_string((size - header_.headerLength) / header_.recordLength));
}

void TableFile::afterRollback() {
    // What this cursor knew of the file may be from the post that was undone.
    forgetLast();
    if (fd_ < 0) return;
    unsigned char h[8];
    preadAll(fd_, h, sizeof h, 0, fileName_);
    header_.recordCount = le32(&h[4]);
    cacheCount_ = 0;
    forgetKnown();
    forgetKeptRows();
    if (shared_) {
        shared_->countEpoch.store(0);  // the count may have gone down
        shared_->generation.fetch_add(1);
        seen_ = shared_->generation.load();
    }
}

bool TableFile::countKnown(std::uint32_t& count) const {
    if (!shared_) return false;
    const std::uint64_t epoch = shared_->heldEpoch();
    if (epoch == 0 || shared_->countEpoch.load() != epoch || shared_->countRollbacks.load() != shared_->rollbacks.load())
        return false;
    count = shared_->count.load();
    return true;
}

void TableFile::noteCount() {
    if (!shared_) return;
    const std::uint64_t epoch = shared_->heldEpoch();
    if (epoch == 0) return;
    shared_->count.store(header_.recordCount);
    shared_->countRollbacks.store(shared_->rollbacks.load());
    shared_->countEpoch.store(epoch);
}

void TableFile::reloadHeader(bool forAppend) {
    // Under this thread's journal hold nobody else changes the header: the count this program
    // read or wrote during the hold is the one on disk. An append also needs the header's
    // bytes, size and end-of-file mark: where this cursor does not know them the read below
    // gives them (with the size and mark its last append left, when the header is as it left it).
    if (std::uint32_t known = 0; countKnown(known) && (!forAppend || (headKnown_ && keptCurrent()))) {
        if (known > header_.recordCount) header_.recordCount = known;
        cacheCount_ = 0;
        seen_ = shared_->generation.load();
        return;
    }
    unsigned char h[32];
    const std::uint64_t before = generation();
    preadAll(fd_, h, sizeof h, 0, fileName_);
    std::uint64_t size = 0;
    const bool asLeft = lastSize_ != ~std::uint64_t(0) && std::memcmp(h, lastHead_, sizeof h) == 0;
    if (asLeft) size = lastSize_;
    else if (!fileSize(fd_, size)) fail(sysError("cannot read the file"));
    std::uint32_t count = le32(&h[4]);
    std::uint64_t room = size > header_.headerLength ? (size - header_.headerLength) / header_.recordLength : 0;
    // While the file is open here no one can pack or empty it (that needs it exclusively), so
    // the count only grows: a count this cursor reconciled at its open stands.
    std::uint32_t fresh = count > room ? static_cast<std::uint32_t>(room) : count;
    if (fresh > header_.recordCount) header_.recordCount = fresh;
    cacheCount_ = 0;
    if (shared_) seen_ = shared_->generation.load();
    if (header_.recordCount == count) noteCount();
    // Under the journal hold nobody else writes the header or appends: its bytes and the file's
    // size stay as read here, with this cursor's own writes, until another cursor writes the file.
    if (!locks_.alone() && count <= room && keepCurrent(before, generation())) {
        std::memcpy(head_, h, sizeof h);
        headKnown_ = true;
        knownSize_ = size;
        eofAt_ = asLeft ? lastEof_ : ~std::uint64_t(0);
    }
}

bool TableFile::sync() {
    if (!shared_) return false;
    std::uint64_t g = shared_->generation.load(std::memory_order_acquire);
    if (g == seen_) return false;
    if (const std::uint64_t r = shared_->rollbacks.load(); r != seenRollbacks_) {
        // A rollback may have taken rows away: the count on disk holds, also a smaller one.
        seenRollbacks_ = r;
        unsigned char h[8];
        preadAll(fd_, h, sizeof h, 0, fileName_);
        header_.recordCount = le32(&h[4]);
        forgetKnown();
        forgetLast();
    }
    reloadHeader();
    seen_ = g;
    return true;
}

std::uint64_t TableFile::afterWrite() {
    cacheCount_ = 0;
    // Another cursor of this program on the same file sees the change by the counter. When no
    // one else wrote since this cursor last looked, its header is still current.
    std::uint64_t old = shared_->generation.fetch_add(1, std::memory_order_acq_rel);
    if (old == seen_) seen_ = old + 1;
    return old;
}

const unsigned char* TableFile::keptRow(std::uint32_t recNo) {
    if (kept_.empty()) return nullptr;
    if (!keptCurrent()) {
        forgetKeptRows();
        return nullptr;
    }
    for (const KeptRow& k : kept_)
        if (k.recNo == recNo) return k.bytes.data();
    return nullptr;
}

bool TableFile::keptCurrent() const {
    return shared_ && keptEpoch_ != 0 && shared_->heldEpoch() == keptEpoch_ &&
           shared_->generation.load(std::memory_order_acquire) == keptGeneration_;
}

void TableFile::forgetKeptRows() {
    kept_.clear();
    keptNext_ = 0;
    keptEpoch_ = 0;
    if (!locks_.alone()) forgetKnown();
}

bool TableFile::keepCurrent(std::uint64_t before, std::uint64_t after) {
    const std::uint64_t epoch = shared_ ? shared_->heldEpoch() : 0;
    if (epoch == 0 || (after != before && after != before + 1)) {
        forgetKeptRows();
        return false;
    }
    if (keptEpoch_ != epoch || keptGeneration_ != before) {
        // Another hold, or another cursor of this program wrote the file since: what was kept
        // may be gone from the file.
        forgetKeptRows();
        keptEpoch_ = epoch;
    }
    keptGeneration_ = after;
    return true;
}

void TableFile::keepRow(std::uint32_t recNo, std::size_t at, const unsigned char* bytes, std::size_t n,
                        std::uint64_t before, std::uint64_t after) {
    if (!keepCurrent(before, after)) return;
    for (KeptRow& k : kept_)
        if (k.recNo == recNo) {
            std::memcpy(k.bytes.data() + at, bytes, n);
            return;
        }
    if (at != 0 || n != header_.recordLength) return;
    KeptRow* row;
    if (kept_.size() < kKeptRows) {
        row = &kept_.emplace_back();
    } else {
        row = &kept_[keptNext_];
        keptNext_ = (keptNext_ + 1) % kKeptRows;
    }
    row->recNo = recNo;
    row->bytes.assign(bytes, bytes + n);
}

const unsigned char* TableFile::record(std::uint32_t recNo, bool backward) {
    sync();
    if (recNo > header_.recordCount) reloadHeader();  // a row another program added since
    if (recNo < 1 || recNo > header_.recordCount) fail("record " + std::to_string(recNo) + " does not exist");
    if (cacheCount_ && recNo >= cacheFirst_ && recNo - cacheFirst_ < cacheCount_)
        return cache_.data() + static_cast<std::size_t>(recNo - cacheFirst_) * header_.recordLength;
    // Read ahead only when the walk goes on from the buffered run, or a few rows past it (a walk
    // through a tag whose rows lie every second or third record: one investor's entries of a
    // month); a jump (an index walk, a key search) reads just its record.
    const std::uint32_t end = cacheFirst_ + cacheCount_;
    bool onward = cacheCount_ && (backward ? recNo + 1 == cacheFirst_ : recNo >= end && recNo - end < kNearRows);
    // A row this cursor read or wrote under the journal hold it is still in (a walk onto the
    // row it just appended goes on from there).
    if (const unsigned char* k = keptRow(recNo)) {
        if (cache_.size() < header_.recordLength) cache_.resize(header_.recordLength);
        std::memcpy(cache_.data(), k, header_.recordLength);
        cacheFirst_ = recNo;
        cacheCount_ = 1;
        cacheEpoch_ = 0;
        return cache_.data();
    }
    std::uint32_t perBuffer = 1;
    if (onward) {
        const std::uint32_t most = std::max<std::uint32_t>(1, (64 * 1024) / header_.recordLength);
        aheadRecords_ = std::min(most, aheadRecords_ ? aheadRecords_ * 2 : 16u);
        perBuffer = aheadRecords_;
    } else {
        aheadRecords_ = 0;
    }
    std::uint32_t first = recNo, count;
    if (backward) {
        first = recNo > perBuffer ? recNo - perBuffer + 1 : 1;
        count = recNo - first + 1;
    } else {
        count = std::min<std::uint32_t>(perBuffer, header_.recordCount - recNo + 1);
    }
    const std::size_t bytes = static_cast<std::size_t>(count) * header_.recordLength;
    if (cache_.size() < bytes) cache_.resize(bytes);
    cacheCount_ = 0;
    const std::uint64_t before = generation();
    preadAll(fd_, cache_.data(), bytes, recordOffset(first), fileName_);
    cacheFirst_ = first;
    cacheCount_ = count;
    // Read under this thread's journal hold with no write of another cursor meanwhile, the run
    // stands for the file until the hold ends (an edit takes its row from it).
    cacheEpoch_ = shared_ && generation() == before ? shared_->heldEpoch() : 0;
    if (count == 1) keepRow(recNo, 0, cache_.data(), header_.recordLength, before, generation());
    return cache_.data() + static_cast<std::size_t>(recNo - first) * header_.recordLength;
}

void TableFile::readRecord(std::uint32_t recNo, unsigned char* out) {
    std::memcpy(out, record(recNo), header_.recordLength);
}

void TableFile::readRecordFresh(std::uint32_t recNo, unsigned char* out) {
    sync();
    if (recNo > header_.recordCount) reloadHeader();
    if (recNo < 1 || recNo > header_.recordCount) fail("record " + std::to_string(recNo) + " does not exist");
    const bool buffered = cacheCount_ && recNo >= cacheFirst_ && recNo - cacheFirst_ < cacheCount_;
    if (const unsigned char* k = keptRow(recNo)) {
        // Read or written by this cursor under the journal hold it is still in: the file holds it so.
        std::memcpy(out, k, header_.recordLength);
    } else if (buffered && cacheEpoch_ != 0 && shared_ && shared_->heldEpoch() == cacheEpoch_) {
        // In a run read under the same hold, which no other cursor has written since (its write
        // would have dropped the run at the sync above): the file holds it so too.
        std::memcpy(out, cache_.data() + static_cast<std::size_t>(recNo - cacheFirst_) * header_.recordLength,
                    header_.recordLength);
        const std::uint64_t now = generation();
        keepRow(recNo, 0, out, header_.recordLength, now, now);
    } else {
        const std::uint64_t before = generation();
        preadAll(fd_, out, header_.recordLength, recordOffset(recNo), fileName_);
        keepRow(recNo, 0, out, header_.recordLength, before, generation());
    }
    if (cacheCount_ && recNo >= cacheFirst_ && recNo - cacheFirst_ < cacheCount_)
        std::memcpy(cache_.data() + static_cast<std::size_t>(recNo - cacheFirst_) * header_.recordLength, out,
                    header_.recordLength);
}

void TableFile::afterRecordWrite(std::uint32_t recNo, std::size_t at, const unsigned char* bytes, std::size_t n) {
    const std::uint32_t first = cacheFirst_, count = cacheCount_;
    const std::uint64_t before = afterWrite();
    keepRow(recNo, at, bytes, n, before, before + 1);
    if (count && recNo >= first && recNo - first < count) {
        std::memcpy(cache_.data() + static_cast<std::size_t>(recNo - first) * header_.recordLength + at, bytes, n);
        cacheFirst_ = first;
        cacheCount_ = count;
    }
}

void TableFile::writeRecord(std::uint32_t recNo, const unsigned char* image, const unsigned char* original) {
    if (!writable()) fail("the table is open read-only");
    sync();
    if (recNo > header_.recordCount) reloadHeader();
    if (recNo < 1 || recNo > header_.recordCount) fail("record " + std::to_string(recNo) + " does not exist");
    // A counted row lies inside the file and its write changes nothing of the header (the date
    // is stamped below, journalled there): the row alone goes to the journal, with no look at the
    // header or the file's size.
    journal_.save(JournalFile::Table, fd_, {{recordOffset(recNo), header_.recordLength, original}},
                  Journal::kInsideFile);
    pwriteAll(fd_, image, header_.recordLength, recordOffset(recNo), fileName_);
    if (!dateStamped_) stampDate();
    afterRecordWrite(recNo, 0, image, header_.recordLength);
}

void TableFile::writeDeletionFlag(std::uint32_t recNo, bool deleted) {
    if (!writable()) fail("the table is open read-only");
    sync();
    if (recNo > header_.recordCount) reloadHeader();
    if (recNo < 1 || recNo > header_.recordCount) fail("record " + std::to_string(recNo) + " does not exist");
    unsigned char flag = deleted ? '*' : ' ';
    journal_.save(JournalFile::Table, fd_, {{recordOffset(recNo), 1, nullptr}}, Journal::kInsideFile);
    pwriteAll(fd_, &flag, 1, recordOffset(recNo), fileName_);
    if (!dateStamped_) stampDate();
    afterRecordWrite(recNo, 0, &flag, 1);
}

std::uint32_t TableFile::appendRecord(const unsigned char* image, bool wholePost) {
    if (!writable()) fail("the table is open read-only");
    // The next record number is taken under the header lock from the count as it is on disk
    // now, so two programs appending at once never write the same record.
    HeaderLock header(locks_);
    if (locks_.alone()) sync();  // open exclusively: nobody else appends
    else reloadHeader(true);
    if (header_.recordCount == 0xFFFFFFFFu) fail("the table is full");
    // The record and the end-of-file mark in one write; the header's count after it, so the
    // count never names a record that is not there.
    std::uint32_t recNo = header_.recordCount + 1;
    // Nobody can hold the lock of a record that does not exist yet: granted at once.
    locks_.tryLockNewRecord(recNo);
    try {
        std::size_t n = header_.recordLength;
        if (cache_.size() < n + 1) cache_.resize(n + 1);
        cacheCount_ = 0;
        std::memcpy(cache_.data(), image, n);
        cache_[n] = 0x1A;
        static const unsigned char eofMark = 0x1A;
        const std::uint64_t at = recordOffset(recNo);
        // The mark this cursor wrote is the one byte of the old file the row covers.
        const std::uint64_t size = knownSizeNow();
        const bool eofKnown = size == at + 1 && eofAt_ == at;
        unsigned char lengths[4];
        putLe16(&lengths[0], header_.headerLength);
        putLe16(&lengths[2], header_.recordLength);
        if (!wholePost || !journal_.coverAppend(fd_, lengths))
            journal_.save(JournalFile::Table, fd_,
                          {{0, 32, knownHead()}, {at, n + 1, eofKnown ? &eofMark : nullptr}}, size);
        pwriteAll(fd_, cache_.data(), n + 1, at, fileName_);
        if (knownSize_ != ~std::uint64_t(0)) {
            knownSize_ = std::max(knownSize_, at + n + 1);
            eofAt_ = at + n;
        }
        header_.recordCount = recNo;
        writeHeaderCount();
        noteCount();
        if (headKnown_ && knownSize_ != ~std::uint64_t(0) && eofAt_ != ~std::uint64_t(0)) {
            std::memcpy(lastHead_, head_, sizeof head_);
            lastSize_ = knownSize_;
            lastEof_ = eofAt_;
        } else {
            forgetLast();
        }
    } catch (...) {
        forgetLast();
        locks_.unlockRecord(recNo);
        throw;
    }
    const std::uint64_t before = afterWrite();
    keepRow(recNo, 0, image, header_.recordLength, before, before + 1);
    return recNo;
}

void TableFile::writeHeaderCount() {
    unsigned char h[7];
    todayYmd(h);
    putLe32(&h[3], header_.recordCount);
    pwriteAll(fd_, h, sizeof h, 1, fileName_);
    std::memcpy(head_ + 1, h, sizeof h);
    dateStamped_ = true;
}

// The date of last update alone: a write of a record must not put this cursor's count, which
// may be behind another program's appends, into the header.
void TableFile::stampDate() {
    unsigned char h[3];
    todayYmd(h);
    HeaderLock header(locks_);
    journal_.save(JournalFile::Table, fd_, {{0, 32, knownHead()}}, knownSizeNow());
    pwriteAll(fd_, h, sizeof h, 1, fileName_);
    std::memcpy(head_ + 1, h, sizeof h);
    dateStamped_ = true;
}

void TableFile::truncateRecords(std::uint32_t count) {
    if (!writable()) fail("the table is open read-only");
    forgetLast();
    sync();
    if (count > header_.recordCount) fail("cannot keep more records than there are");
    header_.recordCount = count;
    writeHeaderCount();
    noteCount();
    unsigned char eof = 0x1A;
    std::uint64_t end = header_.headerLength + static_cast<std::uint64_t>(count) * header_.recordLength;
    pwriteAll(fd_, &eof, 1, end, fileName_);
    if (!heldTruncate(fd_, end + 1)) {
        beforeWrite(-1, nullptr, 0, 0);
        if (::ftruncate(fd_, static_cast<off_t>(end + 1)) != 0) fail(sysError("cannot shorten the file"));
    }
    if (knownSize_ != ~std::uint64_t(0)) {
        knownSize_ = end + 1;
        eofAt_ = end;
    }
    afterWrite();
}

bool TableFile::anyDeleted() {
    sync();
    const std::uint32_t count = header_.recordCount;
    const std::size_t len = header_.recordLength;
    const std::uint32_t perRead = std::max<std::uint32_t>(1, static_cast<std::uint32_t>((256 * 1024) / len));
    std::vector<unsigned char> in;
    for (std::uint32_t done = 0; done < count;) {
        std::uint32_t n = std::min(perRead, count - done);
        in.resize(static_cast<std::size_t>(n) * len);
        preadAll(fd_, in.data(), in.size(), recordOffset(done + 1), fileName_);
        for (std::uint32_t i = 0; i < n; ++i)
            if (in[static_cast<std::size_t>(i) * len] == '*') return true;
        done += n;
    }
    return false;
}

std::uint32_t TableFile::packRecords() {
    std::uint32_t live = 0;
    auto packed = writePacked(live);
    if (packed) commitPack(std::move(packed), live, nullptr);
    return live;
}

std::unique_ptr<ReplacementFile> TableFile::writePacked(std::uint32_t& live) {
    if (!writable()) fail("the table is open read-only");
    if (!locks_.alone()) fail("packing the table needs it open exclusively");
    sync();
    const std::uint32_t count = header_.recordCount;
    const std::size_t len = header_.recordLength;
    const std::uint32_t perRead = std::max<std::uint32_t>(1, static_cast<std::uint32_t>((256 * 1024) / len));
    std::vector<unsigned char> in, kept;

    // A table without deleted rows keeps its file: only what may lie after the last record goes
    // (the start-up reindex packs every table, most of them with nothing to drop).
    if (!anyDeleted()) {
        truncateRecords(count);
        live = count;
        return nullptr;
    }

    // A pack killed before its rename left its file behind; nobody else writes one while this
    // cursor has the table exclusively.
    ReplacementFile::removeLeftovers(path_);
    auto out = std::make_unique<ReplacementFile>(path_, fd_, fileName_);
    // The new file carries this cursor's exclusive open lock from its first byte, so the name
    // never stands on it unlocked. Nobody else knows the file: granted at once.
    if (!lockRange(out->fd(), lockbyte::Open, 1, LockType::Write, std::chrono::milliseconds(0), fileName_))
        fail("cannot lock the packed file");

    std::vector<unsigned char> head(header_.headerLength);
    preadAll(fd_, head.data(), head.size(), 0, fileName_);
    std::uint64_t at = header_.headerLength;
    live = 0;
    for (std::uint32_t done = 0; done < count;) {
        std::uint32_t n = std::min(perRead, count - done);
        in.resize(static_cast<std::size_t>(n) * len);
        preadAll(fd_, in.data(), in.size(), recordOffset(done + 1), fileName_);
        kept.clear();
        for (std::uint32_t i = 0; i < n; ++i) {
            const unsigned char* rec = in.data() + static_cast<std::size_t>(i) * len;
            if (rec[0] == '*') continue;
            kept.insert(kept.end(), rec, rec + len);
            ++live;
        }
        pwriteAll(out->fd(), kept.data(), kept.size(), at, fileName_);
        at += kept.size();
        done += n;
    }
    unsigned char eof = 0x1A;
    pwriteAll(out->fd(), &eof, 1, at, fileName_);
    // The header as it is, with the new count and date: version, flags, code page mark and the
    // field descriptors stay byte for byte.
    todayYmd(&head[1]);
    putLe32(&head[4], live);
    pwriteAll(out->fd(), head.data(), head.size(), 0, fileName_);
    out->sync();
    return out;
}

int TableFile::commitPack(std::unique_ptr<ReplacementFile> table, std::uint32_t live, ReplacementFile* index) {
    if (index) index->sync();
    // From the journal's record on, a program stopped at any moment is completed or undone by
    // the next opener: before the table's rename the new files are removed, after it the
    // index's new file is put in place.
    journal_.recordPack(table->tempPath(), index ? index->tempPath() : std::string());
    int packed;
    try {
        packed = table->commit();
    } catch (...) {
        journal_.endPack();
        throw;
    }
    // From here the name leads to the packed file, which holds the lock: let go of the old one.
    xbase::detail::closeDescriptor(fd_);
    fd_ = packed;
    forgetKnown();
    forgetLast();
    header_.recordCount = live;
    dateStamped_ = true;
    cacheCount_ = 0;
    struct stat st;
    if (::fstat(fd_, &st) == 0) {
        shared_ = sharedStateFor(st.st_dev, st.st_ino);
        seen_ = shared_->generation.load();
    }
    locks_.attach(fd_, fileName_);
    locks_.trackJournal(shared_);
    locks_.lockOpenExclusive();  // the lock this descriptor already holds: only counted again
    // The journal's lock went with the old descriptor (the table is open exclusively: it was only
    // counted); it is counted again on the new one until the pack is complete.
    locks_.lockJournal();
    int indexFd = index ? index->commit() : -1;
    journal_.endPack();
    afterWrite();
    return indexFd;
}

void TableFile::setHeaderFlags(unsigned char flags) {
    if (!writable()) fail("the table is open read-only");
    HeaderLock header(locks_);
    journal_.save(JournalFile::Table, fd_, {{0, 32, knownHead()}}, knownSizeNow());
    pwriteAll(fd_, &flags, 1, 28, fileName_);
    head_[28] = flags;
    header_.flags = flags;
    afterWrite();
}

} // namespace xbase::detail
