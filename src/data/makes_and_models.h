#pragma once

#include <QSqlDatabase>
#include <QString>
#include <vector>

namespace marvolt {

// One entry of the make or model reference list: its id and its name.
struct NamedId {
    int id = 0;
    QString name;
};

// The makes offered for a vehicle kind (0 cars, 1 motorcycles, 2 trucks), by name; none for
// any other kind. Raises DatabaseError.
std::vector<NamedId> MakesForKind(const QSqlDatabase& database, int vehicleKind);

// The car models of a make, by name. Only cars choose a model from a list; the other kinds
// take it as free text. Raises DatabaseError.
std::vector<NamedId> CarModelsOfMake(const QSqlDatabase& database, int idMake);

// Whether the make is one that MakesForKind lists for the kind.
bool MakeOfferedForKind(const QSqlDatabase& database, int vehicleKind, int idMake);

// Whether the model is one that CarModelsOfMake lists for the make.
bool ModelOfMake(const QSqlDatabase& database, int idModel, int idMake);

}  // namespace marvolt
