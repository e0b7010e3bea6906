// The configuration dialog on a real database file, with the gateway stand-in in-process and
// a real SMTP server; message boxes go to a list instead of the screen.
#include "settings/configuration_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThreadPool>

#include "channels/notification_template.h"
#include "core/autostart.h"
#include "data/data_module.h"
#include "data/settings_keys.h"
#include "language/stored_language.h"
#include "language/translation.h"
#include "packaging/desktop_entry.h"
#include "packaging/scoped_environment.h"
#include "simulator/simulator.h"
#include "support/pump_events.h"
#include "support/qt_print.h"
#include "support/scripted_prompter.h"
#include "support/smtp_test_server.h"
#include "support/temp_database.h"

namespace marvolt {

namespace {

// The three template boxes show this text when the settings table holds no template and English is
// in force; other tests compare translated defaults against it to prove the translation actually
// changed something.
const QString kEnglishTemplate =
    QStringLiteral("New car %CAR_INFO% found. Capacity: %CAPACITY% cm3, Fuel: %FUEL%");

// Looks a control up by object name and type, searching all descendants; a missing name or wrong
// type throws std::runtime_error naming the control, so the test fails with that name instead of
// dereferencing a null pointer.
template <typename Widget>
Widget* Child(QWidget& dialog, const char* name) {
    auto* widget = dialog.findChild<Widget*>(QLatin1String(name));
    if (widget == nullptr) {
        throw std::runtime_error(std::string("no control ") + name);
    }
    return widget;
}

// Each test gets a fresh temporary database, its own config folder, a started simulator whose base
// URL the deployment points at, an en_US translation, and a prompter that records message boxes
// instead of showing them.
class ConfigurationDialogTest : public ::testing::Test {
  protected:
    // Steps depend on each other: the environment is set before any dialog can touch the autostart
    // folder, and the simulator must be started before its base URL is read into the deployment.
    void SetUp() override {
        // OK writes or removes the autostart entry: never the real user's.
        environment_.Set("XDG_CONFIG_HOME", config_.path());
        sim::SimulatorOptions options;
        options.ratePerMinute = 0;
        options.backlog = 0;
        options.faultDelay = std::chrono::milliseconds(5000);
        simulator_ = std::make_unique<sim::Simulator>(options);
        simulator_->Start();
        // Tests may still change deployment_ after SetUp, as the certificate test does, because
        // Open hands it to the dialog only at construction.
        deployment_.smsBaseUrl = QString::fromStdString(simulator_->BaseUrl());
        deployment_.smsUser = QStringLiteral("demo");
        deployment_.smsPassword = QStringLiteral("demo");
        // English first, so window titles and captions match the English literals the tests
        // compare against.
        StartIn(QStringLiteral("en_US.UTF-8"));
    }

    // TearDown runs before the fixture's members are destroyed, so jobs finished here still find
    // the database, simulator and prompter alive; processEvents then delivers their queued
    // results.
    void TearDown() override {
        // Outcomes of jobs still running have nobody to go to; they must not crash.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }

    // The program's language at start, as the environment gives it.
    void StartIn(const QString& code) {
        // The old Translation is destroyed before the new one is built, so the two never exist at
        // the same time.
        translation_.reset();
        translation_ = std::make_unique<Translation>(Translation::CatalogueFolder(), code);
    }

    // A dialog as the main window opens it, once its balance request has ended.
    std::unique_ptr<ConfigurationDialog> Open() {
        // EXPECT rather than ASSERT on the wait, so a dialog that never goes idle is recorded as a
        // failure but still returned to the caller. Once idle, the balance label and any error box
        // from the opening request can be read at once.
        auto dialog = std::make_unique<ConfigurationDialog>(data_.Settings(), *translation_,
                                                            deployment_, prompter_);
        dialog->show();
        EXPECT_TRUE(WaitIdle(*dialog));
        return dialog;
    }

    // Until no request of the dialog runs: the busy cursor is gone.
    static bool WaitIdle(QWidget& dialog) {
        // The dialog shows Qt::BusyCursor while any of its requests runs, so an ordinary cursor
        // means every request has answered. The result is what PumpUntil gives back, which callers
        // assert on.
        return test::PumpUntil([&dialog] { return dialog.cursor().shape() != Qt::BusyCursor; });
    }

    // An ASSERT inside a void helper leaves only the helper, not the calling test. setCurrentIndex
    // alone does not emit activated, so the signal is sent by hand. Delivering the posted
    // LanguageChange events lets the dialog retranslate before the caller reads any text.
    static void Pick(QWidget& dialog, const char* language) {
        auto* list = Child<QComboBox>(dialog, "cbLanguage");
        const int index = list->findText(QLatin1String(language));
        ASSERT_GE(index, 0) << language;
        list->setCurrentIndex(index);
        Q_EMIT list->activated(index);  // what a pick by the user raises
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    }

    // Gives std::nullopt for a key that was never written and an empty QString for one stored
    // empty, so tests can tell "nothing stored" apart from "stored as empty".
    std::optional<QString> Stored(const QString& key) { return data_.Settings().ReadSetting(key); }

    // Serves as XDG_CONFIG_HOME, so AutostartFile() resolves inside this folder.
    QTemporaryDir config_;
    test::ScopedEnvironment environment_;
    test::TempDatabase database_;
    // Built from database_.Path() during member initialisation, which works only because database_
    // is declared above it.
    DataModule data_{database_.Path()};
    std::unique_ptr<sim::Simulator> simulator_;
    DeploymentConfig deployment_;
    std::unique_ptr<Translation> translation_;
    // Records each box as kind, caption and text, in the order the dialog raised them.
    test::ScriptedPrompter prompter_;
};

// With nothing stored, every control shows an example value, and OK writes all of them, including
// the unchanged examples and the empty fields.
TEST_F(ConfigurationDialogTest, AnEmptyTableShowsTheExamplesAndOkStoresThemAsShown) {
    auto dialog = Open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Configuration"));
    auto* tabs = Child<QTabWidget>(*dialog, "pcConfiguration");
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->currentIndex(), 0);
    const QStringList tabTexts = {tabs->tabText(0), tabs->tabText(1), tabs->tabText(2),
                                  tabs->tabText(3)};
    EXPECT_EQ(tabTexts, (QStringList{QStringLiteral("SMS"), QStringLiteral("Tray hint"),
                                     QStringLiteral("E-mail"), QStringLiteral("Other settings")}));

