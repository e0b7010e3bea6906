/*
 * Stands in for the message boxes: each call is recorded as a Box of its kind, and only Question
 * returns something, the next scripted answer.
 */
#include "support/scripted_prompter.h"

namespace marvolt::test {

bool ScriptedPrompter::Question(QWidget*, const QString& caption, const QString& text) {
    boxes.push_back({QStringLiteral("question"), caption, text});
    // whileOpen runs after the box is recorded and before an answer is taken.
    if (whileOpen) {
        whileOpen();
    }
    // With no answers left, the question is answered No.
    if (answers.empty()) {
        return false;
    }
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

void ScriptedPrompter::Error(QWidget*, const QString& caption, const QString& text) {
    boxes.push_back({QStringLiteral("error"), caption, text});
}

void ScriptedPrompter::Information(QWidget*, const QString& caption, const QString& text) {
    boxes.push_back({QStringLiteral("information"), caption, text});
}

void ScriptedPrompter::Message(QWidget*, const QString& caption, const QString& text) {
    boxes.push_back({QStringLiteral("message"), caption, text});
}

QStringList ScriptedPrompter::Texts(const QString& kind) const {
    // Boxes keep their order, so the texts come out in the order shown.
    QStringList texts;
    for (const Box& box : boxes) {
        if (box.kind == kind) {
            texts.push_back(box.text);
        }
    }
    return texts;
}

}  // namespace marvolt::test
