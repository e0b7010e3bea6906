// The channel commands `test-mail`, `test-sms`, `render-template`, `settings` and `channel`,
// run as the built `marvolt` binary on a real database, against the gateway stand-in and a
// real SMTP server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "data/data_module.h"
#include "simulator/simulator.h"
#include "support/smtp_test_server.h"
#include "support/temp_database.h"

namespace marvolt {
namespace {

using test::SmtpTestServer;
using test::TestCertificate;
using test::TlsOptions;
using ::testing::HasSubstr;

// What one run of the binary left behind: its exit code and both output streams as raw bytes, so
// the tests can compare exact output, each trailing newline included.
struct Outcome {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// A database of its own and a marvolt.ini naming the gateway stand-in, for every run.
class ChannelCommandsTest : public ::testing::Test {
  protected:
    // Builds each test's surroundings before the test body runs: the SMS simulator is started,
    // then its BaseUrl and fixed credentials go into marvolt.ini, which every run of the binary
    // finds through MARVOLT_CONFIG. The QFile closes when the constructor ends, so the bytes are
    // on disk before the first run.
    ChannelCommandsTest() {
        sim::SimulatorOptions options;
        options.ratePerMinute = 0;
        options.backlog = 0;
        gateway_ = std::make_unique<sim::Simulator>(options);
        gateway_->Start();
        // The file sits in the database's folder, so a name given relative to marvolt.ini resolves
        // beside it, as the CA file copied there by the TLS test does.
        config_ = database_.Folder() + QStringLiteral("/marvolt.ini");
        QFile ini(config_);
        // A failed write throws, which ends the test instead of letting every later run go on
        // without a config file.
        if (!ini.open(QIODevice::WriteOnly)) {
            throw std::runtime_error("cannot write marvolt.ini");
        }
        // Only the [sms] section is written here; the TLS test later appends a [mail] section to
        // the same file.
        ini.write("[sms]\nBaseUrl=" + QByteArray::fromStdString(gateway_->BaseUrl()) +
                  "\nUser=demo\nPassword=demo\n");
    }

    // Runs `marvolt` with --database added for the commands that open it.
    Outcome Marvolt(QStringList arguments, bool withDatabase = true, const QByteArray& input = {}) {
        // Commands that open no database, such as extract and render-template, are run with
        // withDatabase false and get no --database.
        if (withDatabase) {
            arguments << QStringLiteral("--database") << database_.Path();
        }
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Each run reads this test's marvolt.ini, whatever config the machine has.
        environment.insert(QStringLiteral("MARVOLT_CONFIG"), config_);
        // A UTF-8 locale for the child, whatever the machine's own locale is.
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(MARVOLT_BINARY), arguments);
        EXPECT_TRUE(process.waitForStarted());
        // The input is written and the write channel closed, so the child sees end of input; with
        // the default empty input, a command reading standard input gets nothing instead of
        // waiting.
        process.write(input);
        process.closeWriteChannel();
        // A run may take up to a minute; a failed start or a timeout is recorded as a test
        // failure, but the outcome is still returned so the caller's own checks report as well.
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitCode(), process.readAllStandardOutput(),
                process.readAllStandardError()};
    }

    // ASSERT_EQ in this void helper ends only the helper, not the test; the failure is still
    // recorded, together with the command's standard error.
    void Set(const char* key, const QString& value) {
        const Outcome run = Marvolt(
            {QStringLiteral("settings"), QStringLiteral("set"), QString::fromUtf8(key), value});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    }

    // Only standard output is returned: a stored value comes back with one added newline, and a
    // failed get gives empty bytes.
    QByteArray Get(const char* key) {
        return Marvolt({QStringLiteral("settings"), QStringLiteral("get"), QString::fromUtf8(key)})
            .out;
    }

