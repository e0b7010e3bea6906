// The e-mail sender against a real SMTP server on loopback.
#include "channels/send_mail.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <cerrno>

#include "channels/test_mail.h"
#include "support/qt_print.h"
#include "support/smtp_test_server.h"

namespace marvolt {
namespace {

using test::SmtpTestServer;
using test::TlsOptions;
using ::testing::HasSubstr;

// Tests SendMail against SmtpTestServer, a loopback SMTP server started per test with command-line
// style options. The server records what it sees as JSON events: commands with their verb, auth
// attempts, disconnects and a final message event holding the parsed headers, body and raw text.
// Each test starts a server, checks it came up, builds settings through the MailCase builder and
// MakeMail, sends, and then reads events up to the message or the disconnect. PendingEvents is
// used to prove that no message arrived. Server refusals must surface as SmtpReplyError carrying
// the reply code and text, while connection, TLS and settings problems surface as a plain
// MailError. SendAndReport and SendTestMail both treat a failure whose reply code is 250 as sent.
const QString kHost = QStringLiteral("127.0.0.1");
const QString kTo = QStringLiteral("anna@example.com");
const QString kFrom = QStringLiteral("scanner@example.org");

// A missing or non-string key yields an empty QString, so absent fields compare as empty.
QString Text(const QJsonObject& event, const char* key) {
    return event.value(QLatin1String(key)).toString();
}

// A value that is not an array yields an empty list.
QStringList Strings(const QJsonValue& value) {
    QStringList strings;
    for (const QJsonValue& item : value.toArray()) {
        strings << item.toString();
    }
    return strings;
}

// Keeps the events' original order, so back() and index access still follow the server's sequence.
std::vector<QJsonObject> OfKind(const std::vector<QJsonObject>& events, const char* kind) {
    std::vector<QJsonObject> found;
    for (const QJsonObject& event : events) {
        if (Text(event, "event") == QLatin1String(kind)) {
            found.push_back(event);
        }
    }
    return found;
}

// The defaults describe a plain mail with no login to a single recipient. An empty login means no
// AUTH is sent, as the first test checks. Each setter returns *this, so cases chain in one
// expression.
struct MailCase {
    QString login;
    QString password;
    bool useSsl = false;
    QString body = QStringLiteral("A car was found.");
    QString recipient = kTo;
    QString subject = QStringLiteral("New car found");
    QString caFile;

