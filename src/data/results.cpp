// The results of DataModule: the list shown as cards, one card's long texts and picture, the
// long texts of many, the known listing ids of a task, removal, and the storing of a found vehicle.
#include <QHash>
#include <algorithm>

#include "core/car_info.h"
#include "data/data_module.h"
#include "data/database_error.h"
#include "data/results_reader.h"
#include "data/statement.h"

namespace marvolt {

namespace {

// Converts with an explicit length, so the whole std::string is kept, embedded zero bytes
// included.
QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void DataModule::ShowResults(int idSchedule) {
    // Like a closed and reopened query, the list is empty while it is read again, so the old
    // and the new rows never take memory at the same time.
    results_.clear();
    results_.shrink_to_fit();
    ResultsReader reader(database_, idSchedule);
    // The statement the reader ran is kept with the list it fills.
    resultsStatement_ = reader.StatementText();
    while (reader.Next()) {
        results_.push_back(reader.Row());
    }
}

std::optional<ResultTexts> DataModule::ReadResultTexts(int idResults) const {
    Statement query(database_, QStringLiteral("select description, dealer, features from results "
                                              "where id_results=:id_results"));
    query.Bind(QStringLiteral(":id_results"), idResults).Run();
    // An id without a row gives nullopt here, while the batch overload gives default texts
    // instead.
    if (!query.Next()) {
        return std::nullopt;
    }
    return ResultTexts{query.TextBlob(0), query.TextBlob(1), query.TextBlob(2)};
}

std::vector<ResultTexts> DataModule::ReadResultTexts(std::span<const int> idResults) const {
    // A few hundred at a time: one statement per card would take minutes for a large list.
    constexpr std::size_t kBatch = 250;
    // One slot per requested id, in the same order, so texts[i] belongs to idResults[i] whatever
    // order the engine returns rows in.
    std::vector<ResultTexts> texts(idResults.size());
    for (std::size_t start = 0; start < idResults.size(); start += kBatch) {
        // Example: 600 ids give batches starting at 0, 250 and 500. The last holds min(250, 100) =
        // 100 ids.
        const std::span<const int> batch =
            idResults.subspan(start, std::min(kBatch, idResults.size() - start));
        QStringList parameters;
        for (std::size_t i = 0; i < batch.size(); ++i) {
            // Each id gets its own named parameter, :id0 up to :id249, so the IN list is bound
            // rather than written into the text.
            parameters.append(QStringLiteral(":id%1").arg(i));
        }
        Statement query(database_, QStringLiteral("select id_results, description, dealer, "
                                                  "features from results where id_results in "
                                                  "(%1)")
                                       .arg(parameters.join(QLatin1Char(','))));
        for (std::size_t i = 0; i < batch.size(); ++i) {
            // The i-th id is bound to the name placed at position i of the IN list.
            query.Bind(parameters[static_cast<qsizetype>(i)], batch[i]);
        }
        query.Run();
        QHash<int, ResultTexts> found;
        while (query.Next()) {
            found.insert(query.Value(0).toInt(),
                         ResultTexts{query.TextBlob(1), query.TextBlob(2), query.TextBlob(3)});
        }
        for (std::size_t i = 0; i < batch.size(); ++i) {
            // An id without a row gets default texts, and an id given twice gets the same texts in
            // both of its slots.
            texts[start + i] = found.value(batch[i]);
        }
    }
    return texts;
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
    // MAX over an empty table is null, which toInt turns into 0, just as a missing row does.
    return query.Next() ? query.Value(0).toInt() : 0;
}

// Rows marked DELETED by RemoveResult are left out, and a null DELETED counts as not deleted. Each
// row comes with its ID_RESULTS. Calling first with LastResultId() and then with the largest id
// returned so far gives only rows stored since.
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
    // Text columns are read as blobs and turned into UTF-8 by toStdString, the encoding
    // InsertResult reads back through FromUtf8.
    const auto text = [&query](int column) { return query.TextBlob(column).toStdString(); };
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
        // Any nonzero DAMAGED reads as true, and InsertResult writes 1 or 0.
        car.Damaged = query.Value(14).toInt() != 0;
        car.Description = text(15);
        car.Dealer = text(16);
        car.Features = text(17);
        stored.emplace_back(query.Value(0).toInt(), std::move(car));
    }
    return stored;
}

// The query does not filter DELETED, so ids of removed results are returned as well.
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
    // Removal only sets a flag and the row stays. KnownIds still returns its id, and
    // InsertResult's merge still matches it, so the vehicle is not stored again.
    Statement(database_,
              QStringLiteral("UPDATE RESULTS SET DELETED =1 WHERE ID_RESULTS=:ID_RESULTS"))
        .Bind(QStringLiteral(":ID_RESULTS"), idResults)
        .Run();
}

// True when the vehicle was stored. False when a row with the same schedule and listing id exists,
// whether the merge matched it or another program inserted it concurrently.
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
    // Narrow fields are widened to int and texts converted from UTF-8 before they are bound by
    // name.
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
            // kDuplicateKey marks the concurrent insert: both merges saw no match, and the second
            // insert hit the unique key.
            return false;
        }
        throw;
    }
    // Example: a second call with the same IdSchedule and Id matches the existing row, inserts
    // nothing, affects 0 rows and returns false.
    return insert.Query().numRowsAffected() > 0;
}

}  // namespace marvolt
