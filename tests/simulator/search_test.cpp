// The search page: every filter the scanner's address can carry, the order and size of the
// first result page, and listings appearing over time.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "db/reference_data.h"
#include "scanner/page_text.h"
#include "simulator/catalogue.h"
#include "test_site.h"

namespace marvolt::sim {
namespace {

using namespace std::chrono_literals;

// What the scanner's address always starts with after the path.
constexpr char kBaseQuery[] =
    "isSearchRequest=true&lang=en&export=ALSO_EXPORT&sortOption.sortBy=searchNetGrossPrice"
    "&scopeId=C&sortPath=creationTime&defaultOrder=DESCENDING&useCase=ChangeSortOrder"
    "&daysAfterCreation=1";

// The listing ids of a result page in page order, found the way the scanner finds them.
std::vector<std::int32_t> ResultIds(const std::string& body) {
    // The body first goes through NormalizePage, so the regex sees the page as the scanner does.
    // The lazy ".*?" ties each entry marker to the nearest following parkAndCompare input, and
    // group 2 holds that input's id. The regex is static so it is compiled only once.
    const std::string text = NormalizePage(body);
    static const std::regex entry(
        "listEntry (normalAd|eyecatcherContainer).*?name=\"parkAndCompare\" value=\"(\\d+)\"");
    std::vector<std::int32_t> ids;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), entry);
         it != std::sregex_iterator(); ++it) {
        ids.push_back(std::stoi((*it)[2].str()));
    }
    return ids;
}

std::vector<std::int32_t> Search(test::TestSite& site, const std::string& path,
                                 const std::string& query) {
    // The case's query is appended after the fixed base query.
    const auto answer = site.Client()->Get(path + "?" + kBaseQuery + query);
    EXPECT_TRUE(answer) << query;
    // A failed request is recorded as a test failure and yields no ids. The caller's comparison
    // then fails too, and its message names the query.
    if (!answer) {
        return {};
    }
    EXPECT_EQ(answer->status, 200) << query;
    return ResultIds(answer->body);
}

// Walks the reference makes in order and returns the (skip+1)-th one that offers cars and has at
// least two models. Because of &&, skip only counts down on makes that qualify, so skip 1 returns
// the second qualifying make. Throws when there are too few.
const MakeRow& CarMakeWithModels(int skip) {
    for (const auto& make : ReferenceMakes()) {
        const auto models = std::count_if(ReferenceModels().begin(), ReferenceModels().end(),
                                          [&](const ModelRow& m) { return m.idMake == make.id; });
        if (make.cars && models >= 2 && skip-- == 0) {
            return make;
        }
    }
    throw std::logic_error("the reference data has too few car makes");
}

// Model ids of a make, in reference-data order. SetUp indexes [0] and [1], which CarMakeWithModels
// makes valid.
std::vector<int> ModelsOf(int makeId) {
    std::vector<int> ids;
    for (const auto& model : ReferenceModels()) {
        if (model.idMake == makeId) {
            ids.push_back(model.id);
        }
    }
    return ids;
}

// The member pointer chooses which flag to test, for example &MakeRow::trucks. The result is the
// first make with that flag, or 0 when no make has it.
int MakeOffering(bool MakeRow::*kind) {
    for (const auto& make : ReferenceMakes()) {
        if (make.*kind) {
            return make.id;
        }
    }
    return 0;
}

