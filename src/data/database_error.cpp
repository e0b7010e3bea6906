#include "data/database_error.h"

#include <QSqlError>

namespace marvolt {

void ThrowDatabaseError(const QSqlError& error) {
    QString text = error.databaseText();
    if (text.isEmpty()) {
        text = error.driverText();
    }
    // The Firebird driver gives the failure's SQLCODE as its native code.
    throw DatabaseError(text.toStdString(), error.nativeErrorCode().toInt());
}

}  // namespace marvolt
