#pragma once

#include <QCache>
#include <QHash>
#include <QListView>
#include <QSet>
#include <array>
#include <memory>
#include <optional>

#include "app/card_delegate.h"
#include "app/results_model.h"

namespace marvolt {

class ResultsSource;

// The found vehicles as cards in columns, from top to bottom, wrapping to the right. The list
// and each card's long texts and picture are read off the window's thread; a card shows its
// row at once and its texts and picture as soon as they are read. One click on a card's link
// opens the listing; the wheel over a long text scrolls it.
class ResultsView : public QListView, private CardSource {
    Q_OBJECT

  public:
    ResultsView(const DataModule& data, QString siteBaseUrl, QWidget* parent = nullptr);
    ~ResultsView() override;

    // Reads the list of one task, or of all tasks for 0, and shows it when it arrives. With
    // `selectLast` the vehicle stored last becomes the current card.
    void Load(int idSchedule, bool selectLast = false);
    void SetSort(CardSort sort);
    CardSort Sort() const { return model_->Sort(); }
    // ID_RESULTS of the current card, nothing without one.
    std::optional<int> CurrentResult() const;
    int CardCount() const { return model_->rowCount(); }
    const ResultsModel& Model() const { return *model_; }
    const CardDelegate& Delegate() const { return *delegate_; }

    // The view's own layout: its sort, scroll position and current card, versioned.
    QByteArray SaveLayout() const;
    // Takes a layout written by SaveLayout; false (and nothing changed) for anything else. The
    // scroll position and current card apply when the next list arrives.
    bool RestoreLayout(const QByteArray& layout);

  Q_SIGNALS:
    // A list arrived and is shown.
    void reloaded();
    // A card's long texts and picture arrived.
    void detailsArrived(int idResults);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;
    void updateGeometries() override;

  private:
    struct Hit {
        QModelIndex index;
        CardField field;
    };
    struct PendingPlace {
        int horizontal = 0;
        int vertical = 0;
        int currentResult = 0;
    };

    const CardDetails* Details(int idResults) const override;
    int MemoScroll(int idResults, CardField memo) const override;
    void ShowRows(ResultRows rows);
    std::optional<Hit> HitAt(QPoint point) const;
    void SelectRow(int viewRow);

    ResultsModel* model_;
    CardDelegate* delegate_;
    std::unique_ptr<ResultsSource> source_;
    mutable QCache<int, std::shared_ptr<const CardDetails>> details_;
    mutable QSet<int> requested_;
    QHash<int, std::array<int, 3>> memoScroll_;
    bool selectLastPending_ = false;
    std::optional<PendingPlace> pendingPlace_;
    QString error_;
};

}  // namespace marvolt
