#include "simulator/keep_alive_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace marvolt::sim {

namespace {

constexpr std::uint64_t kListenTag = 0;
constexpr std::uint64_t kWakeTag = 1;
constexpr std::uint32_t kIdleEvents = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
// How often the loop looks for connections idle past the limit.
constexpr int kSweepMs = 1000;

int Millis(time_t seconds, time_t micros) {
    return static_cast<int>(seconds * 1000 + micros / 1000);
}

// Waits until the socket is ready for `events`, for at most `ms`.
bool WaitFor(int fd, short events, int ms) {
    pollfd entry{fd, events, 0};
    int ready = 0;
    do {
        ready = ::poll(&entry, 1, ms);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

void Address(const sockaddr_storage& address, std::string& ip, int& port) {
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        ip = text;
        port = ntohs(v4.sin_port);
    }
}

// One non-blocking connection as httplib reads and writes it: the request is read through a
// buffer (httplib reads a request head byte by byte), and every wait is bounded.
class ConnectionStream final : public httplib::Stream {
  public:
    ConnectionStream(int fd, int readTimeoutMs, int writeTimeoutMs)
        : fd_(fd), readTimeoutMs_(readTimeoutMs), writeTimeoutMs_(writeTimeoutMs) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            Address(address, remoteIp_, remotePort_);
        }
        length = sizeof address;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            Address(address, localIp_, localPort_);
        }
    }

    bool is_readable() const override {
        return begin_ < end_ || WaitFor(fd_, POLLIN, readTimeoutMs_);
    }
    // A write waits by itself when the socket is full.
    bool is_writable() const override { return true; }

    ssize_t read(char* ptr, size_t size) override {
        if (begin_ == end_) {
            const ssize_t got = Receive();
            if (got <= 0) {
                return got;
            }
            begin_ = 0;
            end_ = static_cast<std::size_t>(got);
        }
        const std::size_t n = std::min(size, end_ - begin_);
        std::memcpy(ptr, buffer_.data() + begin_, n);
        begin_ += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        // httplib writes an answer's head at once, then its body: the head goes whole.
        if (pieceBytes_ > 0 && writes_++ > 0) {
            // Waits out the interval, or less when the connection ends (a stop shuts it down).
            if (writes_ > 2 && WaitFor(fd_, 0, pieceIntervalMs_)) {
                return -1;
            }
            size = std::min(size, pieceBytes_);
        }
        for (;;) {
            const ssize_t sent = ::send(fd_, ptr, size, MSG_NOSIGNAL);
            if (sent >= 0 || errno == EINTR) {
                if (sent >= 0) {
                    return sent;
                }
                continue;
            }
            if (errno != EAGAIN || !WaitFor(fd_, POLLOUT, writeTimeoutMs_)) {
                return -1;
            }
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = remoteIp_;
        port = remotePort_;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = localIp_;
        port = localPort_;
    }
    socket_t socket() const override { return fd_; }

    // Bytes of a next request that came with the last one.
    bool HasBuffered() const { return begin_ < end_; }
    bool Connects(int localPort, int remotePort) const {
        return localPort_ == localPort && remotePort_ == remotePort;
    }
    // The next answer's body goes out `bytes` at a time, one piece per interval; 0: at once.
    void Trickle(std::size_t bytes, int intervalMs) {
        pieceBytes_ = bytes;
        pieceIntervalMs_ = intervalMs;
        writes_ = 0;
    }

  private:
    ssize_t Receive() {
        for (;;) {
            const ssize_t got = ::recv(fd_, buffer_.data(), buffer_.size(), 0);
            if (got >= 0) {
                return got;
            }
            if (errno == EINTR) {
                continue;
            }
            if (errno != EAGAIN || !WaitFor(fd_, POLLIN, readTimeoutMs_)) {
                return -1;
            }
        }
    }

    const int fd_;
    const int readTimeoutMs_;
    const int writeTimeoutMs_;
    std::string remoteIp_;
    int remotePort_ = 0;
    std::string localIp_;
    int localPort_ = 0;
    std::array<char, 4096> buffer_{};
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::size_t pieceBytes_ = 0;
    int pieceIntervalMs_ = 0;
    std::size_t writes_ = 0;
};

}  // namespace

struct KeepAliveServer::Connection {
    Connection(int socket, std::uint64_t tag, int readTimeoutMs, int writeTimeoutMs)
        : fd(socket), id(tag), stream(socket, readTimeoutMs, writeTimeoutMs) {}
    ~Connection() { ::close(fd); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const int fd;
    const std::uint64_t id;
    ConnectionStream stream;
    // Under the server's mutex: whether a worker has it, and since when it is idle.
    bool busy = false;
    Steady::time_point idleSince = Steady::now();
    // Only the worker that has it touches this.
    std::size_t served = 0;
};

KeepAliveServer::KeepAliveServer(PoolLoad& pool, ConnectionLoad& connections,
                                 KeepAliveLimits limits)
    : load_(connections), limits_(limits), pool_(pool, limits.mostWorkers, limits.workerLinger) {
    // What the Keep-Alive header of each answer tells the client.
    set_keep_alive_timeout(
        std::max<time_t>(1, std::chrono::duration_cast<std::chrono::seconds>(limits.idle).count()));
    set_keep_alive_max_count(limits.requestsPerConnection);
}

KeepAliveServer::~KeepAliveServer() {
    Stop();
}

int KeepAliveServer::Start(int port) {
    const std::string where = "127.0.0.1:" + std::to_string(port);
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // Without SO_REUSEPORT, so a second stand-in on a taken port fails instead of sharing it.
    int yes = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // A thousand scanners starting at once need a long queue of handshakes: the kernel drops
    // those beyond it, and clients repeat them only a second or more later.
    if (listen_ < 0 || ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) != 0 ||
        ::bind(listen_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listen_, SOMAXCONN) != 0 ||
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("cannot listen on " + where + " (is the port in use?)");
    }
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event listening{EPOLLIN, {.u64 = kListenTag}};
    epoll_event waking{EPOLLIN, {.u64 = kWakeTag}};
    if (epoll_ < 0 || wake_ < 0 || ::epoll_ctl(epoll_, EPOLL_CTL_ADD, listen_, &listening) != 0 ||
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &waking) != 0) {
        throw std::runtime_error("cannot serve on " + where + ": " + std::strerror(errno));
    }
    loop_ = std::thread([this] { Loop(); });
    return ntohs(address.sin_port);
}

