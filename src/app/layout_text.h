#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace marvolt {

// A view's layout as the settings keep it: "Hex:" and two upper-case hexadecimal digits per
// byte; an empty layout is an empty text.
QString LayoutText(const QByteArray& layout);
// The layout of a stored text: one longer than 5 characters loses its first 4 and the rest is
// read as hexadecimal pairs, either case. Nothing for a shorter text or one that does not
// decode, so the view keeps its designed layout.
std::optional<QByteArray> LayoutOfText(const QString& text);

}  // namespace marvolt
