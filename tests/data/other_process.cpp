/*
 * Starts a helper program of these tests through QProcess and blocks until it prints "ready", so
 * the helper already holds its file or lock when the test goes on. The public constructor and
 * factories only pick the program, arguments and environment, then hand them to the private
 * constructor; the destructor kills a helper still running.
 */
#include "other_process.h"

#include <stdexcept>

namespace marvolt::test {

OtherProcess::OtherProcess(const QString& databasePath, const QString& mode)
    : OtherProcess(QStringLiteral(DATA_WRITER_PATH), QStringList{databasePath, mode}) {}

OtherProcess OtherProcess::HoldingEngineLock(const QString& lockFolder) {
    return OtherProcess(QStringLiteral(ENGINE_LOCK_HOLDER_PATH), QStringList{lockFolder});
}

OtherProcess OtherProcess::HoldingExclusively(const QString& databasePath) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without FIREBIRD the helper's engine uses its own settings rather than the program's.
    environment.remove(QStringLiteral("FIREBIRD"));
    return OtherProcess(QStringLiteral(EXCLUSIVE_HOLDER_PATH), QStringList{databasePath},
                        environment);
}

OtherProcess::OtherProcess(const QString& program, const QStringList& arguments,
                           const QProcessEnvironment& environment) {
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(program, arguments);
    // Waits in steps of up to 30 seconds until a whole line has come or the helper has ended.
    while (process_.state() != QProcess::NotRunning && !process_.canReadLine()) {
        process_.waitForReadyRead(30000);
    }
    // A helper that ended before printing, or printed something else, fails the constructor.
    if (process_.readLine().trimmed() != "ready") {
        throw std::runtime_error(program.toStdString() + " did not get ready");
    }
}

OtherProcess::~OtherProcess() {
    Kill();
}

void OtherProcess::Kill() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();  // SIGKILL: no clean-up of any kind in the other process
        process_.waitForFinished(30000);
    }
}

}  // namespace marvolt::test
