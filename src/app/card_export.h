#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace marvolt {

class DataModule;
class Prompter;
class ResultsModel;

// Asks the user for a file to save to: its path, or empty when the user cancelled. The window
// shows the desktop's file dialog; tests answer without one.
using ChooseSaveFile =
    std::function<QString(QWidget* parent, const QString& caption, const QString& filter)>;

// "Export cards…": writes the cards as the view shows them (its task filter and sort applied,
// in its order) to a CSV file the user chooses, with the columns of `marvolt results export`
// and the code labels of the data module's lookup lists. An existing file is replaced only
// once everything is written; a failure is shown through the prompter with the file and the
// reason. Without `choose`, the desktop's file dialog asks.
void ExportCards(QWidget* parent, const ResultsModel& cards, const DataModule& data,
                 const QString& siteBaseUrl, Prompter& prompter, const ChooseSaveFile& choose);

}  // namespace marvolt
