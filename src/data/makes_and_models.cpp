#include "data/makes_and_models.h"

#include <algorithm>
#include <array>

#include "data/statement.h"

namespace marvolt {

namespace {

// The MAKE column that flags a make as offered for each vehicle kind, in kind order.
constexpr std::array<const char*, 3> kOfferedForKind = {"CARS", "MOTORCYCLES", "TRUCKS"};

// The code the MODEL table gives car models.
constexpr int kCarModels = 0;

std::vector<NamedId> Listed(Statement& query) {
    query.Run();
    std::vector<NamedId> items;
    while (query.Next()) {
        items.push_back({query.Value(0).toInt(), query.Value(1).toString()});
    }
    return items;
}

bool Holds(const std::vector<NamedId>& items, int id) {
    return std::any_of(items.begin(), items.end(),
                       [id](const NamedId& item) { return item.id == id; });
}

}  // namespace

std::vector<NamedId> MakesForKind(const QSqlDatabase& database, int vehicleKind) {
    if (vehicleKind < 0 || vehicleKind >= static_cast<int>(kOfferedForKind.size())) {
        return {};
    }
    // The column name comes from the fixed table above, never from outside.
    Statement query(database, QStringLiteral("SELECT ID, NAME FROM MAKE WHERE %1 = 1 ORDER BY NAME")
                                  .arg(QLatin1String(kOfferedForKind[vehicleKind])));
    return Listed(query);
}

std::vector<NamedId> CarModelsOfMake(const QSqlDatabase& database, int idMake) {
    Statement query(database, QStringLiteral("SELECT ID, NAME FROM MODEL WHERE ID_MAKE=:ID_MAKE "
                                             "AND KIND=:KIND ORDER BY NAME"));
    query.Bind(QStringLiteral(":ID_MAKE"), idMake).Bind(QStringLiteral(":KIND"), kCarModels);
    return Listed(query);
}

bool MakeOfferedForKind(const QSqlDatabase& database, int vehicleKind, int idMake) {
    return Holds(MakesForKind(database, vehicleKind), idMake);
}

bool ModelOfMake(const QSqlDatabase& database, int idModel, int idMake) {
    return Holds(CarModelsOfMake(database, idMake), idModel);
}

}  // namespace marvolt
