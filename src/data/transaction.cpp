#include "data/transaction.h"

#include <QSqlError>

#include "data/database_error.h"

namespace marvolt {

void InTransaction(QSqlDatabase& database, const std::function<void()>& work) {
    if (!database.transaction()) {
        ThrowDatabaseError(database.lastError());
    }
    try {
        work();
    } catch (...) {
        database.rollback();
        throw;
    }
    if (!database.commit()) {
        const QSqlError error = database.lastError();
        // A commit that failed leaves the transaction open; nothing of it may stay behind.
        database.rollback();
        ThrowDatabaseError(error);
    }
}

}  // namespace marvolt