void KeepAliveServer::Stop() {
    stopping_ = true;
    if (loop_.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
        loop_.join();
    }
    {
        // Idle connections end here; a worker's connection fails its next read or write and
        // ends when the worker lets go of it.
        std::lock_guard lock(mutex_);
        for (const auto& [id, connection] : connections_) {
            ::shutdown(connection->fd, SHUT_RDWR);
        }
    }
    pool_.shutdown();
    {
        std::lock_guard lock(mutex_);
        connections_.clear();
        load_.open = 0;
    }
    for (int* fd : {&listen_, &epoll_, &wake_}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
}

void KeepAliveServer::Loop() {
    std::array<epoll_event, 256> events{};
    auto nextSweep = Steady::now() + std::chrono::milliseconds(kSweepMs);
    for (;;) {
        const int ready =
            ::epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), kSweepMs);
        for (int i = 0; i < ready; ++i) {
            const std::uint64_t tag = events[static_cast<std::size_t>(i)].data.u64;
            if (tag == kWakeTag) {
                return;
            }
            if (tag == kListenTag) {
                Accept();
            } else {
                Dispatch(tag);
            }
        }
        if (const auto now = Steady::now(); now >= nextSweep) {
            std::lock_guard lock(mutex_);
            EndIdle(now);
            // Accepting pauses while the process is out of descriptors; try again now.
            epoll_event listening{EPOLLIN, {.u64 = kListenTag}};
            ::epoll_ctl(epoll_, EPOLL_CTL_MOD, listen_, &listening);
            nextSweep = now + std::chrono::milliseconds(kSweepMs);
        }
    }
}

void KeepAliveServer::Accept() {
    for (;;) {
        const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            if (errno != EAGAIN) {
                // Out of descriptors: the listening socket would stay ready and spin the loop.
                epoll_event paused{0, {.u64 = kListenTag}};
                ::epoll_ctl(epoll_, EPOLL_CTL_MOD, listen_, &paused);
            }
            return;
        }
        // An answer goes out as a head and a body; without this the body would wait for the
        // client's delayed acknowledgement of the head.
        int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        std::lock_guard lock(mutex_);
        const std::uint64_t id = nextId_++;
        auto connection =
            std::make_shared<Connection>(fd, id, Millis(read_timeout_sec_, read_timeout_usec_),
                                         Millis(write_timeout_sec_, write_timeout_usec_));
        epoll_event idle{kIdleEvents, {.u64 = id}};
        if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &idle) != 0) {
            continue;  // the connection closes with its last owner
        }
        connections_.emplace(id, std::move(connection));
        ++load_.accepted;
        load_.open = connections_.size();
        load_.peakOpen = std::max(load_.peakOpen.load(), connections_.size());
    }
}

void KeepAliveServer::Dispatch(std::uint64_t id) {
    std::shared_ptr<Connection> connection;
    {
        std::lock_guard lock(mutex_);
        const auto found = connections_.find(id);
        if (found == connections_.end()) {
            return;
        }
        connection = found->second;
        connection->busy = true;
    }
    pool_.enqueue([this, connection] { Serve(connection); });
}

void KeepAliveServer::Serve(const std::shared_ptr<Connection>& connection) {
    bool keep = true;
    do {
        const bool last = ++connection->served >= limits_.requestsPerConnection || stopping_;
        bool closedByClient = false;
        keep = process_request(connection->stream, last, closedByClient, nullptr) &&
               !closedByClient && !last;
        connection->stream.Trickle(0, 0);
    } while (keep && connection->stream.HasBuffered());

    std::lock_guard lock(mutex_);
    if (!keep || stopping_) {
        Forget(connection->id);
        return;
    }
    connection->busy = false;
    connection->idleSince = Steady::now();
    epoll_event idle{kIdleEvents, {.u64 = connection->id}};
    if (::epoll_ctl(epoll_, EPOLL_CTL_MOD, connection->fd, &idle) != 0) {
        Forget(connection->id);
    }
}

bool KeepAliveServer::Trickle(int localPort, int remotePort, std::size_t bytes,
                              std::chrono::milliseconds interval) {
    std::lock_guard lock(mutex_);
    for (const auto& [id, connection] : connections_) {
        // Only the worker answering on the connection, the caller, writes to its stream.
        if (connection->busy && connection->stream.Connects(localPort, remotePort)) {
            connection->stream.Trickle(bytes, static_cast<int>(interval.count()));
            return true;
        }
    }
    return false;
}

void KeepAliveServer::EndIdle(Steady::time_point now) {
    for (auto at = connections_.begin(); at != connections_.end();) {
        const Connection& connection = *at->second;
        if (!connection.busy && now - connection.idleSince >= limits_.idle) {
            at = connections_.erase(at);
        } else {
            ++at;
        }
    }
    load_.open = connections_.size();
}

void KeepAliveServer::Forget(std::uint64_t id) {
    connections_.erase(id);
    load_.open = connections_.size();
}

}  // namespace marvolt::sim
