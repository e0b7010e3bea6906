// `marvolt task export`, `task import` and `results export` on real databases, in-process and as
// the built binary: the tasks go to another database and back without loss, an import that
// holds any fault adds nothing, and the found vehicles come out as a spreadsheet reads them.
#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "core/car_info.h"
#include "core/listing_address.h"
#include "data/data_module.h"
#include "data/results_export.h"
#include "data/settings_keys.h"
#include "data/task_store.h"
#include "language/translation.h"
#include "support/temp_database.h"

namespace marvolt {
namespace {

// What one command run gave back; standard error is kept as text because the tests search it with
// QString::contains for messages that hold non-ASCII names.
struct Outcome {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// The same command is run either in this process, through cli::RunCommand with gtest capturing its
// output, or as the built binary; the tests mix the two, so both are held to the same output.
enum class Road { InProcess, Binary };

// Reference makes and models of every new database.
constexpr int kAudi = 1028;     // cars only
constexpr int kAudiA4 = 20058;  // a car model of Audi
// A car model of a make other than kAudi, used for the case of a model under the wrong make.
constexpr int kAbarth500 = 20004;
constexpr int kBmw = 1042;     // cars and motorcycles
constexpr int kDucati = 1098;  // motorcycles only
constexpr int kIveco = 1161;   // trucks only
constexpr int kSkoda = 1434;   // "Škoda", cars

// The site the links of an export point to, from a marvolt.ini of the test's own.
const QString kSiteBaseUrl = QStringLiteral("https://cars.example.org:8443/ignored/path");

// Every test gets a temporary folder with a marvolt.ini of its own, naming the site that the links
// of an export point to.
class ExportCommandsTest : public ::testing::Test {
  protected:
    ExportCommandsTest() {
        const QString ini = folder_.filePath(QStringLiteral("marvolt.ini"));
        QFile file(ini);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The path after the host is part of the URL given here, and the expected links are built
        // by ListingAddress from the same URL.
        file.write("[site]\nBaseUrl=" + kSiteBaseUrl.toUtf8() + "\n");
        file.close();
        // Set in this process's own environment, so cli::RunCommand sees it directly and the
        // binary inherits it through systemEnvironment, which reads the environment when Run calls
        // it.
        qputenv("MARVOLT_CONFIG", QFile::encodeName(ini));
    }
    // Removed again so the variable does not reach a later test after its temporary folder is
    // gone.
    ~ExportCommandsTest() override { qunsetenv("MARVOLT_CONFIG"); }

