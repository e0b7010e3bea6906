/*
 * Converts layout bytes to settings text and back. Example: bytes 0x01 0xAB give "Hex:01AB", and
 * reading that text drops "Hex:" and decodes "01AB".
 */
#include "app/layout_text.h"

#include <algorithm>
#include <cctype>

namespace marvolt {

QString LayoutText(const QByteArray& layout) {
    if (layout.isEmpty()) {
        return {};
    }
    return QStringLiteral("Hex:") + QString::fromLatin1(layout.toHex().toUpper());
}

std::optional<QByteArray> LayoutOfText(const QString& text) {
    if (text.size() <= 5) {
        return std::nullopt;
    }
    const QStringView digits = QStringView(text).mid(4);
    const bool pairsOfHexDigits =
        digits.size() % 2 == 0 && std::all_of(digits.begin(), digits.end(), [](QChar c) {
            // The check below 128 keeps std::isxdigit to values it accepts and rejects non-ASCII
            // digits; fromHex would otherwise skip bad characters and return a shorter layout.
            return c.unicode() < 128 && std::isxdigit(c.unicode());
        });
    if (!pairsOfHexDigits) {
        return std::nullopt;
    }
    return QByteArray::fromHex(digits.toLatin1());
}

}  // namespace marvolt
