// The memo half of TableFile: FPT memo files (read and write) and the old DBT form (read).
#include "xbase/Table.h"
#include "xbase/detail/TableFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace xbase::detail {
namespace {

std::uint32_t be32(const unsigned char* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}
void putBe32(unsigned char* p, std::uint32_t v) {
    p[0] = (v >> 24) & 0xFF; p[1] = (v >> 16) & 0xFF; p[2] = (v >> 8) & 0xFF; p[3] = v & 0xFF;
}
std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::string withExtension(const std::string& path, const char* ext) {
    auto dot = path.find_last_of('.');
    auto slash = path.find_last_of('/');
    std::string base = path;
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.resize(dot);
    return base + ext;
}

bool exists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

} // namespace

void TableFile::openMemo() {
    bool dbtFirst = header_.version == 0x83 || header_.version == 0x8B || header_.version == 0xCB ||
                    header_.version == 0xFB;
    std::string fpt = resolvePath(withExtension(path_, ".FPT"));
    std::string dbt = resolvePath(withExtension(path_, ".DBT"));
    std::string chosen;
    MemoKind kind = MemoKind::None;
    if (dbtFirst) {
        if (exists(dbt)) { chosen = dbt; kind = MemoKind::Dbt; }
        else if (exists(fpt)) { chosen = fpt; kind = MemoKind::Fpt; }
    } else {
        if (exists(fpt)) { chosen = fpt; kind = MemoKind::Fpt; }
        else if (exists(dbt)) { chosen = dbt; kind = MemoKind::Dbt; }
    }
    if (kind == MemoKind::None)
        fail("memo file " + baseFileName(dbtFirst ? dbt : fpt) + " not found");
    memoPath_ = chosen;
    memoName_ = baseFileName(chosen);
    int flags = (mode_ == OpenMode::ReadOnly || kind == MemoKind::Dbt ? O_RDONLY : O_RDWR) | O_CLOEXEC;
    memoFd_ = ::open(chosen.c_str(), flags);
    if (memoFd_ < 0) throw Error(memoName_, std::string("cannot open: ") + std::strerror(errno));
    memoKind_ = kind;
    std::uint64_t size = memoFileSize();
    if (kind == MemoKind::Fpt) {
        if (size < 512) throw Error(memoName_, "truncated");
        unsigned char h[8];
        preadAll(memoFd_, h, sizeof h, 0, memoName_);
        memoBlockSize_ = static_cast<std::uint32_t>((h[6] << 8) | h[7]);
        if (memoBlockSize_ == 0) throw Error(memoName_, "damaged memo header (block size 0)");
    } else {
        memoBlockSize_ = 512;
        if (header_.version == 0x8B || header_.version == 0xCB) {
            unsigned char h[24];
            if (size >= sizeof h) {
                preadAll(memoFd_, h, sizeof h, 0, memoName_);
                std::uint32_t bs = static_cast<std::uint32_t>(h[20] | (h[21] << 8));
                if (bs >= 64 && bs % 64 == 0) memoBlockSize_ = bs;
            }
        }
    }
}

std::uint64_t TableFile::memoFileSize() const {
    std::uint64_t size = 0;
    if (!fileSize(memoFd_, size)) throw Error(memoName_, std::string("cannot read: ") + std::strerror(errno));
    return size;
}

std::uint32_t TableFile::memoBlock(const unsigned char* image, int field, std::uint32_t recNo) const {
    const FieldDef& f = layout_.field(field);
    const unsigned char* p = image + layout_.offset(field);
    auto damaged = [&](const std::string& why) {
        throw Error(fileName_, (recNo ? "record " + std::to_string(recNo) + ": " : std::string()) + "memo field " +
                                   f.name + " " + why);
    };
    std::uint64_t v = 0;
    if (f.width == 4) {
        v = le32(p);
    } else {
        // Blanks or NULs around one run of digits; anything else is a damaged pointer, which must
        // not read as an empty memo (a later post would then drop the text for good).
        int i = 0;
        while (i < f.width && (p[i] == ' ' || p[i] == 0)) ++i;
        for (; i < f.width && p[i] >= '0' && p[i] <= '9'; ++i) {
            v = v * 10 + (p[i] - '0');
            if (v > 0xFFFFFFFFu) damaged("holds a damaged memo pointer");
        }
        for (; i < f.width; ++i)
            if (p[i] != ' ' && p[i] != 0) damaged("holds a damaged memo pointer");
    }
    if (v != 0 && memoFd_ >= 0 && memoBlockSize_ > 0) {
        std::uint64_t size = memoFileSize();
        std::uint64_t off = v * memoBlockSize_;
        // An FPT block starts with its 8-byte header; a dBASE III DBT block may hold as little
        // as its end mark (writers put an empty memo's two 0x1A bytes in a last, short block).
        const std::uint64_t least = memoKind_ == MemoKind::Dbt ? 1 : 8;
        if (off < 512 || off + least > size)
            damaged("points at memo block " + std::to_string(v) + ", beyond the end of " + memoName_);
    }
    return static_cast<std::uint32_t>(v);
}

void TableFile::setMemoBlock(unsigned char* image, int field, std::uint32_t block) const {
    const FieldDef& f = layout_.field(field);
    unsigned char* p = image + layout_.offset(field);
    if (f.width == 4) {
        p[0] = block & 0xFF; p[1] = (block >> 8) & 0xFF; p[2] = (block >> 16) & 0xFF; p[3] = (block >> 24) & 0xFF;
        return;
    }
    std::memset(p, ' ', static_cast<std::size_t>(f.width));
    if (block == 0) return;
    std::string digits = std::to_string(block);
    if (static_cast<int>(digits.size()) > f.width) fail("memo block number too large for field " + f.name);
    std::memcpy(p + f.width - static_cast<int>(digits.size()), digits.data(), digits.size());
}

