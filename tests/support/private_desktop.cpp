/*
 * Starts the pieces of a private desktop session as child processes and reads back how to reach
 * each one. The X server and the session bus print their display number or bus address on standard
 * output, which FirstLine reads. The sound server is ready only once its socket file exists.
 * ChildProcess ends each process when its object goes away.
 */
#include "support/private_desktop.h"

#include <QFileInfo>
#include <QProcessEnvironment>
#include <chrono>

#include "support/wait_until.h"

namespace marvolt::test {

namespace {

// Used for each start, each read wait and the wait for the sound server's socket.
constexpr int kStartMs = 10000;

// The first line the process writes on standard output, without its line break.
QByteArray FirstLine(QProcess& process) {
    QByteArray text;
    // Reads until a line break arrives or one wait for more output runs out; without a line break
    // the result is empty.
    while (!text.contains('\n') && process.waitForReadyRead(kStartMs)) {
        text += process.readAllStandardOutput();
    }
    return text.contains('\n') ? text.left(text.indexOf('\n')).trimmed() : QByteArray();
}

}  // namespace

ChildProcess::~ChildProcess() {
    End();
}

void ChildProcess::End() {
    if (process_.state() == QProcess::NotRunning) {
        return;
    }
    // It is asked to terminate first and is killed only if it has not finished within 3 seconds.
    process_.terminate();
    if (!process_.waitForFinished(3000)) {
        process_.kill();
        process_.waitForFinished(3000);
    }
}

QString StartXvfb(ChildProcess& xvfb) {
    // "-displayfd 1" makes Xvfb pick a free display and write its number to standard output;
    // "-nolisten tcp" keeps it off the network.
    xvfb.Process().start(
        QStringLiteral("Xvfb"),
        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
         QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
         QStringLiteral("tcp")});
    if (!xvfb.Process().waitForStarted(kStartMs)) {
        return {};
    }
    const QByteArray number = FirstLine(xvfb.Process());
    // A printed number such as "1" becomes ":1".
    return number.isEmpty() ? QString() : QLatin1Char(':') + QString::fromLatin1(number);
}

QByteArray StartSessionBus(ChildProcess& bus) {
    // "--nofork" keeps the daemon as this child, and "--print-address=1" writes its address to
    // standard output.
    bus.Process().start(QStringLiteral("dbus-daemon"),
                        {QStringLiteral("--session"), QStringLiteral("--nofork"),
                         QStringLiteral("--print-address=1")});
    if (!bus.Process().waitForStarted(kStartMs)) {
        return {};
    }
    return FirstLine(bus.Process());
}

bool StartTray(ChildProcess& tray, const QString& display) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    tray.Process().setProcessEnvironment(environment);
    // Its messages about a missing window manager are no concern of the tests.
    tray.Process().setStandardErrorFile(QProcess::nullDevice());
    tray.Process().start(
        QStringLiteral("trayer"),
        {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
         QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
         QStringLiteral("--height"), QStringLiteral("24")});
    return tray.Process().waitForStarted(kStartMs);
}

QString StartSoundServer(ChildProcess& server, const QString& folder) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Its cookie and runtime files go there, not into the user's home.
    environment.insert(QStringLiteral("HOME"), folder);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
    server.Process().setProcessEnvironment(environment);
    server.Process().setStandardErrorFile(QProcess::nullDevice());
    // The native protocol listens on this socket with anonymous access.
    const QString socket = folder + QStringLiteral("/native");
    server.Process().start(
        QStringLiteral("pulseaudio"),
        {QStringLiteral("--daemonize=no"), QStringLiteral("-n"),
         QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disallow-exit"),
         QStringLiteral("-L"), QStringLiteral("module-null-sink"), QStringLiteral("-L"),
         QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + socket});
    if (!server.Process().waitForStarted(kStartMs)) {
        return {};
    }
    // Waits until the socket appears, or gives up as soon as the server has exited.
    WaitUntil(
        [&] {
            return QFileInfo::exists(socket) || server.Process().state() == QProcess::NotRunning;
        },
        std::chrono::milliseconds(kStartMs));
    // The address is the socket path behind "unix:", or empty when the socket never appeared.
    return QFileInfo::exists(socket) ? QStringLiteral("unix:") + socket : QString();
}

}  // namespace marvolt::test
