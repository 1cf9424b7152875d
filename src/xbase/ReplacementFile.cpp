#include "xbase/detail/ReplacementFile.h"

#include "xbase/Error.h"
#include "xbase/detail/Journal.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace xbase::detail {

namespace {

constexpr const char* kMarker = ".new";
constexpr std::size_t kRandom = 6;  // the XXXXXX of mkostemp

std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder entry of a rename reaches the disk only with the folder itself. Some network file
// systems refuse fsync on a folder; the rename has happened all the same, so that is no error.
void syncFolder(const std::string& folder) {
    int d = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d < 0) return;
    (void)::fsync(d);
    xbase::detail::closeDescriptor(d);
}

} // namespace

ReplacementFile::ReplacementFile(const std::string& target, int like, const std::string& nameForErrors)
    : target_(target), name_(nameForErrors) {
    std::string tmpl = target + kMarker + std::string(kRandom, 'X');
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    fd_ = ::mkostemp(buf.data(), O_CLOEXEC);
    if (fd_ < 0) throw Error(name_, std::string("cannot create a file beside the table: ") + std::strerror(errno));
    temp_ = buf.data();
    // mkostemp makes the file private to this user; the replacement keeps what the other users of
    // the folder had on the old file.
    struct stat st;
    if (::fstat(like, &st) == 0) {
        if (::fchown(fd_, st.st_uid, st.st_gid) != 0) (void)::fchown(fd_, static_cast<uid_t>(-1), st.st_gid);
        (void)::fchmod(fd_, st.st_mode & 07777);
    }
}

ReplacementFile::~ReplacementFile() {
    if (fd_ >= 0) {
        xbase::detail::closeDescriptor(fd_);
        ::unlink(temp_.c_str());
    }
}

void ReplacementFile::sync() {
    while (::fsync(fd_) != 0) {
        if (errno == EINTR) continue;
        throw Error(name_, std::string("cannot write the file: ") + std::strerror(errno));
    }
}

int ReplacementFile::commit() {
    while (::fsync(fd_) != 0) {
        if (errno == EINTR) continue;
        throw Error(name_, std::string("cannot write the file: ") + std::strerror(errno));
    }
    if (::rename(temp_.c_str(), target_.c_str()) != 0)
        throw Error(name_, std::string("cannot replace the file: ") + std::strerror(errno));
    int fd = fd_;
    fd_ = -1;
    syncFolder(folderOf(target_));
    return fd;
}

void ReplacementFile::removeLeftovers(const std::string& target) {
    std::string folder = folderOf(target);
    std::string prefix = baseOf(target) + kMarker;
    DIR* d = ::opendir(folder.c_str());
    if (!d) return;
    std::vector<std::string> stale;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name.size() == prefix.size() + kRandom && name.compare(0, prefix.size(), prefix) == 0)
            stale.push_back(name);
    }
    ::closedir(d);
    for (const auto& name : stale) ::unlink((folder + "/" + name).c_str());
}

} // namespace xbase::detail
