#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <ostream>
#include <vector>

#include "core/prompter.h"

namespace marvolt::test {

// Answers the program's message boxes from a script and records them, so nothing blocks.
class ScriptedPrompter : public Prompter {
  public:
    struct Box {
        QString kind;  // "question", "error", "information" or "message"
        QString caption;
        QString text;

        bool operator==(const Box&) const = default;
        friend void PrintTo(const Box& box, std::ostream* out) {
            *out << "{" << box.kind.toStdString() << ", \"" << box.caption.toStdString() << "\", \""
                 << box.text.toStdString() << "\"}";
        }
    };

    bool Question(QWidget* parent, const QString& caption, const QString& text) override;
    void Error(QWidget* parent, const QString& caption, const QString& text) override;
    void Information(QWidget* parent, const QString& caption, const QString& text) override;
    void Message(QWidget* parent, const QString& caption, const QString& text) override;

    // The texts of the boxes of one kind, in the order they were shown.
    QStringList Texts(const QString& kind) const;

    std::vector<Box> boxes;
    // The answers to the questions in turn; No once they are used up.
    std::deque<bool> answers;
    // Runs while a question is open, as the user would act while the box shows.
    std::function<void()> whileOpen;
};

}  // namespace marvolt::test
