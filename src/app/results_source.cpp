/*
 * One worker thread waits on a condition variable for either a list request or a card's details
 * request. It serves each request over a DataModule that it opens lazily on that thread, then
 * posts the answer back to the source's own thread as a queued call that emits a signal. The list
 * request is a single slot that a newer Load overwrites. Detail requests form a capped stack that
 * is served newest first. An exception from any read becomes a failed signal, and the loop keeps
 * running.
 */
#include "app/results_source.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>

namespace marvolt {

namespace {

// Requests beyond these are cards that scrolled out of sight long ago.
constexpr std::size_t kMaxPendingDetails = 64;

// Empty bytes give a null image, and so do unreadable bytes, because QImageReader::read returns a
// null image on failure.
QImage DecodePicture(const QByteArray& bytes, QSize size) {
    if (bytes.isEmpty()) {
        return {};
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Decoding straight to the cell's size keeps the cache small and the painting cheap.
    reader.setScaledSize(size);
    return reader.read();
}

}  // namespace

ResultsSource::ResultsSource(QString databasePath, QSize pictureSize, QObject* parent)
    : QObject(parent),
      databasePath_(std::move(databasePath)),
      pictureSize_(pictureSize),
      thread_([this](std::stop_token stop) { Run(stop); }) {}

ResultsSource::~ResultsSource() {
    // request_stop also wakes the stop-aware wait in Run, so join waits at most for a read already
    // under way.
    thread_.request_stop();
    thread_.join();
}

void ResultsSource::Load(int idSchedule) {
    {
        std::lock_guard lock(mutex_);
        // requested_ is counted here, on the caller's thread; the worker copies the number into
        // its answer so that only the list of the latest Load is emitted.
        list_ = ListRequest{idSchedule, ++requested_};
    }
    wake_.notify_one();
}

void ResultsSource::RequestDetails(int idResults) {
    {
        std::lock_guard lock(mutex_);
        // A repeated id moves to the back instead of being queued twice: {5, 7, 9} plus 7 gives
        // {5, 9, 7}. Past kMaxPendingDetails, the oldest entry at the front is dropped.
        std::erase(details_, idResults);
        details_.push_back(idResults);
        if (details_.size() > kMaxPendingDetails) {
            details_.erase(details_.begin());
        }
    }
    wake_.notify_one();
}

void ResultsSource::Run(std::stop_token stop) {
    // Made, used and destroyed on this thread, as a connection must be.
    std::unique_ptr<DataModule> data;
    while (true) {
        std::optional<ListRequest> list;
        std::optional<int> details;
        {
            std::unique_lock lock(mutex_);
            // wait returns false only when stop was requested. A pending list is taken before any
            // detail request.
            if (!wake_.wait(lock, stop, [this] { return list_ || !details_.empty(); })) {
                return;
            }
            if (list_) {
                list = std::exchange(list_, std::nullopt);
            } else {
                // The back holds the newest request.
                details = details_.back();
                details_.pop_back();
            }
        }
        try {
            if (!data) {
                data = std::make_unique<DataModule>(databasePath_);
            }
            if (list) {
                data->ShowResults(list->idSchedule);
                auto rows = std::make_shared<const std::vector<ResultRow>>(data->TakeResults());
                QMetaObject::invokeMethod(
                    this,
                    [this, rows, number = list->number] {
                        // Runs on the source's thread, where requested_ lives; if a later Load has
                        // raised the count, this stale list is discarded.
                        if (number == requested_) {
                            Q_EMIT loaded(rows);
                        }
                    },
                    Qt::QueuedConnection);
            } else {
                auto card = std::make_shared<CardDetails>();
                // A missing text or picture still yields an answer, with empty texts or a null
                // image, so the view's pending request is cleared.
                card->texts = data->ReadResultTexts(*details).value_or(ResultTexts{});
                card->picture = DecodePicture(
                    data->ReadResultPicture(*details).value_or(QByteArray()), pictureSize_);
                QMetaObject::invokeMethod(
                    this,
                    [this, id = *details, card = std::shared_ptr<const CardDetails>(card)] {
                        Q_EMIT detailsLoaded(id, card);
                    },
                    Qt::QueuedConnection);
            }
        } catch (const std::exception& error) {
            QMetaObject::invokeMethod(
                this, [this, message = QString::fromUtf8(error.what())] { Q_EMIT failed(message); },
                Qt::QueuedConnection);
        }
    }
}

}  // namespace marvolt
