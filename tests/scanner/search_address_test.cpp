/*
 * Checks how SearchAddress builds a search URL from task values. Each vehicle kind gives a fixed
 * path and query. The task's parameters follow in hand-over order, and a coded value that falls
 * outside its table is dropped. HandOverTask fills the address from a TaskValues and Url() reads
 * the result. ParametersOf strips the fixed car part so that most cases compare only the appended
 * parameters. Free texts are percent-encoded in the URL but kept as given by the getters.
 * libcurl's URL parser confirms that the encoded addresses are accepted.
 */
#include "scanner/search_address.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "scanner/task_hand_over.h"

namespace marvolt {
namespace {

// Every expected URL starts with this base, port included.
const std::string kBase = "http://site.test:8080";
// The fixed car search part. SetVehicleKind(0) produces it before any parameter is added, as
// SettersKeepTheirValues shows.
const std::string kCarSearch =
    "/auto/search.html?isSearchRequest=true&lang=en&export=ALSO_EXPORT&sortOption.sortBy="
    "searchNetGrossPrice&scopeId=C&sortPath=creationTime&defaultOrder=DESCENDING&useCase="
    "ChangeSortOrder&daysAfterCreation=1";

std::string AddressOf(const TaskValues& task) {
    SearchAddress address(kBase);
    HandOverTask(task, address);
    return address.Url();
}

// The part of the address after the base search path and query.
std::string ParametersOf(const TaskValues& task) {
    const std::string url = AddressOf(task);
    const std::string prefix = kBase + kCarSearch;
    // A wrong prefix fails here. The std::min below keeps substr in range, since a start past the
    // end would throw.
    EXPECT_EQ(url.substr(0, prefix.size()), prefix);
    return url.substr(std::min(prefix.size(), url.size()));
}

CURLUcode ParseUrl(const std::string& url) {
    // The unique_ptr frees the handle with curl_url_cleanup on return. CURLUE_OK means libcurl
    // accepted the whole URL.
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
    return curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0);
}

// Fuel 2 maps to DIESEL and Germany to DE. The years become 2005-01-01 and 2010-12-31. Model id 0
// sends no model parameter, and the default damage code 0 still sends NO_DAMAGE_UNREPAIRED.
// Country, zip code and radius each start with a doubled ampersand.
TEST(SearchAddressTest, WorkedExampleCarTask) {
    TaskValues task;
    task.vehicleKind = 0;
    task.makeId = 3500;
    task.modelId = 0;
    task.fuel = 2;
    task.country = "Germany";
    task.zip = "10115";
    task.radius = 50;
    task.priceFrom = 0;
    task.priceTo = 15000;
    task.registrationFrom = 2005;
    task.registrationTo = 2010;
    EXPECT_EQ(AddressOf(task),
              kBase +
                  "/auto/search.html?isSearchRequest=true&lang=en&export=ALSO_EXPORT&sortOption."
                  "sortBy=searchNetGrossPrice&scopeId=C&sortPath=creationTime&defaultOrder="
                  "DESCENDING&useCase=ChangeSortOrder&daysAfterCreation=1&makeModelVariant1."
                  "makeId=3500&fuels=DIESEL&damageUnrepaired=NO_DAMAGE_UNREPAIRED&&ambitCountry="
                  "DE&&zipcode=10115&&zipcodeRadius=50&minPrice=0&maxPrice=15000&"
                  "minFirstRegistrationDate=2005-01-01&maxFirstRegistrationDate=2010-12-31");
}

// The expected string shows the hand-over order. idSchedule and the car's model text never appear.
// powerTo -1 and priceTo 0 are still sent because the other bound of each pair is set.
// Registration from 0 gives "0-01-01".
TEST(SearchAddressTest, EveryParameterInHandOverOrder) {
    TaskValues task;
    task.idSchedule = 9;
    task.makeId = 1;
    task.modelId = 2;
    task.model = "ignored for cars";
    task.fuel = 1;
    task.damaged = 2;
    task.transmission = 3;
    task.sellerType = 2;
    task.country = "Austria";
    task.zip = "1010";
    task.radius = 65535;
    task.doors = 3;
    task.climatisation = 3;
    task.powerFrom = 50;
    task.powerTo = -1;
    task.engineFrom = 1000;
    task.engineTo = 2000;
    task.priceFrom = 5000;
    task.priceTo = 0;
    task.mileageFrom = 0;
    task.mileageTo = 90000;
    task.registrationFrom = 0;
    task.registrationTo = 2010;
    EXPECT_EQ(ParametersOf(task),
              "&makeModelVariant1.makeId=1&makeModelVariant1.modelId=2&fuels=PETROL"
              "&damageUnrepaired=ONLY_DAMAGE_UNREPAIRED&transmissions=SEMIAUTOMATIC_GEAR"
              "&adLimitation=ONLY_FSBO_ADS&&ambitCountry=AT&&zipcode=1010&&zipcodeRadius=65535"
              "&doorCount=SIX_OR_SEVEN&climatisation=NO_CLIMATISATION"
              "&minPowerAsArray=50&minPowerAsArray=KW&maxPowerAsArray=-1&maxPowerAsArray=KW"
              "&minCubicCapacity=1000&maxCubicCapacity=2000&minPrice=5000&maxPrice=0"
              "&minMileage=0&maxMileage=90000"
              "&minFirstRegistrationDate=0-01-01&maxFirstRegistrationDate=2010-12-31");
}

// A default task still sends make id 0 and damage code 0. Every other default is left out.
TEST(SearchAddressTest, EmptyTaskSendsMakeAndDamageOnly) {
    EXPECT_EQ(ParametersOf(TaskValues{}),
              "&makeModelVariant1.makeId=0&damageUnrepaired=NO_DAMAGE_UNREPAIRED");
}

// Kind 1 uses the motorrad path with scopeId MB. It sends the model text, even when empty, in
// place of the model id, so 77 is dropped. Kind 2 switches to the lkw path with scopeId AT.
TEST(SearchAddressTest, OtherVehicleKindsSendTheModelText) {
    TaskValues task;
    task.vehicleKind = 1;
    task.modelId = 77;
    EXPECT_EQ(AddressOf(task),
              kBase +
                  "/motorrad/search.html?isSearchRequest=true&lang=en&export=ALSO_EXPORT"
                  "&sortOption.sortBy=searchNetGrossPrice&scopeId=MB&sortPath=creationTime"
                  "&defaultOrder=DESCENDING&useCase=ChangeSortOrder&daysAfterCreation=1"
                  "&makeModelVariant1.makeId=0&makeModelVariant1.modelDescription="
                  "&damageUnrepaired=NO_DAMAGE_UNREPAIRED");
    task.vehicleKind = 2;
    task.model = "Actros";
    const std::string url = AddressOf(task);
    EXPECT_NE(url.find("/lkw/search.html?"), std::string::npos) << url;
    EXPECT_NE(url.find("&scopeId=AT&"), std::string::npos) << url;
    EXPECT_NE(url.find("&makeModelVariant1.modelDescription=Actros&"), std::string::npos) << url;
}

// Only letters, digits and -._~ stay as they are. Every other byte becomes an upper-case %XX. A
// multi-byte UTF-8 character therefore takes one escape per byte.
TEST(SearchAddressTest, PercentEncodesEveryByteButTheUnreservedOnes) {
    const struct {
        const char* text;
        const char* encoded;
    } cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"R 1250 GS", "R%201250%20GS"},
        {"a&b=c+d", "a%26b%3Dc%2Bd"},
        {"50%", "50%25"},
        {"#?/:@!$'()*,;[]", "%23%3F%2F%3A%40%21%24%27%28%29%2A%2C%3B%5B%5D"},
        {"\"<>\\^`{|}", "%22%3C%3E%5C%5E%60%7B%7C%7D"},
        {"\x01\t\r\n\x7F", "%01%09%0D%0A%7F"},
        {"M\xC3\xBCnchen", "M%C3%BCnchen"},  // two bytes of one character
        {"\xE2\x82\xAC \xF0\x9F\x9A\x97", "%E2%82%AC%20%F0%9F%9A%97"},  // three and four
        {"\xFF", "%FF"},  // not UTF-8: still byte by byte
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PercentEncode(c.text), c.encoded) << c.text;
    }
    // The explicit length of 3 keeps the embedded NUL, which a C string would stop at.
    EXPECT_EQ(PercentEncode(std::string_view("a\0b", 3)), "a%00b");
}

