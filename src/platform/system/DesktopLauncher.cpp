#include "platform/system/DesktopLauncher.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

#include "platform/system/BesideLoop.h"
#include "platform/system/FileNames.h"

extern char** environ;

namespace fu::sys {
namespace {

// Outcomes of a command other than its exit status.
constexpr int kNotStarted = -1;
constexpr int kNotAnswered = -2;
constexpr int kKilled = -3;
constexpr int kLeft = -4;  // the program ends: the command is left running, unanswered

std::chrono::milliseconds g_answerLimit = std::chrono::minutes(5);
std::vector<fu::sys::BesideId> g_handOffs;  // waiting for their answer, or answered since

// The exit status of a process that has ended (reaped here), or kKilled for anything but
// an exit of its own (a signal, a process somebody else reaped): no answer to count on.
int reap(pid_t pid) {
    int status = 0;
    pid_t r = -1;
    do {
        r = ::waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    return r == pid && WIFEXITED(status) ? WEXITSTATUS(status) : kKilled;
}

// Waits beside the event loop for the command to end: the kernel says when it has (a
// process descriptor that becomes readable), and its exit status is the answer. Past
// `limit` the wait answers kNotAnswered and the command is left running (it may be the
// user's editor, run in its foreground); asked to stop (the program ends), kLeft. Without
// process descriptors (an old kernel) the command is looked at now and then.
int waitForCommand(fu::sys::BesideTask& task, pid_t pid, int pidfd, std::optional<std::chrono::milliseconds> limit) {
    const auto deadline =
        limit ? std::chrono::steady_clock::now() + *limit : std::chrono::steady_clock::time_point::max();
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return kNotAnswered;
        const long long left =
            limit ? std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1 : -1;
        if (pidfd < 0) {
            int status = 0;
            const pid_t r = ::waitpid(pid, &status, WNOHANG);
            if (r != 0 && !(r < 0 && errno == EINTR))
                return r == pid && WIFEXITED(status) ? WEXITSTATUS(status) : kKilled;
            if (task.waitForStop(std::chrono::milliseconds(left < 0 ? 100 : std::min<long long>(left, 100))))
                return kLeft;
            continue;
        }
        pollfd watched[2] = {{pidfd, POLLIN, 0}, {task.stopDescriptor(), POLLIN, 0}};
        const int n =
            ::poll(watched, task.stopDescriptor() >= 0 ? 2 : 1, static_cast<int>(std::min<long long>(left, 1LL << 30)));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return reap(pid);  // nothing to wait with: the command's end is waited for here
        if (n == 0) continue;         // the limit: looked at again above
        if (watched[1].revents != 0) return kLeft;
        if (watched[0].revents != 0) return reap(pid);
    }
}

// Runs a desktop command, found on the search path, in the program's environment and
// with nothing to read, and gives `answer` its exit status (or one of the outcomes
// above) once it has ended: later, from the event loop, while the windows go on working.
// `pendingText` names the hand-off should the program end before the command has.
void runCommand(const std::string& program, const std::vector<std::string>& args, const std::string& pendingText,
                std::function<void(int)> answer) {
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Opened at once, before anything else could reap the command.
    const int pidfd = rc == 0 ? static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)) : -1;

    const auto limit = g_answerLimit;
    const fu::sys::BesideId handOff = fu::sys::runBeside<int>(
        nullptr, pendingText,
        [rc, pid, pidfd, limit](fu::sys::BesideTask& task) {
            if (rc != 0) return kNotStarted;
            const int outcome = waitForCommand(task, pid, pidfd, limit);
            if (outcome != kNotAnswered && pidfd >= 0) ::close(pidfd);
            return outcome;
        },
        [answer = std::move(answer), pid, pidfd, pendingText](int outcome) {
            if (outcome == kNotAnswered) {
                // Not taken for done, and not forgotten: the command is reaped when it ends,
                // and named should the program end first.
                fu::sys::runBeside<int>(
                    nullptr, pendingText,
                    [pid, pidfd](fu::sys::BesideTask& task) {
                        const int last = waitForCommand(task, pid, pidfd, std::nullopt);
                        if (pidfd >= 0) ::close(pidfd);
                        return last;
                    },
                    nullptr);
            }
            answer(outcome);
        });
    g_handOffs.push_back(handOff);
}

