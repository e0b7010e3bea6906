#include "scanner/check_thread.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

#include "core/conversion_error.h"
#include "scanner/detail_extraction.h"
#include "scanner/page_text.h"
#include "scanner/site_interface.h"

namespace marvolt {

namespace {

HttpOptions SiteClientOptions() {
    HttpOptions options;
    options.userAgent = std::string(site::kUserAgent);
    options.connectTimeoutMs = site::kConnectTimeoutMs;
    options.readTimeoutMs = site::kReadTimeoutMs;
    options.followRedirects = true;
    return options;
}

// The lowest priority above idle, so scanning never competes with the desktop.
void LowerThreadPriority() {
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
}

}  // namespace

CheckThread::CheckThread(std::string siteBaseUrl, HandOver& handOver, DebugLog log, Pacing pacing)
    : siteBaseUrl_(std::move(siteBaseUrl)),
      handOver_(handOver),
      log_(std::move(log)),
      pacing_(pacing),
      search_(siteBaseUrl_),
      http_(std::make_unique<HttpClient>(SiteClientOptions())) {
    log_.Write("Thread TCheckThread started");
}

CheckThread::~CheckThread() {
    Abort();
    if (thread_.joinable()) {
        thread_.join();
    } else {
        log_.Write("Thread TCheckThread stopped");
    }
}

void CheckThread::Start() {
    finished_ = false;
    thread_ = std::thread([this] { Execute(); });
}

void CheckThread::RequestStop() {
    stop_.Raise();
}

void CheckThread::Abort() {
    {
        const std::lock_guard lock(mutex_);
        aborted_ = true;
        http_->Abort();
    }
    stop_.Raise();
}

bool CheckThread::StopRequested() {
    return stop_.Raised();
}

void CheckThread::Execute() {
    LowerThreadPriority();
    while (!StopRequested()) {
        // Nothing may end the thread: its owner relies on it ending only when told to.
        try {
            if (!firstPassDone_) {
                FirstPass();
                firstPassDone_ = true;
            } else {
                LaterPass();
            }
        } catch (const std::exception& error) {
            ErrorPath(error.what());
        } catch (...) {
            ErrorPath("Unknown error");
        }
        Pause(DrawSlices(pacing_.passMinSlices, pacing_.passMaxSlices));
    }
    log_.Write("Thread TCheckThread stopped");
    finished_ = true;
}

std::string CheckThread::Fetch(const std::string& url) {
    // Only this thread replaces the client, so using it without the lock is safe.
    return http_->Get(url);
}

std::string CheckThread::FetchPage(const std::string& url) {
    std::string page = Fetch(url);
    NormalizePageInPlace(page);
    return page;
}

void CheckThread::FirstPass() {
    const std::string page = FetchPage(search_.Url());
    const IdScan scan = ScanAllIds(page);
    const bool listsKnown =
        std::ranges::any_of(scan.ids, [this](std::int32_t id) { return knownIds_.contains(id); });
    if (listsKnown) {
        WalkEntries(page);
        return;
    }
    for (const std::int32_t id : scan.ids) {
        AddKnownId(id);
    }
    if (!scan.error.empty()) {
        throw ConversionError(scan.error);
    }
}

void CheckThread::LaterPass() {
    log_.Write("Opening " + search_.Url());
    WalkEntries(FetchPage(search_.Url()));
}

void CheckThread::WalkEntries(const std::string& pageText) {
    KnownIds retrying;
    for (const auto& [id, tries] : failedTries_) {
        retrying.insert(id);
    }
    const IdScan scan = ScanNewIds(pageText, knownIds_, retrying);
    for (auto id = scan.ids.begin(); id != scan.ids.end(); ++id) {
        try {
            HandleListing(*id);
        } catch (...) {
            // The pass ends here. The listings after this one were not tried: they wait like
            // failed ones, or the ones stored above them would hide them from the next walk.
            for (auto later = id + 1; later != scan.ids.end(); ++later) {
                failedTries_.try_emplace(*later, 0);
            }
            throw;
        }
    }
    if (!scan.error.empty()) {
        throw ConversionError(scan.error);
    }
}

void CheckThread::HandleListing(std::int32_t id) {
    try {
        const std::string page = FetchPage(siteBaseUrl_ + site::DetailPagePath(id));
        ResetCarInfo(carInfo_);
        carInfo_.IdSchedule = search_.IdSchedule();
        carInfo_.Id = id;
        EvaluatePage(page, carInfo_, log_);
        CheckIsVehicle(page, carInfo_);
    } catch (const ConversionError& error) {
        CountFailure(id, error.what());
        return;
    } catch (const NotAVehicleError& error) {
        CountFailure(id, error.what());
        return;
    } catch (const HttpError& error) {
        CountFailure(id, error.what());
        throw;
    }
    LoadPicture();
    try {
        handOver_.Run([this] { DeliverCar(); });
    } catch (const HandOverClosed&) {
        throw;  // the owner is closing: not the listing's fault
    } catch (const std::exception& error) {
        CountFailure(id, error.what());
        throw;
    }
    failedTries_.erase(id);
    AddKnownId(id);
    WaitForTheRest();
}

void CheckThread::CountFailure(std::int32_t id, const std::string& why) {
    constexpr int kTries = 3;
    const std::string listing = "Listing " + std::to_string(id);
    if (++failedTries_[id] < kTries) {
        log_.Write(listing + " failed, to be tried again: " + why);
        return;
    }
    failedTries_.erase(id);
    AddKnownId(id);
    log_.Write(listing + " given up after " + std::to_string(kTries) + " failed tries: " + why);
}

void CheckThread::LoadPicture() {
    if (carInfo_.PictureUrl.empty()) {
        return;
    }
    // Fetched here, before the hand-over, so a slow picture never holds up the owner. A
    // vehicle without its picture is still worth announcing.
    try {
        carInfo_.Picture = Fetch(SiteUrl(carInfo_.PictureUrl));
    } catch (const HttpError& error) {
        carInfo_.Picture.clear();
        log_.Write("Picture of listing " + std::to_string(carInfo_.Id) +
                   " not loaded: " + error.what());
    }
}

void CheckThread::DeliverCar() {
    if (onCarFound_) {
        onCarFound_(*this, carInfo_);
    }
}

void CheckThread::WaitForTheRest() {
    if (!rest_.valid()) {
        return;
    }
    // Short waits, so a stop is noticed while a slow mail server holds the rest up.
    while (rest_.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready &&
           !StopRequested()) {
    }
    rest_ = {};
}

std::string CheckThread::SiteUrl(const std::string& address) const {
    // A picture address written relative to the site's root is on the site itself.
    return address.starts_with('/') && !address.starts_with("//") ? siteBaseUrl_ + address
                                                                  : address;
}

void CheckThread::ErrorPath(const std::string& message) {
    log_.Write(message);
    try {
        ReplaceHttpClient();
    } catch (const std::exception& error) {
        // The old client stays; the next pass may fare better.
        log_.Write(std::string("No new HTTP client: ") + error.what());
    }
    Pause(DrawSlices(pacing_.errorMinSlices, pacing_.errorMaxSlices));
}

void CheckThread::ReplaceHttpClient() {
    auto fresh = std::make_unique<HttpClient>(SiteClientOptions());
    const std::lock_guard lock(mutex_);
    if (aborted_) {
        fresh->Abort();
    }
    http_ = std::move(fresh);
}

void CheckThread::Pause(int slices) {
    stop_.WaitFor(pacing_.slice * slices);
}

}  // namespace marvolt
