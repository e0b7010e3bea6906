/*
 * Declares the Prompter that shows message boxes: a question answered with a bool, plus an error,
 * an information and a plain message, each under a parent widget.
 */
#pragma once

#include "core/prompter.h"

namespace marvolt {

// The real message boxes.
class MessageBoxPrompter : public Prompter {
  public:
    bool Question(QWidget* parent, const QString& caption, const QString& text) override;
    void Error(QWidget* parent, const QString& caption, const QString& text) override;
    void Information(QWidget* parent, const QString& caption, const QString& text) override;
    void Message(QWidget* parent, const QString& caption, const QString& text) override;
};

}  // namespace marvolt
