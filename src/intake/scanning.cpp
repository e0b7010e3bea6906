#include "intake/scanning.h"

#include "core/car_info.h"
#include "data/data_module.h"

namespace marvolt {

namespace {

NotificationDispatch* DispatchOf(const std::unique_ptr<NotificationDispatch>& own,
                                 NotificationChannels& channels) {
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
                  {options.config.siteBaseUrl.toStdString(), options.pacing, options.trace}) {
    channels_.SetWorker(&worker_);
}

Scanning::~Scanning() {
    Shutdown();
}

void Scanning::Start() {
    supervisor_.StartScanners(data_, [this](CheckThread& scanner, const CarInfo& car) {
        scanner.WaitAfterHandOver(intake_.CarFound(car));
    });
}

void Scanning::Restart() {
    supervisor_.StopScanners();
    Start();
}

void Scanning::Stop() {
    supervisor_.StopScanners();
}

void Scanning::Shutdown() {
    supervisor_.Shutdown();
    worker_.Close();
}

}  // namespace marvolt
