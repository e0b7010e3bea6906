/*
 * Sets the Fusion style for the whole application and starts from its standard palette, changing
 * only the window and button colours.
 */
#include "app/look.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>

namespace marvolt {

void ApplyLook() {
    QApplication::setStyle(QStringLiteral("Fusion"));
    QPalette palette = QApplication::style()->standardPalette();
    palette.setColor(QPalette::Window, QColor(0xe4, 0xe4, 0xe4));
    palette.setColor(QPalette::Button, QColor(0xec, 0xec, 0xec));
    QApplication::setPalette(palette);
}

}  // namespace marvolt
