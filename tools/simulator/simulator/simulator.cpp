/*
 * Serves a simulated listing site and SMS gateway over HTTP on loopback. Impl owns the options,
 * the keep-alive server, the market, the gateway and the fault plan. The search, detail, picture
 * and gateway handlers count each request and draw a fault under the shared mutex, and Interfere
 * may replace or hold up the answer. They then read the market or gateway under the same mutex and
 * reply through Answer, which applies body faults and logs. Start registers routes once and starts
 * the server; Stop wakes held-up handlers before stopping it.
 */
#include "simulator/simulator.h"

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "simulator/connection_drop.h"
#include "simulator/demo_page.h"
#include "simulator/detail_page.h"
#include "simulator/keep_alive_server.h"
#include "simulator/market.h"
#include "simulator/picture.h"
#include "simulator/query_string.h"
#include "simulator/search_page.h"
#include "simulator/search_query.h"

namespace marvolt::sim {

namespace {

// Search uses this both to pick a page's slice of matches and to count pages.
constexpr std::size_t kResultsPerPage = 20;
constexpr char kHtml[] = "text/html; charset=UTF-8";
constexpr char kPlain[] = "text/plain; charset=UTF-8";

// Scanners keep their connection between passes, which come every 3 to 10 seconds, and may
// all poll at once: the workers that answer requests grow with the load, so none waits behind
// another's slow answer, such as one a fault holds up or trickles out; the cap leaves a
// thousand scanners room besides those.
KeepAliveLimits Limits(const SimulatorOptions& options) {
    // Only the idle time comes from the options; the other limits are fixed here.
    return {.idle = options.keepAliveIdle,
            .requestsPerConnection = 1000,
            .mostWorkers = 2048,
            .workerLinger = std::chrono::seconds(10)};
}

// The address part of a Host header when it is a plain host name or address and port, so
// nothing a client sends can reach a page's mark-up.
std::optional<std::string> SafeHost(const std::string& host) {
    if (host.empty() || host.size() > 255) {
        return std::nullopt;
    }
    for (char c : host) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '-' || c == ':' || c == '[' ||
                        c == ']';
        if (!ok) {
            return std::nullopt;
        }
    }
    return host;
}

// A page as a site with a broken encoding set-up sends it: Latin-1 where UTF-8 was meant.
std::string BreakUtf8(std::string body) {
    std::string broken;
    broken.reserve(body.size() + 32);
    for (std::size_t i = 0; i < body.size(); ++i) {
        const auto lead = static_cast<unsigned char>(body[i]);
        // Folds each two-byte UTF-8 sequence with lead byte 0xC2 or 0xC3 into one Latin-1 byte.
        // For example, "ü" is C3 BC, and ((0xC3 & 3) << 6) | (0xBC & 0x3F) = 0xFC. Every other
        // byte is copied unchanged.
        if ((lead == 0xC2 || lead == 0xC3) && i + 1 < body.size()) {
            const auto next = static_cast<unsigned char>(body[i + 1]);
            broken += static_cast<char>(((lead & 0x03) << 6) | (next & 0x3F));
            ++i;
        } else {
            broken += body[i];
        }
    }
    // Make sure at least one such byte stands outside any comment.
    const auto title = broken.find("<title>");
    if (title != std::string::npos) {
        // Inserts just after the 7 characters of "<title>". A page with no title gets the byte
        // appended instead.
        broken.insert(title + 7, "Angebote f\xFCr Sie - ");
    } else {
        broken += " \xFC";
    }
    return broken;
}

// The query as the log shows it: gateway passwords are not written out.
std::string ForLog(const std::string& target) {
    std::string shown = target;
    // Replaces each "password=" value, up to the next '&' or the end, with "***":
    // "a=1&password=xyz&b=2" logs as "a=1&password=***&b=2".
    for (auto at = shown.find("password="); at != std::string::npos;
         at = shown.find("password=", at + 1)) {
        const auto start = at + 9;
        const auto end = shown.find('&', start);
        shown.replace(start, (end == std::string::npos ? shown.size() : end) - start, "***");
    }
    return shown;
}

}  // namespace

