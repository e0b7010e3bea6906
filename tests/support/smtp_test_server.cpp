/*
 * Runs an SMTP server script under Python as a child process that writes one JSON event per line
 * on standard output. The constructor waits for a "ready" event carrying the port, or an "error"
 * event carrying errno and a message, and otherwise records why it failed. Every event call goes
 * through Read, which keeps any partial line in buffer_ between calls. TestCertificate makes one
 * self-signed certificate per process for the TLS options.
 */
#include "support/smtp_test_server.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <stdexcept>

namespace marvolt::test {

namespace {

constexpr int kStartTimeoutMs = 15000;

}  // namespace

SmtpTestServer::SmtpTestServer(const QStringList& options) {
    // Standard error stays apart from the JSON on standard output and is read if the server exits
    // early.
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start(QStringLiteral(MARVOLT_SMTP_PYTHON),
                   QStringList{QStringLiteral(MARVOLT_SMTP_SERVER_SCRIPT)} + options);
    if (!process_.waitForStarted(kStartTimeoutMs)) {
        error_ = QStringLiteral("python does not start: ") + process_.errorString();
        return;
    }
    QDeadlineTimer deadline(kStartTimeoutMs);
    while (!deadline.hasExpired()) {
        // With an empty kind, Read returns as soon as any events have arrived, so the loop checks
        // each batch.
        for (const QJsonObject& event : Read(static_cast<int>(deadline.remainingTime()), {})) {
            const QString kind = event.value(QStringLiteral("event")).toString();
            if (kind == QLatin1String("ready")) {
                port_ = event.value(QStringLiteral("port")).toInt();
                return;
            }
            if (kind == QLatin1String("error")) {
                // bindErrno_ holds the errno of a failed start, for instance when the port is
                // taken.
                bindErrno_ = event.value(QStringLiteral("errno")).toInt();
                error_ = event.value(QStringLiteral("message")).toString();
                return;
            }
        }
        if (process_.state() == QProcess::NotRunning) {
            error_ = QStringLiteral("the server ended: ") +
                     QString::fromUtf8(process_.readAllStandardError());
            return;
        }
    }
    // Reached when no ready or error event came before the 15-second deadline.
    error_ = QStringLiteral("the server did not report ready");
}

SmtpTestServer::~SmtpTestServer() {
    if (process_.state() != QProcess::NotRunning) {
        // The server is killed rather than asked to stop, with up to 5 seconds for it to finish.
        process_.kill();
        process_.waitForFinished(5000);
    }
}

std::vector<QJsonObject> SmtpTestServer::EventsUntil(const QString& kind, int timeoutMs) {
    return Read(timeoutMs, kind);
}

std::vector<QJsonObject> SmtpTestServer::EventsUntilMessage(int timeoutMs) {
    return Read(timeoutMs, QStringLiteral("message"));
}

std::vector<QJsonObject> SmtpTestServer::PendingEvents(int waitMs) {
    return Read(waitMs, QString());
}

// With a kind, Read collects events until one of that kind arrives; without one, it returns the
// first batch read.
std::vector<QJsonObject> SmtpTestServer::Read(int timeoutMs, const QString& untilKind) {
    const bool until = !untilKind.isEmpty();
    std::vector<QJsonObject> events;
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        buffer_ += process_.readAllStandardOutput();
        qsizetype end;
        while ((end = buffer_.indexOf('\n')) >= 0) {
            const QByteArray line = buffer_.left(end);
            // The line and its break are removed, so the unfinished rest stays in buffer_ for the
            // next call.
            buffer_.remove(0, end + 1);
            // A line that is not a JSON object gives an empty object, which is still returned.
            const QJsonObject event = QJsonDocument::fromJson(line).object();
            events.push_back(event);
            if (until && event.value(QStringLiteral("event")).toString() == untilKind) {
                // Events after the match stay unparsed in buffer_ for the next call.
                return events;
            }
        }
        if (!until && !events.empty()) {
            return events;
        }
        if (deadline.hasExpired() || process_.state() == QProcess::NotRunning) {
            // When waiting for a kind that never came, the events seen so far are dropped and an
            // empty list is returned.
            return until ? std::vector<QJsonObject>() : events;
        }
        // The wait is at least 1 ms, so a deadline with no time limit (remainingTime -1) still
        // waits.
        process_.waitForReadyRead(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)));
    }
}

TestCertificate::TestCertificate() {
    if (!folder_.isValid()) {
        throw std::runtime_error("no temporary folder for the test certificate");
    }
    // openssl's messages and output share one channel, so a failure message carries its
    // explanation.
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral(MARVOLT_OPENSSL),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1"),
                   QStringLiteral("-keyout"), KeyFile(), QStringLiteral("-out"), CertFile()});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
        throw std::runtime_error("openssl could not make the test certificate: " +
                                 openssl.readAll().toStdString());
    }
}

const TestCertificate& TestCertificate::Get() {
    // Built on the first call only and shared by every caller; if the constructor throws, the next
    // call tries again.
    static const TestCertificate certificate;
    return certificate;
}

QStringList TlsOptions() {
    const TestCertificate& certificate = TestCertificate::Get();
    return {QStringLiteral("--cert"), certificate.CertFile(), QStringLiteral("--key"),
            certificate.KeyFile()};
}

}  // namespace marvolt::test
