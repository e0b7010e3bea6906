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
#include "app/look.h"
#include "app/main_window.h"
#include "app/prompter.h"
#include "app/single_instance.h"
#include "core/debug_log.h"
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
    ApplyLook();
    RaiseOpenFileLimit();
    // The language of the environment until the window applies the stored one.
    Translation translation(Translation::CatalogueFolder(), Translation::StartCode());
    MessageBoxPrompter prompter;

    // A stop signal ends the program in every state: before the window exists (a start-up
    // error's message box runs a loop of its own, which this notifier is part of) by ending
    // every loop, afterwards as the end of the desktop session does.
    MainWindow* window = nullptr;
    QSocketNotifier stopNotifier(stopSignals.Descriptor(), QSocketNotifier::Read);
    QObject::connect(&stopNotifier, &QSocketNotifier::activated, &app, [&] {
        if (stopSignals.Take() == 0) {
            return;
        }
        if (window != nullptr) {
            window->EndWithoutSaving();
        } else {
            QCoreApplication::exit(0);
        }
    });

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
        // Also for the desktop session's log, where nobody may see the message box.
        DebugLog().Write(std::string("Cannot start: ") + error.what());
        prompter.Error(nullptr, QStringLiteral("Marvolt Scanner"), QString::fromUtf8(error.what()));
        return 1;
    }
    if (stopSignals.Take() != 0) {
        return 0;  // told to stop while the database opened
    }

    MainWindow::Options options;
    options.config = DeploymentConfig::Load();
    options.balloons = Balloons::Available();
    options.hornFile = HornSound::DefaultFile();
    options.editTask = [&](QWidget* parent, std::optional<int> idSchedule) {
        TaskEditor editor(*data, prompter, parent);
        if (idSchedule) {
            editor.LoadTask(*idSchedule);
        }
        return editor.exec() == QDialog::Accepted;
    };
    options.configure = [&](QWidget* parent) {
        ConfigurationDialog dialog(data->Settings(), translation, options.config, prompter, parent);
        return dialog.exec() == QDialog::Accepted;
    };
    options.switchLanguage = [&](const QString& code) { translation.Switch(code); };
    MainWindow mainWindow(*data, prompter, options);
    window = &mainWindow;
    QObject::connect(instance.get(), &SingleInstance::activationRequested, &mainWindow,
                     &MainWindow::ShowFromTray);
    QObject::connect(&mainWindow, &MainWindow::closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &mainWindow,
                     [&mainWindow](QSessionManager&) { mainWindow.OnSessionEnding(); });
    // Without a tray the window is the only way in.
    if (options.balloons != Balloons::Backend::Tray) {
        mainWindow.show();
    }
    // Once the loop runs, the tray icon and any window are up: the desktop log notes it.
    QTimer::singleShot(0, &mainWindow, [&] {
        options.log.Write("Started, " + std::to_string(mainWindow.RunningScanners()) + " scanners");
    });
    app.exec();

    // Bounded on our side; the deadline covers what is not (a mail server that does not answer
    // the message in progress, the database engine's own closing).
    ArmExitDeadline(
        kEndingLimit,
        "marvolt-scanner: ended without waiting for the rest (every vehicle is stored)");
    mainWindow.Shutdown();
    window = nullptr;
    return 0;
}