struct Simulator::Impl {
    // Member order matters here. Options is declared first, so Limits(options) and Now() can read
    // it. Pool and connections come before server, which is handed references to both.
    explicit Impl(SimulatorOptions opts)
        : options(std::move(opts)),
          server(pool, connections, Limits(options)),
          market(options.seed, options.ratePerMinute, options.backlog, Now()),
          gateway(options.sms),
          faults(options.seed) {}

    TimePoint Now() const {
        // A clock in the options replaces the system clock, so tests can set the time.
        return options.clock ? options.clock() : std::chrono::system_clock::now();
    }

    // Waits, unless the server stops first; true when the whole time passed.
    bool Wait(std::chrono::milliseconds duration) {
        std::unique_lock lock(stopMutex);
        // wait_for with a predicate returns false only once stopping is true, so a Stop that came
        // earlier makes this return at once.
        return !stopSignal.wait_for(lock, duration, [this] { return stopping; });
    }

    // Counts the request and draws the fault that strikes it, if any.
    std::optional<Fault> Admit(RequestKind kind) {
        // The counter is atomic and is raised outside the lock; only the draw from the fault plan
        // needs the mutex.
        ++requests[static_cast<std::size_t>(kind)];
        std::lock_guard lock(mutex);
        return faults.Draw(kind);
    }

    // Notes how a request was answered (status 0: dropped).
    void Record(const httplib::Request& request, int status, std::size_t bytes,
                std::optional<Fault> fault) {
        // Drops (status 0) and every 5xx count as failed, whether or not a log is set.
        if (status == 0 || status >= 500) {
            ++failedAnswers;
        }
        if (!options.log) {
            return;
        }
        std::string line =
            request.remote_addr + ":" + std::to_string(request.remote_port) + " " + request.method +
            " " + ForLog(request.target) + " " +
            (status == 0 ? std::string("dropped")
                         : std::to_string(status) + " " + std::to_string(bytes) + " bytes");
        if (fault) {
            line += " fault=" + std::string(FaultName(*fault));
        }
        options.log(line);
    }

    std::string BaseUrlFor(const httplib::Request& request) const {
        const auto host = SafeHost(request.get_header_value("Host"));
        // The Host header reaches page links only after SafeHost accepts it.
        return "http://" + host.value_or("127.0.0.1:" + std::to_string(port));
    }

