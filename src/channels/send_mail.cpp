/*
 * Builds and sends one SMTP message through libcurl and turns a failure into text the user can act
 * on. SendMail's constructor trims the settings, parses the recipients and composes the whole
 * message once. Send checks the server, port and addresses before any network use, then configures
 * a curl handle. The handle's debug callback feeds ReplyLog with the server's replies, and its
 * read callback streams the composed message. Afterwards the curl code and ReplyLog decide between
 * a refused or missing STARTTLS, a server reply (SmtpReplyError), a missing AUTH LOGIN and a plain
 * connection failure, which SendAndReport turns into the text to show.
 */
#include "channels/send_mail.h"

#include <QRegularExpression>
#include <QSysInfo>
#include <QUuid>
#include <algorithm>
#include <cstring>

#include "net/curl_handle.h"

namespace marvolt {

namespace {

// Short limits keep an unresponsive server from holding the sending thread: 3 seconds to connect
// and 3 seconds for each reply.
constexpr long kConnectTimeoutMs = 3000;
constexpr long kReplyTimeoutSeconds = 3;
// Only this port with SSL on uses smtps from the start; SSL with any other port means STARTTLS.
constexpr int kImplicitTlsPort = 465;

// What the debug stream says about the server's replies: the last complete one before QUIT,
// whether nothing was sent after it, which makes it the cause of a failure, and whether
// STARTTLS was asked for.
struct ReplyLog {
    int lastCode = 0;
    std::string lastText;
    bool lastEventWasReply = false;
    bool quitSent = false;
    bool startTlsSent = false;
    std::string pending;  // text of continuation lines ("250-...") of the reply being read

    // Called once per received line. For example, "250-SIZE" then "250 OK" give lastCode 250 and
    // lastText "SIZE OK".
    void OnLine(std::string line) {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.pop_back();
        }
        const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
        // Lines without a three-digit code are not replies and are ignored, which also keeps
        // std::stoi below from throwing.
        if (line.size() < 3 || !std::all_of(line.begin(), line.begin() + 3, isDigit)) {
            return;
        }
        const std::string text = line.size() > 4 ? line.substr(4) : std::string();
        if (line.size() > 3 && line[3] == '-') {
            pending += pending.empty() ? text : " " + text;
            return;
        }
        // After QUIT, replies still clear pending but no longer replace the last reply, so the
        // goodbye cannot hide the reply that failed.
        if (!quitSent) {
            lastCode = std::stoi(line.substr(0, 3));
            lastText = pending.empty() ? text : pending + " " + text;
            lastEventWasReply = true;
        }
        pending.clear();
    }
};

void Record(ReplyLog& log, curl_infotype type, std::string_view chunk) {
    if (type == CURLINFO_HEADER_IN) {
        std::size_t start = 0;
        // One debug chunk may hold several lines; each piece, up to and including its newline,
        // goes to OnLine on its own, and a trailing piece without a newline is passed as it is.
        while (start < chunk.size()) {
            const std::size_t end = chunk.find('\n', start);
            const std::size_t stop = end == std::string_view::npos ? chunk.size() : end + 1;
            log.OnLine(std::string(chunk.substr(start, stop - start)));
            start = stop;
        }
    } else if (type == CURLINFO_HEADER_OUT && chunk.substr(0, 4) == "QUIT") {
        // libcurl says goodbye even after a failure; that exchange explains nothing.
        log.quitSent = true;
    } else if ((type == CURLINFO_HEADER_OUT || type == CURLINFO_DATA_OUT) && !log.quitSent) {
        // Anything sent after a reply, whether a command or message data, shows that the reply did
        // not end the exchange.
        log.lastEventWasReply = false;
        if (type == CURLINFO_HEADER_OUT && chunk.substr(0, 8) == "STARTTLS") {
            log.startTlsSent = true;
        }
    }
}

int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* context) {
    try {
        Record(*static_cast<ReplyLog*>(context), type, std::string_view(data, size));
    } catch (...) {
        // Nothing may leave a C callback; a reply text lost to a failed allocation is harmless.
    }
    // libcurl expects a debug callback to return 0.
    return 0;
}

struct Upload {
    const QByteArray& data;
    qsizetype sent = 0;
};

size_t OnRead(char* buffer, size_t size, size_t count, void* context) {
    auto& upload = *static_cast<Upload*>(context);
    const auto room = static_cast<qsizetype>(size * count);
    // Copies the smaller of libcurl's buffer room and the bytes left; returning 0 once everything
    // has been sent ends the upload.
    const qsizetype chunk = std::min(room, upload.data.size() - upload.sent);
    std::memcpy(buffer, upload.data.constData() + upload.sent, static_cast<size_t>(chunk));
    upload.sent += chunk;
    return static_cast<size_t>(chunk);
}

// Failures of the connection itself, never a verdict of the server.
bool IsTransportFailure(CURLcode code) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_USE_SSL_FAILED:
        case CURLE_GOT_NOTHING:
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_OUT_OF_MEMORY:
        case CURLE_READ_ERROR:
            return true;
        default:
            return false;
    }
}

