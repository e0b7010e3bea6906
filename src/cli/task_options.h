#pragma once

#include <QCommandLineParser>

#include "core/task_values.h"

namespace marvolt::cli {

// One option per column of a search task (--kind, --make, --model-id, --model, --fuel, ...),
// shared by the commands that take a task's values. Numbers default to 0, texts to empty.
void AddTaskOptions(QCommandLineParser& parser);
// The values given as raw column values; a number that is not a whole number in its column's
// range raises UsageError.
TaskValues ReadTaskOptions(const QCommandLineParser& parser);
// The values given, refused with a UsageError that names the option unless the task editor
// could hold them: numbers within its controls' bounds, codes and country from its lists,
// years from its year list, texts within its fields' lengths, a model id for cars only and a
// model text for the other kinds only. An omitted year takes the widest span the list offers,
// its oldest to its newest year. The make and the model id are for the caller to check
// against the database.
TaskValues ReadEditorTaskOptions(const QCommandLineParser& parser);

}  // namespace marvolt::cli