    // The faults that replace or hold up the answer. True when the answer is settled.
    bool Interfere(std::optional<Fault> fault, const httplib::Request& request,
                   httplib::Response& response) {
        if (!fault) {
            return false;
        }
        switch (*fault) {
            case Fault::Drop:
                // The connection is found by the request's local and remote ports. Either way, the
                // request is logged as dropped with status 0.
                if (!DropConnection(request.local_port, request.remote_port)) {
                    // Second best: promise a body and end the connection before it.
                    response.set_content_provider(
                        1024, kHtml,
                        [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
                }
                Record(request, 0, 0, fault);
                return true;
            case Fault::Delay:
                // A full wait lets the request go on normally; a Stop during the wait answers 503
                // instead.
                if (Wait(options.faultDelay)) {
                    return false;
                }
                response.status = 503;
                response.set_content(RenderStatusPage(503, "Service Unavailable"), kHtml);
                Record(request, 503, response.body.size(), fault);
                return true;
            case Fault::Status500:
            case Fault::Status503: {
                const int status = *fault == Fault::Status500 ? 500 : 503;
                response.status = status;
                response.set_content(
                    RenderStatusPage(
                        status, status == 500 ? "Internal Server Error" : "Service Unavailable"),
                    kHtml);
                if (status == 503) {
                    // Only the 503 carries a Retry-After of 30 seconds.
                    response.set_header("Retry-After", "30");
                }
                Record(request, status, response.body.size(), fault);
                return true;
            }
            // Other faults, such as BadUtf8 and Trickle, which Answer applies, leave the answer to
            // the handler.
            default:
                return false;
        }
    }

    // Sends a body, broken or trickling when the fault says so.
    void Answer(std::optional<Fault> fault, const httplib::Request& request,
                httplib::Response& response, std::string body, const char* type) {
        if (fault == Fault::BadUtf8) {
            body = BreakUtf8(std::move(body));
        }
        // The size is taken after BreakUtf8, so the log shows the length of the body actually
        // sent.
        const auto size = body.size();
        response.status = 200;
        if (fault == Fault::Trickle) {
            // Trickle is arranged while the handler still runs on the connection named by these
            // ports.
            server.Trickle(request.local_port, request.remote_port, options.trickleBytes,
                           options.trickleInterval);
        }
        response.set_content(std::move(body), type);
        Record(request, 200, size, fault);
    }

    void NotFound(const httplib::Request& request, httplib::Response& response,
                  const std::string& message, std::optional<Fault> fault = std::nullopt) {
        response.status = 404;
        response.set_content(RenderStatusPage(404, message), kHtml);
        Record(request, 404, response.body.size(), fault);
    }

    std::optional<Listing> FindListing(const httplib::Request& request) {
        // A missing or non-integer "id" returns nullopt before the mutex is taken.
        const auto id = FirstValue(SplitQuery(QueryOf(request.target)), "id");
        const auto number = id ? ToInt(*id) : std::nullopt;
        if (!number) {
            return std::nullopt;
        }
        std::lock_guard lock(mutex);
        market.CatchUp(Now());
        const Listing* listing = market.Find(*number);
        // The listing is copied out so the page can be rendered after the lock is released.
        return listing ? std::optional<Listing>(*listing) : std::nullopt;
    }

    void Search(const httplib::Request& request, httplib::Response& response) {
        const auto fault = Admit(RequestKind::Search);
        if (Interfere(fault, request, response)) {
            return;
        }
        const auto kind = KindOfSearchPath(request.path).value_or(VehicleKind::Cars);
        const std::string query(QueryOf(request.target));
        const SearchFilter filter = ParseSearchQuery(kind, query);
        SearchPageContent content;
        content.kind = kind;
        content.query = query;
        content.pageNumber = filter.pageNumber;
        {
            std::lock_guard lock(mutex);
            const auto now = Now();
            market.CatchUp(now);
            // With days at 7, only listings created in the last 168 hours pass; days of 0 skips
            // this test.
            const auto since = now - std::chrono::hours(24) * filter.days;
            const std::size_t first =
                (static_cast<std::size_t>(filter.pageNumber) - 1) * kResultsPerPage;
            for (const Listing* listing : market.Newest()) {
                // Listings dated after now are left out, as Home does.
                if (listing->created > now || (filter.days > 0 && listing->created < since) ||
                    !Matches(filter, *listing)) {
                    continue;
                }
                // Every match raises total, but only the matches from `first` on, at most 20, go
                // on the page.
                if (content.total >= first && content.entries.size() < kResultsPerPage) {
                    content.entries.push_back(*listing);
                }
                ++content.total;
            }
        }
        // Rounds up: 41 matches give 3 pages, and 0 matches give 0.
        content.pageCount =
            static_cast<int>((content.total + kResultsPerPage - 1) / kResultsPerPage);
        Answer(fault, request, response, RenderSearchPage(content), kHtml);
    }

    void PrintView(const httplib::Request& request, httplib::Response& response) {
        const auto fault = Admit(RequestKind::Detail);
        if (Interfere(fault, request, response)) {
            return;
        }
        const auto listing = FindListing(request);
        if (!listing) {
            NotFound(request, response, "This listing is no longer available", fault);
            return;
        }
        // The PriceWithDot fault reaches the renderer as a flag in DetailPageOptions, beside the
        // base URL.
        DetailPageOptions page{BaseUrlFor(request), fault == Fault::PriceWithDot};
        Answer(fault, request, response, RenderPrintView(*listing, page), kHtml);
    }

    void ShowDetails(const httplib::Request& request, httplib::Response& response) {
        // Unlike the print view, this page is never counted and never faulted.
        const auto listing = FindListing(request);
        if (!listing) {
            NotFound(request, response, "This listing is no longer available");
            return;
        }
        Answer(std::nullopt, request, response, RenderShowDetails(*listing, BaseUrlFor(request)),
               kHtml);
    }

    void Picture(const httplib::Request& request, httplib::Response& response) {
        const auto fault = Admit(RequestKind::Picture);
        if (Interfere(fault, request, response)) {
            return;
        }
        std::optional<Listing> listing;
        // The id is the number captured by the route's (\d+). One too large for int finds no
        // listing and gives a 404.
        if (const auto id = ToInt(request.matches[1].str())) {
            std::lock_guard lock(mutex);
            if (const Listing* found = market.Find(*id)) {
                listing = *found;
            }
        }
        // The MissingPicture fault turns an existing picture into a 404.
        if (!listing || !listing->hasPicture || fault == Fault::MissingPicture) {
            NotFound(request, response, "Picture not found", fault);
            return;
        }
        Answer(fault, request, response, DrawPicture(*listing), "image/jpeg");
    }

    void Gateway(const httplib::Request& request, httplib::Response& response, bool send) {
        const auto fault = Admit(RequestKind::Gateway);
        if (Interfere(fault, request, response)) {
            return;
        }
        std::string answer;
        {
            std::lock_guard lock(mutex);
            const auto query = QueryOf(request.target);
            // With send, this serves /sms.do through Send; otherwise it serves /user.do's balance
            // query. Both receive the raw query string.
            answer = send ? gateway.Send(query, Now()) : gateway.Balance(query);
        }
        Answer(fault, request, response, std::move(answer), kPlain);
    }

    void Home(const httplib::Request& request, httplib::Response& response) {
        std::vector<Listing> newest;
        std::vector<SmsMessage> messages;
        int balance = 0;
        const auto now = Now();
        {
            std::lock_guard lock(mutex);
            market.CatchUp(now);
            for (const Listing* listing : market.Newest()) {
                // Keeps at most 40 listings, skipping those dated after now.
                if (newest.size() == 40) {
                    break;
                }
                if (listing->created <= now) {
                    newest.push_back(*listing);
                }
            }
            messages = gateway.Messages();
            balance = gateway.BalanceLeft();
        }
        Answer(std::nullopt, request, response, RenderHomePage(newest, messages, balance, now),
               kHtml);
    }

    // httplib tries Get handlers in the order they were registered, so the catch-all ".*" must
    // stay last.
    void Route() {
        using Request = httplib::Request;
        using Response = httplib::Response;
        server.Get("/(auto|motorrad|lkw)/search\\.html",
                   [this](const Request& q, Response& r) { Search(q, r); });
        server.Get("/fahrzeuge/printView\\.html",
                   [this](const Request& q, Response& r) { PrintView(q, r); });
        server.Get("/fahrzeuge/showDetails\\.html",
                   [this](const Request& q, Response& r) { ShowDetails(q, r); });
        server.Get("/fahrzeuge/pictures/(\\d+)_1\\.jpg",
                   [this](const Request& q, Response& r) { Picture(q, r); });
        server.Get("/sms\\.do", [this](const Request& q, Response& r) { Gateway(q, r, true); });
        server.Get("/user\\.do", [this](const Request& q, Response& r) { Gateway(q, r, false); });
        server.Get("/", [this](const Request& q, Response& r) { Home(q, r); });
        // The stats page is neither counted nor faulted.
        server.Get("/stats", [this](const Request& q, Response& r) {
            Answer(std::nullopt, q, r, StatsText(Stats()), kPlain);
        });
        server.Get(".*",
                   [this](const Request& q, Response& r) { NotFound(q, r, "Page not found"); });
    }

    SimulatorStats Stats() const {
        SimulatorStats stats;
        // Each atomic is read separately, so the numbers can come from slightly different moments.
        for (std::size_t i = 0; i < kRequestKindCount; ++i) {
            stats.requests[i] = requests[i];
        }
        stats.failedAnswers = failedAnswers;
        stats.workers = pool.threads;
        stats.peakWorkers = pool.peakThreads;
        stats.fullPoolWaits = pool.fullPoolWaits;
        stats.longestWorkerWait = std::chrono::microseconds(pool.longestWaitMicros);
        stats.connections = connections.open;
        stats.peakConnections = connections.peakOpen;
        stats.acceptedConnections = connections.accepted;
        return stats;
    }

    SimulatorOptions options;
    std::array<std::atomic<std::uint64_t>, kRequestKindCount> requests{};
    std::atomic<std::uint64_t> failedAnswers{0};
    PoolLoad pool;
    ConnectionLoad connections;
    KeepAliveServer server;
    mutable std::mutex mutex;  // guards market, gateway and faults
    Market market;
    SmsGateway gateway;
    FaultPlan faults;

    // Start sets this to the port the server actually bound; it is -1 before that.
    int port = -1;
    std::mutex stopMutex;
    std::condition_variable stopSignal;
    bool stopping = false;
    // Start reads and sets this without a lock. A second Start returns without registering routes
    // again.
    bool started = false;
};

Simulator::Simulator(SimulatorOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))) {}