class SearchFilterTest : public ::testing::Test {
  protected:
    // Publishes one base car and variants of it that each change a few fields. Every filter case
    // below can then name the exact set of variants it must return.
    void SetUp() override {
        const auto& make = CarMakeWithModels(0);
        const auto& otherMake = CarMakeWithModels(1);
        makeId_ = make.id;
        otherMakeId_ = otherMake.id;
        otherModelId_ = ModelsOf(make.id)[1];

        // The generated listing only fills the fields that no filter reads. Every field a filter
        // looks at is set explicitly below, and the id is reset to 0 before publishing.
        Listing base = Catalogue(5).Generate(0);
        base.id = 0;
        base.kind = VehicleKind::Cars;
        base.makeId = make.id;
        base.modelId = ModelsOf(make.id)[0];
        base.fuel = 1;
        base.transmission = 1;
        base.climatisation = 1;
        base.doors = 2;
        base.damaged = false;
        base.seller.type = 1;
        base.seller.country = "Germany";
        base.seller.countryCode = "DE";
        base.price = 10000;
        base.mileage = 100000;
        base.capacity = 1600;
        base.power = 80;
        base.registrationYear = 2015;
        base.registrationMonth = 6;

        // Copies the base, applies the change and publishes the result. The label is stored under
        // the id that Publish returns, not under the id of the copy.
        auto add = [&](const std::string& label, auto change) {
            Listing listing = base;
            change(listing);
            labels_[site_.simulator->Publish(listing).id] = label;
        };
        auto same = [](Listing&) {};
        add("base", same);
        // Value 2 in fuel, transmission and climatisation matches DIESEL, AUTOMATIC_GEAR and
        // AUTOMATIC_CLIMATISATION in the cases below. That makes diesel the only answer to each of
        // these three filters.
        add("diesel", [](Listing& l) {
            l.fuel = 2;
            l.transmission = 2;
            l.climatisation = 2;
        });
        // Value 3 matches LPG, SEMIAUTOMATIC_GEAR and NO_CLIMATISATION. The single door is what
        // puts lpg alone under TWO_OR_THREE.
        add("lpg", [](Listing& l) {
            l.fuel = 3;
            l.transmission = 3;
            l.climatisation = 3;
            l.doors = 1;
        });
        // A capacity of 0 puts electric alone under the maxCubicCapacity=1000 case. With 3 doors
        // it is also the only SIX_OR_SEVEN match.
        add("electric", [](Listing& l) {
            l.fuel = 0;
            l.capacity = 0;
            l.doors = 3;
        });
        // Seller type 2 is what ONLY_FSBO_ADS selects. The Polish seller is also the only car that
        // ambitCountry=PL matches.
        add("private_pl", [](Listing& l) {
            l.seller.type = 2;
            l.seller.country = "Poland";
            l.seller.countryCode = "PL";
        });
        add("damaged", [](Listing& l) { l.damaged = true; });
        // The lambda captures otherMake by reference. That is fine because add calls it before
        // SetUp returns.
        add("other_make", [&](Listing& l) {
            l.makeId = otherMake.id;
            l.modelId = ModelsOf(otherMake.id)[0];
        });
        add("other_model", [&](Listing& l) { l.modelId = otherModelId_; });
        add("cheap", [](Listing& l) { l.price = 2000; });
        add("expensive", [](Listing& l) { l.price = 50000; });
        add("old", [](Listing& l) {
            l.registrationYear = 2005;
            l.registrationMonth = 3;
        });
        add("new", [](Listing& l) {
            l.registrationYear = 2023;
            l.registrationMonth = 1;
        });
        add("high_mileage", [](Listing& l) { l.mileage = 300000; });
        // Power 200 and capacity 3000 make this the only variant at or above 150 kW and at or
        // above 2500.
        add("strong", [](Listing& l) {
            l.power = 200;
            l.capacity = 3000;
        });
        // Bikes and the truck have model id 0 and free-text model names, which the
        // modelDescription cases match. They live on other paths, so no car case returns them.
        add("bike", [](Listing& l) {
            l.kind = VehicleKind::Motorcycles;
            l.makeId = MakeOffering(&MakeRow::motorcycles);
            l.modelId = 0;
            l.model = "Street Triple RS";
        });
        add("bike_gs", [](Listing& l) {
            l.kind = VehicleKind::Motorcycles;
            l.makeId = MakeOffering(&MakeRow::motorcycles);
            l.modelId = 0;
            l.model = "R 1250 GS";
        });
        add("truck", [](Listing& l) {
            l.kind = VehicleKind::Trucks;
            l.makeId = MakeOffering(&MakeRow::trucks);
            l.modelId = 0;
            l.model = "Actros 1845";
        });
    }

    // Ids that no variant published show up as "unknown <id>", so a stray listing appears in the
    // failure message instead of vanishing. A set ignores order and duplicates.
    std::set<std::string> Labels(const std::vector<std::int32_t>& ids) {
        std::set<std::string> labels;
        for (auto id : ids) {
            labels.insert(labels_.count(id) ? labels_[id] : "unknown " + std::to_string(id));
        }
        return labels;
    }

    test::TestSite site_;
    std::map<std::int32_t, std::string> labels_;
    int makeId_ = 0;
    int otherMakeId_ = 0;
    int otherModelId_ = 0;
};