// The name sent with EHLO: this machine's, when it is a plain host name.
QByteArray EhloName() {
    // Any other name, such as one with an underscore or non-ASCII letters, falls back to
    // "localhost" so that EHLO stays well-formed.
    static const QRegularExpression kHostName(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*)$"));
    const QString name = QSysInfo::machineHostName();
    return kHostName.match(name).hasMatch() ? name.toLatin1() : QByteArray("localhost");
}

QByteArray ServerUrl(const QString& server, bool implicitTls, int port) {
    QByteArray host = server.toUtf8();
    if (host.contains(':') && !host.startsWith('[')) {
        host = '[' + host + ']';  // an IPv6 address
    }
    return (implicitTls ? QByteArray("smtps://") : QByteArray("smtp://")) + host + ':' +
           QByteArray::number(port) + '/' + EhloName();
}

// A host name or an IP address; "host:port" is refused, as the port has a box of its own.
bool IsUsableServer(const QString& server) {
    // Exactly one colon means "host:port"; two or more are left for an IPv6 address.
    if (server.isEmpty() || server.count(QLatin1Char(':')) == 1) {
        return false;
    }
    for (const QChar c : server) {
        // Spaces, control characters and URL delimiters are refused because the name is put into
        // the URL unescaped.
        if (c.unicode() <= 0x20 || c.unicode() == 0x7F || QLatin1String("/@?#\\%").contains(c)) {
            return false;
        }
    }
    return true;
}

QString MessageIdDomain(const QString& senderEmail) {
    // Without an '@', lastIndexOf gives -1 and mid(0) takes the whole text, which is why the
    // contains check below is also needed.
    const QString domain = senderEmail.mid(senderEmail.lastIndexOf(QLatin1Char('@')) + 1);
    static const QRegularExpression kDomain(QStringLiteral("^[A-Za-z0-9.-]+$"));
    return senderEmail.contains(QLatin1Char('@')) && kDomain.match(domain).hasMatch()
               ? domain
               : QStringLiteral("localhost");
}

[[noreturn]] void Fail(const QString& message) {
    throw MailError(message.toStdString());
}

}  // namespace

// For example, code 550 with text "No such user" reads "The mail server answered: 550 No such
// user"; an empty text leaves only the code.
SmtpReplyError::SmtpReplyError(int replyCode, const std::string& replyText)
    : MailError("The mail server answered: " + std::to_string(replyCode) +
                (replyText.empty() ? std::string() : " " + replyText)),
      replyCode_(replyCode),
      replyText_(replyText) {}

SendMail::SendMail(const MailSettings& settings, const QString& body, const QString& senderName,
                   const QString& subject)
    : settings_(settings), recipients_(ParseAddressList(settings.recipient)) {
    // Trimming once here means the checks in Send, the URL and the Message-ID domain all see the
    // same value.
    settings_.server = settings_.server.trimmed();
    settings_.senderEmail = settings_.senderEmail.trimmed();
    MailMessage message;
    message.from = {senderName, settings_.senderEmail};
    message.to = recipients_;
    message.subject = subject;
    message.body = body;
    message.date = QDateTime::currentDateTime();
    // A fresh UUID for each object makes each Message-ID unique; its domain falls back to
    // localhost when the sender address gives no usable one.
    message.messageId = QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('@') +
                        MessageIdDomain(settings_.senderEmail);
    // Composed once, with the time of construction as its date; every Send of this object uploads
    // these same bytes.
    message_ = ComposeMessage(message);
}

