/*
 * Shows one balloon at a time through one of three backends (tray messages, freedesktop
 * notifications over the D-Bus session bus, or the status bar) and turns each backend's feedback
 * into clicked, hidden and timedOut signals. Show cuts the texts, reports any balloon still
 * showing as hidden, starts a single-shot timer and dispatches; Notify sends the bus call
 * asynchronously and records the id the service returns. current_ and notificationId_ are the
 * shared state: every ending passes through Finish, which clears current_, so each later trigger
 * for that balloon finds nothing and is ignored.
 */
#include "app/balloons.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QVariantMap>

namespace marvolt {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kDefaultAction = QStringLiteral("default");
// The service's close reason for an expired notification; every other reason counts as hiding.
constexpr uint kClosedByExpiry = 1;

QSystemTrayIcon::MessageIcon TrayIcon(Balloons::Icon icon) {
    switch (icon) {
        case Balloons::Icon::Information:
            return QSystemTrayIcon::Information;
        case Balloons::Icon::Warning:
            return QSystemTrayIcon::Warning;
        case Balloons::Icon::Error:
            return QSystemTrayIcon::Critical;
        case Balloons::Icon::None:
            break;
    }
    return QSystemTrayIcon::NoIcon;
}

QString NotificationIcon(Balloons::Icon icon) {
    switch (icon) {
        case Balloons::Icon::Information:
            return QStringLiteral("dialog-information");
        case Balloons::Icon::Warning:
            return QStringLiteral("dialog-warning");
        case Balloons::Icon::Error:
            return QStringLiteral("dialog-error");
        case Balloons::Icon::None:
            break;
    }
    return {};
}

}  // namespace

// Tried in order: tray, then a notification service that is registered or activatable on the
// session bus, then the status bar.
Balloons::Backend Balloons::Available() {
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        return Backend::Tray;
    }
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.interface() != nullptr &&
        (bus.interface()->isServiceRegistered(kService).value() ||
         bus.interface()->activatableServiceNames().value().contains(kService))) {
        return Backend::DesktopNotifications;
    }
    return Backend::StatusBar;
}

Balloons::Balloons(Backend backend, QSystemTrayIcon* tray, QStatusBar* statusBar, QObject* parent)
    : QObject(parent), backend_(backend), tray_(tray), statusBar_(statusBar) {
    // The timer runs for every backend, so for desktop notifications whichever ends the balloon
    // first (timer or the service's expiry) wins and the other finds current_ empty.
    timeout_.setSingleShot(true);
    connect(&timeout_, &QTimer::timeout, this, &Balloons::OnTimeout);
    if (backend_ == Backend::Tray) {
        connect(tray_, &QSystemTrayIcon::messageClicked, this, &Balloons::OnClicked);
    } else if (backend_ == Backend::DesktopNotifications) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        // The bus matches signals by name, hence the string-based SLOT connections to the private
        // slots.
        bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                    SLOT(OnActionInvoked(uint, QString)));
        bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                    SLOT(OnNotificationClosed(uint, uint)));
    }
}

void Balloons::Show(const QString& title, const QString& text, Icon icon, int seconds) {
    if (current_) {
        // The new balloon takes the old one's place, which counts as its hiding.
        current_.reset();
        Q_EMIT hidden();
    }
    // left() cuts the title to 63 and the text to 255 characters; seconds is kept for the
    // notification's expiry.
    current_ = Balloon{title.left(kTitleLimit), text.left(kTextLimit), icon, seconds};
    timeout_.start(std::chrono::seconds(seconds));
    switch (backend_) {
        case Backend::Tray:
            tray_->showMessage(current_->title, current_->text, TrayIcon(icon), seconds * 1000);
            break;
        case Backend::DesktopNotifications:
            Notify(*current_);
            break;
        case Backend::StatusBar:
            statusBar_->showMessage(current_->title + QStringLiteral(": ") + current_->text,
                                    seconds * 1000);
            break;
    }
}

void Balloons::Notify(const Balloon& balloon) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    QVariantMap hints;
    // Urgency 2 (critical) for errors, 1 (normal) otherwise.
    hints.insert(QStringLiteral("urgency"),
                 QVariant::fromValue<uchar>(balloon.icon == Icon::Error ? 2 : 1));
    // Arguments in Notify's order: app name, id to replace, icon, summary, body, action key/label
    // pairs, hints, timeout in ms; after a replacement in Show, notificationId_ still holds the
    // old id, so the service replaces that notification.
    call << QStringLiteral("Marvolt Scanner") << notificationId_ << NotificationIcon(balloon.icon)
         << balloon.title << balloon.text << QStringList{kDefaultAction, tr("Open")} << hints
         << balloon.seconds * 1000;
    // Asynchronous, so a slow notification service never holds up the window.
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                const QDBusPendingReply<uint> reply = *finished;
                // A reply arriving after the balloon has ended is not recorded, so notificationId_
                // stays 0.
                if (!reply.isError() && current_) {
                    notificationId_ = reply.value();
                }
                // The watcher is the sender of this signal, so it is deleted later, not here.
                finished->deleteLater();
            });
}

void Balloons::OnClicked() {
    if (current_) {
        Finish();
        Q_EMIT clicked();
    }
}

void Balloons::OnTimeout() {
    if (current_) {
        Finish();
        Q_EMIT timedOut();
    }
}

void Balloons::OnActionInvoked(uint id, const QString& action) {
    // Id 0 means no notification, so signals arriving before the Notify reply never match.
    if (id == notificationId_ && id != 0 && action == kDefaultAction) {
        OnClicked();
    }
}

void Balloons::OnNotificationClosed(uint id, uint reason) {
    if (id != notificationId_ || id == 0 || !current_) {
        return;
    }
    // Expiry counts as a time-out; dismissal or any other reason counts as hiding.
    if (reason == kClosedByExpiry) {
        OnTimeout();
        return;
    }
    Finish();
    Q_EMIT hidden();
}

void Balloons::Finish() {
    timeout_.stop();
    current_.reset();
    // The id is zeroed before the close call, so the NotificationClosed signal that close provokes
    // no longer matches.
    if (backend_ == Backend::DesktopNotifications && notificationId_ != 0) {
        QDBusMessage close = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                            QStringLiteral("CloseNotification"));
        close << notificationId_;
        notificationId_ = 0;
        QDBusConnection::sessionBus().asyncCall(close);
    }
}

}  // namespace marvolt
