#include "core/deployment_config.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "core/shared_files.h"

namespace marvolt {

namespace {

// Out of the box the programs talk to marvolt-simulator on loopback.
const QString kDefaultBaseUrl = QStringLiteral("http://127.0.0.1:8080");

// A trailing "/" would double the one every request path starts with.
QString WithoutTrailingSlash(QString url) {
    while (url.endsWith(QLatin1Char('/'))) {
        url.chop(1);
    }
    return url;
}

// A path named in the file, made absolute: a relative one counts from the file's folder.
QString FilePathKey(const QSettings& ini, const QString& key, const QString& file) {
    const QString path = ini.value(key).toString();
    if (path.isEmpty()) {
        return path;
    }
    return QDir::cleanPath(QFileInfo(file).absoluteDir().absoluteFilePath(path));
}

}  // namespace

QString DeploymentConfig::FilePath() {
    const QString named = qEnvironmentVariable("MARVOLT_CONFIG");
    return named.isEmpty() ? SharedFilePath(QStringLiteral("marvolt.ini")) : named;
}

DeploymentConfig DeploymentConfig::Load() {
    const QString file = FilePath();
    const QSettings ini(file, QSettings::IniFormat);
    DeploymentConfig config;
    config.databasePath = FilePathKey(ini, QStringLiteral("database/Path"), file);
    config.mailCaFile = FilePathKey(ini, QStringLiteral("mail/CaFile"), file);
    config.siteBaseUrl =
        WithoutTrailingSlash(ini.value(QStringLiteral("site/BaseUrl"), kDefaultBaseUrl).toString());
    config.smsBaseUrl =
        WithoutTrailingSlash(ini.value(QStringLiteral("sms/BaseUrl"), kDefaultBaseUrl).toString());
    config.smsUser = ini.value(QStringLiteral("sms/User"), QStringLiteral("demo")).toString();
    config.smsPassword =
        ini.value(QStringLiteral("sms/Password"), QStringLiteral("demo")).toString();
    return config;
}

}  // namespace marvolt
