/*
 * Writes the cards of the result view to a CSV file the user picks. ExportCards gets the path from
 * the given chooser, or from the desktop dialog when no chooser is given, then runs WriteCards
 * under a wait cursor. WriteCards reads the long texts for up to kCardsAtOnce view rows at a time
 * and hands each row with its texts to a ResultsWriter, which writes into a QSaveFile. Any
 * exception on the way becomes the error that the prompter shows.
 */
#include "app/card_export.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QSaveFile>
#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app/results_model.h"
#include "core/prompter.h"
#include "data/data_module.h"
#include "data/results_export.h"

namespace marvolt {

namespace {

// Exists only to give tr() a translation context for the texts below.
class CardExport {
    Q_DECLARE_TR_FUNCTIONS(CardExport)
};

// Cards whose long texts are read at once: enough to keep the statements few, few enough that
// a list of any length is written with a flat memory.
constexpr std::size_t kCardsAtOnce = 1000;

// Proposes cards.csv in the home folder; the dialog returns an empty path when the user cancels.
QString AskDesktop(QWidget* parent, const QString& caption, const QString& filter) {
    return QFileDialog::getSaveFileName(parent, caption,
                                        QDir::home().filePath(QStringLiteral("cards.csv")), filter);
}

// The wait cursor while the file is written, restored however the writing ends.
class WaitCursor {
  public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    // Copying is forbidden, because each copy's destructor would restore the cursor once more.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

void WriteCards(const QString& path, const ResultsModel& cards, const DataModule& data,
                const QString& siteBaseUrl) {
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so an
    // exception thrown before commit() leaves any existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw std::runtime_error(file.errorString().toStdString());
    }
    ResultsWriter writer(file, ExportFormat::Csv, data, siteBaseUrl);
    const auto count = static_cast<std::size_t>(cards.rowCount());
    std::vector<int> ids;
    // Example: 2500 rows give the batches 0 to 999, 1000 to 1999 and 2000 to 2499, so texts for at
    // most 1000 cards are held at once.
    for (std::size_t start = 0; start < count; start += kCardsAtOnce) {
        const std::size_t end = std::min(count, start + kCardsAtOnce);
        ids.clear();
        for (std::size_t viewRow = start; viewRow < end; ++viewRow) {
            ids.push_back(cards.Row(static_cast<int>(viewRow)).idResults);
        }
        const std::vector<ResultTexts> texts = data.ReadResultTexts(ids);
        // A row's texts are found by its position within the batch, which is why start is
        // subtracted.
        for (std::size_t viewRow = start; viewRow < end; ++viewRow) {
            writer.Write(cards.Row(static_cast<int>(viewRow)), texts[viewRow - start]);
        }
    }
    writer.Finish();
    if (!file.commit()) {
        throw std::runtime_error(file.errorString().toStdString());
    }
}

}  // namespace

void ExportCards(QWidget* parent, const ResultsModel& cards, const DataModule& data,
                 const QString& siteBaseUrl, Prompter& prompter, const ChooseSaveFile& choose) {
    const QString caption = CardExport::tr("Export cards");
    const QString path =
        (choose ? choose : AskDesktop)(parent, caption, CardExport::tr("CSV files (*.csv)"));
    if (path.isEmpty()) {
        return;
    }
    // The error is kept and shown after the try block, so the wait cursor is already restored when
    // the message box opens.
    std::optional<QString> failure;
    try {
        const WaitCursor waiting;
        WriteCards(path, cards, data, siteBaseUrl);
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (failure) {
        prompter.Error(parent, caption,
                       CardExport::tr("The cards could not be written to \"%1\":\n%2")
                           .arg(QDir::toNativeSeparators(path), *failure));
    }
}

}  // namespace marvolt
