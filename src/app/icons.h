#pragma once

#include <QIcon>

namespace marvolt {

// The program's own icons, drawn at run time so the tree carries no image files.
enum class Glyph {
    App,
    Add,
    Edit,
    Delete,
    Configuration,
    About,
    RemoveCar,
    Sms,
    TrayHint,
    Email,
    Sound
};

QIcon MakeIcon(Glyph glyph);

}  // namespace marvolt
