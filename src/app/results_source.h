#pragma once

#include <QObject>
#include <QSize>
#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "app/result_rows.h"

namespace marvolt {

// Reads the results list and each card's long texts and picture on a thread of its own, over
// a connection of its own, so neither a list of 100,000 vehicles nor a large picture holds the
// window. Answers arrive as signals on the thread that made the source.
class ResultsSource : public QObject {
    Q_OBJECT

  public:
    ResultsSource(QString databasePath, QSize pictureSize, QObject* parent = nullptr);
    // Stops the thread after the read in progress; answers not yet delivered are dropped.
    ~ResultsSource() override;

    // Reads the list of one task, or of all tasks for 0. A later call supersedes an earlier
    // one whose list has not been delivered yet.
    void Load(int idSchedule);
    // Reads one card's details; the newest request is served first, a repeated one once.
    void RequestDetails(int idResults);

  Q_SIGNALS:
    void loaded(marvolt::ResultRows rows);
    void detailsLoaded(int idResults, std::shared_ptr<const marvolt::CardDetails> details);
    // A read failed; the text names the reason.
    void failed(const QString& message);

  private:
    struct ListRequest {
        int idSchedule = 0;
        unsigned number = 0;
    };

    void Run(std::stop_token stop);

    const QString databasePath_;
    const QSize pictureSize_;
    unsigned requested_ = 0;  // the newest list request; only the thread that made us uses it
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::optional<ListRequest> list_;
    std::vector<int> details_;
    std::jthread thread_;
};

}  // namespace marvolt
