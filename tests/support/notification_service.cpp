/*
 * Plays the desktop notification server on a separate, named session-bus connection. Register
 * exports the scriptable slots at the service path and then claims the service name; Notify and
 * CloseNotification record each call for the test, and Emit sends the service's signals back. The
 * destructor gives up the name and drops the connection.
 */
#include "support/notification_service.h"

#include <QDBusMessage>

namespace marvolt::test {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kConnection = QStringLiteral("notification-service");

}  // namespace

NotificationService::NotificationService()
    : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnection)) {}

NotificationService::~NotificationService() {
    bus_.unregisterService(kService);
    QDBusConnection::disconnectFromBus(kConnection);
}

bool NotificationService::Register() {
    // The object is exported before the name is claimed, and each step runs only if the one before
    // succeeded.
    return bus_.isConnected() &&
           bus_.registerObject(kPath, this, QDBusConnection::ExportScriptableSlots) &&
           bus_.registerService(kService);
}

void NotificationService::Emit(const char* name, const QVariantList& arguments) {
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kService, QLatin1String(name));
    signal.setArguments(arguments);
    bus_.send(signal);
}

uint NotificationService::Notify(const QString&, uint replaces, const QString&,
                                 const QString& summary, const QString& body,
                                 const QStringList& actions, const QVariantMap&, int timeout) {
    // A nonzero `replaces` keeps that id; otherwise ids count up from 1, so two fresh calls get 1
    // and 2, and a call replacing 1 returns 1 again.
    const uint id = replaces != 0 ? replaces : ++lastId_;
    shown.push_back(
        {id, replaces, summary, body, actions, timeout, std::chrono::steady_clock::now()});
    return id;
}

void NotificationService::CloseNotification(uint id) {
    closed.push_back(id);
}

}  // namespace marvolt::test
