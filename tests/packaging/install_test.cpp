// `cmake --install` of this build into a temporary prefix, once for all cases: what it puts
// there, whether the desktop's and the distribution's validators accept it, and whether the
// installed programs find their files from there and keep the user's data in the XDG folders
// when started from another folder.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

#include "core/deployment_config.h"
#include "core/shared_files.h"
#include "language/translation.h"
#include "packaging/desktop_entry.h"
#include "packaging/scoped_environment.h"
#include "support/qt_print.h"

namespace marvolt::test {
namespace {

// Icon sizes in pixels. Each one is expected at hicolor/NxN/apps with that width and height.
const QString kPngSizes[] = {QStringLiteral("16"),  QStringLiteral("22"), QStringLiteral("24"),
                             QStringLiteral("32"),  QStringLiteral("48"), QStringLiteral("64"),
                             QStringLiteral("128"), QStringLiteral("256")};

// exitCode stays -1 when the program timed out, failed to start or crashed.
struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs `program` in `folder` with `environment` and waits for its end.
Outcome RunProgram(const QString& program, const QStringList& arguments,
                   const QProcessEnvironment& environment, const QString& folder) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    Outcome outcome;
    // Waits at most two minutes. On time-out or start failure, the process is killed and reaped,
    // so no child outlives the QProcess, and the error text becomes the outcome.
    if (!process.waitForFinished(120000)) {
        outcome.err = program + QStringLiteral(": ") + process.errorString();
        process.kill();
        process.waitForFinished();
        return outcome;
    }
    // After a crash QProcess's exit code carries no meaning, so -1 is reported instead.
    outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    outcome.out = QString::fromUtf8(process.readAllStandardOutput());
    outcome.err = QString::fromUtf8(process.readAllStandardError());
    return outcome;
}

// Formats an outcome for assertion messages: exit code, then standard output and standard error
// under their own markers.
std::string Describe(const Outcome& outcome) {
    return QStringLiteral("exit %1\n--- out\n%2--- err\n%3")
        .arg(outcome.exitCode)
        .arg(outcome.out, outcome.err)
        .toStdString();
}

QString ReadText(const QString& path) {
    QFile file(path);
    // An unreadable file gives an empty string, so a caller's contains() check fails instead of
    // erroring.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The width and height a PNG file's header gives, or {0, 0}.
std::pair<int, int> PngSize(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {0, 0};
    }
    // A PNG starts with an 8-byte signature and a 4-byte chunk length. The type "IHDR" sits at
    // byte 12, then the width at 16 and the height at 20, both big-endian.
    const QByteArray head = file.read(24);
    if (head.size() < 24 || !head.startsWith("\x89PNG\r\n\x1a\n") || head.mid(12, 4) != "IHDR") {
        return {0, 0};
    }
    // Folds four big-endian bytes into an int. For example, 00 00 01 00 gives 256.
    const auto number = [&head](int at) {
        int value = 0;
        for (int i = 0; i < 4; ++i) {
            value = (value << 8) | static_cast<unsigned char>(head[at + i]);
        }
        return value;
    };
    return {number(16), number(20)};
}

class InstallTest : public ::testing::Test {
  protected:
    // The install runs once for the whole suite. Its outcome is stored rather than asserted, so
    // every test can report the same failure from SetUp.
    static void SetUpTestSuite() {
        root_ = new QTemporaryDir;
        // The working folder is the temporary root, and the prefix is a folder inside it.
        installed_ =
            new Outcome(RunProgram(QStringLiteral(MARVOLT_CMAKE),
                                   {QStringLiteral("--install"), QStringLiteral(MARVOLT_BUILD),
                                    QStringLiteral("--prefix"), Prefix()},
                                   QProcessEnvironment::systemEnvironment(), root_->path()));
    }
    static void TearDownTestSuite() {
        delete installed_;
        // Deleting the QTemporaryDir removes the prefix and every user folder with it.
        delete root_;
    }

    // Each test stops before touching the prefix if the install failed, and prints its output.
    void SetUp() override { ASSERT_EQ(installed_->exitCode, 0) << Describe(*installed_); }