    struct Box {
        const char* name;
        QString shown;
        int maxLength;
    };
    // Each entry gives the control name, its expected text and its maxLength; the password and
    // recipient boxes start empty.
    const Box boxes[] = {
        {"edPhoneNumber", QStringLiteral("+48123456789"), 15},
        {"edEmailServer", QStringLiteral("smtp.example.com"), 200},
        {"edEmailLogin", QStringLiteral("john.smith"), 250},
        {"edEmailPassword", QString(), 150},
        {"edEmailRecipient", QString(), 400},
        {"edEmailSenderEmail", QStringLiteral("john.smith@example.com"), 250},
    };
    for (const Box& box : boxes) {
        auto* edit = Child<QLineEdit>(*dialog, box.name);
        EXPECT_EQ(edit->text(), box.shown) << box.name;
        EXPECT_EQ(edit->maxLength(), box.maxLength) << box.name;
    }
    EXPECT_EQ(Child<QLineEdit>(*dialog, "edEmailPassword")->echoMode(), QLineEdit::Password);
    for (const char* name :
         {"memSMSNotificationFormat", "memTrayNotificationFormat", "memEmailNotificationFormat"}) {
        EXPECT_EQ(Child<QPlainTextEdit>(*dialog, name)->toPlainText(), kEnglishTemplate) << name;
    }
    auto* port = Child<QSpinBox>(*dialog, "seEmailPort");
    EXPECT_EQ(port->value(), 25);
    EXPECT_EQ(port->minimum(), 1);
    EXPECT_EQ(port->maximum(), 65535);
    EXPECT_FALSE(Child<QCheckBox>(*dialog, "cbxSSL")->isChecked());
    EXPECT_EQ(Child<QComboBox>(*dialog, "cbLanguage")->currentText(), QStringLiteral("English"));
    auto* balance = Child<QLabel>(*dialog, "lblSMSLeft");
    // The balance request made at opening has answered by the time Open returns, so the label
    // already holds the simulator's count.
    EXPECT_EQ(balance->text(), QStringLiteral("100"));
    EXPECT_TRUE(balance->font().bold());
    // A clean opening raises no box.
    EXPECT_TRUE(prompter_.boxes.empty());

