/*
 * Builds the SMS gateway's request addresses, sends them through the given HttpClient and turns
 * the plain-text answers into a result, a user message and a balance. Both addresses carry the
 * user name, the uppercase MD5 digest of the password and their own parameters. The user name and
 * phone number go through the lenient QueryValue, and the message text goes through the stricter
 * UrlEncode. AskGateway is the one place a request goes out, and it rewraps failures so the
 * address, which holds the digest, never reaches a message. SendTestSms sends a request,
 * classifies the answer and, only after a Sent answer, asks for the balance through the same
 * client.
 */
#include "channels/sms_gateway.h"

#include <QCryptographicHash>

#include "channels/notification_template.h"
#include "core/deployment_config.h"

namespace marvolt {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Writes one byte as "%XX" with upper-case digits, e.g. "&" (0x26) becomes "%26", high nibble
// first.
void AppendEscaped(std::string& out, unsigned char byte) {
    out += '%';
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0x0F];
}

// Checks bytes, not characters, so every byte of a multi-byte UTF-8 character falls outside these
// ranges and gets escaped.
bool IsAsciiAlphanumeric(unsigned char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
           (byte >= '0' && byte <= '9');
}

// A value the gateway takes as typed: what a query value may hold unescaped stays as it is.
std::string QueryValue(std::string_view text) {
    // Keeps "+" and "/", unlike UrlEncode, so a phone number "+48 600" becomes "+48%20600": the
    // plus survives and the blank is escaped rather than turned into "+".
    static constexpr std::string_view kKept = "-._~!$'()*+,:@/?";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // The lookup compares the signed char, which is equivalent here because kKept holds only
        // ASCII.
        if (IsAsciiAlphanumeric(byte) || kKept.find(c) != std::string_view::npos) {
            out += c;
        } else {
            AppendEscaped(out, byte);
        }
    }
    return out;
}

std::string Utf8(const QString& text) {
    return text.toStdString();
}

// An answer of the gateway is a line or two; anything this large is not one.
constexpr std::size_t kMaxAnswerBytes = 1 << 20;

std::string AskGateway(HttpClient& client, const std::string& url) {
    // Only HttpError is caught; any other exception from the client passes through unchanged.
    try {
        return client.Get(url);
    } catch (const HttpError& error) {
        // A status of 0 is taken to mean no HTTP answer came, so the transport reason is shown;
        // any other status is shown as a number. The address is never put into the text.
        const std::string message =
            error.Status() != 0
                ? "The SMS gateway answered with HTTP status " + std::to_string(error.Status())
                : "The SMS gateway cannot be reached: " + error.Reason();
        throw HttpError(message, error.Reason(), error.Status());
    }
}

}  // namespace

HttpOptions SmsClientOptions() {
    HttpOptions options;
    options.userAgent = "Marvolt Scanner";
    options.connectTimeoutMs = 10000;
    options.readTimeoutMs = 10000;
    options.totalTimeoutMs = 15000;
    // Caps the body at 1 MiB (1,048,576 bytes), so a runaway answer fails instead of filling
    // memory.
    options.maxBodyBytes = kMaxAnswerBytes;
    return options;
}

HttpOptions SmsDialogClientOptions() {
    // Starts from the notification options, so the dialog keeps the same time-outs and size limit.
    HttpOptions options = SmsClientOptions();
    options.followRedirects = true;
    options.keepCookies = true;
    options.accept = "text/html, */*";
    return options;
}

SmsGateway SmsGateway::FromDeployment(const DeploymentConfig& config) {
    return {config.smsBaseUrl, config.smsUser, config.smsPassword};
}

std::string Md5Hex(std::string_view text) {
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(text.data(), static_cast<qsizetype>(text.size())), QCryptographicHash::Md5);
    return digest.toHex().toUpper().toStdString();
}

std::string UrlEncode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // A blank becomes "+", so a literal "+" must be escaped: "a+b c" becomes "a%2Bb+c".
        if (IsAsciiAlphanumeric(byte) || c == '_' || c == '*' || c == '-' || c == '.') {
            out += c;
        } else if (c == ' ') {
            out += '+';
        } else {
            AppendEscaped(out, byte);
        }
    }
    return out;
}

std::string SendSmsUrl(const SmsGateway& gateway, const QString& phoneNumber, const QString& text) {
    // The password travels only as its digest, never as typed.
    return Utf8(gateway.baseUrl) + "/sms.do?username=" + QueryValue(Utf8(gateway.user)) +
           "&password=" + Md5Hex(Utf8(gateway.password)) + "&to=" + QueryValue(Utf8(phoneNumber)) +
           "&message=" + UrlEncode(Utf8(text)) + "&from=Orvanta";
}

