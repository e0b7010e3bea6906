#pragma once

#include <stdexcept>
#include <string>

class QSqlError;
class QString;

namespace marvolt {

// A failure reported by the database; what() is the database's own message.
class DatabaseError : public std::runtime_error {
  public:
    explicit DatabaseError(const std::string& message, int sqlCode = 0)
        : std::runtime_error(message), sqlCode_(sqlCode) {}

    // The database's SQLCODE of the failure (e.g. -803 for a duplicate key); 0 when not known.
    int SqlCode() const { return sqlCode_; }

  private:
    int sqlCode_;
};

// The SQLCODE of a value that a unique key already holds.
inline constexpr int kDuplicateKey = -803;

// Raises the database's text of `error`, or the driver's when the database gave none.
[[noreturn]] void ThrowDatabaseError(const QSqlError& error);

}  // namespace marvolt