// A blank would make the address invalid and an "&" would start a parameter of its own.
TEST(SearchAddressTest, ModelAndZipTextsArePercentEncoded) {
    TaskValues motorcycle;
    motorcycle.vehicleKind = 1;
    motorcycle.model = "R 1250 GS & Adventure";
    const std::string url = AddressOf(motorcycle);
    EXPECT_NE(url.find("&makeModelVariant1.modelDescription=R%201250%20GS%20%26%20Adventure"
                       "&damageUnrepaired="),
              std::string::npos)
        << url;

    TaskValues car;
    car.country = "Germany";
    // A blank and a two-byte ü in the zip text both need encoding.
    car.zip = "10115 Berlin-M\xC3\xBCggelheim";
    car.radius = 10;
    EXPECT_EQ(ParametersOf(car),
              "&makeModelVariant1.makeId=0&damageUnrepaired=NO_DAMAGE_UNREPAIRED&&ambitCountry=DE"
              "&&zipcode=10115%20Berlin-M%C3%BCggelheim&&zipcodeRadius=10");

    // libcurl refuses an address with a blank in it: such a task could never scan.
    for (const std::string& address : {url, AddressOf(car)}) {
        EXPECT_EQ(ParseUrl(address), CURLUE_OK) << address;
    }
    // The same zip text left unencoded makes libcurl refuse the address.
    EXPECT_NE(ParseUrl(kBase + "/auto/search.html?zipcode=10115 Berlin"), CURLUE_OK);

    // What the scanner keeps and reads back is the text itself.
    SearchAddress address(kBase);
    address.SetVehicleKind(0);
    address.SetZip("1 0&1");
    address.SetModelDescription("a b");
    EXPECT_EQ(address.Zip(), "1 0&1");
    EXPECT_EQ(address.Values().model, "a b");
}

