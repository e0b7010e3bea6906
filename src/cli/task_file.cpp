/*
 * Writes every search task to a JSON document of the form {"format", "version", "tasks"} and reads
 * such a document back into TaskRecords. Export selects the expressions of kFields, joined with
 * make and model names, and turns each column into JSON by its Type. Import checks the root first,
 * then each entry in two stages: Entry checks single fields and collects faults, ReadTask adds
 * cross-field checks against ReferenceLists, which loads makes and models from the database once
 * per key. Any fault anywhere makes the import throw TaskFileError listing every fault, so a file
 * yields either all of its tasks or none.
 */
#include "cli/task_file.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>

#include "data/makes_and_models.h"
#include "data/statement.h"
#include "data/task_limits.h"
#include "scanner/search_address.h"

namespace marvolt::cli {

namespace {

// The exact text "format" must hold; ReadTaskFile compares it case for case.
constexpr QLatin1String kFormat{"marvolt-tasks"};

// Year exists because registration years are stored as text but written to the file as numbers.
enum class Type { Integer, Text, Year };

// One field of a task object: its name, where the export reads it, and its JSON type.
struct Field {
    // The JSON key of the field in each task object.
    const char* name;
    // The SELECT expression; s, ma and mo are the table aliases that WriteTaskFile's query
    // defines.
    const char* source;
    Type type;
};

// Order matters: WriteTaskFile reads query column i into kFields[i], and the SELECT list and the
// keys stay aligned only because both are built from this one array. Entry also takes this array
// as the full set of allowed keys.
constexpr Field kFields[] = {
    {"ID_SCHEDULE", "s.ID_SCHEDULE", Type::Integer},
    {"VEHICLE_KIND", "s.VEHICLE_KIND", Type::Integer},
    {"ID_MAKE", "s.ID_MAKE", Type::Integer},
    {"MAKE_NAME", "ma.NAME", Type::Text},
    {"ID_MODEL", "s.ID_MODEL", Type::Integer},
    {"MODEL_NAME", "mo.NAME", Type::Text},
    {"MODEL", "s.MODEL", Type::Text},
    {"TASK_ACTIVE", "s.TASK_ACTIVE", Type::Integer},
    {"REGISTRATION_FROM", "s.REGISTRATION_FROM", Type::Year},
    {"REGISTRATION_TO", "s.REGISTRATION_TO", Type::Year},
    {"MILEAGE_FROM", "s.MILEAGE_FROM", Type::Integer},
    {"MILEAGE_TO", "s.MILEAGE_TO", Type::Integer},
    {"ENGINE_FROM", "s.ENGINE_FROM", Type::Integer},
    {"ENGINE_TO", "s.ENGINE_TO", Type::Integer},
    {"POWER_FROM", "s.POWER_FROM", Type::Integer},
    {"POWER_TO", "s.POWER_TO", Type::Integer},
    {"PRICE_FROM", "s.PRICE_FROM", Type::Integer},
    {"PRICE_TO", "s.PRICE_TO", Type::Integer},
    {"FUEL", "s.FUEL", Type::Integer},
    {"TRANSMISSION", "s.TRANSMISSION", Type::Integer},
    {"SELLER_TYPE", "s.SELLER_TYPE", Type::Integer},
    {"DAMAGED", "s.DAMAGED", Type::Integer},
    {"CLIMATISATION", "s.CLIMATISATION", Type::Integer},
    {"DOORS", "s.DOORS", Type::Integer},
    {"COUNTRY", "s.COUNTRY", Type::Text},
    {"ZIP", "s.ZIP", Type::Text},
    {"RADIUS", "s.RADIUS", Type::Integer},
};

// The only field an entry may leave out: the database gives an imported task its own id.
constexpr QLatin1String kIdField{"ID_SCHEDULE"};

// A null column becomes JSON null whatever its Type; other values are converted by Type.
QJsonValue JsonOf(const QVariant& value, Type type) {
    if (value.isNull()) {
        return QJsonValue::Null;
    }
    switch (type) {
        case Type::Integer:
            return value.toLongLong();
        case Type::Text:
            return value.toString();
        case Type::Year: {
            // Stored as the text of the editor's list item; one that is no number reads as
            // no year, as the scanner reads it.
            bool ok = false;
            // Surrounding spaces are dropped before parsing, so " 2015 " gives 2015, while "x" or
            // "" gives null.
            const int year = value.toString().trimmed().toInt(&ok);
            return ok ? QJsonValue(year) : QJsonValue(QJsonValue::Null);
        }
    }
    return QJsonValue::Null;
}

// A value as the file has it, for a message: "Audi", 42, null.
QString Shown(const QJsonValue& value) {
    if (value.isUndefined()) {
        return QStringLiteral("nothing");
    }
    // QJsonDocument takes only an object or array, so the value is wrapped in a one-element array
    // and the brackets of the compact text are cut: 42 gives "[42]", then "42"; the text Audi
    // gives "\"Audi\"", quotes kept, which shows texts apart from numbers in messages.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    QString text = QString::fromUtf8(array.mid(1, array.size() - 2));
    constexpr qsizetype kLongest = 60;
    // Texts over 60 characters are cut to 60 and followed by "...", keeping messages about huge
    // values short.
    if (text.size() > kLongest) {
        text = text.left(kLongest) + QStringLiteral("...");
    }
    return text;
}

// Qt binds a null QString as SQL null; a text the file gives, even an empty one, is stored.
QString Stored(const QString& text) {
    // QStringLiteral("") is empty but not null, so an empty text from the file is bound as an
    // empty string rather than as SQL null.
    return text.isNull() ? QStringLiteral("") : text;
}

// The makes of each kind and the car models of each make, read once per import.
class ReferenceLists {
  public:
    // Only the database handle is kept; the lists are read lazily on first use of each key.
    explicit ReferenceLists(const QSqlDatabase& database) : database_(database) {}

