#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

class QStatusBar;
class QSystemTrayIcon;

namespace marvolt {

// The balloon hints at the tray icon: one at a time, a new one taking the old one's place.
// Each reports its click, its hiding (dismissed or replaced) and its time-out. Where the
// desktop has no tray, balloons go out as desktop notifications, whose default action stands
// for the click; without a notification service either, the text goes to the status bar.
class Balloons : public QObject {
    Q_OBJECT

  public:
    enum class Icon { None, Information, Warning, Error };
    enum class Backend { Tray, DesktopNotifications, StatusBar };
    struct Balloon {
        QString title;
        QString text;
        Icon icon = Icon::None;
        int seconds = 0;
    };
    static constexpr int kTitleLimit = 63;
    static constexpr int kTextLimit = 255;

    // The tray when the desktop has one, else desktop notifications when a service offers
    // them on the session bus, else the status bar.
    static Backend Available();

    // `tray` is used by the Tray backend, `statusBar` by the StatusBar backend.
    Balloons(Backend backend, QSystemTrayIcon* tray, QStatusBar* statusBar,
             QObject* parent = nullptr);

    Backend Kind() const { return backend_; }
    // Shows a balloon for `seconds`; a longer title or text is cut to its limit.
    void Show(const QString& title, const QString& text, Icon icon, int seconds);
    // The balloon showing now, as shown (cut); nothing once it has gone.
    const std::optional<Balloon>& Current() const { return current_; }

  Q_SIGNALS:
    void clicked();
    void hidden();
    void timedOut();

  private Q_SLOTS:
    // The notification service's signals, connected by name over the bus.
    void OnActionInvoked(uint id, const QString& action);
    void OnNotificationClosed(uint id, uint reason);

  private:
    void Notify(const Balloon& balloon);
    void OnClicked();
    void OnTimeout();
    void Finish();

    const Backend backend_;
    QSystemTrayIcon* const tray_;
    QStatusBar* const statusBar_;
    QTimer timeout_;
    std::optional<Balloon> current_;
    uint notificationId_ = 0;  // the desktop notification showing now, 0 for none
};

}  // namespace marvolt
