#pragma once

#include <QAbstractTableModel>

namespace marvolt {

class DataModule;

// The data module's task list in the grid's eight columns: the active flag as an image, the
// make and model, the registration, mileage, capacity and price ranges as the query writes
// them, and the fuel and gearbox by their names.
class TaskListModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Column { Active, MakeModel, Registration, Mileage, Capacity, Fuel, Gearbox, Price, Count };

    explicit TaskListModel(DataModule& data, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Pixel widths of the designed layout.
    static int DesignedWidth(int column);

  private:
    DataModule& data_;
};

}  // namespace marvolt
