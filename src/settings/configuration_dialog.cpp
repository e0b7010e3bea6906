/*
 * Runs the modal configuration dialog: four tabs for the notification templates, SMS and e-mail
 * settings, language and desktop autostart. The constructor builds the widgets, names them in the
 * current language, fills them from the stored settings and asks the SMS gateway for the balance
 * in the background. OK writes what the widgets show and then applies autostart; Cancel stores
 * nothing, though a language picked from the list has already been switched. Gateway requests and
 * the test e-mail run on Qt's thread pool through RunInBackground, and JobStarted and JobEnded
 * keep a busy cursor while any of them is running.
 */
#include "settings/configuration_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextBlock>
#include <QVBoxLayout>
#include <mutex>
#include <optional>

#include "channels/configuration_settings.h"
#include "channels/sms_gateway.h"
#include "channels/test_mail.h"
#include "core/autostart.h"
#include "core/prompter.h"
#include "data/settings_keys.h"
#include "data/settings_store.h"
#include "language/language_codes.h"
#include "language/translation.h"
#include "net/http_client.h"
#include "settings/background_job.h"
#include "settings/placeholders.h"

namespace marvolt {

namespace {

// The ports SslToggled switches between: 465 with SSL on, 25 with it off.
constexpr int kPortSsl = 465;
constexpr int kPortPlain = 25;

// The outcome of a gateway request made off the UI thread: its value, or why it failed.
template <typename Value>
struct GatewayAnswer {
    // Set only when the call returned; otherwise failure holds the exception's text.
    std::optional<Value> value;
    QString failure;
};

// The edit limits typed text to maxLength characters, for example 15 for the phone number.
QLineEdit* LineEdit(const char* name, int maxLength) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(maxLength);
    return edit;
}

QLabel* Label(const char* name) {
    auto* label = new QLabel;
    label->setObjectName(QLatin1String(name));
    return label;
}

}  // namespace

// The dialog's client to the gateway: it keeps its cookies for the dialog's life, serves one
// request at a time, and stays with a request still running after the dialog has closed.
struct ConfigurationDialog::GatewayLink {
    explicit GatewayLink(SmsGateway where) : gateway(std::move(where)) {}

    const SmsGateway gateway;
    std::mutex mutex;
    // Each background request locks the mutex for its whole call, so requests take turns on this
    // one client and its cookies.
    HttpClient client{SmsDialogClientOptions()};
};

