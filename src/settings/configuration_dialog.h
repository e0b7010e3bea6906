#pragma once

#include <QDialog>
#include <memory>
#include <optional>

#include "channels/configuration_settings.h"
#include "core/deployment_config.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace marvolt {

class Prompter;
class SettingsStore;
class Translation;

// The modal dialog in which the user sets up the notification channels and the interface
// language, sends a test SMS and a test e-mail and sees the SMS messages left. It reads every
// setting when it is made and writes them all on OK; Cancel writes nothing. exec() returns
// Accepted after OK: the caller then applies the stored language (ApplyStoredLanguage).
// "Start with the desktop session" shows whether the user's autostart entry is there; OK writes
// it for the running program, or removes it.
// Controls carry object names (edPhoneNumber, cbxSSL, ...), by which tests find them.
class ConfigurationDialog : public QDialog {
    Q_OBJECT

  public:
    // Raises DatabaseError or ConversionError when the settings cannot be read. The balance is
    // asked for at once, off the UI thread. Messages go to `prompter`.
    ConfigurationDialog(SettingsStore& settings, Translation& translation,
                        const DeploymentConfig& config, Prompter& prompter,
                        QWidget* parent = nullptr);
    ~ConfigurationDialog() override;

  protected:
    void changeEvent(QEvent* event) override;
    // Reports a stored e-mail port that is not a port, once the dialog is shown.
    void showEvent(QShowEvent* event) override;

  private:
    struct GatewayLink;

    void BuildLayout();
    void RetranslateUi();
    void ShowSettings();
    ConfigurationSettings ShownSettings() const;

    void OkClicked();
    void ApplyAutostart();
    void SslToggled(bool on);
    void LanguageActivated(int index);
    void InsertPlaceholder(int tag);
    void ShowPlaceholderMenu(QPlainTextEdit* box, const QPoint& position);
    void QueryBalance();
    void TestSmsClicked();
    void SendTestEmailClicked();

    void JobStarted();
    void JobEnded();
    void ShowFailure(const QString& message);

    SettingsStore& settings_;
    Translation& translation_;
    Prompter& prompter_;
    const QString mailCaFile_;  // whom the test e-mail's TLS trusts, as the program's e-mail
    std::shared_ptr<GatewayLink> gateway_;
    // The stored port text while it is not a port and the user has not changed the port box:
    // OK then leaves it stored as it is.
    std::optional<QString> invalidPort_;
    bool portReported_ = false;
    int runningJobs_ = 0;

    QTabWidget* pcConfiguration_ = nullptr;
    QGroupBox* gbSmsText_ = nullptr;
    QGroupBox* gbSmsSettings_ = nullptr;
    QGroupBox* gbTrayText_ = nullptr;
    QGroupBox* gbEmailText_ = nullptr;
    QGroupBox* gbEmailSettings_ = nullptr;
    QPlainTextEdit* memSmsFormat_ = nullptr;
    QPlainTextEdit* memTrayFormat_ = nullptr;
    QPlainTextEdit* memEmailFormat_ = nullptr;
    QLabel* lblSmsHint_ = nullptr;
    QLabel* lblTrayHint_ = nullptr;
    QLabel* lblEmailHint_ = nullptr;
    QLabel* lblPhoneNumber_ = nullptr;
    QLineEdit* edPhoneNumber_ = nullptr;
    QPushButton* btnTestSms_ = nullptr;
    QLabel* lblSmsLeftCaption_ = nullptr;
    QLabel* lblSmsLeft_ = nullptr;
    QLabel* lblEmailServer_ = nullptr;
    QLineEdit* edEmailServer_ = nullptr;
    QSpinBox* seEmailPort_ = nullptr;
    QCheckBox* cbxSsl_ = nullptr;
    QLabel* lblEmailLogin_ = nullptr;
    QLineEdit* edEmailLogin_ = nullptr;
    QLabel* lblEmailPassword_ = nullptr;
    QLineEdit* edEmailPassword_ = nullptr;
    QLabel* lblEmailSender_ = nullptr;
    QLineEdit* edEmailSenderEmail_ = nullptr;
    QLabel* lblEmailRecipient_ = nullptr;
    QLineEdit* edEmailRecipient_ = nullptr;
    QPushButton* btnSendTestEmail_ = nullptr;
    QLabel* lblLanguage_ = nullptr;
    QComboBox* cbLanguage_ = nullptr;
    QCheckBox* cbxAutostart_ = nullptr;
    QMenu* pmConstants_ = nullptr;
    QPushButton* btnOk_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
};

}  // namespace marvolt
