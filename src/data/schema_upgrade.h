#pragma once

#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace marvolt {

// The version of the schema this program reads and writes. A database of the first release
// has no version table and counts as version 1.
inline constexpr int kSchemaVersion = 3;

// What the user should know about the schema: that the upgrade waits for other programs, that
// a key stays off. Called at most once for each.
using SchemaNotice = std::function<void(const QString& message)>;

// The schema version the database carries. Raises DatabaseError.
int ReadSchemaVersion(const QSqlDatabase& database);

// Brings the schema of the database at `path` (for messages) up to `target`, step by step,
// each step in transactions that only add (tables, keys, rows), so no row is ever lost and a
// step cut short is taken up again at the next start. A change of the schema needs the
// database to itself: while other programs are attached, it waits for them (up to a minute,
// telling `notice`) and then gives up with a message naming them. A database newer than this
// program is refused, untouched. A store that holds a listing twice for one task keeps every
// row and goes without the key that stores a listing once; `notice` hears of it at each call.
// Raises DatabaseError.
void UpgradeSchema(QSqlDatabase& database, const QString& path, int target = kSchemaVersion,
                   const SchemaNotice& notice = {});

}  // namespace marvolt
