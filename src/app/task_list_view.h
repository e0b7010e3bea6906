#pragma once

#include <QTableView>

class QSortFilterProxyModel;

namespace marvolt {

class DataModule;
class TaskListModel;

// The search tasks as a read-only grid, sorted by make and model. Its focused row is the data
// module's current task row, both ways; a double click asks to edit the task.
class TaskListView : public QTableView {
    Q_OBJECT

  public:
    explicit TaskListView(DataModule& data, QWidget* parent = nullptr);

    // The grid's layout (column order, widths, sorting), and putting it back; false for a
    // layout the header does not take.
    QByteArray SaveLayout() const;
    bool RestoreLayout(const QByteArray& layout);

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void FollowCurrentTask();

    DataModule& data_;
    TaskListModel* model_;
    QSortFilterProxyModel* sorted_;
};

}  // namespace marvolt