// The desktop's handlers through xdg-utils: xdg-open for the text file, xdg-email
// (which can attach a file) for the mail. Both say by their exit status whether the
// desktop took the hand-off.
class SystemDesktopLauncher final : public DesktopLauncher {
public:
    void openTextFile(const std::string& path, std::function<void(OpenResult)> answered) override {
        const std::string file = resolveFileName(nativePath(path));
        runCommand("xdg-open", {file}, textFileNotAnsweredYet(file), [answered = std::move(answered)](int status) {
            answered(status == 0              ? OpenResult::Opened
                     : status == kNotAnswered ? OpenResult::NotAnswered
                                              : OpenResult::NotOpened);
        });
    }

    void composeMail(const std::string& to, const std::string& subject, const std::string& body,
                     const std::string& attachment, std::function<void(MailResult)> answered) override {
        // Only what xdg-email accepts: it refuses an empty text after --subject or
        // --body, and any address that is not one (a mailto: link always is).
        std::vector<std::string> args{"--utf8"};
        if (!subject.empty()) args.insert(args.end(), {"--subject", subject});
        if (!body.empty()) args.insert(args.end(), {"--body", body});
        if (!attachment.empty()) args.insert(args.end(), {"--attach", resolveFileName(nativePath(attachment))});
        if (!to.empty())
            args.push_back("mailto:" + QUrl::toPercentEncoding(QString::fromStdString(to), "@").toStdString());
        runCommand("xdg-email", args, mailNotAnsweredYet(subject), [answered = std::move(answered)](int status) {
            // xdg-email: 3 when no program can take a mail link; 127, the command itself missing.
            switch (status) {
                case 0:
                    return answered(MailResult::Started);
                case kNotAnswered:
                    return answered(MailResult::NotAnswered);
                case kNotStarted:
                case 3:
                case 127:
                    return answered(MailResult::NoMailProgram);
                default:
                    return answered(MailResult::Failed);
            }
        });
    }
};

std::shared_ptr<DesktopLauncher>& installed() {
    static std::shared_ptr<DesktopLauncher> l = std::make_shared<SystemDesktopLauncher>();
    return l;
}

}  // namespace

DesktopLauncher& desktopLauncher() { return *installed(); }

void installDesktopLauncher(std::shared_ptr<DesktopLauncher> launcher) {
    installed() = launcher ? std::move(launcher) : std::make_shared<SystemDesktopLauncher>();
}

std::chrono::milliseconds handOffAnswerLimit() { return g_answerLimit; }

void setHandOffAnswerLimit(std::chrono::milliseconds limit) { g_answerLimit = limit; }

std::string handOffAnswerLimitText() {
    using std::chrono::duration_cast;
    const auto seconds = duration_cast<std::chrono::seconds>(g_answerLimit).count();
    if (seconds >= 60 && seconds % 60 == 0)
        return std::to_string(seconds / 60) + (seconds == 60 ? " minute" : " minutes");
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

int handOffsWaiting() {
    // A hand-off answered, or given up as the program ended, waits no more.
    std::erase_if(g_handOffs, [](fu::sys::BesideId id) { return !fu::sys::besideWorkAlive(id); });
    return static_cast<int>(g_handOffs.size());
}

std::string mailNotAnsweredYet(const std::string& subject) {
    return "the e-mail program has not answered yet" +
           (subject.empty() ? std::string() : " (the message \"" + subject + "\")");
}

std::string textFileNotAnsweredYet(const std::string& path) {
    return "the desktop's program for text files has not answered yet (\"" + path + "\")";
}

}  // namespace fu::sys
