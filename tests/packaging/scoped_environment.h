#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace marvolt::test {

// Environment variables changed for a test's life; what was there before comes back at the end.
class ScopedEnvironment {
  public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void Set(const char* name, const QString& value);
    void Unset(const char* name);

  private:
    void Save(const char* name);

    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> saved_;
};

}  // namespace marvolt::test
