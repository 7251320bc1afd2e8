#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

namespace fu::test {

// The line channel between a test and a helper process: one command line in, one
// reply line out.
class HelperIO {
public:
    HelperIO(int in, int out) : in_(in), out_(out) {}
    // Next command line without its newline; nothing when the test closed the pipe.
    std::optional<std::string> readLine();
    void writeLine(const std::string& line);

private:
    int in_;
    int out_;
    std::string buffer_;
};

using HelperMode = std::function<int(HelperIO&)>;

// Registers a named helper mode; use at namespace scope:
//   static const bool registered = fu::test::registerHelperMode("holder", [](HelperIO& io) { ... });
bool registerHelperMode(const std::string& name, HelperMode mode);

// Runs a per-line handler until the test closes the pipe or sends "quit"; the
// handler's return value is the reply line. Most modes are written with this.
int serveLines(HelperIO& io, const std::function<std::string(const std::string&)>& handler);

// A second process of the same test program, started in a named helper mode: a
// second workstation for multi-workstation tests.
class HelperProcess {
public:
    explicit HelperProcess(const std::string& mode, const std::string& computerName = "");
    ~HelperProcess();
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    // Sends one command and waits for its reply line (fails the test after timeoutMs).
    std::string call(const std::string& command, int timeoutMs = 60000);
    void kill();  // SIGKILL, as a workstation that dies
    int wait();   // closes the command pipe and waits for the exit status
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int to_child_ = -1;
    int from_child_ = -1;
    std::string buffer_;
    bool reaped_ = false;
    int status_ = 0;
};

// Called by the shared test main: runs a helper mode when the arguments ask for one.
std::optional<int> runHelperIfRequested(int argc, char** argv);

}  // namespace fu::test
