#include "platform/system/DesktopLauncher.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

#include "platform/system/FileNames.h"

namespace fu::sys {
namespace {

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
            if (QProcess::startDetached(xdgEmail, args)) return true;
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
