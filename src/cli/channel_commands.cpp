// The notification channels from the command line: the test e-mail and the test SMS, a
// template filled as a channel fills it, the settings store, and the channel switches.
#include <QFile>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include "channels/configuration_settings.h"
#include "channels/notification_template.h"
#include "channels/sms_gateway.h"
#include "channels/test_mail.h"
#include "cli/commands.h"
#include "cli/options.h"
#include "core/car_info.h"
#include "core/debug_log.h"
#include "core/deployment_config.h"
#include "data/data_module.h"
#include "data/settings_keys.h"
#include "data/settings_store.h"
#include "net/http_client.h"
#include "scanner/detail_extraction.h"
#include "scanner/page_text.h"

namespace marvolt::cli {

namespace {

// Builds an option that takes a value. The name, description and value label are all read as
// UTF-8.
QCommandLineOption ValueOption(const char* name, const char* description, const char* value) {
    return {QString::fromUtf8(name), QString::fromUtf8(description), QString::fromUtf8(value)};
}

void RequireNoPositional(const QCommandLineParser& parser, const char* command) {
    if (!parser.positionalArguments().isEmpty()) {
        throw UsageError(std::string(command) + " takes options only");
    }
}

// Rejects "12a", an empty text or a number beyond int's range with a UsageError, which RunCommand
// turns into exit status 2.
int ParseInteger(const QString& text, const char* option) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok) {
        throw UsageError(std::string("--") + option + " needs a whole number, not \"" +
                         text.toStdString() + "\"");
    }
    return value;
}

// The raw bytes of FILE, or of standard input for "-".
std::string ReadPage(const QString& path) {
    QFile file;
    // For "-", the already open standard input is wrapped. Otherwise the comma expression sets the
    // file name before opening it.
    const bool opened = path == QLatin1String("-")
                            ? file.open(stdin, QIODevice::ReadOnly)
                            : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened) {
        throw std::runtime_error("cannot open " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
    }
    const QByteArray bytes = file.readAll();
    // Checked after readAll, so a read that stops part-way fails instead of returning a truncated
    // page.
    if (file.error() != QFileDevice::NoError) {
        throw std::runtime_error("cannot read " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
    }
    return bytes.toStdString();
}

void PrintLine(const QString& text) {
    Print(text + QLatin1Char('\n'));
}

}  // namespace

