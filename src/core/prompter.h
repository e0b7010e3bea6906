#pragma once

#include <QString>

class QWidget;

namespace marvolt {

// The messages every window and dialog shows the user and the questions it asks, behind one
// seam: the program shows message boxes, tests record them without a modal loop. Each call
// returns when the user has answered or read it.
class Prompter {
  public:
    virtual ~Prompter() = default;
    // A question with Yes and No; true for Yes.
    virtual bool Question(QWidget* parent, const QString& caption, const QString& text) = 0;
    virtual void Error(QWidget* parent, const QString& caption, const QString& text) = 0;
    virtual void Information(QWidget* parent, const QString& caption, const QString& text) = 0;
    // A plain message, without an icon.
    virtual void Message(QWidget* parent, const QString& caption, const QString& text) = 0;
};

}  // namespace marvolt
