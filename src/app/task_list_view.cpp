/*
 * Shows the data module's tasks as a sorted, read-only table whose focused row and the module's
 * current task row follow each other. The view owns a task model and a sorting proxy over it.
 * Every row passed between view and module is mapped through the proxy, because the view counts
 * sorted rows and the module counts source rows.
 */
#include "app/task_list_view.h"

#include <QEvent>
#include <QHeaderView>
#include <QSortFilterProxyModel>

#include "app/task_list_model.h"
#include "data/data_module.h"

namespace marvolt {

TaskListView::TaskListView(DataModule& data, QWidget* parent)
    : QTableView(parent),
      data_(data),
      model_(new TaskListModel(data, this)),
      sorted_(new QSortFilterProxyModel(this)) {
    setObjectName(QStringLiteral("tvSchedule"));
    sorted_->setSourceModel(model_);
    sorted_->setSortLocaleAware(true);
    setModel(sorted_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(false);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    for (int column = 0; column < TaskListModel::Count; ++column) {
        setColumnWidth(column, TaskListModel::DesignedWidth(column));
    }
    setSortingEnabled(true);
    sortByColumn(TaskListModel::MakeModel, Qt::AscendingOrder);

    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) {
                    // mapToSource turns the sorted row on screen into the model's own row, which
                    // is the row the module counts in.
                    data_.SetCurrentTaskRow(sorted_->mapToSource(current).row());
                }
            });
    connect(&data_, &DataModule::currentTaskChanged, this, &TaskListView::FollowCurrentTask);
    // Picks up a current task the module already had before the connection was made.
    FollowCurrentTask();
}

void TaskListView::FollowCurrentTask() {
    const int row = data_.CurrentTaskRow();
    if (row < 0) {
        return;
    }
    // The first column, so that bringing the row into sight never scrolls sideways.
    const QModelIndex shown = sorted_->mapFromSource(model_->index(row, TaskListModel::Active));
    // The focus moves only when the row differs, so the module's echo of a change made in this
    // view does not set the index again.
    if (currentIndex().row() != shown.row()) {
        setCurrentIndex(shown);
    }
    scrollTo(shown);
}

QByteArray TaskListView::SaveLayout() const {
    return horizontalHeader()->saveState();
}

bool TaskListView::RestoreLayout(const QByteArray& layout) {
    return horizontalHeader()->restoreState(layout);
}

void TaskListView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        // Header titles come from the model, so a language change asks again for every column's
        // title, 0 to Count - 1.
        Q_EMIT model_->headerDataChanged(Qt::Horizontal, 0, TaskListModel::Count - 1);
    }
    QTableView::changeEvent(event);
}

}  // namespace marvolt
