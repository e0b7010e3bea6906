// A thousand clients against one stand-in, each keeping its connection alive between requests
// as a scanner's libcurl handle does: every request is answered on the client's first
// connection, the idle connections hold no worker, and a newcomer is answered at once while a
// thousand connections idle.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "net/open_files.h"
#include "test_site.h"

namespace marvolt::sim {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

constexpr int kClients = 1000;
constexpr int kRounds = 3;
// Requests start spread over this time, and each client's next one follows after a pause.
constexpr auto kSpread = 2000ms;
constexpr int kPauseFromMs = 500;
constexpr int kPauseToMs = 1500;
constexpr auto kDeadline = 60s;

std::size_t Discard(char*, std::size_t size, std::size_t count, void* bytes) {
    *static_cast<std::size_t*>(bytes) += size * count;
    return size * count;
}

// A line of /proc/self/status such as "Threads:" or "VmHWM:", as its number.
long StatusFigure(const std::string& name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(name, 0) == 0) {
            return std::stol(line.substr(name.size()));
        }
    }
    return -1;
}

// The kernel's count of handshakes it dropped because a listen queue was full, in this network
// namespace: a stand-in that does not accept connections fast enough makes it grow.
long ListenDrops() {
    std::ifstream netstat("/proc/net/netstat");
    std::string names;
    std::string values;
    while (std::getline(netstat, names) && std::getline(netstat, values)) {
        if (names.rfind("TcpExt:", 0) != 0) {
            continue;
        }
        std::istringstream nameWords(names);
        std::istringstream valueWords(values);
        std::string name;
        std::string value;
        while (nameWords >> name && valueWords >> value) {
            if (name == "ListenDrops") {
                return std::stol(value);
            }
        }
    }
    return -1;
}

struct Client {
    std::string source;
    CURL* handle = nullptr;
    std::size_t bytes = 0;
    int sent = 0;
    Steady::time_point due;
};

// A request of a client of its own on a fresh connection; its answer's time.
std::optional<Steady::duration> NewcomerAnswer(const std::string& url) {
    CURL* handle = curl_easy_init();
    std::size_t bytes = 0;
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, Discard);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &bytes);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, 10000L);
    const auto start = Steady::now();
    const CURLcode result = curl_easy_perform(handle);
    const auto took = Steady::now() - start;
    curl_easy_cleanup(handle);
    return result == CURLE_OK && bytes > 0 ? std::optional(took) : std::nullopt;
}

