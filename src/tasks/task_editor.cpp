#include "tasks/task_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cstdint>
#include <iterator>
#include <span>
#include <utility>
#include <vector>

#include "core/translator.h"
#include "data/database_error.h"
#include "data/row_set.h"
#include "data/statement.h"
#include "data/task_limits.h"
#include "data/task_mapping.h"
#include "data/task_store.h"
#include "scanner/search_address.h"

namespace marvolt {

namespace {

// Long make and model names must not resize a fixed-size dialog.
constexpr int kNameListCharacters = 28;

template <typename Widget>
Widget* Named(Widget* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QSpinBox* NumberField(const char* name, FieldBounds bounds) {
    auto* field = Named(new QSpinBox, name);
    field->setRange(bounds.min, bounds.max);
    field->setAlignment(Qt::AlignRight);
    return field;
}

QComboBox* NameList(const char* name) {
    auto* list = Named(new QComboBox, name);
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMinimumContentsLength(kNameListCharacters);
    return list;
}

// Shows the item at a stored code's position; a code the list does not hold shows its first
// item, as a null code does.
void ShowPosition(QComboBox* list, int code) {
    list->setCurrentIndex(code >= 0 && code < list->count() ? code : 0);
}

}  // namespace

struct TaskEditor::Controls {
    explicit Controls(QDialog* dialog);

    // Static texts, set (and set again on a change of language) by Retranslate.
    QLabel* Caption(const char* text) { return captions.emplace_back(new QLabel, text).first; }
    QGroupBox* Group(const char* text, const char* name) {
        return groups.emplace_back(Named(new QGroupBox, name), text).first;
    }
    // "<label> [from] and [to]" in one row of a grid.
    void AddRange(QGridLayout* grid, int row, const char* label, QSpinBox* from, QSpinBox* to,
                  const char* suffix);

    std::vector<std::pair<QLabel*, const char*>> captions;
    std::vector<std::pair<QGroupBox*, const char*>> groups;
    std::vector<std::pair<QSpinBox*, const char*>> suffixes;

