/*
 * The loaded rows stay as read, and the model shows them through order_, a permutation of indexes
 * into the shared list that Order rebuilds from sort_. SetRows resets the whole model. SetSort
 * reorders in place and moves persistent indexes, such as the current card, to the same results at
 * their new view rows. Row, ViewRowOf and NewestRow all translate view rows through order_, so
 * callers never see read positions.
 */
#include "app/results_model.h"

#include <algorithm>
#include <numeric>

namespace marvolt {

void ResultsModel::SetRows(ResultRows rows) {
    beginResetModel();
    rows_ = std::move(rows);
    Order();
    endResetModel();
}

void ResultsModel::SetSort(CardSort sort) {
    if (sort == sort_) {
        return;
    }
    // Persistent indexes are turned into read-list positions before the order changes, so they can
    // be mapped back afterwards; without this the current card would keep its view row while
    // another vehicle moved under it.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> readRows;
    readRows.reserve(before.size());
    for (const QModelIndex& index : before) {
        readRows.push_back(order_[index.row()]);
    }
    sort_ = sort;
    Order();
    // Inverts the permutation: for order_ = {2, 0, 1}, viewRowOfRead becomes {1, 2, 0}, so read
    // row 2 lands on view row 0.
    std::vector<int> viewRowOfRead(order_.size());
    for (std::size_t viewRow = 0; viewRow < order_.size(); ++viewRow) {
        viewRowOfRead[order_[viewRow]] = static_cast<int>(viewRow);
    }
    QModelIndexList after;
    after.reserve(before.size());
    for (const int read : readRows) {
        after.push_back(index(viewRowOfRead[read]));
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ResultsModel::Order() {
    const std::vector<ResultRow>& rows = *rows_;
    order_.resize(rows.size());
    std::iota(order_.begin(), order_.end(), 0);
    // One key per row, read once: comparing the rows themselves would convert a date-time on
    // every comparison. Equal keys keep the order of the list.
    std::vector<qint64> key(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        switch (sort_) {
            case CardSort::InsertDate:
                // Negated so that the ascending sort puts the most recently added vehicle first.
                key[i] = -rows[i].dateAdded.toMSecsSinceEpoch();
                break;
            case CardSort::Price:
                key[i] = rows[i].price;
                break;
            case CardSort::Mileage:
                key[i] = rows[i].mileage;
                break;
        }
    }
    std::stable_sort(order_.begin(), order_.end(),
                     [&key](int a, int b) { return key[a] < key[b]; });
}

int ResultsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const ResultRow& row = Row(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return row.carDescription;
        case Qt::UserRole:
            return row.idResults;
        default:
            return {};
    }
}

const ResultRow& ResultsModel::Row(int viewRow) const {
    return (*rows_)[order_.at(viewRow)];
}

int ResultsModel::ViewRowOf(int idResults) const {
    for (std::size_t viewRow = 0; viewRow < order_.size(); ++viewRow) {
        if ((*rows_)[order_[viewRow]].idResults == idResults) {
            return static_cast<int>(viewRow);
        }
    }
    return -1;
}

int ResultsModel::NewestRow() const {
    int newest = -1;
    for (std::size_t viewRow = 0; viewRow < order_.size(); ++viewRow) {
        // Compares by idResults rather than position, so the answer is the same under any sort;
        // among equal IDs the first in view order wins.
        if (newest < 0 || Row(static_cast<int>(viewRow)).idResults > Row(newest).idResults) {
            newest = static_cast<int>(viewRow);
        }
    }
    return newest;
}

}  // namespace marvolt
