#pragma once
#include <chrono>
#include <csignal>
#include <functional>
#include <stdexcept>
#include <thread>

#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qvtest {

// Another program on the same data folder: a child process running `body`, reporting through
// its exit status. It never outlives the test: it dies with this process, and a test that ends
// early (a failed assertion) kills it on the way out.
class OtherProgram {
public:
    explicit OtherProgram(const std::function<int()>& body) {
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ < 0)
            throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent)
                _exit(101);
            int rc = 3;
            try {
                rc = body();
            } catch (...) {
                rc = 4;
            }
            _exit(rc);
        }
    }
    ~OtherProgram() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // The exit status once it has ended (100 when it was killed or had to be, after `limit`).
    int wait(std::chrono::seconds limit = std::chrono::seconds(60)) {
        if (pid_ <= 0)
            return status_;
        const auto end = std::chrono::steady_clock::now() + limit;
        int st = 0;
        for (;;) {
            pid_t r = waitpid(pid_, &st, WNOHANG);
            if (r == pid_)
                break;
            if (std::chrono::steady_clock::now() >= end) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &st, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        pid_ = -1;
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 100;
        return status_;
    }

private:
    pid_t pid_ = -1;
    int status_ = 100;
};

// A one-way signal between the test and another program ("I have the file open", "go on").
// Waits are bounded, so a side that never signals cannot hang the other.
class Signal {
public:
    Signal() {
        if (pipe(fd_) != 0)
            throw std::runtime_error("pipe");
    }
    ~Signal() {
        close(fd_[0]);
        close(fd_[1]);
    }
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    void post() { (void)!write(fd_[1], "x", 1); }
    bool wait(std::chrono::milliseconds limit = std::chrono::milliseconds(20000)) {
        pollfd p{fd_[0], POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(limit.count())) <= 0)
            return false;
        char c;
        return read(fd_[0], &c, 1) == 1;
    }

private:
    int fd_[2];
};

} // namespace qvtest
