#pragma once

#include <QString>

namespace marvolt {

inline constexpr int kDefaultSmtpPort = 25;
inline constexpr int kMinSmtpPort = 1;
inline constexpr int kMaxSmtpPort = 65535;

constexpr bool IsValidSmtpPort(int port) {
    return port >= kMinSmtpPort && port <= kMaxSmtpPort;
}

// Where and how an e-mail goes: the stored settings of the notification e-mail
// (ConfigurationSettings), or the values the user is trying out for the test e-mail.
struct MailSettings {
    QString server;
    QString login;  // empty: no authentication
    QString password;
    bool useSsl = false;
    int port = kDefaultSmtpPort;
    QString recipient;  // one or more addresses, separated by commas
    QString senderEmail;
    QString caFile;  // empty: trust the system's authorities
};

}  // namespace marvolt