    // FreshUser folders are made beside the prefix in the same temporary root, not inside it.
    static QString Prefix() { return root_->filePath(QStringLiteral("prefix")); }
    static QString Installed(const QString& relative) { return QDir(Prefix()).filePath(relative); }
    static QString Bin() { return Installed(QStringLiteral("bin")); }

    // A user's session that knows nothing of the build: its own home and XDG folders under
    // `name`, no marvolt.ini named, and the working folder elsewhere.
    static QProcessEnvironment FreshUser(const QString& name) {
        const QDir user(root_->filePath(name));
        for (const char* folder : {"home", "data", "config", "runtime", "elsewhere"}) {
            EXPECT_TRUE(user.mkpath(QLatin1String(folder)));
        }
        // The runtime folder is made readable, writable and searchable by its owner only, as the
        // XDG base directory rules require of XDG_RUNTIME_DIR.
        QFile::setPermissions(
            user.filePath(QStringLiteral("runtime")),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Removing the variable means a programme run in this environment is not pointed at any
        // configuration file by name.
        environment.remove(QStringLiteral("MARVOLT_CONFIG"));
        environment.insert(QStringLiteral("HOME"), user.filePath(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), user.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           user.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                           user.filePath(QStringLiteral("runtime")));
        return environment;
    }

    // Inline statics need no definition outside the class. They are pointers because the folder
    // and the outcome are created in SetUpTestSuite and freed in TearDownTestSuite.
    static inline QTemporaryDir* root_ = nullptr;
    static inline Outcome* installed_ = nullptr;
};

TEST_F(InstallTest, TheProgramsAndTheirSharedFilesAreInPlace) {
    QStringList programs = {QStringLiteral("marvolt"), QStringLiteral("marvolt-simulator")};
    // The tray program is built and installed only when MARVOLT_GUI is set.
    if (MARVOLT_GUI) {
        programs << QStringLiteral("marvolt-scanner");
    }
    for (const QString& program : programs) {
        EXPECT_TRUE(QFileInfo(QDir(Bin()).filePath(program)).isExecutable())
            << program.toStdString();
    }
    // The installed bin folder must not contain the build tree's database.
    EXPECT_FALSE(QFile::exists(QDir(Bin()).filePath(QStringLiteral("MARVOLT.FDB"))))
        << "the build tree's database stays there";
    EXPECT_TRUE(RunsInstalled(Bin()));

    // Every catalogue of the sources, found through the lookup the programs use.
    const QString catalogues = SharedFilePath(Bin(), QStringLiteral("locale"));
    // The programs' lookup must resolve "locale" from the bin folder to the installed share
    // folder.
    EXPECT_EQ(catalogues, Installed(QStringLiteral("share/marvolt-scanner/locale")));
    const QStringList sources =
        QDir(QStringLiteral(MARVOLT_SOURCE "/locale")).entryList({QStringLiteral("*.po")});
    ASSERT_FALSE(sources.isEmpty());
    for (const QString& po : sources) {
        // baseName drops the extension, so "pl.po" is expected as pl/LC_MESSAGES/default.mo.
        const QString code = QFileInfo(po).baseName();
        EXPECT_TRUE(QFile::exists(
            QDir(catalogues).filePath(code + QStringLiteral("/LC_MESSAGES/default.mo"))))
            << code.toStdString();
    }
    // Loading through the installed folder shows the catalogues work from there, with
    // "de_DE.UTF-8" reaching the German one by its first two letters.
    const Translation german(catalogues, QStringLiteral("de_DE.UTF-8"));
    EXPECT_EQ(german.Translate("Configuration"), QStringLiteral("Konfiguration"));
    const Translation polish(catalogues, QStringLiteral("pl"));
    EXPECT_EQ(polish.Translate("Start with the desktop session"),
              QStringLiteral("Uruchamiaj razem z sesją pulpitu"));

    if (MARVOLT_GUI) {
        const QString horn = SharedFilePath(Bin(), QStringLiteral("Horn.wav"));
        EXPECT_EQ(horn, Installed(QStringLiteral("share/marvolt-scanner/Horn.wav")));
        QFile wave(horn);
        ASSERT_TRUE(wave.open(QIODevice::ReadOnly));
        // A RIFF WAVE header holds "RIFF" at byte 0, the size at 4 and "WAVE" at 8, so 12 bytes
        // cover both tags.
        const QByteArray head = wave.read(12);
        EXPECT_TRUE(head.startsWith("RIFF") && head.endsWith("WAVE"));
    }

    // The engine's settings for several programs on one file, beside links to the engine's own
    // plug-ins, which the installed programs' commands above attached through.
    const QString engine = SharedFilePath(Bin(), QStringLiteral("firebird"));
    EXPECT_EQ(engine, Installed(QStringLiteral("share/marvolt-scanner/firebird")));
    QFile settings(engine + QStringLiteral("/firebird.conf"));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_TRUE(settings.readAll().contains("ServerMode = Classic"));
    // The plug-ins folder must be a symbolic link, and the engine library must be reachable
    // through it.
    EXPECT_TRUE(QFileInfo(engine + QStringLiteral("/plugins")).isSymLink());
    EXPECT_TRUE(QFileInfo(engine + QStringLiteral("/plugins/libEngine12.so")).exists());

    // The default marvolt.ini gives exactly what no file at all gives.
    const QString ini = SharedFilePath(Bin(), QStringLiteral("marvolt.ini"));
    EXPECT_EQ(ini, Installed(QStringLiteral("share/marvolt-scanner/marvolt.ini")));
    ScopedEnvironment environment;
    environment.Set("MARVOLT_CONFIG", ini);
    const DeploymentConfig installed = DeploymentConfig::Load();
    // A file that does not exist gives the built-in defaults. Each field is compared with what the
    // installed file gives.
    environment.Set("MARVOLT_CONFIG", root_->filePath(QStringLiteral("no-such.ini")));
    const DeploymentConfig defaults = DeploymentConfig::Load();
    EXPECT_EQ(installed.siteBaseUrl, defaults.siteBaseUrl);
    EXPECT_EQ(installed.smsBaseUrl, defaults.smsBaseUrl);
    EXPECT_EQ(installed.smsUser, defaults.smsUser);
    EXPECT_EQ(installed.smsPassword, defaults.smsPassword);
    EXPECT_EQ(installed.databasePath, QString());
    EXPECT_EQ(installed.mailCaFile, QString());
    // The installed file must hold the database key with an empty value, not merely leave the key
    // out.
    EXPECT_TRUE(ReadText(ini).contains(QLatin1String("[database]\nPath=\n")));
}

TEST_F(InstallTest, TheDesktopEntryIsValidAndNamesTheInstalledProgramAndIcon) {
    if (!MARVOLT_GUI) {
        GTEST_SKIP() << "no tray program in this build";
    }
    const QString file = Installed(QStringLiteral("share/applications/marvolt-scanner.desktop"));
    ASSERT_TRUE(QFile::exists(file));
    // An empty string means the validator reported no error or warning. Hints alone pass.
    EXPECT_EQ(DesktopFileComplaints(file), QString());
    const auto keys = DesktopEntryKeys(file);
    for (const char* key : {"Name", "GenericName", "Comment"}) {
        EXPECT_FALSE(keys.value(QLatin1String(key)).isEmpty()) << key;
    }
    EXPECT_EQ(keys.value(QStringLiteral("Type")), QStringLiteral("Application"));
    // Exec must be the absolute path of the installed program, so starting the entry does not
    // depend on PATH.
    EXPECT_EQ(keys.value(QStringLiteral("Exec")),
              QDir(Bin()).filePath(QStringLiteral("marvolt-scanner")));
    EXPECT_EQ(keys.value(QStringLiteral("Categories")), QStringLiteral("Network;Utility;"));
    EXPECT_EQ(keys.value(QStringLiteral("StartupWMClass")), QStringLiteral("marvolt-scanner"));

    // The icon it names, in the theme's scalable form and every fixed size.
    const QString icon = keys.value(QStringLiteral("Icon"));
    ASSERT_EQ(icon, QStringLiteral("marvolt-scanner"));
    const QString hicolor = Installed(QStringLiteral("share/icons/hicolor"));
    const QString svg =
        ReadText(hicolor + QStringLiteral("/scalable/apps/") + icon + QStringLiteral(".svg"));
    EXPECT_TRUE(svg.contains(QLatin1String("<svg"))) << "scalable icon missing";
    for (const QString& size : kPngSizes) {
        const auto [width, height] =
            PngSize(QStringLiteral("%1/%2x%2/apps/%3.png").arg(hicolor, size, icon));
        EXPECT_EQ(width, size.toInt()) << size.toStdString();
        EXPECT_EQ(height, size.toInt()) << size.toStdString();
    }
}

TEST_F(InstallTest, TheAppStreamMetadataIsValidAndLaunchesTheDesktopEntry) {
    if (!MARVOLT_GUI) {
        GTEST_SKIP() << "no tray program in this build";
    }
    const QStringList found =
        QDir(Installed(QStringLiteral("share/metainfo"))).entryList({QStringLiteral("*.xml")});
    // Exactly one metainfo file may be installed. Any others are listed in the message.
    ASSERT_EQ(found.size(), 1) << found.join(QLatin1Char(' ')).toStdString();
    const QString file = Installed(QStringLiteral("share/metainfo/") + found.first());
    // --no-net keeps the validation offline, and --pedantic makes it report its finest issues as
    // well.
    const Outcome validated = RunProgram(QStringLiteral("appstreamcli"),
                                         {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                          QStringLiteral("--pedantic"), file},
                                         QProcessEnvironment::systemEnvironment(), root_->path());
    EXPECT_EQ(validated.exitCode, 0) << Describe(validated);

    const QString text = ReadText(file);
    const QRegularExpression id(QStringLiteral("<id>([^<]+)</id>"));
    const QRegularExpressionMatch match = id.match(text);
    ASSERT_TRUE(match.hasMatch());
    // The file name must be the component id followed by ".metainfo.xml".
    EXPECT_EQ(found.first(), match.captured(1) + QStringLiteral(".metainfo.xml"));
    EXPECT_TRUE(text.contains(
        QLatin1String("<launchable type=\"desktop-id\">marvolt-scanner.desktop</launchable>")));
    EXPECT_TRUE(
        QFile::exists(Installed(QStringLiteral("share/applications/marvolt-scanner.desktop"))));
    // The file must name a release whose version is the project's version.
    EXPECT_TRUE(text.contains(
        QStringLiteral("<release version=\"%1\"").arg(QStringLiteral(MARVOLT_VERSION))))
        << "the release is the project's version";
}

TEST_F(InstallTest, TheManPageRendersCleanlyAndCoversEveryCommandAndOption) {
    const QString page = Installed(QStringLiteral("share/man/man1/marvolt.1"));
    ASSERT_TRUE(QFile::exists(page));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A fixed width and locale make the rendered text, and so the searches below, independent of
    // the terminal and the user's language.
    environment.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    const Outcome rendered = RunProgram(QStringLiteral("man"),
                                        {QStringLiteral("--warnings"), QStringLiteral("-l"), page},
                                        environment, root_->path());
    ASSERT_EQ(rendered.exitCode, 0) << Describe(rendered);
    // --warnings has man report formatting problems on standard error, so any text there fails the
    // test.
    EXPECT_EQ(rendered.err, QString()) << "warnings";
    const QString text = rendered.out;

    // What the installed program's own help lists: each command heads a section of the page,
    // and each option is described.
    const Outcome help =
        RunProgram(QDir(Bin()).filePath(QStringLiteral("marvolt")), {QStringLiteral("--help")},
                   QProcessEnvironment::systemEnvironment(), root_->path());
    ASSERT_EQ(help.exitCode, 0) << Describe(help);
    const Outcome searchHelp = RunProgram(QDir(Bin()).filePath(QStringLiteral("marvolt")),
                                          {QStringLiteral("search-url"), QStringLiteral("--help")},
                                          QProcessEnvironment::systemEnvironment(), root_->path());
    ASSERT_EQ(searchHelp.exitCode, 0) << Describe(searchHelp);
    // Only the help text after the "Commands:" line is scanned for command names.
    const QString commandsPart = help.out.section(QStringLiteral("Commands:\n"), 1);
    // A command is a lowercase name indented by exactly two spaces at the start of a line.
    const QRegularExpression command(QStringLiteral("^  ([a-z-]+)"),
                                     QRegularExpression::MultilineOption);
    int commands = 0;
    for (auto it = command.globalMatch(commandsPart); it.hasNext(); ++commands) {
        const QString name = it.next().captured(1);
        // In the rendered page each command must start a line indented by three spaces.
        EXPECT_TRUE(text.contains(QStringLiteral("\n   ") + name))
            << "command " << name.toStdString();
    }
    // At least ten commands must be found, so a pattern that matches nothing cannot pass
    // unnoticed.
    EXPECT_GE(commands, 10) << help.out.toStdString();
    const QRegularExpression option(QStringLiteral("--[a-z][a-z-]*"));
    // Each option named in the main help or in search-url's help must appear somewhere in the
    // page.
    for (const QString& source : {help.out, searchHelp.out}) {
        for (auto it = option.globalMatch(source); it.hasNext();) {
            const QString name = it.next().captured(0);
            EXPECT_TRUE(text.contains(name)) << "option " << name.toStdString();
        }
    }
}

TEST_F(InstallTest, TheUserUnitRunsTheInstalledCommandAndRestartsItAfterAFailure) {
    const QString unit = Installed(QStringLiteral("share/systemd/user/marvolt-run.service"));
    const QString text = ReadText(unit);
    ASSERT_FALSE(text.isEmpty());
    // Returns the value of the first line that starts with the key and '='. A missing key gives an
    // empty string.
    const auto value = [&text](const char* key) {
        const QRegularExpression line(QStringLiteral("^%1=(.*)$").arg(QLatin1String(key)),
                                      QRegularExpression::MultilineOption);
        return line.match(text).captured(1);
    };
    EXPECT_EQ(value("ExecStart"),
              QDir(Bin()).filePath(QStringLiteral("marvolt")) + QStringLiteral(" run"));
    EXPECT_EQ(value("Restart"), QStringLiteral("on-failure"));
    bool seconds = false;
    // toInt clears the flag for anything but a plain integer, such as "5s", so only a whole number
    // of seconds above zero passes.
    EXPECT_GT(value("RestartSec").toInt(&seconds), 0);
    EXPECT_TRUE(seconds) << value("RestartSec").toStdString();
    EXPECT_EQ(value("WantedBy"), QStringLiteral("default.target"));

    // systemd's own reading, where systemd is installed: no complaint at all (it only warns about
    // a value it cannot parse, and skips it).
    QProcessEnvironment environment = FreshUser(QStringLiteral("unit"));
    environment.insert(QStringLiteral("MANPATH"), Installed(QStringLiteral("share/man")));
    QProcess probe;
    probe.start(QStringLiteral("systemd-analyze"), {QStringLiteral("--version")});
    // The skip comes after the unit's text has already been checked, so those checks still count.
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0) {
        GTEST_SKIP() << "systemd-analyze is not installed; the unit was checked by reading it";
    }
    const Outcome verified = RunProgram(QStringLiteral("systemd-analyze"),
                                        {QStringLiteral("verify"), QStringLiteral("--user"), unit},
                                        environment, root_->path());
    EXPECT_EQ(verified.exitCode, 0) << Describe(verified);
    // Any output at all fails, since systemd only warns about values it cannot parse.
    EXPECT_EQ(verified.out + verified.err, QString()) << Describe(verified);
}

TEST_F(InstallTest, TheInstalledCommandKeepsTheDatabaseInTheXdgDataFolder) {
    const QProcessEnvironment user = FreshUser(QStringLiteral("command"));
    const QString elsewhere = root_->filePath(QStringLiteral("command/elsewhere"));
    const QString marvolt = QDir(Bin()).filePath(QStringLiteral("marvolt"));
    const QString database =
        root_->filePath(QStringLiteral("command/data/marvolt-scanner/MARVOLT.FDB"));
    // Every run uses the fresh user and starts from a folder unrelated to both the prefix and the
    // data folder.
    const auto run = [&](const QStringList& arguments) {
        return RunProgram(marvolt, arguments, user, elsewhere);
    };

    const Outcome created = run({QStringLiteral("init-db")});
    ASSERT_EQ(created.exitCode, 0) << Describe(created);
    // The database must be created under XDG_DATA_HOME, in a marvolt-scanner folder.
    EXPECT_EQ(created.out, QStringLiteral("Created %1\n").arg(database));
    EXPECT_TRUE(QFile::exists(database));
    EXPECT_EQ(run({QStringLiteral("init-db")}).exitCode, 1) << "a database is never overwritten";
    const Outcome stored = run({QStringLiteral("settings"), QStringLiteral("set"),
                                QStringLiteral("PhoneNumber"), QStringLiteral("+48600100200")});
    ASSERT_EQ(stored.exitCode, 0) << Describe(stored);
    const Outcome read =
        run({QStringLiteral("settings"), QStringLiteral("get"), QStringLiteral("PhoneNumber")});
    EXPECT_EQ(read.exitCode, 0) << Describe(read);
    EXPECT_EQ(read.out.trimmed(), QStringLiteral("+48600100200"));
    // No database may appear in the bin folder or in the working folder.
    for (const QString& folder : {Bin(), elsewhere}) {
        EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*.FDB")}).isEmpty())
            << folder.toStdString();
    }

    // The site it talks to is the one the installed marvolt.ini names.
    const QString ini = Installed(QStringLiteral("share/marvolt-scanner/marvolt.ini"));
    // The installed file is shared by every test in the suite, so it is changed only for one run
    // and then written back.
    const QString original = ReadText(ini);
    {
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The base URL's port 8080 becomes 9. If the original text differs, the replace does
        // nothing and the check at the end fails.
        file.write(QString(original)
                       .replace(QStringLiteral("[site]\nBaseUrl=http://127.0.0.1:8080"),
                                QStringLiteral("[site]\nBaseUrl=http://127.0.0.1:9"))
                       .toUtf8());
    }
    const Outcome address =
        run({QStringLiteral("search-url"), QStringLiteral("--kind"), QStringLiteral("0"),
             QStringLiteral("--make"), QStringLiteral("1")});
    {
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is restored before the checks below, so their failures leave it as it was.
        file.write(original.toUtf8());
    }
    EXPECT_EQ(address.exitCode, 0) << Describe(address);
    // The printed address must start with the base URL from the changed file.
    EXPECT_TRUE(address.out.startsWith(QLatin1String("http://127.0.0.1:9/"))) << Describe(address);
}

TEST_F(InstallTest, TheInstalledTrayProgramStartsFromAnyFolderWithItsDatabaseInTheXdgDataFolder) {
    if (!MARVOLT_GUI) {
        GTEST_SKIP() << "no tray program in this build";
    }
    QProcessEnvironment user = FreshUser(QStringLiteral("tray"));
    // The offscreen platform lets the program start without a display.
    user.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // No session bus: no tray and no notification service, so nothing outside is touched.
    user.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                QStringLiteral("unix:path=/nonexistent"));
    // A German locale makes the program load a catalogue at start, so any catalogue complaint
    // shows up on standard error.
    user.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
    const QString database =
        root_->filePath(QStringLiteral("tray/data/marvolt-scanner/MARVOLT.FDB"));

