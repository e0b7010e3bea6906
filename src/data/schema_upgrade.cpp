/*
 * Upgrades the Firebird schema in numbered steps and records each finished step in SCHEMA_VERSION.
 * UpgradeSchema reads the current version and refuses one newer than kSchemaVersion. When a step
 * is due, it first polls MON$ATTACHMENTS until no other connection remains or a minute passes.
 * Each step checks the system tables before it creates anything, so running a step again after an
 * interruption adds only what is missing. The version is written in its own transaction after its
 * step, which is why a step cut short reads back as the earlier version.
 */
#include "data/schema_upgrade.h"

#include <QSqlError>
#include <QThread>
#include <algorithm>
#include <chrono>

#include "data/change_events.h"
#include "data/database_error.h"
#include "data/statement.h"
#include "data/transaction.h"

namespace marvolt {

namespace {

// WaitForOthers looks every 250 ms for up to 60 s, which is about 240 looks before it gives up.
constexpr std::chrono::seconds kWaitForOthers{60};
constexpr std::chrono::milliseconds kLookAgain{250};

// Counts the rows of RDB$RELATIONS with exactly this name, so callers pass the name as the system
// table stores it, here in upper case.
bool TableExists(const QSqlDatabase& database, const QString& table) {
    Statement query(database, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS "
                                             "WHERE RDB$RELATION_NAME = :NAME"));
    query.Bind(QStringLiteral(":NAME"), table).Run();
    return query.Next() && query.Value(0).toInt() > 0;
}

bool ConstraintExists(const QSqlDatabase& database, const QString& constraint) {
    Statement query(database, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS "
                                             "WHERE RDB$CONSTRAINT_NAME = :NAME"));
    query.Bind(QStringLiteral(":NAME"), constraint).Run();
    return query.Next() && query.Value(0).toInt() > 0;
}

// FIRST 1 stops at the first task and listing pair stored more than once; getting any row at all
// means the unique key cannot be added.
bool HasDuplicateListings(const QSqlDatabase& database) {
    Statement query(database, QStringLiteral("SELECT FIRST 1 1 FROM RESULTS "
                                             "GROUP BY ID_SCHEDULE, ID HAVING COUNT(*) > 1"));
    query.Run();
    return query.Next();
}

// The other programs attached to the database, one line each ("host/process id program").
QStringList OtherAttachments(const QSqlDatabase& database) {
    // Leaves out this connection and the server's own attachments. COALESCE and TRIM turn a
    // missing host, process id or name into empty text or 0, which the loop words as "a program
    // (process 0)" with no " on " part.
    Statement query(database, QStringLiteral("SELECT TRIM(COALESCE(MON$REMOTE_HOST, '')), "
                                             "COALESCE(MON$REMOTE_PID, 0), "
                                             "TRIM(COALESCE(MON$REMOTE_PROCESS, '')) "
                                             "FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> "
                                             "CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0"));
    query.Run();
    QStringList others;
    while (query.Next()) {
        QString host = query.Value(0).toString();
        others.append(QStringLiteral("%1 (process %2)")
                          .arg(query.Value(2).toString().isEmpty() ? QStringLiteral("a program")
                                                                   : query.Value(2).toString())
                          .arg(query.Value(1).toInt()) +
                      (host.isEmpty() ? QString() : QStringLiteral(" on ") + host));
    }
    return others;
}

void Run(const QSqlDatabase& database, const QString& statement) {
    Statement(database, statement).Run();
}

// Version 2: the version table, and a listing stored once per task. A store that already
// holds a listing twice for one task keeps every row; the key then stays off.
void ToVersion2(QSqlDatabase& database) {
    // Both checks and the changes they guard share one transaction, and each part is skipped when
    // it is already done.
    InTransaction(database, [&] {
        if (!TableExists(database, QStringLiteral("SCHEMA_VERSION"))) {
            Run(database, QStringLiteral("CREATE TABLE SCHEMA_VERSION (VERSION INTEGER NOT NULL)"));
        }
        // Adding the key while duplicates exist would make the ALTER fail, so such a store stays
        // without it.
        if (!ConstraintExists(database, QStringLiteral("UQ_RESULTS_LISTING")) &&
            !HasDuplicateListings(database)) {
            Run(database, QStringLiteral("ALTER TABLE RESULTS ADD CONSTRAINT UQ_RESULTS_LISTING "
                                         "UNIQUE (ID_SCHEDULE, ID)"));
        }
    });
}

