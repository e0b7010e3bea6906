#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

namespace marvolt {

// The one row of SCANNING_LEASE: which program scans for the database. The holder moves the
// heartbeat while it scans; the others judge its life by whether the heartbeat moves, timed by
// their own clocks, so no machine's wall clock decides.
struct LeaseRecord {
    QString holder;  // the holder's token; empty while nobody scans
    QString host;
    int processId = 0;
    QString program;
    QDateTime since;
    qint64 heartbeat = 0;

    bool Free() const { return holder.isEmpty(); }
};

// Who asks for the lease: a token of its own (new for each start) and what others are shown.
struct LeaseClaimant {
    QString token;
    QString host;
    int processId = 0;
    QString program;
};

// Raises DatabaseError.
LeaseRecord ReadLease(const QSqlDatabase& database);
// Takes the lease if it still is as `seen` (free, or the same holder with the same heartbeat):
// false when another program changed it first, which is a race lost, not an error.
bool TakeLease(const QSqlDatabase& database, const LeaseClaimant& me, const LeaseRecord& seen);
// Moves the heartbeat; false when the lease is no longer `token`'s.
bool RenewLease(const QSqlDatabase& database, const QString& token);
// Gives the lease up if `token` holds it.
void ReleaseLease(const QSqlDatabase& database, const QString& token);

// What this connection does about the scanning ("scanning", "waiting", or empty), for the
// other programs to see.
void AnnounceScanningRole(const QSqlDatabase& database, const QString& role);
// The other programs attached to the database that wait to scan.
int ProgramsWaitingToScan(const QSqlDatabase& database);

}  // namespace marvolt
