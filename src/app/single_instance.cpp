#include "app/single_instance.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace marvolt {

namespace {

const QByteArray kShow = QByteArrayLiteral("show\n");

QString InstanceName(const QString& databasePath) {
    const QString canonical = QFileInfo(databasePath).absoluteFilePath();
    const QByteArray digest =
        QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return QStringLiteral("marvolt-scanner-%1-%2")
        .arg(static_cast<qulonglong>(::getuid()))
        .arg(QString::fromLatin1(digest));
}

QString LockFilePath(const QString& name) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        folder = QDir::tempPath();
    }
    return QDir(folder).filePath(name + QStringLiteral(".lock"));
}

}  // namespace

SingleInstance::SingleInstance(const QString& databasePath, QObject* parent)
    : QObject(parent), name_(InstanceName(databasePath)), lock_(LockFilePath(name_)) {
    // Only a lock whose process has gone is stale, however old it is.
    lock_.setStaleLockTime(0);
}

bool SingleInstance::Claim() {
    // The running one may be between taking its lock and listening: ask for a while.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (lock_.tryLock(0)) {
            return Listen();
        }
        if (AskTheRunningOne()) {
            return false;
        }
        QThread::msleep(100);
    }
    return false;
}

bool SingleInstance::Listen() {
    // A socket file left by a process that crashed would refuse the name.
    QLocalServer::removeServer(name_);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = server_.nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                if (client->readAll().contains(kShow.trimmed())) {
                    Q_EMIT activationRequested();
                }
            });
        }
    });
    // Even without the socket this process is the one instance; it only cannot be woken.
    server_.listen(name_);
    return true;
}

bool SingleInstance::AskTheRunningOne() {
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(500)) {
        return false;
    }
    socket.write(kShow);
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    return true;
}

}  // namespace marvolt
