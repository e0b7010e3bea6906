#pragma once

#include <QIcon>

namespace marvolt {

// The program's own icons: the program's design from the icon installed into the icon theme,
// the commands' and switches' drawn at run time, so the tree carries no other image files.
enum class Glyph {
    App,
    Add,
    Edit,
    Delete,
    Configuration,
    About,
    RemoveCar,
    ExportCards,
    Sms,
    TrayHint,
    Email,
    Sound,
    // A task's active flag in the task list.
    True,
    False
};

QIcon MakeIcon(Glyph glyph);

}  // namespace marvolt
