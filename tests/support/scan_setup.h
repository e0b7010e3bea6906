#pragma once

#include <QFile>
#include <QString>
#include <stdexcept>
#include <string>

#include "data/task_record.h"

// What a test sets up for a program that scans: a task that every car matches, and the
// deployment file that points the program at its database and the stand-in.
namespace marvolt::test {

// A search task that every listing of the make matches: damaged ones too, of any year.
inline TaskRecord EveryCarOfMake(int idMake, bool active = true) {
    TaskRecord task;
    task.idMake = idMake;
    task.damaged = 1;
    task.active = active;
    task.registrationFrom = QStringLiteral("0");
    task.registrationTo = QStringLiteral("0");
    return task;
}

// Writes a marvolt.ini that points a program at the database and at the site stand-in, which
// also serves as the SMS gateway. Raises std::runtime_error when the file cannot be written.
inline void WriteDeployment(const QString& iniFile, const QString& database,
                            const std::string& siteBaseUrl) {
    QFile ini(iniFile);
    if (!ini.open(QIODevice::WriteOnly)) {
        throw std::runtime_error("cannot write " + iniFile.toStdString());
    }
    ini.write(QStringLiteral("[database]\nPath=%1\n[site]\nBaseUrl=%2\n[sms]\nBaseUrl=%2\n")
                  .arg(database, QString::fromStdString(siteBaseUrl))
                  .toUtf8());
}

}  // namespace marvolt::test
