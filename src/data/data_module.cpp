/*
 * The module opens its own uniquely named connection, upgrades the schema, builds the lookup lists
 * from translated labels and opens the task list. Any failure after connecting releases the
 * connection before the exception leaves. FollowChanges subscribes the driver to the four change
 * events and turns each notification into the matching signal. ReleaseConnection undoes those
 * subscriptions one by one and drops every handle before the connection is removed. Each lookup
 * list is a three-row union of literals run on the database.
 */
#include "data/data_module.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QUuid>
#include <utility>

#include "core/debug_log.h"
#include "data/change_events.h"
#include "data/connection.h"
#include "data/database_error.h"
#include "data/schema_upgrade.h"
#include "data/statement.h"

namespace marvolt {

namespace {

// Doubles single quotes, so a translated label that contains an apostrophe stays one SQL literal.
QString QuoteSqlText(const QString& text) {
    QString quoted = text;
    return quoted.replace(QLatin1Char('\''), QLatin1String("''"));
}

// A union of literals of different lengths comes back as CHAR padded with blanks.
QString WithoutPadding(QString text) {
    while (text.endsWith(QLatin1Char(' '))) {
        text.chop(1);
    }
    return text;
}

}  // namespace

// Initialisers run in declaration order, so connectionName_ exists before OpenConnection uses it,
// and database_ is open before settings_ takes it.
DataModule::DataModule(const QString& databasePath, Translator translate, QObject* parent)
    : QObject(parent),
      connectionName_(QStringLiteral("marvolt-") + QUuid::createUuid().toString(QUuid::Id128)),
      database_(OpenConnection(connectionName_, databasePath)),
      translate_(std::move(translate)),
      settings_(database_) {
    try {
        UpgradeSchema(database_, databasePath, kSchemaVersion,
                      [](const QString& message) { DebugLog().Write(message.toStdString()); });
        ReopenLookupLists();
        OpenTasks();
    } catch (...) {
        // A constructor that throws gets no destructor call, so the connection is released here
        // instead.
        ReleaseConnection();
        throw;
    }
}

DataModule::~DataModule() {
    ReleaseConnection();
}

// A second call returns at once, so no event is subscribed twice and no second handler is
// connected.
void DataModule::FollowChanges() {
    if (following_) {
        return;
    }
    using Signal = void (DataModule::*)();
    static constexpr std::pair<const char*, Signal> kEvents[] = {
        {kResultsChangedEvent, &DataModule::resultsChanged},
        {kTasksChangedEvent, &DataModule::tasksChanged},
        {kSettingsChangedEvent, &DataModule::settingsChanged},
        {kLeaseChangedEvent, &DataModule::leaseChanged},
    };
    QSqlDriver* driver = database_.driver();
    for (const auto& [name, signal] : kEvents) {
        if (!driver->subscribeToNotification(QLatin1String(name))) {
            throw DatabaseError(QStringLiteral("Cannot follow the changes of other programs: %1")
                                    .arg(driver->lastError().text())
                                    .toStdString());
        }
    }
    following_ = true;
    // The handler is connected only after every subscription succeeded; a notification whose name
    // matches none of the four events emits nothing.
    connect(driver, &QSqlDriver::notification, this, [this](const QString& name) {
        for (const auto& [event, signal] : kEvents) {
            if (name == QLatin1String(event)) {
                Q_EMIT(this->*signal)();
            }
        }
    });
}

void DataModule::ReleaseConnection() {
    if (following_) {
        // Each on its own: the driver's close would wait for the engine's last word on every
        // event at once, which it may never send.
        QSqlDriver* driver = database_.driver();
        for (const QString& name : driver->subscribedToNotifications()) {
            driver->unsubscribeFromNotification(name);
        }
        following_ = false;
    }
    // Qt removes a connection only once no handle to it is left.
    settings_ = SettingsStore(QSqlDatabase());
    database_ = QSqlDatabase();
    CloseConnection(connectionName_);
}

void DataModule::ReopenLookupLists() {
    static const char* const kFuel[3] = {MarkText("Petrol"), MarkText("Diesel"), MarkText("LPG")};
    static const char* const kGearbox[3] = {MarkText("Manual"), MarkText("Automatic"),
                                            MarkText("Semi-automatic")};
    static const char* const kClimatisation[3] = {MarkText("Manual"), MarkText("Automatic"),
                                                  MarkText("None")};
    fuel_ = OpenLookupList("select %d as fuel_id, '%s' as description from rdb$database", kFuel);
    transmission_ =
        OpenLookupList("select %d as gearbox_id, '%s' as description from rdb$database", kGearbox);
    climatisation_ = OpenLookupList(
        "select %d as climatisation_id, '%s' as description from rdb$database", kClimatisation);
}

// Example: code 2 with the gearbox labels gives "select 2 as gearbox_id, 'Automatic' as
// description from rdb$database" (with the label translated), and the three selects are joined by
// "union" lines.
LookupList DataModule::OpenLookupList(const char* format, const char* const (&labels)[3]) {
    QStringList lines;
    for (int code = 1; code <= 3; ++code) {
        const QString label = QuoteSqlText(translate_(labels[code - 1]));
        lines.append(QString::fromLatin1(format)
                         .replace(QLatin1String("%d"), QString::number(code))
                         .replace(QLatin1String("%s"), label));
        if (code < 3) {
            lines.append(QStringLiteral("union"));
        }
    }
    Statement query(database_, lines);
    query.Run();
    LookupList list;
    while (query.Next()) {
        // The list keeps the order in which the rows come back; LookupName searches by code, not
        // by position.
        list.emplace_back(query.Value(0).toInt(), WithoutPadding(query.Value(1).toString()));
    }
    return list;
}

}  // namespace marvolt