// Builds settings in layers, each overriding the one before: stored values filled with defaults,
// then the deployment's CA file, then each option given on the command line.
int TestMail(const QStringList& arguments) {
    QCommandLineParser parser;
    AddDatabaseOption(parser);
    const auto server = ValueOption("server", "The SMTP server.", "HOST");
    const auto port = ValueOption("port", "The SMTP port.", "N");
    const QCommandLineOption ssl(QStringLiteral("ssl"), QStringLiteral("Use TLS."));
    const QCommandLineOption noSsl(QStringLiteral("no-ssl"), QStringLiteral("Do not use TLS."));
    const auto login = ValueOption("login", "The SMTP login; empty: none.", "NAME");
    const auto password = ValueOption("password", "The SMTP password.", "TEXT");
    const auto recipient = ValueOption("recipient", "The recipients, comma-separated.", "LIST");
    const auto sender = ValueOption("sender", "The sender's address.", "ADDRESS");
    const auto templateText = ValueOption("template", "The body's template.", "TEXT");
    const auto caFile =
        ValueOption("ca-file", "Trust the authorities in this PEM file only.", "FILE");
    parser.addOptions(
        {server, port, ssl, noSsl, login, password, recipient, sender, templateText, caFile});
    Parse(parser, arguments);
    RequireNoPositional(parser, "test-mail");
    if (parser.isSet(ssl) && parser.isSet(noSsl)) {
        throw UsageError("--ssl and --no-ssl exclude each other");
    }

    DataModule data(DatabasePath(parser));
    MailSettings settings =
        ConfigurationSettings::Read(data.Settings(), ConfigurationSettings::Defaults::Used).Mail();
    // Replaces whatever CA file the stored settings held. Only --ca-file can change it afterwards.
    settings.caFile = DeploymentConfig::Load().mailCaFile;
    const auto override = [&parser](const QCommandLineOption& option, QString& value) {
        if (parser.isSet(option)) {
            value = parser.value(option);
        }
    };
    override(server, settings.server);
    override(login, settings.login);
    override(password, settings.password);
    override(recipient, settings.recipient);
    override(sender, settings.senderEmail);
    override(caFile, settings.caFile);
    if (parser.isSet(port)) {
        settings.port = ParseInteger(parser.value(port), "port");
    }
    // Changes useSsl only when one of the two switches is given, keeping the stored choice
    // otherwise; the check at 498 ensures at most one is set.
    if (parser.isSet(ssl) || parser.isSet(noSsl)) {
        settings.useSsl = parser.isSet(ssl);
    }
    // --template wins even when empty. Otherwise the stored e-mail template is used.
    const QString body =
        parser.isSet(templateText)
            ? parser.value(templateText)
            : LoadNotificationTemplate(data.Settings(), keys::kEmailNotificationFormat);

    // SendTestMail never raises, so failure is detected from `sent` and rethrown, making the
    // command exit 1 with the message on standard error.
    const MailTestOutcome outcome = SendTestMail(settings, body);
    if (!outcome.sent) {
        throw std::runtime_error(outcome.message.toStdString());
    }
    PrintLine(outcome.message);
    return 0;
}

int TestSms(const QStringList& arguments) {
    QCommandLineParser parser;
    AddDatabaseOption(parser);
    const auto phone = ValueOption("phone", "The destination number.", "NUMBER");
    parser.addOption(phone);
    Parse(parser, arguments);
    RequireNoPositional(parser, "test-sms");

    DataModule data(DatabasePath(parser));
    // Without --phone the stored number is used, and an empty text when none is stored. The number
    // is not checked here; the gateway judges it.
    const QString number = parser.isSet(phone)
                               ? parser.value(phone)
                               : data.Settings().ReadSettingText(keys::kPhoneNumber, QString());
    // Uses the dialog's client options, which follow redirects and keep cookies for the balance
    // request that follows.
    HttpClient client(SmsDialogClientOptions());
    const SmsTestOutcome outcome =
        SendTestSms(SmsGateway::FromDeployment(DeploymentConfig::Load()), number, client);
    switch (outcome.result) {
        case SmsResult::Sent:
            PrintLine(outcome.message);
            // The balance is present after Sent, but a gateway answer with an error or fewer than
            // two pieces yields empty text.
            PrintLine(QStringLiteral("SMS messages left: ") + outcome.balance.value_or(QString()));
            return 0;
        // Unrecognised carries no message, so a fixed text stands in.
        case SmsResult::Unrecognised:
            throw std::runtime_error("the SMS gateway's answer was not recognised");
        // Invalid number, no funds and invalid login all exit 1 with their English message, since
        // the default translator is used.
        default:
            throw std::runtime_error(outcome.message.toStdString());
    }
}