    // In-process runs ignore input: only the binary can be fed standard input, so imports from -
    // go through Road::Binary.
    static Outcome Run(Road road, const QStringList& arguments, const QByteArray& input = {}) {
        if (road == Road::InProcess) {
            ::testing::internal::CaptureStdout();
            ::testing::internal::CaptureStderr();
            // The command runs between the start of capture and its end, so everything it prints
            // lands in out and err instead of the test log.
            const int exitCode = cli::RunCommand(arguments);
            const std::string out = ::testing::internal::GetCapturedStdout();
            const std::string err = ::testing::internal::GetCapturedStderr();
            // The captured standard error bytes are read as UTF-8.
            return {exitCode, QByteArray::fromStdString(out), QString::fromStdString(err)};
        }
        QProcess process;
        // The child gets this process's environment, MARVOLT_CONFIG included.
        process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        process.start(QStringLiteral(MARVOLT_BINARY), arguments);
        EXPECT_TRUE(process.waitForStarted());
        process.write(input);
        process.closeWriteChannel();
        // Up to a minute per run; a timeout is recorded as a failure, and whatever the child
        // printed is still returned.
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitCode(), process.readAllStandardOutput(),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // Writes bytes under a name in the temporary folder, replacing any earlier file of that name,
    // and returns the path; the QFile closes when it goes out of scope, before the caller uses the
    // path.
    QString WriteFile(const QString& name, const QByteArray& bytes) {
        const QString path = folder_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // A file that cannot be opened is a failure naming its path and reads as empty bytes.
    static QByteArray ReadFile(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    }

    // Removed together with all its files when the test ends.
    QTemporaryDir folder_;
};

// ---- Tasks ----

QJsonValue Text(const char* utf8) {
    // Makes a JSON string from UTF-8 bytes, for the field tables below.
    return QString::fromUtf8(utf8);
}

// Gives count copies of a UTF-8 text; the limits tested with it count characters, so two-byte
// characters show that a limit is not one of bytes.
QString Repeated(const char* utf8, int count) {
    return QString::fromUtf8(utf8).repeated(count);
}

// A task with only its make set and every other field at TaskRecord's defaults, used wherever any
// valid task will do.
TaskRecord AudiTask() {
    TaskRecord task;
    task.idMake = kAudi;
    return task;
}

// Tasks at the edges of every column the editor fills.
std::vector<TaskRecord> EdgeTasks() {
    // The editor's year list ends at the current year, so that upper end is taken at run time.
    const QString thisYear = QString::number(QDate::currentDate().year());
    std::vector<TaskRecord> tasks;
    // Six tasks follow, each filled through the reference that emplace_back returns before the
    // next one is added.
    tasks.reserve(6);

    // "Any" everywhere it can be, the widest year span, every range at its widest, a zip of 20
    // two-byte characters and the largest radius.
    TaskRecord& widest = tasks.emplace_back();
    widest.idMake = kAudi;
    widest.idModel = kAudiA4;
    widest.registrationFrom = QStringLiteral("1900");
    widest.registrationTo = thisYear;
    widest.mileageTo = 500000;
    widest.engineTo = 10000;
    widest.powerTo = 10000;
    widest.priceTo = 99999999;
    widest.damaged = 2;
    widest.country = QStringLiteral("Austria");
    widest.zip = Repeated("\xC3\x9C", 20);
    widest.radius = 1000;

    // Every code at its highest, a lower bound above its upper bound (the editor stores it),
    // no country with an empty zip and radius 0, inactive, a make with a non-Latin name.
    TaskRecord& highest = tasks.emplace_back();
    highest.idMake = kSkoda;
    // The task is stored inactive, and the round trip must keep it so.
    highest.active = false;
    highest.registrationFrom = QStringLiteral("1991");
    highest.registrationTo = QStringLiteral("1900");
    highest.priceFrom = 99999999;
    highest.mileageFrom = 500000;
    highest.engineFrom = 10000;
    highest.powerFrom = 10000;
    highest.fuel = 3;
    highest.transmission = 3;
    highest.sellerType = 2;
    highest.climatisation = 3;
    highest.doors = 3;
    highest.damaged = 1;
    // An empty text, which the round trip must bring back as empty.
    highest.zip = QStringLiteral("");
    highest.radius = 0;

    // Code 0 stored instead of null, and an empty model text on a car: both what "Any" is.
    TaskRecord& zeros = tasks.emplace_back();
    zeros.idMake = kAudi;
    zeros.model = QStringLiteral("");
    zeros.fuel = 0;
    zeros.transmission = 0;
    zeros.sellerType = 0;
    zeros.climatisation = 0;
    zeros.doors = 0;
    zeros.registrationFrom = thisYear;
    zeros.registrationTo = thisYear;

    // A motorcycle's model text of 100 characters, some of them Cyrillic, quotes and "&".
    TaskRecord& motorcycle = tasks.emplace_back();
    motorcycle.vehicleKind = 1;
    motorcycle.idMake = kDucati;
    // Padded with 'x' to exactly 100 characters, the most MODEL takes; a text of 101 characters is
    // refused by the import test below.
    motorcycle.model =
        QString(QStringLiteral("Monster \"821\" & ") +
                QString::fromUtf8("\xD0\x9F\xD0\xB0\xD0\xBD\xD0\xB8\xD0\xB3\xD0\xB0\xD0\xBB"
                                  "\xD0\xB5"))
            .leftJustified(100, QLatin1Char('x'));
    motorcycle.country = QStringLiteral("Poland");
    // An '&' in the zip too, which must come back unchanged.
    motorcycle.zip = QStringLiteral("00-950 & 1");
    motorcycle.radius = 1;

    // A truck without a model text at all, and a motorcycle of a make that also makes cars.
    TaskRecord& truck = tasks.emplace_back();
    truck.vehicleKind = 2;
    truck.idMake = kIveco;
    // No model text is set at all, unlike the empty model text of the zeros task.
    truck.country = QStringLiteral("Germany");
    TaskRecord& bmw = tasks.emplace_back();
    bmw.vehicleKind = 1;
    bmw.idMake = kBmw;
    bmw.model = QStringLiteral("R 1250 GS");
    return tasks;
}

// Every SCHEDULE row, all columns but the id, as the database holds them.
std::vector<QVariantList> StoredTasks(const QString& databasePath) {
    // The DataModule is local, so its connection closes before the function returns.
    DataModule data(databasePath);
    QSqlQuery query(data.Database());
    EXPECT_TRUE(query.exec(QStringLiteral("SELECT * FROM SCHEDULE ORDER BY ID_SCHEDULE")));
    std::vector<QVariantList> rows;
    while (query.next()) {
        QVariantList row;
        const QSqlRecord record = query.record();
        for (int column = 0; column < record.count(); ++column) {
            if (record.fieldName(column) != QLatin1String("ID_SCHEDULE")) {
                row.append(record.value(column));
            }
        }
        rows.push_back(row);
    }
    return rows;
}

// Relies on the export writing one JSON field per line: every line holding the ID_SCHEDULE key is
// dropped and the rest are joined back, so two exports that differ only in ids become equal.
QByteArray WithoutIds(const QByteArray& file) {
    QList<QByteArray> lines = file.split('\n');
    lines.removeIf([](const QByteArray& line) { return line.contains("\"ID_SCHEDULE\""); });
    return lines.join('\n');
}

// Six edge tasks go out of one database through the binary, into an empty one through standard
// input, and out again in-process into a file; the two exports may differ only in ids, and both
// databases must hold the same values column by column.
TEST_F(ExportCommandsTest, TasksGoToAnEmptyDatabaseAndBackWithoutLoss) {
    test::TempDatabase from;
    {
        DataModule data(from.Path());
        // One task gone before, so the ids of the two databases differ.
        data.DeleteTask(SaveTask(data.Database(), AudiTask()));
        for (const TaskRecord& task : EdgeTasks()) {
            SaveTask(data.Database(), task);
        }
    }
    // The export goes to standard output, whose bytes are fed to the import next.
    const Outcome exported = Run(Road::Binary, {QStringLiteral("task"), QStringLiteral("export"),
                                                QStringLiteral("--database"), from.Path()});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();

    // Through standard input into the binary, then out again in-process into a file.
    test::TempDatabase to;
    // Road::Binary, because only the binary can read the exported bytes from standard input.
    const Outcome imported = Run(Road::Binary,
                                 {QStringLiteral("task"), QStringLiteral("import"),
                                  QStringLiteral("-"), QStringLiteral("--database"), to.Path()},
                                 exported.out);
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    // The message lists the ids the target gave, 1 to 6 in the order of the file.
    EXPECT_EQ(imported.out, "Imported 6 tasks: 1, 2, 3, 4, 5, 6\n");
    const QString again = folder_.filePath(QStringLiteral("again.json"));
    const Outcome reexported =
        Run(Road::InProcess,
            {QStringLiteral("task"), QStringLiteral("export"), QStringLiteral("--output"), again,
             QStringLiteral("--database"), to.Path()});
    ASSERT_EQ(reexported.exitCode, 0) << reexported.err.toStdString();
    // With --output the export writes to the file and nothing to standard output.
    EXPECT_TRUE(reexported.out.isEmpty());

    const QByteArray second = ReadFile(again);
    // Shows that the ids really differ, so the comparison without them is not empty of meaning.
    EXPECT_NE(second, exported.out) << "the ids differ";
    EXPECT_EQ(WithoutIds(second), WithoutIds(exported.out));
    // What the database holds, column by column, nulls included.
    EXPECT_EQ(StoredTasks(to.Path()), StoredTasks(from.Path()));

    // Checks the file's header and one entry of the tasks array, which keeps the order in which
    // the tasks were saved.
    const QJsonObject file = QJsonDocument::fromJson(exported.out).object();
    EXPECT_EQ(file.value(QLatin1String("format")).toString(), QStringLiteral("marvolt-tasks"));
    EXPECT_EQ(file.value(QLatin1String("version")).toInt(), 1);
    // Entry 1 is the second edge task: its make name is exported in UTF-8, its unset country as
    // null, and its year, given as text in the TaskRecord, as a JSON number.
    const QJsonObject skoda = file.value(QLatin1String("tasks")).toArray().at(1).toObject();
    EXPECT_EQ(skoda.value(QLatin1String("MAKE_NAME")).toString(),
              QString::fromUtf8("\xC5\xA0koda"));
    EXPECT_TRUE(skoda.value(QLatin1String("COUNTRY")).isNull());
    EXPECT_EQ(skoda.value(QLatin1String("REGISTRATION_FROM")).toInt(), 1991);
}

// A valid entry: an Audi A4 task as the export writes it.
QJsonObject AudiA4() {
    QJsonObject task;
    const std::pair<const char*, QJsonValue> fields[] = {
        {"ID_SCHEDULE", 7},
        {"VEHICLE_KIND", 0},
        {"ID_MAKE", kAudi},
        {"MAKE_NAME", Text("Audi")},
        {"ID_MODEL", kAudiA4},
        {"MODEL_NAME", Text("A4")},
        {"MODEL", QJsonValue()},
        {"TASK_ACTIVE", 1},
        {"REGISTRATION_FROM", 2000},
        {"REGISTRATION_TO", 2010},
        {"MILEAGE_FROM", 0},
        {"MILEAGE_TO", 150000},
        {"ENGINE_FROM", 0},
        {"ENGINE_TO", 0},
        {"POWER_FROM", 0},
        {"POWER_TO", 0},
        {"PRICE_FROM", 0},
        {"PRICE_TO", 20000},
        {"FUEL", 2},
        {"TRANSMISSION", QJsonValue()},
        {"SELLER_TYPE", QJsonValue()},
        {"DAMAGED", 0},
        {"CLIMATISATION", QJsonValue()},
        {"DOORS", QJsonValue()},
        {"COUNTRY", Text("Germany")},
        {"ZIP", Text("10115")},
        {"RADIUS", 50},
    };
    for (const auto& [name, value] : fields) {
        task.insert(QLatin1String(name), value);
    }
    return task;
}

// Wraps entries in the file header that the import expects, format marvolt-tasks and version 1.
QByteArray TaskFile(const QJsonArray& tasks) {
    return QJsonDocument(QJsonObject{{QStringLiteral("format"), Text("marvolt-tasks")},
                                     {QStringLiteral("version"), 1},
                                     {QStringLiteral("tasks"), tasks}})
        .toJson();
}

using Change = std::function<void(QJsonObject&)>;

// The elements of an initializer_list live only until the end of the full expression that builds
// it, so they are copied into a vector that the returned lambda owns; applying the change inserts
// each field, replacing one of the same name.
Change Set(std::initializer_list<std::pair<const char*, QJsonValue>> fields) {
    std::vector<std::pair<const char*, QJsonValue>> copied(fields);
    return [copied](QJsonObject& task) {
        for (const auto& [name, value] : copied) {
            task.insert(QLatin1String(name), value);
        }
    };
}

// The errors of JSON Schema's validator (Python's jsonschema) for a file, one line each.
QString SchemaErrors(const QByteArray& file) {
    QProcess python;
    // With -c, sys.argv[1] is the first argument after the script, here the schema's path.
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import json, sys, jsonschema\n"
                                 "schema = json.load(open(sys.argv[1], encoding='utf-8'))\n"
                                 "jsonschema.Draft202012Validator.check_schema(schema)\n"
                                 "document = json.load(sys.stdin)\n"
                                 "for error in jsonschema.Draft202012Validator(schema)"
                                 ".iter_errors(document):\n"
                                 "    print(error.message)\n"),
                  QStringLiteral(MARVOLT_TASK_SCHEMA)});
    EXPECT_TRUE(python.waitForStarted());
    python.write(file);
    python.closeWriteChannel();
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QString::fromUtf8(python.readAllStandardOutput());
}

// The schema must accept what the export really writes, checked on the edge tasks, and must refuse
// each kind of fault the import refuses; a fault counts as refused when an error message names the
// field or value given beside it.
TEST_F(ExportCommandsTest, TheSchemaInDocsDescribesWhatTheExportWrites) {
    test::TempDatabase database;
    {
        DataModule data(database.Path());
        for (const TaskRecord& task : EdgeTasks()) {
            SaveTask(data.Database(), task);
        }
    }
    // The edge tasks are the widest values the editor allows, and their export must validate with
    // no error at all.
    const Outcome exported = Run(Road::InProcess, {QStringLiteral("task"), QStringLiteral("export"),
                                                   QStringLiteral("--database"), database.Path()});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    EXPECT_EQ(SchemaErrors(exported.out), QString());

    // The schema is no blank cheque: it refuses what the import refuses for its form.
    const std::pair<Change, const char*> faults[] = {
        {Set({{"COLOUR", Text("red")}}), "COLOUR"},
        {[](QJsonObject& task) { task.remove(QLatin1String("ZIP")); }, "ZIP"},
        {Set({{"FUEL", 4}}), "4"},
        {Set({{"REGISTRATION_FROM", 1985}}), "1985"},
        {Set({{"COUNTRY", Text("Deutschland")}}), "Deutschland"},
        {Set({{"MODEL", Text("A4")}}), "A4"},
    };
    // Each fault is applied to a fresh copy of the valid entry, so only that one fault is present.
    for (const auto& [change, named] : faults) {
        QJsonObject task = AudiA4();
        change(task);
        const QString errors = SchemaErrors(TaskFile(QJsonArray{task}));
        EXPECT_TRUE(errors.contains(QLatin1String(named))) << named << ": " << errors.toStdString();
    }
}

// An entry without ID_SCHEDULE is accepted and saved under a new id, 1 in the empty database. It
// is a truck with a model text and no model ids, a null country and an empty zip.
TEST_F(ExportCommandsTest, AnEntryWithoutItsIdIsAddedAsANewTask) {
    test::TempDatabase database;
    QJsonObject task{
        {QStringLiteral("VEHICLE_KIND"), 2},
        {QStringLiteral("ID_MAKE"), kIveco},
        {QStringLiteral("MAKE_NAME"), Text("Iveco")},
        {QStringLiteral("ID_MODEL"), QJsonValue()},
        {QStringLiteral("MODEL_NAME"), QJsonValue()},
        {QStringLiteral("MODEL"), Text("Daily")},
        {QStringLiteral("TASK_ACTIVE"), 1},
        {QStringLiteral("REGISTRATION_FROM"), 2005},
        {QStringLiteral("REGISTRATION_TO"), 2010},
        {QStringLiteral("MILEAGE_FROM"), 0},
        {QStringLiteral("MILEAGE_TO"), 0},
        {QStringLiteral("ENGINE_FROM"), 0},
        {QStringLiteral("ENGINE_TO"), 0},
        {QStringLiteral("POWER_FROM"), 0},
        {QStringLiteral("POWER_TO"), 0},
        {QStringLiteral("PRICE_FROM"), 0},
        {QStringLiteral("PRICE_TO"), 15000},
        {QStringLiteral("FUEL"), 2},
        {QStringLiteral("TRANSMISSION"), QJsonValue()},
        {QStringLiteral("SELLER_TYPE"), QJsonValue()},
        {QStringLiteral("DAMAGED"), 0},
        {QStringLiteral("CLIMATISATION"), QJsonValue()},
        {QStringLiteral("DOORS"), QJsonValue()},
        {QStringLiteral("COUNTRY"), QJsonValue()},
        {QStringLiteral("ZIP"), Text("")},
        {QStringLiteral("RADIUS"), 100},
    };
    const QString path =
        WriteFile(QStringLiteral("one.json"),
                  QJsonDocument(QJsonObject{{QStringLiteral("format"), Text("marvolt-tasks")},
                                            {QStringLiteral("version"), 1},
                                            {QStringLiteral("tasks"), QJsonArray{task}}})
                      .toJson());
    const Outcome run = Run(Road::InProcess, {QStringLiteral("task"), QStringLiteral("import"),
                                              path, QStringLiteral("--database"), database.Path()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    DataModule data(database.Path());
    // ReadTask gives an empty optional when no task has that id.
    const std::optional<StoredTask> stored = ReadTask(data.Database(), 1);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->values.model, "Daily");
    EXPECT_EQ(stored->values.fuel, 2);
    EXPECT_EQ(stored->values.priceTo, 15000);
    EXPECT_EQ(stored->values.registrationFrom, 2005);
}

// Each fault goes into the second entry of a file whose first entry is valid; the import must exit
// 2, print nothing to standard output, say nothing was imported, name only tasks[1] with its make
// and include the case's reason text.
TEST_F(ExportCommandsTest, ImportRefusesEveryFaultAndAddsNothing) {
    const QString tooLongZip = Repeated("\xC3\x9C", 21);
    // The variable holds the year after the current one, the first year past the end of the list.
    const QString thisYear = QString::number(QDate::currentDate().year() + 1);
    const struct {
        Change change;
        const char* reason;  // what the message must say after the entry's name
    } cases[] = {
        // Fields by name: none unknown, none missing (but the id).
        {Set({{"COLOUR", Text("red")}}), "unknown field \"COLOUR\""},
        {Set({{"fuel", 2}}), "unknown field \"fuel\""},
        {[](QJsonObject& task) { task.remove(QLatin1String("FUEL")); }, "missing field \"FUEL\""},
        // The editor's lists.
        {Set({{"VEHICLE_KIND", 3}}), "VEHICLE_KIND must be a whole number from 0 to 2, not 3"},
        {Set({{"FUEL", 4}}), "FUEL must be null (any) or a whole number from 0 to 3, not 4"},
        {Set({{"FUEL", Text("2")}}),
         "FUEL must be null (any) or a whole number from 0 to 3, not \"2\""},
        {Set({{"FUEL", 1.5}}), "FUEL must be null (any) or a whole number from 0 to 3, not 1.5"},
        {Set({{"TRANSMISSION", 4}}),
         "TRANSMISSION must be null (any) or a whole number from 0 to 3"},
        {Set({{"SELLER_TYPE", 3}}), "SELLER_TYPE must be null (any) or a whole number from 0 to 2"},
        {Set({{"CLIMATISATION", -1}}), "CLIMATISATION must be null (any) or a whole number"},
        {Set({{"DOORS", 4}}), "DOORS must be null (any) or a whole number from 0 to 3"},
        {Set({{"DAMAGED", QJsonValue()}}), "DAMAGED must be a whole number from 0 to 2, not null"},
        {Set({{"DAMAGED", 3}}), "DAMAGED must be a whole number from 0 to 2, not 3"},
        {Set({{"TASK_ACTIVE", true}}), "TASK_ACTIVE must be a whole number from 0 to 1, not true"},
        {Set({{"TASK_ACTIVE", 2}}), "TASK_ACTIVE must be a whole number from 0 to 1, not 2"},
        // The editor's bounds.
        {Set({{"MILEAGE_TO", 500001}}), "MILEAGE_TO must be a whole number from 0 to 500000"},
        {Set({{"ENGINE_FROM", -1}}), "ENGINE_FROM must be a whole number from 0 to 10000"},
        {Set({{"POWER_TO", 10001}}), "POWER_TO must be a whole number from 0 to 10000"},
        {Set({{"PRICE_TO", 100000000}}), "PRICE_TO must be a whole number from 0 to 99999999"},
        {Set({{"PRICE_FROM", QJsonValue()}}), "PRICE_FROM must be a whole number"},
        {Set({{"RADIUS", 1001}}), "RADIUS must be a whole number from 0 to 1000"},
        // The year list, which has gaps below 1991 and ends at this year.
        {Set({{"REGISTRATION_FROM", 1985}}),
         "REGISTRATION_FROM must be a year of the task editor's list"},
        {Set({{"REGISTRATION_TO", thisYear.toInt()}}),
         "REGISTRATION_TO must be a year of the task editor's list"},
        {Set({{"REGISTRATION_FROM", Text("2005")}}), "REGISTRATION_FROM must be a year"},
        {Set({{"REGISTRATION_TO", QJsonValue()}}), "REGISTRATION_TO must be a year"},
        // Texts and the country list.
        {Set({{"ZIP", tooLongZip}}), "ZIP must be a text of at most 20 characters"},
        {Set({{"ZIP", QJsonValue()}}), "ZIP must be a text of at most 20 characters, not null"},
        {Set({{"COUNTRY", Text("Deutschland")}}),
         "COUNTRY must be null (any country) or one of Poland, "
         "Germany, Italy, Belgium, Netherlands, France, Austria, "
         "not \"Deutschland\""},
        {Set({{"COUNTRY", Text("germany")}}), "COUNTRY must be null (any country) or one of"},
        // Makes and models against the reference lists, by id and by name.
        {Set({{"ID_MAKE", kDucati},
              {"MAKE_NAME", Text("Ducati")},
              {"ID_MODEL", QJsonValue()},
              {"MODEL_NAME", QJsonValue()}}),
         "ID_MAKE 1098 is not a make offered for VEHICLE_KIND 0"},
        {Set({{"ID_MAKE", 0}}), "ID_MAKE 0 is not a make offered for VEHICLE_KIND 0"},
        {Set({{"MAKE_NAME", Text("Audy")}}),
         "MAKE_NAME \"Audy\" does not match ID_MAKE 1028, which is \"Audi\""},
        {Set({{"MAKE_NAME", QJsonValue()}}), "MAKE_NAME must be a text, not null"},
        {Set({{"ID_MODEL", kAbarth500}, {"MODEL_NAME", Text("500")}}),
         "ID_MODEL 20004 is not a car model of ID_MAKE 1028"},
        {Set({{"MODEL_NAME", Text("A5")}}),
         "MODEL_NAME \"A5\" does not match ID_MODEL 20058, which is \"A4\""},
        {Set({{"MODEL_NAME", QJsonValue()}}), "MODEL_NAME null does not match ID_MODEL 20058"},
        {Set({{"ID_MODEL", QJsonValue()}}), "MODEL_NAME must be null when ID_MODEL is null"},
        {Set({{"MODEL", Text("A4")}}), "MODEL is for motorcycles and trucks; cars take ID_MODEL"},
        {Set({{"VEHICLE_KIND", 1}, {"ID_MAKE", kBmw}, {"MAKE_NAME", Text("BMW")}}),
         "ID_MODEL and MODEL_NAME are for cars and must be null"},
        {Set({{"VEHICLE_KIND", 1},
              {"ID_MAKE", kDucati},
              {"MAKE_NAME", Text("Ducati")},
              {"ID_MODEL", QJsonValue()},
              {"MODEL_NAME", QJsonValue()},
              {"MODEL", Repeated("x", 101)}}),
         "MODEL must be null (no model text) or a text of at most 100 characters"},
    };
    // One database serves every case; since each import must add nothing, the table stays empty,
    // which the end of the test checks.
    test::TempDatabase database;
    const QString path = folder_.filePath(QStringLiteral("faulty.json"));
    for (const auto& c : cases) {
        QJsonObject faulty = AudiA4();
        c.change(faulty);
        // A sound entry first: it is not added either.
        WriteFile(QStringLiteral("faulty.json"), TaskFile(QJsonArray{AudiA4(), faulty}));
        // In-process, so the message is captured as text.
        const Outcome run =
            Run(Road::InProcess, {QStringLiteral("task"), QStringLiteral("import"), path,
                                  QStringLiteral("--database"), database.Path()});
        const std::string label = QString::fromUtf8(c.reason).toStdString();
        EXPECT_EQ(run.exitCode, 2) << label;
        EXPECT_TRUE(run.out.isEmpty()) << label;
        EXPECT_TRUE(run.err.contains(QStringLiteral("nothing was imported"))) << label;
        // The entry's label starts a line of its own in the message.
        EXPECT_TRUE(run.err.contains(QStringLiteral("\ntasks[1] (make "))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.reason))) << run.err.toStdString();
        // The valid first entry is never blamed.
        EXPECT_FALSE(run.err.contains(QStringLiteral("tasks[0]"))) << run.err.toStdString();
    }
    // The entry is named by its make and model as the file gives them.
    QJsonObject motorcycle = AudiA4();
    // Set returns a change, which is applied to the copy straight away.
    Set({{"VEHICLE_KIND", 1},
         {"ID_MAKE", kDucati},
         {"MAKE_NAME", Text("Ducati")},
         {"ID_MODEL", QJsonValue()},
         {"MODEL_NAME", QJsonValue()},
         {"MODEL", Text("Monster")},
         {"FUEL", 9}})(motorcycle);
    QJsonObject audi = AudiA4();
    audi.insert(QLatin1String("DOORS"), 9);
    WriteFile(QStringLiteral("faulty.json"), TaskFile(QJsonArray{motorcycle, AudiA4(), audi}));
    const Outcome named = Run(Road::Binary, {QStringLiteral("task"), QStringLiteral("import"), path,
                                             QStringLiteral("--database"), database.Path()});
    EXPECT_EQ(named.exitCode, 2);
    EXPECT_TRUE(named.err.contains(
        QStringLiteral("\ntasks[0] (make 1098 \"Ducati\", model \"Monster\"): FUEL must be")))
        << named.err.toStdString();
    EXPECT_TRUE(named.err.contains(
        QStringLiteral("\ntasks[2] (make 1028 \"Audi\", model 20058 \"A4\"): DOORS must be")))
        << named.err.toStdString();

