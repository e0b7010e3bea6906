/*
 * Routes texts that leave the windows through Qt's translation under the "MainWindow" context.
 */
#include "app/app_text.h"

#include <QCoreApplication>

namespace marvolt {

QString AppText(const char* text) {
    return QCoreApplication::translate("MainWindow", text);
}

}  // namespace marvolt
