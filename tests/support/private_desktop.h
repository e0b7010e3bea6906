#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

namespace marvolt::test {

// The parts of a desktop session that the desktop tests start for themselves, so plain
// CTest runs them on a machine without one: an X server, a session bus, a small tray and a
// sound server.
// Each is a child process that ends with its object.
class ChildProcess {
  public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    QProcess& Process() { return process_; }
    // Ends it now: asked to terminate, then killed.
    void End();

  private:
    QProcess process_;
};

// Xvfb on a display it picks itself; the display's name (":N"), empty when it did not start.
QString StartXvfb(ChildProcess& xvfb);
// A session bus of its own; its address, empty when it did not start.
QByteArray StartSessionBus(ChildProcess& bus);
// trayer, a small system tray, on `display`; false when it did not start.
bool StartTray(ChildProcess& tray, const QString& display);
// A sound server (PulseAudio) with a null sink, keeping its files in `folder`; its address for
// PULSE_SERVER, empty when it did not start.
QString StartSoundServer(ChildProcess& server, const QString& folder);

}  // namespace marvolt::test
