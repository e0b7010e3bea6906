#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

#include "channels/channel_worker.h"
#include "channels/notification_channels.h"
#include "core/debug_log.h"
#include "core/deployment_config.h"
#include "core/task_values.h"
#include "core/translator.h"
#include "intake/intake.h"
#include "intake/qt_hand_over.h"
#include "intake/scanner_supervisor.h"
#include "intake/scanning_lease.h"
#include "scanner/pacing.h"

namespace marvolt {

struct CarInfo;
class DataModule;

// The scanning of one program, whole: a scanner for every active task, the intake that stores
// what they find and announces it, and the worker that sends SMS and e-mail off the owner's
// thread. Of all the programs on one database only the holder of the scanning lease scans;
// the others wait and take over when it lets go or falls silent. The tray program and
// `marvolt run` differ only in the announcement (the window adds its balloon and sound) and in
// what they do with a stored vehicle. Lives on the thread whose event loop takes the scanners'
// hand-overs; owner's thread only.
class Scanning : public QObject {
    Q_OBJECT

  public:
    // Announces a stored vehicle; given the SMS and e-mail channels, which it may wrap.
    using DispatchFactory =
        std::function<std::unique_ptr<NotificationDispatch>(NotificationChannels& channels)>;

    struct Options {
        DeploymentConfig config;
        Pacing pacing;
        // Warnings and errors, and the scanners' trace lines.
        DebugLog log;
        DebugLog trace;
        Translator translate = EnglishText;
        // What the SMS and e-mail channels have to say, on the thread that sends.
        NotificationChannels::EventSink events;
        // Without it, the SMS and e-mail channels alone announce.
        DispatchFactory makeDispatch;
        // A vehicle was stored, before it is announced.
        Intake::StoredHandler onStored;
        // What the other programs on the database are shown of this one.
        QString program = QStringLiteral("Marvolt Scanner");
        ScanningLease::Timing leaseTiming;
    };

    // What the scanning does now, as the status shows it.
    enum class State { Scanning, NoActiveTask, Elsewhere, Waiting, Unreachable };

    Scanning(DataModule& data, Options options);
    // Shutdown().
    ~Scanning() override;
    Scanning(const Scanning&) = delete;
    Scanning& operator=(const Scanning&) = delete;

    // Asks for the lease; while this program holds it, every active task of the task list has
    // a scanner.
    void Start();
    // After a task was added, changed or deleted: the running scanners are told to stop, and
    // the active tasks get new ones (while this program scans).
    void Restart();
    // Tells every scanner to stop, without waiting for any, and hands the lease on.
    void Stop();
    // For the end of the process: closes the hand-over, ends every transfer, joins every
    // scanner and drops the notifications not yet sent. Nothing starts after it.
    void Shutdown();

    int RunningScanners() const { return supervisor_.RunningCount(); }
    NotificationChannels& Channels() { return channels_; }
    State CurrentState() const;
    // The program that scans while this one waits.
    std::optional<LeaseRecord> OtherScanner() const { return lease_.OtherHolder(); }
    // Other programs that would scan once this one stops. Raises DatabaseError.
    int ProgramsWaiting() const { return lease_.ProgramsWaiting(); }

  Q_SIGNALS:
    // CurrentState() or the other scanner changed.
    void stateChanged();

  private:
    void StartScanners();
    // The task list changed, here or in another program: scanners for what is active now.
    void FollowTasks();
    std::vector<TaskValues> ActiveTasks() const;

    DataModule& data_;
    // Declared in the order they are needed: each part outlives the parts made after it, so
    // the scanners go first and the channels last.
    NotificationChannels channels_;
    ChannelWorker worker_;
    std::unique_ptr<NotificationDispatch> dispatch_;
    Intake intake_;
    QtHandOver handOver_;
    ScannerSupervisor supervisor_;
    ScanningLease lease_;
    // The active tasks the running scanners were started for.
    std::vector<TaskValues> scanned_;
    bool shutDown_ = false;
};

}  // namespace marvolt