ConfigurationDialog::ConfigurationDialog(SettingsStore& settings, Translation& translation,
                                         const DeploymentConfig& config, Prompter& prompter,
                                         QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      settings_(settings),
      translation_(translation),
      prompter_(prompter),
      mailCaFile_(config.mailCaFile),
      gateway_(std::make_shared<GatewayLink>(SmsGateway::FromDeployment(config))) {
    setObjectName(QStringLiteral("frmConfiguration"));
    setModal(true);
    BuildLayout();
    RetranslateUi();
    ShowSettings();
    // Only the user's own changes count, not the stored port shown above.
    connect(seEmailPort_, &QSpinBox::valueChanged, this, [this] { invalidPort_.reset(); });
    // The balance label shows "0" until this answer arrives; a failure is reported in an error
    // box.
    QueryBalance();
}

// The link itself is shared with any running job, so it outlives the dialog until that job lets go
// of it.
ConfigurationDialog::~ConfigurationDialog() {
    // A gateway request still running ends at once; its outcome has nobody to go to.
    gateway_->client.Abort();
}

void ConfigurationDialog::BuildLayout() {
    pcConfiguration_ = new QTabWidget;
    pcConfiguration_->setObjectName(QStringLiteral("pcConfiguration"));

    pmConstants_ = new QMenu(this);
    pmConstants_->setObjectName(QStringLiteral("pmConstants"));
    // Adds one action per placeholder, in menu order. Each action carries its tag as data and
    // inserts that tag when triggered. RetranslateUi names the actions by the same order.
    for (const PlaceholderItem& item : PlaceholderMenuItems()) {
        QAction* action = pmConstants_->addAction(QString());
        action->setData(item.tag);
        connect(action, &QAction::triggered, this,
                [this, tag = item.tag] { InsertPlaceholder(tag); });
    }

    // A template box with its grey hint, in its group.
    const auto templateGroup = [this](const char* groupName, const char* boxName,
                                      const char* hintName, QPlainTextEdit*& box, QLabel*& hint) {
        // Sets box and hint through the references, so the caller's member pointers end up
        // pointing at the new widgets.
        auto* group = new QGroupBox;
        group->setObjectName(QLatin1String(groupName));
        group->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        box = new QPlainTextEdit;
        box->setObjectName(QLatin1String(boxName));
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box->setFixedSize(440, 110);
        // A right click opens the placeholder menu instead of the box's own context menu.
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(box, &QWidget::customContextMenuRequested, this,
                [this, box](const QPoint& position) { ShowPlaceholderMenu(box, position); });
        hint = Label(hintName);
        hint->setStyleSheet(QStringLiteral("color: grey"));
        auto* layout = new QVBoxLayout(group);
        layout->addWidget(box);
        layout->addWidget(hint);
        return group;
    };
    // Stacks the widgets of one tab from top to bottom, with a stretch so they stay at the top.
    const auto page = [](const char* name, std::initializer_list<QWidget*> widgets) {
        auto* tab = new QWidget;
        tab->setObjectName(QLatin1String(name));
        auto* layout = new QVBoxLayout(tab);
        for (QWidget* widget : widgets) {
            layout->addWidget(widget);
        }
        layout->addStretch();
        return tab;
    };

    // "SMS"
    gbSmsText_ = templateGroup("gbSMSText", "memSMSNotificationFormat", "lblSMSHint", memSmsFormat_,
                               lblSmsHint_);
    gbSmsSettings_ = new QGroupBox;
    gbSmsSettings_->setObjectName(QStringLiteral("gbSMSSettings"));
    lblPhoneNumber_ = Label("lblPhoneNumber");
    edPhoneNumber_ = LineEdit("edPhoneNumber", 15);
    btnTestSms_ = new QPushButton;
    btnTestSms_->setObjectName(QStringLiteral("btnTestSMS"));
    btnTestSms_->setAutoDefault(false);
    lblSmsLeftCaption_ = Label("lblSMSLeftCaption");
    lblSmsLeft_ = Label("lblSMSLeft");
    QFont bold = lblSmsLeft_->font();
    bold.setBold(true);
    lblSmsLeft_->setFont(bold);
    lblSmsLeft_->setText(QStringLiteral("0"));
    auto* smsGrid = new QGridLayout(gbSmsSettings_);
    smsGrid->addWidget(lblPhoneNumber_, 0, 0);
    smsGrid->addWidget(edPhoneNumber_, 0, 1);
    smsGrid->addWidget(btnTestSms_, 0, 2);
    smsGrid->addWidget(lblSmsLeftCaption_, 1, 0);
    smsGrid->addWidget(lblSmsLeft_, 1, 1, 1, 2);
    pcConfiguration_->addTab(page("tsSMS", {gbSmsText_, gbSmsSettings_}), QString());

    // "Tray hint"
    gbTrayText_ = templateGroup("gbTrayText", "memTrayNotificationFormat", "lblTrayHint",
                                memTrayFormat_, lblTrayHint_);
    pcConfiguration_->addTab(page("tsTrayHint", {gbTrayText_}), QString());

    // "E-mail"
    gbEmailText_ = templateGroup("gbEmailText", "memEmailNotificationFormat", "lblEmailHint",
                                 memEmailFormat_, lblEmailHint_);
    gbEmailSettings_ = new QGroupBox;
    gbEmailSettings_->setObjectName(QStringLiteral("gbEmailSettings"));
    lblEmailServer_ = Label("lblEmailServer");
    edEmailServer_ = LineEdit("edEmailServer", 200);
    seEmailPort_ = new QSpinBox;
    seEmailPort_->setObjectName(QStringLiteral("seEmailPort"));
    seEmailPort_->setRange(kMinSmtpPort, kMaxSmtpPort);
    // Plain SMTP's port, until ShowSettings puts in the stored one.
    seEmailPort_->setValue(kPortPlain);
    cbxSsl_ = new QCheckBox;
    cbxSsl_->setObjectName(QStringLiteral("cbxSSL"));
    // toggled fires on setChecked as well as on clicks, so every change of the box resets the
    // port.
    connect(cbxSsl_, &QCheckBox::toggled, this, &ConfigurationDialog::SslToggled);
    lblEmailLogin_ = Label("lblEmailLogin");
    edEmailLogin_ = LineEdit("edEmailLogin", 250);
    lblEmailPassword_ = Label("lblEmailPassword");
    edEmailPassword_ = LineEdit("edEmailPassword", 150);
    edEmailPassword_->setEchoMode(QLineEdit::Password);
    edEmailPassword_->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // "*"
    lblEmailSender_ = Label("lblEmailSenderEmail");
    edEmailSenderEmail_ = LineEdit("edEmailSenderEmail", 250);
    lblEmailRecipient_ = Label("lblEmailRecipient");
    edEmailRecipient_ = LineEdit("edEmailRecipient", 400);
    btnSendTestEmail_ = new QPushButton;
    btnSendTestEmail_->setObjectName(QStringLiteral("btnSendTestEmail"));
    btnSendTestEmail_->setAutoDefault(false);
    auto* serverRow = new QHBoxLayout;
    serverRow->addWidget(edEmailServer_, 1);
    serverRow->addWidget(new QLabel(QStringLiteral(":")));
    serverRow->addWidget(seEmailPort_);
    serverRow->addWidget(cbxSsl_);
    auto* mailGrid = new QGridLayout(gbEmailSettings_);
    mailGrid->addWidget(lblEmailServer_, 0, 0);
    mailGrid->addLayout(serverRow, 0, 1);
    // Rows 1 to 4 sit under the server row, and the test button goes below them in row 5.
    const std::pair<QLabel*, QLineEdit*> rows[] = {{lblEmailLogin_, edEmailLogin_},
                                                   {lblEmailPassword_, edEmailPassword_},
                                                   {lblEmailSender_, edEmailSenderEmail_},
                                                   {lblEmailRecipient_, edEmailRecipient_}};
    int row = 1;
    for (const auto& [label, edit] : rows) {
        mailGrid->addWidget(label, row, 0);
        mailGrid->addWidget(edit, row, 1);
        ++row;
    }
    mailGrid->addWidget(btnSendTestEmail_, row, 1, Qt::AlignLeft);
    pcConfiguration_->addTab(page("tsEmail", {gbEmailText_, gbEmailSettings_}), QString());

    // "Other settings"
    lblLanguage_ = Label("lblLanguage");
    cbLanguage_ = new QComboBox;
    cbLanguage_->setObjectName(QStringLiteral("cbLanguage"));
    cbLanguage_->setEditable(false);
    // The names stay English in every language: the choice is matched by them.
    for (const Language& language : KnownLanguages()) {
        if (language.listed) {
            // The item data is the language code that ShowSettings matches with findData and that
            // LanguageActivated switches to.
            cbLanguage_->addItem(QString::fromLatin1(language.name),
                                 QString::fromLatin1(language.code));
        }
    }
    // activated fires only on the user's choice, so setting the index in ShowSettings switches
    // nothing.
    connect(cbLanguage_, &QComboBox::activated, this, &ConfigurationDialog::LanguageActivated);
    auto* languageRow = new QHBoxLayout;
    languageRow->addWidget(lblLanguage_);
    languageRow->addWidget(cbLanguage_);
    languageRow->addStretch();
    cbxAutostart_ = new QCheckBox;
    cbxAutostart_->setObjectName(QStringLiteral("cbxAutostart"));
    auto* otherPage = new QWidget;
    otherPage->setObjectName(QStringLiteral("tsOther"));
    auto* otherLayout = new QVBoxLayout(otherPage);
    otherLayout->addLayout(languageRow);
    otherLayout->addWidget(cbxAutostart_);
    otherLayout->addStretch();
    pcConfiguration_->addTab(otherPage, QString());
    pcConfiguration_->setCurrentIndex(0);

    btnOk_ = new QPushButton;
    btnOk_->setObjectName(QStringLiteral("btnOK"));
    // setAutoDefault(false) on the other buttons keeps Enter bound to OK, even after one of them
    // has had focus.
    btnOk_->setDefault(true);
    connect(btnOk_, &QPushButton::clicked, this, &ConfigurationDialog::OkClicked);
    btnCancel_ = new QPushButton;
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    btnCancel_->setAutoDefault(false);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);  // Escape too
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk_);
    buttons->addWidget(btnCancel_);

    connect(btnTestSms_, &QPushButton::clicked, this, &ConfigurationDialog::TestSmsClicked);
    connect(btnSendTestEmail_, &QPushButton::clicked, this,
            &ConfigurationDialog::SendTestEmailClicked);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcConfiguration_);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);  // not resizable
}