TEST_F(SearchFilterTest, EveryParameterNarrowsTheResults) {
    const std::string make = "&makeModelVariant1.makeId=" + std::to_string(makeId_);
    const std::string noDamage = "&damageUnrepaired=NO_DAMAGE_UNREPAIRED";
    const std::string power =
        "&minPowerAsArray=%d&minPowerAsArray=KW&maxPowerAsArray=%d"
        "&maxPowerAsArray=KW";
    // Fills the two "%d" places in order. For example, (150, 0) yields minPowerAsArray=150 and
    // maxPowerAsArray=0.
    auto powerRange = [&](int from, int to) {
        std::string text = power;
        text.replace(text.find("%d"), 2, std::to_string(from));
        text.replace(text.find("%d"), 2, std::to_string(to));
        return text;
    };
    // Every car variant, with the bikes and the truck left out.
    const std::set<std::string> allCars{"base",         "diesel",    "lpg",        "electric",
                                        "private_pl",   "damaged",   "other_make", "other_model",
                                        "cheap",        "expensive", "old",        "new",
                                        "high_mileage", "strong"};
    // Each derived set removes one more label, matching one more filter: no damage, then the make,
    // then a German seller.
    std::set<std::string> undamagedCars = allCars;
    undamagedCars.erase("damaged");
    std::set<std::string> makeUndamaged = undamagedCars;
    makeUndamaged.erase("other_make");
    std::set<std::string> germanUndamaged = makeUndamaged;
    germanUndamaged.erase("private_pl");

    struct Case {
        std::string path;
        std::string query;
        std::set<std::string> expected;
    };
    // Each case must return exactly its set, so a filter that lets too much or too little through
    // fails. For example, diesel has power 80, so powerRange(0, 80) keeps it and powerRange(0, 79)
    // returns nothing. In the same way, "old", registered 2005-03, lies inside 2005-01-01 to
    // 2005-12-31.
    const std::vector<Case> cases = {
        {"/auto/search.html", "&makeModelVariant1.makeId=0", allCars},
        {"/auto/search.html", "&makeModelVariant1.makeId=0" + noDamage, undamagedCars},
        {"/auto/search.html", "&makeModelVariant1.makeId=0&damageUnrepaired=ALSO_DAMAGE_UNREPAIRED",
         allCars},
        {"/auto/search.html",
         "&makeModelVariant1.makeId=0&damageUnrepaired=ONLY_DAMAGE_UNREPAIRED",
         {"damaged"}},
        {"/auto/search.html", make + noDamage, makeUndamaged},
        {"/auto/search.html",
         "&makeModelVariant1.makeId=" + std::to_string(otherMakeId_) + noDamage,
         {"other_make"}},
        {"/auto/search.html",
         make + "&makeModelVariant1.modelId=" + std::to_string(otherModelId_) + noDamage,
         {"other_model"}},
        {"/auto/search.html", make + "&fuels=DIESEL" + noDamage, {"diesel"}},
        {"/auto/search.html", make + "&fuels=LPG" + noDamage, {"lpg"}},
        {"/auto/search.html", make + "&transmissions=AUTOMATIC_GEAR" + noDamage, {"diesel"}},
        {"/auto/search.html", make + "&transmissions=SEMIAUTOMATIC_GEAR" + noDamage, {"lpg"}},
        {"/auto/search.html", make + noDamage + "&adLimitation=ONLY_FSBO_ADS", {"private_pl"}},
        {"/auto/search.html",
         make + noDamage + "&&ambitCountry=PL&&zipcode=00-950&&zipcodeRadius=50",
         {"private_pl"}},
        {"/auto/search.html", make + noDamage + "&&ambitCountry=IT", {}},
        {"/auto/search.html", make + noDamage + "&doorCount=TWO_OR_THREE", {"lpg"}},
        {"/auto/search.html", make + noDamage + "&doorCount=SIX_OR_SEVEN", {"electric"}},
        {"/auto/search.html",
         make + noDamage + "&climatisation=AUTOMATIC_CLIMATISATION",
         {"diesel"}},
        {"/auto/search.html", make + noDamage + "&climatisation=NO_CLIMATISATION", {"lpg"}},
        {"/auto/search.html", make + noDamage + powerRange(150, 0), {"strong"}},
        // Bounds are inclusive; 0 leaves a side open.
        {"/auto/search.html", make + "&fuels=DIESEL" + noDamage + powerRange(0, 80), {"diesel"}},
        {"/auto/search.html", make + "&fuels=DIESEL" + noDamage + powerRange(0, 79), {}},
        {"/auto/search.html",
         make + noDamage + "&minCubicCapacity=2500&maxCubicCapacity=0",
         {"strong"}},
        {"/auto/search.html",
         make + noDamage + "&minCubicCapacity=0&maxCubicCapacity=1000",
         {"electric"}},
        {"/auto/search.html", make + noDamage + "&minPrice=0&maxPrice=5000", {"cheap"}},
        {"/auto/search.html", make + noDamage + "&minPrice=40000&maxPrice=0", {"expensive"}},
        {"/auto/search.html",
         make + noDamage + "&minMileage=250000&maxMileage=0",
         {"high_mileage"}},
        {"/auto/search.html",
         make + noDamage + "&minFirstRegistrationDate=0-01-01&maxFirstRegistrationDate=2010-12-31",
         {"old"}},
        {"/auto/search.html",
         make + noDamage + "&minFirstRegistrationDate=2020-01-01&maxFirstRegistrationDate=0-12-31",
         {"new"}},
        {"/auto/search.html",
         make + noDamage +
             "&minFirstRegistrationDate=2005-01-01&maxFirstRegistrationDate=2005-12-31",
         {"old"}},
        // An address as the scanner builds it, with every kind of separator.
        {"/auto/search.html",
         make + "&fuels=DIESEL" + noDamage +
             "&&ambitCountry=DE&&zipcode=10115&&zipcodeRadius=50&minPrice=0&maxPrice=15000"
             "&minFirstRegistrationDate=2005-01-01&maxFirstRegistrationDate=2016-12-31",
         {"diesel"}},
        {"/motorrad/search.html",
         "&makeModelVariant1.makeId=0&makeModelVariant1.modelDescription=",
         {"bike", "bike_gs"}},
        {"/motorrad/search.html",
         "&makeModelVariant1.makeId=0&makeModelVariant1.modelDescription=street%20triple",
         {"bike"}},
        {"/motorrad/search.html",
         "&makeModelVariant1.makeId=0&makeModelVariant1.modelDescription=Ninja",
         {}},
        {"/lkw/search.html",
         "&makeModelVariant1.makeId=0&makeModelVariant1.modelDescription=actros",
         {"truck"}},
        // Free text comes percent-encoded, or with "+" for a blank as forms send it.
        {"/motorrad/search.html",
         "&makeModelVariant1.makeId=0&makeModelVariant1.modelDescription=R%201250%20GS",
         {"bike_gs"}},
        {"/motorrad/search.html",
         "&makeModelVariant1.makeId=0&makeModelVariant1.modelDescription=r+1250",
         {"bike_gs"}},
        {"/motorrad/search.html",
         "&makeModelVariant1.makeId=0&makeModelVariant1.modelDescription=R%2B1250",
         {}},
        // The postcode narrows nothing here, and an encoded "&" or "=" in it stays inside it.
        {"/auto/search.html",
         make + noDamage + "&&ambitCountry=DE&&zipcode=10115%20Berlin&&zipcodeRadius=50",
         germanUndamaged},
        {"/auto/search.html",
         make + noDamage + "&&ambitCountry=DE&&zipcode=10115+Berlin%26fuels%3DDIESEL",
         germanUndamaged},
        // Unknown parameters and values are ignored, as a tolerant site does.
        {"/auto/search.html", make + noDamage + "&fuels=HYDROGEN&colour=red&&&", makeUndamaged},
    };
    // The failure message shows the path and query of the case that failed.
    for (const auto& c : cases) {
        EXPECT_EQ(Labels(Search(site_, c.path, c.query)), c.expected)
            << c.path << "?..." << c.query;
    }
}