int RenderTemplate(const QStringList& arguments) {
    QCommandLineParser parser;
    const auto templateText = ValueOption("template", "The template.", "TEXT");
    const auto page = ValueOption("page", "The detail page (\"-\": standard input).", "FILE");
    const auto id = ValueOption("id", "The vehicle's listing id (default 0).", "N");
    const QCommandLineOption sample(QStringLiteral("sample"),
                                    QStringLiteral("Fill in the test messages' sample values."));
    parser.addOptions({templateText, page, id, sample});
    Parse(parser, arguments);
    RequireNoPositional(parser, "render-template");
    if (!parser.isSet(templateText)) {
        throw UsageError("render-template needs --template TEXT");
    }
    const QString text = parser.value(templateText);
    // --sample fills fixed sample values and needs no page, so --page and --id are rejected rather
    // than ignored.
    if (parser.isSet(sample)) {
        if (parser.isSet(page) || parser.isSet(id)) {
            throw UsageError("--sample takes no --page or --id");
        }
        Print(ApplySampleValues(text));
        return 0;
    }
    if (!parser.isSet(page)) {
        throw UsageError("render-template needs --page FILE or --sample");
    }
    const int listing = parser.isSet(id) ? ParseInteger(parser.value(id), "id") : 0;
    const std::string body = ReadPage(parser.value(page));
    CarInfo car;
    // Reset before extraction so fields the page does not supply keep their reset values.
    ResetCarInfo(car);
    // The extraction's trace lines would only bury the one text this command is for.
    EvaluatePage(NormalizePage(body), car, DebugLog([](std::string_view) {}));
    // Set after extraction so --id, or 0 without it, always replaces any id the page produced.
    car.Id = listing;
    Print(FormatNotificationText(text, car));
    return 0;
}

int Settings(const QStringList& arguments) {
    QCommandLineParser parser;
    AddDatabaseOption(parser);
    parser.addPositionalArgument(QStringLiteral("get|set"), QStringLiteral("KEY [VALUE]"));
    Parse(parser, arguments);
    const QStringList words = parser.positionalArguments();
    const QString action = words.value(0);
    // Any other count of words falls through to the usage error, e.g. "get" with a key and a
    // value.
    if (action == QLatin1String("get") && words.size() == 2) {
        DataModule data(DatabasePath(parser));
        // A missing setting is a failure (exit 1), not an empty line.
        const auto value = data.Settings().ReadSetting(words[1]);
        if (!value) {
            throw std::runtime_error("no setting " + words[1].toStdString());
        }
        PrintLine(*value);
        return 0;
    }
    if (action == QLatin1String("set") && words.size() == 3) {
        if (words[1].isEmpty()) {
            throw UsageError("a setting needs a name");
        }
        // The name column holds 100 characters; the engine would only say "truncation".
        constexpr qsizetype kMaxNameCharacters = 100;
        // Counts code points, not UTF-16 units, so a character outside the Basic Multilingual
        // Plane counts once. A name of 101 characters is rejected before the database is opened.
        if (const qsizetype length = words[1].toUcs4().size(); length > kMaxNameCharacters) {
            throw UsageError("a setting's name has at most " + std::to_string(kMaxNameCharacters) +
                             " characters, not " + std::to_string(length));
        }
        DataModule data(DatabasePath(parser));
        data.Settings().WriteSetting(words[1], words[2]);
        return 0;
    }
    throw UsageError("use: settings get KEY | settings set KEY VALUE");
}

int Channel(const QStringList& arguments) {
    QCommandLineParser parser;
    AddDatabaseOption(parser);
    parser.addPositionalArgument(QStringLiteral("enable|disable"), QStringLiteral("sms|email"));
    Parse(parser, arguments);
    const QStringList words = parser.positionalArguments();
    // Both words are validated before the database is opened, so a wrong command never touches the
    // store.
    if (words.size() != 2 ||
        (words[0] != QLatin1String("enable") && words[0] != QLatin1String("disable"))) {
        throw UsageError("use: channel enable|disable sms|email");
    }
    QString key;
    if (words[1] == QLatin1String("sms")) {
        key = keys::kSmsNotification;
    } else if (words[1] == QLatin1String("email")) {
        key = keys::kEmailNotification;
    } else {
        throw UsageError("the channels are sms and email, not \"" + words[1].toStdString() + "\"");
    }
    DataModule data(DatabasePath(parser));
    // The entry of the switch: 1 "Enabled", 0 "Disabled".
    data.Settings().WriteSetting(key, words[0] == QLatin1String("enable") ? 1 : 0);
    return 0;
}

}  // namespace marvolt::cli
