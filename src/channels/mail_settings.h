#pragma once

#include <QString>

namespace marvolt {

class SettingsStore;

inline constexpr int kDefaultSmtpPort = 25;

constexpr bool IsValidSmtpPort(int port) {
    return port >= 1 && port <= 65535;
}

// Where and how an e-mail goes: the stored settings of the notification e-mail, or the values
// the user is trying out for the test e-mail.
struct MailSettings {
    QString server;
    QString login;  // empty: no authentication
    QString password;
    bool useSsl = false;
    int port = kDefaultSmtpPort;
    QString recipient;  // one or more addresses, separated by commas
    QString senderEmail;
    QString caFile;  // empty: trust the system's authorities

    // The stored settings; a missing key gives the sending path's default (empty, port 25,
    // SSL off). Raises ConversionError when the stored port is not a port from 1 to 65535 or
    // the SSL flag is not a boolean, and DatabaseError when the store cannot be read.
    static MailSettings Read(const SettingsStore& store);
};

}  // namespace marvolt
