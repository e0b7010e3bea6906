/*
 * Ties the scanning lease to the scanner supervisor. Gaining the lease starts a scanner per active
 * task and records that task set, and losing it stops them. A task-list change compares the active
 * set against the recorded one to decide on a restart. The members are initialised in declaration
 * order, so the channels, dispatch and intake exist before the supervisor and lease that use them.
 */
#include "intake/scanning.h"

#include "core/car_info.h"
#include "data/data_module.h"
#include "data/task_mapping.h"

namespace marvolt {

namespace {

NotificationDispatch* DispatchOf(const std::unique_ptr<NotificationDispatch>& own,
                                 NotificationChannels& channels) {
    // A factory that is absent or returns null leaves the channels themselves as the dispatch.
    return own ? own.get() : &channels;
}

}  // namespace

Scanning::Scanning(DataModule& data, Options options)
    : data_(data),
      channels_(data.Settings(), options.config, options.events, options.translate, options.log),
      dispatch_(options.makeDispatch ? options.makeDispatch(channels_) : nullptr),
      intake_(data, DispatchOf(dispatch_, channels_), std::move(options.onStored), options.log),
      handOver_(this),
      supervisor_(handOver_,
                  {options.config.siteBaseUrl.toStdString(), options.pacing, options.trace}),
      lease_(data, options.program, options.leaseTiming, options.log) {
    channels_.SetWorker(&worker_);
    data_.FollowChanges();
    connect(&lease_, &ScanningLease::gained, this, &Scanning::StartScanners);
    connect(&lease_, &ScanningLease::lost, this, [this] {
        supervisor_.StopScanners();
        Q_EMIT stateChanged();
    });
    connect(&lease_, &ScanningLease::changed, this, &Scanning::stateChanged);
    // Another program's lease change is looked at now rather than at the next timer tick.
    connect(&data_, &DataModule::leaseChanged, &lease_, &ScanningLease::LookNow);
    connect(&data_, &DataModule::tasksChanged, this, &Scanning::FollowTasks);
}

Scanning::~Scanning() {
    Shutdown();
}

void Scanning::Start() {
    if (!shutDown_) {
        lease_.Start();
    }
}

void Scanning::StartScanners() {
    scanned_ = ActiveTasks();
    supervisor_.StartScanners(data_, [this](CheckThread& scanner, const CarInfo& car) {
        scanner.WaitAfterHandOver(intake_.CarFound(car));
    });
    Q_EMIT stateChanged();
}

void Scanning::Restart() {
    supervisor_.StopScanners();
    // While another program holds the lease the scanners stay stopped; the next gained signal
    // starts them.
    if (lease_.Held()) {
        StartScanners();
    }
}

void Scanning::FollowTasks() {
    if (shutDown_) {
        return;
    }
    data_.RefreshTasks();
    // A change this program made itself has restarted the scanners already.
    if (lease_.Held() && ActiveTasks() != scanned_) {
        Restart();
    }
}

std::vector<TaskValues> Scanning::ActiveTasks() const {
    std::vector<TaskValues> active;
    const RowSet& tasks = data_.Tasks();
    for (int row = 0; row < tasks.RowCount(); ++row) {
        if (tasks.Value(row, u"TASK_ACTIVE").toInt() == 1) {
            active.push_back(TaskValuesOfRow(tasks, row));
        }
    }
    return active;
}

void Scanning::Stop() {
    supervisor_.StopScanners();
    lease_.Release();
    Q_EMIT stateChanged();
}

void Scanning::Shutdown() {
    // Set first, so a tasks-changed signal or a Start arriving during or after shutdown does
    // nothing.
    shutDown_ = true;
    // First, so another program takes over while the scanners here end.
    lease_.Release();
    supervisor_.Shutdown();
    worker_.Close();
}

Scanning::State Scanning::CurrentState() const {
    if (!lease_.Reachable()) {
        return State::Unreachable;
    }
    if (lease_.Held()) {
        return supervisor_.RunningCount() > 0 ? State::Scanning : State::NoActiveTask;
    }
    // Without a known other holder, the lease is free or not yet read, which shows as Waiting.
    return lease_.OtherHolder() ? State::Elsewhere : State::Waiting;
}

}  // namespace marvolt
