/*
 * Posts each task as a queued call to the context object's thread.
 */
#include "intake/qt_hand_over.h"

#include <QMetaObject>

namespace marvolt {

void QtHandOver::Post(std::function<void()> task) {
    QMetaObject::invokeMethod(context_.data(), std::move(task), Qt::QueuedConnection);
}

}  // namespace marvolt
