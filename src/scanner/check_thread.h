#pragma once

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "core/car_info.h"
#include "core/debug_log.h"
#include "net/http_client.h"
#include "scanner/entry_walk.h"
#include "scanner/hand_over.h"
#include "scanner/pacing.h"
#include "scanner/search_address.h"
#include "scanner/stop_signal.h"

namespace marvolt {

// A scanner: one thread that watches the site's search page for one task and hands every
// listing it has not seen to its owner as a found vehicle, newest first.
//
// A listing counts as known once its owner has taken its vehicle in, or once it has failed
// three times; until then a later pass tries it again. A failure of the listing itself (a
// number that does not convert, a page that holds no vehicle) costs one try and the walk goes
// on; any other failure (a request, the owner's store) costs one try and ends the pass, which
// is logged, after which the scanner goes on with a new HTTP client after a longer pause.
//
// The first pass learns the page without reporting it, unless the page lists a known
// listing: then the owner's store knows this task, and the first pass reports what was
// published above the newest known listing, as a later pass does.
//
// The owner adds known ids, sets the receiver and hands over the task's values through
// Search(), then calls Start(). RequestStop() only asks; the thread ends at its next check.
class CheckThread {
  public:
    // Receives a found vehicle on the owner's thread; the record is valid until it returns.
    using CarFoundHandler = std::function<void(CheckThread& scanner, const CarInfo& car)>;

    CheckThread(std::string siteBaseUrl, HandOver& handOver, DebugLog log = DebugLog(),
                Pacing pacing = Pacing());
    // Stops the thread, aborting a transfer in progress, and waits for it to end.
    ~CheckThread();
    CheckThread(const CheckThread&) = delete;
    CheckThread& operator=(const CheckThread&) = delete;

    void AddKnownId(std::int32_t id) { knownIds_.insert(id); }
    // The setters of the task's values; they build the search address.
    SearchAddress& Search() { return search_; }
    void SetOnCarFound(CarFoundHandler handler) { onCarFound_ = std::move(handler); }
    // Called by the receiver, on the owner's thread: the rest of this vehicle's road that runs
    // elsewhere (sending it by SMS and e-mail). After the hand-over the scanner waits for it,
    // or for a stop, before it goes on, so vehicles are announced at the pace they are found.
    void WaitAfterHandOver(std::shared_future<void> rest) { rest_ = std::move(rest); }

    // Lets the thread run; called once, after the known ids, the receiver and the values.
    void Start();
    // Sets the stop flag; a pause ends at once, a running entry walk is finished first.
    void RequestStop();
    // RequestStop, and ends a transfer in progress at once; for closing the program.
    void Abort();
    // True once the thread body has returned (or it never ran).
    bool Finished() const { return finished_; }

  private:
    void Execute();
    void FirstPass();
    void LaterPass();
    // Hands over the new listings of a search page, newest first.
    void WalkEntries(const std::string& pageText);
    void HandleListing(std::int32_t id);
    // Counts a failed try of a listing; the third gives it up as known.
    void CountFailure(std::int32_t id, const std::string& why);
    void LoadPicture();
    void DeliverCar();
    void WaitForTheRest();
    void ErrorPath(const std::string& message);
    // Waits `slices` slices, or less when a stop is requested.
    void Pause(int slices);
    bool StopRequested();
    std::string Fetch(const std::string& url);
    // Fetches a page and turns it into page text (NormalizePage).
    std::string FetchPage(const std::string& url);
    std::string SiteUrl(const std::string& address) const;
    void ReplaceHttpClient();

    const std::string siteBaseUrl_;
    HandOver& handOver_;
    const DebugLog log_;
    const Pacing pacing_;
    SearchAddress search_;
    KnownIds knownIds_;
    std::unordered_map<std::int32_t, int> failedTries_;  // listings to be tried again
    CarInfo carInfo_;
    CarFoundHandler onCarFound_;
    std::shared_future<void> rest_;
    bool firstPassDone_ = false;

    StopSignal stop_;
    std::mutex mutex_;  // guards aborted_ and the swap of http_
    bool aborted_ = false;
    std::unique_ptr<HttpClient> http_;
    std::atomic<bool> finished_ = true;
    std::thread thread_;
};

}  // namespace marvolt