    DataModule data(database.Path());
    // After all the refused files, the database still holds no task.
    EXPECT_EQ(data.Tasks().RowCount(), 0);
}

// Faults in the form of the file, from broken JSON down to an entry that is not an object, exit 2
// with their reason; a file that does not exist is a different failure, exit 1, and the message
// names it.
TEST_F(ExportCommandsTest, ImportRefusesAFileThatIsNoTaskFile) {
    const struct {
        QByteArray file;
        const char* reason;
    } cases[] = {
        {"{\"format\": \"marvolt-tasks\", ", "the file is not JSON"},
        {"[]", "the file must hold one object"},
        {R"({"format": "other", "version": 1, "tasks": []})",
         "\"format\" must be \"marvolt-tasks\""},
        {R"({"version": 1, "tasks": []})", "\"format\" must be \"marvolt-tasks\", not nothing"},
        {R"({"format": "marvolt-tasks", "version": 2, "tasks": []})",
         "the file is of format version 2, newer than this program reads (1)"},
        {R"({"format": "marvolt-tasks", "version": "1", "tasks": []})", "\"version\" must be 1"},
        {R"({"format": "marvolt-tasks", "version": 1, "tasks": {}})", "\"tasks\" must be an array"},
        {R"({"format": "marvolt-tasks", "version": 1, "tasks": [], "more": 1})",
         "unknown field \"more\""},
        {R"({"format": "marvolt-tasks", "version": 1, "tasks": [42]})",
         "tasks[0]: must be a task object, not 42"},
    };
    test::TempDatabase database;
    for (const auto& c : cases) {
        const QString path = WriteFile(QStringLiteral("wrong.json"), c.file);
        const Outcome run =
            Run(Road::InProcess, {QStringLiteral("task"), QStringLiteral("import"), path,
                                  QStringLiteral("--database"), database.Path()});
        EXPECT_EQ(run.exitCode, 2) << c.file.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.reason))) << run.err.toStdString();
    }
    // A path with no file behind it.
    const Outcome missing = Run(Road::InProcess, {QStringLiteral("task"), QStringLiteral("import"),
                                                  folder_.filePath(QStringLiteral("none.json")),
                                                  QStringLiteral("--database"), database.Path()});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("none.json"))) << missing.err.toStdString();
}

