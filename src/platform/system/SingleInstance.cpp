#include "platform/system/SingleInstance.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QByteArray>
#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QMainWindow>
#include <QWidget>
#include <cstdlib>
#include <memory>

namespace fu::sys::SingleInstance {
namespace {

constexpr int ConnectMs = 1000;
constexpr int ReplyMs = 3000;
const QByteArray ActivateRequest = "activate\n";
const QByteArray ActivateReply = "ok\n";

struct Holder {
    std::unique_ptr<QLocalServer> server;
    std::string key;
    std::function<void()> onActivate;
};

Holder& holder() {
    static Holder h;
    return h;
}

// A folder only this user can use: the session's runtime folder, else one of our own
// under /tmp, refused when someone else made it.
std::string privateFolder() {
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
        struct stat st {};
        if (::stat(run, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid()) return run;
    }
    const std::string dir = "/tmp/fleet-upkeep-" + std::to_string(geteuid());
    ::mkdir(dir.c_str(), 0700);
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0)
        return "";
    return dir;
}

// The socket's path: a short, safe name derived from the key (socket paths are short).
std::string socketBase(const std::string& key) {
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(key), QCryptographicHash::Sha256).toHex().left(24);
    return "fleet-upkeep-" + digest.toStdString();
}

void answer(QLocalSocket* socket) {
    while (socket->canReadLine()) {
        if (socket->readLine() != ActivateRequest) continue;
        socket->write(ActivateReply);
        socket->flush();
        const auto callback = holder().onActivate;
        if (callback)
            callback();
        else
            bringMainWindowToFront();
    }
}

bool askRunningCopy(const QString& path) {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(ConnectMs)) return false;
    socket.write(ActivateRequest);
    socket.waitForBytesWritten(ConnectMs);
    // The running copy answers from its event loop; a busy copy still counts as running.
    socket.waitForReadyRead(ReplyMs);
    socket.disconnectFromServer();
    return true;
}

}  // namespace

bool claim(const std::string& key, std::function<void()> onActivateRequested) {
    Holder& h = holder();
    if (h.server && h.key == key) {
        // This process already holds it: the request reaches the holder directly.
        if (h.onActivate) h.onActivate();
        return false;
    }
    const std::string folder = privateFolder();
    if (folder.empty()) return true;
    const std::string base = folder + "/" + socketBase(key);
    const QString path = QString::fromStdString(base + ".sock");

    // Two copies started at one moment decide one after the other.
    QLockFile lock(QString::fromStdString(base + ".lock"));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(10000)) return !askRunningCopy(path);

    if (askRunningCopy(path)) return false;

    // No copy answers: a socket left by a copy that died is removed.
    QLocalServer::removeServer(path);
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) return true;
    QLocalServer* raw = server.get();
    QObject::connect(raw, &QLocalServer::newConnection, raw, [raw] {
        while (QLocalSocket* socket = raw->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] { answer(socket); });
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            answer(socket);
        }
    });
    release();
    // The socket goes with the program's normal end, not only with the process.
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, raw, [raw] { raw->close(); });
    h.server = std::move(server);
    h.key = key;
    h.onActivate = std::move(onActivateRequested);
    return true;
}

void release() {
    Holder& h = holder();
    if (h.server) h.server->close();
    h.server.reset();
    h.key.clear();
    h.onActivate = nullptr;
}

void bringMainWindowToFront() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    QWidget* main = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isWindow() || !w->isVisible() || (w->windowType() & Qt::Popup) == Qt::Popup) continue;
        if (!main || (qobject_cast<QMainWindow*>(w) && !qobject_cast<QMainWindow*>(main))) main = w;
    }
    if (!main) return;
    if (main->isMinimized()) main->setWindowState((main->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    main->show();
    main->raise();
    main->activateWindow();
}

}  // namespace fu::sys::SingleInstance
