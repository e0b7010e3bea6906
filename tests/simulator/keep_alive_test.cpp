// The stand-in keeps a client's connection for its next requests, as scanners rely on between
// passes, ends a connection that idles too long, and stops at once whatever its connections do.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/wait_until.h"
#include "test_site.h"

namespace marvolt::sim {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

// A plain client connection that reads answers by their Content-Length.
class RawConnection {
  public:
    explicit RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ =
            ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection() { ::close(fd_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Send(const std::string& text) {
        return connected_ && ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) ==
                                 static_cast<ssize_t>(text.size());
    }

    // The next whole answer, head and body; nothing when the connection ends before it.
    std::optional<std::string> Answer() {
        std::size_t headEnd = std::string::npos;
        while ((headEnd = pending_.find("\r\n\r\n")) == std::string::npos) {
            if (!Receive()) {
                return std::nullopt;
            }
        }
        const std::string head = pending_.substr(0, headEnd + 4);
        const auto length = head.find("Content-Length: ");
        const std::size_t bodyBytes =
            length == std::string::npos ? 0 : std::stoul(head.substr(length + 16));
        while (pending_.size() < head.size() + bodyBytes) {
            if (!Receive()) {
                return std::nullopt;
            }
        }
        std::string answer = pending_.substr(0, head.size() + bodyBytes);
        pending_.erase(0, answer.size());
        return answer;
    }

    // Waits until some of the next answer has come; false when nothing came or the connection
    // ended first.
    bool AnswerBegins() { return !pending_.empty() || Receive(); }

    // True when the server ends the connection within `wait`.
    bool EndsWithin(std::chrono::milliseconds wait) {
        pollfd entry{fd_, POLLIN, 0};
        char byte = 0;
        return ::poll(&entry, 1, static_cast<int>(wait.count())) == 1 &&
               ::recv(fd_, &byte, 1, 0) <= 0;
    }

  private:
    bool Receive() {
        pollfd entry{fd_, POLLIN, 0};
        char buffer[16384];
        if (::poll(&entry, 1, 5000) != 1) {
            return false;
        }
        const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
        if (got <= 0) {
            return false;
        }
        pending_.append(buffer, static_cast<std::size_t>(got));
        return true;
    }

    int fd_;
    bool connected_ = false;
    std::string pending_;
};

std::string Request(const std::string& path, const std::string& extra = "") {
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n";
}

constexpr char kSearch[] = "/auto/search.html?scopeId=C&daysAfterCreation=1";

TEST(KeepAliveTest, AConnectionServesRequestsInTurnUntilTheClientAsksToClose) {
    test::TestSite site;
    RawConnection client(site.simulator->Port());
    // One after the other, then two in one write, as a pipelining client sends them.
    ASSERT_TRUE(client.Send(Request(kSearch)));
    const auto first = client.Answer();
    ASSERT_TRUE(first);
    EXPECT_THAT(*first, HasSubstr("HTTP/1.1 200 OK"));
    EXPECT_THAT(*first, HasSubstr("Keep-Alive: timeout=30, max=1000"));
    EXPECT_THAT(*first, Not(HasSubstr("Connection: close")));
    ASSERT_TRUE(client.Send(Request(kSearch) + Request("/no/such/page")));
    const auto second = client.Answer();
    const auto third = client.Answer();
    ASSERT_TRUE(second && third);
    EXPECT_THAT(*second, HasSubstr("HTTP/1.1 200 OK"));
    EXPECT_THAT(*third, HasSubstr("HTTP/1.1 404 Not Found"));

    // Still open after the pipelined answers: the last request goes over the same connection.
    ASSERT_TRUE(client.Send(Request(kSearch, "Connection: close\r\n")));
    const auto last = client.Answer();
    ASSERT_TRUE(last) << "the connection ended after its answers";
    EXPECT_THAT(*last, HasSubstr("Connection: close"));
    EXPECT_TRUE(client.EndsWithin(10s));

    const SimulatorStats stats = site.simulator->Stats();
    EXPECT_EQ(stats.requests[static_cast<std::size_t>(RequestKind::Search)], 3u);
    EXPECT_EQ(stats.acceptedConnections, 1u);
    EXPECT_EQ(stats.peakConnections, 1u);
}

TEST(KeepAliveTest, AConnectionIdleForTooLongIsEnded) {
    SimulatorOptions options = test::TestSite::Quiet();
    options.keepAliveIdle = 200ms;
    test::TestSite site(options);
    RawConnection silent(site.simulator->Port());
    RawConnection served(site.simulator->Port());
    ASSERT_TRUE(served.Send(Request(kSearch)));
    ASSERT_TRUE(served.Answer());
    // The server looks for idle connections once a second.
    EXPECT_TRUE(silent.EndsWithin(10s)) << "a connection that never asked anything";
    EXPECT_TRUE(served.EndsWithin(10s)) << "a connection idle since its answer";
    // The client sees the end before the server has finished counting it.
    EXPECT_TRUE(marvolt::test::WaitUntil([&] { return site.simulator->Stats().connections == 0; }))
        << site.simulator->Stats().connections << " still counted";
}

TEST(KeepAliveTest, StopEndsIdleConnectionsAndAnswersInProgressAtOnce) {
    SimulatorOptions options = test::TestSite::Quiet();
    options.trickleInterval = 10s;
    test::TestSite site(options);
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 50; ++i) {
        idle.push_back(std::make_unique<RawConnection>(site.simulator->Port()));
        ASSERT_TRUE(idle.back()->Send(Request(kSearch)));
        ASSERT_TRUE(idle.back()->Answer());
    }
    site.simulator->SetFault(RequestKind::Search, Fault::Trickle, {0.0, 1});
    RawConnection trickled(site.simulator->Port());
    ASSERT_TRUE(trickled.Send(Request(kSearch)));
    ASSERT_TRUE(trickled.AnswerBegins()) << "the answer's first piece is out, the next waits";

    const auto started = std::chrono::steady_clock::now();
    site.simulator->Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 500ms);
    EXPECT_FALSE(trickled.Answer()) << "the trickling answer ends unfinished";
    for (const auto& connection : idle) {
        EXPECT_TRUE(connection->EndsWithin(10s));
    }
}

}  // namespace
}  // namespace marvolt::sim