    // The first call for a vehicle kind loads that kind's makes and keeps them in makes_; later
    // calls for the same kind search the kept list. Returns the entry with idMake, or nothing.
    std::optional<NamedId> Make(int vehicleKind, int idMake) {
        auto found = makes_.find(vehicleKind);
        if (found == makes_.end()) {
            found = makes_.emplace(vehicleKind, MakesForKind(database_, vehicleKind)).first;
        }
        return Find(found->second, idMake);
    }

    // The same lazy load as Make, keyed by make id, for the car models of that make.
    std::optional<NamedId> CarModel(int idMake, int idModel) {
        auto found = models_.find(idMake);
        if (found == models_.end()) {
            found = models_.emplace(idMake, CarModelsOfMake(database_, idMake)).first;
        }
        return Find(found->second, idModel);
    }

  private:
    // Linear search for the first entry with that id.
    static std::optional<NamedId> Find(const std::vector<NamedId>& items, int id) {
        const auto item = std::find_if(items.begin(), items.end(),
                                       [id](const NamedId& entry) { return entry.id == id; });
        return item == items.end() ? std::nullopt : std::optional<NamedId>(*item);
    }

    QSqlDatabase database_;
    // Makes by vehicle kind, filled on first request.
    std::map<int, std::vector<NamedId>> makes_;
    // Car models by make id, filled on first request.
    std::map<int, std::vector<NamedId>> models_;
};

// One field as read: sound when it holds what the task editor could hold (otherwise the fault
// is noted); its value, nothing for null.
template <typename T>
struct Read {
    // false unless the reader returned a value it accepted, so a default-built Read stands for a
    // missing or faulty field.
    bool sound = false;
    // Empty both when null was accepted and when the field is faulty; `sound` tells the two apart.
    std::optional<T> value;
};

// Reads the fields of one task object, noting a fault for every field that is not what the
// task editor could hold, for an unknown field and for a missing one.
class Entry {
  public:
    // Faults for unknown keys and for missing fields are noted here, before any field is read, so
    // the readers below skip a missing field without a second fault; ID_SCHEDULE alone may be
    // absent.
    explicit Entry(const QJsonObject& object) : object_(object) {
        for (auto it = object.begin(); it != object.end(); ++it) {
            const bool known = std::any_of(
                std::begin(kFields), std::end(kFields),
                [&](const Field& field) { return it.key() == QLatin1String(field.name); });
            if (!known) {
                Fault(QStringLiteral("unknown field \"%1\"").arg(it.key()));
            }
        }
        for (const Field& field : kFields) {
            if (!object.contains(QLatin1String(field.name)) &&
                QLatin1String(field.name) != kIdField) {
                Fault(QStringLiteral("missing field \"%1\"").arg(QLatin1String(field.name)));
            }
        }
    }