Simulator::~Simulator() {
    // Stopping the server here ends every handler before Impl, which the route lambdas capture, is
    // destroyed.
    Stop();
}

void Simulator::Start() {
    auto& impl = *impl_;
    if (impl.started) {
        return;
    }
    impl.Route();
    // An options.port of 0 lets the server pick a free port; the port bound is kept for Port and
    // BaseUrl.
    impl.port = impl.server.Start(impl.options.port);
    impl.started = true;
}

void Simulator::Stop() {
    auto& impl = *impl_;
    {
        // Setting the flag under stopMutex lets Wait's predicate see it. notify_all then wakes any
        // Delay fault still waiting, so server.Stop can join that worker.
        std::lock_guard lock(impl.stopMutex);
        impl.stopping = true;
    }
    impl.stopSignal.notify_all();
    impl.server.Stop();
}

int Simulator::Port() const {
    return impl_->port;
}

std::string Simulator::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(impl_->port);
}

Listing Simulator::PublishNow() {
    std::lock_guard lock(impl_->mutex);
    const auto now = impl_->Now();
    // The market catches up first, then publishes at the same `now`.
    impl_->market.CatchUp(now);
    return impl_->market.PublishNext(now);
}

Listing Simulator::Publish(Listing listing) {
    std::lock_guard lock(impl_->mutex);
    const auto now = impl_->Now();
    impl_->market.CatchUp(now);
    return impl_->market.Publish(std::move(listing), now);
}