// ---- Found vehicles ----

// Three vehicles the cards show, one removed and one of a deleted task.
class ResultsExportTest : public ExportCommandsTest {
  protected:
    // The base constructor has already written marvolt.ini and set MARVOLT_CONFIG when this runs.
    // A result is stored under the third task before that task is deleted, and listing 504 is
    // removed after insertion, so only listings 501 to 503 remain for the export.
    ResultsExportTest() {
        DataModule data(database_.Path());
        first_ = SaveTask(data.Database(), AudiTask());
        second_ = SaveTask(data.Database(), AudiTask());
        const int gone = SaveTask(data.Database(), AudiTask());

        // Quotes, commas, CR LF, a bare LF and multi-byte text in one row, for the CSV's quoting.
        CarInfo quoted = Car(first_, 501, 12500, 87000);
        quoted.CarDescription = "Audi A4 \"Avant\", 2.0 TDI";
        quoted.Description = "Well kept, \"like new\".\r\nSecond line\nthird line";
        quoted.Dealer =
            "Autohaus M\xC3\xBCller\r\nStra\xC3\x9F"
            "e 1, 10115 Berlin";
        quoted.Features =
            "\xD0\x9A\xD0\xBE\xD0\xBD\xD0\xB4\xD0\xB8\xD1\x86\xD0\xB8\xD0\xBE"
            "\xD0\xBD\xD0\xB5\xD1\x80, ABS; \xE6\xB1\xBD\xE8\xBD\xA6";
        quoted.Fuel = 2;
        quoted.Transmission = 1;
        quoted.Climatisation = 2;
        quoted.Doors = 2;
        quoted.EngineCapacity = 1968;
        quoted.Power = 105;
        quoted.ConstructionYear = 2011;
        quoted.FirstRegistration = "03/2012";
        cars_[501] = quoted;
        cars_[502] = Car(first_, 502, 12500, 5000);  // the same price as 501
        cars_[503] = Car(second_, 503, 3000, 150000);
        // The map gives the listings in ascending order, 501 first.
        for (const auto& [listing, car] : cars_) {
            data.InsertResult(car);
        }
        data.InsertResult(Car(first_, 504, 1, 1));
        data.InsertResult(Car(gone, 505, 1, 1));
        data.DeleteTask(gone);
        data.ShowResults(first_);
        // Results is read after ShowResults for the first task, and the row of listing 504 is
        // removed by its result id.
        for (const ResultRow& row : data.Results()) {
            if (row.id == 504) {
                data.RemoveResult(row.idResults);
            }
        }
        // 501 and 502 stored at the same moment; 503 later.
        SetDate(data, 501, QStringLiteral("2024-03-01 10:00:00"));
        SetDate(data, 502, QStringLiteral("2024-03-01 10:00:00"));
        SetDate(data, 503, QStringLiteral("2024-05-01 08:30:00"));
    }

