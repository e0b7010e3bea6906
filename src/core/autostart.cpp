/*
 * Switches start at login on or off by writing or removing a desktop entry in the autostart folder
 * under the generic config location. AutostartEnabled reports only whether that file exists.
 * EnableAutostart escapes the program path through ExecValue into the Exec line, creates the
 * folder if needed and writes the file as a whole. DisableAutostart removes the file if it is
 * there. Failures raise AutostartError with a translated message naming the path. The file name is
 * fixed, so enabling again replaces the earlier entry.
 */
#include "core/autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>

namespace marvolt {

namespace {

// The program as the Exec key's one argument: quoted when it holds a character the key
// reserves, then escaped as a string value of the file.
QString ExecValue(const QString& program) {
    const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString argument;
    if (std::any_of(program.begin(), program.end(),
                    [&reserved](QChar c) { return reserved.contains(c); })) {
        argument += QLatin1Char('"');
        for (const QChar c : program) {
            if (QStringLiteral("\"`$\\").contains(c)) {
                argument += QLatin1Char('\\');
            }
            argument += c;
        }
        argument += QLatin1Char('"');
    } else {
        argument = program;
    }
    // A lone % would start a field code such as %f, so each % is doubled.
    argument.replace(QLatin1Char('%'), QStringLiteral("%%"));  // not a field code

    // The second pass applies the file's escapes for string values. For example, /a$b becomes
    // "/a\$b" after quoting, and "/a\\$b" here.
    QString value;
    for (const QChar c : argument) {
        if (c == QLatin1Char('\\')) {
            value += QStringLiteral("\\\\");
        } else if (c == QLatin1Char('\n')) {
            value += QStringLiteral("\\n");
        } else if (c == QLatin1Char('\t')) {
            value += QStringLiteral("\\t");
        } else if (c == QLatin1Char('\r')) {
            value += QStringLiteral("\\r");
        } else {
            value += c;
        }
    }
    return value;
}

}  // namespace

QString AutostartFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/marvolt-scanner.desktop");
}

// Only the file's presence is checked, not its content.
bool AutostartEnabled() {
    return QFileInfo::exists(AutostartFile());
}

void EnableAutostart(const QString& program, const Translator& translate) {
    const QString path = AutostartFile();
    const auto failed = [&](const QString& reason) {
        return AutostartError(translate("The autostart file \"%1\" cannot be written: %2")
                                  .arg(path, reason)
                                  .toStdString());
    };
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        throw failed(translate("its folder cannot be created"));
    }
    const QString entry = QStringLiteral(
                              "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name=Marvolt Scanner\n"
                              "Comment=Finds new used-vehicle listings first and announces them\n"
                              "Exec=%1\n"
                              "Icon=marvolt-scanner\n"
                              "Terminal=false\n"
                              "X-GNOME-Autostart-enabled=true\n")
                              .arg(ExecValue(program));
    // Written whole or not at all: a half-written entry would start nothing.
    QSaveFile file(path);
    // Only commit puts the file in place; on any failure before it, QSaveFile discards the
    // temporary file and leaves the old entry as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(entry.toUtf8()) < 0 || !file.commit()) {
        throw failed(file.errorString());
    }
}

void DisableAutostart(const Translator& translate) {
    const QString path = AutostartFile();
    QFile file(path);
    // A file that is already absent is not an error.
    if (file.exists() && !file.remove()) {
        throw AutostartError(translate("The autostart file \"%1\" cannot be removed: %2")
                                 .arg(path, file.errorString())
                                 .toStdString());
    }
}

}  // namespace marvolt
