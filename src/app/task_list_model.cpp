/*
 * Presents the data module's task row set as an eight-column table, reading each cell from the row
 * set by column name when asked, and resets whenever the module reports that the task list was
 * reopened. The active column yields only an icon and, under Qt::UserRole, the raw flag. The fuel
 * and gearbox columns turn stored codes into names through the module's lists, and the other
 * columns show their stored values as text.
 */
#include "app/task_list_model.h"

#include <QEvent>
#include <QIcon>

#include "app/icons.h"
#include "data/code_labels.h"
#include "data/data_module.h"

namespace marvolt {

TaskListModel::TaskListModel(DataModule& data, QObject* parent)
    : QAbstractTableModel(parent), data_(data) {
    // The list was reopened: every row may have changed.
    connect(&data_, &DataModule::tasksReopened, this, [this] {
        // An empty reset is enough because the model keeps no copy of the rows: views simply ask
        // again.
        beginResetModel();
        endResetModel();
    });
}

int TaskListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : data_.Tasks().RowCount();
}

int TaskListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Count;
}

QVariant TaskListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const RowSet& tasks = data_.Tasks();
    const int row = index.row();
    if (index.column() == Active) {
        if (role == Qt::DecorationRole) {
            // Built once on first use and shared by every cell of every model.
            static const QIcon yes = MakeIcon(Glyph::True);
            static const QIcon no = MakeIcon(Glyph::False);
            // Any value other than 1, including a null, shows the false icon.
            return tasks.Value(row, u"TASK_ACTIVE").toInt() == 1 ? yes : no;
        }
        if (role == Qt::UserRole) {
            return tasks.Value(row, u"TASK_ACTIVE").toInt();
        }
        return {};
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    switch (index.column()) {
        case MakeModel:
            return tasks.Value(row, u"MAKEMODEL").toString();
        case Registration:
            return tasks.Value(row, u"REGISTRATION").toString();
        case Mileage:
            return tasks.Value(row, u"MILEAGE").toString();
        case Capacity:
            return tasks.Value(row, u"ENGINE_CAPACITY").toString();
        case Fuel:
            return LookupName(data_.FuelList(), tasks.Value(row, u"FUEL").toInt());
        case Gearbox:
            return LookupName(data_.TransmissionList(), tasks.Value(row, u"TRANSMISSION").toInt());
        case Price:
            return tasks.Value(row, u"PRICE").toString();
        default:
            return {};
    }
}

QVariant TaskListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and every other role use the base class defaults.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (section) {
        case Active:
            return tr("Task active");
        case MakeModel:
            return tr("Make and model");
        case Registration:
            return tr("First registration");
        case Mileage:
            return tr("Mileage");
        case Capacity:
            return tr("Engine capacity");
        case Fuel:
            return tr("Fuel");
        case Gearbox:
            return tr("Gearbox");
        case Price:
            return tr("Price");
        default:
            return {};
    }
}

int TaskListModel::DesignedWidth(int column) {
    // Indexed by Column, so the widths follow its order: 50 for Active, 150 for MakeModel, through
    // 91 for Gearbox and 150 for Price.
    static constexpr int kWidths[Count] = {50, 150, 123, 150, 150, 100, 91, 150};
    return kWidths[column];
}

}  // namespace marvolt