    Child<QPushButton>(*dialog, "btnOK")->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // Values are stored as text: the port as "25", the unchecked SSL box as "0", and the language
    // as its code "en" rather than the shown name.
    const std::pair<QLatin1String, QString> stored[] = {
        {keys::kPhoneNumber, QStringLiteral("+48123456789")},
        {keys::kSmsNotificationFormat, kEnglishTemplate},
        {keys::kTrayNotificationFormat, kEnglishTemplate},
        {keys::kEmailNotificationFormat, kEnglishTemplate},
        {keys::kEmailServer, QStringLiteral("smtp.example.com")},
        {keys::kEmailPort, QStringLiteral("25")},
        {keys::kEmailSsl, QStringLiteral("0")},
        {keys::kEmailLogin, QStringLiteral("john.smith")},
        {keys::kEmailPassword, QString()},
        {keys::kEmailRecipient, QString()},
        {keys::kEmailSenderEmail, QStringLiteral("john.smith@example.com")},
        {keys::kLanguage, QStringLiteral("en")},
    };
    for (const auto& [key, value] : stored) {
        // The "<missing>" fallback makes an absent key fail visibly instead of matching the empty
        // QString expected for the password and recipient.
        EXPECT_EQ(Stored(key).value_or(QStringLiteral("<missing>")), value) << key.data();
    }
}

// Editing a field and picking a language are both undone by Cancel as far as the database goes;
// neither key is written.
TEST_F(ConfigurationDialogTest, CancelStoresNothing) {
    auto dialog = Open();
    Child<QLineEdit>(*dialog, "edPhoneNumber")->setText(QStringLiteral("+49301234567"));
    Pick(*dialog, "Polish");
    Child<QPushButton>(*dialog, "btnCancel")->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(Stored(keys::kPhoneNumber));
    EXPECT_FALSE(Stored(keys::kLanguage));
}

// The inner block destroys the first dialog before the second opens. Emptied texts are stored as
// empty strings, not removed, and at the next opening an empty value is shown as its default.
TEST_F(ConfigurationDialogTest, EmptiedTextsShowTheirDefaultsAtTheNextOpening) {
    {
        auto dialog = Open();
        Child<QPlainTextEdit>(*dialog, "memSMSNotificationFormat")->clear();
        Child<QLineEdit>(*dialog, "edEmailLogin")->clear();
        Child<QPushButton>(*dialog, "btnOK")->click();
    }
    EXPECT_EQ(Stored(keys::kSmsNotificationFormat), QString());
    EXPECT_EQ(Stored(keys::kEmailLogin), QString());

    // The default is translated when shown, so it follows the language.
    translation_->Switch(QStringLiteral("de"));
    auto dialog = Open();
    EXPECT_EQ(Child<QPlainTextEdit>(*dialog, "memSMSNotificationFormat")->toPlainText(),
              DefaultNotificationTemplate(translation_->AsTranslator()));
    // Without this check, the comparison above would also pass if the default were never
    // translated.
    EXPECT_NE(DefaultNotificationTemplate(translation_->AsTranslator()), kEnglishTemplate);
    // The emptied login shows its example value again.
    EXPECT_EQ(Child<QLineEdit>(*dialog, "edEmailLogin")->text(), QStringLiteral("john.smith"));
}

// Checking SSL sets 465 and unchecking sets 25, overriding the typed 2525. On opening, however,
// the stored port is shown even with SSL stored as checked, so loading the box does not run the
// same port change.
TEST_F(ConfigurationDialogTest, SslSetsThePortButTheStoredPortWins) {
    {
        auto dialog = Open();
        auto* port = Child<QSpinBox>(*dialog, "seEmailPort");
        auto* ssl = Child<QCheckBox>(*dialog, "cbxSSL");
        port->setValue(2525);
        ssl->click();
        EXPECT_EQ(port->value(), 465);
        ssl->click();
        EXPECT_EQ(port->value(), 25);
    }
    data_.Settings().WriteSetting(keys::kEmailSsl, true);
    data_.Settings().WriteSetting(keys::kEmailPort, 2525);
    auto dialog = Open();
    EXPECT_TRUE(Child<QCheckBox>(*dialog, "cbxSSL")->isChecked());
    EXPECT_EQ(Child<QSpinBox>(*dialog, "seEmailPort")->value(), 2525);
}

// 10025 is well inside the range and 65535 is the spin box maximum; both are shown and stored
// unchanged, and no box is raised.
TEST_F(ConfigurationDialogTest, AnyPortIsShownAndStoredAsItIs) {
    data_.Settings().WriteSetting(keys::kEmailPort, 10025);
    {
        auto dialog = Open();
        EXPECT_EQ(Child<QSpinBox>(*dialog, "seEmailPort")->value(), 10025);
        Child<QPushButton>(*dialog, "btnOK")->click();
    }
    EXPECT_EQ(Stored(keys::kEmailPort), QStringLiteral("10025"));
    {
        auto dialog = Open();
        Child<QSpinBox>(*dialog, "seEmailPort")->setValue(65535);
        Child<QPushButton>(*dialog, "btnOK")->click();
    }
    EXPECT_EQ(Stored(keys::kEmailPort), QStringLiteral("65535"));
    EXPECT_TRUE(prompter_.boxes.empty());
}

// A stored port that is no port is said when the dialog opens, and stays stored until the user
// changes the port.
TEST_F(ConfigurationDialogTest, AStoredPortThatIsNoPortIsReportedAndKeptUntilChanged) {
    // "0" is below the minimum of 1, "70000" is above the maximum of 65535, and "twenty-five" is
    // not a number; each is written raw.
    for (const QString& stored :
         {QStringLiteral("0"), QStringLiteral("70000"), QStringLiteral("twenty-five")}) {
        SCOPED_TRACE(stored.toStdString());
        data_.Settings().WriteSetting(keys::kEmailSsl, false);
        data_.Settings().WriteSetting(keys::kEmailPort, stored);
        // Cleared each round so the count below belongs to this value alone.
        prompter_.boxes.clear();
        {
            auto dialog = Open();
            // The error box may arrive after Open returns, so events are pumped until it shows up;
            // it must be the only one, and it must quote the stored value.
            ASSERT_TRUE(test::PumpUntil([this] { return !prompter_.boxes.empty(); }));
            ASSERT_EQ(prompter_.boxes.size(), 1u);
            EXPECT_EQ(prompter_.boxes[0].kind, QStringLiteral("error"));
            EXPECT_EQ(prompter_.boxes[0].caption, QGuiApplication::applicationDisplayName());
            EXPECT_TRUE(prompter_.boxes[0].text.contains(u'"' + stored + u'"'))
                << prompter_.boxes[0].text.toStdString();
            // SSL is stored unchecked, so the spin box falls back to 25.
            EXPECT_EQ(Child<QSpinBox>(*dialog, "seEmailPort")->value(), 25);
            Child<QLineEdit>(*dialog, "edEmailServer")->setText(QStringLiteral("mail.example.org"));
            Child<QPushButton>(*dialog, "btnOK")->click();
            EXPECT_EQ(dialog->result(), QDialog::Accepted);
        }
        // OK after changing only the server leaves the bad port untouched in the database, and no
        // second box appears at OK.
        EXPECT_EQ(Stored(keys::kEmailPort), stored);
        EXPECT_EQ(Stored(keys::kEmailServer), QStringLiteral("mail.example.org"));
        EXPECT_EQ(prompter_.boxes.size(), 1u) << "said once";

        // The SSL box changes the port as well.
        for (const bool typed : {true, false}) {
            // Rewritten on each pass because the previous pass replaced the port.
            data_.Settings().WriteSetting(keys::kEmailSsl, false);
            data_.Settings().WriteSetting(keys::kEmailPort, stored);
            auto dialog = Open();
            if (typed) {
                Child<QSpinBox>(*dialog, "seEmailPort")->setValue(587);
            } else {
                Child<QCheckBox>(*dialog, "cbxSSL")->click();
            }
            Child<QPushButton>(*dialog, "btnOK")->click();
            // Either way of changing the port, typing 587 or checking SSL to get 465, replaces the
            // bad stored value.
            EXPECT_EQ(Stored(keys::kEmailPort),
                      typed ? QStringLiteral("587") : QStringLiteral("465"));
        }
    }
}

// The pmConstants menu holds exactly these ten captions in this order; each inserts its
// placeholder at the caret of whichever template box has focus.
TEST_F(ConfigurationDialogTest, TheMenuInsertsAtTheCaretOnlyInATemplateBox) {
    auto dialog = Open();
    const std::pair<const char*, const char*> items[] = {
        {"Fuel", "%FUEL%"},
        {"Engine capacity", "%CAPACITY%"},
        {"Mileage", "%MILEAGE%"},
        {"Description", "%DESCRIPTION%"},
        {"First registration", "%FIRST_REGISTRATION%"},
        {"Car description", "%CAR_INFO%"},
        {"Price", "%PRICE%"},
        {"Transmission", "%GEARBOX%"},
        {"Seller contact data", "%SELLER%"},
        {"Features", "%FEATURES%"},
    };
    const QList<QAction*> actions = Child<QMenu>(*dialog, "pmConstants")->actions();
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(std::size(items)));
    // "First line\n" is 11 characters and "New car " is 8, so "here" starts at 19, where the caret
    // is placed.
    const QString before = QStringLiteral("First line\nNew car here\nlast");
    for (const char* name :
         {"memSMSNotificationFormat", "memTrayNotificationFormat", "memEmailNotificationFormat"}) {
        auto* box = Child<QPlainTextEdit>(*dialog, name);
        for (qsizetype i = 0; i < actions.size(); ++i) {
            EXPECT_EQ(actions[i]->text(), QLatin1String(items[i].first));
            box->setPlainText(before);
            // The action works on the focused box, so focus is asserted before triggering.
            box->setFocus();
            ASSERT_EQ(dialog->focusWidget(), box);
            QTextCursor caret = box->textCursor();
            caret.setPosition(static_cast<int>(before.indexOf(QLatin1String("here"))));
            box->setTextCursor(caret);
            actions[i]->trigger();
            EXPECT_EQ(box->toPlainText(), QStringLiteral("First line\nNew car ") +
                                              QLatin1String(items[i].second) +
                                              QStringLiteral("here\nlast"))
                << name;
        }
    }

