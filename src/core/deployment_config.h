#pragma once

#include <QString>

namespace marvolt {

// Where the programs find their database and their peers, and whom the e-mail trusts, from
// marvolt.ini (the file named by MARVOLT_CONFIG, else the shared one: beside the executables or
// installed, see SharedFilePath). Out of the box they talk to marvolt-simulator on port 8080.
struct DeploymentConfig {
    QString siteBaseUrl;  // scheme, host and port of the classifieds site
    QString smsBaseUrl;   // scheme, host and port of the SMS gateway
    QString smsUser;
    QString smsPassword;
    // [database] Path, made absolute (a relative path counts from the file's folder); empty
    // when not set.
    QString databasePath;
    // [mail] CaFile, made absolute like the database path: a PEM file whose authorities alone
    // are trusted for the e-mail's TLS; empty: the system's.
    QString mailCaFile;

    // Reads the file; a missing file or key gives the defaults.
    static DeploymentConfig Load();
    // The file Load() reads.
    static QString FilePath();
};

}  // namespace marvolt