TEST(LoadTest, AThousandKeptAliveClientsAreAllAnsweredWithoutWaitingForAWorker) {
    // Each client's socket and its server-side twin live in this one process.
    if (RaiseOpenFileLimit() < 2 * kClients + 256) {
        GTEST_SKIP() << "too few open files allowed for " << kClients << " connections";
    }
    ASSERT_EQ(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK);
    SimulatorOptions options = test::TestSite::Quiet();
    options.backlog = 40;
    test::TestSite site(options);
    const std::string url = site.simulator->BaseUrl() +
                            "/auto/search.html?isSearchRequest=true&lang=en&scopeId=C"
                            "&sortPath=creationTime&defaultOrder=DESCENDING&daysAfterCreation=1"
                            "&makeModelVariant1.makeId=0&damageUnrepaired=ALSO_DAMAGE_UNREPAIRED";

    CURLM* multi = curl_multi_init();
    // Keep every client's connection open between its requests.
    curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, static_cast<long>(kClients));
    const long dropsBefore = ListenDrops();
    std::mt19937 random(7);
    std::uniform_int_distribution<int> spread(0, static_cast<int>(kSpread.count()));
    std::uniform_int_distribution<int> pause(kPauseFromMs, kPauseToMs);
    const auto start = Steady::now();
    std::vector<Client> clients(kClients);
    for (std::size_t i = 0; i < clients.size(); ++i) {
        auto& client = clients[i];
        // A source address of its own, 127.0.x.y, so libcurl never hands one client's
        // connection to another: each keeps its own, as each scanner's handle does.
        client.source =
            "host!127.0." + std::to_string(1 + i / 250) + "." + std::to_string(1 + i % 250);
        client.handle = curl_easy_init();
        curl_easy_setopt(client.handle, CURLOPT_INTERFACE, client.source.c_str());
        curl_easy_setopt(client.handle, CURLOPT_URL, url.c_str());
        curl_easy_setopt(client.handle, CURLOPT_WRITEFUNCTION, Discard);
        curl_easy_setopt(client.handle, CURLOPT_WRITEDATA, &client.bytes);
        curl_easy_setopt(client.handle, CURLOPT_PRIVATE, &client);
        curl_easy_setopt(client.handle, CURLOPT_CONNECTTIMEOUT_MS, 10000L);
        curl_easy_setopt(client.handle, CURLOPT_TIMEOUT_MS, 10000L);
        client.due = start + std::chrono::milliseconds(spread(random));
    }

    int answered = 0;
    long connects = 0;        // new connections the clients made
    int clientsAnswered = 0;  // clients that have had an answer
    std::optional<Steady::duration> newcomer;
    std::size_t openConnections = 0;
    auto longest = Steady::duration::zero();
    std::map<std::string, int> failures;
    int finished = 0;
    int running = 0;
    while (finished < kClients * kRounds && Steady::now() - start < kDeadline) {
        const auto now = Steady::now();
        for (auto& client : clients) {
            if (client.sent < kRounds && client.due <= now) {
                client.bytes = 0;
                client.due = Steady::time_point::max();
                ++client.sent;
                curl_multi_add_handle(multi, client.handle);
            }
        }
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) {
                continue;
            }
            Client* client = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &client);
            long status = 0;
            curl_off_t micros = 0;
            long connected = 0;
            curl_easy_getinfo(client->handle, CURLINFO_RESPONSE_CODE, &status);
            curl_easy_getinfo(client->handle, CURLINFO_TOTAL_TIME_T, &micros);
            curl_easy_getinfo(client->handle, CURLINFO_NUM_CONNECTS, &connected);
            connects += connected;
            const CURLcode result = message->data.result;
            curl_multi_remove_handle(multi, client->handle);
            ++finished;
            clientsAnswered += client->sent == 1 ? 1 : 0;
            if (result == CURLE_OK && status == 200 && client->bytes > 0) {
                ++answered;
                longest = std::max<Steady::duration>(longest, std::chrono::microseconds(micros));
            } else {
                ++failures[result != CURLE_OK ? curl_easy_strerror(result)
                                              : "status " + std::to_string(status)];
            }
            client->due = Steady::now() + std::chrono::milliseconds(pause(random));
        }
        if (!newcomer && clientsAnswered == kClients) {
            // Every client has had its first answer, and most idle: the stand-in holds all
            // of their connections, and still answers someone new at once.
            openConnections = site.simulator->Stats().connections;
            newcomer = NewcomerAnswer(url);
            if (!newcomer) {
                newcomer = Steady::duration::max();
            }
        }
        curl_multi_poll(multi, nullptr, 0, 5, nullptr);
    }
    const SimulatorStats stats = site.simulator->Stats();
    const long threads = StatusFigure("Threads:");
    const long peakKb = StatusFigure("VmHWM:");
    for (auto& client : clients) {
        curl_multi_remove_handle(multi, client.handle);
        curl_easy_cleanup(client.handle);
    }
    curl_multi_cleanup(multi);

    std::printf(
        "%d of %d answered in %.1f s over %ld connections, longest %.1f ms; "
        "%zu connections open at once, a newcomer answered in %.1f ms; "
        "stand-in workers %zu now, %zu at most; longest wait for a worker %.1f ms; "
        "process: %ld threads, peak RSS %ld KiB\n",
        answered, kClients * kRounds, std::chrono::duration<double>(Steady::now() - start).count(),
        connects, std::chrono::duration<double, std::milli>(longest).count(), openConnections,
        newcomer ? std::chrono::duration<double, std::milli>(*newcomer).count() : -1.0,
        stats.workers, stats.peakWorkers,
        std::chrono::duration<double, std::milli>(stats.longestWorkerWait).count(), threads,
        peakKb);
    EXPECT_EQ(answered, kClients * kRounds);
    EXPECT_TRUE(failures.empty()) << failures.size() << " kinds of failure, first: "
                                  << (failures.empty() ? "" : failures.begin()->first);
    // The newcomer's request is one more.
    EXPECT_EQ(stats.requests[static_cast<std::size_t>(RequestKind::Search)],
              static_cast<std::uint64_t>(kClients * kRounds) + 1);
    EXPECT_EQ(stats.fullPoolWaits, 0u);
    // Each client connected once and kept its connection for the later rounds.
    EXPECT_EQ(connects, kClients);
    EXPECT_EQ(stats.acceptedConnections, static_cast<std::uint64_t>(kClients) + 1);
    EXPECT_EQ(openConnections, static_cast<std::size_t>(kClients));
    // A worker serves a request, not a connection: idle connections hold none.
    EXPECT_LT(stats.peakWorkers, static_cast<std::size_t>(kClients / 4));
    ASSERT_TRUE(newcomer);
    // No client waited for the kernel to retry a dropped handshake. How long answers took
    // (printed above) depends on the machine's load; the benchmarks measure it.
    EXPECT_EQ(ListenDrops(), dropsBefore) << "handshakes dropped from a full listen queue";
}

}  // namespace
}  // namespace marvolt::sim