    QTabWidget* tabs = Named(new QTabWidget, "pcParameters");
    QComboBox* cbKind = Named(new QComboBox, "cbKind");
    QComboBox* cbMake = NameList("cbMake");
    QComboBox* cbModel = NameList("cbModel");
    QLineEdit* edModel = Named(new QLineEdit, "edModel");
    QComboBox* cbDateFrom = Named(new QComboBox, "cbDateFrom");
    QComboBox* cbDateTo = Named(new QComboBox, "cbDateTo");
    QComboBox* cbFuel = Named(new QComboBox, "cbFuel");
    QComboBox* cbGearbox = Named(new QComboBox, "cbGearbox");
    QSpinBox* seCapacityFrom = NumberField("seCapacityFrom", kCapacityBounds);
    QSpinBox* seCapacityTo = NumberField("seCapacityTo", kCapacityBounds);
    QSpinBox* sePowerFrom = NumberField("sePowerFrom", kPowerBounds);
    QSpinBox* sePowerTo = NumberField("sePowerTo", kPowerBounds);
    QSpinBox* sePriceFrom = NumberField("sePriceFrom", kPriceBounds);
    QSpinBox* sePriceTo = NumberField("sePriceTo", kPriceBounds);
    QSpinBox* seMileageFrom = NumberField("seMileageFrom", kMileageBounds);
    QSpinBox* seMileageTo = NumberField("seMileageTo", kMileageBounds);
    QComboBox* cbCountry = Named(new QComboBox, "cbCountry");
    QLineEdit* edZIP = Named(new QLineEdit, "edZIP");
    QSpinBox* seRadius = NumberField("seRadius", kRadiusBounds);
    QComboBox* cbDamaged = Named(new QComboBox, "cbDamaged");
    QComboBox* cbSellerType = Named(new QComboBox, "cbSellerType");
    QComboBox* cbClimateControl = Named(new QComboBox, "cbClimateControl");
    QComboBox* cbDoorCount = Named(new QComboBox, "cbDoorCount");
    QCheckBox* cbxActivate = Named(new QCheckBox, "cbxActivate");
    QPushButton* btnOK = Named(new QPushButton, "btnOK");
    QPushButton* btnCancel = Named(new QPushButton, "btnCancel");
};

void TaskEditor::Controls::AddRange(QGridLayout* grid, int row, const char* label, QSpinBox* from,
                                    QSpinBox* to, const char* suffix) {
    grid->addWidget(Caption(label), row, 0);
    grid->addWidget(from, row, 1);
    grid->addWidget(Caption(MarkText("and")), row, 2, Qt::AlignCenter);
    grid->addWidget(to, row, 3);
    // Both bounds get the same width, in every group.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    suffixes.emplace_back(from, suffix);
    suffixes.emplace_back(to, suffix);
}

TaskEditor::Controls::Controls(QDialog* dialog) {
    // Basic parameters.
    auto* vehicle = Group(MarkText("Vehicle"), "gbVehicle");
    auto* vehicleGrid = new QGridLayout(vehicle);
    vehicleGrid->addWidget(Caption(MarkText("Kind")), 0, 0);
    vehicleGrid->addWidget(cbKind, 0, 1);
    vehicleGrid->addWidget(Caption(MarkText("Make")), 1, 0);
    vehicleGrid->addWidget(cbMake, 1, 1);
    vehicleGrid->addWidget(Caption(MarkText("Model")), 2, 0);
    // One of the two model controls is shown at a time, in the same place.
    auto* model = new QHBoxLayout;
    model->setContentsMargins(0, 0, 0, 0);
    model->addWidget(cbModel);
    model->addWidget(edModel);
    vehicleGrid->addLayout(model, 2, 1);
    vehicleGrid->setColumnStretch(1, 1);
    edModel->setMaxLength(kModelMaxLength);
    edModel->hide();

    auto* registration = Group(MarkText("First registration"), "gbRegistration");
    auto* registrationGrid = new QGridLayout(registration);
    registrationGrid->addWidget(Caption(MarkText("Between")), 0, 0);
    registrationGrid->addWidget(cbDateFrom, 0, 1);
    registrationGrid->addWidget(Caption(MarkText("and")), 0, 2, Qt::AlignCenter);
    registrationGrid->addWidget(cbDateTo, 0, 3);
    registrationGrid->setColumnStretch(4, 1);
    for (const int year : RegistrationYears()) {
        cbDateFrom->addItem(QString::number(year));
        cbDateTo->addItem(QString::number(year));
    }

    auto* engine = Group(MarkText("Engine"), "gbEngine");
    auto* engineGrid = new QGridLayout(engine);
    engineGrid->addWidget(Caption(MarkText("Fuel")), 0, 0);
    engineGrid->addWidget(cbFuel, 0, 1, 1, 3);
    engineGrid->addWidget(Caption(MarkText("Gearbox")), 1, 0);
    engineGrid->addWidget(cbGearbox, 1, 1, 1, 3);
    AddRange(engineGrid, 2, MarkText("Capacity between"), seCapacityFrom, seCapacityTo,
             MarkText(" cm3"));
    AddRange(engineGrid, 3, MarkText("Power between"), sePowerFrom, sePowerTo, MarkText(" kW"));

    auto* price = Group(MarkText("Price"), "gbPrice");
    auto* priceGrid = new QGridLayout(price);
    AddRange(priceGrid, 0, MarkText("Between"), sePriceFrom, sePriceTo, MarkText(" EUR"));

    auto* mileage = Group(MarkText("Mileage"), "gbMileage");
    auto* mileageGrid = new QGridLayout(mileage);
    AddRange(mileageGrid, 0, MarkText("Between"), seMileageFrom, seMileageTo, MarkText(" km"));

    auto* basic = Named(new QWidget, "tsBasic");
    auto* basicLayout = new QVBoxLayout(basic);
    for (QGroupBox* group : {vehicle, registration, engine, price, mileage}) {
        basicLayout->addWidget(group);
    }
    basicLayout->addStretch();

    // Other parameters.
    auto* other = Group(MarkText("Other settings"), "gbOther");
    auto* otherGrid = new QGridLayout(other);
    otherGrid->addWidget(Caption(MarkText("Country")), 0, 0);
    otherGrid->addWidget(cbCountry, 0, 1);
    otherGrid->addWidget(Caption(MarkText("Zip")), 1, 0);
    otherGrid->addWidget(edZIP, 1, 1);
    otherGrid->addWidget(Caption(MarkText("Radius")), 2, 0);
    otherGrid->addWidget(seRadius, 2, 1);
    otherGrid->addWidget(Caption(MarkText("Damaged Vehicles")), 3, 0);
    otherGrid->addWidget(cbDamaged, 3, 1);
    otherGrid->addWidget(Caption(MarkText("Seller type")), 4, 0);
    otherGrid->addWidget(cbSellerType, 4, 1);
    otherGrid->setColumnStretch(1, 1);
    // Country names are stored as shown, so they stay in English.
    cbCountry->addItem(QString());
    for (const SiteCountry& country : SiteCountries()) {
        cbCountry->addItem(
            QString::fromUtf8(country.name.data(), static_cast<qsizetype>(country.name.size())));
    }
    edZIP->setMaxLength(kZipMaxLength);
    edZIP->setEnabled(false);
    seRadius->setValue(kNewTaskRadius);
    seRadius->setEnabled(false);
    suffixes.emplace_back(seRadius, MarkText(" km"));

    auto* comfort = Group(MarkText("Comfort and Interior Design"), "gbComfort");
    auto* comfortGrid = new QGridLayout(comfort);
    comfortGrid->addWidget(Caption(MarkText("Climate Control")), 0, 0);
    comfortGrid->addWidget(cbClimateControl, 0, 1);
    comfortGrid->addWidget(Caption(MarkText("Door Count")), 1, 0);
    comfortGrid->addWidget(cbDoorCount, 1, 1);
    comfortGrid->setColumnStretch(1, 1);

    auto* others = Named(new QWidget, "tsOther");
    auto* othersLayout = new QVBoxLayout(others);
    othersLayout->addWidget(other);
    othersLayout->addWidget(comfort);
    othersLayout->addStretch();

    tabs->addTab(basic, QString());
    tabs->addTab(others, QString());

    // Below the tabs, on every tab.
    auto* activity = Group(MarkText("Task activity"), "gbActivity");
    (new QVBoxLayout(activity))->addWidget(cbxActivate);
    cbxActivate->setChecked(true);

    auto* hint = new QHBoxLayout;
    auto* hintSymbol = Named(new QLabel, "imgHint");
    const int symbolSize = dialog->style()->pixelMetric(QStyle::PM_SmallIconSize);
    hintSymbol->setPixmap(dialog->style()
                              ->standardIcon(QStyle::SP_MessageBoxInformation)
                              .pixmap(symbolSize, symbolSize));
    hint->addWidget(hintSymbol);
    hint->addWidget(Named(Caption(MarkText("Hint: Set values to 0 if you want to ignore this "
                                           "condition.")),
                          "lbHint"),
                    1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    btnOK->setDefault(true);

    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(tabs);
    layout->addWidget(activity);
    layout->addLayout(hint);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

TaskEditor::TaskEditor(QSqlDatabase database, ErrorReporter reportError, QWidget* parent)
    : QDialog(parent),
      database_(std::move(database)),
      reportError_(std::move(reportError)),
      ui_(std::make_unique<Controls>(this)) {
    setObjectName(QStringLiteral("TaskEditor"));
    if (!reportError_) {
        reportError_ = [this](const QString& title, const QString& text) {
            QMessageBox::critical(this, title, text);
        };
    }
    Retranslate();  // also fills the translated lists

    // A change made by the user runs its handler; a failure there must not escape into
    // Qt's event loop, so it is shown like a failed save.
    const auto guarded = [this](void (TaskEditor::*handler)()) {
        return [this, handler] {
            try {
                (this->*handler)();
            } catch (const DatabaseError& error) {
                reportError_(QGuiApplication::applicationDisplayName(),
                             QString::fromUtf8(error.what()));
            }
        };
    };
    connect(ui_->cbKind, &QComboBox::currentIndexChanged, this, guarded(&TaskEditor::cbKindChange));
    connect(ui_->cbMake, &QComboBox::currentIndexChanged, this, guarded(&TaskEditor::cbMakeChange));
    connect(ui_->cbCountry, &QComboBox::currentIndexChanged, this, &TaskEditor::cbCountryChange);
    connect(ui_->edZIP, &QLineEdit::textChanged, this, &TaskEditor::edZIPChange);
    connect(ui_->btnOK, &QPushButton::clicked, this, &TaskEditor::btnOKClick);
    connect(ui_->btnCancel, &QPushButton::clicked, this, &TaskEditor::reject);

    LoadMakes(ui_->cbKind->currentIndex());
    cbMakeChange();
}

TaskEditor::~TaskEditor() = default;

void TaskEditor::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        Retranslate();
    }
    QDialog::changeEvent(event);
}

namespace {

// Sets a list's labels in code order, adding the items on the first call; the first
// `translated` labels go through the translator. The shown item stays.
void SetLabels(QComboBox* list, std::span<const char* const> labels, qsizetype translated = -1) {
    const QSignalBlocker blocker(list);
    for (qsizetype i = 0; i < std::ssize(labels); ++i) {
        const QString text = translated < 0 || i < translated ? TaskEditor::tr(labels[i])
                                                              : QString::fromUtf8(labels[i]);
        if (i < list->count()) {
            list->setItemText(static_cast<int>(i), text);
        } else {
            list->addItem(text);
        }
    }
}

}  // namespace

void TaskEditor::Retranslate() {
    setWindowTitle(tr("Search task"));
    ui_->tabs->setTabText(0, tr("Basic parameters"));
    ui_->tabs->setTabText(1, tr("Other parameters"));
    for (const auto& [label, text] : ui_->captions) {
        label->setText(tr(text));
    }
    for (const auto& [group, text] : ui_->groups) {
        group->setTitle(tr(text));
    }
    for (const auto& [field, suffix] : ui_->suffixes) {
        field->setSuffix(tr(suffix));
    }
    ui_->cbxActivate->setText(tr("Activate this search task"));
    ui_->btnOK->setText(tr("OK"));
    ui_->btnCancel->setText(tr("Cancel"));

    SetLabels(ui_->cbFuel, FuelLabels());
    SetLabels(ui_->cbGearbox, GearboxLabels());
    SetLabels(ui_->cbSellerType, SellerTypeLabels());
    SetLabels(ui_->cbDamaged, DamagedLabels());
    SetLabels(ui_->cbKind, VehicleKindLabels());
    SetLabels(ui_->cbClimateControl, ClimatisationLabels());
    SetLabels(ui_->cbDoorCount, DoorCountLabels(), 1);
    ui_->cbCountry->setItemText(0, tr("Any"));
    if (ui_->cbModel->count() > 0) {
        ui_->cbModel->setItemText(0, tr("Any"));
    }
}

void TaskEditor::LoadMakes(int kind) {
    static const char* const kOfferedFor[] = {" WHERE CARS = 1 ", " WHERE MOTORCYCLES = 1 ",
                                              " WHERE TRUCKS = 1 "};
    const QSignalBlocker makeBlocker(ui_->cbMake);
    const QSignalBlocker modelBlocker(ui_->cbModel);
    ui_->cbMake->clear();
    ui_->cbModel->clear();
    QStringList lines{QStringLiteral("SELECT ID, NAME FROM MAKE ")};
    if (kind >= 0 && kind < static_cast<int>(std::size(kOfferedFor))) {
        lines << QLatin1String(kOfferedFor[kind]);
    }
    lines << QStringLiteral(" ORDER BY NAME");
    Statement makes(database_, lines);
    makes.Run();
    // The first make added becomes the one shown.
    while (makes.Next()) {
        ui_->cbMake->addItem(makes.Value(1).toString(), makes.Value(0));
    }
}

void TaskEditor::LoadModels(int idMake) {
    const QSignalBlocker blocker(ui_->cbModel);
    ui_->cbModel->clear();
    ui_->cbModel->addItem(tr("Any"), 0);
    Statement models(database_, QStringLiteral("SELECT ID, NAME FROM MODEL WHERE "
                                               "ID_MAKE=:ID_MAKE AND KIND=:KIND ORDER BY NAME"));
    models.Bind(QStringLiteral(":ID_MAKE"), idMake)
        .Bind(QStringLiteral(":KIND"), ui_->cbKind->currentIndex())
        .Run();
    while (models.Next()) {
        ui_->cbModel->addItem(models.Value(1).toString(), models.Value(0));
    }
    ui_->cbModel->setCurrentIndex(0);
}

void TaskEditor::cbKindChange() {
    LoadMakes(ui_->cbKind->currentIndex());
    cbMakeChange();
    // Only cars have a model list; the other kinds take the model as free text.
    const bool cars = ui_->cbKind->currentIndex() == 0;
    ui_->cbModel->setVisible(cars);
    ui_->edModel->setVisible(!cars);
}

void TaskEditor::cbMakeChange() {
    if (ui_->cbMake->currentIndex() < 0 || ui_->cbKind->currentIndex() != 0) {
        return;
    }
    LoadModels(ui_->cbMake->currentData().toInt());
}

void TaskEditor::cbCountryChange() {
    // The zip code and the radius keep their values, so choosing a country again restores them.
    ui_->edZIP->setEnabled(ui_->cbCountry->currentIndex() > 0);
}

void TaskEditor::edZIPChange() {
    ui_->seRadius->setEnabled(!ui_->edZIP->text().isEmpty());
}

void TaskEditor::LoadTask(int idSchedule) {
    taskId_ = idSchedule;
    Statement query(database_,
                    QStringLiteral("select * from schedule where id_schedule=:id_schedule"));
    query.Bind(QStringLiteral(":id_schedule"), idSchedule).Run();
    const RowSet rows = RowSet::Fetch(query.Query());
    // No row reads as every column null: a new task, inactive.
    const bool found = rows.RowCount() > 0;
    const TaskValues task = found ? TaskValuesOfRow(rows, 0) : TaskValues{};

    {
        const QSignalBlocker blocker(ui_->cbKind);
        ShowPosition(ui_->cbKind, task.vehicleKind);
    }
    cbKindChange();
    if (const int make = ui_->cbMake->findData(task.makeId); make >= 0) {
        const QSignalBlocker blocker(ui_->cbMake);
        ui_->cbMake->setCurrentIndex(make);
        cbMakeChange();
    }
    if (ui_->cbKind->currentIndex() != 0) {
        ui_->edModel->setText(QString::fromStdString(task.model));
    } else if (const int model = ui_->cbModel->findData(task.modelId); model >= 0) {
        ui_->cbModel->setCurrentIndex(model);
    }
    // A year the list does not offer leaves the list as it was.
    for (const auto& [list, year] : {std::pair{ui_->cbDateFrom, task.registrationFrom},
                                     std::pair{ui_->cbDateTo, task.registrationTo}}) {
        if (const int item = list->findText(QString::number(year)); item >= 0) {
            list->setCurrentIndex(item);
        }
    }
    ShowPosition(ui_->cbFuel, task.fuel);
    ShowPosition(ui_->cbGearbox, task.transmission);
    ShowPosition(ui_->cbSellerType, task.sellerType);
    ui_->seCapacityFrom->setValue(task.engineFrom);
    ui_->seCapacityTo->setValue(task.engineTo);
    ui_->sePowerFrom->setValue(task.powerFrom);
    ui_->sePowerTo->setValue(task.powerTo);
    ui_->sePriceFrom->setValue(task.priceFrom);
    ui_->sePriceTo->setValue(task.priceTo);
    ui_->seMileageFrom->setValue(task.mileageFrom);
    ui_->seMileageTo->setValue(task.mileageTo);
    ui_->cbxActivate->setChecked(found && rows.Value(0, u"TASK_ACTIVE").toInt() == 1);
    ShowPosition(ui_->cbDamaged, task.damaged);
    {
        // A country the list does not offer shows "Any", which the scanners treat alike.
        const QSignalBlocker blocker(ui_->cbCountry);
        const int country = ui_->cbCountry->findText(QString::fromStdString(task.country),
                                                     Qt::MatchExactly | Qt::MatchCaseSensitive);
        ui_->cbCountry->setCurrentIndex(task.country.empty() || country < 0 ? 0 : country);
    }
    cbCountryChange();
    if (ui_->cbCountry->currentIndex() > 0) {
        ui_->edZIP->setText(QString::fromStdString(task.zip));
        ui_->seRadius->setValue(task.radius);
    }
    ShowPosition(ui_->cbClimateControl, task.climatisation);
    ShowPosition(ui_->cbDoorCount, task.doors);
}

void TaskEditor::btnOKClick() {
    if (ui_->cbMake->currentIndex() < 0) {
        reportError_(windowTitle(), tr("No make is offered for this kind of vehicle, so the task "
                                       "cannot be saved. Choose another kind."));
        return;
    }
    TaskValues values;
    values.vehicleKind = ui_->cbKind->currentIndex();
    values.makeId = ui_->cbMake->currentData().toInt();
    values.modelId = ui_->cbModel->currentData().toInt();  // "Any" carries 0
    values.model = ui_->edModel->text().toStdString();
    values.registrationFrom = ui_->cbDateFrom->currentText().toInt();
    values.registrationTo = ui_->cbDateTo->currentText().toInt();
    values.mileageFrom = ui_->seMileageFrom->value();
    values.mileageTo = ui_->seMileageTo->value();
    values.transmission = ui_->cbGearbox->currentIndex();
    values.engineFrom = ui_->seCapacityFrom->value();
    values.engineTo = ui_->seCapacityTo->value();
    values.powerFrom = ui_->sePowerFrom->value();
    values.powerTo = ui_->sePowerTo->value();
    values.fuel = ui_->cbFuel->currentIndex();
    values.priceFrom = ui_->sePriceFrom->value();
    values.priceTo = ui_->sePriceTo->value();
    if (ui_->cbCountry->currentIndex() > 0) {
        values.country = ui_->cbCountry->currentText().toStdString();
    }
    values.sellerType = ui_->cbSellerType->currentIndex();
    values.damaged = ui_->cbDamaged->currentIndex();
    values.climatisation = ui_->cbClimateControl->currentIndex();
    values.doors = ui_->cbDoorCount->currentIndex();
    // Kept even while disabled, so the task remembers them for when a country is chosen.
    values.zip = ui_->edZIP->text().toStdString();
    values.radius = static_cast<std::uint16_t>(ui_->seRadius->value());

    TaskRecord record = TaskRecordOf(values, ui_->cbxActivate->isChecked());
    record.idSchedule = taskId_;
    try {
        taskId_ = SaveTask(database_, record);
    } catch (const DatabaseError& error) {
        // Nothing was stored; the dialog stays open so the user can try again or cancel.
        reportError_(QGuiApplication::applicationDisplayName(), QString::fromUtf8(error.what()));
        return;
    }
    accept();
}

}  // namespace marvolt
