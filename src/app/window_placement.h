#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace marvolt {

// The top-left corner that centres a window of `window` size on `monitor`. Each half is
// truncated toward zero, and a window larger than the monitor gets a negative offset, which
// is kept: the window's middle stays on the monitor's middle.
QPoint CentredPosition(const QRect& monitor, const QSize& window);

}  // namespace marvolt
