/*
 * Helpers for the packaging tests that inspect a desktop entry. DesktopEntryKeys reads the
 * key-value lines of the file's main group. DesktopFileComplaints runs desktop-file-validate and
 * keeps every output line except hints.
 */
#include "packaging/desktop_entry.h"

#include <QFile>
#include <QProcess>
#include <QTextStream>

namespace marvolt::test {

QMap<QString, QString> DesktopEntryKeys(const QString& file) {
    QMap<QString, QString> keys;
    QFile entry(file);
    if (!entry.open(QIODevice::ReadOnly)) {
        return keys;
    }
    QTextStream lines(&entry);
    QString group;
    while (!lines.atEnd()) {
        const QString line = lines.readLine();
        // A line starting with '[' opens a group. Keys are collected only while the group is
        // exactly "[Desktop Entry]", so later groups are ignored.
        if (line.startsWith(QLatin1Char('['))) {
            group = line;
        } else if (group == QLatin1String("[Desktop Entry]") &&
                   !line.startsWith(QLatin1Char('#')) && line.contains(QLatin1Char('='))) {
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            // Splitting at the first '=' keeps any later '=' in the value. A repeated key replaces
            // the earlier value.
            keys.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
        }
    }
    return keys;
}

QString DesktopFileComplaints(const QString& file) {
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(QStringLiteral("desktop-file-validate"), {file});
    // This branch is also taken when the validator cannot be started at all.
    if (!validate.waitForFinished(30000)) {
        return QStringLiteral("desktop-file-validate did not run: ") + validate.errorString();
    }
    QString complaints;
    for (const QString& line : QString::fromUtf8(validate.readAll()).split(QLatin1Char('\n'))) {
        if (!line.isEmpty() && !line.contains(QLatin1String(": hint: "))) {
            complaints += line + QLatin1Char('\n');
        }
    }
    // A nonzero exit whose output held only hints still counts as a complaint.
    if (validate.exitCode() != 0 && complaints.isEmpty()) {
        complaints = QStringLiteral("desktop-file-validate failed without a word");
    }
    return complaints;
}

}  // namespace marvolt::test
