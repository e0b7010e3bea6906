/*
 * Saves each variable's earlier value, or the fact that it was unset, before Set or Unset changes
 * it; the destructor replays that list to put every one back. New values go through
 * QFile::encodeName, the local 8-bit encoding for file names.
 */
#include "packaging/scoped_environment.h"

#include <QFile>

namespace marvolt::test {

ScopedEnvironment::~ScopedEnvironment() {
    // Backwards, so a variable changed twice ends as it was at first.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second) {
            qputenv(it->first.constData(), *it->second);
        } else {
            qunsetenv(it->first.constData());
        }
    }
}

void ScopedEnvironment::Set(const char* name, const QString& value) {
    Save(name);
    qputenv(name, QFile::encodeName(value));
}

void ScopedEnvironment::Unset(const char* name) {
    Save(name);
    qunsetenv(name);
}

void ScopedEnvironment::Save(const char* name) {
    // A variable that is set but empty is saved as an empty value, so it comes back set rather
    // than unset.
    saved_.emplace_back(name, qEnvironmentVariableIsSet(name)
                                  ? std::optional<QByteArray>(qgetenv(name))
                                  : std::nullopt);
}

}  // namespace marvolt::test
