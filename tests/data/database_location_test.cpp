#include "data/database_location.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <optional>
#include <utility>
#include <vector>

#include "data/data_module.h"
#include "data/database_error.h"

namespace marvolt::test {
namespace {

// A user's machine in a temporary folder: an executable folder "bin", a marvolt.ini named by
// MARVOLT_CONFIG (absent until written) and XDG_DATA_HOME "data". The environment is restored
// afterwards.
class DatabaseLocationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(QDir(root_.path()).mkpath(QStringLiteral("bin")));
        Set("MARVOLT_CONFIG", Path("marvolt.ini"));
        Set("XDG_DATA_HOME", Path("data"));
    }

    void TearDown() override {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) {
                qputenv(it->first, *it->second);
            } else {
                qunsetenv(it->first);
            }
        }
    }

    QString Path(const char* relative) const { return root_.filePath(QLatin1String(relative)); }

    void Set(const char* name, const std::optional<QString>& value) {
        saved_.emplace_back(name, qEnvironmentVariableIsSet(name)
                                      ? std::optional<QByteArray>(qgetenv(name))
                                      : std::nullopt);
        if (value) {
            qputenv(name, QFile::encodeName(*value));
        } else {
            qunsetenv(name);
        }
    }

    void WriteConfig(const QByteArray& text) {
        QFile ini(Path("marvolt.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(text);
    }

    void PlaceFileBesideExecutable() {
        QFile file(Path("bin/MARVOLT.FDB"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir root_;
    const QString bin_ = Path("bin");

  private:
    std::vector<std::pair<const char*, std::optional<QByteArray>>> saved_;
};

TEST_F(DatabaseLocationTest, ConfiguredPathWinsAndIsNeverCreated) {
    PlaceFileBesideExecutable();
    const struct {
        QByteArray ini;
        QString expected;
    } cases[] = {
        {"[database]\nPath=" + QFile::encodeName(Path("elsewhere/MY.FDB")) + "\n",
         Path("elsewhere/MY.FDB")},
        // A relative path counts from the folder of marvolt.ini, not the working folder.
        {"[database]\nPath=shared/../store/MY.FDB\n", Path("store/MY.FDB")},
    };
    for (const auto& c : cases) {
        WriteConfig(c.ini);
        EXPECT_EQ(DatabaseLocation(bin_), c.expected) << c.ini.toStdString();
        EXPECT_EQ(DatabaseToCreate(bin_), c.expected) << c.ini.toStdString();
        EXPECT_FALSE(QFile::exists(c.expected));
    }
    EXPECT_FALSE(QFile::exists(Path("data")));
}

TEST_F(DatabaseLocationTest, FileBesideTheExecutableWhenThereAndNothingConfigured) {
    WriteConfig("[database]\nPath=\n[site]\nBaseUrl=http://127.0.0.1:9\n");
    PlaceFileBesideExecutable();
    EXPECT_EQ(DatabaseLocation(bin_), Path("bin/MARVOLT.FDB"));
    EXPECT_FALSE(QFile::exists(Path("data")));
}

TEST_F(DatabaseLocationTest, PersonalDatabaseIsCreatedAtTheFirstStartOnly) {
    const QString personal = Path("data/marvolt-scanner/MARVOLT.FDB");
    ASSERT_EQ(DatabaseLocation(bin_), personal);
    {
        DataModule data(personal);
        QSqlQuery makes(data.Database());
        ASSERT_TRUE(makes.exec(QStringLiteral("SELECT COUNT(*) FROM MAKE")) && makes.next());
        EXPECT_GT(makes.value(0).toInt(), 0) << "the reference data is in place";
        data.Settings().WriteSetting(QStringLiteral("Kept"), QStringLiteral("yes"));
    }
    // The second start finds the file and leaves it as it is.
    ASSERT_EQ(DatabaseLocation(bin_), personal);
    DataModule data(personal);
    EXPECT_EQ(data.Settings().ReadSetting(QStringLiteral("Kept")), QStringLiteral("yes"));
}

TEST_F(DatabaseLocationTest, InitDbNamesTheFileBesideABuildTreeAndThePersonalOneWhenInstalled) {
    // Installed: the catalogues are in the share folder, not beside the executable.
    EXPECT_EQ(DatabaseToCreate(bin_), Path("data/marvolt-scanner/MARVOLT.FDB"));
    // A build tree or a portable copy carries its catalogues beside the executable.
    ASSERT_TRUE(QDir(bin_).mkpath(QStringLiteral("locale")));
    EXPECT_EQ(DatabaseToCreate(bin_), Path("bin/MARVOLT.FDB"));
    EXPECT_FALSE(QFile::exists(Path("data"))) << "naming the file creates nothing";
}

TEST_F(DatabaseLocationTest, WithoutXdgDataHomeTheHomeFolderHoldsIt) {
    Set("XDG_DATA_HOME", std::nullopt);
    Set("HOME", Path("home"));
    const QString personal = Path("home/.local/share/marvolt-scanner/MARVOLT.FDB");
    EXPECT_EQ(DatabaseLocation(bin_), personal);
    EXPECT_TRUE(QFile::exists(personal));
}

TEST_F(DatabaseLocationTest, FolderThatCannotBeMadeRaisesAnErrorNamingIt) {
    // A plain file where the data folder should be: not even root can make folders in it.
    {
        QFile blocker(Path("data"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    try {
        DatabaseLocation(bin_);
        FAIL() << "no error";
    } catch (const DatabaseError& error) {
        EXPECT_NE(std::string(error.what()).find(Path("data/marvolt-scanner").toStdString()),
                  std::string::npos)
            << error.what();
    }
}

}  // namespace
}  // namespace marvolt::test
