// The results of DataModule: the list shown as cards, the long texts and the picture of one
// card, the known listing ids of a task, removal, and the storing of a found vehicle.
#include <limits>

#include "core/car_info.h"
#include "data/data_module.h"
#include "data/database_error.h"
#include "data/statement.h"

namespace marvolt {

namespace {

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

constexpr qint64 kHour = 3600 * 1000;

// Turns the database's local times, as milliseconds of the wall clock since 1970-01-01 00:00,
// into moments. Finding the local offset asks the C library, which without TZ reads the time
// zone file's state on every call: too slow for every row of a long list. Offsets change only
// on the hour, so they are found once per wall-clock hour.
class WallClock {
  public:
    QDateTime Moment(qint64 wallMilliseconds) {
        const qint64 hour = wallMilliseconds / kHour - (wallMilliseconds % kHour < 0 ? 1 : 0);
        if (hour != hour_) {
            const QDateTime start = QDateTime::fromMSecsSinceEpoch(hour * kHour, Qt::UTC);
            offsetSeconds_ = QDateTime(start.date(), start.time(), Qt::LocalTime).offsetFromUtc();
            hour_ = hour;
        }
        return QDateTime::fromMSecsSinceEpoch(wallMilliseconds - offsetSeconds_ * 1000LL,
                                              Qt::OffsetFromUTC, offsetSeconds_);
    }

