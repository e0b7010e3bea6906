// marvolt-scanner: the tray program. It reads no arguments of its own (Qt's may pass).
#include <QApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "app/app_text.h"
#include "app/horn_sound.h"
#include "app/main_window.h"
#include "app/prompter.h"
#include "app/single_instance.h"
#include "data/data_module.h"
#include "data/database_location.h"
#include "intake/exit_deadline.h"
#include "intake/stop_signals.h"
#include "language/translation.h"
#include "net/open_files.h"
#include "settings/configuration_dialog.h"
#include "tasks/task_editor.h"

int main(int argc, char** argv) {
    using namespace marvolt;
    // Before any thread starts (the windowing system's, the database engine's, the scanners'),
    // so that SIGTERM and SIGINT reach the loop below and no other thread.
    StopSignals stopSignals;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("marvolt-scanner"));
    QApplication::setApplicationDisplayName(QStringLiteral("Marvolt Scanner"));
    // Lets the desktop match the window to its desktop entry (its icon and name), on Wayland too.
    QGuiApplication::setDesktopFileName(QStringLiteral("marvolt-scanner"));
    // The window lives hidden in the tray: closing a message box must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    RaiseOpenFileLimit();
    // The language of the environment until the window applies the stored one.
    Translation translation(Translation::CatalogueFolder(), Translation::StartCode());
    MessageBoxPrompter prompter;

    std::unique_ptr<SingleInstance> instance;
    std::unique_ptr<DataModule> data;
    try {
        const QString databasePath = DatabaseLocation(QCoreApplication::applicationDirPath());
        // Before the database opens: a second start never meets the engine's lock.
        instance = std::make_unique<SingleInstance>(databasePath);
        if (!instance->Claim()) {
            return 0;
        }
        data = std::make_unique<DataModule>(databasePath, AppText);
    } catch (const std::exception& error) {
        prompter.Error(nullptr, QStringLiteral("Marvolt Scanner"), QString::fromUtf8(error.what()));
        return 1;
    }

    MainWindow::Options options;
    options.config = DeploymentConfig::Load();
    options.balloons = Balloons::Available();
    options.hornFile = HornSound::DefaultFile();
    options.editTask = [&](QWidget* parent, std::optional<int> idSchedule) {
        TaskEditor editor(
            data->Database(),
            [&](const QString& title, const QString& text) { prompter.Error(parent, title, text); },
            parent);
        if (idSchedule) {
            editor.LoadTask(*idSchedule);
        }
        return editor.exec() == QDialog::Accepted;
    };
    options.configure = [&](QWidget* parent) {
        ConfigurationDialog dialog(data->Settings(), translation, options.config, ShowMessageBox,
                                   parent);
        return dialog.exec() == QDialog::Accepted;
    };
    options.switchLanguage = [&](const QString& code) { translation.Switch(code); };
    MainWindow window(*data, prompter, options);
    QObject::connect(instance.get(), &SingleInstance::activationRequested, &window,
                     &MainWindow::ShowFromTray);
    QObject::connect(&window, &MainWindow::closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager&) { window.OnSessionEnding(); });
    QSocketNotifier stopNotifier(stopSignals.Descriptor(), QSocketNotifier::Read);
    QObject::connect(&stopNotifier, &QSocketNotifier::activated, &window, [&] {
        if (stopSignals.Take() != 0) {
            window.EndWithoutSaving();
        }
    });
    // Without a tray the window is the only way in.
    if (options.balloons != Balloons::Backend::Tray) {
        window.show();
    }
    // Once the loop runs, the tray icon and any window are up: the desktop log notes it.
    QTimer::singleShot(0, &window, [&] {
        options.log.Write("Started, " + std::to_string(window.RunningScanners()) + " scanners");
    });
    app.exec();

    // Bounded on our side; the deadline covers what is not (a mail server that does not answer
    // the message in progress, the database engine's own closing).
    ArmExitDeadline(
        std::chrono::milliseconds(900),
        "marvolt-scanner: ended without waiting for the rest (every vehicle is stored)");
    window.Shutdown();
    return 0;
}
