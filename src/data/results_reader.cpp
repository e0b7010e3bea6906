#include "data/results_reader.h"

#include <limits>

namespace marvolt {

namespace {

constexpr qint64 kHour = 3600 * 1000;

QString OrderBy(ResultsOrder order) {
    switch (order) {
        case ResultsOrder::AsStored:
            return {};
        case ResultsOrder::NewestFirst:
            return QStringLiteral("\norder by r.date_added desc, r.id_results desc");
        case ResultsOrder::CheapestFirst:
            return QStringLiteral("\norder by coalesce(r.price, 0), r.id_results");
        case ResultsOrder::LowestMileageFirst:
            return QStringLiteral("\norder by coalesce(r.mileage, 0), r.id_results");
    }
    return {};
}

// A text column of the row. In a sorted read it is looked up by ID_RESULTS once the order is
// known: a sort carries what it is given at its full declared width, and these columns would
// write over a gigabyte into the database's sort files for 100,000 vehicles.
QString TextColumn(const char* column, ResultsOrder order) {
    return order == ResultsOrder::AsStored
               ? QStringLiteral("r.%1").arg(QLatin1String(column))
               : QStringLiteral("(select x.%1 from results x where x.id_results = r.id_results)")
                     .arg(QLatin1String(column));
}

QString StatementOf(int idSchedule, ResultsOrder order, bool withTexts) {
    // Without texts the blob columns stay out: reading them for every row is what made a long
    // list slow and large; a card reads its own by ID_RESULTS. DATE_ADDED comes as wall-clock
    // milliseconds (see ResultsReader::Moment).
    QString statement =
        QStringLiteral(
            "select r.id_results, r.id_schedule, %1, r.engine_capacity, "
            "r.CONSTRUCTION_YEAR, %2, r.mileage, r.price, r.id, r.transmission, "
            "r.fuel, datediff(millisecond from timestamp '1970-01-01 00:00' to "
            "r.DATE_ADDED), r.power, r.climatisation, r.doors")
            .arg(TextColumn("car_description", order), TextColumn("first_registration", order));
    if (withTexts) {
        statement += QStringLiteral(", r.description, r.dealer, r.features");
    }
    statement += QStringLiteral(
        " from results r join schedule s on (s.ID_SCHEDULE = r.ID_SCHEDULE) where "
        "coalesce(deleted,0)=0");
    if (idSchedule > 0) {
        statement += QStringLiteral("\n and s.id_schedule=:id_schedule");
    }
    return statement + OrderBy(order);
}

}  // namespace

ResultsReader::ResultsReader(const QSqlDatabase& database, int idSchedule, ResultsOrder order,
                             bool withTexts)
    : text_(StatementOf(idSchedule, order, withTexts)),
      query_(database, text_),
      withTexts_(withTexts),
      hour_(std::numeric_limits<qint64>::min()) {
    if (idSchedule > 0) {
        query_.Bind(QStringLiteral(":id_schedule"), idSchedule);
    }
    query_.Run();
}

bool ResultsReader::Next() {
    if (!query_.Next()) {
        return false;
    }
    row_.idResults = query_.Value(0).toInt();
    row_.idSchedule = query_.Value(1).toInt();
    row_.carDescription = query_.Value(2).toString();
    row_.engineCapacity = query_.Value(3).toInt();
    row_.constructionYear = query_.Value(4).toInt();
    row_.firstRegistration = query_.Value(5).toString();
    row_.mileage = query_.Value(6).toInt();
    row_.price = query_.Value(7).toInt();
    row_.id = query_.Value(8).toInt();
    row_.transmission = query_.Value(9).toInt();
    row_.fuel = query_.Value(10).toInt();
    row_.dateAdded = Moment(query_.Value(11).toLongLong());
    row_.power = query_.Value(12).toInt();
    row_.climatisation = query_.Value(13).toInt();
    row_.doors = query_.Value(14).toInt();
    if (withTexts_) {
        texts_ = ResultTexts{query_.TextBlob(15), query_.TextBlob(16), query_.TextBlob(17)};
    }
    return true;
}

// Finding the local offset asks the C library, which without TZ reads the time zone file's
// state on every call: too slow for every row of a long list. Offsets change only on the hour,
// so they are found once per wall-clock hour.
QDateTime ResultsReader::Moment(qint64 wallMilliseconds) {
    const qint64 hour = wallMilliseconds / kHour - (wallMilliseconds % kHour < 0 ? 1 : 0);
    if (hour != hour_) {
        const QDateTime start = QDateTime::fromMSecsSinceEpoch(hour * kHour, Qt::UTC);
        offsetSeconds_ = QDateTime(start.date(), start.time(), Qt::LocalTime).offsetFromUtc();
        hour_ = hour;
    }
    return QDateTime::fromMSecsSinceEpoch(wallMilliseconds - offsetSeconds_ * 1000LL,
                                          Qt::OffsetFromUTC, offsetSeconds_);
}

}  // namespace marvolt