// Each case sets one int field through a member pointer and leaves the rest at their defaults. A
// code outside the field's table appends nothing.
TEST(SearchAddressTest, CodedParameters) {
    const struct {
        int TaskValues::*field;
        int code;
        const char* parameter;  // nothing appended when empty
    } cases[] = {
        {&TaskValues::fuel, 2, "&fuels=DIESEL"},
        {&TaskValues::fuel, 3, "&fuels=LPG"},
        {&TaskValues::fuel, 4, ""},
        {&TaskValues::transmission, 1, "&transmissions=MANUAL_GEAR"},
        {&TaskValues::transmission, 2, "&transmissions=AUTOMATIC_GEAR"},
        {&TaskValues::transmission, -1, ""},
        {&TaskValues::sellerType, 1, "&adLimitation=ONLY_DEALER_ADS"},
        {&TaskValues::sellerType, 3, ""},
        {&TaskValues::climatisation, 1, "&climatisation=MANUAL_OR_AUTOMATIC_CLIMATISATION"},
        {&TaskValues::climatisation, 2, "&climatisation=AUTOMATIC_CLIMATISATION"},
        {&TaskValues::climatisation, 4, ""},
        {&TaskValues::doors, 1, "&doorCount=TWO_OR_THREE"},
        {&TaskValues::doors, 2, "&doorCount=FOUR_OR_FIVE"},
        {&TaskValues::doors, 9, ""},
        {&TaskValues::modelId, 5, "&makeModelVariant1.modelId=5"},
        {&TaskValues::modelId, -5, ""},
    };
    for (const auto& c : cases) {
        TaskValues task;
        task.*c.field = c.code;
        // The model id and the fuel go before the damage parameter, the others after it.
        const bool before = c.field == &TaskValues::modelId || c.field == &TaskValues::fuel;
        EXPECT_EQ(ParametersOf(task),
                  std::string("&makeModelVariant1.makeId=0") + (before ? c.parameter : "") +
                      "&damageUnrepaired=NO_DAMAGE_UNREPAIRED" + (before ? "" : c.parameter))
            << c.parameter << " code " << c.code;
    }
}