    // A whole number from min to max; null too when `any` names what null means.
    Read<int> Whole(const char* name, long long min, long long max, const char* any = nullptr) {
        const QJsonValue value = Value(name);
        if (value.isUndefined()) {
            return {};  // missing: noted already
        }
        // Null is accepted only when `any` is given; otherwise null reaches the fault below and is
        // shown as null.
        if (value.isNull() && any != nullptr) {
            return {true, std::nullopt};
        }
        // JSON numbers arrive as doubles; the floor test rejects fractions such as 1.5, and the
        // bounds are compared as doubles, so with bounds 0 to 2 a 3 faults as "... from 0 to 2,
        // not 3".
        if (value.isDouble()) {
            const double number = value.toDouble();
            if (number == std::floor(number) && number >= static_cast<double>(min) &&
                number <= static_cast<double>(max)) {
                return {true, static_cast<int>(number)};
            }
        }
        // With `any`, OrNull adds the null choice: ID_SCHEDULE "7" faults as "ID_SCHEDULE must be
        // null (a new task) or a whole number from ... to ..., not \"7\"".
        Fault(QStringLiteral("%1 must be %2a whole number from %3 to %4, not %5")
                  .arg(QLatin1String(name), OrNull(any))
                  .arg(min)
                  .arg(max)
                  .arg(Shown(value)));
        return {};
    }

    // A text, of at most `maxCharacters` characters when given; null too when `any` names what
    // null means.
    Read<QString> Text(const char* name, std::optional<qsizetype> maxCharacters,
                       const char* any = nullptr) {
        const QJsonValue value = Value(name);
        if (value.isUndefined()) {
            return {};
        }
        if (value.isNull() && any != nullptr) {
            return {true, std::nullopt};
        }
        // Characters, not bytes or UTF-16 units: what the database column counts.
        if (value.isString() &&
            (!maxCharacters || value.toString().toUcs4().size() <= *maxCharacters)) {
            // Stored keeps an empty text as empty rather than null.
            return {true, Stored(value.toString())};
        }
        Fault(QStringLiteral("%1 must be %2a text%3, not %4")
                  .arg(QLatin1String(name), OrNull(any),
                       maxCharacters
                           ? QStringLiteral(" of at most %1 characters").arg(*maxCharacters)
                           : QString(),
                       Shown(value)));
        return {};
    }

    // A year of the task editor's list.
    Read<int> Year(const char* name, const std::vector<int>& years) {
        const QJsonValue value = Value(name);
        if (value.isUndefined()) {
            return {};
        }
        // Null is never accepted here, and a year given as text such as "2015" faults; only a
        // number equal to one of `years` passes.
        if (value.isDouble() &&
            std::find(years.begin(), years.end(), value.toDouble()) != years.end()) {
            return {true, static_cast<int>(value.toDouble())};
        }
        QStringList listed;
        for (const int year : years) {
            listed.append(QString::number(year));
        }
        Fault(QStringLiteral("%1 must be a year of the task editor's list (%2), not %3")
                  .arg(QLatin1String(name), listed.join(QStringLiteral(", ")), Shown(value)));
        return {};
    }

    // Gives an undefined value for an absent key, which the readers treat as missing.
    QJsonValue Value(const char* name) const { return object_.value(QLatin1String(name)); }
    void Fault(const QString& reason) { faults_.append(reason); }
    const QStringList& Faults() const { return faults_; }

  private:
    static QString OrNull(const char* any) {
        return any == nullptr ? QString() : QStringLiteral("null (%1) or ").arg(QLatin1String(any));
    }