bool TriggerExists(const QSqlDatabase& database, const QString& trigger) {
    Statement query(database, QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS "
                                             "WHERE RDB$TRIGGER_NAME = :NAME"));
    query.Bind(QStringLiteral(":NAME"), trigger).Run();
    return query.Next() && query.Value(0).toInt() > 0;
}

// Version 3: the lease that lets one program of all those on the database scan, and events
// that tell every attached program, at each commit, what kind of rows changed.
void ToVersion3(QSqlDatabase& database) {
    // The table is created and committed in its own transaction before the next transaction
    // inserts its row and creates a trigger on it.
    InTransaction(database, [&] {
        if (!TableExists(database, QStringLiteral("SCANNING_LEASE"))) {
            Run(database, QStringLiteral("CREATE TABLE SCANNING_LEASE ("
                                         "ID SMALLINT NOT NULL PRIMARY KEY, "
                                         "HOLDER VARCHAR(38), "
                                         "HOST VARCHAR(255), "
                                         "PROCESS_ID INTEGER, "
                                         "PROGRAM VARCHAR(100), "
                                         "SINCE TIMESTAMP, "
                                         "HEARTBEAT BIGINT DEFAULT 0 NOT NULL)"));
        }
    });
    InTransaction(database, [&] {
        // Makes sure the single lease row with ID 1 exists, whether or not an earlier run already
        // put it there.
        Run(database, QStringLiteral("UPDATE OR INSERT INTO SCANNING_LEASE (ID) VALUES (1) "
                                     "MATCHING (ID)"));
        const struct {
            const char* name;
            const char* table;
            const char* events;
            const char* event;
        } triggers[] = {
            {"RESULTS_CHANGED", "RESULTS", "AFTER INSERT OR UPDATE OR DELETE",
             kResultsChangedEvent},
            {"SCHEDULE_CHANGED", "SCHEDULE", "AFTER INSERT OR UPDATE OR DELETE",
             kTasksChangedEvent},
            {"CONFIGURATION_CHANGED", "CONFIGURATION", "AFTER INSERT OR UPDATE OR DELETE",
             kSettingsChangedEvent},
            {"LEASE_CHANGED", "SCANNING_LEASE", "AFTER UPDATE", kLeaseChangedEvent},
        };
        // Triggers already present are skipped, so a rerun creates only the missing ones.
        for (const auto& trigger : triggers) {
            if (TriggerExists(database, QLatin1String(trigger.name))) {
                continue;
            }
            // The lease's heartbeat moves every few seconds; only a change of holder is news.
            const QString condition =
                QLatin1String(trigger.table) == QLatin1String("SCANNING_LEASE")
                    ? QStringLiteral("IF (NEW.HOLDER IS DISTINCT FROM OLD.HOLDER) THEN ")
                    : QString();
            // For LEASE_CHANGED this builds "CREATE TRIGGER LEASE_CHANGED FOR SCANNING_LEASE AFTER
            // UPDATE AS BEGIN IF (NEW.HOLDER IS DISTINCT FROM OLD.HOLDER) THEN POST_EVENT
            // '<event>'; END". The other three triggers get no condition and fire on every insert,
            // update or delete.
            Run(database,
                QStringLiteral("CREATE TRIGGER %1 FOR %2 %3 AS BEGIN %4POST_EVENT "
                               "'%5'; END")
                    .arg(QLatin1String(trigger.name), QLatin1String(trigger.table),
                         QLatin1String(trigger.events), condition, QLatin1String(trigger.event)));
        }
    });
}

