/*
 * Builds the search-task dialog. Controls lays out two tabs of grouped rows, then an activity box,
 * a hint and the buttons, and it records each static text beside its widget so Retranslate can set
 * the text again when the language changes. The constructor translates the texts, connects the
 * handlers and loads the makes for the first kind. LoadTask then fills the controls from a stored
 * row, setting kind, then make, then model, because each of those lists is rebuilt from the one
 * before it. btnOKClick reads the controls back into TaskValues, saves them and keeps the returned
 * id in taskId_. Kind index 0 uses a model list; every other kind takes the model as free text.
 */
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
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <span>
#include <utility>
#include <vector>

#include "core/prompter.h"
#include "core/translator.h"
#include "data/data_module.h"
#include "data/database_error.h"
#include "data/makes_and_models.h"
#include "data/task_limits.h"
#include "data/task_mapping.h"
#include "data/task_store.h"
#include "scanner/search_address.h"

namespace marvolt {

namespace {

// Long make and model names must not resize a fixed-size dialog.
constexpr int kNameListCharacters = 28;

// Sets the object name and returns the same widget, so a widget can be made and named in one
// expression.
template <typename Widget>
Widget* Named(Widget* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// AdjustToMinimumContentsLengthWithIcon sizes the box for kNameListCharacters characters instead
// of for its items, so its width stays the same whatever list is loaded.
QComboBox* NameList(const char* name) {
    auto* list = Named(new QComboBox, name);
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMinimumContentsLength(kNameListCharacters);
    return list;
}

// A tab's page: its groups one under the other.
QWidget* Page(const char* name, std::initializer_list<QGroupBox*> groups) {
    auto* page = Named(new QWidget, name);
    auto* layout = new QVBoxLayout(page);
    for (QGroupBox* group : groups) {
        layout->addWidget(group);
    }
    // The stretch after the groups takes the spare height and keeps the groups at the top of the
    // page.
    layout->addStretch();
    return page;
}

// Shows the item at a stored code's position; a code the list does not hold shows its first
// item, as a null code does.
void ShowPosition(QComboBox* list, int code) {
    // With 4 items, code 3 shows item 3, while code 4 or -1 shows item 0.
    list->setCurrentIndex(code >= 0 && code < list->count() ? code : 0);
}

}  // namespace

// Holds the dialog's widgets and three lists pairing a widget with its untranslated text, which
// Retranslate passes through tr.
struct TaskEditor::Controls {
    // One row of a group: a label and a field across the row, or a label and a range's lower
    // bound, "and", and its upper bound.
    struct Row {
        const char* label;
        QWidget* field;
        // Null for a single field; when it is set, Group lays the row out as a range.
        QWidget* upper = nullptr;
    };

    explicit Controls(QDialog* dialog);

    // Static texts, set (and set again on a change of language) by Retranslate.
    QLabel* Caption(const char* text) { return captions.emplace_back(new QLabel, text).first; }
    // The group is created without a title, and Retranslate sets it from the recorded text.
    QGroupBox* Titled(const char* title, const char* name) {
        return groups.emplace_back(Named(new QGroupBox, name), title).first;
    }
    // A group of rows. Its fields share the row's width, the bounds of a range equally, unless
    // they keep their natural width.
    enum class Width { Shared, Natural };
    QGroupBox* Group(const char* title, const char* name, std::initializer_list<Row> rows,
                     Width width = Width::Shared);
    // The suffix is stored untranslated, so the field shows no unit until Retranslate runs.
    QSpinBox* Number(const char* name, FieldBounds bounds, const char* suffix) {
        auto* field = Named(new QSpinBox, name);
        field->setRange(bounds.min, bounds.max);
        field->setAlignment(Qt::AlignRight);
        suffixes.emplace_back(field, suffix);
        return field;
    }