    // A reference: an Entry must not outlive the object it was built from; ReadTaskFile keeps that
    // object alive for the Entry's whole use.
    const QJsonObject& object_;
    QStringList faults_;
};

// How a message names an entry: its index, and its make and model as the file gives them.
QString EntryName(qsizetype index, const QJsonValue& entry) {
    // Entries that are no object are named by index alone.
    QString name = QStringLiteral("tasks[%1]").arg(index);
    if (!entry.isObject()) {
        return name;
    }
    const QJsonObject task = entry.toObject();
    const auto shown = [&task](const char* field) {
        return Shown(task.value(QLatin1String(field)));
    };
    QString model = QStringLiteral("any model");
    // A model is shown by id and name when ID_MODEL holds a value, else by the MODEL text when
    // that is non-empty, else as "any model": "tasks[3] (make 5 \"Audi\", any model)".
    if (!task.value(QLatin1String("ID_MODEL")).isNull() &&
        !task.value(QLatin1String("ID_MODEL")).isUndefined()) {
        model = QStringLiteral("model %1 %2").arg(shown("ID_MODEL"), shown("MODEL_NAME"));
    } else if (!task.value(QLatin1String("MODEL")).toString().isEmpty()) {
        model = QStringLiteral("model %1").arg(shown("MODEL"));
    }
    return name +
           QStringLiteral(" (make %1 %2, %3)").arg(shown("ID_MAKE"), shown("MAKE_NAME"), model);
}

// Built anew on each call from SiteCountries; names are taken as UTF-8.
QStringList CountryNames() {
    QStringList names;
    for (const SiteCountry& country : SiteCountries()) {
        names.append(
            QString::fromUtf8(country.name.data(), static_cast<qsizetype>(country.name.size())));
    }
    return names;
}

// The task of one entry, or nothing when the entry has a fault (noted in `entry`).
std::optional<TaskRecord> ReadTask(Entry& entry, ReferenceLists& reference) {
    TaskRecord task;
    // Read only to check it; its value is dropped, so every imported task gets a new id from the
    // database.
    entry.Whole("ID_SCHEDULE", INT32_MIN, INT32_MAX, "a new task");
    const Read<int> kind = entry.Whole("VEHICLE_KIND", 0, LastCode(VehicleKindLabels()));
    const Read<int> make = entry.Whole("ID_MAKE", INT32_MIN, INT32_MAX);
    const Read<QString> makeName = entry.Text("MAKE_NAME", std::nullopt);
    const Read<int> model = entry.Whole("ID_MODEL", INT32_MIN, INT32_MAX, "any model");
    const Read<QString> modelName = entry.Text("MODEL_NAME", std::nullopt, "any model");
    const Read<QString> modelText = entry.Text("MODEL", kModelMaxLength, "no model text");
    // The 0 fallbacks apply only when the field is faulty, and such a task is dropped at the end,
    // so they never reach the database.
    task.vehicleKind = kind.value.value_or(0);
    task.idMake = make.value.value_or(0);
    task.idModel = model.value;
    task.model = modelText.value;
    // A missing or faulty TASK_ACTIVE reads as inactive here, but its fault still drops the task.
    task.active = entry.Whole("TASK_ACTIVE", 0, 1).value == 1;

    const std::vector<int> years = RegistrationYears();
    // Years go into the record as text: 2015 becomes "2015".
    task.registrationFrom =
        QString::number(entry.Year("REGISTRATION_FROM", years).value.value_or(0));
    task.registrationTo = QString::number(entry.Year("REGISTRATION_TO", years).value.value_or(0));
    const struct {
        const char* name;
        FieldBounds bounds;
        int TaskRecord::*into;
    } ranges[] = {
        {"MILEAGE_FROM", kMileageBounds, &TaskRecord::mileageFrom},
        {"MILEAGE_TO", kMileageBounds, &TaskRecord::mileageTo},
        {"ENGINE_FROM", kCapacityBounds, &TaskRecord::engineFrom},
        {"ENGINE_TO", kCapacityBounds, &TaskRecord::engineTo},
        {"POWER_FROM", kPowerBounds, &TaskRecord::powerFrom},
        {"POWER_TO", kPowerBounds, &TaskRecord::powerTo},
        {"PRICE_FROM", kPriceBounds, &TaskRecord::priceFrom},
        {"PRICE_TO", kPriceBounds, &TaskRecord::priceTo},
        {"RADIUS", kRadiusBounds, &TaskRecord::radius},
    };
    // Each bounded whole-number field is read with its bounds and written through the member
    // pointer; null is not allowed for these.
    for (const auto& range : ranges) {
        task.*range.into =
            entry.Whole(range.name, range.bounds.min, range.bounds.max).value.value_or(0);
    }
    // Code 0 is "Any" as much as null is: the editor shows both as its first item.
    const struct {
        const char* name;
        std::span<const char* const> labels;
        std::optional<int> TaskRecord::*into;
    } codes[] = {
        {"FUEL", FuelLabels(), &TaskRecord::fuel},
        {"TRANSMISSION", GearboxLabels(), &TaskRecord::transmission},
        {"SELLER_TYPE", SellerTypeLabels(), &TaskRecord::sellerType},
        {"CLIMATISATION", ClimatisationLabels(), &TaskRecord::climatisation},
        {"DOORS", DoorCountLabels(), &TaskRecord::doors},
    };
    for (const auto& code : codes) {
        // These keep nothing for null, unlike the ranges above, and accept codes 0 to the last
        // label's code.
        task.*code.into = entry.Whole(code.name, 0, LastCode(code.labels), "any").value;
    }
    task.damaged = entry.Whole("DAMAGED", 0, LastCode(DamagedLabels())).value.value_or(0);
    const Read<QString> country = entry.Text("COUNTRY", std::nullopt, "any country");
    // The name must equal a site country's name exactly, case included.
    if (country.value && !CountryNames().contains(*country.value)) {
        entry.Fault(
            QStringLiteral("COUNTRY must be null (any country) or one of %1, not %2")
                .arg(CountryNames().join(QStringLiteral(", ")), Shown(entry.Value("COUNTRY"))));
    }
    task.country = country.value;
    task.zip = entry.Text("ZIP", kZipMaxLength).value.value_or(QString());

    // The make and model against the reference lists, once their fields are sound.
    if (kind.sound && make.sound && makeName.sound) {
        const std::optional<NamedId> known = reference.Make(*kind.value, *make.value);
        if (!known) {
            entry.Fault(QStringLiteral("ID_MAKE %1 is not a make offered for VEHICLE_KIND %2")
                            .arg(*make.value)
                            .arg(*kind.value));
        } else if (known->name != makeName.value) {
            entry.Fault(QStringLiteral("MAKE_NAME %1 does not match ID_MAKE %2, which is %3")
                            .arg(Shown(entry.Value("MAKE_NAME")))
                            .arg(*make.value)
                            .arg(Shown(known->name)));
        }
    }
    // Kind 0 is the car kind; when VEHICLE_KIND is faulty, value is empty and compares unequal to
    // 0, so car is false.
    const bool car = kind.value == 0;
    if (car && make.sound && model.sound && modelName.sound) {
        // A model name without a model id is a fault; a model id with a name is checked against
        // that make's car models.
        if (!model.value && modelName.value) {
            entry.Fault(
                QStringLiteral("MODEL_NAME must be null when ID_MODEL is null (any model)"));
        } else if (model.value) {
            const std::optional<NamedId> known = reference.CarModel(*make.value, *model.value);
            if (!known) {
                entry.Fault(QStringLiteral("ID_MODEL %1 is not a car model of ID_MAKE %2")
                                .arg(*model.value)
                                .arg(*make.value));
            } else if (known->name != modelName.value) {
                entry.Fault(QStringLiteral("MODEL_NAME %1 does not match ID_MODEL %2, which is %3")
                                .arg(Shown(entry.Value("MODEL_NAME")))
                                .arg(*model.value)
                                .arg(Shown(known->name)));
            }
        }
    }
    // An empty MODEL text is allowed for cars; only a non-empty one faults.
    if (car && modelText.value && !modelText.value->isEmpty()) {
        entry.Fault(QStringLiteral("MODEL is for motorcycles and trucks; cars take ID_MODEL"));
    }
    // Needs a sound kind so that a faulty VEHICLE_KIND does not also raise this fault.
    if (kind.sound && !car && (model.value || modelName.value)) {
        entry.Fault(QStringLiteral(
            "ID_MODEL and MODEL_NAME are for cars and must be null; motorcycles and trucks take "
            "MODEL"));
    }
    // Any fault of the entry, including those noted in Entry's constructor, drops the task.
    if (!entry.Faults().isEmpty()) {
        return std::nullopt;
    }
    return task;
}

// All faults go into one message, one per line under a heading saying nothing was imported.
[[noreturn]] void Refuse(const QStringList& faults) {
    const QString message =
        QStringLiteral("nothing was imported:\n") + faults.join(QLatin1Char('\n'));
    throw TaskFileError(message.toStdString());
}

}  // namespace

// Tasks come out ordered by id; the LEFT JOINs keep a task whose make or model row is absent, with
// its name null.
QByteArray WriteTaskFile(const QSqlDatabase& database) {
    QStringList sources;
    for (const Field& field : kFields) {
        sources.append(QLatin1String(field.source));
    }
    Statement query(database,
                    QStringList{
                        QStringLiteral("SELECT %1").arg(sources.join(QStringLiteral(", "))),
                        QStringLiteral("FROM SCHEDULE s"),
                        QStringLiteral("LEFT JOIN MAKE ma ON ma.ID = s.ID_MAKE"),
                        QStringLiteral("LEFT JOIN MODEL mo ON mo.ID = s.ID_MODEL"),
                        QStringLiteral("ORDER BY s.ID_SCHEDULE"),
                    });
    query.Run();
    QJsonArray tasks;
    while (query.Next()) {
        QJsonObject task;
        for (int column = 0; column < static_cast<int>(std::size(kFields)); ++column) {
            task.insert(QLatin1String(kFields[column].name),
                        JsonOf(query.Value(column), kFields[column].type));
        }
        tasks.append(task);
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("format"), kFormat},
                                     {QStringLiteral("version"), kTaskFileVersion},
                                     {QStringLiteral("tasks"), tasks}})
        .toJson(QJsonDocument::Indented);
}