void ConfigurationDialog::RetranslateUi() {
    setWindowTitle(tr("Configuration"));
    pcConfiguration_->setTabText(0, tr("SMS"));
    pcConfiguration_->setTabText(1, tr("Tray hint"));
    pcConfiguration_->setTabText(2, tr("E-mail"));
    pcConfiguration_->setTabText(3, tr("Other settings"));
    for (QGroupBox* group : {gbSmsText_, gbTrayText_, gbEmailText_}) {
        group->setTitle(tr("Notification text"));
    }
    for (QLabel* hint : {lblSmsHint_, lblTrayHint_, lblEmailHint_}) {
        hint->setText(tr("Right click to enter contants"));
    }
    gbSmsSettings_->setTitle(tr("SMS settings"));
    lblPhoneNumber_->setText(tr("Your phone number"));
    btnTestSms_->setText(tr("Send test SMS"));
    lblSmsLeftCaption_->setText(tr("SMS messages left"));
    gbEmailSettings_->setTitle(tr("E-mail settings"));
    lblEmailServer_->setText(tr("E-mail server (SMTP)"));
    cbxSsl_->setText(tr("SSL"));
    lblEmailLogin_->setText(tr("Login"));
    lblEmailPassword_->setText(tr("Password"));
    lblEmailSender_->setText(tr("Sender e-mail"));
    lblEmailRecipient_->setText(tr("Recipient"));
    btnSendTestEmail_->setText(tr("Send test e-mail message"));
    lblLanguage_->setText(tr("Language"));
    cbxAutostart_->setText(tr("Start with the desktop session"));
    const auto items = PlaceholderMenuItems();
    const QList<QAction*> actions = pmConstants_->actions();
    // The actions were added in PlaceholderMenuItems order, so action i takes caption i.
    for (qsizetype i = 0; i < actions.size(); ++i) {
        actions[i]->setText(tr(items[static_cast<std::size_t>(i)].caption));
    }
    btnOk_->setText(tr("OK"));
    btnCancel_->setText(tr("Cancel"));
}

