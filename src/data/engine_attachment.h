#pragma once

#include <QString>
#include <memory>
#include <string>

namespace marvolt {

// One attachment of the embedded engine to a database file, made through the engine's own
// interface on a helper thread that the caller waits for at most five seconds: the engine can
// keep an attach waiting for good (another process stuck inside it while it holds the engine's
// machine-wide start-up lock). Every failure raises DatabaseError: a file held by another
// process says so and names the file, with the engine's text on a second line; an attach that
// does not finish in time says that the file is busy; anything else gives the engine's text.
// The attachment is detached when the object goes.
class EngineAttachment {
  public:
    // Attaches to an existing database file.
    static EngineAttachment Attach(const QString& path);
    // Runs `createStatement`, a CREATE DATABASE of `path`, which leaves the new file attached.
    static EngineAttachment Create(const QString& path, const std::string& createStatement);

    EngineAttachment(EngineAttachment&&) noexcept = default;
    EngineAttachment& operator=(EngineAttachment&&) noexcept = default;
    ~EngineAttachment();

    struct Call;

  private:
    explicit EngineAttachment(std::shared_ptr<Call> call) : call_(std::move(call)) {}

    std::shared_ptr<Call> call_;
};

}  // namespace marvolt
