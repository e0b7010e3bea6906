#include "app/window_placement.h"

namespace marvolt {

QPoint CentredPosition(const QRect& monitor, const QSize& window) {
    // C++ integer division truncates toward zero, as the placement wants for negative gaps.
    return {monitor.left() + (monitor.width() - window.width()) / 2,
            monitor.top() + (monitor.height() - window.height()) / 2};
}

}  // namespace marvolt
