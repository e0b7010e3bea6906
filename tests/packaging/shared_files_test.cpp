// The lookup of the shipped files on made-up trees: a build tree (or portable copy) with the
// files beside the executable, and an installation with them under <prefix>/share.
#include "core/shared_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/qt_print.h"

namespace marvolt::test {
namespace {

const QString kNames[] = {QStringLiteral("locale"), QStringLiteral("Horn.wav"),
                          QStringLiteral("marvolt.ini")};

class SharedFilesTest : public ::testing::Test {
  protected:
    QString Path(const QString& relative) const { return root_.filePath(relative); }

    // Makes `name` in `folder`: "locale" is a folder, the others are files.
    void Place(const QString& folder, const QString& name) const {
        ASSERT_TRUE(QDir().mkpath(Path(folder)));
        const QString path = QDir(Path(folder)).filePath(name);
        if (name == QLatin1String("locale")) {
            ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/de/LC_MESSAGES")));
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }

    QTemporaryDir root_;
};

TEST_F(SharedFilesTest, AnInstalledProgramFindsThemInTheShareFolderOfItsPrefix) {
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("usr/bin"))));
    for (const QString& name : kNames) {
        Place(QStringLiteral("usr/share/marvolt-scanner"), name);
    }
    for (const QString& name : kNames) {
        EXPECT_EQ(SharedFilePath(Path(QStringLiteral("usr/bin")), name),
                  Path(QStringLiteral("usr/share/marvolt-scanner/") + name))
            << name.toStdString();
    }
    EXPECT_TRUE(RunsInstalled(Path(QStringLiteral("usr/bin"))));
}

TEST_F(SharedFilesTest, FilesBesideTheExecutableWinAndEachMissingOneFallsBackOnItsOwn) {
    // A build tree under a prefix that also holds an installation.
    for (const QString& name : kNames) {
        Place(QStringLiteral("usr/share/marvolt-scanner"), name);
    }
    Place(QStringLiteral("usr/build"), QStringLiteral("locale"));
    Place(QStringLiteral("usr/build"), QStringLiteral("Horn.wav"));
    const QString build = Path(QStringLiteral("usr/build"));
    EXPECT_EQ(SharedFilePath(build, QStringLiteral("locale")),
              Path(QStringLiteral("usr/build/locale")));
    EXPECT_EQ(SharedFilePath(build, QStringLiteral("Horn.wav")),
              Path(QStringLiteral("usr/build/Horn.wav")));
    EXPECT_EQ(SharedFilePath(build, QStringLiteral("marvolt.ini")),
              Path(QStringLiteral("usr/share/marvolt-scanner/marvolt.ini")));
    EXPECT_FALSE(RunsInstalled(build)) << "its catalogues are beside it";
}

TEST_F(SharedFilesTest, AFileThatIsNowhereIsNamedWhereTheInstallationWouldHaveIt) {
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("opt/tool/bin"))));
    EXPECT_EQ(SharedFilePath(Path(QStringLiteral("opt/tool/bin")), QStringLiteral("Horn.wav")),
              Path(QStringLiteral("opt/tool/share/marvolt-scanner/Horn.wav")));
}

}  // namespace
}  // namespace marvolt::test
