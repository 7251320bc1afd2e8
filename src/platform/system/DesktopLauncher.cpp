#include "platform/system/DesktopLauncher.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>
#include <QString>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/system/FileNames.h"

extern char** environ;

namespace fu::sys {
namespace {

// How long the desktop's command is given to say how a hand-off went. xdg-open and
// xdg-email end as soon as the desktop has taken the file or refused it; on a desktop
// without an opener of its own (a bare window manager) they run the handler in their
// foreground instead, and a handler still running after this long has the file.
constexpr auto kAnswerWait = std::chrono::seconds(15);

// Outcomes of a command other than its exit status.
constexpr int kNotStarted = -1;
constexpr int kStillRunning = -2;
constexpr int kKilled = -3;

// The commands left running in the foreground of their handler: reaped once they end,
// so none stays behind as a zombie.
std::vector<pid_t>& leftRunning() {
    static std::vector<pid_t> pids;
    return pids;
}

void reapLeftRunning() {
    auto& pids = leftRunning();
    pids.erase(std::remove_if(pids.begin(), pids.end(),
                              [](pid_t pid) {
                                  int status = 0;
                                  return waitpid(pid, &status, WNOHANG) != 0;
                              }),
               pids.end());
}

// Runs a desktop command, found on the search path, in the program's environment and
// with nothing to read: its exit status, or one of the outcomes above. The program's
// windows take no input meanwhile (the pointer shows the hourglass where the caller set
// it) but go on painting: a handler in the foreground may keep the wait to its end.
int runCommand(const std::string& program, const std::vector<std::string>& args) {
    reapLeftRunning();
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
    if (rc != 0) return kNotStarted;

    const auto deadline = std::chrono::steady_clock::now() + kAnswerWait;
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            if (WIFEXITED(status)) return WEXITSTATUS(status);
            return kKilled;
        }
        if (r < 0 && errno != EINTR) return kKilled;
        if (std::chrono::steady_clock::now() >= deadline) {
            leftRunning().push_back(pid);
            return kStillRunning;
        }
        QCoreApplication* app = QCoreApplication::instance();
        if (app && app->thread() == QThread::currentThread())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The desktop's handlers through xdg-utils: xdg-open for the text file, xdg-email
// (which can attach a file) for the mail. Both say by their exit status whether the
// desktop took the hand-off.
class SystemDesktopLauncher final : public DesktopLauncher {
public:
    bool openTextFile(const std::string& path) override {
        const std::string file = resolveFileName(nativePath(path));
        const int status = runCommand("xdg-open", {file});
        return status == 0 || status == kStillRunning;
    }

    MailResult composeMail(const std::string& to, const std::string& subject, const std::string& body,
                           const std::string& attachment) override {
        // Only what xdg-email accepts: it refuses an empty text after --subject or
        // --body, and any address that is not one (a mailto: link always is).
        std::vector<std::string> args{"--utf8"};
        if (!subject.empty()) args.insert(args.end(), {"--subject", subject});
        if (!body.empty()) args.insert(args.end(), {"--body", body});
        if (!attachment.empty()) args.insert(args.end(), {"--attach", resolveFileName(nativePath(attachment))});
        if (!to.empty())
            args.push_back("mailto:" + QUrl::toPercentEncoding(QString::fromStdString(to), "@").toStdString());
        // xdg-email: 3 when no program can take a mail link; 127, the command itself missing.
        switch (runCommand("xdg-email", args)) {
            case 0:
            case kStillRunning:
                return MailResult::Started;
            case kNotStarted:
            case 3:
            case 127:
                return MailResult::NoMailProgram;
            default:
                return MailResult::Failed;
        }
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

}  // namespace fu::sys
