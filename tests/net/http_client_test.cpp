// The HTTP client over a kept-alive connection: it reuses its connection from request to
// request, a server that ends a kept connection, before or after reading the next request,
// costs a new connection, not a failed request, and each address is read as libcurl reads it
// whether or not the request before asked for the same.
#include "net/http_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/loopback_listener.h"

namespace marvolt {
namespace {

using namespace std::chrono_literals;

// What the server does with the request of its turn.
enum class Turn {
    Answer,           // answers and keeps the connection
    AnswerAndClose,   // answers and ends the connection, without telling the client
    CloseUnanswered,  // reads the request and ends the connection without a word
    Silent,           // reads the request and never answers
};

// A loopback server that serves one connection at a time, taking each request's turn in order.
class ScriptedServer {
  public:
    explicit ScriptedServer(std::vector<Turn> turns)
        : turns_(std::move(turns)),
          host_("127.0.0.1:" + std::to_string(listener_.Port())),
          url_("http://" + host_ + "/page") {
        thread_ = std::thread([this] { Run(); });
    }
    ~ScriptedServer() {
        stop_ = true;
        thread_.join();
    }
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    const std::string& Url() const { return url_; }
    const std::string& Host() const { return host_; }
    int Connections() const { return connections_; }
    int Requests() const { return requests_; }
    // "GET /path HTTP/1.1" of each request, in order.
    std::vector<std::string> RequestLines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

  private:
    // Waits for the socket to become readable, until the server stops.
    bool Readable(int fd) const {
        pollfd entry{fd, POLLIN, 0};
        while (!stop_) {
            if (::poll(&entry, 1, 20) == 1) {
                return true;
            }
        }
        return false;
    }

    void Run() {
        std::size_t turn = 0;
        while (Readable(listener_.Descriptor())) {
            const int connection = ::accept(listener_.Descriptor(), nullptr, nullptr);
            ++connections_;
            bool open = true;
            while (open && Readable(connection)) {
                const std::string head = test::ReadRequestHead(connection);
                if (head.find("\r\n\r\n") == std::string::npos) {
                    break;  // the client ended the connection
                }
                {
                    std::lock_guard lock(mutex_);
                    lines_.push_back(head.substr(0, head.find("\r\n")));
                }
                ++requests_;
                const Turn what = turn < turns_.size() ? turns_[turn++] : Turn::Answer;
                if (what == Turn::Answer || what == Turn::AnswerAndClose) {
                    const std::string body = "answer " + std::to_string(requests_);
                    const std::string answer =
                        "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                        "\r\n\r\n" + body;
                    ::send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
                }
                if (what == Turn::Silent) {
                    Readable(connection);  // until the client gives up, or the server stops
                }
                open = what == Turn::Answer;
            }
            ::close(connection);
        }
    }

    const std::vector<Turn> turns_;
    const test::LoopbackListener listener_;
    const std::string host_;
    const std::string url_;
    std::thread thread_;
    std::atomic<bool> stop_ = false;
    std::atomic<int> connections_ = 0;
    std::atomic<int> requests_ = 0;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

HttpOptions Options() {
    HttpOptions options;
    options.userAgent = "test";
    options.readTimeoutMs = 1000;
    return options;
}

TEST(HttpClientTest, RequestsShareAConnectionUntilTheServerEndsIt) {
    const struct {
        const char* name;
        std::vector<Turn> turns;
        int gets;
        int requests;  // that reached the server
        int connections;
    } cases[] = {
        {"kept", {Turn::Answer, Turn::Answer, Turn::Answer}, 3, 3, 1},
        // The client finds the connection ended before it sends the next request.
        {"ended while idle", {Turn::AnswerAndClose, Turn::Answer, Turn::Answer}, 3, 3, 2},
        // The server ends it just as the client sends the request: libcurl sends it again on
        // a new connection, and the caller sees only the answer.
        {"ended on the next request", {Turn::Answer, Turn::CloseUnanswered, Turn::Answer}, 2, 3, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(c.turns);
        HttpClient client(Options());
        for (int i = 0; i < c.gets; ++i) {
            EXPECT_NO_THROW(EXPECT_EQ(client.Get(server.Url()).substr(0, 7), "answer "));
        }
        EXPECT_EQ(server.Requests(), c.requests);
        EXPECT_EQ(server.Connections(), c.connections);
    }
}

// The read time-out counts from each request on a reused connection too: a quick answer
// before must not lend the next request's silence a second of grace.
TEST(HttpClientTest, TheReadTimeOutOfAReusedConnectionStartsAfresh) {
    ScriptedServer server({Turn::Answer, Turn::Silent});
    HttpClient client(Options());
    EXPECT_NO_THROW(client.Get(server.Url()));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(client.Get(server.Url()), HttpError);
    // About 1.2 s with the check's own granularity; 2.2 s when the old speed carried over.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1900ms);
    EXPECT_EQ(server.Connections(), 1);
}

// The client parses an address once for as long as it is asked for again; a different one,
// even one without a scheme, or one libcurl rejects, is read afresh.
TEST(HttpClientTest, EachAddressIsReadAsLibcurlReadsIt) {
    ScriptedServer server({});
    HttpClient client(Options());
    const std::string search = "http://" + server.Host() + "/search?q=a+b&page=1";
    EXPECT_NO_THROW(client.Get(search));
    EXPECT_NO_THROW(client.Get(search));
    EXPECT_NO_THROW(client.Get(server.Host() + "/detail?id=7"));  // "http://" is guessed
    try {
        client.Get("http://[::1/broken");
        ADD_FAILURE() << "expected an address libcurl rejects";
    } catch (const HttpError& error) {
        EXPECT_THAT(error.Reason(), ::testing::HasSubstr("URL"));
        EXPECT_EQ(error.Status(), 0);
    }
    EXPECT_NO_THROW(client.Get(search));
    EXPECT_EQ(server.RequestLines(),
              (std::vector<std::string>{
                  "GET /search?q=a+b&page=1 HTTP/1.1", "GET /search?q=a+b&page=1 HTTP/1.1",
                  "GET /detail?id=7 HTTP/1.1", "GET /search?q=a+b&page=1 HTTP/1.1"}));
    EXPECT_EQ(server.Connections(), 1);
}

}  // namespace
}  // namespace marvolt