void SendMail::Send() const {
    const QString& server = settings_.server;
    const int port = settings_.port;
    // Every check comes before any connection, so a settings mistake is reported in its own words
    // rather than as a libcurl error.
    if (!IsUsableServer(server)) {
        Fail(server.isEmpty()
                 ? QStringLiteral("No e-mail server is set")
                 : QStringLiteral("\"%1\" is not a valid e-mail server name").arg(server));
    }
    if (!IsValidSmtpPort(port)) {
        Fail(QStringLiteral("%1 is not a valid SMTP port").arg(port));
    }
    if (recipients_.empty()) {
        Fail(QStringLiteral("No recipient address is set"));
    }
    for (const MailAddress& recipient : recipients_) {
        if (!IsUsableAddress(recipient.address)) {
            Fail(QStringLiteral("\"%1\" is not a valid recipient address").arg(recipient.address));
        }
    }
    const QString& senderEmail = settings_.senderEmail;
    // An empty sender is allowed and is sent as "<>".
    if (!senderEmail.isEmpty() && !IsUsableAddress(senderEmail)) {
        Fail(QStringLiteral("\"%1\" is not a valid sender address").arg(senderEmail));
    }

    // For example, SSL with port 465 uses smtps, SSL with 587 uses smtp with STARTTLS required,
    // and SSL off never asks for TLS.
    const bool implicitTls = settings_.useSsl && port == kImplicitTlsPort;
    CurlEasy curl = MakeCurlEasy();
    CURL* handle = curl.get();
    const QByteArray url = ServerUrl(server, implicitTls, port);
    const QByteArray from = '<' + senderEmail.toUtf8() + '>';
    CurlList recipients;
    for (const MailAddress& recipient : recipients_) {
        const QByteArray address = '<' + recipient.address.toUtf8() + '>';
        AppendToList(recipients, address.constData());
    }
    const QByteArray user = settings_.login.toUtf8();
    const QByteArray password = settings_.password.toUtf8();
    const QByteArray caFile = settings_.caFile.toLocal8Bit();
    // libcurl writes its detailed error text here during the transfer; it starts empty so that an
    // unused buffer can be told apart below.
    char errorText[CURL_ERROR_SIZE] = {};
    ReplyLog replies;
    // The options below keep pointers into these locals, so they all stay in scope until
    // curl_easy_perform returns.
    Upload upload{message_};

    curl_easy_setopt(handle, CURLOPT_URL, url.constData());
    // Restricts the handle to SMTP and SMTPS, whatever the URL built from the settings says.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Keeps libcurl from using signals for its timeouts, which matters when sending from a worker
    // thread.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(handle, CURLOPT_SERVER_RESPONSE_TIMEOUT, kReplyTimeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L);  // feeds OnDebug, prints nothing
    curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, OnDebug);
    curl_easy_setopt(handle, CURLOPT_DEBUGDATA, &replies);
    if (settings_.useSsl && !implicitTls) {
        // TLS or nothing: without a successful STARTTLS libcurl stops before the login.
        curl_easy_setopt(handle, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    }
    if (!caFile.isEmpty()) {
        curl_easy_setopt(handle, CURLOPT_CAINFO, caFile.constData());
    }
    if (!settings_.login.isEmpty()) {
        curl_easy_setopt(handle, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, password.constData());
        // With the mechanism forced to LOGIN, a server that lacks it fails with
        // CURLE_LOGIN_DENIED, which is reported below.
        curl_easy_setopt(handle, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    }
    curl_easy_setopt(handle, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, OnRead);
    curl_easy_setopt(handle, CURLOPT_READDATA, &upload);
    curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message_.size()));

    const CURLcode result = curl_easy_perform(handle);
    if (result == CURLE_OK) {
        return;
    }
    if (result == CURLE_USE_SSL_FAILED) {
        // Not a refusal of the message, whatever the reply's code: nothing was sent.
        if (replies.startTlsSent && replies.lastEventWasReply) {
            Fail(QStringLiteral("The mail server %1:%2 refused STARTTLS (%3 %4); the message was "
                                "not sent")
                     .arg(server)
                     .arg(port)
                     .arg(replies.lastCode)
                     .arg(QString::fromStdString(replies.lastText)));
        }
        Fail(QStringLiteral("The mail server %1:%2 does not offer STARTTLS; the message was not "
                            "sent")
                 .arg(server)
                 .arg(port));
    }
    // The error buffer is preferred because it names the specific cause; curl_easy_strerror gives
    // only the generic text for the code.
    const std::string detail = errorText[0] != '\0' ? errorText : curl_easy_strerror(result);
    // A reply ended the exchange when it was the last thing that happened and it was either a
    // refusal (4xx, 5xx) or a reply libcurl names as the cause (e.g. 250 where 354 belongs).
    // Otherwise the failure is the connection's own or libcurl's (no usable AUTH mechanism).
    const bool replyEnded = !IsTransportFailure(result) && replies.lastEventWasReply &&
                            replies.lastCode != 0 &&
                            (replies.lastCode >= 400 ||
                             detail.find(std::to_string(replies.lastCode)) != std::string::npos);
    if (replyEnded) {
        throw SmtpReplyError(replies.lastCode, replies.lastText);
    }
    if (result == CURLE_LOGIN_DENIED) {
        // Refused by no reply: the server offers no mechanism the login can use.
        Fail(QStringLiteral("The mail server %1:%2 does not offer AUTH LOGIN for the login")
                 .arg(server)
                 .arg(port));
    }
    Fail(QStringLiteral("Cannot send the e-mail through %1:%2: %3")
             .arg(server)
             .arg(port)
             .arg(QString::fromStdString(detail)));
}

SendMail MakeNotificationMail(const MailSettings& settings, const QString& body,
                              const Translator& translate) {
    // Notification mails always use this sender name and a translated subject.
    return SendMail(settings, body, QStringLiteral("Marvolt Scanner"), translate("New car found"));
}

std::optional<QString> SendAndReport(const SendMail& mail) {
    try {
        mail.Send();
        return std::nullopt;
    } catch (const SmtpReplyError& error) {
        // A 250 reaches this point only when libcurl's error text named it, since it is below 400;
        // it is still an acceptance and is reported as sent.
        if (error.ReplyCode() == 250) {
            return std::nullopt;
        }
        return QString::fromStdString(error.what());
    } catch (const std::exception& error) {
        // Every other std::exception, from a check or the transport, is reported in its own text.
        return QString::fromStdString(error.what());
    }
}

}  // namespace marvolt
