#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <chrono>
#include <vector>

namespace marvolt::test {

// A desktop notification service (org.freedesktop.Notifications) on its own connection to the
// session bus: records what it is asked to show, with the moment each call arrived, and raises
// the service's signals when the test says so. Its calls are taken in by the event loop.
class NotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

  public:
    struct Shown {
        uint id;
        uint replaces;
        QString summary;
        QString body;
        QStringList actions;
        int timeout;
        std::chrono::steady_clock::time_point at;
    };

    NotificationService();
    ~NotificationService() override;

    // Takes the service's name on the bus; false without a session bus or when it is taken.
    bool Register();
    // Sends one of the service's signals ("ActionInvoked", "NotificationClosed").
    void Emit(const char* name, const QVariantList& arguments);

    std::vector<Shown> shown;
    std::vector<uint> closed;

  public Q_SLOTS:
    Q_SCRIPTABLE uint Notify(const QString& application, uint replaces, const QString& icon,
                             const QString& summary, const QString& body,
                             const QStringList& actions, const QVariantMap& hints, int timeout);
    Q_SCRIPTABLE void CloseNotification(uint id);

  private:
    QDBusConnection bus_;
    uint lastId_ = 0;
};

}  // namespace marvolt::test
