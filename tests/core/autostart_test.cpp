// The autostart entry in a temporary XDG_CONFIG_HOME: written for programs at awkward paths,
// checked by desktop-file-validate and started by GLib's launcher as a session would.
#include "core/autostart.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "packaging/desktop_entry.h"
#include "packaging/scoped_environment.h"
#include "support/qt_print.h"
#include "support/wait_until.h"

namespace marvolt::test {
namespace {

// Each test gets a fresh temporary root, and XDG_CONFIG_HOME is pointed at its "config" folder, so
// the autostart entry is written there and not in the user's own configuration.
class AutostartTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        environment_.Set("XDG_CONFIG_HOME", root_.filePath(QStringLiteral("config")));
    }

    QString Path(const QString& relative) const { return root_.filePath(relative); }

    // A program that leaves a mark when it starts, in a folder named `folder`.
    QString MarkingProgram(const QString& folder) const {
        // The program's own name, "run me", holds a space, so every Exec value in these tests
        // needs quoting.
        const QString program = QDir(Path(folder)).filePath(QStringLiteral("run me"));
        EXPECT_TRUE(QDir().mkpath(Path(folder)));
        QFile script(program);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        // The script proves it ran by writing to the file named in MARK_FILE. That variable
        // reaches it through gio, which inherits the test's environment.
        script.write("#!/bin/sh\necho started > \"$MARK_FILE\"\n");
        // The owner execute bit is needed for the launcher to run the script directly through its
        // #! line.
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ExeOwner);
        return program;
    }

    QTemporaryDir root_;
    ScopedEnvironment environment_;
};

TEST_F(AutostartTest, TheEntryIsUnderXdgConfigHomeOrTheHomeFolder) {
    // The entry lies under XDG_CONFIG_HOME while that variable is set. Once it is unset, the entry
    // falls back to HOME/.config.
    EXPECT_EQ(AutostartFile(), Path(QStringLiteral("config/autostart/marvolt-scanner.desktop")));
    environment_.Unset("XDG_CONFIG_HOME");
    environment_.Set("HOME", Path(QStringLiteral("home")));
    EXPECT_EQ(AutostartFile(),
              Path(QStringLiteral("home/.config/autostart/marvolt-scanner.desktop")));
}

TEST_F(AutostartTest, TheSessionStartsTheProgramWhereverItLies) {
    // Characters the Exec key reserves, each in a folder name of its own.
    const QString folders[] = {
        QStringLiteral("plain"),          QStringLiteral("with space"),
        QStringLiteral("dollar$HOME"),    QStringLiteral("quote\"d"),
        QStringLiteral("back\\slash"),    QStringLiteral("back`tick"),
        QStringLiteral("single'quote"),   QStringLiteral("semi;colon&amp"),
        QStringLiteral("star*question?"), QStringLiteral("paren(thesis)"),
    };
    // One mark path serves every folder, so it is removed before each launch to keep an earlier
    // program's mark from passing the check.
    const QString mark = Path(QStringLiteral("mark"));
    environment_.Set("MARK_FILE", mark);
    for (const QString& folder : folders) {
        SCOPED_TRACE(folder.toStdString());
        const QString program = MarkingProgram(folder);
        EnableAutostart(program, EnglishText);
        ASSERT_TRUE(AutostartEnabled());
        // An empty string means desktop-file-validate had no complaint about the file.
        EXPECT_EQ(DesktopFileComplaints(AutostartFile()), QString());
        const auto keys = DesktopEntryKeys(AutostartFile());
        EXPECT_EQ(keys.value(QStringLiteral("Name")), QStringLiteral("Marvolt Scanner"));
        EXPECT_EQ(keys.value(QStringLiteral("Icon")), QStringLiteral("marvolt-scanner"));
        EXPECT_EQ(keys.value(QStringLiteral("Type")), QStringLiteral("Application"));

        QFile::remove(mark);
        QProcess launch;
        launch.setProcessChannelMode(QProcess::MergedChannels);
        // `gio launch` starts the entry the way a desktop session would. Merged channels put any
        // launcher error into the failure message below.
        launch.start(QStringLiteral("gio"), {QStringLiteral("launch"), AutostartFile()});
        ASSERT_TRUE(launch.waitForFinished(30000));
        EXPECT_EQ(launch.exitCode(), 0) << launch.readAll().toStdString();
        // gio may return before the script has run, so the test polls for the mark instead of
        // checking once.
        EXPECT_TRUE(WaitUntil([&] { return QFile::exists(mark); })) << "the program did not start";
    }
}

TEST_F(AutostartTest, APercentSignIsNotTakenForAFieldCode) {
    // GLib's launcher looks for the program before it reads "%%" as "%", so only the file's
    // form is checked here.
    const QString program = MarkingProgram(QStringLiteral("100%d"));
    EnableAutostart(program, EnglishText);
    EXPECT_EQ(DesktopFileComplaints(AutostartFile()), QString());
    // Traced: the folder "100%d" appears in Exec as "100%%d", inside one pair of double quotes
    // around the whole path. A single "%d" would be read as a field code.
    EXPECT_EQ(DesktopEntryKeys(AutostartFile()).value(QStringLiteral("Exec")),
              QLatin1Char('"') + root_.path() + QStringLiteral("/100%%d/run me\""));
}

TEST_F(AutostartTest, DisablingRemovesTheEntryAndIsQuietWhenThereIsNone) {
    // Disabling when no entry exists is called first and must not throw.
    DisableAutostart(EnglishText);
    EXPECT_FALSE(AutostartEnabled());
    EnableAutostart(QStringLiteral("/usr/bin/true"), EnglishText);
    EXPECT_TRUE(AutostartEnabled());
    DisableAutostart(EnglishText);
    EXPECT_FALSE(AutostartEnabled());
    // Only the entry file goes; the autostart folder is left in place.
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("config/autostart"))).isDir())
        << "the folder is the user's, shared with other entries";
}

TEST_F(AutostartTest, FailuresNameTheFileAndTheReason) {
    // Plain files where folders or the entry should be: not even root gets past them.
    {
        // A plain file named "config" stands where XDG_CONFIG_HOME should be a folder, so the
        // autostart folder cannot be created.
        QFile blocker(Path(QStringLiteral("config")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    try {
        EnableAutostart(QStringLiteral("/usr/bin/true"), EnglishText);
        ADD_FAILURE() << "no error";
    } catch (const AutostartError& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()),
                  QStringLiteral("The autostart file \"%1\" cannot be written: its folder cannot "
                                 "be created")
                      .arg(AutostartFile()));
    }
    ASSERT_TRUE(QFile::remove(Path(QStringLiteral("config"))));

    // A folder in the entry's place cannot be removed as a file.
    ASSERT_TRUE(QDir().mkpath(AutostartFile() + QStringLiteral("/inside")));
    EXPECT_TRUE(AutostartEnabled());
    try {
        DisableAutostart(EnglishText);
        ADD_FAILURE() << "no error";
    } catch (const AutostartError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what())
                        .startsWith(QStringLiteral("The autostart file \"%1\" cannot be removed: ")
                                        .arg(AutostartFile())))
            << error.what();
    }
    try {
        EnableAutostart(QStringLiteral("/usr/bin/true"), EnglishText);
        ADD_FAILURE() << "no error";
    } catch (const AutostartError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what())
                        .startsWith(QStringLiteral("The autostart file \"%1\" cannot be written: ")
                                        .arg(AutostartFile())))
            << error.what();
    }
}

}  // namespace
}  // namespace marvolt::test
