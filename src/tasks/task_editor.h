#pragma once

#include <QDialog>
#include <memory>

namespace marvolt {

class DataModule;
class Prompter;

// The modal dialog in which the user creates a search task or changes one. exec() returns
// Accepted only after the task was stored; every write is committed when it is made. Cancel,
// Esc and the close button store nothing. Its controls carry their design names as object
// names (cbKind, edModel, seCapacityFrom, btnOK, ...).
class TaskEditor : public QDialog {
    Q_OBJECT

  public:
    // Prepares a new task: the lists filled, the car makes and the first make's models
    // loaded. Raises DatabaseError when they cannot be read. Errors of the save and the
    // refusal of a task without a make go to `prompter`.
    TaskEditor(DataModule& data, Prompter& prompter, QWidget* parent = nullptr);
    ~TaskEditor() override;

    // Shows the stored task with this ID_SCHEDULE; OK then updates that row. An id without a
    // row (0, or a task deleted meanwhile) shows a new task, inactive. Raises DatabaseError.
    void LoadTask(int idSchedule);
    // The task being edited: 0 for a new one until it is saved, then the id it was given.
    int TaskId() const { return taskId_; }

  protected:
    void changeEvent(QEvent* event) override;

  private:
    struct Controls;

    void Retranslate();
    void LoadMakes(int kind);
    void LoadModels(int idMake);
    void cbKindChange();
    void cbMakeChange();
    void cbCountryChange();
    void edZIPChange();
    void btnOKClick();

    DataModule& data_;
    Prompter& prompter_;
    int taskId_ = 0;
    std::unique_ptr<Controls> ui_;
};

}  // namespace marvolt
