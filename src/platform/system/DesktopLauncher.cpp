#include "platform/system/DesktopLauncher.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

#include "platform/system/FileNames.h"

namespace fu::sys {
namespace {

// Starts a desktop command that hands its work to another program and ends; true unless
// it ends at once with a failure (xdg-email, say, where no mail program is set up). A
// command still running after a short while is left to run (a mail program started in
// its place) and counts as started.
bool startAndCheck(const QString& program, const QStringList& args) {
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(program, args);
    if (!process->waitForStarted(5000)) {
        delete process;
        return false;
    }
    if (!process->waitForFinished(3000)) {
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return true;
    }
    const bool ok = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    delete process;
    return ok;
}

// The desktop's handlers: the file's default application, and xdg-email (which can
// attach a file) or a mailto: link as the fall-back.
class SystemDesktopLauncher final : public DesktopLauncher {
public:
    bool openTextFile(const std::string& path) override {
        const QString file = QString::fromStdString(resolveFileName(nativePath(path)));
        if (QDesktopServices::openUrl(QUrl::fromLocalFile(file))) return true;
        // Without a desktop session behind Qt, the desktop's opener itself.
        const QString xdgOpen = QStandardPaths::findExecutable("xdg-open");
        return !xdgOpen.isEmpty() && QProcess::startDetached(xdgOpen, {file});
    }

    bool composeMail(const std::string& to, const std::string& subject, const std::string& body,
                     const std::string& attachment) override {
        const QString file = QString::fromStdString(resolveFileName(nativePath(attachment)));
        const QString xdgEmail = QStandardPaths::findExecutable("xdg-email");
        if (!xdgEmail.isEmpty()) {
            QStringList args{"--subject", QString::fromStdString(subject), "--body", QString::fromStdString(body)};
            if (!file.isEmpty()) args << "--attach" << file;
            if (!to.empty()) args << QString::fromStdString(to);
            if (startAndCheck(xdgEmail, args)) return true;
        }
        QUrl url;
        url.setScheme("mailto");
        url.setPath(QString::fromStdString(to));
        QUrlQuery query;
        query.addQueryItem("subject", QString::fromStdString(subject));
        query.addQueryItem("body", QString::fromStdString(body));
        if (!file.isEmpty()) query.addQueryItem("attach", file);
        url.setQuery(query);
        return QDesktopServices::openUrl(url);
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
