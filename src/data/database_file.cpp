/*
 * Creates a new database file from nothing. A bounded engine attach creates the empty file; then a
 * fresh, uniquely named connection runs the first schema's statements, upgrades the schema to the
 * wanted version and loads the reference makes and models in one transaction. Any failure after
 * the file exists closes the connection and removes the file, so a half-filled database is
 * deleted. A file that already exists stops the call before anything is touched.
 */
#include "data/database_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QUuid>
#include <string>

#include "data/connection.h"
#include "data/database_error.h"
#include "data/engine_attachment.h"
#include "data/schema_upgrade.h"
#include "data/statement.h"
#include "data/transaction.h"
#include "db/reference_data.h"

namespace marvolt {

namespace {

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.c_str());
}

void CreateEmptyDatabase(const QString& path) {
    QString quoted = path;
    // Doubles single quotes, so the path stays one string literal inside CREATE DATABASE.
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    // The new file stays attached only until the attachment goes at the end of this statement.
    EngineAttachment::Create(path, QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA' PAGE_SIZE "
                                                  "16384 DEFAULT CHARACTER SET UTF8")
                                       .arg(quoted)
                                       .toStdString());
}

void FillDatabase(QSqlDatabase& database, const QString& path, int schemaVersion) {
    // The first release's schema, then the steps every older database takes.
    for (const auto& sql : SchemaStatements()) {
        // Each statement runs on its own, in the order SchemaStatements gives them, before
        // UpgradeSchema takes the later steps.
        Statement(database, FromUtf8(sql)).Run();
    }
    UpgradeSchema(database, path, schemaVersion);
    // One transaction for the reference rows: a commit per row would sync the disk each time.
    InTransaction(database, [&] {
        // The statement is prepared once and rebound for each row; the booleans go in as 1 or 0.
        Statement make(database, QStringLiteral("INSERT INTO MAKE (ID, NAME, CARS, MOTORCYCLES, "
                                                "TRUCKS) VALUES (:ID, :NAME, :C, :M, :T)"));
        for (const auto& row : ReferenceMakes()) {
            make.Bind(QStringLiteral(":ID"), row.id)
                .Bind(QStringLiteral(":NAME"), FromUtf8(row.name))
                .Bind(QStringLiteral(":C"), row.cars ? 1 : 0)
                .Bind(QStringLiteral(":M"), row.motorcycles ? 1 : 0)
                .Bind(QStringLiteral(":T"), row.trucks ? 1 : 0)
                .Run();
        }
        Statement model(database, QStringLiteral("INSERT INTO MODEL (ID, ID_MAKE, KIND, NAME) "
                                                 "VALUES (:ID, :ID_MAKE, :KIND, :NAME)"));
        for (const auto& row : ReferenceModels()) {
            model.Bind(QStringLiteral(":ID"), row.id)
                .Bind(QStringLiteral(":ID_MAKE"), row.idMake)
                .Bind(QStringLiteral(":KIND"), static_cast<int>(row.kind))
                .Bind(QStringLiteral(":NAME"), FromUtf8(row.name))
                .Run();
        }
    });
}

}  // namespace

void CreateDatabaseFile(const QString& path, int schemaVersion) {
    if (QFileInfo::exists(path)) {
        throw DatabaseError(
            QStringLiteral("The file \"%1\" already exists; a database is never overwritten.")
                .arg(path)
                .toStdString());
    }
    CreateEmptyDatabase(path);

    // A new UUID for each call keeps this connection's name apart from any other connection open
    // in the process.
    const QString connection = QStringLiteral("marvolt-init-") + QUuid::createUuid().toString();
    try {
        {
            // The handle lives in its own scope, so it is gone before CloseConnection, which can
            // remove the connection only once no handle is left.
            QSqlDatabase database = OpenConnection(connection, path);
            FillDatabase(database, path, schemaVersion);
        }
        CloseConnection(connection);
    } catch (...) {
        // The connection is closed before the file is removed, so no connection of this process
        // still refers to it.
        CloseConnection(connection);
        QFile::remove(path);
        throw;
    }
}

}  // namespace marvolt
