// The main window and what it announces follow the interface language: the stored one at start
// and a switch while it runs, through the catalogues the build compiles beside the executables.
#include <QAction>
#include <QComboBox>

#include "data/settings_keys.h"
#include "language/translation.h"
#include "support/main_window_fixture.h"

namespace marvolt::test {
namespace {

TEST_F(MainWindowTest, WindowAndBalloonsFollowTheStoredLanguageAndASwitch) {
    Translation translation(QStringLiteral(MARVOLT_CATALOGUES), QStringLiteral("en"));
    data_.Settings().WriteSetting(keys::kLanguage, QStringLiteral("de"));
    AddTask();
    MainWindow& window = MakeWindow([&](MainWindow::Options& options) {
        options.switchLanguage = [&](const QString& code) { translation.Switch(code); };
    });
    auto* add = window.findChild<QAction*>(QStringLiteral("actAdd"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->text(), QStringLiteral("Neuer Suchauftrag")) << "the stored language";
    EXPECT_EQ(window.SortChoice()->itemText(0), translation.Translate("Insert date"));
    EXPECT_NE(window.SortChoice()->itemText(0), QStringLiteral("Insert date"));
    EXPECT_EQ(window.findChild<QAction*>(QStringLiteral("actExportCards"))->text(),
              QStringLiteral("Karten exportieren…"))
        << "a text beyond ASCII finds its translation";

    ASSERT_NE(FindOneCar(), 0);
    ASSERT_TRUE(window.BalloonHints().Current().has_value());
    EXPECT_EQ(window.BalloonHints().Current()->title, QStringLiteral("Neues Fahrzeug gefunden"))
        << "a balloon is translated when it is shown";

    // A switch reaches every window through the event loop.
    translation.Switch(QStringLiteral("pl"));
    PumpUntil([&] { return add->text() == translation.Translate("New search task"); },
              std::chrono::seconds(5));
    EXPECT_EQ(add->text(), translation.Translate("New search task"));
    EXPECT_NE(add->text(), QStringLiteral("New search task"));
    EXPECT_NE(add->text(), QStringLiteral("Neuer Suchauftrag"));
    translation.Switch(QStringLiteral("en"));
    PumpUntil([&] { return add->text() == QStringLiteral("New search task"); },
              std::chrono::seconds(5));
    EXPECT_EQ(add->text(), QStringLiteral("New search task"));
}

}  // namespace
}  // namespace marvolt::test