    // Members are destroyed in reverse order of declaration, so the simulator is destroyed before
    // the temporary database.
    test::TempDatabase database_;
    QString config_;
    std::unique_ptr<sim::Simulator> gateway_;
};

// A missing key and an empty value are told apart: get on an unset key exits 1 and names the key
// on standard error, while a key set to the empty string prints just a newline.
TEST_F(ChannelCommandsTest, SettingsGetAndSetRoundTrip) {
    Outcome run =
        Marvolt({QStringLiteral("settings"), QStringLiteral("get"), QStringLiteral("EmailServer")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_THAT(run.err.toStdString(), HasSubstr("EmailServer"));

    Set("EmailServer", QStringLiteral("smtp.example.org"));
    EXPECT_EQ(Get("EmailServer"), "smtp.example.org\n");
    // A value with CR LF, non-ASCII letters and a placeholder is stored as given: get prints it
    // byte for byte, the placeholder unfilled, then one newline.
    const QString multiLine = QStringLiteral("Zażółć %CAR_INFO%\r\nline two");
    Set("EmailNotificationFormat", multiLine);
    EXPECT_EQ(Get("EmailNotificationFormat"), multiLine.toUtf8() + "\n");
    Set("EmailServer", QString());
    EXPECT_EQ(Get("EmailServer"), "\n") << "an empty value is a value";

    // Exit code 2 marks a usage error, here a get without a key and a subcommand that settings
    // does not have, unlike the 1 of a key that is not stored.
    run = Marvolt({QStringLiteral("settings"), QStringLiteral("get")});
    EXPECT_EQ(run.exitCode, 2);
    run = Marvolt({QStringLiteral("settings"), QStringLiteral("remove"), QStringLiteral("x")});
    EXPECT_EQ(run.exitCode, 2);
}

// The name column holds 100 characters; a longer name is refused before the database sees it.
TEST_F(ChannelCommandsTest, SettingsSetRefusesANameOverOneHundredCharacters) {
    // The limit counts characters, not bytes: 100 two-byte characters make the longest name that
    // is accepted.
    const QString longest = QString::fromUtf8("\xC3\xBC").repeated(100);  // 200 bytes
    Set(longest.toUtf8().constData(), QStringLiteral("kept"));
    EXPECT_EQ(Get(longest.toUtf8().constData()), "kept\n");

    // One character more is refused with exit 2 and nothing on standard output, even though each
    // of these characters is a single byte.
    const Outcome run = Marvolt({QStringLiteral("settings"), QStringLiteral("set"),
                                 QStringLiteral("k").repeated(101), QStringLiteral("value")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_THAT(run.err.toStdString(), HasSubstr("at most 100 characters"));
    EXPECT_TRUE(run.out.isEmpty());
    // The database is opened directly to show that nothing was written; the prefix match on 'k'
    // would also find the name cut down to any shorter length.
    DataModule data(database_.Path());
    QSqlQuery count(data.Database());
    ASSERT_TRUE(
        count.exec(QStringLiteral("SELECT COUNT(*) FROM CONFIGURATION WHERE \"NAME\" STARTING "
                                  "WITH 'k'")));
    ASSERT_TRUE(count.next());
    EXPECT_EQ(count.value(0).toInt(), 0) << "nothing stored under a cut name";
}

// Each channel command writes its switch setting as 1 or 0, read back through settings get; both
// channels are enabled before both are disabled, so every read sees a change from the step before.
TEST_F(ChannelCommandsTest, ChannelSwitchesAreStoredAsEntryNumbers) {
    struct Step {
        const char* action;
        const char* channel;
        const char* key;
        const char* stored;
    };
    const Step steps[] = {
        {"enable", "sms", "SMSNotification", "1\n"},
        {"enable", "email", "EmailNotification", "1\n"},
        {"disable", "sms", "SMSNotification", "0\n"},
        {"disable", "email", "EmailNotification", "0\n"},
    };
    for (const Step& step : steps) {
        // Labels any failure inside the loop with the step's action and channel.
        SCOPED_TRACE(std::string(step.action) + " " + step.channel);
        const Outcome run = Marvolt({QStringLiteral("channel"), QString::fromUtf8(step.action),
                                     QString::fromUtf8(step.channel)});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(Get(step.key), step.stored);
    }
    // An unknown channel and an unknown action are both usage errors, exit 2.
    EXPECT_EQ(
        Marvolt({QStringLiteral("channel"), QStringLiteral("enable"), QStringLiteral("sound")})
            .exitCode,
        2);
    EXPECT_EQ(
        Marvolt({QStringLiteral("channel"), QStringLiteral("on"), QStringLiteral("sms")}).exitCode,
        2);
}

// The expected text comes from extract on the same fixture page, so the test does not hard-code
// what the page says. In the first template the placeholders are filled whatever their case, and
// the output has no newline that the template lacks.
TEST_F(ChannelCommandsTest, RenderTemplateFillsTheExtractedVehicleAndAddsNothing) {
    const QString page =
        QStringLiteral(MARVOLT_SCANNER_FIXTURES "/") + QStringLiteral("dealer_detail.html");
    const Outcome extracted = Marvolt({QStringLiteral("extract"), page}, false);
    ASSERT_EQ(extracted.exitCode, 0) << extracted.err.toStdString();
    const QJsonObject car = QJsonDocument::fromJson(extracted.out).object();
    const QString description = car.value(QStringLiteral("CarDescription")).toString();
    // Capacity is compared as the decimal text of the extracted number.
    const QString capacity = QString::number(car.value(QStringLiteral("EngineCapacity")).toInt());
    ASSERT_FALSE(description.isEmpty());

    Outcome run =
        Marvolt({QStringLiteral("render-template"), QStringLiteral("--template"),
                 QStringLiteral("#%id%: %Car_Info%, %CAPACITY% cm3"), QStringLiteral("--page"),
                 page, QStringLiteral("--id"), QStringLiteral("4711")},
                false);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(run.out), QStringLiteral("#4711: ") + description +
                                              QStringLiteral(", ") + capacity +
                                              QStringLiteral(" cm3"));

    // From standard input, without --id: the id is 0.
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // With --page - the page is read from standard input, and with no --id the id is filled in as
    // 0.
    run = Marvolt({QStringLiteral("render-template"), QStringLiteral("--template"),
                   QStringLiteral("%ID%"), QStringLiteral("--page"), QStringLiteral("-")},
                  false, file.readAll());
    EXPECT_EQ(run.out, "0");

    // --sample renders the built-in sample vehicle whose values the test-mail and test-sms runs
    // below also show: BMW 325 Ci, 2500, Petrol. Here the lower-case second CAR_INFO and the PRICE
    // placeholder stay as written, and the template's own newline is the only one in the output.
    run = Marvolt({QStringLiteral("render-template"), QStringLiteral("--template"),
                   QStringLiteral("%CAR_INFO% %car_info% %CAPACITY% %FUEL% %PRICE%\n"),
                   QStringLiteral("--sample")},
                  false);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "BMW 325 Ci %car_info% 2500 Petrol %PRICE%\n");
}

// Usage errors (no template, no page and no sample, an id that is not a number) exit 2, while a
// page file that cannot be read exits 1; every refusal writes only to standard error.
TEST_F(ChannelCommandsTest, RenderTemplateRefusesWhatItCannotRender) {
    struct Case {
        const char* name;
        QStringList arguments;
        int exitCode;
    };
    const Case cases[] = {
        {"no template", {QStringLiteral("--sample")}, 2},
        {"no page and no sample", {QStringLiteral("--template"), QStringLiteral("x")}, 2},
        {"id that is no number",
         {QStringLiteral("--template"), QStringLiteral("x"), QStringLiteral("--page"),
          QStringLiteral("-"), QStringLiteral("--id"), QStringLiteral("x1")},
         2},
        {"missing page file",
         {QStringLiteral("--template"), QStringLiteral("x"), QStringLiteral("--page"),
          QStringLiteral("/nonexistent/page.html")},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run =
            Marvolt(QStringList{QStringLiteral("render-template")} + c.arguments, false);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_FALSE(run.err.isEmpty());
    }
}

// Without options, test-mail takes the server, port, recipient, sender and text from the stored
// settings and fills the stored format from the sample vehicle, leaving PRICE unfilled and ending
// the body in a newline. Options on the command line then take the place of the stored values.
TEST_F(ChannelCommandsTest, TestMailUsesTheStoredSettingsAndTheOptionsOverThem) {
    SmtpTestServer server({});
    ASSERT_SERVER_UP(server);
    Set("EmailServer", QStringLiteral("127.0.0.1"));
    Set("EmailPort", QString::number(server.Port()));
    Set("EmailRecipient", QStringLiteral("buyer@example.org"));
    Set("EmailSenderEmail", QStringLiteral("scanner@example.org"));
    Set("EmailNotificationFormat", QStringLiteral("Stored: %CAR_INFO% for %PRICE%"));

    Outcome run = Marvolt({QStringLiteral("test-mail")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "Message sent\n");
    // EventsUntilMessage gives what the server saw up to a received message, with the message
    // last.
    auto events = server.EventsUntilMessage();
    ASSERT_FALSE(events.empty());
    QJsonObject message = events.back();
    EXPECT_EQ(message.value(QStringLiteral("body")).toString(),
              QStringLiteral("Stored: BMW 325 Ci for %PRICE%\n"));
    EXPECT_EQ(message.value(QStringLiteral("subject")).toString(), QStringLiteral("New car found"));
    EXPECT_EQ(message.value(QStringLiteral("rcpt_tos")).toArray().at(0).toString(),
              QStringLiteral("buyer@example.org"));

    // The recipient option takes a comma-separated list, one entry in name-and-angle-bracket form,
    // and both entries become recipients of the envelope.
    run = Marvolt({QStringLiteral("test-mail"), QStringLiteral("--recipient"),
                   QStringLiteral("a@example.org, B <b@example.org>"), QStringLiteral("--sender"),
                   QStringLiteral("me@example.org"), QStringLiteral("--template"),
                   QStringLiteral("Given %CAPACITY%")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    events = server.EventsUntilMessage();
    ASSERT_FALSE(events.empty());
    message = events.back();
    EXPECT_EQ(message.value(QStringLiteral("body")).toString(), QStringLiteral("Given 2500\n"));
    EXPECT_EQ(message.value(QStringLiteral("mail_from")).toString(),
              QStringLiteral("me@example.org"));
    EXPECT_EQ(message.value(QStringLiteral("rcpt_tos")).toArray().size(), 2);
}

// The deployment's CA file, named relative to marvolt.ini, is the authority the e-mail's TLS
// trusts; without it the test's self-signed certificate is refused.
TEST_F(ChannelCommandsTest, TestMailTrustsTheAuthorityOfTheDeployment) {
    // The server offers STARTTLS with the test's self-signed certificate, and --ssl makes
    // test-mail use it.
    SmtpTestServer server(TlsOptions() << QStringLiteral("--starttls"));
    ASSERT_SERVER_UP(server);
    // The certificate goes into the folder of marvolt.ini, so the relative CaFile name written
    // later finds it.
    ASSERT_TRUE(QFile::copy(TestCertificate::Get().CertFile(),
                            database_.Folder() + QStringLiteral("/authority.pem")));
    const QStringList mail = {
        QStringLiteral("test-mail"),    QStringLiteral("--server"),
        QStringLiteral("127.0.0.1"),    QStringLiteral("--port"),
        QString::number(server.Port()), QStringLiteral("--ssl"),
        QStringLiteral("--recipient"),  QStringLiteral("buyer@example.org"),
        QStringLiteral("--sender"),     QStringLiteral("scanner@example.org")};

    // Until the ini names the certificate, the handshake fails, and the command exits 1 with
    // nothing on standard output.
    Outcome run = Marvolt(mail);
    EXPECT_EQ(run.exitCode, 1) << "the system's authorities do not know the test's";
    EXPECT_TRUE(run.out.isEmpty());

    QFile ini(config_);
    // Append mode keeps the [sms] section the fixture wrote and adds the [mail] section after it.
    ASSERT_TRUE(ini.open(QIODevice::Append));
    ini.write("[mail]\nCaFile=authority.pem\n");
    ini.close();
    run = Marvolt(mail);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "Message sent\n");
    const auto events = server.EventsUntilMessage();
    ASSERT_FALSE(events.empty());
    // The server's record shows that the message went over TLS.
    EXPECT_TRUE(events.back().value(QStringLiteral("tls")).toBool());
}

TEST_F(ChannelCommandsTest, TestMailReportsTheServersRefusal) {
    // This server rejects the named recipient; the command exits 1 and passes the server's reply
    // text on to standard error.
    SmtpTestServer refusing({QStringLiteral("--refuse"), QStringLiteral("buyer@example.org")});
    ASSERT_SERVER_UP(refusing);
    const Outcome run = Marvolt({QStringLiteral("test-mail"), QStringLiteral("--server"),
                                 QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                                 QString::number(refusing.Port()), QStringLiteral("--recipient"),
                                 QStringLiteral("buyer@example.org"), QStringLiteral("--sender"),
                                 QStringLiteral("scanner@example.org")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_THAT(run.err.toStdString(), HasSubstr("Recipient address rejected"));

    // A refusal coded 250 counts as sent.
    SmtpTestServer odd({QStringLiteral("--data-reply-250")});
    ASSERT_SERVER_UP(odd);
    const Outcome sent =
        Marvolt({QStringLiteral("test-mail"), QStringLiteral("--server"),
                 QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QString::number(odd.Port()),
                 QStringLiteral("--recipient"), QStringLiteral("buyer@example.org"),
                 QStringLiteral("--sender"), QStringLiteral("scanner@example.org")});
    EXPECT_EQ(sent.exitCode, 0) << sent.err.toStdString();
    EXPECT_EQ(sent.out, "Message sent\n");

    // A port that is not a number is a usage error, exit 2; no server is started for this run.
    EXPECT_EQ(Marvolt({QStringLiteral("test-mail"), QStringLiteral("--port"),
                       QStringLiteral("twenty-five")})
                  .exitCode,
              2);
}

// test-sms sends the sample text to the stored phone number, not the stored SMS format, and then
// prints the balance left.
TEST_F(ChannelCommandsTest, TestSmsSendsTheSampleTextAndShowsTheBalance) {
    Set("PhoneNumber", QStringLiteral("+48123456789"));
    Set("SMSNotificationFormat", QStringLiteral("not used by the test SMS"));
    Outcome run = Marvolt({QStringLiteral("test-sms")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "SMS sent\nSMS messages left: 99\n");
    ASSERT_EQ(gateway_->Messages().size(), 1u);
    EXPECT_EQ(gateway_->Messages()[0].to, "+48123456789");
    EXPECT_EQ(gateway_->Messages()[0].text,
              "New car BMW 325 Ci found. Capacity: 2500 cm3, Fuel: Petrol");

    // A two-digit phone number is refused with exit 1, a message on standard error and nothing on
    // standard output.
    run = Marvolt({QStringLiteral("test-sms"), QStringLiteral("--phone"), QStringLiteral("12")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_THAT(run.err.toStdString(), HasSubstr("Invalid phone number"));

    // With no balance left, the send is refused with the account message.
    gateway_->SetSmsBalance(0);
    run = Marvolt({QStringLiteral("test-sms")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err.toStdString(), HasSubstr("There are no funds in your account"));

    // Once the simulator stops, the command reports the gateway as unreachable; since the message
    // count is still one, none of the three refused runs sent anything.
    gateway_->Stop();
    run = Marvolt({QStringLiteral("test-sms")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err.toStdString(), HasSubstr("The SMS gateway cannot be reached"));
    EXPECT_EQ(gateway_->Messages().size(), 1u);
}

}  // namespace
}  // namespace marvolt
