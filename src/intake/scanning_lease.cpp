/*
 * Runs the lease cycle: a timer calls Look every renew interval. A holder renews its heartbeat. A
 * waiter reads the lease and takes it when it is free, or when the same holder and heartbeat have
 * stood unchanged for expiry on the steady clock. Changes in holding go through SetHeld, which
 * emits gained or lost. The role this program plays is written through Announce, which writes only
 * when the role differs from the last one written.
 */
#include "intake/scanning_lease.h"

#include <QCoreApplication>
#include <QSysInfo>
#include <QUuid>

#include "data/data_module.h"
#include "data/database_error.h"

namespace marvolt {

namespace {

// Each lease object gets a fresh random token, so a restarted process with the same host and pid
// is still a different claimant.
LeaseClaimant Claimant(QString program) {
    return {QUuid::createUuid().toString(QUuid::WithoutBraces), QSysInfo::machineHostName(),
            static_cast<int>(QCoreApplication::applicationPid()), std::move(program)};
}

}  // namespace

ScanningLease::Timing ScanningLease::Timing::FromEnvironment() {
    bool given = false;
    const int seconds = qEnvironmentVariableIntValue("MARVOLT_LEASE_EXPIRY_SECONDS", &given);
    if (!given || seconds <= 0) {
        return {};
    }
    const std::chrono::milliseconds expiry = std::chrono::seconds(seconds);
    // For example, 12 seconds gives a renew of 2 s and an expiry of 12 s; an unset, non-numeric or
    // non-positive value keeps the 5 s and 30 s defaults.
    return {expiry / 6, expiry};
}

ScanningLease::ScanningLease(DataModule& data, QString program, Timing timing, DebugLog log)
    : data_(data), me_(Claimant(std::move(program))), timing_(timing), log_(std::move(log)) {
    connect(&timer_, &QTimer::timeout, this, &ScanningLease::Look);
}

ScanningLease::~ScanningLease() {
    Release();
}

void ScanningLease::Start() {
    started_ = true;
    // Waiters look as often as the holder renews, so a takeover comes within expiry + renew.
    timer_.start(timing_.renew);
    Look();
}

void ScanningLease::Release() {
    timer_.stop();
    const bool wasStarted = started_;
    started_ = false;
    if (held_) {
        try {
            ReleaseLease(data_.Database(), me_.token);
        } catch (const std::exception& error) {
            // The others take over once the heartbeat has stood still long enough.
            log_.Write(std::string("The scanning could not be handed over at once: ") +
                       error.what());
        }
        SetHeld(false);
    }
    // The announced role is cleared only when the lease was started, so a Release without a Start
    // writes nothing.
    if (wasStarted) {
        Announce(QString());
    }
}

void ScanningLease::LookNow() {
    if (started_) {
        Look();
    }
}

int ScanningLease::ProgramsWaiting() const {
    return ProgramsWaitingToScan(data_.Database());
}

void ScanningLease::Look() {
    const auto now = std::chrono::steady_clock::now();
    const bool wasReachable = reachable_;
    try {
        if (held_) {
            if (RenewLease(data_.Database(), me_.token)) {
                lastRenewed_ = now;
            } else {
                log_.Write("Another program took over the scanning");
                SetHeld(false);
            }
        }
        if (!held_) {
            const LeaseRecord lease = ReadLease(data_.Database());
            const bool same =
                seen_ && seen_->holder == lease.holder && seen_->heartbeat == lease.heartbeat;
            if (!same) {
                seen_ = lease;
                seenSince_ = now;
            }
            // Staleness counts from when this program first saw the current holder and heartbeat,
            // not from anything stored in the database. With a 30 s expiry and 5 s looks, a
            // heartbeat that stops at t is seen unchanged from t+5 s at the latest, and is taken
            // at or after that moment plus 30 s.
            const bool expired = !lease.Free() && same && now - seenSince_ >= timing_.expiry;
            // A failed take leaves this program waiting and reporting the lease as it was read.
            if ((lease.Free() || expired) && TakeLease(data_.Database(), me_, lease)) {
                if (expired) {
                    log_.Write("Took over the scanning from " + lease.program.toStdString() +
                               " on " + lease.host.toStdString() + ", silent for " +
                               std::to_string(timing_.expiry.count() / 1000) + " s");
                }
                lastRenewed_ = now;
                other_.reset();
                seen_.reset();
                SetHeld(true);
            } else {
                const std::optional<LeaseRecord> other =
                    lease.Free() ? std::nullopt : std::optional<LeaseRecord>(lease);
                // changed is emitted only when another holder appears, disappears or is replaced;
                // a moving heartbeat alone emits nothing.
                const bool news = other.has_value() != other_.has_value() ||
                                  (other && other->holder != other_->holder);
                other_ = other;
                Announce(QStringLiteral("waiting"));
                if (news) {
                    Q_EMIT changed();
                }
            }
        }
        reachable_ = true;
    } catch (const DatabaseError& error) {
        reachable_ = false;
        // Logged once per loss of contact, not at every failed look.
        if (wasReachable) {
            log_.Write(std::string("The database does not answer: ") + error.what());
        }
        // Unrenewed for that long, the lease may be another program's by now.
        if (held_ && now - lastRenewed_ >= timing_.expiry) {
            log_.Write("The scanning stops: the lease could not be renewed");
            SetHeld(false);
        }
    }
    if (reachable_ != wasReachable) {
        Q_EMIT changed();
    }
}

void ScanningLease::SetHeld(bool held) {
    if (held == held_) {
        return;
    }
    held_ = held;
    if (held) {
        Announce(QStringLiteral("scanning"));
        Q_EMIT gained();
    } else {
        Q_EMIT lost();
    }
    Q_EMIT changed();
}

void ScanningLease::Announce(const QString& role) {
    if (role == role_) {
        return;
    }
    try {
        AnnounceScanningRole(data_.Database(), role);
        // Stored only after the write succeeded, so a failed announcement is tried again at the
        // next call.
        role_ = role;
    } catch (const DatabaseError&) {
        // Only the close question reads it; the lease itself is what counts.
    }
}

}  // namespace marvolt