    // A minimal vehicle: the given task, listing, price and mileage, a headline made of "Car" and
    // the listing number, and CarInfo defaults for everything else.
    static CarInfo Car(int idSchedule, int listing, int price, int mileage) {
        CarInfo car;
        car.IdSchedule = idSchedule;
        car.Id = listing;
        car.CarDescription = "Car " + std::to_string(listing);
        car.Price = price;
        car.Mileage = mileage;
        return car;
    }

    // Overwrites the stored time of a listing after insertion, so the order by date is fixed; the
    // stamp has no zone, and the CSV test reads it back as a local time.
    static void SetDate(DataModule& data, int listing, const QString& stamp) {
        QSqlQuery query(data.Database());
        ASSERT_TRUE(query.exec(
            QStringLiteral("UPDATE RESULTS SET DATE_ADDED = TIMESTAMP '%1' WHERE ID = %2")
                .arg(stamp)
                .arg(listing)));
    }

    // Runs results export with the test's options, then --database with this fixture's database.
    Outcome Export(Road road, const QStringList& options) {
        return Run(road, QStringList{QStringLiteral("results"), QStringLiteral("export")} +
                             options + QStringList{QStringLiteral("--database"), database_.Path()});
    }

    // The rows of a CSV file as Python's csv module reads them, header first.
    static std::vector<QStringList> ReadWithPython(const QString& path) {
        QProcess python;
        // utf-8-sig drops the byte-order mark, newline='' leaves CR LF and line breaks inside
        // quoted fields to the csv module, and strict=True makes bad quoting raise, which exits
        // non-zero and fails the test.
        python.start(
            QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import csv, json, sys\n"
                            "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                            "    print(json.dumps(list(csv.reader(f, strict=True))))\n"),
             path});
        // If python3 cannot start, waitForFinished returns false and the test fails.
        EXPECT_TRUE(python.waitForFinished(30000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        std::vector<QStringList> rows;
        for (const QJsonValue& row :
             QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
            // Each row becomes a list of strings with its fields in file order.
            rows.push_back(row.toVariant().toStringList());
        }
        return rows;
    }

    // Skips the header row; the listing is the text after the last '=' of the final column, the
    // link.
    std::vector<int> ListingsOfCsv(const std::vector<QStringList>& rows) const {
        std::vector<int> listings;
        for (std::size_t row = 1; row < rows.size(); ++row) {
            listings.push_back(rows[row].constLast().section(QLatin1Char('='), -1).toInt());
        }
        return listings;
    }

    test::TempDatabase database_;
    int first_ = 0;
    int second_ = 0;
    // The inserted vehicles by listing, used to build the expected rows.
    std::map<int, CarInfo> cars_;
};

// CarInfo's texts are std::string holding UTF-8, and fromStdString decodes them as such.
QString Utf8(const std::string& text) {
    return QString::fromStdString(text);
}

// A local time of this machine with its offset, as ISO 8601 writes it in full.
QDateTime StoredAt(QDate date, QTime time) {
    const QDateTime local(date, time);
    // The moment stays the same, and the offset becomes part of the value that toString prints.
    return local.toOffsetFromUtc(local.offsetFromUtc());
}

// The CSV is written by the binary and read by an independent reader: a byte-order mark, CR LF
// line ends, the header in ResultsExportColumns order, then the vehicles.
TEST_F(ResultsExportTest, CsvReadsBackInPythonWithEveryColumnOfTheCard) {
    const QString path = folder_.filePath(QStringLiteral("cards.csv"));
    const Outcome run = Export(Road::Binary, {QStringLiteral("--output"), path});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());

