/*
 * Answers the Prompter calls with modal QMessageBox dialogs, each of which blocks until the user
 * closes it.
 */
#include "app/prompter.h"

#include <QMessageBox>

namespace marvolt {

// No is the default button; only Yes returns true, and closing the box counts as No.
bool MessageBoxPrompter::Question(QWidget* parent, const QString& caption, const QString& text) {
    return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void MessageBoxPrompter::Error(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox::critical(parent, caption, text);
}

void MessageBoxPrompter::Information(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox::information(parent, caption, text);
}

// A plain box without an icon and with a single OK button.
void MessageBoxPrompter::Message(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

}  // namespace marvolt
