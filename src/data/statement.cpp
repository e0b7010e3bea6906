/*
 * Prepares a forward-only query when constructed, binds named parameters through chained Bind
 * calls and executes it in Run, where every failure becomes a DatabaseError; a cancelled wait for
 * a lock gets its own busy message.
 */
#include "data/statement.h"

#include <QSqlError>

#include "data/database_error.h"
#include "data/lock_wait.h"

namespace marvolt {

// The lines are joined with newlines, so tokens at the end of one line and the start of the next
// stay apart.
Statement::Statement(const QSqlDatabase& database, const QStringList& lines)
    : Statement(database, lines.join(QLatin1Char('\n'))) {}

Statement::Statement(const QSqlDatabase& database, const QString& text)
    : database_(database), query_(database) {
    // Result rows can then be read only once, front to back, through Next.
    query_.setForwardOnly(true);
    if (!query_.prepare(text)) {
        ThrowDatabaseError(query_.lastError());
    }
}

Statement& Statement::Bind(const QString& name, const QVariant& value) {
    query_.bindValue(name, value);
    return *this;
}

void Statement::Run() {
    bool done = false;
    // The lambda records exec's result; the returned flag is used only to say whether the wait was
    // cancelled, so success is judged by done alone.
    const bool cancelled = RunWithinLockLimit(database_, [&] { done = query_.exec(); });
    if (done) {
        return;
    }
    if (cancelled) {
        const QSqlError error = query_.lastError();
        throw DatabaseError(QStringLiteral("The database is busy: another program has held what "
                                           "this needs for more than %1 seconds. Try again.\n%2")
                                .arg(kLockWaitLimit.count())
                                .arg(error.databaseText())
                                .toStdString(),
                            error.nativeErrorCode().toInt());
    }
    ThrowDatabaseError(query_.lastError());
}

}  // namespace marvolt
