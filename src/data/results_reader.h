#pragma once

#include <QSqlDatabase>
#include <QString>

#include "data/data_module.h"
#include "data/statement.h"

namespace marvolt {

// The orders in which found vehicles are read.
enum class ResultsOrder {
    AsStored,     // whatever order the database finds them in
    NewestFirst,  // by the moment stored, newest first
    CheapestFirst,
    LowestMileageFirst,
};

// The found vehicles the cards show (removed ones and those of deleted tasks left out) of one
// task, or of all tasks when idSchedule <= 0, read one row at a time from a forward-only
// statement: however many are stored, one row is held. The ordered reads break ties by
// ID_RESULTS, the later stored first among equal dates, the earlier first among equal prices
// and mileages, so the same store always reads in the same order.
class ResultsReader {
  public:
    // With `withTexts`, each row also carries its long texts (no picture). Raises
    // DatabaseError.
    ResultsReader(const QSqlDatabase& database, int idSchedule,
                  ResultsOrder order = ResultsOrder::AsStored, bool withTexts = false);

    // Moves to the next row; false after the last. Raises DatabaseError.
    bool Next();
    // The current row; null columns read as 0 or empty text.
    const ResultRow& Row() const { return row_; }
    // Its long texts; empty without `withTexts`.
    const ResultTexts& Texts() const { return texts_; }
    const QString& StatementText() const { return text_; }

  private:
    // Turns the database's local wall-clock milliseconds since 1970-01-01 00:00 into a moment.
    QDateTime Moment(qint64 wallMilliseconds);

    QString text_;
    Statement query_;
    bool withTexts_;
    ResultRow row_;
    ResultTexts texts_;
    // The local offset of the wall-clock hour last read (see Moment).
    qint64 hour_;
    int offsetSeconds_ = 0;
};

}  // namespace marvolt