    QProcess program;
    program.setProcessEnvironment(user);
    program.setWorkingDirectory(root_->filePath(QStringLiteral("tray/elsewhere")));
    program.start(QDir(Bin()).filePath(QStringLiteral("marvolt-scanner")), {});
    ASSERT_TRUE(program.waitForStarted());
    // It has made its database and runs its loop once it notes that it started.
    QString started;
    QElapsedTimer waited;
    waited.start();
    while (!started.contains(QLatin1String("Started, ")) && program.state() == QProcess::Running &&
           waited.elapsed() < 60000) {
        program.waitForReadyRead(100);
        started += QString::fromUtf8(program.readAllStandardError());
    }
    EXPECT_TRUE(started.contains(QLatin1String("Started, "))) << started.toStdString();
    EXPECT_EQ(program.state(), QProcess::Running) << started.toStdString();
    EXPECT_TRUE(QFile::exists(database));
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(15000));
    // Standard error is collected from before and after the signal, so the failure messages show
    // everything the program wrote.
    const QString err = started + QString::fromUtf8(program.readAllStandardError());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << err.toStdString();
    EXPECT_FALSE(err.contains(QLatin1String("catalogue"))) << err.toStdString();
    // Running the installed tray program must not leave a database in the bin folder.
    EXPECT_TRUE(QDir(Bin()).entryList({QStringLiteral("*.FDB")}).isEmpty());
}

}  // namespace
}  // namespace marvolt::test
