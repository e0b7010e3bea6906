// One search request of a scanner pass over loopback: the scanner's HTTP client against the
// in-process stand-in, on a kept-alive connection as a scanner keeps one. The CPU column is the
// client thread's own user and system time; the server's threads are not in it. The counters
// split it into user and system time and count the thread's page faults and context switches
// per request. With a pause (the argument, in ms) between requests the client starts each one
// cold, as a scanner does after its pause of several seconds.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/http_client.h"
#include "scanner/search_address.h"
#include "scanner/site_interface.h"
#include "simulator/simulator.h"

namespace {

marvolt::HttpOptions ScannerOptions() {
    marvolt::HttpOptions options;
    options.userAgent = std::string(marvolt::site::kUserAgent);
    options.connectTimeoutMs = marvolt::site::kConnectTimeoutMs;
    options.readTimeoutMs = marvolt::site::kReadTimeoutMs;
    options.followRedirects = true;
    return options;
}

double Micros(const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_usec);
}

// The thread's user and system time, page faults and context switches per request.
void ReportThreadUsage(benchmark::State& state, const rusage& before, std::size_t bytes) {
    rusage after = {};
    getrusage(RUSAGE_THREAD, &after);
    const auto perRequest = benchmark::Counter::kAvgIterations;
    state.counters["user_us"] =
        benchmark::Counter(Micros(after.ru_utime) - Micros(before.ru_utime), perRequest);
    state.counters["sys_us"] =
        benchmark::Counter(Micros(after.ru_stime) - Micros(before.ru_stime), perRequest);
    state.counters["faults"] =
        benchmark::Counter(static_cast<double>(after.ru_minflt - before.ru_minflt), perRequest);
    state.counters["switches"] = benchmark::Counter(
        static_cast<double>(after.ru_nvcsw - before.ru_nvcsw + after.ru_nivcsw - before.ru_nivcsw),
        perRequest);
    state.counters["page_KB"] = benchmark::Counter(static_cast<double>(bytes) / 1024.0, perRequest);
}

// The stand-in with a backlog and the search address of every car listing: a full first page
// of about 15 KB.
struct SearchSite {
    SearchSite() : site(Options()), search(Started(site)) { search.SetVehicleKind(0); }
    ~SearchSite() { site.Stop(); }

    static marvolt::sim::SimulatorOptions Options() {
        marvolt::sim::SimulatorOptions options;
        options.ratePerMinute = 0;
        options.backlog = 40;
        return options;
    }
    static std::string Started(marvolt::sim::Simulator& site) {
        site.Start();
        return site.BaseUrl();
    }

    marvolt::sim::Simulator site;
    marvolt::SearchAddress search;
};

// Runs one request per iteration, after the pause of the first argument (in ms) outside the
// timing, and reports the thread's usage per request. `get` gives the bytes that came back,
// or 0 when nothing usable did.
template <typename Get>
void MeasureRequests(benchmark::State& state, Get get) {
    const auto pause = std::chrono::milliseconds(state.range(0));
    rusage before = {};
    getrusage(RUSAGE_THREAD, &before);
    std::size_t bytes = 0;
    for (auto _ : state) {
        if (pause.count() > 0) {
            state.PauseTiming();
            std::this_thread::sleep_for(pause);
            state.ResumeTiming();
        }
        const std::size_t got = get();
        if (got == 0) {
            state.SkipWithError("no search page came back");
            break;
        }
        bytes += got;
    }
    ReportThreadUsage(state, before, bytes);
}

// The same exchange without any HTTP library: a blocking socket that connects, sends the
// request head and reads until the server closes. What is left is the kernel's share.
std::size_t RawGet(int port, const std::string& head) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::size_t bytes = 0;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, head.data(), head.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(head.size())) {
        char buffer[16384];
        for (ssize_t got; (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) {
            bytes += static_cast<std::size_t>(got);
        }
    }
    ::close(fd);
    return bytes;
}

void BM_SearchPageGet(benchmark::State& state) {
    const SearchSite site;
    std::vector<std::unique_ptr<marvolt::HttpClient>> clients;
    for (std::int64_t i = 0; i < state.range(1); ++i) {
        clients.push_back(std::make_unique<marvolt::HttpClient>(ScannerOptions()));
    }
    std::size_t next = 0;
    MeasureRequests(state, [&] {
        const std::string body = clients[next]->Get(site.search.Url());
        next = (next + 1) % clients.size();
        benchmark::DoNotOptimize(body);
        return body.size();
    });
}
// Arguments: the pause in ms, and how many clients take turns (each pass of a scanner runs on
// its own client, long out of the caches).
BENCHMARK(BM_SearchPageGet)
    ->Args({0, 1})
    ->Args({5, 1})
    ->Args({5, 1000})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(3.0);

void BM_SearchPageRawSocket(benchmark::State& state) {
    const SearchSite site;
    const std::string target = site.search.Url().substr(site.site.BaseUrl().size());
    const std::string head = "GET " + target +
                             " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(site.site.Port()) +
                             "\r\nUser-Agent: " + std::string(marvolt::site::kUserAgent) +
                             "\r\nAccept: */*\r\nConnection: close\r\n\r\n";
    MeasureRequests(state, [&] {
        const std::size_t got = RawGet(site.site.Port(), head);
        return got < 1000 ? 0 : got;  // less is an error answer, not the page
    });
}
BENCHMARK(BM_SearchPageRawSocket)->Arg(0)->Arg(5)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