std::string BalanceUrl(const SmsGateway& gateway) {
    return Utf8(gateway.baseUrl) + "/user.do?username=" + QueryValue(Utf8(gateway.user)) +
           "&password=" + Md5Hex(Utf8(gateway.password)) + "&credits=1&details=1";
}

std::string SendSms(const SmsGateway& gateway, const QString& phoneNumber, const QString& text,
                    HttpClient& client) {
    return AskGateway(client, SendSmsUrl(gateway, phoneNumber, text));
}

SmsResult ClassifySmsAnswer(std::string_view answer) {
    const auto holds = [answer](std::string_view code) {
        return answer.find(code) != std::string_view::npos;
    };
    // The error codes are tested before "OK:", so an answer holding both an error and "OK:" counts
    // as a failure. The first match in this order wins.
    if (holds("ERROR:13")) {
        return SmsResult::InvalidPhoneNumber;
    }
    if (holds("ERROR:103")) {
        return SmsResult::NoFunds;
    }
    if (holds("ERROR:101") || holds("ERROR:102")) {
        return SmsResult::InvalidLogin;
    }
    if (holds("OK:")) {
        return SmsResult::Sent;
    }
    return SmsResult::Unrecognised;
}

const char* SmsResultMessage(SmsResult result) {
    switch (result) {
        case SmsResult::InvalidPhoneNumber:
            // MarkText returns the English text, which callers pass through their translator.
            return MarkText("Invalid phone number");
        case SmsResult::NoFunds:
            return MarkText("There are no funds in your account");
        case SmsResult::InvalidLogin:
            return MarkText("Invalid login or password");
        case SmsResult::Sent:
            return MarkText("SMS sent");
        case SmsResult::Unrecognised:
            break;
    }
    // Reached for Unrecognised and for any value outside the enum's cases, so callers must handle
    // null.
    return nullptr;
}

std::vector<std::string> SplitAnswerPieces(std::string_view answer) {
    const auto isSeparator = [](char c) { return c == ';' || c == '\r' || c == '\n'; };
    std::vector<std::string> pieces;
    std::size_t at = 0;
    while (at < answer.size()) {
        // Skips CR and LF that begin a piece, such as the LF after a CR, so a line break never
        // yields an empty piece.
        while (at < answer.size() && (answer[at] == '\r' || answer[at] == '\n')) {
            ++at;
        }
        const std::size_t start = at;
        while (at < answer.size() && !isSeparator(answer[at])) {
            const char c = answer[at++];
            // A quote makes the scan jump to its matching quote, so separators inside it are kept.
            // Without a closing quote the piece runs to the end. For example, 'a;"b;c";d' gives a,
            // "b;c" and d.
            if (c == '"' || c == '\'') {
                const std::size_t close = answer.find(c, at);
                at = close == std::string_view::npos ? answer.size() : close + 1;
            }
        }
        if (at > start) {
            pieces.emplace_back(answer.substr(start, at - start));
        }
        // Also steps over a leading ";", for which no piece was added because at equals start.
        ++at;  // past the separator
    }
    return pieces;
}

std::string BalanceFromAnswer(std::string_view answer) {
    if (answer.find("ERROR:") != std::string_view::npos) {
        return {};
    }
    std::vector<std::string> pieces = SplitAnswerPieces(answer);
    // The second piece is the balance. For example, "OK;42\n" splits into "OK" and "42", giving
    // "42".
    return pieces.size() < 2 ? std::string() : std::move(pieces[1]);
}

QString QuerySmsBalance(const SmsGateway& gateway, HttpClient& client) {
    return QString::fromStdString(BalanceFromAnswer(AskGateway(client, BalanceUrl(gateway))));
}

SmsTestOutcome SendTestSms(const SmsGateway& gateway, const QString& phoneNumber,
                           HttpClient& client, const Translator& translate) {
    // The test text is the default template with sample values, not the user's stored template.
    const QString text = ApplySampleValues(DefaultNotificationTemplate(translate), translate);
    SmsTestOutcome outcome;
    outcome.result = ClassifySmsAnswer(SendSms(gateway, phoneNumber, text, client));
    // Unrecognised yields no message, so outcome.message stays empty.
    if (const char* message = SmsResultMessage(outcome.result)) {
        outcome.message = translate(message);
    }
    if (outcome.result == SmsResult::Sent) {
        // A failing balance request raises HttpError even though the SMS was already sent.
        outcome.balance = QuerySmsBalance(gateway, client);
    }
    return outcome;
}

}  // namespace marvolt
