// The search task editor driven through its widgets, on a real database file.
#include "tasks/task_editor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTranslator>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/data_module.h"
#include "data/row_set.h"
#include "data/statement.h"
#include "data/task_record.h"
#include "data/task_store.h"
#include "db/reference_data.h"
#include "support/qt_print.h"
#include "support/scripted_prompter.h"
#include "support/temp_database.h"

namespace marvolt {
namespace {

using namespace Qt::Literals::StringLiterals;

// Reference makes and models of every new database.
constexpr int kAbarth = 1000;   // the first car make by name
// These ids must match the reference makes and models every new database gets. The tests compare
// them with item data of the editor's lists, so a change in that data has to be followed here.
constexpr int kAudi = 1028;     // cars only
constexpr int kAudiA4 = 20058;  // a car model of Audi
constexpr int kBmw = 1042;      // cars and motorcycles
constexpr int kDucati = 1098;   // motorcycles only
constexpr int kIveco = 1161;    // trucks only

// Read from the clock on each call, because the year lists start at the current year and a new
// task stores it as both ends of its registration range.
QString ThisYear() {
    return QString::number(QDate::currentDate().year());
}

// Every item text of a combo box in order, so a whole list can be compared in one EXPECT_EQ; an
// empty combo gives an empty list.
QStringList Items(const QComboBox* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) {
        items << list->itemText(i);
    }
    return items;
}

// The makes offered for a kind, by name, as the reference data lists them.
QStringList MakesFor(VehicleKind kind) {
    std::vector<std::string> names;
    for (const MakeRow& make : ReferenceMakes()) {
        // A make flagged for several kinds appears in the list of each of them; a kind other than
        // these three yields an empty list.
        if ((kind == VehicleKind::Cars && make.cars) ||
            (kind == VehicleKind::Motorcycles && make.motorcycles) ||
            (kind == VehicleKind::Trucks && make.trucks)) {
            names.push_back(make.name);
        }
    }
    // std::sort orders by bytes, and the editor's make list must match this order item for item.
    std::sort(names.begin(), names.end());
    QStringList list;
    for (const std::string& name : names) {
        list << QString::fromStdString(name);
    }
    return list;
}

// "Any", then a make's car models by name.
QStringList CarModelsOf(int idMake) {
    std::vector<std::string> names;
    for (const ModelRow& model : ReferenceModels()) {
        // Only car models count: models of the same make for other kinds are left out, since the
        // editor fills its model list only for cars.
        if (model.idMake == idMake && model.kind == VehicleKind::Cars) {
            names.push_back(model.name);
        }
    }
    std::sort(names.begin(), names.end());
    // "Any" stays outside the sort at index 0, where the editor's model list keeps the entry that
    // stands for no model.
    QStringList list{QStringLiteral("Any")};
    for (const std::string& name : names) {
        list << QString::fromStdString(name);
    }
    return list;
}

// The columns one stored task is compared by; null stays distinct from 0 and empty text.
const char16_t* const kColumns[] = {
    u"VEHICLE_KIND",      u"ID_MAKE",         u"ID_MODEL",     u"MODEL",       u"TASK_ACTIVE",
    u"REGISTRATION_FROM", u"REGISTRATION_TO", u"MILEAGE_FROM", u"MILEAGE_TO",  u"TRANSMISSION",
    u"ENGINE_FROM",       u"ENGINE_TO",       u"POWER_FROM",   u"POWER_TO",    u"FUEL",
    u"PRICE_FROM",        u"PRICE_TO",        u"COUNTRY",      u"SELLER_TYPE", u"DAMAGED",
    u"CLIMATISATION",     u"DOORS",           u"ZIP",          u"RADIUS"};

// Each test gets its own copy of the template database through database_, and a DataModule on that
// copy. prompter_ records every box raised by any editor the test opens.
class TaskEditorTest : public ::testing::Test {
  protected:
    // The DataModule opens the copy's path, which database_ has already made because members are
    // built before SetUp runs.
    void SetUp() override { data_ = std::make_unique<DataModule>(database_.Path()); }

    // An editor whose message boxes are recorded instead of shown.
    std::unique_ptr<TaskEditor> Editor() {
        // All editors of one test share prompter_, so the boxes of several editors collect in one
        // list.
        auto editor = std::make_unique<TaskEditor>(*data_, prompter_);
        // Shown, because a child of a hidden dialog always reports isVisible() false, and the
        // tests check which model widget the editor shows.
        editor->show();
        return editor;
    }