void ConfigurationDialog::changeEvent(QEvent* event) {
    // Names every widget again in the language just switched to.
    if (event->type() == QEvent::LanguageChange) {
        RetranslateUi();
    }
    QDialog::changeEvent(event);
}

void ConfigurationDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // portReported_ limits the message to the first show that finds invalidPort_ set.
    if (!portReported_ && invalidPort_) {
        portReported_ = true;
        // Once the dialog is on the screen, so the message stands over it.
        QMetaObject::invokeMethod(
            this,
            [this, stored = *invalidPort_] {
                // The stored text is copied into the call, and %4 is the port the box shows when
                // the queued call runs.
                ShowFailure(tr("The stored e-mail port \"%1\" is not a port from %2 to %3, so %4 "
                               "is shown instead. The stored value is kept unless you change "
                               "the port.")
                                .arg(stored, QString::number(kMinSmtpPort),
                                     QString::number(kMaxSmtpPort),
                                     QString::number(seEmailPort_->value())));
            },
            Qt::QueuedConnection);
    }
}

void ConfigurationDialog::ShowSettings() {
    const ConfigurationSettings stored = ConfigurationSettings::Read(
        settings_, ConfigurationSettings::Defaults::Shown, translation_.AsTranslator());
    edPhoneNumber_->setText(stored.phoneNumber);
    memSmsFormat_->setPlainText(stored.smsTemplate);
    memTrayFormat_->setPlainText(stored.trayTemplate);
    memEmailFormat_->setPlainText(stored.emailTemplate);
    edEmailServer_->setText(stored.mail.server);
    // The SSL box first: switching it sets the port, and the stored port must win.
    cbxSsl_->setChecked(stored.mail.useSsl);
    // The spin box clamps a port outside its range. invalidPort_ keeps what was stored and goes
    // back out through ShownSettings until the user changes the port.
    seEmailPort_->setValue(stored.mail.port);
    invalidPort_ = stored.invalidPort;
    edEmailLogin_->setText(stored.mail.login);
    edEmailPassword_->setText(stored.mail.password);
    edEmailRecipient_->setText(stored.mail.recipient);
    edEmailSenderEmail_->setText(stored.mail.senderEmail);
    // Without a stored language, the current translation's code is used. A code not among the
    // listed languages leaves the list with no selection (-1).
    const std::optional<Language> language =
        ListedLanguage(stored.language.value_or(translation_.CurrentCode()));
    cbLanguage_->setCurrentIndex(
        language ? cbLanguage_->findData(QString::fromLatin1(language->code)) : -1);
    // The box shows what AutostartEnabled reports, not a stored setting.
    cbxAutostart_->setChecked(AutostartEnabled());
}

