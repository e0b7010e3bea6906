// Saves a picture of the search task editor on each tab, for the documentation:
//   task_editor_screenshots OUTPUT_FOLDER
// Run it under a real display server (xvfb-run) so fonts render as on a desktop. The look is
// the tray program's: Fusion with a light grey palette.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPalette>
#include <QSpinBox>
#include <QStyleFactory>
#include <QTabWidget>
#include <cstdio>

#include "data/data_module.h"
#include "support/scripted_prompter.h"
#include "support/temp_database.h"
#include "tasks/task_editor.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(QPalette(QColor(0xE0, 0xE0, 0xE0)));

    const marvolt::test::TempDatabase database;
    marvolt::DataModule data(database.Path());
    marvolt::test::ScriptedPrompter prompter;
    marvolt::TaskEditor editor(data, prompter);
    // A task as a user might set it up, so every kind of control shows a value.
    const auto list = [&editor](const char* name) {
        return editor.findChild<QComboBox*>(QLatin1String(name));
    };
    const auto number = [&editor](const char* name) {
        return editor.findChild<QSpinBox*>(QLatin1String(name));
    };
    list("cbMake")->setCurrentIndex(list("cbMake")->findText(QStringLiteral("Audi")));
    list("cbModel")->setCurrentIndex(list("cbModel")->findText(QStringLiteral("A4")));
    list("cbDateFrom")->setCurrentIndex(list("cbDateFrom")->findText(QStringLiteral("2015")));
    list("cbFuel")->setCurrentIndex(2);
    number("sePowerFrom")->setValue(100);
    number("sePriceTo")->setValue(25000);
    number("seMileageTo")->setValue(150000);
    list("cbCountry")->setCurrentIndex(list("cbCountry")->findText(QStringLiteral("Germany")));
    editor.findChild<QLineEdit*>(QStringLiteral("edZIP"))->setText(QStringLiteral("10115"));
    editor.show();

    auto* tabs = editor.findChild<QTabWidget*>(QStringLiteral("pcParameters"));
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const char* const files[] = {"task-editor-basic.png", "task-editor-other.png"};
    for (int tab = 0; tab < 2; ++tab) {
        tabs->setCurrentIndex(tab);
        QApplication::processEvents();
        if (!editor.grab().save(folder.filePath(QLatin1String(files[tab])))) {
            std::fprintf(stderr, "cannot write %s\n", files[tab]);
            return 1;
        }
    }
    for (const auto& box : prompter.boxes) {
        std::fprintf(stderr, "%s\n", qPrintable(box.text));
    }
    return 0;
}
