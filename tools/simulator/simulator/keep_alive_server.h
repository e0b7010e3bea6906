#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "simulator/worker_pool.h"

namespace marvolt::sim {

// What the server's connections have done so far; read while it runs.
struct ConnectionLoad {
    std::atomic<std::size_t> open{0};
    std::atomic<std::size_t> peakOpen{0};
    std::atomic<std::uint64_t> accepted{0};
};

struct KeepAliveLimits {
    std::chrono::milliseconds idle{30000};  // an idle connection ends after this
    std::size_t requestsPerConnection = 1000;
    std::size_t mostWorkers = 2048;
    std::chrono::milliseconds workerLinger{10000};
};

// An HTTP server on loopback for many clients that keep their connections alive between
// requests and are mostly idle, as scanners pausing for seconds between passes are. httplib's
// own loop holds a worker thread on each idle connection and polls it every few milliseconds;
// here idle connections wait in one epoll set, and a connection gets a worker only while a
// request of it is answered. Routes are httplib's, set up as on any httplib::Server.
class KeepAliveServer : public httplib::Server {
  public:
    KeepAliveServer(PoolLoad& pool, ConnectionLoad& connections, KeepAliveLimits limits);
    ~KeepAliveServer() override;
    KeepAliveServer(const KeepAliveServer&) = delete;
    KeepAliveServer& operator=(const KeepAliveServer&) = delete;

    // Listens on 127.0.0.1:port (0: a free one) and serves on a thread of its own; returns the
    // port. Raises std::runtime_error when the port cannot be had.
    int Start(int port);
    // Ends every connection (answers being written end early) and joins every thread. Safe to
    // call more than once.
    void Stop();

    // From a request's handler: its answer goes out in pieces of `bytes`, one per `interval`,
    // as from an overloaded site. The connection is named by the request's ports. False when
    // no request is being answered on it.
    bool Trickle(int localPort, int remotePort, std::size_t bytes,
                 std::chrono::milliseconds interval);

  private:
    struct Connection;
    using Steady = std::chrono::steady_clock;

    void Loop();
    void Accept();
    void Dispatch(std::uint64_t id);
    // Answers the requests that have come in on the connection, then waits for more or ends it.
    void Serve(const std::shared_ptr<Connection>& connection);
    // Ends the connections idle for longer than the limit; caller holds mutex_.
    void EndIdle(Steady::time_point now);
    void Forget(std::uint64_t id);  // caller holds mutex_

    ConnectionLoad& load_;
    const KeepAliveLimits limits_;
    WorkerPool pool_;
    int listen_ = -1;
    int epoll_ = -1;
    int wake_ = -1;  // eventfd that ends the loop
    std::atomic<bool> stopping_ = false;
    std::thread loop_;

    std::mutex mutex_;  // guards the table and each connection's state
    std::unordered_map<std::uint64_t, std::shared_ptr<Connection>> connections_;
    std::uint64_t nextId_ = 2;  // 0 and 1 tag the listening socket and the wake-up
};

}  // namespace marvolt::sim