ConfigurationSettings ConfigurationDialog::ShownSettings() const {
    ConfigurationSettings shown;
    shown.phoneNumber = edPhoneNumber_->text();
    shown.smsTemplate = memSmsFormat_->toPlainText();
    shown.trayTemplate = memTrayFormat_->toPlainText();
    shown.emailTemplate = memEmailFormat_->toPlainText();
    shown.mail.server = edEmailServer_->text();
    shown.mail.port = seEmailPort_->value();
    shown.invalidPort = invalidPort_;
    shown.mail.useSsl = cbxSsl_->isChecked();
    shown.mail.login = edEmailLogin_->text();
    shown.mail.password = edEmailPassword_->text();
    shown.mail.recipient = edEmailRecipient_->text();
    shown.mail.senderEmail = edEmailSenderEmail_->text();
    shown.mail.caFile = mailCaFile_;
    // With no selection the language stays unset. Otherwise it is the short form of the
    // translation now active, which LanguageActivated may have switched since the dialog opened.
    if (cbLanguage_->currentIndex() >= 0) {
        shown.language = ShortLanguageCode(translation_.CurrentCode());
    }
    return shown;
}

void ConfigurationDialog::OkClicked() {
    // A failed write keeps the dialog open and leaves autostart untouched.
    try {
        ShownSettings().Write(settings_);
    } catch (const std::exception& error) {
        ShowFailure(QString::fromUtf8(error.what()));
        return;
    }
    // Runs only after the write succeeded. Its own failure is shown, but accept() still closes the
    // dialog.
    ApplyAutostart();
    accept();
}

void ConfigurationDialog::ApplyAutostart() {
    // The settings are stored by now; a failure here leaves only the session's start as it was.
    try {
        if (cbxAutostart_->isChecked()) {
            EnableAutostart(QCoreApplication::applicationFilePath(), translation_.AsTranslator());
        } else {
            DisableAutostart(translation_.AsTranslator());
        }
    } catch (const std::exception& error) {
        ShowFailure(QString::fromUtf8(error.what()));
    }
}

void ConfigurationDialog::SslToggled(bool on) {
    // Any toggle, by the user or by ShowSettings, replaces the port: on gives 465, off gives 25.
    seEmailPort_->setValue(on ? kPortSsl : kPortPlain);
}

void ConfigurationDialog::LanguageActivated(int index) {
    // The switch retranslates this dialog through QEvent::LanguageChange; the list keeps its
    // untranslated names, and so its selection. Nothing is stored before OK.
    translation_.Switch(cbLanguage_->itemData(index).toString());
}

void ConfigurationDialog::ShowPlaceholderMenu(QPlainTextEdit* box, const QPoint& position) {
    // Maps the click from the box's viewport to screen coordinates, which is where popup expects
    // its position.
    pmConstants_->popup(box->viewport()->mapToGlobal(position));
}

void ConfigurationDialog::InsertPlaceholder(int tag) {
    // The placeholder goes into the template box that has focus. Any other focused widget, or a
    // tag without a placeholder, leaves the text unchanged.
    auto* box = qobject_cast<QPlainTextEdit*>(focusWidget());
    if (box != memSmsFormat_ && box != memTrayFormat_ && box != memEmailFormat_) {
        return;
    }
    const std::optional<QLatin1String> placeholder = PlaceholderForTag(tag);
    if (!placeholder) {
        return;
    }
    // At the caret's line and column; a selection stays, and the caret follows the insertion.
    QTextCursor cursor = box->textCursor();
    // Placing both anchor and position at the caret on this copy means insertText adds text
    // instead of replacing the selection.
    cursor.setPosition(cursor.block().position() + cursor.positionInBlock());
    cursor.insertText(*placeholder);
    box->setTextCursor(cursor);
}

