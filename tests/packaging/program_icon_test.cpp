// The tray icon is the installed design: drawn from the same SVG as the icon theme's PNGs.
#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <cstdlib>

#include "app/icons.h"

namespace marvolt::test {
namespace {

TEST(ProgramIcon, TheTrayShowsWhatTheIconThemeShows) {
    // Rendered at build time by another renderer: the edges' smoothing may differ, the picture
    // may not.
    const QImage installed =
        QImage(QStringLiteral(MARVOLT_RENDERED_ICON)).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(installed.size(), QSize(32, 32));
    const QImage tray =
        MakeIcon(Glyph::App).pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(tray.size(), QSize(32, 32));

    long difference = 0;
    int opaque = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb a = installed.pixel(x, y);
            const QRgb b = tray.pixel(x, y);
            difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                          std::abs(qBlue(a) - qBlue(b)) + std::abs(qAlpha(a) - qAlpha(b));
            opaque += qAlpha(b) > 128 ? 1 : 0;
        }
    }
    EXPECT_GT(opaque, 32 * 32 / 4) << "the icon is drawn at all";
    EXPECT_LT(difference / (32 * 32 * 4), 8) << "mean difference per channel";
}

}  // namespace
}  // namespace marvolt::test
