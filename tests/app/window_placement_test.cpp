/*
 * Checks CentredPosition against a table of monitors and window sizes. The result is the monitor's
 * top-left corner plus half of each leftover gap, truncated toward zero, so a window larger than
 * its monitor gets a negative offset.
 */
#include "app/window_placement.h"

#include <gtest/gtest.h>

namespace marvolt {
namespace {

TEST(CentredPosition, CentresOnTheMonitorAndKeepsNegativeOffsets) {
    // For example, 1920×1080 with 878×759 leaves gaps of 1042 and 321, which gives (521, 160). A
    // 600-pixel height with 759 leaves −159, which halves to −79 rather than −80.
    const struct {
        const char* name;
        QRect monitor;
        QSize window;
        QPoint expected;
    } cases[] = {
        {"full HD", QRect(0, 0, 1920, 1080), QSize(878, 759), QPoint(521, 160)},
        {"odd gaps are truncated", QRect(0, 0, 1025, 769), QSize(878, 759), QPoint(73, 5)},
        {"a monitor right of another", QRect(1920, 0, 1280, 1024), QSize(878, 759),
         QPoint(2121, 132)},
        {"a monitor above another", QRect(0, -768, 1024, 768), QSize(878, 759), QPoint(73, -764)},
        {"smaller than the window", QRect(0, 0, 800, 600), QSize(878, 759), QPoint(-39, -79)},
        {"smaller by an odd amount: truncated toward zero", QRect(0, 0, 640, 480), QSize(879, 759),
         QPoint(-119, -139)},
        {"exactly the window", QRect(10, 20, 878, 759), QSize(878, 759), QPoint(10, 20)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CentredPosition(c.monitor, c.window), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace marvolt
