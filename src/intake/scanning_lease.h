#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <optional>

#include "core/debug_log.h"
#include "data/lease_store.h"

namespace marvolt {

class DataModule;

// This program's part in "exactly one program scans a database": it takes the lease kept in
// the database when it is free, or when its holder has not moved the heartbeat for `expiry`
// by this program's own monotonic clock (a holder that crashed, was killed, or sleeps), and
// holds it by moving the heartbeat every `renew`. A program that cannot renew for `expiry`
// counts the lease as lost: another may have taken it by then. Owner's thread only.
class ScanningLease : public QObject {
    Q_OBJECT

  public:
    struct Timing {
        std::chrono::milliseconds renew{std::chrono::seconds(5)};
        std::chrono::milliseconds expiry{std::chrono::seconds(30)};

        // The default, or an expiry of MARVOLT_LEASE_EXPIRY_SECONDS (renewed six times as
        // often), for trying takeovers without waiting half a minute each time.
        static Timing FromEnvironment();
    };

    ScanningLease(DataModule& data, QString program, Timing timing, DebugLog log = DebugLog());
    // Release().
    ~ScanningLease() override;

    // Tries at once, then keeps holding or waiting.
    void Start();
    // Gives the lease up and stops trying, until the next Start.
    void Release();
    // Looks at the lease again now (another program changed it).
    void LookNow();

    bool Held() const { return held_; }
    // The holder when another program scans; nothing while this one does, or nobody.
    std::optional<LeaseRecord> OtherHolder() const { return other_; }
    // Whether the database answered the last look.
    bool Reachable() const { return reachable_; }
    // Other programs that would take over if this one let go. Raises DatabaseError.
    int ProgramsWaiting() const;

  Q_SIGNALS:
    void gained();
    void lost();
    // Who holds it, or whether the database answers, changed.
    void changed();

  private:
    void Look();
    void SetHeld(bool held);
    void Announce(const QString& role);

    DataModule& data_;
    const LeaseClaimant me_;
    const Timing timing_;
    const DebugLog log_;
    QTimer timer_;
    bool started_ = false;
    bool held_ = false;
    bool reachable_ = true;
    QString role_;
    std::optional<LeaseRecord> other_;
    // The other holder's heartbeat as last seen, and since when it stood still.
    std::optional<LeaseRecord> seen_;
    std::chrono::steady_clock::time_point seenSince_;
    std::chrono::steady_clock::time_point lastRenewed_;
};

}  // namespace marvolt