    const QByteArray bytes = ReadFile(path);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBFprice,mileage,headline,")) << "a byte-order mark";
    EXPECT_TRUE(bytes.contains("link\r\n")) << "lines end in CR LF";

    const std::vector<QStringList> rows = ReadWithPython(path);
    ASSERT_EQ(rows.size(), 4u) << "a header and the three shown vehicles";
    QStringList header;
    for (const char* column : ResultsExportColumns()) {
        header.append(QLatin1String(column));
    }
    EXPECT_EQ(rows[0], header);
    // 503 was stored later, so it comes first; 501 and 502 share a moment, and 502, inserted after
    // 501, comes before it.
    EXPECT_EQ(ListingsOfCsv(rows), (std::vector<int>{503, 502, 501}))
        << "newest first, the later stored first at the same moment";

    // Listing 501 is the last row. Its codes are turned into labels placed beside the raw codes:
    // transmission 1 gives Manual, fuel 2 Diesel, climatisation 2 Automatic and doors 2 the text
    // 4/5.
    const CarInfo& car = cars_[501];
    const QStringList expected = {
        QStringLiteral("12500"),
        QStringLiteral("87000"),
        Utf8(car.CarDescription),
        Utf8(car.Description),
        Utf8(car.Dealer),
        QStringLiteral("Manual"),
        QStringLiteral("1"),
        QStringLiteral("Diesel"),
        QStringLiteral("2"),
        QStringLiteral("1968"),
        QStringLiteral("105"),
        Utf8(car.Features),
        QStringLiteral("03/2012"),
        QStringLiteral("2011"),
        QStringLiteral("Automatic"),
        QStringLiteral("2"),
        QStringLiteral("4/5"),
        StoredAt(QDate(2024, 3, 1), QTime(10, 0)).toString(Qt::ISODate),
        ListingAddress(kSiteBaseUrl, 501),
    };
    EXPECT_EQ(rows[3], expected);
    // The ISO text parses back to the same moment as the local time stored for listing 501.
    EXPECT_EQ(QDateTime::fromString(rows[3][17], Qt::ISODate),
              QDateTime(QDate(2024, 3, 1), QTime(10, 0)))
        << "the moment of the stored local time";
    // Codes the page did not give: empty labels, code 0.
    EXPECT_EQ(rows[1].mid(5, 4),
              (QStringList{QString(), QStringLiteral("0"), QString(), QStringLiteral("0")}));
    EXPECT_EQ(rows[1][16], QString()) << "no door count";
}