    MailCase& Login(const QString& name, const QString& secret) {
        login = name;
        password = secret;
        return *this;
    }
    MailCase& Ssl(bool on, const QString& ca = QString()) {
        useSsl = on;
        caFile = ca;
        return *this;
    }
    MailCase& Body(const QString& text) {
        body = text;
        return *this;
    }
    MailCase& To(const QString& text) {
        recipient = text;
        return *this;
    }
    MailCase& Subject(const QString& text) {
        subject = text;
        return *this;
    }
};

// Sets only the fields every test needs; login, password, SSL and CA file keep MailSettings'
// defaults.
MailSettings Settings(int port, const QString& recipient) {
    MailSettings settings;
    settings.server = kHost;
    settings.port = port;
    settings.recipient = recipient;
    settings.senderEmail = kFrom;
    return settings;
}

// Copies the case into the settings; the sender's display name is the same for every test.
SendMail MakeMail(const SmtpTestServer& server, const MailCase& c) {
    MailSettings settings = Settings(server.Port(), c.recipient);
    settings.login = c.login;
    settings.password = c.password;
    settings.useSsl = c.useSsl;
    settings.caFile = c.caFile;
    return SendMail(settings, c.body, QStringLiteral("Marvolt Scanner"), c.subject);
}

// Lists command verbs in the order the server received them, so tests can check which steps
// happened.
QStringList Verbs(const std::vector<QJsonObject>& events) {
    QStringList verbs;
    for (const QJsonObject& command : OfKind(events, "command")) {
        verbs << Text(command, "verb");
    }
    return verbs;
}

// Naming the test certificate as the CA lets the client accept the server's self-signed
// certificate. Without it, the certificate test below expects refusal.
QString CaFile() {
    return test::TestCertificate::Get().CertFile();
}

// The server offers AUTH, yet an empty login must skip it, and the message must still be accepted.
TEST(SendMailTest, PlainWithoutLoginSendsNoAuthAndDeliversAWellFormedMessage) {
    SmtpTestServer server({QStringLiteral("--auth"), QStringLiteral("john:secret")});
    ASSERT_SERVER_UP(server);
    SendMail mail = MakeMail(server, MailCase());
    ASSERT_NO_THROW(mail.Send());

    const auto events = server.EventsUntilMessage();
    ASSERT_FALSE(events.empty());
    EXPECT_TRUE(OfKind(events, "auth").empty()) << "an empty login must not authenticate";
    // EventsUntilMessage stops at the message event, so the last event is the delivered message.
    const QJsonObject message = events.back();
    EXPECT_FALSE(message.value(QStringLiteral("tls")).toBool());
    EXPECT_TRUE(message.value(QStringLiteral("login")).isNull());
    EXPECT_EQ(Text(message, "mail_from"), kFrom);
    EXPECT_EQ(Strings(message.value(QStringLiteral("rcpt_tos"))), QStringList{kTo});
    EXPECT_EQ(Text(message, "subject"), QStringLiteral("New car found"));
    const QJsonObject from = message.value(QStringLiteral("from")).toArray().at(0).toObject();
    EXPECT_EQ(Text(from, "name"), QStringLiteral("Marvolt Scanner"));
    EXPECT_EQ(Text(from, "address"), kFrom);
    EXPECT_EQ(Text(message, "content_type"), QStringLiteral("text/plain"));
    EXPECT_EQ(Text(message, "charset"), QStringLiteral("utf-8"));
    EXPECT_EQ(Text(message, "mime_version"), QStringLiteral("1.0"));
    EXPECT_FALSE(Text(message, "date").isEmpty());
    // The message id ends in the sender's domain.
    EXPECT_THAT(Text(message, "message_id").toStdString(),
                ::testing::MatchesRegex("<.+@example\\.org>"));
    // The body arrives with a trailing line break added after the text.
    EXPECT_EQ(Text(message, "body"), QStringLiteral("A car was found.\n"));
    EXPECT_TRUE(message.value(QStringLiteral("defects")).toArray().isEmpty())
        << QJsonDocument(message.value(QStringLiteral("defects")).toArray()).toJson().toStdString();
}

// Exactly one auth attempt is made, and it uses the LOGIN mechanism.
TEST(SendMailTest, LoginAuthenticatesWithAuthLogin) {
    SmtpTestServer server({QStringLiteral("--auth"), QStringLiteral("john:secret")});
    ASSERT_SERVER_UP(server);
    SendMail mail =
        MakeMail(server, MailCase().Login(QStringLiteral("john"), QStringLiteral("secret")));
    ASSERT_NO_THROW(mail.Send());

    const auto events = server.EventsUntilMessage();
    const auto attempts = OfKind(events, "auth");
    ASSERT_EQ(attempts.size(), 1u);
    EXPECT_EQ(Text(attempts[0], "mechanism"), QStringLiteral("LOGIN"));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(Text(events.back(), "login"), QStringLiteral("john"));
}

// A wrong password draws reply 535. The error carries the code, the reply text, and the code again
// in what().
TEST(SendMailTest, RefusedLoginCarriesTheReplyCodeAndText) {
    SmtpTestServer server({QStringLiteral("--auth"), QStringLiteral("john:secret")});
    ASSERT_SERVER_UP(server);
    SendMail mail =
        MakeMail(server, MailCase().Login(QStringLiteral("john"), QStringLiteral("wrong")));
    try {
        mail.Send();
        FAIL() << "a refused login must fail";
    } catch (const SmtpReplyError& error) {
        EXPECT_EQ(error.ReplyCode(), 535);
        EXPECT_THAT(error.ReplyText(), HasSubstr("Authentication credentials invalid"));
        EXPECT_THAT(error.what(), HasSubstr("535"));
    }
    // No message event may follow a refused login.
    EXPECT_TRUE(OfKind(server.PendingEvents(), "message").empty());
}

// Without LOGIN among the offered mechanisms the login cannot be used; that is a failure the
// user must see, not a server reply (and certainly not one that could count as sent).
TEST(SendMailTest, ALoginTheServerCannotTakeFailsPlainly) {
    // The server requires a login but leaves LOGIN out of the offered mechanisms.
    SmtpTestServer server({QStringLiteral("--auth"), QStringLiteral("john:secret"),
                           QStringLiteral("--exclude-auth"), QStringLiteral("LOGIN")});
    ASSERT_SERVER_UP(server);
    SendMail mail =
        MakeMail(server, MailCase().Login(QStringLiteral("john"), QStringLiteral("secret")));
    // SendAndReport returns a failure here; the same SendMail object is then sent again to inspect
    // the exception type.
    EXPECT_NE(SendAndReport(mail), std::nullopt);
    try {
        mail.Send();
        FAIL() << "a login the server cannot take must fail";
    } catch (const SmtpReplyError& error) {
        FAIL() << "no reply refused anything: " << error.what();
    } catch (const MailError& error) {
        EXPECT_THAT(error.what(), HasSubstr("does not offer AUTH LOGIN"));
    }
    EXPECT_TRUE(OfKind(server.PendingEvents(), "message").empty());
}

// With SSL off the connection stays plain even where STARTTLS is offered.
TEST(SendMailTest, StartTlsIsUsedExactlyWhenAskedFor) {
    // Each pass uses a fresh server, and both passes pass the CA file, so only the SSL flag
    // differs.
    for (const bool useSsl : {true, false}) {
        SCOPED_TRACE(useSsl ? "SSL on" : "SSL off");
        SmtpTestServer server(TlsOptions() << QStringLiteral("--starttls"));
        ASSERT_SERVER_UP(server);
        SendMail mail = MakeMail(server, MailCase().Ssl(useSsl, CaFile()));
        ASSERT_NO_THROW(mail.Send());
        const auto events = server.EventsUntilMessage();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().value(QStringLiteral("tls")).toBool(), useSsl);
        EXPECT_EQ(Verbs(events).contains(QStringLiteral("STARTTLS")), useSsl);
    }
}

// SSL on means TLS or nothing: where STARTTLS is not offered or not granted, neither the login
// nor the message goes out, and the failure never counts as sent, whatever the refusal's code.
TEST(SendMailTest, WithSslOnNothingGoesOutWithoutStartTls) {
    struct Case {
        const char* name;
        QStringList options;
        const char* expected;
    };
    const QString reply = QStringLiteral("--starttls-reply");
    // A 250 answer to STARTTLS still counts as a refusal, and its text is quoted in the error.
    const Case cases[] = {
        {"not offered", {}, "does not offer STARTTLS; the message was not sent"},
        {"refused",
         {QStringLiteral("--starttls"), reply, QStringLiteral("454 4.7.0 TLS not available")},
         "refused STARTTLS (454 4.7.0 TLS not available); the message was not sent"},
        {"answered with 250",
         {QStringLiteral("--starttls"), reply, QStringLiteral("250 2.0.0 As you like")},
         "refused STARTTLS (250 2.0.0 As you like); the message was not sent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's options come after the TLS options; the server also requires a login, so AUTH
        // would follow if the client did not stop.
        SmtpTestServer server(TlsOptions() << c.options << QStringLiteral("--auth")
                                           << QStringLiteral("john:secret"));
        ASSERT_SERVER_UP(server);
        SendMail mail = MakeMail(
            server,
            MailCase().Login(QStringLiteral("john"), QStringLiteral("secret")).Ssl(true, CaFile()));
        try {
            mail.Send();
            ADD_FAILURE() << "a mail without TLS must not be sent";
        } catch (const SmtpReplyError& error) {
            ADD_FAILURE() << "no reply refused the message: " << error.what();
        } catch (const MailError& error) {
            EXPECT_THAT(error.what(), HasSubstr(c.expected));
            EXPECT_THAT(error.what(), HasSubstr("127.0.0.1"));
        }
        // Waiting for the disconnect event shows the client hung up after EHLO instead of carrying
        // on in plain text.
        const auto events = server.EventsUntil(QStringLiteral("disconnect"));
        ASSERT_FALSE(events.empty()) << "the client must have hung up";
        const QStringList verbs = Verbs(events);
        EXPECT_TRUE(verbs.contains(QStringLiteral("EHLO")));
        for (const char* verb : {"AUTH", "MAIL", "RCPT", "DATA"}) {
            EXPECT_FALSE(verbs.contains(QLatin1String(verb))) << verb;
        }
        EXPECT_TRUE(OfKind(events, "auth").empty());
        EXPECT_TRUE(OfKind(events, "message").empty());
        // Unlike DATA answered with 250, a refused STARTTLS is reported as a failure even when its
        // code is 250.
        EXPECT_NE(SendAndReport(mail), std::nullopt);
    }
}

// Every AUTH command must be flagged as received inside TLS, so the password never crosses the
// plain connection.
TEST(SendMailTest, StartTlsWithLoginAuthenticatesInsideTls) {
    SmtpTestServer server(TlsOptions() << QStringLiteral("--starttls") << QStringLiteral("--auth")
                                       << QStringLiteral("john:secret"));
    ASSERT_SERVER_UP(server);
    SendMail mail = MakeMail(
        server,
        MailCase().Login(QStringLiteral("john"), QStringLiteral("secret")).Ssl(true, CaFile()));
    ASSERT_NO_THROW(mail.Send());
    const auto events = server.EventsUntilMessage();
    ASSERT_FALSE(events.empty());
    EXPECT_TRUE(events.back().value(QStringLiteral("tls")).toBool());
    EXPECT_EQ(Text(events.back(), "login"), QStringLiteral("john"));
    for (const QJsonObject& command : OfKind(events, "command")) {
        if (Text(command, "verb") == QLatin1String("AUTH")) {
            EXPECT_TRUE(command.value(QStringLiteral("tls")).toBool())
                << "the password went out plain";
        }
    }
    EXPECT_TRUE(Verbs(events).contains(QStringLiteral("AUTH")));
}

// Without a CA file, the server's self-signed certificate fails verification, and the error names
// the certificate.
TEST(SendMailTest, AnUntrustedCertificateIsRefusedByDefault) {
    SmtpTestServer server(TlsOptions() << QStringLiteral("--starttls"));
    ASSERT_SERVER_UP(server);
    SendMail mail = MakeMail(server, MailCase().Ssl(true));  // no CA file: the system's authorities
    try {
        mail.Send();
        FAIL() << "a self-signed certificate must not be trusted without being named";
    } catch (const SmtpReplyError& error) {
        FAIL() << "a certificate failure is no server reply: " << error.what();
    } catch (const MailError& error) {
        EXPECT_THAT(error.what(), HasSubstr("certificate"));
    }
    EXPECT_TRUE(OfKind(server.PendingEvents(), "message").empty());
}

// Port 465 is privileged, so this runs where the tests may bind it (as root, in CI's container).
// Both cases share one test so two runs in parallel never compete for the port.
TEST(SendMailTest, Port465IsImplicitTlsWithSslAndPlainWithout) {
    {
        SmtpTestServer server(TlsOptions() << QStringLiteral("--implicit-tls")
                                           << QStringLiteral("--port") << QStringLiteral("465"));
        // Skipping inside the block returns from the whole test, so the plain-port half is skipped
        // too.
        if (server.BindErrno() == EACCES) {
            GTEST_SKIP() << "binding port 465 is not permitted here";
        }
        ASSERT_SERVER_UP(server);
        SendMail mail = MakeMail(server, MailCase().Ssl(true, CaFile()));
        ASSERT_NO_THROW(mail.Send());
        const auto events = server.EventsUntilMessage();
        ASSERT_FALSE(events.empty());
        EXPECT_TRUE(events.back().value(QStringLiteral("tls")).toBool());
    }
    {
        // The same port without TLS options and with SSL off gives a plain session, so port 465
        // implies implicit TLS only when SSL is on.
        SmtpTestServer server({QStringLiteral("--port"), QStringLiteral("465")});
        ASSERT_SERVER_UP(server);
        SendMail mail = MakeMail(server, MailCase().Ssl(false));
        ASSERT_NO_THROW(mail.Send());
        const auto events = server.EventsUntilMessage();
        ASSERT_FALSE(events.empty());
        EXPECT_FALSE(events.back().value(QStringLiteral("tls")).toBool());
    }
}

// The comma inside the quoted display name must not split the list. Only the two addresses go into
// RCPT, while the To header keeps both names.
TEST(SendMailTest, TwoRecipientsWithDisplayNamesBothReceiveTheMessage) {
    SmtpTestServer server({});
    ASSERT_SERVER_UP(server);
    SendMail mail = MakeMail(
        server,
        MailCase().To(QStringLiteral("Anna <anna@example.com>, \"Smith, Bob\" <bob@example.com>")));
    ASSERT_NO_THROW(mail.Send());

    const auto events = server.EventsUntilMessage();
    ASSERT_FALSE(events.empty());
    const QJsonObject message = events.back();
    EXPECT_EQ(Strings(message.value(QStringLiteral("rcpt_tos"))),
              (QStringList{QStringLiteral("anna@example.com"), QStringLiteral("bob@example.com")}));
    const QJsonArray to = message.value(QStringLiteral("to")).toArray();
    ASSERT_EQ(to.size(), 2);
    EXPECT_EQ(Text(to.at(0).toObject(), "name"), QStringLiteral("Anna"));
    EXPECT_EQ(Text(to.at(1).toObject(), "name"), QStringLiteral("Smith, Bob"));
    EXPECT_EQ(Text(to.at(1).toObject(), "address"), QStringLiteral("bob@example.com"));
}

TEST(SendMailTest, NonAsciiSubjectNamesAndBodyArriveIntact) {
    SmtpTestServer server({});
    ASSERT_SERVER_UP(server);
    // A long subject with accented letters, dashes, a euro sign and an emoji must be split into
    // several encoded words and still decode back to the same text.
    const QString subject = QStringLiteral(
        "Nowy samochód – Škoda Octavia, żółta, 12 500,00 € — długi temat, który trzeba złamać "
        "na kilka słów zakodowanych 🚗");
    // The body covers cases a 7-bit transfer must handle: a line holding only a dot, which
    // unescaped would end DATA, trailing blanks, '=' and a tab, a 300-character line, and 100
    // non-ASCII characters.
    const QString body = QStringLiteral(
                             "Zażółć gęślą jaźń.\n"
                             ".\n"
                             "Trailing blanks   \n"
                             "Equals = sign and tab\there\n"
                             "\n"
                             "A long line: ") +
                         QString(300, QLatin1Char('x')) + QStringLiteral(" ż") +
                         QString(100, QChar(0x017C)) + QStringLiteral("\nLast line");
    SendMail mail = MakeMail(
        server,
        MailCase().Body(body).To(QStringLiteral("Jörg Müller <jm@example.com>")).Subject(subject));
    ASSERT_NO_THROW(mail.Send());

    const auto events = server.EventsUntilMessage();
    ASSERT_FALSE(events.empty());
    const QJsonObject message = events.back();
    EXPECT_EQ(Text(message, "subject"), subject);
    EXPECT_EQ(Text(message, "body"), body + QLatin1Char('\n'));
    EXPECT_EQ(Text(message.value(QStringLiteral("to")).toArray().at(0).toObject(), "name"),
              QStringLiteral("Jörg Müller"));
    EXPECT_TRUE(message.value(QStringLiteral("defects")).toArray().isEmpty())
        << QJsonDocument(message.value(QStringLiteral("defects")).toArray()).toJson().toStdString();
    // On the wire the message is 7-bit with lines short enough for any relay.
    const QString raw = Text(message, "raw");
    // Every raw line must be at most 78 characters and pure ASCII.
    for (const QString& line : raw.split(QStringLiteral("\r\n"))) {
        EXPECT_LE(line.size(), 78) << line.toStdString();
        for (const QChar c : line) {
            ASSERT_LT(c.unicode(), 128) << line.toStdString();
        }
    }
}

// The expected "Hi  Bcc:" with two spaces shows that CR and LF each become a space, so no Bcc
// header is formed.
TEST(SendMailTest, LineBreaksInTheSubjectCannotAddHeaders) {
    SmtpTestServer server({});
    ASSERT_SERVER_UP(server);
    SendMail mail =
        MakeMail(server, MailCase().Subject(QStringLiteral("Hi\r\nBcc: eve@example.com")));
    ASSERT_NO_THROW(mail.Send());
    const auto events = server.EventsUntilMessage();
    ASSERT_FALSE(events.empty());
    EXPECT_FALSE(
        Strings(events.back().value(QStringLiteral("headers"))).contains(QStringLiteral("bcc")));
    EXPECT_EQ(Text(events.back(), "subject"), QStringLiteral("Hi  Bcc: eve@example.com"));
}

TEST(SendMailTest, ARefusedRecipientFailsWithTheReplyCodeAndText) {
    // The server rejects one recipient with 550. Even though the other recipient was accepted, the
    // whole send fails and no message is delivered.
    SmtpTestServer server({QStringLiteral("--refuse"), QStringLiteral("bad@example.com")});
    ASSERT_SERVER_UP(server);
    SendMail mail =
        MakeMail(server, MailCase().To(QStringLiteral("anna@example.com, bad@example.com")));
    try {
        mail.Send();
        FAIL() << "a refused recipient must fail";
    } catch (const SmtpReplyError& error) {
        EXPECT_EQ(error.ReplyCode(), 550);
        EXPECT_THAT(error.ReplyText(), HasSubstr("<bad@example.com>: Recipient address rejected"));
        EXPECT_THAT(error.what(), HasSubstr("550 5.1.1 <bad@example.com>"));
    }
    EXPECT_TRUE(OfKind(server.PendingEvents(), "message").empty());
}

// Bounded by the 3-second reply time-out; CTest's own time-out catches a hang.
TEST(SendMailTest, AServerThatNeverAnswersFailsAsAConnectionError) {
    // The silent server accepts the connection but never replies. The error must name the host and
    // mention a time-out.
    SmtpTestServer server({QStringLiteral("--silent")});
    ASSERT_SERVER_UP(server);
    SendMail mail = MakeMail(server, MailCase());
    try {
        mail.Send();
        FAIL() << "a silent server must fail";
    } catch (const SmtpReplyError& error) {
        FAIL() << "silence is no reply: " << error.what();
    } catch (const MailError& error) {
        EXPECT_THAT(error.what(), HasSubstr("127.0.0.1"));
        EXPECT_THAT(error.what(), ::testing::ContainsRegex("[Tt]ime"));
    }
}

TEST(SendMailTest, NoServerListeningFailsAsAConnectionError) {
    // The server is destroyed when the block ends, so the port it had is left with nothing
    // listening.
    int port = 0;
    {
        SmtpTestServer server({});  // a port that was free a moment ago
        ASSERT_SERVER_UP(server);
        port = server.Port();
    }
    // Send can be called on a const SendMail.
    const SendMail mail(Settings(port, kTo), QStringLiteral("x"), QStringLiteral("Marvolt Scanner"),
                        QStringLiteral("s"));
    // The inner try fails the test on an SmtpReplyError, while any other MailError still satisfies
    // EXPECT_THROW.
    EXPECT_THROW(
        {
            try {
                mail.Send();
            } catch (const SmtpReplyError&) {
                FAIL() << "a refused connection is no server reply";
            }
        },
        MailError);
}

// A refusal whose code is 250 counts as sent, for the notification and the test e-mail alike.
TEST(SendMailTest, AFailingReplyWithCode250CountsAsSent) {
    // The server answers DATA with a failing reply whose code is 250. Send throws an
    // SmtpReplyError with that code, yet SendAndReport returns nullopt, meaning sent.
    SmtpTestServer server({QStringLiteral("--data-reply-250")});
    ASSERT_SERVER_UP(server);
    SendMail mail = MakeMail(server, MailCase());
    try {
        mail.Send();
        FAIL() << "DATA answered with 250 must fail the exchange";
    } catch (const SmtpReplyError& error) {
        EXPECT_EQ(error.ReplyCode(), 250);
    }
    SendMail again = MakeMail(server, MailCase());
    EXPECT_EQ(SendAndReport(again), std::nullopt);

    const MailSettings settings = Settings(server.Port(), kTo);
    // Without a translation function, the outcome message is the untranslated "Message sent".
    const MailTestOutcome outcome = SendTestMail(settings, QStringLiteral("x"));
    EXPECT_TRUE(outcome.sent);
    EXPECT_EQ(outcome.message, QStringLiteral("Message sent"));
}

// This file's prefix differs from the template test's, marking texts translated for the test
// e-mail.
QString Tagged(const char* text) {
    return QStringLiteral("[pl]") + QString::fromUtf8(text);
}

// Only the three upper-case sample placeholders are filled in the body; the subject and outcome
// message go through the translation function.
TEST(SendMailTest, TestMailFillsOnlyTheSampleValuesAndReportsTheOutcome) {
    SmtpTestServer server({});
    ASSERT_SERVER_UP(server);
    const MailSettings settings = Settings(server.Port(), kTo);
    const MailTestOutcome outcome = SendTestMail(
        settings, QStringLiteral("%CAR_INFO% %CAPACITY% %FUEL% %car_info% %PRICE% %ID%"), Tagged);
    EXPECT_TRUE(outcome.sent);
    EXPECT_EQ(outcome.message, QStringLiteral("[pl]Message sent"));

    const auto events = server.EventsUntilMessage();
    ASSERT_FALSE(events.empty());
    const QJsonObject message = events.back();
    EXPECT_EQ(Text(message, "body"),
              QStringLiteral("BMW 325 Ci 2500 [pl]Petrol %car_info% %PRICE% %ID%\n"));
    EXPECT_EQ(Text(message, "subject"), QStringLiteral("[pl]New car found"));
    EXPECT_EQ(Text(message.value(QStringLiteral("from")).toArray().at(0).toObject(), "name"),
              QStringLiteral("Marvolt Scanner"));
}

TEST(SendMailTest, TestMailReportsAFailureWithItsMessage) {
    // With the only recipient refused, the outcome is not sent, and its message carries the 550
    // code.
    SmtpTestServer server({QStringLiteral("--refuse"), kTo});
    ASSERT_SERVER_UP(server);
    const MailSettings settings = Settings(server.Port(), kTo);
    const MailTestOutcome outcome = SendTestMail(settings, QStringLiteral("x"), Tagged);
    EXPECT_FALSE(outcome.sent);
    EXPECT_THAT(outcome.message.toStdString(), HasSubstr("550"));
}

// What is wrong before any connection is made is said plainly.
TEST(SendMailTest, UnusableSettingsFailBeforeConnecting) {
    struct Case {
        const char* name;
        QString server;
        int port;
        QString recipient;
        QString sender;
        const char* expected;
    };
    // A server name may not contain a path or a port. Ports 0 and 70000 are rejected, and " , "
    // splits into no recipients. A line break in a recipient is refused so it cannot add an SMTP
    // command.
    const Case cases[] = {
        {"no server", QString(), 25, kTo, kFrom, "No e-mail server is set"},
        {"server with a path", QStringLiteral("mail.example.com/x"), 25, kTo, kFrom,
         "not a valid e-mail server name"},
        {"server with a port", QStringLiteral("mail.example.com:587"), 25, kTo, kFrom,
         "not a valid e-mail server name"},
        {"port 0", kHost, 0, kTo, kFrom, "0 is not a valid SMTP port"},
        {"port too large", kHost, 70000, kTo, kFrom, "70000 is not a valid SMTP port"},
        {"no recipient", kHost, 25, QStringLiteral(" , "), kFrom, "No recipient address is set"},
        {"recipient with a line break", kHost, 25,
         QStringLiteral("a@example.com\r\nRCPT TO:b@example.com"), kFrom,
         "is not a valid recipient address"},
        {"sender with a blank", kHost, 25, kTo, QStringLiteral("me @example.com"),
         "is not a valid sender address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Port and recipient come from Settings; server and sender are then overwritten with the
        // case's values.
        MailSettings settings = Settings(c.port, c.recipient);
        settings.server = c.server;
        settings.senderEmail = c.sender;
        const SendMail mail(settings, QStringLiteral("x"), QStringLiteral("Marvolt Scanner"),
                            QStringLiteral("s"));
        try {
            mail.Send();
            ADD_FAILURE() << "expected a failure";
        } catch (const MailError& error) {
            EXPECT_THAT(error.what(), HasSubstr(c.expected));
        }
    }
}

}  // namespace
}  // namespace marvolt
