#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace marvolt::test {

// Runs a helper program of these tests and waits until it reports that it is ready. The
// process is killed with SIGKILL when the object goes.
class OtherProcess {
  public:
    // data_writer on a database: "hold" keeps the file open, "write" stores a found vehicle
    // and a setting first.
    OtherProcess(const QString& databasePath, const QString& mode);
    // engine_lock_holder: holds the start-up lock of the engines that use `lockFolder`.
    static OtherProcess HoldingEngineLock(const QString& lockFolder);
    // exclusive_holder: holds the database file for itself alone, with the engine's own
    // settings rather than the program's.
    static OtherProcess HoldingExclusively(const QString& databasePath);
    ~OtherProcess();
    // Ends the process at once, as a crash or a kill would.
    void Kill();

  private:
    OtherProcess(const QString& program, const QStringList& arguments,
                 const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

    QProcess process_;
};

}  // namespace marvolt::test
