#pragma once

#include <QAbstractListModel>
#include <vector>

#include "app/result_rows.h"

namespace marvolt {

// The orders of the sort choice, in its entries' order.
enum class CardSort { InsertDate, Price, Mileage };

// The loaded results as the cards show them: the list itself stays as it was read, and the
// view's order is a permutation over it, so sorting never touches the query.
class ResultsModel : public QAbstractListModel {
    Q_OBJECT

  public:
    using QAbstractListModel::QAbstractListModel;

    void SetRows(ResultRows rows);
    void SetSort(CardSort sort);
    CardSort Sort() const { return sort_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    // The card's vehicle as text, and its ID_RESULTS under Qt::UserRole.
    QVariant data(const QModelIndex& index, int role) const override;

    const ResultRow& Row(int viewRow) const;
    // The view row of a result, -1 when it is not loaded.
    int ViewRowOf(int idResults) const;
    // The view row of the vehicle stored last (the highest ID_RESULTS), -1 when empty. The
    // list's own order says nothing: the query has no order of its own.
    int NewestRow() const;

  private:
    void Order();

    ResultRows rows_ = std::make_shared<const std::vector<ResultRow>>();
    std::vector<int> order_;
    CardSort sort_ = CardSort::InsertDate;
};

}  // namespace marvolt