TEST(SearchPageTest, FirstPageListsTheLastDaysNewestTwentyWithEntryMarkers) {
    test::TestSite site;
    // Published and then aged by 25 hours, so daysAfterCreation=1 must leave it out.
    const Listing stale = site.simulator->PublishNow();
    site.clock.Advance(25h);
    std::vector<Listing> published;
    for (int i = 0; i < 25; ++i) {
        Listing listing = Catalogue(9).Generate(static_cast<std::uint64_t>(i));
        listing.id = 0;
        listing.kind = VehicleKind::Cars;
        listing.damaged = false;
        // i % 7 == 3 picks i = 3, 10, 17 and 24. After the reverse, 24, 17 and 10 sit at positions
        // 0, 7 and 14 of the first page, and 3 falls on page two.
        listing.featured = i % 7 == 3;
        published.push_back(site.simulator->Publish(listing));
        site.clock.Advance(1min);
    }
    // After the reverse, published[i] is the listing expected at result position i.
    std::reverse(published.begin(), published.end());  // newest first

    const auto answer = site.Client()->Get(std::string("/auto/search.html?") + kBaseQuery +
                                           "&makeModelVariant1.makeId=0");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->get_header_value("Content-Type"), "text/html; charset=UTF-8");
    const auto ids = ResultIds(answer->body);
    // Twenty-five fresh listings against a page size of 20, so the first page is full.
    ASSERT_EQ(ids.size(), 20u);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(ids[i], published[i].id) << "position " << i;
    }
    EXPECT_EQ(std::count(ids.begin(), ids.end(), stale.id), 0);

    // Featured listings are eye-catchers in their place; every other entry is a normal ad.
    const std::string text = NormalizePage(answer->body);
    // The nearest entry marker before an id's parkAndCompare input decides its kind. It counts as
    // featured only when an eyecatcher marker comes later in the text than the last normal-ad
    // marker.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const auto at = text.find("name=\"parkAndCompare\" value=\"" + std::to_string(ids[i]));
        const auto normal = text.rfind("listEntry normalAd", at);
        const auto eyecatcher = text.rfind("listEntry eyecatcherContainer", at);
        const bool markedFeatured =
            eyecatcher != std::string::npos && (normal == std::string::npos || eyecatcher > normal);
        EXPECT_EQ(markedFeatured, published[i].featured) << "position " << i;
    }
    // A page that is noise and markers: comments, TABs and line breaks must not matter.
    EXPECT_NE(answer->body.find("<!--"), std::string::npos);
    EXPECT_NE(answer->body.find('\t'), std::string::npos);

    const auto second = site.Client()->Get(std::string("/auto/search.html?") + kBaseQuery +
                                           "&makeModelVariant1.makeId=0&pageNumber=2");
    ASSERT_TRUE(second);
    // The remaining five of the twenty-five fresh listings.
    EXPECT_EQ(ResultIds(second->body).size(), 5u);
    EXPECT_TRUE(
        ResultIds(site.Client()->Get("/motorrad/search.html?daysAfterCreation=1")->body).empty());
}