// The JSON export gives the same vehicles and orders as the CSV: date puts the newest first, price
// and mileage go from the lowest value up, and --task keeps one task's vehicles. At their equal
// price 12500, listing 501 comes before 502.
TEST_F(ResultsExportTest, SortsFiltersAndWritesJsonWithTheSameFields) {
    const struct {
        QStringList options;
        std::vector<int> listings;
    } cases[] = {
        {{}, {503, 502, 501}},
        {{QStringLiteral("--sort"), QStringLiteral("price")}, {503, 501, 502}},
        {{QStringLiteral("--sort"), QStringLiteral("mileage")}, {502, 501, 503}},
        {{QStringLiteral("--task"), QString::number(first_)}, {502, 501}},
        {{QStringLiteral("--task"), QString::number(second_), QStringLiteral("--sort"),
          QStringLiteral("mileage")},
         {503}},
    };
    for (const auto& c : cases) {
        const Outcome run =
            Export(Road::InProcess,
                   c.options + QStringList{QStringLiteral("--format"), QStringLiteral("json")});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        QJsonParseError error;
        const QJsonArray vehicles = QJsonDocument::fromJson(run.out, &error).array();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << run.out.toStdString();
        std::vector<int> listings;
        // The listing is the text after the last '=' of each link.
        for (const QJsonValue& vehicle : vehicles) {
            listings.push_back(
                vehicle[QLatin1String("link")].toString().section(QLatin1Char('='), -1).toInt());
        }
        EXPECT_EQ(listings, c.listings) << c.options.join(QLatin1Char(' ')).toStdString();
    }
    const Outcome json =
        Export(Road::InProcess, {QStringLiteral("--format"), QStringLiteral("json"),
                                 QStringLiteral("--sort"), QStringLiteral("mileage")});
    // Sorted by mileage, the second vehicle is listing 501, with 87000.
    const QJsonObject vehicle = QJsonDocument::fromJson(json.out).array().at(1).toObject();
    QStringList keys;
    for (const char* column : ResultsExportColumns()) {
        keys.append(QLatin1String(column));
    }
    // QJsonObject::keys returns its keys sorted, so the column names are sorted before the
    // comparison.
    keys.sort();
    EXPECT_EQ(vehicle.keys(), keys);
    // Numbers stay JSON numbers and labels stay strings; seller_text carries the vehicle's
    // Description.
    EXPECT_EQ(vehicle[QLatin1String("price")], QJsonValue(12500));
    EXPECT_EQ(vehicle[QLatin1String("gearbox_code")], QJsonValue(1));
    EXPECT_EQ(vehicle[QLatin1String("gearbox")], QJsonValue(QStringLiteral("Manual")));
    EXPECT_EQ(vehicle[QLatin1String("seller_text")].toString(), Utf8(cars_[501].Description));
    EXPECT_EQ(vehicle[QLatin1String("features")].toString(), Utf8(cars_[501].Features));
}