    template <typename Widget>
    static Widget* Find(const TaskEditor& editor, const char* name) {
        // findChild searches all descendants by object name, so widgets inside the tab pages are
        // found as well.
        auto* widget = editor.findChild<Widget*>(QLatin1String(name));
        // Throwing turns a renamed or missing widget into a test failure that names it, instead of
        // a crash on a null pointer.
        if (widget == nullptr) {
            throw std::runtime_error(std::string("the editor has no ") + name);
        }
        return widget;
    }
    static QComboBox* List(const TaskEditor& editor, const char* name) {
        return Find<QComboBox>(editor, name);
    }
    static QSpinBox* Number(const TaskEditor& editor, const char* name) {
        return Find<QSpinBox>(editor, name);
    }
    static QLineEdit* Text(const TaskEditor& editor, const char* name) {
        return Find<QLineEdit>(editor, name);
    }
    static void Choose(const TaskEditor& editor, const char* list, const QString& item) {
        QComboBox* combo = List(editor, list);
        const int index = combo->findText(item);
        // A missing item throws instead of setting index -1, which would clear the selection and
        // let the test go on with nothing chosen.
        if (index < 0) {
            throw std::runtime_error(std::string(list) + " has no " + item.toStdString());
        }
        combo->setCurrentIndex(index);
    }
    // click() emits clicked before it returns, and the tests read the table right after it, so
    // they rely on the editor saving within that call.
    static void PressOK(const TaskEditor& editor) { Find<QPushButton>(editor, "btnOK")->click(); }

    // Runs one statement on the connection the editor uses, to change the schema or data under an
    // open editor.
    void Run(const QString& sql) { Statement(data_->Database(), sql).Run(); }
    RowSet Schedule() {
        // Ordered by id, so the tests take row 0 as the first task saved and the last row as the
        // newest.
        Statement query(data_->Database(),
                        QStringLiteral("SELECT * FROM SCHEDULE ORDER BY ID_SCHEDULE"));
        query.Run();
        return RowSet::Fetch(query.Query());
    }

