#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "channels/mail_message.h"
#include "channels/mail_settings.h"
#include "core/translator.h"

namespace marvolt {

// An e-mail could not be sent; what() is the message for the user.
class MailError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The mail server answered a command with a reply that ended the exchange.
class SmtpReplyError : public MailError {
  public:
    SmtpReplyError(int replyCode, const std::string& replyText);
    int ReplyCode() const { return replyCode_; }
    // The reply's text after the code, continuation lines joined with blanks.
    const std::string& ReplyText() const { return replyText_; }

  private:
    int replyCode_;
    std::string replyText_;
};

// One plain-text e-mail delivered over SMTP. Port 465 with `useSsl` means TLS from the first
// byte; any other port with `useSsl` switches to TLS by STARTTLS, and when the server does not
// offer it or refuses it nothing is sent, neither the login nor the message. "AUTH LOGIN" is
// used only when a login is given. Every wait for the network is bounded by 3 seconds. The
// server's certificate is verified against the system's trusted authorities unless the
// settings name a CA file. Holds no connection between sends, so it may be made on one thread
// and sent from another.
class SendMail {
  public:
    SendMail(const MailSettings& settings, const QString& body, const QString& senderName,
             const QString& subject);

    // Connects, sends the message to every recipient and disconnects. Raises SmtpReplyError
    // when the server refuses a step and MailError for every other failure.
    void Send() const;

  private:
    MailSettings settings_;
    std::vector<MailAddress> recipients_;
    QByteArray message_;
};

// The e-mail this program sends, about a found vehicle or as the test: sender name
// "Marvolt Scanner" and the subject "New car found", translated now.
SendMail MakeNotificationMail(const MailSettings& settings, const QString& body,
                              const Translator& translate = EnglishText);

// Runs Send and says what the user is to be told: nothing when the message counts as sent
// (a refused reply whose code is 250 included), otherwise the failure's message.
std::optional<QString> SendAndReport(const SendMail& mail);

}  // namespace marvolt