// The stored language setting chooses the labels of the codes, while the header keeps its fixed
// names.
TEST_F(ResultsExportTest, CodeLabelsFollowTheStoredLanguageAndTheColumnNamesDoNot) {
    DataModule(database_.Path()).Settings().WriteSetting(keys::kLanguage, QStringLiteral("de"));
    // The expected labels come from the same catalogues, not from hard-coded words.
    const Translation german(QStringLiteral(MARVOLT_CATALOGUES), QStringLiteral("de"));
    const QString manual = german.Translate("Manual");
    const QString diesel = german.Translate("Diesel");
    const QString automatic = german.Translate("Automatic");
    // If the catalogue were not built, the labels would stay English and the test would prove
    // nothing; this check stops it there.
    ASSERT_NE(manual, QStringLiteral("Manual")) << "the German catalogue is built";

    const QString path = folder_.filePath(QStringLiteral("german.csv"));
    // The binary reads the language from the database it opens.
    const Outcome run = Export(Road::Binary, {QStringLiteral("--output"), path});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const std::vector<QStringList> rows = ReadWithPython(path);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].mid(5, 4),
              (QStringList{QStringLiteral("gearbox"), QStringLiteral("gearbox_code"),
                           QStringLiteral("fuel"), QStringLiteral("fuel_code")}));
    // Columns 5, 7 and 14 are the gearbox, fuel and climatisation labels of listing 501.
    EXPECT_EQ(rows[3][5], manual);
    EXPECT_EQ(rows[3][7], diesel);
    EXPECT_EQ(rows[3][14], automatic);
    EXPECT_EQ(rows[3][6], QStringLiteral("1")) << "the raw code beside its label";
}

// Bad option values exit 2 and an unknown task exits 1, each with its message, and none of them
// creates the output file; an output in a folder that does not exist fails with exit 1 and names
// the path.
TEST_F(ResultsExportTest, RefusesWrongOptionsAndAnUnknownTask) {
    const struct {
        QStringList options;
        int exitCode;
        const char* says;
    } cases[] = {
        {{QStringLiteral("--format"), QStringLiteral("xlsx")}, 2, "--format takes csv, json"},
        {{QStringLiteral("--sort"), QStringLiteral("year")},
         2,
         "--sort takes date, price, mileage"},
        {{QStringLiteral("--task"), QStringLiteral("abc")}, 2, "--task takes a task's id"},
        {{QStringLiteral("--task"), QStringLiteral("0")}, 2, "--task takes a task's id"},
        {{QStringLiteral("--task"), QStringLiteral("999")}, 1, "There is no task 999"},
    };
    const QString path = folder_.filePath(QStringLiteral("never.csv"));
    for (const auto& c : cases) {
        // Every case names an output path, so a file left behind would show a refusal that still
        // wrote.
        const Outcome run =
            Export(Road::InProcess, c.options + QStringList{QStringLiteral("--output"), path});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.says;
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.says))) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(path)) << c.says;
    }
    // The folder in the path does not exist, so the file cannot be created there.
    const Outcome unwritable = Export(
        Road::InProcess,
        {QStringLiteral("--output"), folder_.filePath(QStringLiteral("no-such-folder/cards.csv"))});
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_TRUE(unwritable.err.contains(QStringLiteral("no-such-folder/cards.csv")))
        << unwritable.err.toStdString();
}

}  // namespace
}  // namespace marvolt
