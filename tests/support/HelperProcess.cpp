#include "HelperProcess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <stdexcept>

#include "platform/system/ComputerName.h"

namespace fu::test {
namespace {

std::map<std::string, HelperMode>& modes() {
    static std::map<std::string, HelperMode> m;
    return m;
}

std::string selfExe() {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) throw std::runtime_error("cannot find the test program");
    return std::string(buf, static_cast<size_t>(n));
}

bool writeAll(int fd, const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        const ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::optional<std::string> HelperIO::readLine() {
    for (;;) {
        const auto nl = buffer_.find('\n');
        if (nl != std::string::npos) {
            std::string line = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
            return line;
        }
        char chunk[4096];
        const ssize_t n = ::read(in_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        buffer_.append(chunk, static_cast<size_t>(n));
    }
}

void HelperIO::writeLine(const std::string& line) { writeAll(out_, line + "\n"); }

bool registerHelperMode(const std::string& name, HelperMode mode) {
    modes()[name] = std::move(mode);
    return true;
}

int serveLines(HelperIO& io, const std::function<std::string(const std::string&)>& handler) {
    while (auto line = io.readLine()) {
        if (*line == "quit") {
            io.writeLine("bye");
            return 0;
        }
        std::string reply;
        try {
            reply = handler(*line);
        } catch (const std::exception& e) {
            reply = std::string("exception: ") + e.what();
        }
        io.writeLine(reply);
    }
    return 0;
}

HelperProcess::HelperProcess(const std::string& mode, const std::string& computerName) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const std::string exe = selfExe();
    std::string modeArg = "--fu-helper=" + mode;
    std::string nameArg = "--fu-computer-name=" + computerName;
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        char* args[] = {const_cast<char*>(exe.c_str()), modeArg.data(), nameArg.data(), nullptr};
        execv(exe.c_str(), args);
        _exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    to_child_ = in[1];
    from_child_ = out[0];
}

HelperProcess::~HelperProcess() {
    if (!reaped_) {
        if (to_child_ >= 0) {
            ::close(to_child_);
            to_child_ = -1;
        }
        // Give a well-behaved helper a moment to leave, then make sure it does.
        for (int i = 0; i < 200 && !reaped_; ++i) {
            if (waitpid(pid_, &status_, WNOHANG) == pid_)
                reaped_ = true;
            else
                usleep(10000);
        }
        if (!reaped_) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, &status_, 0);
            reaped_ = true;
        }
    }
    if (to_child_ >= 0) ::close(to_child_);
    if (from_child_ >= 0) ::close(from_child_);
}

std::string HelperProcess::call(const std::string& command, int timeoutMs) {
    if (!writeAll(to_child_, command + "\n")) {
        ADD_FAILURE() << "helper process did not take the command: " << command;
        return {};
    }
    for (;;) {
        const auto nl = buffer_.find('\n');
        if (nl != std::string::npos) {
            std::string line = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
            return line;
        }
        pollfd p{from_child_, POLLIN, 0};
        const int r = poll(&p, 1, timeoutMs);
        if (r == 0) {
            ADD_FAILURE() << "helper process gave no reply to: " << command;
            return {};
        }
        if (r < 0 && errno == EINTR) continue;
        char chunk[4096];
        const ssize_t n = ::read(from_child_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ADD_FAILURE() << "helper process ended before replying to: " << command;
            return {};
        }
        buffer_.append(chunk, static_cast<size_t>(n));
    }
}

void HelperProcess::kill() {
    if (reaped_) return;
    ::kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
    reaped_ = true;
}

int HelperProcess::wait() {
    if (!reaped_) {
        if (to_child_ >= 0) {
            ::close(to_child_);
            to_child_ = -1;
        }
        waitpid(pid_, &status_, 0);
        reaped_ = true;
    }
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
}

std::optional<int> runHelperIfRequested(int argc, char** argv) {
    std::string mode;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--fu-helper=", 0) == 0) mode = a.substr(12);
        if (a.rfind("--fu-computer-name=", 0) == 0 && a.size() > 19) fu::sys::setComputerNameForTests(a.substr(19));
    }
    if (mode.empty()) return std::nullopt;
    auto it = modes().find(mode);
    if (it == modes().end()) {
        std::fprintf(stderr, "unknown helper mode: %s\n", mode.c_str());
        return 2;
    }
    // The reply channel gets a descriptor of its own; stray output goes to stderr.
    const int reply = dup(1);
    dup2(2, 1);
    HelperIO io(0, reply);
    return it->second(io);
}

}  // namespace fu::test