std::string TableFile::readMemo(std::uint32_t block) {
    if (block == 0) return {};
    if (memoFd_ < 0) fail("the table has no memo file");
    std::uint64_t size = memoFileSize();
    std::uint64_t off = static_cast<std::uint64_t>(block) * memoBlockSize_;
    auto damaged = [&]() -> std::string {
        throw Error(memoName_, "memo block " + std::to_string(block) + " is damaged (truncated)");
    };
    if (memoKind_ == MemoKind::Fpt) {
        if (off < 512 || off + 8 > size) return damaged();
        unsigned char h[8];
        preadAll(memoFd_, h, sizeof h, off, memoName_);
        std::uint32_t len = be32(h + 4);
        if (len > size - off - 8) return damaged();
        std::string out(len, '\0');
        if (len) preadAll(memoFd_, out.data(), len, off + 8, memoName_);
        return out;
    }
    // DBT: dBASE IV blocks carry a length; dBASE III text runs to the first 0x1A.
    if (off < 512 || off >= size) return damaged();
    unsigned char h[8];
    if (off + 8 <= size) {
        preadAll(memoFd_, h, sizeof h, off, memoName_);
        if (h[0] == 0xFF && h[1] == 0xFF && h[2] == 0x08 && h[3] == 0x00) {
            std::uint32_t len = le32(h + 4);
            len = len >= 8 ? len - 8 : 0;
            if (len > size - off - 8) len = static_cast<std::uint32_t>(size - off - 8);
            std::string out(len, '\0');
            if (len) preadAll(memoFd_, out.data(), len, off + 8, memoName_);
            auto end = out.find('\x1A');
            if (end != std::string::npos) out.resize(end);
            return out;
        }
    }
    std::string out;
    char buf[4096];
    while (off < size) {
        std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buf, size - off));
        preadAll(memoFd_, buf, n, off, memoName_);
        const void* end = std::memchr(buf, 0x1A, n);
        if (end) {
            out.append(buf, static_cast<const char*>(end) - buf);
            return out;
        }
        out.append(buf, n);
        off += n;
    }
    return out;
}

std::uint32_t TableFile::writeMemo(std::uint32_t oldBlock, std::string_view bytes) {
    if (!writable()) fail("the table is open read-only");
    if (memoFd_ < 0) fail("the table has no memo file");
    if (memoKind_ == MemoKind::Dbt) throw Error(memoName_, "the old memo file form is read-only here");
    if (bytes.empty()) return 0;
    if (bytes.size() > 0xFFFFFFFFu - 8) throw Error(memoName_, "memo text too long");
    // Two programs placing a memo at the end at once would take the same blocks.
    MemoLock memoLock(locks_);
    const std::uint64_t bs = memoBlockSize_;
    const std::uint64_t firstBlock = (512 + bs - 1) / bs;
    const std::uint64_t need = (8 + bytes.size() + bs - 1) / bs;
    std::uint64_t size = memoFileSize();

    std::vector<unsigned char> data(static_cast<std::size_t>(need * bs), 0);
    putBe32(data.data(), 1);
    putBe32(data.data() + 4, static_cast<std::uint32_t>(bytes.size()));
    std::memcpy(data.data() + 8, bytes.data(), bytes.size());

    // Never in place: a post stopped half way, or a reader of another program, would then meet
    // a memo that is neither the old text nor the new. The old blocks stay until the row that
    // points at them is written; the text goes to new blocks at the end.
    (void)oldBlock;

    // At the end. The file's own size decides where the end is: a stale or damaged next-free
    // pointer in the header must not make a new memo overwrite an old one.
    std::uint64_t at = std::max<std::uint64_t>(firstBlock, (size + bs - 1) / bs);
    if (at + need > 0xFFFFFFFFu) throw Error(memoName_, "memo file full");
    journal_.save(JournalFile::Memo, memoFd_, 0, 8);
    pwriteAll(memoFd_, data.data(), data.size(), at * bs, memoName_);
    unsigned char next[4];
    putBe32(next, static_cast<std::uint32_t>(at + need));
    pwriteAll(memoFd_, next, sizeof next, 0, memoName_);
    afterWrite();
    return static_cast<std::uint32_t>(at);
}

void TableFile::resetMemo() {
    if (memoFd_ < 0) return;
    if (!writable()) fail("the table is open read-only");
    if (memoKind_ == MemoKind::Dbt) throw Error(memoName_, "the old memo file form is read-only here");
    const std::uint64_t bs = memoBlockSize_;
    const std::uint64_t firstBlock = (512 + bs - 1) / bs;
    unsigned char next[4];
    putBe32(next, static_cast<std::uint32_t>(firstBlock));
    pwriteAll(memoFd_, next, sizeof next, 0, memoName_);
    if (!heldTruncate(memoFd_, firstBlock * bs)) {
        beforeWrite(-1, nullptr, 0, 0);
        if (::ftruncate(memoFd_, static_cast<off_t>(firstBlock * bs)) != 0)
            throw Error(memoName_, std::string("cannot shorten: ") + std::strerror(errno));
    }
    afterWrite();
}

} // namespace xbase::detail