    std::vector<std::pair<QLabel*, const char*>> captions;
    std::vector<std::pair<QGroupBox*, const char*>> groups;
    // These vectors must stay declared above the widget members, because members are initialized
    // in declaration order and Number and NameList-based fields fill suffixes while they are
    // initialized.
    std::vector<std::pair<QSpinBox*, const char*>> suffixes;

    // Member initializers run before the constructor body, so every field already exists when the
    // body lays them out.
    QTabWidget* tabs = Named(new QTabWidget, "pcParameters");
    QComboBox* cbKind = Named(new QComboBox, "cbKind");
    QComboBox* cbMake = NameList("cbMake");
    QComboBox* cbModel = NameList("cbModel");
    QLineEdit* edModel = Named(new QLineEdit, "edModel");
    QComboBox* cbDateFrom = Named(new QComboBox, "cbDateFrom");
    QComboBox* cbDateTo = Named(new QComboBox, "cbDateTo");
    QComboBox* cbFuel = Named(new QComboBox, "cbFuel");
    QComboBox* cbGearbox = Named(new QComboBox, "cbGearbox");
    QSpinBox* seCapacityFrom = Number("seCapacityFrom", kCapacityBounds, MarkText(" cm3"));
    QSpinBox* seCapacityTo = Number("seCapacityTo", kCapacityBounds, MarkText(" cm3"));
    QSpinBox* sePowerFrom = Number("sePowerFrom", kPowerBounds, MarkText(" kW"));
    QSpinBox* sePowerTo = Number("sePowerTo", kPowerBounds, MarkText(" kW"));
    QSpinBox* sePriceFrom = Number("sePriceFrom", kPriceBounds, MarkText(" EUR"));
    QSpinBox* sePriceTo = Number("sePriceTo", kPriceBounds, MarkText(" EUR"));
    QSpinBox* seMileageFrom = Number("seMileageFrom", kMileageBounds, MarkText(" km"));
    QSpinBox* seMileageTo = Number("seMileageTo", kMileageBounds, MarkText(" km"));
    QComboBox* cbCountry = Named(new QComboBox, "cbCountry");
    QLineEdit* edZIP = Named(new QLineEdit, "edZIP");
    QSpinBox* seRadius = Number("seRadius", kRadiusBounds, MarkText(" km"));
    QComboBox* cbDamaged = Named(new QComboBox, "cbDamaged");
    QComboBox* cbSellerType = Named(new QComboBox, "cbSellerType");
    QComboBox* cbClimateControl = Named(new QComboBox, "cbClimateControl");
    QComboBox* cbDoorCount = Named(new QComboBox, "cbDoorCount");
    QCheckBox* cbxActivate = Named(new QCheckBox, "cbxActivate");
    QPushButton* btnOK = Named(new QPushButton, "btnOK");
    QPushButton* btnCancel = Named(new QPushButton, "btnCancel");
};

// Column 0 holds the label, column 1 the field or lower bound, column 2 the "and" caption and
// column 3 the upper bound.
QGroupBox* TaskEditor::Controls::Group(const char* title, const char* name,
                                       std::initializer_list<Row> rows, Width width) {
    constexpr int kLastColumn = 3;
    QGroupBox* group = Titled(title, name);
    auto* grid = new QGridLayout(group);
    int at = 0;
    for (const Row& row : rows) {
        grid->addWidget(Caption(row.label), at, 0);
        if (row.upper == nullptr) {
            // A column span of -1 reaches the grid's last column, so a single field is as wide as
            // both bounds of a range row together.
            grid->addWidget(row.field, at, 1, 1, -1);
        } else {
            grid->addWidget(row.field, at, 1);
            // Made through Caption, so "and" is retranslated along with the labels.
            grid->addWidget(Caption(MarkText("and")), at, 2, Qt::AlignCenter);
            grid->addWidget(row.upper, at, kLastColumn);
        }
        ++at;
    }
    if (width == Width::Shared) {
        // Equal stretch on columns 1 and 3 gives a range's two bounds the same width.
        grid->setColumnStretch(1, 1);
        grid->setColumnStretch(kLastColumn, 1);
    } else {
        // An empty column after the upper bound takes the slack, so the fields keep their natural
        // width.
        grid->setColumnStretch(kLastColumn + 1, 1);
    }
    return group;
}

TaskEditor::Controls::Controls(QDialog* dialog) {
    // One of the two model controls is shown at a time, in the same place.
    auto* model = new QWidget;
    auto* modelLayout = new QHBoxLayout(model);
    // With no margins, the model control lines up with the other fields of the grid.
    modelLayout->setContentsMargins(0, 0, 0, 0);
    modelLayout->addWidget(cbModel);
    modelLayout->addWidget(edModel);
    edModel->setMaxLength(kModelMaxLength);
    // Hidden until a kind other than index 0 is chosen; cbKindChange swaps the two controls.
    edModel->hide();
    // Both year lists get the same items in the same order, and btnOKClick reads a year back from
    // the shown text.
    for (const int year : RegistrationYears()) {
        cbDateFrom->addItem(QString::number(year));
        cbDateTo->addItem(QString::number(year));
    }
    // The tab titles are left empty here; Retranslate sets them by the indices 0 and 1, so the tab
    // order must match those indices.
    tabs->addTab(Page("tsBasic",
                      {
                          Group(MarkText("Vehicle"), "gbVehicle",
                                {{MarkText("Kind"), cbKind},
                                 {MarkText("Make"), cbMake},
                                 {MarkText("Model"), model}}),
                          Group(MarkText("First registration"), "gbRegistration",
                                {{MarkText("Between"), cbDateFrom, cbDateTo}}, Width::Natural),
                          Group(MarkText("Engine"), "gbEngine",
                                {{MarkText("Fuel"), cbFuel},
                                 {MarkText("Gearbox"), cbGearbox},
                                 {MarkText("Capacity between"), seCapacityFrom, seCapacityTo},
                                 {MarkText("Power between"), sePowerFrom, sePowerTo}}),
                          Group(MarkText("Price"), "gbPrice",
                                {{MarkText("Between"), sePriceFrom, sePriceTo}}),
                          Group(MarkText("Mileage"), "gbMileage",
                                {{MarkText("Between"), seMileageFrom, seMileageTo}}),
                      }),
                 QString());

    // Country names are stored as shown, so they stay in English.
    cbCountry->addItem(QString());
    // Countries follow the empty item 0, which Retranslate names "Any", so an index above 0 means
    // a country is chosen.
    for (const SiteCountry& country : SiteCountries()) {
        cbCountry->addItem(
            QString::fromUtf8(country.name.data(), static_cast<qsizetype>(country.name.size())));
    }
    edZIP->setMaxLength(kZipMaxLength);
    // The zip field starts disabled, as no country is chosen yet, and the radius waits for a zip;
    // cbCountryChange and edZIPChange enable them.
    edZIP->setEnabled(false);
    seRadius->setValue(kNewTaskRadius);
    seRadius->setEnabled(false);
    tabs->addTab(Page("tsOther",
                      {
                          Group(MarkText("Other settings"), "gbOther",
                                {{MarkText("Country"), cbCountry},
                                 {MarkText("Zip"), edZIP},
                                 {MarkText("Radius"), seRadius},
                                 {MarkText("Damaged Vehicles"), cbDamaged},
                                 {MarkText("Seller type"), cbSellerType}}),
                          Group(MarkText("Comfort and Interior Design"), "gbComfort",
                                {{MarkText("Climate Control"), cbClimateControl},
                                 {MarkText("Door Count"), cbDoorCount}}),
                      }),
                 QString());

    // Below the tabs, on every tab.
    auto* activity = Titled(MarkText("Task activity"), "gbActivity");
    (new QVBoxLayout(activity))->addWidget(cbxActivate);
    // A new task starts active.
    cbxActivate->setChecked(true);

    auto* hint = new QHBoxLayout;
    auto* hintSymbol = Named(new QLabel, "imgHint");
    // The hint symbol is drawn at the style's small-icon size.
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
    // As the default button, OK is pressed when the user hits Enter in a field.
    btnOK->setDefault(true);

    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(tabs);
    layout->addWidget(activity);
    layout->addLayout(hint);
    layout->addLayout(buttons);
    // SetFixedSize pins the dialog to its layout's size hint, which is why the name lists limit
    // their own width.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

TaskEditor::TaskEditor(DataModule& data, Prompter& prompter, QWidget* parent)
    : QDialog(parent), data_(data), prompter_(prompter), ui_(std::make_unique<Controls>(this)) {
    setObjectName(QStringLiteral("TaskEditor"));
    // The lists are filled before any handler is connected, so adding their items runs no handler.
    Retranslate();  // also fills the translated lists

    // A change made by the user runs its handler; a failure there must not escape into
    // Qt's event loop, so it is shown like a failed save.
    const auto guarded = [this](void (TaskEditor::*handler)()) {
        return [this, handler] {
            try {
                (this->*handler)();
            } catch (const DatabaseError& error) {
                prompter_.Error(this, QGuiApplication::applicationDisplayName(),
                                QString::fromUtf8(error.what()));
            }
        };
    };
    // Kind and make changes rebuild lists from the database, so they go through guarded.
    // btnOKClick catches its own save failure.
    connect(ui_->cbKind, &QComboBox::currentIndexChanged, this, guarded(&TaskEditor::cbKindChange));
    connect(ui_->cbMake, &QComboBox::currentIndexChanged, this, guarded(&TaskEditor::cbMakeChange));
    connect(ui_->cbCountry, &QComboBox::currentIndexChanged, this, &TaskEditor::cbCountryChange);
    connect(ui_->edZIP, &QLineEdit::textChanged, this, &TaskEditor::edZIPChange);
    connect(ui_->btnOK, &QPushButton::clicked, this, &TaskEditor::btnOKClick);
    // Cancel closes the dialog and writes nothing.
    connect(ui_->btnCancel, &QPushButton::clicked, this, &TaskEditor::reject);

    // Run by hand because LoadMakes blocks cbMake's signals; a DatabaseError here is not caught
    // and leaves the constructor.
    LoadMakes(ui_->cbKind->currentIndex());
    cbMakeChange();
}

TaskEditor::~TaskEditor() = default;

void TaskEditor::changeEvent(QEvent* event) {
    // Retranslate runs first, then the base class sees the event.
    if (event->type() == QEvent::LanguageChange) {
        Retranslate();
    }
    QDialog::changeEvent(event);
}

namespace {

// Sets a list's labels in code order, adding the items on the first call; the first
// `translated` labels go through the translator. The shown item stays.
void SetLabels(QComboBox* list, std::span<const char* const> labels, qsizetype translated = -1) {
    // Blocking signals keeps setItemText and addItem from running cbKindChange, which would
    // otherwise reload the makes on every retranslation.
    const QSignalBlocker blocker(list);
    for (qsizetype i = 0; i < std::ssize(labels); ++i) {
        // With translated = 1, only labels[0] goes through tr and the rest are shown as stored;
        // the default of -1 translates every label.
        const QString text = translated < 0 || i < translated ? TaskEditor::tr(labels[i])
                                                              : QString::fromUtf8(labels[i]);
        // Labels past the list's count are appended, so the first call builds the list and later
        // calls only rename it; the item positions are the stored codes.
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
    // Item 0 of the country list is the empty entry added in Controls.
    ui_->cbCountry->setItemText(0, tr("Any"));
    // The model list is empty until LoadModels runs, and after that its item 0 is "Any".
    if (ui_->cbModel->count() > 0) {
        ui_->cbModel->setItemText(0, tr("Any"));
    }
}

// Empties both name lists with their signals blocked, so no handler runs and the model list stays
// empty; callers then run cbMakeChange themselves.
void TaskEditor::LoadMakes(int kind) {
    const QSignalBlocker makeBlocker(ui_->cbMake);
    const QSignalBlocker modelBlocker(ui_->cbModel);
    ui_->cbMake->clear();
    ui_->cbModel->clear();
    // The first make added becomes the one shown.
    for (const NamedId& make : MakesForKind(data_.Database(), kind)) {
        ui_->cbMake->addItem(make.name, make.id);
    }
}

// Rebuilds the model list with "Any" first and then the make's models, each carrying its id as
// item data.
void TaskEditor::LoadModels(int idMake) {
    const QSignalBlocker blocker(ui_->cbModel);
    ui_->cbModel->clear();
    ui_->cbModel->addItem(tr("Any"), 0);
    for (const NamedId& model : CarModelsOfMake(data_.Database(), idMake)) {
        ui_->cbModel->addItem(model.name, model.id);
    }
    // Shows "Any", so a new make starts with no model chosen.
    ui_->cbModel->setCurrentIndex(0);
}

// The kind's list position is passed to MakesForKind as the kind code.
void TaskEditor::cbKindChange() {
    LoadMakes(ui_->cbKind->currentIndex());
    cbMakeChange();
    // Only cars have a model list; the other kinds take the model as free text.
    const bool cars = ui_->cbKind->currentIndex() == 0;
    ui_->cbModel->setVisible(cars);
    ui_->edModel->setVisible(!cars);
}

void TaskEditor::cbMakeChange() {
    // Returns on an empty make list (index -1) or on a kind other than 0; the model list then
    // stays as LoadMakes emptied it.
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
    // The radius is enabled only while the zip text is not empty.
    ui_->seRadius->setEnabled(!ui_->edZIP->text().isEmpty());
}

void TaskEditor::LoadTask(int idSchedule) {
    // btnOKClick saves the record under this id.
    taskId_ = idSchedule;
    // No row reads as every column null: a new task, inactive.
    const StoredTask stored = ReadTask(data_.Database(), idSchedule).value_or(StoredTask{});
    const TaskValues& task = stored.values;

    {
        // Signals are blocked so the kind handler does not run twice. cbKindChange is then called
        // once by hand, which also covers a stored kind equal to the one already shown, since that
        // change would emit no signal.
        const QSignalBlocker blocker(ui_->cbKind);
        ShowPosition(ui_->cbKind, task.vehicleKind);
    }
    cbKindChange();
    // The lookup is by make id. A make the kind does not offer leaves the first make shown, with
    // its models already loaded by cbKindChange.
    if (const int make = ui_->cbMake->findData(task.makeId); make >= 0) {
        const QSignalBlocker blocker(ui_->cbMake);
        ui_->cbMake->setCurrentIndex(make);
        cbMakeChange();
    }
    // Other kinds take the model as text, while cars take it from the list; a model id the list
    // lacks leaves "Any".
    if (ui_->cbKind->currentIndex() != 0) {
        ui_->edModel->setText(QString::fromStdString(task.model));
    } else if (const int model = ui_->cbModel->findData(task.modelId); model >= 0) {
        ui_->cbModel->setCurrentIndex(model);
    }
    // A year the list does not offer leaves the list as it was.
    for (const auto& [list, year] : {std::pair{ui_->cbDateFrom, task.registrationFrom},
                                     std::pair{ui_->cbDateTo, task.registrationTo}}) {
        // The year lists hold text, so the lookup is by the year's text and not by its position.
        if (const int item = list->findText(QString::number(year)); item >= 0) {
            list->setCurrentIndex(item);
        }
    }
    // For these lists the position is the stored code, matching the currentIndex values btnOKClick
    // stores.
    ShowPosition(ui_->cbFuel, task.fuel);
    ShowPosition(ui_->cbGearbox, task.transmission);
    ShowPosition(ui_->cbSellerType, task.sellerType);
    // QSpinBox clamps a value outside the field's bounds to the nearest bound, so saving again
    // stores the clamped value.
    ui_->seCapacityFrom->setValue(task.engineFrom);
    ui_->seCapacityTo->setValue(task.engineTo);
    ui_->sePowerFrom->setValue(task.powerFrom);
    ui_->sePowerTo->setValue(task.powerTo);
    ui_->sePriceFrom->setValue(task.priceFrom);
    ui_->sePriceTo->setValue(task.priceTo);
    ui_->seMileageFrom->setValue(task.mileageFrom);
    ui_->seMileageTo->setValue(task.mileageTo);
    ui_->cbxActivate->setChecked(stored.active);
    ShowPosition(ui_->cbDamaged, task.damaged);
    {
        // A country the list does not offer shows "Any", which the scanners treat alike.
        const QSignalBlocker blocker(ui_->cbCountry);
        // An exact, case-sensitive match is needed, so a name that differs only in letter case
        // shows "Any".
        const int country = ui_->cbCountry->findText(QString::fromStdString(task.country),
                                                     Qt::MatchExactly | Qt::MatchCaseSensitive);
        ui_->cbCountry->setCurrentIndex(task.country.empty() || country < 0 ? 0 : country);
    }
    // Called by hand because the signal was blocked; it enables the zip field when a country is
    // shown.
    cbCountryChange();
    // Without a country, the zip and radius keep their defaults (an empty zip and kNewTaskRadius),
    // and those are the values btnOKClick saves.
    if (ui_->cbCountry->currentIndex() > 0) {
        // setText emits textChanged, so edZIPChange enables the radius when the zip is not empty.
        ui_->edZIP->setText(QString::fromStdString(task.zip));
        ui_->seRadius->setValue(task.radius);
    }
    ShowPosition(ui_->cbClimateControl, task.climatisation);
    ShowPosition(ui_->cbDoorCount, task.doors);
}

void TaskEditor::btnOKClick() {
    // An empty make list gives index -1, and there is then no make id to store.
    if (ui_->cbMake->currentIndex() < 0) {
        prompter_.Error(this, windowTitle(),
                        tr("No make is offered for this kind of vehicle, so the task "
                           "cannot be saved. Choose another kind."));
        return;
    }
    TaskValues values;
    values.vehicleKind = ui_->cbKind->currentIndex();
    values.makeId = ui_->cbMake->currentData().toInt();
    values.modelId = ui_->cbModel->currentData().toInt();  // "Any" carries 0
    // Read for every kind, just as modelId is.
    values.model = ui_->edModel->text().toStdString();
    // Round-trips the number the list was filled with: an item "2015" gives 2015.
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
    // With no country chosen, values.country keeps its default.
    if (ui_->cbCountry->currentIndex() > 0) {
        values.country = ui_->cbCountry->currentText().toStdString();
    }
    values.sellerType = ui_->cbSellerType->currentIndex();
    values.damaged = ui_->cbDamaged->currentIndex();
    values.climatisation = ui_->cbClimateControl->currentIndex();
    values.doors = ui_->cbDoorCount->currentIndex();
    // Kept even while disabled, so the task remembers them for when a country is chosen.
    values.zip = ui_->edZIP->text().toStdString();
    // The cast keeps only 16 bits, so kRadiusBounds must stay within 0 to 65535 for the value to
    // come through unchanged.
    values.radius = static_cast<std::uint16_t>(ui_->seRadius->value());

    TaskRecord record = TaskRecordOf(values, ui_->cbxActivate->isChecked());
    record.idSchedule = taskId_;
    try {
        // The returned id replaces taskId_, and a later save from this dialog uses it.
        taskId_ = SaveTask(data_.Database(), record);
    } catch (const DatabaseError& error) {
        // Nothing was stored; the dialog stays open so the user can try again or cancel.
        prompter_.Error(this, QGuiApplication::applicationDisplayName(),
                        QString::fromUtf8(error.what()));
        return;
    }
    // The dialog closes as Accepted only after a successful save.
    accept();
}

}  // namespace marvolt
