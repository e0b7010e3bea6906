/*
 * Keeps the one lease row, ID 1, as an optimistic lock. ReadLease takes a snapshot, and TakeLease
 * succeeds only if the row still matches it. The holder renews by raising HEARTBEAT, and
 * ReleaseLease clears the holder columns. A conflicting concurrent write counts as a lost race,
 * not an error. Each connection also publishes its scanning role in a session context variable,
 * which ProgramsWaitingToScan counts through the monitoring tables.
 */
#include "data/lease_store.h"

#include "data/database_error.h"
#include "data/statement.h"

namespace marvolt {

namespace {

// An update that met another program's update of the row: that program won the race.
constexpr int kUpdateConflict = -913;
// A second engine code that Changed treats like an update conflict: this program's update lost and
// changed nothing.
constexpr int kLockConflict = -901;

const QString kRoleVariable = QStringLiteral("MARVOLT_SCANNING");

// Runs an update of the lease row; whether it changed the row.
bool Changed(Statement& update) {
    try {
        update.Run();
    } catch (const DatabaseError& error) {
        if (error.SqlCode() == kUpdateConflict || error.SqlCode() == kLockConflict) {
            return false;
        }
        throw;
    }
    // Zero rows affected means the WHERE clause no longer matched, because another program took or
    // cleared the lease in between.
    return update.Query().numRowsAffected() > 0;
}

}  // namespace

LeaseRecord ReadLease(const QSqlDatabase& database) {
    Statement query(database,
                    QStringLiteral("SELECT HOLDER, HOST, PROCESS_ID, PROGRAM, SINCE, HEARTBEAT "
                                   "FROM SCANNING_LEASE WHERE ID = 1"));
    query.Run();
    LeaseRecord lease;
    // With no row, the default record is returned, and it reads as free.
    if (query.Next()) {
        // Trimmed, so a holder of only spaces reads as free.
        lease.holder = query.Value(0).toString().trimmed();
        lease.host = query.Value(1).toString();
        lease.processId = query.Value(2).toInt();
        lease.program = query.Value(3).toString();
        lease.since = query.Value(4).toDateTime();
        lease.heartbeat = query.Value(5).toLongLong();
    }
    return lease;
}

bool TakeLease(const QSqlDatabase& database, const LeaseClaimant& me, const LeaseRecord& seen) {
    // Taking also raises the heartbeat, so another program's snapshot of the old holder and beat
    // stops matching. Example: with a snapshot of holder A at beat 7, if A renews to 8 first, no
    // row matches and TakeLease returns false.
    Statement update(
        database,
        QStringList{
            QStringLiteral("UPDATE SCANNING_LEASE SET HOLDER = :TOKEN, HOST = :HOST, "
                           "PROCESS_ID = :PID, PROGRAM = :PROGRAM, SINCE = CURRENT_TIMESTAMP, "
                           "HEARTBEAT = HEARTBEAT + 1"),
            seen.Free() ? QStringLiteral("WHERE ID = 1 AND HOLDER IS NULL")
                        : QStringLiteral("WHERE ID = 1 AND HOLDER = :SEEN AND HEARTBEAT = :BEAT"),
        });
    update.Bind(QStringLiteral(":TOKEN"), me.token)
        .Bind(QStringLiteral(":HOST"), me.host.left(255))
        .Bind(QStringLiteral(":PID"), me.processId)
        .Bind(QStringLiteral(":PROGRAM"), me.program.left(100));
    if (!seen.Free()) {
        update.Bind(QStringLiteral(":SEEN"), seen.holder)
            .Bind(QStringLiteral(":BEAT"), seen.heartbeat);
    }
    return Changed(update);
}

bool RenewLease(const QSqlDatabase& database, const QString& token) {
    Statement update(database, QStringLiteral("UPDATE SCANNING_LEASE SET HEARTBEAT = HEARTBEAT "
                                              "+ 1 WHERE ID = 1 AND HOLDER = :TOKEN"));
    update.Bind(QStringLiteral(":TOKEN"), token);
    return Changed(update);
}

void ReleaseLease(const QSqlDatabase& database, const QString& token) {
    // HEARTBEAT is left as it is, so the counter only grows across holders.
    Statement update(database,
                     QStringLiteral("UPDATE SCANNING_LEASE SET HOLDER = NULL, HOST = NULL, "
                                    "PROCESS_ID = NULL, PROGRAM = NULL, SINCE = NULL "
                                    "WHERE ID = 1 AND HOLDER = :TOKEN"));
    update.Bind(QStringLiteral(":TOKEN"), token);
    // The result is ignored: a lease that is no longer this token's leaves nothing to release.
    Changed(update);
}

void AnnounceScanningRole(const QSqlDatabase& database, const QString& role) {
    Statement set(database, QStringLiteral("SELECT RDB$SET_CONTEXT('USER_SESSION', :NAME, :ROLE) "
                                           "FROM RDB$DATABASE"));
    // An empty role is bound as null rather than as empty text.
    set.Bind(QStringLiteral(":NAME"), kRoleVariable)
        .Bind(QStringLiteral(":ROLE"), role.isEmpty() ? QVariant() : QVariant(role))
        .Run();
    // The function runs when its row is fetched.
    set.Next();
}

int ProgramsWaitingToScan(const QSqlDatabase& database) {
    Statement query(database,
                    QStringLiteral("SELECT COUNT(*) FROM MON$CONTEXT_VARIABLES "
                                   "WHERE MON$VARIABLE_NAME = :NAME AND MON$VARIABLE_VALUE = "
                                   "'waiting' AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION"));
    query.Bind(QStringLiteral(":NAME"), kRoleVariable).Run();
    return query.Next() ? query.Value(0).toInt() : 0;
}

}  // namespace marvolt