void ConfigurationDialog::QueryBalance() {
    JobStarted();
    // The job holds its own reference to the link, so the client and mutex stay alive if the
    // dialog closes while the request waits or runs.
    RunInBackground(
        this,
        [link = gateway_] {
            GatewayAnswer<QString> answer;
            try {
                // Held for the whole request: a balance query and an SMS test share one client and
                // take turns.
                std::lock_guard lock(link->mutex);
                answer.value = QuerySmsBalance(link->gateway, link->client);
            } catch (const std::exception& error) {
                answer.failure = QString::fromUtf8(error.what());
            }
            return answer;
        },
        [this](const GatewayAnswer<QString>& answer) {
            // This runs only while the dialog still exists, so every JobEnded here pairs with this
            // job's JobStarted.
            JobEnded();
            if (answer.value) {
                lblSmsLeft_->setText(*answer.value);
            } else {
                ShowFailure(answer.failure);
            }
        });
}

void ConfigurationDialog::TestSmsClicked() {
    // Stays disabled until the answer arrives, so this button runs one test at a time.
    btnTestSms_->setEnabled(false);
    JobStarted();
    // The phone number is read at the click, so later edits do not change the test already under
    // way.
    RunInBackground(
        this,
        [link = gateway_, phoneNumber = edPhoneNumber_->text(),
         translate = translation_.AsTranslator()] {
            GatewayAnswer<SmsTestOutcome> answer;
            try {
                std::lock_guard lock(link->mutex);
                answer.value = SendTestSms(link->gateway, phoneNumber, link->client, translate);
            } catch (const std::exception& error) {
                answer.failure = QString::fromUtf8(error.what());
            }
            return answer;
        },
        [this](const GatewayAnswer<SmsTestOutcome>& answer) {
            JobEnded();
            btnTestSms_->setEnabled(true);
            if (!answer.value) {
                ShowFailure(answer.failure);
                return;
            }
            const SmsTestOutcome& outcome = *answer.value;
            // An empty message shows no box. A Sent result gets an information box and any other
            // result an error box, both titled SMS.
            if (!outcome.message.isEmpty()) {
                if (outcome.result == SmsResult::Sent) {
                    prompter_.Information(this, QStringLiteral("SMS"), outcome.message);
                } else {
                    prompter_.Error(this, QStringLiteral("SMS"), outcome.message);
                }
            }
            // The test may also return a fresh balance, which replaces the label.
            if (outcome.balance) {
                lblSmsLeft_->setText(*outcome.balance);
            }
        });
}

void ConfigurationDialog::SendTestEmailClicked() {
    // Uses the settings as they stand in the widgets, so a test e-mail tries edits not yet saved
    // with OK.
    const ConfigurationSettings shown = ShownSettings();
    btnSendTestEmail_->setEnabled(false);
    JobStarted();
    // Copies of the mail settings, template and translator go into the job; it needs no gateway
    // link and no lock.
    RunInBackground(
        this,
        [mail = shown.mail, templateText = shown.emailTemplate,
         translate = translation_.AsTranslator()] {
            return SendTestMail(mail, templateText, translate);
        },
        [this](const MailTestOutcome& outcome) {
            JobEnded();
            btnSendTestEmail_->setEnabled(true);
            // A sent mail gets an information box titled E-mail; a failure goes through Message
            // with the application's name as the title.
            if (outcome.sent) {
                prompter_.Information(this, QStringLiteral("E-mail"), outcome.message);
            } else {
                prompter_.Message(this, QGuiApplication::applicationDisplayName(), outcome.message);
            }
        });
}

void ConfigurationDialog::JobStarted() {
    // Counts running jobs: with a balance query and an SMS test both running the count is 2, and
    // the busy cursor goes away only when both have ended.
    if (runningJobs_++ == 0) {
        setCursor(Qt::BusyCursor);
    }
}

void ConfigurationDialog::JobEnded() {
    if (--runningJobs_ == 0) {
        unsetCursor();
    }
}

void ConfigurationDialog::ShowFailure(const QString& message) {
    // Every failure in this dialog is shown as an error box over it, titled with the application's
    // display name.
    prompter_.Error(this, QGuiApplication::applicationDisplayName(), message);
}

}  // namespace marvolt
