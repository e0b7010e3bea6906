#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace marvolt {

// A message the dialog shows the user.
struct Notice {
    enum class Icon { None, Information, Error };
    Icon icon = Icon::None;
    QString caption;
    QString text;
};

// Shows a notice over `parent` and returns when the user has read it. Tests hand in one that
// records it, so that nothing waits for a click.
using ShowNotice = std::function<void(QWidget* parent, const Notice& notice)>;

// A modal message box with the notice's icon, caption and text.
void ShowMessageBox(QWidget* parent, const Notice& notice);

}  // namespace marvolt