    // With focus in the phone field, which is no template box, the Price action at index 6 changes
    // neither the template box nor the phone number.
    auto* sms = Child<QPlainTextEdit>(*dialog, "memSMSNotificationFormat");
    sms->setPlainText(before);
    auto* phone = Child<QLineEdit>(*dialog, "edPhoneNumber");
    phone->setFocus();
    actions[6]->trigger();  // "Price"
    EXPECT_EQ(sms->toPlainText(), before);
    EXPECT_EQ(phone->text(), QStringLiteral("+48123456789"));
}

TEST_F(ConfigurationDialogTest, FirstStartInPolishPreselectsPolishAndOkStoresPl) {
    // StartCode reads LANG, so it is set only around StartIn and restored before the dialog opens.
    const QByteArray saved = qgetenv("LANG");
    qputenv("LANG", "pl_PL.UTF-8");
    StartIn(Translation::StartCode());
    qputenv("LANG", saved);
    auto dialog = Open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Konfiguracja"));
    EXPECT_EQ(Child<QComboBox>(*dialog, "cbLanguage")->currentText(), QStringLiteral("Polish"));
    // OK stores the preselected entry as its code even though the user never touched the list.
    Child<QPushButton>(*dialog, "btnOK")->click();
    EXPECT_EQ(Stored(keys::kLanguage), QStringLiteral("pl"));
}

// The start language "uk_UA" preselects no entry and shows English texts; picking Ukrainian
// switches the translation to the code "ua".
TEST_F(ConfigurationDialogTest, UkrainianIsUaAndThePickStaysSelectedAfterRetranslation) {
    StartIn(QStringLiteral("uk_UA.UTF-8"));
    auto dialog = Open();
    auto* list = Child<QComboBox>(*dialog, "cbLanguage");
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Configuration"));

    Pick(*dialog, "Ukrainian");
    EXPECT_EQ(translation_->CurrentCode(), QStringLiteral("ua"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Налаштування"));
    // The selection survives the retranslation caused by the pick.
    EXPECT_EQ(list->currentText(), QStringLiteral("Ukrainian"));
    EXPECT_FALSE(Stored(keys::kLanguage)) << "nothing is stored before OK";
    Child<QPushButton>(*dialog, "btnOK")->click();
    EXPECT_EQ(Stored(keys::kLanguage), QStringLiteral("ua"));
}

// A stored "es" has a catalogue, so the title is Spanish, but no list entry matches it. OK with no
// entry selected leaves the stored code as it was.
TEST_F(ConfigurationDialogTest, AStoredSpanishAppliesButPreselectsNothingAndStaysStored) {
    data_.Settings().WriteSetting(keys::kLanguage, QStringLiteral("es"));
    ASSERT_TRUE(ApplyStoredLanguage(data_.Settings(), *translation_));
    auto dialog = Open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Configuración"));
    EXPECT_EQ(Child<QComboBox>(*dialog, "cbLanguage")->currentIndex(), -1);
    Child<QPushButton>(*dialog, "btnOK")->click();
    EXPECT_EQ(Stored(keys::kLanguage), QStringLiteral("es"));
}

// The pick changes the shared Translation immediately, and Cancel does not switch it back. Texts
// made after the dialog closes are therefore German, even though nothing was stored.
TEST_F(ConfigurationDialogTest, GermanThenCancelKeepsGermanForTextsMadeLater) {
    auto dialog = Open();
    Pick(*dialog, "German");
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Konfiguration"));
    EXPECT_EQ(Child<QLabel>(*dialog, "lblPhoneNumber")->text(),
              QStringLiteral("Ihre Telefonnummer"));
    EXPECT_EQ(Child<QComboBox>(*dialog, "cbLanguage")->currentText(), QStringLiteral("German"));
    Child<QPushButton>(*dialog, "btnCancel")->click();
    EXPECT_FALSE(Stored(keys::kLanguage));

    const Translator translate = translation_->AsTranslator();
    EXPECT_EQ(translate("Error"), QStringLiteral("Fehler"));
    // The German default uses "cm³" where the English one has "cm3".
    EXPECT_EQ(DefaultNotificationTemplate(translate),
              QStringLiteral("Neues Fahrzeug %CAR_INFO% gefunden. Hubraum: %CAPACITY% cm³, "
                             "Kraftstoff: %FUEL%"));
}

// A language without a catalogue falls back to English, no entry is preselected, and OK with
// nothing selected stores no language.
TEST_F(ConfigurationDialogTest, ALanguageWithoutACatalogueShowsEnglish) {
    StartIn(QStringLiteral("fr_FR.UTF-8"));
    {
        auto dialog = Open();
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Configuration"));
        EXPECT_EQ(Child<QComboBox>(*dialog, "cbLanguage")->currentIndex(), -1);
        Child<QPushButton>(*dialog, "btnOK")->click();
        EXPECT_FALSE(Stored(keys::kLanguage)) << "no entry selected: nothing stored";
    }
    // English is listed but has no catalogue: the English texts come back.
    translation_->Switch(QStringLiteral("pl"));
    auto dialog = Open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Konfiguracja"));
    Pick(*dialog, "English");
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Configuration"));
    EXPECT_EQ(Child<QLabel>(*dialog, "lblPhoneNumber")->text(),
              QStringLiteral("Your phone number"));
}

// The box reflects whether the entry file exists; only OK writes or removes it.
TEST_F(ConfigurationDialogTest, TheAutostartBoxShowsTheEntryAndOkWritesOrRemovesIt) {
    const auto autostartBox = [](QWidget& dialog) {
        return Child<QCheckBox>(dialog, "cbxAutostart");
    };
    {
        auto dialog = Open();
        EXPECT_EQ(autostartBox(*dialog)->text(), QStringLiteral("Start with the desktop session"));
        EXPECT_FALSE(autostartBox(*dialog)->isChecked());
        autostartBox(*dialog)->click();
        Child<QPushButton>(*dialog, "btnCancel")->click();
        EXPECT_FALSE(QFile::exists(AutostartFile())) << "Cancel writes nothing";
    }
    {
        auto dialog = Open();
        EXPECT_FALSE(autostartBox(*dialog)->isChecked());
        autostartBox(*dialog)->click();
        Child<QPushButton>(*dialog, "btnOK")->click();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
    }
    // The path comes from XDG_CONFIG_HOME, which SetUp pointed at config_.
    EXPECT_EQ(AutostartFile(),
              config_.filePath(QStringLiteral("autostart/marvolt-scanner.desktop")));
    ASSERT_TRUE(QFile::exists(AutostartFile()));
    EXPECT_EQ(test::DesktopFileComplaints(AutostartFile()), QString());
    // Name and Icon are checked as fixed strings, and Exec must be this test program's own path.
    const auto keys = test::DesktopEntryKeys(AutostartFile());
    // The test program's path holds no character the Exec key would quote.
    EXPECT_EQ(keys.value(QStringLiteral("Exec")), QCoreApplication::applicationFilePath());
    EXPECT_EQ(keys.value(QStringLiteral("Name")), QStringLiteral("Marvolt Scanner"));
    EXPECT_EQ(keys.value(QStringLiteral("Icon")), QStringLiteral("marvolt-scanner"));
    // The state lives only in the file and is never stored in the database.
    EXPECT_FALSE(Stored(QStringLiteral("Autostart"))) << "not a setting of the database";
    {
        auto dialog = Open();
        EXPECT_TRUE(autostartBox(*dialog)->isChecked());
        autostartBox(*dialog)->click();
        Child<QPushButton>(*dialog, "btnOK")->click();
    }
    // Unchecking the box and pressing OK removes the file.
    EXPECT_FALSE(QFile::exists(AutostartFile()));
    {
        // An entry made elsewhere (by hand, by another copy of the program) counts too.
        QFile entry(AutostartFile());
        // An empty file is enough: the box follows the file's existence, not its content.
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    }
    auto dialog = Open();
    EXPECT_TRUE(autostartBox(*dialog)->isChecked());
    EXPECT_TRUE(prompter_.boxes.empty());
}

// A plain file named "autostart" stops the folder from being created. OK still stores the other
// fields and accepts the dialog; the failure is reported in one error box.
TEST_F(ConfigurationDialogTest, AnAutostartEntryThatCannotBeWrittenIsReportedAndTheRestIsStored) {
    {
        // A plain file where the folder should be.
        QFile blocker(config_.filePath(QStringLiteral("autostart")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    // With German in force and preselected, OK also stores "de".
    translation_->Switch(QStringLiteral("de"));
    auto dialog = Open();
    Child<QLineEdit>(*dialog, "edPhoneNumber")->setText(QStringLiteral("+49301234567"));
    Child<QCheckBox>(*dialog, "cbxAutostart")->click();
    Child<QPushButton>(*dialog, "btnOK")->click();
    ASSERT_EQ(prompter_.boxes.size(), 1u);
    EXPECT_EQ(prompter_.boxes[0].kind, QStringLiteral("error"));
    EXPECT_EQ(prompter_.boxes[0].caption, QGuiApplication::applicationDisplayName());
    EXPECT_TRUE(prompter_.boxes[0].text.contains(AutostartFile()))
        << prompter_.boxes[0].text.toStdString();
    // Checks that the catalogue really translates this message, otherwise the startsWith check
    // below would also pass in English.
    EXPECT_NE(translation_->Translate("The autostart file \"%1\" cannot be written: %2"),
              QStringLiteral("The autostart file \"%1\" cannot be written: %2"))
        << "the message is in the dialog's language";
    // section("%1", 0, 0) keeps the text before the first %1, the translated prefix ahead of the
    // path, so the box must begin with German words.
    EXPECT_TRUE(prompter_.boxes[0].text.startsWith(
        translation_->Translate("The autostart file \"%1\" cannot be written: %2")
            .section(QStringLiteral("%1"), 0, 0)))
        << prompter_.boxes[0].text.toStdString();
    EXPECT_EQ(Stored(keys::kPhoneNumber), QStringLiteral("+49301234567"));
    EXPECT_EQ(Stored(keys::kLanguage), QStringLiteral("de"));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(ConfigurationDialogTest, TheTestSmsReportsTheGatewaysAnswerInTheCurrentLanguage) {
    // Each case gives the number typed, the simulator's balance before the click, the one box
    // expected, and the balance label afterwards: a sent message drops 100 to 99, while a refused
    // one leaves the balance as it was.
    struct Case {
        const char* name;
        const char* language;  // picked in the list; null: English
        QString phoneNumber;
        int balance;
        test::ScriptedPrompter::Box expected;
        QString balanceAfter;
    };
    const Case cases[] = {
        {"sent",
         nullptr,
         QStringLiteral("+48123456789"),
         100,
         {QStringLiteral("information"), QStringLiteral("SMS"), QStringLiteral("SMS sent")},
         QStringLiteral("99")},
        {"sent in German",
         "German",
         QStringLiteral("+48123456789"),
         100,
         {QStringLiteral("information"), QStringLiteral("SMS"), QStringLiteral("SMS gesendet")},
         QStringLiteral("99")},
        {"not a number",
         nullptr,
         QStringLiteral("call me"),
         100,
         {QStringLiteral("error"), QStringLiteral("SMS"), QStringLiteral("Invalid phone number")},
         QStringLiteral("100")},
        {"no funds",
         nullptr,
         QStringLiteral("+48123456789"),
         0,
         {QStringLiteral("error"), QStringLiteral("SMS"),
          QStringLiteral("There are no funds in your account")},
         QStringLiteral("0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The German case leaves the translation in German, so every round starts again from
        // English.
        translation_->Switch(QStringLiteral("en"));
        simulator_->SetSmsBalance(c.balance);
        // Counted beforehand so that exactly one new message can be required when sending
        // succeeds.
        const std::size_t sentBefore = simulator_->Messages().size();
        prompter_.boxes.clear();
        auto dialog = Open();
        if (c.language != nullptr) {
            Pick(*dialog, c.language);
        }
        Child<QLineEdit>(*dialog, "edPhoneNumber")->setText(c.phoneNumber);
        Child<QPushButton>(*dialog, "btnTestSMS")->click();
        ASSERT_TRUE(WaitIdle(*dialog));
        ASSERT_EQ(prompter_.boxes.size(), 1u);
        EXPECT_EQ(prompter_.boxes[0], c.expected);
        EXPECT_EQ(Child<QLabel>(*dialog, "lblSMSLeft")->text(), c.balanceAfter);
        if (c.expected.kind == QStringLiteral("information")) {
            // Only a successful send is checked at the gateway: it goes to the unsaved typed
            // number.
            const auto sent = simulator_->Messages();
            ASSERT_EQ(sent.size(), sentBefore + 1);
            EXPECT_EQ(sent.back().to, c.phoneNumber.toStdString());
            // The translated default with the sample values; the SMS box plays no part.
            EXPECT_EQ(QString::fromStdString(sent.back().text),
                      ApplySampleValues(DefaultNotificationTemplate(translation_->AsTranslator()),
                                        translation_->AsTranslator()));
        }
        // Sending a test SMS stores nothing, not even the typed number.
        EXPECT_FALSE(Stored(keys::kPhoneNumber));
    }
}

// With the simulator stopped before opening, the balance request fails. Its error box has already
// been recorded when Open returns, and the label shows 0.
TEST_F(ConfigurationDialogTest, AnUnreachableGatewayShowsTheErrorAndLeavesZero) {
    simulator_->Stop();
    auto dialog = Open();
    ASSERT_EQ(prompter_.boxes.size(), 1u);
    EXPECT_EQ(prompter_.boxes[0].kind, QStringLiteral("error"));
    EXPECT_EQ(prompter_.boxes[0].caption, QGuiApplication::applicationDisplayName());
    EXPECT_FALSE(prompter_.boxes[0].text.isEmpty());
    EXPECT_EQ(Child<QLabel>(*dialog, "lblSMSLeft")->text(), QStringLiteral("0"));

    // The test SMS fails the same way and adds a second error box.
    Child<QPushButton>(*dialog, "btnTestSMS")->click();
    ASSERT_TRUE(WaitIdle(*dialog));
    ASSERT_EQ(prompter_.boxes.size(), 2u);
    EXPECT_EQ(prompter_.boxes[1].kind, QStringLiteral("error"));
}

// Server, port, recipient and template are all taken from the unsaved controls; the login is
// cleared, and nothing reaches the database.
TEST_F(ConfigurationDialogTest, TheTestMailGoesWithTheUnsavedValues) {
    test::SmtpTestServer server({QStringLiteral("--refuse"), QStringLiteral("nobody@example.com")});
    ASSERT_SERVER_UP(server);
    auto dialog = Open();
    Child<QLineEdit>(*dialog, "edEmailServer")->setText(QStringLiteral("127.0.0.1"));
    Child<QSpinBox>(*dialog, "seEmailPort")->setValue(server.Port());
    Child<QLineEdit>(*dialog, "edEmailLogin")->clear();
    Child<QLineEdit>(*dialog, "edEmailRecipient")->setText(QStringLiteral("anna@example.com"));
    Child<QPlainTextEdit>(*dialog, "memEmailNotificationFormat")
        ->setPlainText(QStringLiteral("Found %CAR_INFO% for %PRICE%"));
    Child<QPushButton>(*dialog, "btnSendTestEmail")->click();
    ASSERT_TRUE(WaitIdle(*dialog));
    ASSERT_EQ(prompter_.boxes.size(), 1u);
    EXPECT_EQ(prompter_.boxes[0],
              (test::ScriptedPrompter::Box{QStringLiteral("information"), QStringLiteral("E-mail"),
                                           QStringLiteral("Message sent")}));
    const auto events = server.EventsUntilMessage();
    ASSERT_FALSE(events.empty());
    // The sample values fill %CAR_INFO% but leave %PRICE% as typed, and the body arrives with a
    // trailing newline.
    EXPECT_EQ(events.back().value(QStringLiteral("body")).toString(),
              QStringLiteral("Found BMW 325 Ci for %PRICE%\n"));
    EXPECT_FALSE(Stored(keys::kEmailServer));

    // The server refuses this address; the dialog reports it as a plain message box whose text
    // carries the server's 550 code.
    Child<QLineEdit>(*dialog, "edEmailRecipient")->setText(QStringLiteral("nobody@example.com"));
    Child<QPushButton>(*dialog, "btnSendTestEmail")->click();
    ASSERT_TRUE(WaitIdle(*dialog));
    ASSERT_EQ(prompter_.boxes.size(), 2u);
    EXPECT_EQ(prompter_.boxes[1].kind, QStringLiteral("message"));
    EXPECT_EQ(prompter_.boxes[1].caption, QGuiApplication::applicationDisplayName());
    EXPECT_TRUE(prompter_.boxes[1].text.contains(QLatin1String("550")))
        << prompter_.boxes[1].text.toStdString();
}

// deployment_ is set before Open because the dialog receives the deployment only when it is built.
TEST_F(ConfigurationDialogTest, TheTestMailTrustsTheAuthorityOfTheDeployment) {
    test::SmtpTestServer server(test::TlsOptions() << QStringLiteral("--starttls"));
    ASSERT_SERVER_UP(server);
    deployment_.mailCaFile = test::TestCertificate::Get().CertFile();
    auto dialog = Open();
    Child<QLineEdit>(*dialog, "edEmailServer")->setText(QStringLiteral("127.0.0.1"));
    // SSL is checked before the port is set, so the 465 that checking SSL writes is then replaced
    // by the server's port.
    Child<QCheckBox>(*dialog, "cbxSSL")->setChecked(true);
    Child<QSpinBox>(*dialog, "seEmailPort")->setValue(server.Port());
    Child<QLineEdit>(*dialog, "edEmailLogin")->clear();
    Child<QLineEdit>(*dialog, "edEmailRecipient")->setText(QStringLiteral("anna@example.com"));
    Child<QPushButton>(*dialog, "btnSendTestEmail")->click();
    ASSERT_TRUE(WaitIdle(*dialog));
    ASSERT_EQ(prompter_.boxes.size(), 1u);
    EXPECT_EQ(prompter_.boxes[0].text, QStringLiteral("Message sent"));
    const auto events = server.EventsUntilMessage();
    ASSERT_FALSE(events.empty());
    // The server's last event records that the message came over TLS.
    EXPECT_TRUE(events.back().value(QStringLiteral("tls")).toBool());
}

// Both requests are made to wait: the mail server never answers, and the gateway carries a delay
// fault.
TEST_F(ConfigurationDialogTest, TheWindowRespondsWhileWaitingAndMayCloseFirst) {
    test::SmtpTestServer silent({QStringLiteral("--silent")});
    ASSERT_SERVER_UP(silent);
    auto dialog = Open();
    Child<QLineEdit>(*dialog, "edEmailServer")->setText(QStringLiteral("127.0.0.1"));
    Child<QSpinBox>(*dialog, "seEmailPort")->setValue(silent.Port());
    Child<QLineEdit>(*dialog, "edEmailRecipient")->setText(QStringLiteral("anna@example.com"));
    simulator_->SetFault(sim::RequestKind::Gateway, sim::Fault::Delay, {0.0, 1});

    QElapsedTimer clicks;
    clicks.start();
    Child<QPushButton>(*dialog, "btnSendTestEmail")->click();
    Child<QPushButton>(*dialog, "btnTestSMS")->click();
    // Both clicks return in under a second, while the dialog is busy and the mail button is
    // disabled.
    EXPECT_LT(clicks.elapsed(), 1000) << "the requests run off the UI thread";
    EXPECT_EQ(dialog->cursor().shape(), Qt::BusyCursor);
    EXPECT_FALSE(Child<QPushButton>(*dialog, "btnSendTestEmail")->isEnabled());

    QElapsedTimer outcomes;
    outcomes.start();
    // Destroying the dialog before either answer arrives must be harmless. waitForDone then takes
    // at least a second because of the silent server.
    dialog.reset();  // closed before either outcome came
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_GE(outcomes.elapsed(), 1000) << "the mail waited for the silent server";
    // Results delivered after the dialog is gone raise no box.
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompter_.boxes.empty());
}

}  // namespace
}  // namespace marvolt
