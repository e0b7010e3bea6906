#pragma once

#include <QSqlDatabase>
#include <functional>

namespace marvolt {

// Runs `work` in one transaction of the connection: committed when it returns, rolled back
// when it raises (the error then goes on), so other programs see all of it or nothing. Raises
// DatabaseError when the transaction cannot be started or committed.
void InTransaction(QSqlDatabase& database, const std::function<void()>& work);

}  // namespace marvolt