TEST(SearchPageTest, ListingsAppearAtTheRateAndTheSeedFixesTheSequence) {
    SimulatorOptions options;
    options.seed = 11;
    options.ratePerMinute = 2;
    options.backlog = 40;
    // Two sites with the same options and seed must produce the same listings.
    test::TestSite first(options);
    test::TestSite second(options);
    const auto start = first.clock.Now();

    const auto backlog = first.simulator->Listings();
    ASSERT_EQ(backlog.size(), 40u);
    // Counts backlog listings created within the 24 hours up to the start.
    const auto lastDay = std::count_if(backlog.begin(), backlog.end(), [&](const Listing& l) {
        return l.created >= start - 24h && l.created <= start;
    });
    EXPECT_GT(lastDay, 20);
    EXPECT_LT(lastDay, 40);  // some are older than a day and left off the search pages

    first.clock.Advance(10min);
    second.clock.Advance(10min);
    const auto listings = first.simulator->Listings();
    // At 2 per minute, the mean is 20 new listings in 10 minutes. Gaps of 15 s to 45 s allow from
    // 600/45, about 13, up to 600/15 = 40.
    const auto fresh = listings.size() - backlog.size();
    // Gaps are half to one and a half times the mean of 30 s.
    EXPECT_GE(fresh, 13u);
    EXPECT_LE(fresh, 40u);
    // Listings come newest first, so creation times never increase along the list.
    for (std::size_t i = 1; i < listings.size(); ++i) {
        EXPECT_GE(listings[i - 1].created, listings[i].created);
    }
    // The newest listing is never dated after the current clock.
    EXPECT_LE(listings.front().created, first.clock.Now());

    const auto again = second.simulator->Listings();
    ASSERT_EQ(again.size(), listings.size());
    // Same seed and same clock steps, so id, creation time and headline agree position by
    // position.
    for (std::size_t i = 0; i < listings.size(); ++i) {
        EXPECT_EQ(again[i].id, listings[i].id);
        EXPECT_EQ(again[i].created, listings[i].created);
        EXPECT_EQ(again[i].headline, listings[i].headline);
    }

    // Without a rate nothing appears by itself, however long the clock runs.
    test::TestSite quiet;
    quiet.clock.Advance(48h);
    EXPECT_TRUE(quiet.simulator->Listings().empty());

    // A published listing is on its kind's search page at once.
    const Listing now = first.simulator->PublishNow();
    // The path follows the listing's kind: auto for cars, motorrad for motorcycles, otherwise lkw.
    const auto ids =
        ResultIds(first.Client()
                      ->Get("/" +
                            std::string(now.kind == VehicleKind::Cars          ? "auto"
                                        : now.kind == VehicleKind::Motorcycles ? "motorrad"
                                                                               : "lkw") +
                            "/search.html?daysAfterCreation=1")
                      ->body);
    ASSERT_FALSE(ids.empty());
    // Results are newest first, so the listing just published leads.
    EXPECT_EQ(ids.front(), now.id);
}

}  // namespace
}  // namespace marvolt::sim