// Damage codes 0 to 2 map to their parameter, and code 3 drops the parameter altogether. That is
// why the default code 0 still sends it.
TEST(SearchAddressTest, DamageIsAlwaysSentUnlessBeyondItsTable) {
    const struct {
        int code;
        const char* parameter;
    } cases[] = {{0, "&damageUnrepaired=NO_DAMAGE_UNREPAIRED"},
                 {1, "&damageUnrepaired=ALSO_DAMAGE_UNREPAIRED"},
                 {2, "&damageUnrepaired=ONLY_DAMAGE_UNREPAIRED"},
                 {3, ""}};
    for (const auto& c : cases) {
        TaskValues task;
        task.damaged = c.code;
        EXPECT_EQ(ParametersOf(task), std::string("&makeModelVariant1.makeId=0") + c.parameter);
    }
}

// The country name must match the table exactly, so "germany" and "Deutschland" send no
// ambitCountry. Zip code and radius still go whenever the name is non-empty. The radius is skipped
// when the zip is empty.
TEST(SearchAddressTest, CountryZipAndRadius) {
    const struct {
        const char* country;
        const char* zip;
        const char* parameters;
    } cases[] = {
        {"Poland", "00-001", "&&ambitCountry=PL&&zipcode=00-001&&zipcodeRadius=20"},
        {"Italy", "", "&&ambitCountry=IT&&zipcode="},  // no radius without a zip code
        {"Belgium", "1000", "&&ambitCountry=BE&&zipcode=1000&&zipcodeRadius=20"},
        {"Netherlands", "", "&&ambitCountry=NL&&zipcode="},
        {"France", "", "&&ambitCountry=FR&&zipcode="},
        {"", "10115", ""},  // no zip code or radius without a country
        // A name outside the table sends no country, but zip code and radius still go.
        {"Deutschland", "10115", "&&zipcode=10115&&zipcodeRadius=20"},
        {"germany", "", "&&zipcode="},
    };
    for (const auto& c : cases) {
        TaskValues task;
        task.country = c.country;
        task.zip = c.zip;
        task.radius = 20;
        EXPECT_EQ(ParametersOf(task), std::string("&makeModelVariant1.makeId=0&damageUnrepaired="
                                                  "NO_DAMAGE_UNREPAIRED") +
                                          c.parameters)
            << c.country << "/" << c.zip;
    }
}

// A range pair is sent once either bound is non-zero, with the unset bound as 0. For example,
// engineTo 1600 gives minCubicCapacity=0. Each power bound is followed by its KW unit.
TEST(SearchAddressTest, RangesGoOnlyWhenOneBoundIsSet) {
    TaskValues task;
    task.priceFrom = 5000;
    EXPECT_EQ(ParametersOf(task),
              "&makeModelVariant1.makeId=0&damageUnrepaired=NO_DAMAGE_UNREPAIRED"
              "&minPrice=5000&maxPrice=0");
    task = TaskValues{};
    task.engineTo = 1600;
    task.powerFrom = -10;
    EXPECT_EQ(ParametersOf(task),
              "&makeModelVariant1.makeId=0&damageUnrepaired=NO_DAMAGE_UNREPAIRED"
              "&minPowerAsArray=-10&minPowerAsArray=KW&maxPowerAsArray=0&maxPowerAsArray=KW"
              "&minCubicCapacity=0&maxCubicCapacity=1600");
}

TEST(SearchAddressTest, SettersKeepTheirValues) {
    SearchAddress address(kBase);
    // No vehicle kind has been set yet, so there is no URL.
    EXPECT_EQ(address.Url(), "");
    address.SetIdSchedule(12);
    // Values are stored even when the name has no table entry.
    address.SetCountry("Estonia");  // not in the country table, still kept
    address.SetZip("10111");
    address.SetRadius(5);
    EXPECT_EQ(address.IdSchedule(), 12);
    EXPECT_EQ(address.Country(), "Estonia");
    EXPECT_EQ(address.Zip(), "10111");
    EXPECT_EQ(address.Values().radius, 5);
    // The vehicle kind starts a new address; an unknown kind leaves none.
    address.SetVehicleKind(0);
    EXPECT_EQ(address.Url(), kBase + kCarSearch);
    // Kinds 3 and -1 are outside the known kinds, so they clear the URL built for kind 0.
    address.SetVehicleKind(3);
    EXPECT_EQ(address.Url(), "");
    address.SetVehicleKind(-1);
    EXPECT_EQ(address.Url(), "");
}

}  // namespace
}  // namespace marvolt