std::vector<TaskRecord> ReadTaskFile(const QSqlDatabase& database, const QByteArray& file) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file, &error);
    // A parse error gives a null document; the offset counts bytes into the file.
    if (document.isNull()) {
        Refuse({QStringLiteral("the file is not JSON: %1 at byte %2")
                    .arg(error.errorString())
                    .arg(error.offset)});
    }
    // A JSON array or scalar at the root is refused before any field is looked at.
    if (!document.isObject()) {
        Refuse(
            {QStringLiteral("the file must hold one object with \"format\", \"version\" and "
                            "\"tasks\"")});
    }
    const QJsonObject root = document.object();
    QStringList faults;
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (it.key() != QLatin1String("format") && it.key() != QLatin1String("version") &&
            it.key() != QLatin1String("tasks")) {
            faults.append(QStringLiteral("unknown field \"%1\"").arg(it.key()));
        }
    }
    // A missing or non-text "format" reads as an empty string and so faults.
    if (root.value(QLatin1String("format")).toString() != kFormat) {
        faults.append(QStringLiteral("\"format\" must be \"%1\", not %2")
                          .arg(kFormat, Shown(root.value(QLatin1String("format")))));
    }
    const QJsonValue version = root.value(QLatin1String("version"));
    // The version must be exactly kTaskFileVersion as a number; a larger number gets a message
    // saying the file is newer, while anything else, older versions and text included, gets the
    // plain message.
    if (!version.isDouble() || version.toDouble() != kTaskFileVersion) {
        faults.append(version.isDouble() && version.toDouble() > kTaskFileVersion
                          ? QStringLiteral("the file is of format version %1, newer than this "
                                           "program reads (%2)")
                                .arg(Shown(version))
                                .arg(kTaskFileVersion)
                          : QStringLiteral("\"version\" must be %1, not %2")
                                .arg(kTaskFileVersion)
                                .arg(Shown(version)));
    }
    if (!root.value(QLatin1String("tasks")).isArray()) {
        faults.append(QStringLiteral("\"tasks\" must be an array of tasks, not %1")
                          .arg(Shown(root.value(QLatin1String("tasks")))));
    }
    // Root faults stop the import before entries are read, since "tasks" may not even be an array.
    if (!faults.isEmpty()) {
        Refuse(faults);
    }

    const QJsonArray entries = root.value(QLatin1String("tasks")).toArray();
    ReferenceLists reference(database);
    std::vector<TaskRecord> tasks;
    // Every entry is checked even after a fault, so one run reports all problems at once.
    for (qsizetype index = 0; index < entries.size(); ++index) {
        const QJsonValue value = entries.at(index);
        const QString name = EntryName(index, value);
        if (!value.isObject()) {
            faults.append(name +
                          QStringLiteral(": must be a task object, not %1").arg(Shown(value)));
            continue;
        }
        const QJsonObject object = value.toObject();
        Entry entry(object);
        const std::optional<TaskRecord> task = ReadTask(entry, reference);
        for (const QString& fault : entry.Faults()) {
            faults.append(name + QStringLiteral(": ") + fault);
        }
        if (task) {
            tasks.push_back(*task);
        }
    }
    // Tasks are returned only when every entry is sound, in the file's order.
    if (!faults.isEmpty()) {
        Refuse(faults);
    }
    return tasks;
}

}  // namespace marvolt::cli
