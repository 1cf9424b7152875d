#pragma once
// Makes the saving of files fail while it lives, in one of the ways a user's save fails.
#include <csignal>
#include <filesystem>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

namespace qvtest {

class FailingWrites {
public:
    enum class Cause {
        // No file of this process can grow past a few bytes (its file-size limit), as on a full
        // disk: a write past them fails with EFBIG rather than ending the process.
        DiskFull,
        // The folder takes no new files; its files stay writable.
        ReadOnlyFolder,
    };

    FailingWrites(Cause cause, const std::string& folder) : cause_(cause), folder_(folder)
    {
        if (cause_ == Cause::DiskFull) {
            ::getrlimit(RLIMIT_FSIZE, &limit_);
            previous_ = std::signal(SIGXFSZ, SIG_IGN);
            const rlimit small{kBytes, limit_.rlim_max};
            inForce_ = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
        } else if (possible(cause_)) {
            std::filesystem::permissions(folder_, std::filesystem::perms::owner_write |
                                                      std::filesystem::perms::group_write |
                                                      std::filesystem::perms::others_write,
                                         std::filesystem::perm_options::remove);
            inForce_ = true;
        }
    }
    ~FailingWrites()
    {
        if (cause_ == Cause::DiskFull) {
            ::setrlimit(RLIMIT_FSIZE, &limit_);
            std::signal(SIGXFSZ, previous_);
        } else if (inForce_) {
            std::filesystem::permissions(folder_, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
        }
    }
    FailingWrites(const FailingWrites&) = delete;
    FailingWrites& operator=(const FailingWrites&) = delete;

    // False where the cause cannot be made: the superuser writes into any folder.
    static bool possible(Cause c) { return c != Cause::ReadOnlyFolder || ::geteuid() != 0; }
    bool inForce() const { return inForce_; }

    static const char* name(Cause c) { return c == Cause::DiskFull ? "a full disk" : "a read-only folder"; }

    // The longest a file can grow on the full disk.
    static constexpr rlim_t kBytes = 8;

private:
    Cause cause_;
    std::string folder_;
    bool inForce_ = false;
    rlimit limit_{};
    void (*previous_)(int) = nullptr;
};

} // namespace qvtest