    // Declared before data_, so it is built before the DataModule and destroyed after it; the file
    // stays in place while the connection is open.
    test::TempDatabase database_;
    std::unique_ptr<DataModule> data_;
    test::ScriptedPrompter prompter_;
};

TEST_F(TaskEditorTest, NewTaskUnchangedStoresTheDesignedStartState) {
    const auto editor = Editor();
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Search task"));
    EXPECT_EQ(Find<QTabWidget>(*editor, "pcParameters")->currentIndex(), 0);
    // A new editor selects the first make by name and starts its model list at "Any".
    EXPECT_EQ(List(*editor, "cbMake")->currentData().toInt(), kAbarth);
    EXPECT_EQ(Items(List(*editor, "cbModel")), CarModelsOf(kAbarth));
    EXPECT_EQ(List(*editor, "cbModel")->currentIndex(), 0);
    // For cars the model is picked from a list, and the free-text model field stays hidden.
    EXPECT_TRUE(List(*editor, "cbModel")->isVisible());
    EXPECT_FALSE(Text(*editor, "edModel")->isVisible());
    // With no country chosen, both the zip code and the radius start disabled.
    EXPECT_FALSE(Text(*editor, "edZIP")->isEnabled());
    EXPECT_FALSE(Number(*editor, "seRadius")->isEnabled());
    EXPECT_TRUE(Find<QCheckBox>(*editor, "cbxActivate")->isChecked());
    // Both year lists: the current year down to 1991, then the old marks; the first shown.
    QStringList years;
    // For a current year Y this gives Y − 1990 years, from Y down to 1991, before the six older
    // marks are appended.
    for (int year = QDate::currentDate().year(); year >= 1991; --year) {
        years << QString::number(year);
    }
    years << QStringLiteral("1980") << QStringLiteral("1975") << QStringLiteral("1970")
          << QStringLiteral("1965") << QStringLiteral("1960") << QStringLiteral("1900");
    for (const char* list : {"cbDateFrom", "cbDateTo"}) {
        EXPECT_EQ(Items(List(*editor, list)), years) << list;
        EXPECT_EQ(List(*editor, list)->currentIndex(), 0) << list;
    }

    // Return reaches OK only when OK is the default button, so this checks that as well as the
    // save.
    QTest::keyClick(editor.get(), Qt::Key_Return);  // OK is the default button

    EXPECT_EQ(editor->result(), QDialog::Accepted);
    // Any error box texts are joined into the failure message, so a failed save shows the reason.
    EXPECT_TRUE(prompter_.boxes.empty()) << prompter_.Texts(u"error"_s).join(u'\n').toStdString();
    const RowSet rows = Schedule();
    ASSERT_EQ(rows.RowCount(), 1);
    EXPECT_EQ(editor->TaskId(), rows.Value(0, u"ID_SCHEDULE").toInt());
    // A null column and a stored 0 or empty text differ here: lists left at "Any" store null, spin
    // boxes store 0, and the empty zip code is stored as empty text.
    const struct {
        const char16_t* column;
        QVariant value;  // an invalid QVariant stands for null
    } expected[] = {
        {u"VEHICLE_KIND", 0},
        {u"ID_MAKE", kAbarth},
        {u"ID_MODEL", {}},
        {u"MODEL", {}},
        {u"TASK_ACTIVE", 1},
        {u"REGISTRATION_FROM", ThisYear()},
        {u"REGISTRATION_TO", ThisYear()},
        {u"MILEAGE_FROM", 0},
        {u"MILEAGE_TO", 0},
        {u"TRANSMISSION", {}},
        {u"ENGINE_FROM", 0},
        {u"ENGINE_TO", 0},
        {u"POWER_FROM", 0},
        {u"POWER_TO", 0},
        {u"FUEL", {}},
        {u"PRICE_FROM", 0},
        {u"PRICE_TO", 0},
        {u"COUNTRY", {}},
        {u"SELLER_TYPE", {}},
        {u"DAMAGED", 0},
        {u"CLIMATISATION", {}},
        {u"DOORS", {}},
        {u"ZIP", QString()},
        {u"RADIUS", 100},
    };
    // Values are compared as text, so an int expectation matches whatever numeric type the column
    // gives back, and registration years compare as strings.
    for (const auto& [column, value] : expected) {
        const QVariant stored = rows.Value(0, QStringView(column));
        const std::string name = QStringView(column).toString().toStdString();
        // An invalid expected value means the column must be null.
        if (!value.isValid()) {
            EXPECT_TRUE(stored.isNull()) << name << " is " << stored.toString().toStdString();
        } else {
            EXPECT_FALSE(stored.isNull()) << name;
            EXPECT_EQ(stored.toString(), value.toString()) << name;
        }
    }
}

TEST_F(TaskEditorTest, KindChangesReloadMakesAndModelsForCarsOnly) {
    const auto editor = Editor();
    QComboBox* makes = List(*editor, "cbMake");
    QComboBox* models = List(*editor, "cbModel");
    QLineEdit* model = Text(*editor, "edModel");

    // Motorcycles and trucks behave alike: a make list of their own, no model list and a free-text
    // model.
    for (const auto& [kind, label] : {std::pair{VehicleKind::Motorcycles, "Motorcycles"},
                                      std::pair{VehicleKind::Trucks, "Trucks"}}) {
        SCOPED_TRACE(label);
        Choose(*editor, "cbKind", QLatin1String(label));
        EXPECT_EQ(Items(makes), MakesFor(kind));
        EXPECT_EQ(makes->currentIndex(), 0);
        EXPECT_FALSE(models->isVisible());
        EXPECT_TRUE(model->isVisible());
        // The model list is emptied, not only hidden.
        EXPECT_EQ(models->count(), 0);
        // Picking another make must not refill the model list for these kinds.
        makes->setCurrentIndex(1);  // another make gives these kinds no model list either
        EXPECT_EQ(models->count(), 0);
    }

    Choose(*editor, "cbKind", QStringLiteral("Cars"));
    EXPECT_EQ(Items(makes), MakesFor(VehicleKind::Cars));
    // Back on cars, the make list is rebuilt with the first make selected, not the one picked
    // before.
    EXPECT_EQ(makes->currentData().toInt(), kAbarth);
    EXPECT_TRUE(models->isVisible());
    EXPECT_FALSE(model->isVisible());
    EXPECT_EQ(Items(models), CarModelsOf(kAbarth));
    EXPECT_EQ(models->currentIndex(), 0);
    // "Any" carries 0 as its data, and a task saved with it has a null ID_MODEL, as the first test
    // expects.
    EXPECT_EQ(models->currentData().toInt(), 0);

    makes->setCurrentIndex(makes->findData(kAudi));
    EXPECT_EQ(Items(models), CarModelsOf(kAudi));
    // A model picked under one make does not carry over: another make reloads the list and goes
    // back to "Any".
    models->setCurrentIndex(models->findData(kAudiA4));
    makes->setCurrentIndex(makes->findData(kBmw));
    EXPECT_EQ(Items(models), CarModelsOf(kBmw));
    EXPECT_EQ(models->currentIndex(), 0);

    // A motorcycle takes its model as text and stores no model id.
    Choose(*editor, "cbKind", QStringLiteral("Motorcycles"));
    makes->setCurrentIndex(makes->findData(kDucati));
    // Typed key by key, so the text arrives the way a user's would and fires the field's edit
    // signals.
    QTest::keyClicks(model, QStringLiteral("Monster 821"));
    PressOK(*editor);
    const RowSet rows = Schedule();
    ASSERT_EQ(rows.RowCount(), 1);
    // Motorcycles store 1; in the other tests cars store 0 and trucks 2.
    EXPECT_EQ(rows.Value(0, u"VEHICLE_KIND").toInt(), 1);
    EXPECT_EQ(rows.Value(0, u"ID_MAKE").toInt(), kDucati);
    EXPECT_TRUE(rows.Value(0, u"ID_MODEL").isNull());
    EXPECT_EQ(rows.Value(0, u"MODEL").toString(), QStringLiteral("Monster 821"));
}

TEST_F(TaskEditorTest, ZipNeedsACountryAndRadiusNeedsAZip) {
    const auto editor = Editor();
    QLineEdit* zip = Text(*editor, "edZIP");
    QSpinBox* radius = Number(*editor, "seRadius");

    // Key clicks sent to a disabled field are dropped, so it stays empty.
    QTest::keyClicks(zip, QStringLiteral("123"));  // disabled: takes no typing
    EXPECT_TRUE(zip->text().isEmpty());
    // Any real country enables the zip code, but the radius waits for zip text.
    Choose(*editor, "cbCountry", QStringLiteral("Germany"));
    EXPECT_TRUE(zip->isEnabled());
    EXPECT_FALSE(radius->isEnabled());
    QTest::keyClicks(zip, QStringLiteral("10115"));
    EXPECT_TRUE(radius->isEnabled());
    radius->setValue(250);

    // "Any" again: the zip code is disabled but keeps its text, so the radius stays enabled.
    Choose(*editor, "cbCountry", QStringLiteral("Any"));
    EXPECT_FALSE(zip->isEnabled());
    EXPECT_EQ(zip->text(), QStringLiteral("10115"));
    EXPECT_TRUE(radius->isEnabled());

    PressOK(*editor);
    const RowSet rows = Schedule();
    ASSERT_EQ(rows.RowCount(), 1);
    // Country "Any" stores null, yet the zip code and radius are stored as shown, with nothing
    // cleared.
    EXPECT_TRUE(rows.Value(0, u"COUNTRY").isNull());
    EXPECT_EQ(rows.Value(0, u"ZIP").toString(), QStringLiteral("10115"));
    EXPECT_EQ(rows.Value(0, u"RADIUS").toInt(), 250);

    // A second editor in the same test starts a new task; the first row stays as it is.
    const auto again = Editor();
    Choose(*again, "cbCountry", QStringLiteral("Austria"));
    QLineEdit* zipAgain = Text(*again, "edZIP");
    QTest::keyClicks(zipAgain, QStringLiteral("1"));
    EXPECT_TRUE(Number(*again, "seRadius")->isEnabled());
    // Backspace empties the zip code, which disables the radius again, so the rule is checked in
    // both directions.
    QTest::keyClick(zipAgain, Qt::Key_Backspace);
    EXPECT_FALSE(Number(*again, "seRadius")->isEnabled());
}

// Stored tasks open with every value shown, and OK with nothing changed stores them again.
TEST_F(TaskEditorTest, LoadTaskShowsEveryStoredValue) {
    // Every field is set away from its default, so a load that skips any field shows a wrong
    // value.
    TaskRecord car;
    car.vehicleKind = 0;
    car.idMake = kAudi;
    car.idModel = kAudiA4;
    car.active = true;
    // 1975 is one of the older marks below 1991 in the year lists.
    car.registrationFrom = QStringLiteral("1975");
    car.registrationTo = QStringLiteral("2013");
    car.mileageFrom = 1000;
    car.mileageTo = 500000;
    car.engineFrom = 1200;
    car.engineTo = 10000;
    car.powerFrom = 50;
    car.powerTo = 300;
    car.priceFrom = 0;
    // Expects the price spin box to reach this value; a smaller maximum would clamp it and fail
    // the comparison.
    car.priceTo = 99999999;
    car.fuel = 2;
    car.transmission = 3;
    car.sellerType = 1;
    car.damaged = 2;
    car.climatisation = 3;
    car.doors = 2;
    car.country = QStringLiteral("Netherlands");
    car.zip = QStringLiteral("1011 AB");
    car.radius = 1000;

    // Unset fields keep TaskRecord's defaults, which the expected values show as "Any" and a
    // radius of 100.
    TaskRecord truck;
    truck.vehicleKind = 2;
    truck.idMake = kIveco;
    truck.model = QStringLiteral("Daily & Stralis");
    truck.active = false;
    truck.registrationFrom = QStringLiteral("1900");
    truck.registrationTo = ThisYear();
    truck.damaged = 1;

    // Each case names the item each list must show and the value of each spin box; widgets not
    // named are not checked.
    const struct {
        const char* name;
        TaskRecord task;
        std::vector<std::pair<const char*, QString>> lists;  // object name, item shown
        std::vector<std::pair<const char*, int>> numbers;
        QString model, zip;
    } cases[] = {
        {"car",
         car,
         {{"cbKind", u"Cars"_s},
          {"cbMake", u"Audi"_s},
          {"cbModel", u"A4"_s},
          {"cbDateFrom", u"1975"_s},
          {"cbDateTo", u"2013"_s},
          {"cbFuel", u"Diesel"_s},
          {"cbGearbox", u"Semi-automatic"_s},
          {"cbCountry", u"Netherlands"_s},
          {"cbDamaged", u"Only damaged"_s},
          {"cbSellerType", u"Dealer"_s},
          {"cbClimateControl", u"No climatisation"_s},
          {"cbDoorCount", u"4/5"_s}},
         {{"seCapacityFrom", 1200},
          {"seCapacityTo", 10000},
          {"sePowerFrom", 50},
          {"sePowerTo", 300},
          {"sePriceFrom", 0},
          {"sePriceTo", 99999999},
          {"seMileageFrom", 1000},
          {"seMileageTo", 500000},
          {"seRadius", 1000}},
         QString(),
         QStringLiteral("1011 AB")},
        {"truck",
         truck,
         {{"cbKind", u"Trucks"_s},
          {"cbMake", u"Iveco"_s},
          {"cbDateFrom", u"1900"_s},
          {"cbDateTo", ThisYear()},
          {"cbFuel", u"Any"_s},
          {"cbGearbox", u"Any"_s},
          {"cbCountry", u"Any"_s},
          {"cbDamaged", u"Also damaged"_s},
          {"cbSellerType", u"Any"_s},
          {"cbClimateControl", u"Any"_s},
          {"cbDoorCount", u"Any"_s}},
         {{"seRadius", 100}},
         QStringLiteral("Daily & Stralis"),
         QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case adds a row, so the comparison after OK takes the last row as the task just
        // saved.
        const int id = SaveTask(data_->Database(), c.task);
        // Taken before the editor opens, so the comparison after OK covers exactly what the editor
        // wrote back.
        const RowSet before = Schedule();
        const auto editor = Editor();
        editor->LoadTask(id);
        EXPECT_EQ(editor->TaskId(), id);
        for (const auto& [list, item] : c.lists) {
            EXPECT_EQ(List(*editor, list)->currentText(), item) << list;
        }
        for (const auto& [field, value] : c.numbers) {
            EXPECT_EQ(Number(*editor, field)->value(), value) << field;
        }
        EXPECT_EQ(Text(*editor, "edModel")->text(), c.model);
        // The free-text model field is shown for every kind but cars, which are kind 0.
        EXPECT_EQ(Text(*editor, "edModel")->isVisible(), c.task.vehicleKind != 0);
        EXPECT_EQ(Text(*editor, "edZIP")->text(), c.zip);
        // The zip code is enabled exactly when the record has a country, because loading selects
        // that country.
        EXPECT_EQ(Text(*editor, "edZIP")->isEnabled(), c.task.country.has_value());
        EXPECT_EQ(Find<QCheckBox>(*editor, "cbxActivate")->isChecked(), c.task.active);

        PressOK(*editor);
        EXPECT_EQ(editor->result(), QDialog::Accepted);
        const RowSet after = Schedule();
        // The same count: OK on a loaded task updates its row and inserts none.
        ASSERT_EQ(after.RowCount(), before.RowCount());
        const int row = after.RowCount() - 1;
        for (const char16_t* column : kColumns) {
            EXPECT_EQ(after.Value(row, QStringView(column)), before.Value(row, QStringView(column)))
                << QStringView(column).toString().toStdString();
        }
    }
    EXPECT_TRUE(prompter_.boxes.empty()) << prompter_.Texts(u"error"_s).join(u'\n').toStdString();
}

TEST_F(TaskEditorTest, ValuesTheListsDoNotOfferShowTheFirstItem) {
    TaskRecord task;
    task.idMake = kDucati;  // not offered for cars
    // An Audi model; once the make falls back to the first car make, it matches no item and the
    // model shows "Any".
    task.idModel = kAudiA4;
    // 1990 is neither in the 1991 and later run nor among the older marks.
    task.registrationFrom = QStringLiteral("1990");
    task.registrationTo = QStringLiteral("2013");
    // A fuel value with no item in the fuel list.
    task.fuel = 7;
    // A country absent from the list, with a zip code that is then not shown either.
    task.country = QStringLiteral("Atlantis");
    task.zip = QStringLiteral("99999");
    const int id = SaveTask(data_->Database(), task);

    const auto editor = Editor();
    editor->LoadTask(id);
    EXPECT_EQ(List(*editor, "cbMake")->currentData().toInt(), kAbarth);
    EXPECT_EQ(List(*editor, "cbModel")->currentText(), QStringLiteral("Any"));
    // An unmatched value shows the first item, which for the "from" list is the current year.
    EXPECT_EQ(List(*editor, "cbDateFrom")->currentText(), ThisYear());
    EXPECT_EQ(List(*editor, "cbDateTo")->currentText(), QStringLiteral("2013"));
    EXPECT_EQ(List(*editor, "cbFuel")->currentText(), QStringLiteral("Any"));
    EXPECT_EQ(List(*editor, "cbCountry")->currentText(), QStringLiteral("Any"));
    EXPECT_TRUE(Text(*editor, "edZIP")->text().isEmpty());

    // OK stores what is shown, so the unmatched values are replaced in the table, not kept.
    PressOK(*editor);
    const RowSet rows = Schedule();
    ASSERT_EQ(rows.RowCount(), 1);
    EXPECT_EQ(rows.Value(0, u"ID_MAKE").toInt(), kAbarth);
    EXPECT_TRUE(rows.Value(0, u"ID_MODEL").isNull());
    EXPECT_EQ(rows.Value(0, u"REGISTRATION_FROM").toString(), ThisYear());
    EXPECT_EQ(rows.Value(0, u"REGISTRATION_TO").toString(), QStringLiteral("2013"));
    EXPECT_TRUE(rows.Value(0, u"FUEL").isNull());
    EXPECT_TRUE(rows.Value(0, u"COUNTRY").isNull());
}

TEST_F(TaskEditorTest, TaskWithoutARow) {
    // Id 0 (an empty task list): a new task, inactive; OK inserts it.
    {
        const auto editor = Editor();
        // With no row to load, the editor stays a new task but with the activation box cleared,
        // unlike a new editor that is not loaded.
        editor->LoadTask(0);
        EXPECT_FALSE(Find<QCheckBox>(*editor, "cbxActivate")->isChecked());
        EXPECT_EQ(List(*editor, "cbMake")->currentData().toInt(), kAbarth);
        EXPECT_EQ(Number(*editor, "seRadius")->value(), 100);
        PressOK(*editor);
        EXPECT_EQ(editor->result(), QDialog::Accepted);
        const RowSet rows = Schedule();
        ASSERT_EQ(rows.RowCount(), 1);
        EXPECT_EQ(rows.Value(0, u"TASK_ACTIVE").toInt(), 0);
        EXPECT_EQ(editor->TaskId(), rows.Value(0, u"ID_SCHEDULE").toInt());
    }
    // A task deleted meanwhile: OK updates no row and stores nothing.
    {
        TaskRecord task;
        task.idMake = kAudi;
        const int id = SaveTask(data_->Database(), task);
        const auto editor = Editor();
        // The row is deleted before LoadTask, so the load finds nothing.
        ASSERT_TRUE(data_->DeleteTask(id));
        editor->LoadTask(id);
        EXPECT_FALSE(Find<QCheckBox>(*editor, "cbxActivate")->isChecked());
        PressOK(*editor);
        EXPECT_EQ(editor->result(), QDialog::Accepted);
        // The one row left is the task from the first block; the deleted task was not inserted
        // again.
        EXPECT_EQ(Schedule().RowCount(), 1);
    }
    EXPECT_TRUE(prompter_.boxes.empty()) << prompter_.Texts(u"error"_s).join(u'\n').toStdString();
}

TEST_F(TaskEditorTest, StoresWhatItShowsWithoutChecking) {
    const auto editor = Editor();
    Choose(*editor, "cbKind", QStringLiteral("Trucks"));  // and an empty free-text model
    // Both ranges are set with "from" above "to", and the year range backwards as well.
    Number(*editor, "seCapacityFrom")->setValue(5000);
    Number(*editor, "seCapacityTo")->setValue(1000);
    Number(*editor, "sePriceFrom")->setValue(20000);
    Number(*editor, "sePriceTo")->setValue(1);
    Choose(*editor, "cbDateFrom", QStringLiteral("2013"));
    Choose(*editor, "cbDateTo", QStringLiteral("1960"));
    Choose(*editor, "cbCountry", QStringLiteral("Poland"));
    QTest::keyClicks(Text(*editor, "edZIP"), QStringLiteral("00-001"));
    // A radius of 0 with a zip code is stored as it is.
    Number(*editor, "seRadius")->setValue(0);
    PressOK(*editor);

    EXPECT_TRUE(prompter_.boxes.empty()) << prompter_.Texts(u"error"_s).join(u'\n').toStdString();
    EXPECT_EQ(editor->result(), QDialog::Accepted);
    const RowSet rows = Schedule();
    ASSERT_EQ(rows.RowCount(), 1);
    EXPECT_EQ(rows.Value(0, u"ENGINE_FROM").toInt(), 5000);
    EXPECT_EQ(rows.Value(0, u"ENGINE_TO").toInt(), 1000);
    EXPECT_EQ(rows.Value(0, u"PRICE_FROM").toInt(), 20000);
    EXPECT_EQ(rows.Value(0, u"PRICE_TO").toInt(), 1);
    EXPECT_EQ(rows.Value(0, u"REGISTRATION_FROM").toString(), QStringLiteral("2013"));
    EXPECT_EQ(rows.Value(0, u"REGISTRATION_TO").toString(), QStringLiteral("1960"));
    // A truck's empty free-text model is stored as empty text, not as null.
    EXPECT_EQ(rows.Value(0, u"MODEL").toString(), QString());
    EXPECT_FALSE(rows.Value(0, u"MODEL").isNull());
    EXPECT_EQ(rows.Value(0, u"COUNTRY").toString(), QStringLiteral("Poland"));
    EXPECT_EQ(rows.Value(0, u"ZIP").toString(), QStringLiteral("00-001"));
    EXPECT_EQ(rows.Value(0, u"RADIUS").toInt(), 0);
}

TEST_F(TaskEditorTest, CancelEscAndCloseStoreNothing) {
    TaskRecord task;
    task.idMake = kAudi;
    task.priceTo = 5000;
    const int id = SaveTask(data_->Database(), task);
    // The stored row before any editor opens, compared column by column after each way of leaving.
    const RowSet stored = Schedule();

    const struct {
        const char* name;
        void (*leave)(TaskEditor&);
    } ways[] = {
        {"Cancel", [](TaskEditor& e) { Find<QPushButton>(e, "btnCancel")->click(); }},
        {"Esc", [](TaskEditor& e) { QTest::keyClick(&e, Qt::Key_Escape); }},
        {"close button", [](TaskEditor& e) { e.close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // Each way of leaving is tried on a loaded task and on a new one; 0 stands for not
        // loading.
        for (const int loaded : {id, 0}) {
            const auto editor = Editor();
            if (loaded != 0) {
                editor->LoadTask(loaded);
            }
            // The edits come before leaving, so a way of leaving that saved would change the row
            // or add another.
            Choose(*editor, "cbKind", QStringLiteral("Motorcycles"));
            Number(*editor, "sePriceTo")->setValue(9000);
            Find<QCheckBox>(*editor, "cbxActivate")->setChecked(false);
            way.leave(*editor);
            EXPECT_FALSE(editor->isVisible());
            EXPECT_EQ(editor->result(), QDialog::Rejected);
        }
        // Still one row, equal to the snapshot: neither the loaded nor the new editor wrote
        // anything.
        const RowSet rows = Schedule();
        ASSERT_EQ(rows.RowCount(), 1);
        for (const char16_t* column : kColumns) {
            EXPECT_EQ(rows.Value(0, QStringView(column)), stored.Value(0, QStringView(column)))
                << QStringView(column).toString().toStdString();
        }
    }
}

TEST_F(TaskEditorTest, FailedSaveShowsTheDatabaseMessageAndStaysOpen) {
    // A trigger that raises this exception makes every insert and update of SCHEDULE fail with a
    // text the test can look for.
    Run(QStringLiteral("CREATE EXCEPTION E_TEST_REFUSED 'The test refuses every task'"));
    Run(
        QStringLiteral("CREATE TRIGGER T_TEST_REFUSE FOR SCHEDULE BEFORE INSERT OR UPDATE "
                       "AS BEGIN EXCEPTION E_TEST_REFUSED; END"));
    const auto editor = Editor();
    PressOK(*editor);
    ASSERT_EQ(prompter_.boxes.size(), 1u);
    EXPECT_EQ(prompter_.boxes[0].kind, u"error"_s);
    // A database error uses the application's display name as caption, unlike the editor's own
    // check, which uses its window title.
    EXPECT_EQ(prompter_.boxes[0].caption, QGuiApplication::applicationDisplayName());
    EXPECT_TRUE(prompter_.boxes[0].text.contains(QLatin1String("The test refuses every task")))
        << prompter_.boxes[0].text.toStdString();
    // A failed save leaves the dialog open and not accepted, so the user can try again; no id is
    // taken from the refused insert.
    EXPECT_TRUE(editor->isVisible());
    EXPECT_NE(editor->result(), QDialog::Accepted);
    EXPECT_EQ(editor->TaskId(), 0);

    // With the table gone as well, the message is still the database's own.
    Run(QStringLiteral("DROP TRIGGER T_TEST_REFUSE"));
    Run(QStringLiteral("DROP TABLE SCHEDULE"));
    // The second failure must reach the prompter as well, with a message that names the missing
    // table.
    PressOK(*editor);
    const QStringList errors = prompter_.Texts(u"error"_s);
    // Boxes accumulate, so the second failure's text is at index 1.
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[1].contains(QLatin1String("SCHEDULE"))) << errors[1].toStdString();
    EXPECT_NE(editor->result(), QDialog::Accepted);
}

TEST_F(TaskEditorTest, KindWithoutAMakeIsRefused) {
    // With no make flagged for trucks, the truck make list comes up empty, so the editor reads the
    // MAKE table of the database rather than the built-in reference list.
    Run(QStringLiteral("UPDATE MAKE SET TRUCKS = 0"));
    const auto editor = Editor();
    Choose(*editor, "cbKind", QStringLiteral("Trucks"));
    EXPECT_EQ(List(*editor, "cbMake")->count(), 0);
    // The editor refuses this save itself: the caption is its own title and no row reaches the
    // table.
    PressOK(*editor);
    ASSERT_EQ(prompter_.boxes.size(), 1u);
    EXPECT_EQ(prompter_.boxes[0].kind, u"error"_s);
    EXPECT_EQ(prompter_.boxes[0].caption, u"Search task"_s);
    EXPECT_TRUE(prompter_.boxes[0].text.contains(QLatin1String("make")))
        << prompter_.boxes[0].text.toStdString();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(Schedule().RowCount(), 0);

    // Cars still have their makes, so the same dialog can now save.
    Choose(*editor, "cbKind", QStringLiteral("Cars"));
    PressOK(*editor);
    EXPECT_EQ(editor->result(), QDialog::Accepted);
    EXPECT_EQ(Schedule().RowCount(), 1);
}

// Marks every text it translates, so a test sees which texts went through it.
class MarkingTranslator : public QTranslator {
  public:
    bool isEmpty() const override { return false; }
    // Every source text comes back in brackets, so "Diesel" becomes "[Diesel]", whatever the
    // context or plural count.
    QString translate(const char*, const char* source, const char*, int) const override {
        return QLatin1Char('[') + QString::fromUtf8(source) + QLatin1Char(']');
    }
};

TEST_F(TaskEditorTest, LanguageChangeRetranslatesAndKeepsSelections) {
    const auto editor = Editor();
    // Selections are set on both tabs, including a make at index 2 and the second tab, so a
    // retranslation that rebuilt the lists and reset them would show.
    Choose(*editor, "cbKind", QStringLiteral("Motorcycles"));
    List(*editor, "cbMake")->setCurrentIndex(2);
    const QString make = List(*editor, "cbMake")->currentText();
    Choose(*editor, "cbFuel", QStringLiteral("Diesel"));
    Choose(*editor, "cbCountry", QStringLiteral("Germany"));
    Choose(*editor, "cbDoorCount", QStringLiteral("4/5"));
    Choose(*editor, "cbDateFrom", QStringLiteral("1980"));
    Find<QTabWidget>(*editor, "pcParameters")->setCurrentIndex(1);

    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // installTranslator posts a LanguageChange event, and sending posted events now delivers it
    // before the checks run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    // The guard removes the translator and delivers the change back even when an ASSERT returns
    // early, so later tests see unmarked texts.
    const auto restore = qScopeGuard([&translator] {
        QCoreApplication::removeTranslator(&translator);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    });

    EXPECT_EQ(editor->windowTitle(), QStringLiteral("[Search task]"));
    EXPECT_EQ(Find<QTabWidget>(*editor, "pcParameters")->tabText(0),
              QStringLiteral("[Basic parameters]"));
    EXPECT_EQ(Find<QPushButton>(*editor, "btnOK")->text(), QStringLiteral("[OK]"));
    EXPECT_EQ(Find<QCheckBox>(*editor, "cbxActivate")->text(),
              QStringLiteral("[Activate this search task]"));
    // Suffixes are translated as well, including their leading blank.
    EXPECT_EQ(Number(*editor, "seCapacityFrom")->suffix(), QStringLiteral("[ cm3]"));
    EXPECT_EQ(List(*editor, "cbKind")->currentText(), QStringLiteral("[Motorcycles]"));
    EXPECT_EQ(List(*editor, "cbFuel")->currentText(), QStringLiteral("[Diesel]"));
    EXPECT_EQ(List(*editor, "cbFuel")->itemText(0), QStringLiteral("[Any]"));
    // Country names, door counts, makes and years stand as they are.
    EXPECT_EQ(List(*editor, "cbCountry")->itemText(0), QStringLiteral("[Any]"));
    // The items that stand as they are must still be selected after the lists are refilled with a
    // marked "Any".
    EXPECT_EQ(List(*editor, "cbCountry")->currentText(), QStringLiteral("Germany"));
    EXPECT_EQ(List(*editor, "cbDoorCount")->itemText(0), QStringLiteral("[Any]"));
    EXPECT_EQ(List(*editor, "cbDoorCount")->currentText(), QStringLiteral("4/5"));
    EXPECT_EQ(List(*editor, "cbMake")->currentText(), make);
    EXPECT_EQ(List(*editor, "cbDateFrom")->currentText(), QStringLiteral("1980"));
    EXPECT_EQ(Find<QTabWidget>(*editor, "pcParameters")->currentIndex(), 1);
    // The enabling follows the kept country.
    EXPECT_TRUE(Text(*editor, "edZIP")->isEnabled());

    // The stored codes match the selections although every label is marked: Diesel stores 2, as in
    // the loaded car case, and 4/5 doors stores 2.
    PressOK(*editor);
    const RowSet rows = Schedule();
    ASSERT_EQ(rows.RowCount(), 1);
    EXPECT_EQ(rows.Value(0, u"VEHICLE_KIND").toInt(), 1);
    EXPECT_EQ(rows.Value(0, u"FUEL").toInt(), 2);
    EXPECT_EQ(rows.Value(0, u"COUNTRY").toString(), QStringLiteral("Germany"));
    EXPECT_EQ(rows.Value(0, u"DOORS").toInt(), 2);
}

}  // namespace
}  // namespace marvolt
