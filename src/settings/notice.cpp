/*
 * Maps the notice's icon onto a QMessageBox icon and shows a modal box with one OK button.
 */
#include "settings/notice.h"

#include <QMessageBox>

namespace marvolt {

void ShowMessageBox(QWidget* parent, const Notice& notice) {
    // An icon matched by neither branch, such as None, shows no icon.
    const QMessageBox::Icon icon = notice.icon == Notice::Icon::Information
                                       ? QMessageBox::Information
                                   : notice.icon == Notice::Icon::Error ? QMessageBox::Critical
                                                                        : QMessageBox::NoIcon;
    QMessageBox box(icon, notice.caption, notice.text, QMessageBox::Ok, parent);
    box.exec();
}

}  // namespace marvolt
