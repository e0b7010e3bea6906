// The gateway's HTTP clients against loopback peers: one that never answers, one that is gone,
// and one that records the requests it gets and hands out a cookie.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "channels/sms_gateway.h"
#include "net/http_client.h"
#include "support/loopback_listener.h"

namespace marvolt {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// "http://127.0.0.1:PORT" of a loopback listener.
QString BaseUrl(const test::LoopbackListener& listener) {
    return QStringLiteral("http://127.0.0.1:") + QString::number(listener.Port());
}

// A whole answer that closes its connection.
std::string Answer(std::string_view status, std::string_view body) {
    return "HTTP/1.1 " + std::string(status) +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
           std::string(body);
}

// Answers its requests in turn with the given answers, and keeps the request heads it read.
// By default: `count` requests, each answered with a balance line and a session cookie.
class RecordingServer : public test::LoopbackListener {
  public:
    explicit RecordingServer(int count)
        : RecordingServer(std::vector<std::string>(
              static_cast<std::size_t>(count),
              "HTTP/1.1 200 OK\r\nContent-Length: 10\r\nConnection: close\r\n"
              "Set-Cookie: session=abc123; Path=/\r\n\r\ndemo;5;0\r\n")) {}

    explicit RecordingServer(std::vector<std::string> answers) {
        thread_ = std::thread([this, answers = std::move(answers)] {
            for (const std::string& answer : answers) {
                const int connection = ::accept(Descriptor(), nullptr, nullptr);
                if (connection < 0) {
                    return;
                }
                const std::string head = test::ReadRequestHead(connection);
                {
                    std::lock_guard lock(mutex_);
                    heads_.push_back(head);
                }
                ::send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
                ::close(connection);
            }
        });
    }
    ~RecordingServer() {
        ::shutdown(Descriptor(), SHUT_RDWR);
        thread_.join();
    }

    std::vector<std::string> Heads() {
        std::lock_guard lock(mutex_);
        return heads_;
    }

  private:
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> heads_;
};

SmsGateway GatewayAt(const test::LoopbackListener& listener) {
    return {BaseUrl(listener), QStringLiteral("demo"), QStringLiteral("demo")};
}

// Both requests run while the user or a scanner waits: a gateway that never answers must end
// in an error, not a hang. CTest's time-out would catch a hang.
TEST(SmsHttpClientTest, AGatewayThatNeverAnswersTimesOut) {
    test::LoopbackListener listener;
    HttpOptions options = SmsClientOptions();
    options.totalTimeoutMs = 300;
    HttpClient client(options);
    try {
        SendSms(GatewayAt(listener), QStringLiteral("+48123456789"), QStringLiteral("x"), client);
        FAIL() << "expected a time-out";
    } catch (const HttpError& error) {
        EXPECT_THAT(error.what(), HasSubstr("The SMS gateway cannot be reached"));
        EXPECT_THAT(error.what(), HasSubstr("timed out"));
        EXPECT_THAT(error.what(), Not(HasSubstr("password=")));
        EXPECT_EQ(error.Status(), 0);
    }
    EXPECT_THROW(QuerySmsBalance(GatewayAt(listener), client), HttpError);
}

TEST(SmsHttpClientTest, ARefusedConnectionIsAnError) {
    test::LoopbackListener listener;
    const SmsGateway gateway = GatewayAt(listener);
    listener.Close();
    HttpClient client(SmsClientOptions());
    EXPECT_THROW(QuerySmsBalance(gateway, client), HttpError);
}

TEST(SmsHttpClientTest, TheDialogsClientKeepsCookiesAndAcceptsHtml) {
    RecordingServer server(2);
    HttpClient dialog(SmsDialogClientOptions());
    const SmsGateway gateway = GatewayAt(server);
    EXPECT_EQ(QuerySmsBalance(gateway, dialog), QStringLiteral("5"));
    EXPECT_EQ(QuerySmsBalance(gateway, dialog), QStringLiteral("5"));
    const auto heads = server.Heads();
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_THAT(heads[0], HasSubstr("\r\nAccept: text/html, */*\r\n"));
    EXPECT_THAT(heads[0], Not(HasSubstr("Cookie:")));
    EXPECT_THAT(heads[1], HasSubstr("\r\nCookie: session=abc123\r\n"));
}

TEST(SmsHttpClientTest, TheNotificationClientSendsNoCookieBack) {
    RecordingServer server(2);
    HttpClient client(SmsClientOptions());
    const SmsGateway gateway = GatewayAt(server);
    EXPECT_EQ(QuerySmsBalance(gateway, client), QStringLiteral("5"));
    EXPECT_EQ(QuerySmsBalance(gateway, client), QStringLiteral("5"));
    const auto heads = server.Heads();
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_THAT(heads[1], Not(HasSubstr("Cookie:")));
    EXPECT_THAT(heads[1], HasSubstr("\r\nAccept: */*\r\n"));
}

// A client sets its options once and each request only its address: nothing of one request
// (the address a redirect led to, an error status, an answer over the size limit) may carry
// over to the next, and every request still goes out with the client's options.
TEST(SmsHttpClientTest, EachRequestOfAClientStandsOnItsOwn) {
    RecordingServer server({
        "HTTP/1.1 302 Found\r\nLocation: /moved\r\nContent-Length: 0\r\n"
        "Connection: close\r\n\r\n",
        Answer("200 OK", "moved"),
        Answer("404 Not Found", "gone"),
        Answer("200 OK", std::string(64, 'x')),
        Answer("200 OK", "last"),
    });
    HttpOptions options = SmsClientOptions();
    options.followRedirects = true;
    options.maxBodyBytes = 32;
    HttpClient client(options);
    const std::string base = BaseUrl(server).toStdString();

    EXPECT_EQ(client.Get(base + "/first"), "moved");
    try {
        client.Get(base + "/missing");
        FAIL() << "expected an error status";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.Status(), 404);
    }
    try {
        client.Get(base + "/large");
        FAIL() << "expected the size limit";
    } catch (const HttpError& error) {
        EXPECT_THAT(error.Reason(), HasSubstr("larger than 32 bytes"));
        EXPECT_EQ(error.Status(), 0);
    }
    EXPECT_EQ(client.Get(base + "/last"), "last");

    const auto heads = server.Heads();
    const std::vector<std::string> paths = {"/first", "/moved", "/missing", "/large", "/last"};
    ASSERT_EQ(heads.size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        EXPECT_THAT(heads[i], StartsWith("GET " + paths[i] + " HTTP/1.1\r\n"));
        EXPECT_THAT(heads[i], HasSubstr("\r\nUser-Agent: Marvolt Scanner\r\n"));
    }
}

// The read time-out counts from each request: a quick answer before must not lend the next
// request's silence a second of grace (libcurl keeps the last transfer's speed unless reset).
TEST(SmsHttpClientTest, TheReadTimeOutStartsAfreshWithEachRequest) {
    RecordingServer quick(1);
    test::LoopbackListener silent;
    HttpOptions options = SmsClientOptions();
    options.readTimeoutMs = 1000;
    options.totalTimeoutMs = 0;
    HttpClient client(options);
    EXPECT_NO_THROW(client.Get(BaseUrl(quick).toStdString() + "/"));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(client.Get(BaseUrl(silent).toStdString() + "/"), HttpError);
    // About 1.2 s with the check's own granularity; 2.2 s when the old speed carried over.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1900));
}

}  // namespace
}  // namespace marvolt
