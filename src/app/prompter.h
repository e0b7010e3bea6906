#pragma once

#include <QString>

class QWidget;

namespace marvolt {

// The message boxes the program shows, behind one seam so that tests answer them without a
// modal loop.
class Prompter {
  public:
    virtual ~Prompter() = default;
    // A question with Yes and No; true for Yes.
    virtual bool Question(QWidget* parent, const QString& caption, const QString& text) = 0;
    virtual void Error(QWidget* parent, const QString& caption, const QString& text) = 0;
    virtual void Information(QWidget* parent, const QString& caption, const QString& text) = 0;
};

// The real message boxes.
class MessageBoxPrompter : public Prompter {
  public:
    bool Question(QWidget* parent, const QString& caption, const QString& text) override;
    void Error(QWidget* parent, const QString& caption, const QString& text) override;
    void Information(QWidget* parent, const QString& caption, const QString& text) override;
};

}  // namespace marvolt