std::vector<Listing> Simulator::Listings() {
    std::lock_guard lock(impl_->mutex);
    impl_->market.CatchUp(impl_->Now());
    std::vector<Listing> listings;
    // Copies every listing in Newest() order, including listings dated after now.
    for (const Listing* listing : impl_->market.Newest()) {
        listings.push_back(*listing);
    }
    return listings;
}

void Simulator::SetFault(RequestKind kind, Fault fault, FaultRule rule) {
    std::lock_guard lock(impl_->mutex);
    impl_->faults.Set(kind, fault, rule);
}

void Simulator::ClearFaults() {
    std::lock_guard lock(impl_->mutex);
    impl_->faults.Clear();
}

SimulatorStats Simulator::Stats() const {
    return impl_->Stats();
}

std::string StatsText(const SimulatorStats& stats) {
    std::string text;
    auto line = [&text](std::string_view name, std::uint64_t value) {
        text += std::string(name) + " " + std::to_string(value) + "\n";
    };
    // Writes the four request kinds in a fixed order, then the server counters, each as one "name
    // value" line.
    for (auto kind :
         {RequestKind::Search, RequestKind::Detail, RequestKind::Picture, RequestKind::Gateway}) {
        line(RequestKindName(kind), stats.requests[static_cast<std::size_t>(kind)]);
    }
    line("failed", stats.failedAnswers);
    line("workers", stats.workers);
    line("workers-peak", stats.peakWorkers);
    line("full-pool-waits", stats.fullPoolWaits);
    line("longest-worker-wait-us", static_cast<std::uint64_t>(stats.longestWorkerWait.count()));
    line("connections", stats.connections);
    line("connections-peak", stats.peakConnections);
    line("connections-accepted", stats.acceptedConnections);
    return text;
}

std::vector<SmsMessage> Simulator::Messages() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->gateway.Messages();
}

int Simulator::SmsBalance() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->gateway.BalanceLeft();
}

void Simulator::SetSmsBalance(int balance) {
    std::lock_guard lock(impl_->mutex);
    impl_->gateway.SetBalance(balance);
}

}  // namespace marvolt::sim
