// The make and model lists of the task editor and `marvolt task add`, on a real database file.
#include "data/makes_and_models.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "data/database_error.h"
#include "data/statement.h"
#include "data_fixture.h"
#include "db/reference_data.h"

namespace marvolt::test {
namespace {

using MakesAndModelsTest = DataTest;

// "id name" lines, for readable comparisons.
std::vector<std::string> Lines(const std::vector<NamedId>& items) {
    std::vector<std::string> lines;
    for (const NamedId& item : items) {
        // Formats each item as its id, a space and its name, so a failed EXPECT_EQ prints whole
        // rows rather than bare values.
        lines.push_back(std::to_string(item.id) + " " + item.name.toStdString());
    }
    return lines;
}

// Builds the expected list from the reference data itself: the makes whose flag `offered` points
// to is set, sorted by name in std::string byte order, in the same "id name" form as Lines.
std::vector<std::string> ReferenceMakesFor(bool MakeRow::*offered) {
    std::vector<MakeRow> makes;
    std::copy_if(ReferenceMakes().begin(), ReferenceMakes().end(), std::back_inserter(makes),
                 [offered](const MakeRow& make) { return make.*offered; });
    std::sort(makes.begin(), makes.end(),
              [](const MakeRow& a, const MakeRow& b) { return a.name < b.name; });
    std::vector<std::string> lines;
    for (const MakeRow& make : makes) {
        lines.push_back(std::to_string(make.id) + " " + make.name);
    }
    return lines;
}

TEST_F(MakesAndModelsTest, EachKindListsTheMakesOfferedForItByName) {
    const struct {
        int kind;
        // The member pointer ties each kind number to the MakeRow flag that decides it: 0 cars, 1
        // motorcycles, 2 trucks.
        bool MakeRow::*offered;
    } kinds[] = {{0, &MakeRow::cars}, {1, &MakeRow::motorcycles}, {2, &MakeRow::trucks}};
    for (const auto& [kind, offered] : kinds) {
        const std::vector<std::string> expected = ReferenceMakesFor(offered);
        // An empty expectation would let an empty answer pass, so the reference data must offer at
        // least one make for each kind.
        ASSERT_FALSE(expected.empty()) << kind;
        EXPECT_EQ(Lines(MakesForKind(Data().Database(), kind)), expected) << kind;
    }
    // Kind numbers outside 0 to 2 give an empty list rather than an error.
    for (const int unknown : {-1, 3}) {
        EXPECT_TRUE(MakesForKind(Data().Database(), unknown).empty()) << unknown;
    }
}

TEST_F(MakesAndModelsTest, OnlyCarModelsOfTheMakeAreListedByName) {
    const int audi = MakeId("Audi");
    // A motorcycle model, and a car model whose id is the highest but whose name comes first.
    Statement(Data().Database(),
              QStringLiteral("INSERT INTO MODEL (ID, ID_MAKE, KIND, NAME) VALUES (90001, %1, 1, "
                             "'A Bike')")
                  .arg(audi))
        .Run();
    // The name starts with a digit, which sorts before every letter, so this row must come first
    // although its id 90002 is the highest.
    Statement(Data().Database(),
              QStringLiteral("INSERT INTO MODEL (ID, ID_MAKE, KIND, NAME) VALUES (90002, %1, 0, "
                             "'100 Avant')")
                  .arg(audi))
        .Run();

    // The inserted car model leads; the motorcycle model 90001 must be missing, and the reference
    // Audi car models follow by name.
    std::vector<std::string> expected{"90002 100 Avant"};
    std::vector<ModelRow> models;
    for (const ModelRow& model : ReferenceModels()) {
        if (model.idMake == audi && model.kind == VehicleKind::Cars) {
            models.push_back(model);
        }
    }
    std::sort(models.begin(), models.end(),
              [](const ModelRow& a, const ModelRow& b) { return a.name < b.name; });
    for (const ModelRow& model : models) {
        expected.push_back(std::to_string(model.id) + " " + model.name);
    }
    // Besides the inserted model at least two reference ones, so the order by name is really
    // tested.
    ASSERT_GT(expected.size(), 2u);
    EXPECT_EQ(Lines(CarModelsOfMake(Data().Database(), audi)), expected);
    // An unknown make gives an empty list.
    EXPECT_TRUE(CarModelsOfMake(Data().Database(), 999999).empty());
}

TEST_F(MakesAndModelsTest, MembershipFollowsTheLists) {
    const int audi = MakeId("Audi");
    const int bmw = MakeId("BMW");
    const int ducati = MakeId("Ducati");
    const int a4 = ModelId("Audi", "A4");
    // Each case is a kind, a make and whether the make is offered for that kind; kind 3 lies
    // outside the known kinds, and BMW is checked for motorcycles.
    const struct {
        const char* name;
        int kind, make;
        bool offered;
    } makes[] = {
        {"car make for cars", 0, audi, true},
        {"car make for motorcycles", 1, audi, false},
        {"motorcycle make for motorcycles", 1, ducati, true},
        {"motorcycle make for cars", 0, ducati, false},
        {"make of two kinds", 1, bmw, true},
        {"unknown make", 0, 999999, false},
        {"unknown kind", 3, audi, false},
    };
    for (const auto& c : makes) {
        EXPECT_EQ(MakeOfferedForKind(Data().Database(), c.kind, c.make), c.offered) << c.name;
    }
    // A4 belongs to Audi only, and an unknown model id to no make.
    EXPECT_TRUE(ModelOfMake(Data().Database(), a4, audi));
    EXPECT_FALSE(ModelOfMake(Data().Database(), a4, bmw));
    EXPECT_FALSE(ModelOfMake(Data().Database(), 999999, audi));
}

TEST_F(MakesAndModelsTest, AFailingQueryRaisesDatabaseError) {
    // Dropping TRUCKS makes every query that reads it fail, while queries for the other kinds
    // still run.
    Statement(Data().Database(), QStringLiteral("ALTER TABLE MAKE DROP TRUCKS")).Run();
    EXPECT_THROW(MakesForKind(Data().Database(), 2), DatabaseError);
    // After the failed query the same connection still lists the cars, with the full reference
    // count.
    EXPECT_EQ(MakesForKind(Data().Database(), 0).size(), ReferenceMakesFor(&MakeRow::cars).size());
    // The membership check for trucks reads the dropped column too and raises as well.
    EXPECT_THROW(MakeOfferedForKind(Data().Database(), 2, MakeId("Iveco")), DatabaseError);
}

}  // namespace
}  // namespace marvolt::test
