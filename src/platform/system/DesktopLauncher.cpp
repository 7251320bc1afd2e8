#include "platform/system/DesktopLauncher.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <vector>

#include "platform/system/FileNames.h"

extern char** environ;

namespace fu::sys {
namespace {

// Outcomes of a command other than its exit status.
constexpr int kNotStarted = -1;
constexpr int kNotAnswered = -2;
constexpr int kKilled = -3;

std::chrono::milliseconds g_answerLimit = std::chrono::minutes(5);
int g_waiting = 0;

// Watches one started command until it ends, from the event loop of the thread that
// started it: the kernel says when the process has ended (a process descriptor that
// becomes readable), and the command's exit status is its answer. Past the answer
// limit the hand-off is answered as not answered; the command is still reaped once it
// ends. The watch goes with the application object: a command still running then is
// left to itself, never killed (it may be the user's editor, run in its foreground).
class CommandWatch final : public QObject {
public:
    CommandWatch(pid_t pid, std::function<void(int)> answer)
        : QObject(QCoreApplication::instance()), pid_(pid), answer_(std::move(answer)) {
        ++g_waiting;
        pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        if (pidfd_ >= 0) {
            auto* ended = new QSocketNotifier(static_cast<qintptr>(pidfd_), QSocketNotifier::Read, this);
            connect(ended, &QSocketNotifier::activated, this, [this] { check(); });
        } else {
            // A kernel without process descriptors: the command is looked at now and then.
            auto* look = new QTimer(this);
            connect(look, &QTimer::timeout, this, [this] { check(); });
            look->start(100);
        }
        limit_.setSingleShot(true);
        connect(&limit_, &QTimer::timeout, this, [this] { give(kNotAnswered); });
        limit_.start(g_answerLimit);
    }
    ~CommandWatch() override {
        if (pidfd_ >= 0) ::close(pidfd_);
        if (answer_) --g_waiting;
    }

private:
    void check() {
        if (ended_) return;
        int status = 0;
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == 0 || (r < 0 && errno == EINTR)) return;
        ended_ = true;
        // Anything but an exit of its own (a signal, a process somebody else reaped) is
        // no answer the hand-off can count on.
        const int outcome = r == pid_ && WIFEXITED(status) ? WEXITSTATUS(status) : kKilled;
        for (QObject* child : children())
            if (auto* n = qobject_cast<QSocketNotifier*>(child)) n->setEnabled(false);
        deleteLater();
        give(outcome);
    }

    void give(int outcome) {
        limit_.stop();
        if (!answer_) return;
        auto answer = std::move(answer_);
        answer_ = nullptr;
        --g_waiting;
        answer(outcome);
    }

    pid_t pid_;
    int pidfd_ = -1;
    bool ended_ = false;
    QTimer limit_;
    std::function<void(int)> answer_;
};

// Runs a desktop command, found on the search path, in the program's environment and
// with nothing to read, and gives `answer` its exit status (or one of the outcomes
// above) once it has ended: later, from the event loop, while the windows go on working.
void runCommand(const std::string& program, const std::vector<std::string>& args, std::function<void(int)> answer) {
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

    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        // No event loop to answer from: the answer is waited for here.
        int status = 0;
        pid_t r = -1;
        if (rc == 0) {
            do {
                r = ::waitpid(pid, &status, 0);
            } while (r < 0 && errno == EINTR);
        }
        answer(rc != 0 ? kNotStarted : r == pid && WIFEXITED(status) ? WEXITSTATUS(status) : kKilled);
        return;
    }
    if (rc != 0) {
        QTimer::singleShot(0, app, [answer = std::move(answer)] { answer(kNotStarted); });
        return;
    }
    new CommandWatch(pid, std::move(answer));
}

// The desktop's handlers through xdg-utils: xdg-open for the text file, xdg-email
// (which can attach a file) for the mail. Both say by their exit status whether the
// desktop took the hand-off.
class SystemDesktopLauncher final : public DesktopLauncher {
public:
    void openTextFile(const std::string& path, std::function<void(OpenResult)> answered) override {
        const std::string file = resolveFileName(nativePath(path));
        runCommand("xdg-open", {file}, [answered = std::move(answered)](int status) {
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
        runCommand("xdg-email", args, [answered = std::move(answered)](int status) {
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

int handOffsWaiting() { return g_waiting; }

}  // namespace fu::sys