  private:
    qint64 hour_ = std::numeric_limits<qint64>::min();
    int offsetSeconds_ = 0;
};

// Every value of a nullable column read as 0 or an empty text when null.
ResultRow ReadResultRow(const Statement& query, WallClock& clock) {
    ResultRow row;
    row.idResults = query.Value(0).toInt();
    row.idSchedule = query.Value(1).toInt();
    row.carDescription = query.Value(2).toString();
    row.engineCapacity = query.Value(3).toInt();
    row.constructionYear = query.Value(4).toInt();
    row.firstRegistration = query.Value(5).toString();
    row.mileage = query.Value(6).toInt();
    row.price = query.Value(7).toInt();
    row.id = query.Value(8).toInt();
    row.transmission = query.Value(9).toInt();
    row.fuel = query.Value(10).toInt();
    row.dateAdded = clock.Moment(query.Value(11).toLongLong());
    row.power = query.Value(12).toInt();
    row.climatisation = query.Value(13).toInt();
    row.doors = query.Value(14).toInt();
    return row;
}

// Text blobs arrive as their UTF-8 bytes.
QString TextOfBlob(const QVariant& value) {
    return QString::fromUtf8(value.toByteArray());
}

}  // namespace

void DataModule::ShowResults(int idSchedule) {
    // The blob columns stay out: reading them for every row is what made a long list slow
    // and large; a card reads its own by ID_RESULTS. DATE_ADDED comes as wall-clock
    // milliseconds (see WallClock).
    QString statement = QStringLiteral(
        "select r.id_results, r.id_schedule, r.car_description, r.engine_capacity, "
        "r.CONSTRUCTION_YEAR, r.first_registration, r.mileage, r.price, r.id, r.transmission, "
        "r.fuel, datediff(millisecond from timestamp '1970-01-01 00:00' to r.DATE_ADDED), "
        "r.power, r.climatisation, r.doors from results r join schedule s on (s.ID_SCHEDULE = "
        "r.ID_SCHEDULE) where coalesce(deleted,0)=0");
    if (idSchedule > 0) {
        statement += QStringLiteral("\n and s.id_schedule=:id_schedule");
    }
    Statement query(database_, statement);
    if (idSchedule > 0) {
        query.Bind(QStringLiteral(":id_schedule"), idSchedule);
    }
    // Like a closed and reopened query, the list is empty while it is read again, so the old
    // and the new rows never take memory at the same time.
    results_.clear();
    results_.shrink_to_fit();
    resultsStatement_ = statement;
    query.Run();
    WallClock clock;
    while (query.Next()) {
        results_.push_back(ReadResultRow(query, clock));
    }
}

std::optional<ResultTexts> DataModule::ReadResultTexts(int idResults) const {
    Statement query(database_, QStringLiteral("select description, dealer, features from results "
                                              "where id_results=:id_results"));
    query.Bind(QStringLiteral(":id_results"), idResults).Run();
    if (!query.Next()) {
        return std::nullopt;
    }
    return ResultTexts{TextOfBlob(query.Value(0)), TextOfBlob(query.Value(1)),
                       TextOfBlob(query.Value(2))};
}

std::optional<QByteArray> DataModule::ReadResultPicture(int idResults) const {
    Statement query(database_,
                    QStringLiteral("select picture from results where id_results=:id_results"));
    query.Bind(QStringLiteral(":id_results"), idResults).Run();
    if (!query.Next()) {
        return std::nullopt;
    }
    QByteArray picture = query.Value(0).toByteArray();
    // The driver reads a blob into a buffer of at least 32 KB; keep only the picture's bytes.
    picture.squeeze();
    return picture;
}

int DataModule::LastResultId() const {
    Statement query(database_, QStringLiteral("SELECT MAX(ID_RESULTS) FROM RESULTS"));
    query.Run();
    return query.Next() ? query.Value(0).toInt() : 0;
}

std::vector<std::pair<int, CarInfo>> DataModule::ResultsStoredAfter(int idResults) const {
    Statement query(
        database_, QStringList{
                       QStringLiteral("SELECT ID_RESULTS, ID, ID_SCHEDULE, CAR_DESCRIPTION, PRICE, "
                                      "MILEAGE, FIRST_REGISTRATION, CONSTRUCTION_YEAR, "
                                      "ENGINE_CAPACITY, POWER, FUEL, TRANSMISSION, CLIMATISATION, "
                                      "DOORS, DAMAGED, DESCRIPTION, DEALER, FEATURES FROM RESULTS"),
                       QStringLiteral("WHERE ID_RESULTS > :ID_RESULTS AND COALESCE(DELETED, 0) = 0 "
                                      "ORDER BY ID_RESULTS"),
                   });
    query.Bind(QStringLiteral(":ID_RESULTS"), idResults).Run();
    const auto text = [&query](int column) {
        return TextOfBlob(query.Value(column)).toStdString();
    };
    std::vector<std::pair<int, CarInfo>> stored;
    while (query.Next()) {
        CarInfo car;
        car.Id = query.Value(1).toInt();
        car.IdSchedule = query.Value(2).toInt();
        car.CarDescription = text(3);
        car.Price = query.Value(4).toInt();
        car.Mileage = query.Value(5).toInt();
        car.FirstRegistration = text(6);
        car.ConstructionYear = query.Value(7).toInt();
        car.EngineCapacity = query.Value(8).toInt();
        car.Power = query.Value(9).toInt();
        car.Fuel = static_cast<std::uint8_t>(query.Value(10).toInt());
        car.Transmission = static_cast<std::uint8_t>(query.Value(11).toInt());
        car.Climatisation = static_cast<std::uint8_t>(query.Value(12).toInt());
        car.Doors = static_cast<std::uint8_t>(query.Value(13).toInt());
        car.Damaged = query.Value(14).toInt() != 0;
        car.Description = text(15);
        car.Dealer = text(16);
        car.Features = text(17);
        stored.emplace_back(query.Value(0).toInt(), std::move(car));
    }
    return stored;
}

std::vector<int> DataModule::KnownIds(int idSchedule) {
    Statement query(database_,
                    QStringLiteral("select r.id from results r where id_schedule=:id_schedule"));
    query.Bind(QStringLiteral(":id_schedule"), idSchedule).Run();
    std::vector<int> ids;
    while (query.Next()) {
        ids.push_back(query.Value(0).toInt());
    }
    return ids;
}

void DataModule::RemoveResult(int idResults) {
    Statement(database_,
              QStringLiteral("UPDATE RESULTS SET DELETED =1 WHERE ID_RESULTS=:ID_RESULTS"))
        .Bind(QStringLiteral(":ID_RESULTS"), idResults)
        .Run();
}

bool DataModule::InsertResult(const CarInfo& car) {
    // One statement, so the check and the insert cannot be told apart by another writer.
    Statement insert(
        database_,
        QStringList{
            QStringLiteral("MERGE INTO RESULTS R USING RDB$DATABASE"),
            QStringLiteral("ON (R.ID_SCHEDULE = :ID_SCHEDULE AND R.ID = :ID)"),
            QStringLiteral(
                "WHEN NOT MATCHED THEN INSERT (ID, ID_SCHEDULE, FEATURES, DEALER, PRICE, "
                "POWER, MILEAGE, FUEL, FIRST_REGISTRATION, TRANSMISSION, "
                "CONSTRUCTION_YEAR, ENGINE_CAPACITY, DESCRIPTION, CAR_DESCRIPTION, "
                "DAMAGED, PICTURE, CLIMATISATION, DOORS)"),
            QStringLiteral("VALUES "),
            QStringLiteral("(:ID, :ID_SCHEDULE, :FEATURES, :DEALER, :PRICE, :POWER, :MILEAGE, "
                           ":FUEL, :FIRST_REGISTRATION, :TRANSMISSION, :CONSTRUCTION_YEAR, "
                           ":ENGINE_CAPACITY, :DESCRIPTION, :CAR_DESCRIPTION, :DAMAGED, :PICTURE, "
                           ":CLIMATISATION, :DOORS)"),
        });
    // A non-null empty array, so a vehicle without a picture stores an empty blob, not null.
    const QByteArray picture =
        car.Picture.empty()
            ? QByteArray("", 0)
            : QByteArray(car.Picture.data(), static_cast<qsizetype>(car.Picture.size()));
    insert.Bind(QStringLiteral(":ID"), car.Id)
        .Bind(QStringLiteral(":ID_SCHEDULE"), car.IdSchedule)
        .Bind(QStringLiteral(":FEATURES"), FromUtf8(car.Features))
        .Bind(QStringLiteral(":DEALER"), FromUtf8(car.Dealer))
        .Bind(QStringLiteral(":PRICE"), car.Price)
        .Bind(QStringLiteral(":MILEAGE"), car.Mileage)
        .Bind(QStringLiteral(":FUEL"), int{car.Fuel})
        .Bind(QStringLiteral(":FIRST_REGISTRATION"), FromUtf8(car.FirstRegistration))
        .Bind(QStringLiteral(":TRANSMISSION"), int{car.Transmission})
        .Bind(QStringLiteral(":CONSTRUCTION_YEAR"), car.ConstructionYear)
        .Bind(QStringLiteral(":ENGINE_CAPACITY"), car.EngineCapacity)
        .Bind(QStringLiteral(":DESCRIPTION"), FromUtf8(car.Description))
        .Bind(QStringLiteral(":CAR_DESCRIPTION"), FromUtf8(car.CarDescription))
        .Bind(QStringLiteral(":DAMAGED"), car.Damaged ? 1 : 0)
        .Bind(QStringLiteral(":PICTURE"), picture)
        .Bind(QStringLiteral(":POWER"), car.Power)
        .Bind(QStringLiteral(":CLIMATISATION"), int{car.Climatisation})
        .Bind(QStringLiteral(":DOORS"), int{car.Doors});
    try {
        insert.Run();
    } catch (const DatabaseError& error) {
        // Another program's scanner of the task stored it in the meantime.
        if (error.SqlCode() == kDuplicateKey) {
            return false;
        }
        throw;
    }
    return insert.Query().numRowsAffected() > 0;
}

}  // namespace marvolt