// The delete and the insert commit together, so the table holds one row; ReadSchemaVersion still
// takes MAX in case it holds more.
void WriteVersion(QSqlDatabase& database, int version) {
    InTransaction(database, [&] {
        Run(database, QStringLiteral("DELETE FROM SCHEMA_VERSION"));
        Statement insert(database,
                         QStringLiteral("INSERT INTO SCHEMA_VERSION (VERSION) VALUES (:VERSION)"));
        insert.Bind(QStringLiteral(":VERSION"), version).Run();
    });
}

void WaitForOthers(QSqlDatabase& database, const QString& path, const SchemaNotice& notice) {
    const auto deadline = std::chrono::steady_clock::now() + kWaitForOthers;
    bool told = false;
    for (;;) {
        // A new transaction each time, so each look sees who is attached now.
        QStringList others;
        InTransaction(database, [&] { others = OtherAttachments(database); });
        if (others.isEmpty()) {
            return;
        }
        const QString who = others.join(QStringLiteral(", "));
        // The deadline is checked only after a look that found others, so the call still returns
        // if a look past the minute finds none.
        if (std::chrono::steady_clock::now() > deadline) {
            throw DatabaseError(
                QStringLiteral("The database \"%1\" must be upgraded for this version, which "
                               "needs it to itself, but other programs still use it: %2. Close "
                               "them and start again.")
                    .arg(path, who)
                    .toStdString());
        }
        if (!told && notice) {
            notice(QStringLiteral("Waiting for other programs to close the database \"%1\", "
                                  "which this version must upgrade: %2")
                       .arg(path, who));
            told = true;
        }
        QThread::msleep(static_cast<unsigned long>(kLookAgain.count()));
    }
}

}  // namespace

int ReadSchemaVersion(const QSqlDatabase& database) {
    if (!TableExists(database, QStringLiteral("SCHEMA_VERSION"))) {
        return 1;
    }
    // MAX returns null on an empty table, and the line below maps that to 1 as well.
    Statement query(database, QStringLiteral("SELECT MAX(VERSION) FROM SCHEMA_VERSION"));
    query.Run();
    // A version table without its row: a step cut short before it wrote its version.
    return query.Next() && !query.Value(0).isNull() ? query.Value(0).toInt() : 1;
}

void UpgradeSchema(QSqlDatabase& database, const QString& path, int target,
                   const SchemaNotice& notice) {
    const int version = ReadSchemaVersion(database);
    // This check comes before any wait or change, so a newer database is left as it was.
    if (version > kSchemaVersion) {
        throw DatabaseError(
            QStringLiteral("The database \"%1\" was made by a newer version of Marvolt Scanner "
                           "(schema %2; this version knows up to %3). Use the newer version; the "
                           "database was not changed.")
                .arg(path)
                .arg(version)
                .arg(kSchemaVersion)
                .toStdString());
    }
    if (version < target) {
        WaitForOthers(database, path, notice);
        using Step = void (*)(QSqlDatabase&);
        // The table is indexed by the version a step leads to. Entries 0 and 1 are null because no
        // step leads to them.
        static constexpr Step kSteps[kSchemaVersion + 1] = {nullptr, nullptr, ToVersion2,
                                                            ToVersion3};
        // From version 1 with target 3, this runs ToVersion2, writes 2, runs ToVersion3 and writes
        // 3. A target above kSchemaVersion is capped at kSchemaVersion.
        for (int next = version + 1; next <= std::min(target, kSchemaVersion); ++next) {
            kSteps[next](database);
            WriteVersion(database, next);
        }
    }
    // This is checked on every call that has a notice, not only after an upgrade, so the message
    // repeats at each start while the key is missing.
    if (target >= 2 && notice &&
        !ConstraintExists(database, QStringLiteral("UQ_RESULTS_LISTING"))) {
        notice(QStringLiteral("The database \"%1\" holds some listings twice for one task, from an "
                              "older version; all are kept, and such a listing may show twice.")
                   .arg(path));
    }
}

}  // namespace marvolt
