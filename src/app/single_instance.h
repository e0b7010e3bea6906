#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

namespace marvolt {

// One tray program per user and database. The first start holds a lock file and listens on a
// local socket; a later start finds the lock taken, asks the running one to show its window
// and gives way, before it ever opens the database.
class SingleInstance : public QObject {
    Q_OBJECT

  public:
    explicit SingleInstance(const QString& databasePath, QObject* parent = nullptr);

    // True when this process is the one instance; false when another one runs and has been
    // asked to show its window.
    bool Claim();
    // The local socket's name, the same for every start of this user on this database.
    const QString& Name() const { return name_; }

  Q_SIGNALS:
    // A later start asked for the window.
    void activationRequested();

  private:
    bool Listen();
    bool AskTheRunningOne();

    const QString name_;
    QLockFile lock_;
    QLocalServer server_;
};

}  // namespace marvolt
