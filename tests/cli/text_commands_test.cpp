// The diagnostics `normalize`, `extract` and `search-url`, run as the built `marvolt` binary.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

namespace {

// What one run of the binary gave, with both output streams kept as raw bytes so tests can compare
// them byte for byte, NUL bytes and invalid UTF-8 included.
struct Outcome {
    // -1 is only the starting value; Marvolt always fills it in from the finished process.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the binary named by the MARVOLT_BINARY build macro with the given arguments and feeds
// `input` on standard input. A non-empty configFile is put into MARVOLT_CONFIG in a copy of the
// current environment; an empty one leaves the environment as inherited. Failing to start or to
// finish is only a non-fatal expectation, so the calling test goes on and checks whatever the
// process gave.
Outcome Marvolt(const QStringList& arguments, const QByteArray& input = {},
                const QString& configFile = {}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!configFile.isEmpty()) {
        environment.insert(QStringLiteral("MARVOLT_CONFIG"), configFile);
    }
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(MARVOLT_BINARY), arguments);
    EXPECT_TRUE(process.waitForStarted());
    // Stdin is written and then closed even when `input` is empty, so a command that reads to the
    // end of its input sees end of file at once. Without the close it would wait until the
    // 30-second limit below.
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(30000));
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// The fixture folder comes from the MARVOLT_SCANNER_FIXTURES macro. It is joined to "/" at compile
// time as adjacent string literals, and the name is added at run time.
QString Fixture(const char* name) {
    return QStringLiteral(MARVOLT_SCANNER_FIXTURES "/") + QString::fromUtf8(name);
}

// Every byte of a literal, NUL bytes included.
template <std::size_t N>
QByteArray Bytes(const char (&text)[N]) {
    // N counts the NUL the compiler appends, so N - 1 keeps every written byte. For example,
    // Bytes("a\0b") has N = 4 and gives the 3 bytes a, NUL, b, where the const char* constructor
    // would stop after "a".
    return QByteArray(text, N - 1);
}

// The expected text shows what normalize drops: the CRLF pair, the lone LF, the tab, the doctype
// and the HTML comment. A lone CR, the multi-byte UTF-8 sequences and the NUL byte pass through
// unchanged.
TEST(NormalizeCommandTest, WritesPageTextByteForByte) {
    const QByteArray body =
        Bytes("a\r\nb\nc\td\re<!DOCTYPE html><!-- x -->Gr\xC3\xBCn\xF0\x9F\x9A\x97\x00z");
    const QByteArray expected = Bytes("abcd\reGr\xC3\xBCn\xF0\x9F\x9A\x97\x00z");
    // Reading stdin with no path argument and reading it through "-" must give the same bytes; a
    // file path below must give them too.
    const Outcome fromStdin = Marvolt({QStringLiteral("normalize")}, body);
    EXPECT_EQ(fromStdin.exitCode, 0);
    EXPECT_EQ(fromStdin.out, expected);
    const Outcome fromDash = Marvolt({QStringLiteral("normalize"), QStringLiteral("-")}, body);
    EXPECT_EQ(fromDash.out, expected);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("body.html"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(body);
    // The file is closed, which flushes it, before the child process opens it by path.
    file.close();
    const Outcome fromFile = Marvolt({QStringLiteral("normalize"), path});
    EXPECT_EQ(fromFile.exitCode, 0);
    EXPECT_EQ(fromFile.out, expected);
}

TEST(NormalizeCommandTest, BodyThatIsNotUtf8GivesNothing) {
    // The lone byte \xFC is not a valid UTF-8 sequence. The command still succeeds, exit code 0,
    // but prints nothing at all.
    const Outcome run = Marvolt({QStringLiteral("normalize")}, QByteArray("Gr\xFCn"));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.isEmpty());
}

TEST(ExtractCommandTest, PrintsTheFoundVehicleAsJson) {
    const Outcome run = Marvolt({QStringLiteral("extract"), Fixture("dealer_detail.html")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.out, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << run.out.toStdString();
    const QJsonObject car = document.object();

    // The key names and their order are what scripts rely on.
    const QStringList keys = {QStringLiteral("CarDescription"),
                              QStringLiteral("Price"),
                              QStringLiteral("Fuel"),
                              QStringLiteral("Transmission"),
                              QStringLiteral("FirstRegistration"),
                              QStringLiteral("Mileage"),
                              QStringLiteral("Description"),
                              QStringLiteral("Dealer"),
                              QStringLiteral("Features"),
                              QStringLiteral("ConstructionYear"),
                              QStringLiteral("SellerCountry"),
                              QStringLiteral("EngineCapacity"),
                              QStringLiteral("IdSchedule"),
                              QStringLiteral("Id"),
                              QStringLiteral("SellerType"),
                              QStringLiteral("Damaged"),
                              QStringLiteral("PictureUrl"),
                              QStringLiteral("Power"),
                              QStringLiteral("Climatisation"),
                              QStringLiteral("Doors")};
    // Equal sizes mean no key beyond the listed ones; the loop below checks that each listed key
    // is present.
    EXPECT_EQ(car.size(), keys.size());
    // QJsonObject keeps its keys sorted, not in file order, so the order is checked by byte
    // offsets in the raw output. The search includes the leading quote and the colon, so
    // `"Description":` cannot match inside `"CarDescription":` and `"Id":` cannot match
    // `"IdSchedule":`. A key that is absent gives offset -1, which fails the greater-than check.
    qsizetype previous = -1;
    for (const QString& key : keys) {
        ASSERT_TRUE(car.contains(key)) << key.toStdString();
        const qsizetype at = run.out.indexOf(QByteArray("\"" + key.toUtf8() + "\":"));
        EXPECT_GT(at, previous) << key.toStdString();
        previous = at;
    }
    EXPECT_EQ(car[QStringLiteral("CarDescription")].toString(),
              QStringLiteral("Volkswagen Golf 1.6 TDI Comfortline"));
    // QJsonValue holds every JSON number as a double, so this checks that Price is written as a
    // number and not as a quoted string.
    EXPECT_TRUE(car[QStringLiteral("Price")].isDouble());
    EXPECT_EQ(car[QStringLiteral("Price")].toInt(), 12500);
    EXPECT_EQ(car[QStringLiteral("Mileage")].toInt(), 125000);
    EXPECT_EQ(car[QStringLiteral("Doors")].toInt(), 2);
    EXPECT_TRUE(car[QStringLiteral("Damaged")].isBool());
    EXPECT_FALSE(car[QStringLiteral("Damaged")].toBool());
    // The Dealer text keeps the page's CRLF line breaks, including the empty line at its end.
    EXPECT_EQ(car[QStringLiteral("Dealer")].toString(),
              QString::fromUtf8("Autohaus Schr\xC3\xB6"
                                "der GmbH\r\nHauptstra\xC3\x9F"
                                "e "
                                "12\r\n10115 Berlin, Germany\r\nPhone: +49 30 1234567\r\nWebsite "
                                "http://www.autohaus-schroeder.example\r\n\r\n"));
    EXPECT_EQ(car[QStringLiteral("Description")].toString(),
              QStringLiteral("Well maintained, full service history at VW. Non-smoker vehicle, 2 "
                             "keys. Timing belt \"new\" at 120,000 km."));
    // Integers, not floating-point texts.
    EXPECT_TRUE(run.out.contains("\"EngineCapacity\": 1598,"));
    // The progress lines go to standard error, so standard output holds only the JSON parsed
    // above.
    EXPECT_TRUE(run.err.contains("[Marvolt Scanner] Evaluating page\n"));
    EXPECT_TRUE(
        run.err.contains("[Marvolt Scanner] Evaluate complete. [CarDescription:Volkswagen "
                         "Golf 1.6 TDI Comfortline, Price: 12500, Mileage: 125000]\n"));
}

// The page puts a double quote, a backslash, a control byte 0x01, the DEL byte 0x7F and a
// multi-byte UTF-8 sequence into two fields. The JSON parses only if each of them is escaped or
// encoded correctly, and the values must come back unchanged. The two spaces after the <br/> do
// not reach Description.
TEST(ExtractCommandTest, EscapesEveryText) {
    const QByteArray page =
        "<h1 class=\"makeModelDescription\">Q\"uote \\ back</h1>"
        "<p><strong>Vehicle Description</strong><br/>  tab\x01"
        "ctl \x7F"
        "del \xE2\x82\xAC</p>";
    const Outcome run = Marvolt({QStringLiteral("extract")}, page);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QJsonParseError error;
    const QJsonObject car = QJsonDocument::fromJson(run.out, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << run.out.toStdString();
    EXPECT_EQ(car[QStringLiteral("CarDescription")].toString(), QStringLiteral("Q\"uote \\ back"));
    EXPECT_EQ(car[QStringLiteral("Description")].toString(), QString::fromUtf8("tab\x01"
                                                                               "ctl \x7F"
                                                                               "del \xE2\x82\xAC"));
    // The page has no climatisation details, yet the field still comes out as 3.
    EXPECT_EQ(car[QStringLiteral("Climatisation")].toInt(), 3);
}

TEST(ExtractCommandTest, ConversionErrorPrintsNothingAndFails) {
    // "EUR 12.500" has a dot inside the number, which the Price conversion refuses. The whole
    // extraction then fails with exit code 1 and prints no partial JSON. The error names the field
    // and the offending text, and the "Evaluating page" line is still logged before the failure.
    const Outcome run = Marvolt({QStringLiteral("extract"), QStringLiteral("-")},
                                "<h1 class=\"makeModelDescription\">Car</h1>"
                                "<strong id=\"price_gross\">EUR 12.500</strong>");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains("Price: \"12.500\" is not a valid integer value"))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("[Marvolt Scanner] Evaluating page\n"));
}

TEST(ExtractCommandTest, PageThatHoldsNoVehiclePrintsNothingAndFails) {
    // An empty body and a body whose lone byte \xE9 is not valid UTF-8 give the same reason. An
    // empty headline fails even though a later paragraph has text. EXPECT rather than ASSERT lets
    // every case run.
    const struct {
        const char* name;
        QByteArray body;
        const char* reason;
    } cases[] = {
        {"empty", "", "empty or not well-formed UTF-8"},
        {"not UTF-8", "<h1 class=\"makeModelDescription\">Caf\xE9</h1>",
         "empty or not well-formed UTF-8"},
        {"no headline", "<h1 class=\"makeModelDescription\"></h1><p>Price</p>",
         "gives no headline"},
    };
    for (const auto& c : cases) {
        const Outcome run = Marvolt({QStringLiteral("extract"), QStringLiteral("-")}, c.body);
        EXPECT_EQ(run.exitCode, 1) << c.name;
        EXPECT_TRUE(run.out.isEmpty()) << c.name << ": " << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(c.reason)) << c.name << ": " << run.err.toStdString();
    }
}

TEST(ExtractCommandTest, MissingFileAndExtraArguments) {
    // A missing input file is a run-time failure (1) whose message names the path. Two path
    // arguments to normalize are a usage error (2), the same code as the bad options in
    // BadNumbersAreUsageErrors.
    Outcome run = Marvolt({QStringLiteral("extract"), QStringLiteral("/nonexistent/page.html")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains("/nonexistent/page.html")) << run.err.toStdString();
    run = Marvolt({QStringLiteral("normalize"), QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(run.exitCode, 2);
}

// Each test gets its own temporary configuration file whose [site] BaseUrl becomes the start of
// every URL, so the expected strings do not depend on the user's configuration.
class SearchUrlCommandTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        config_ = dir_.filePath(QStringLiteral("marvolt.ini"));
        QFile file(config_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The QFile goes out of scope at the end of SetUp, which flushes and closes the file
        // before any test starts the binary.
        file.write("[site]\nBaseUrl=http://site.test:9000/\n");
    }

    Outcome SearchUrl(const QStringList& options) {
        // search-url reads nothing from standard input, so the input is empty.
        return Marvolt(QStringList{QStringLiteral("search-url")} + options, {}, config_);
    }

    QTemporaryDir dir_;
    QString config_;
};

TEST_F(SearchUrlCommandTest, WorkedExample) {
    // Options are given here as separate name and value arguments, and as name=value in the tests
    // below; both forms are accepted.
    const Outcome run = SearchUrl({QStringLiteral("--task-id"),
                                   QStringLiteral("3"),
                                   QStringLiteral("--kind"),
                                   QStringLiteral("0"),
                                   QStringLiteral("--make"),
                                   QStringLiteral("3500"),
                                   QStringLiteral("--fuel"),
                                   QStringLiteral("2"),
                                   QStringLiteral("--country"),
                                   QStringLiteral("Germany"),
                                   QStringLiteral("--zip"),
                                   QStringLiteral("10115"),
                                   QStringLiteral("--radius"),
                                   QStringLiteral("50"),
                                   QStringLiteral("--price-to"),
                                   QStringLiteral("15000"),
                                   QStringLiteral("--registration-from"),
                                   QStringLiteral("2005"),
                                   QStringLiteral("--registration-to"),
                                   QStringLiteral("2010")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Traced from the options: kind 0 gives /auto/ and scopeId=C, fuel 2 gives DIESEL, and Germany
    // gives ambitCountry=DE. The years 2005 and 2010 become 2005-01-01 and 2010-12-31. With no
    // --price-from, minPrice is 0, and with no --damaged the URL asks for NO_DAMAGE_UNREPAIRED.
    // The whole URL, every separator and the final newline included, is compared byte for byte.
    EXPECT_EQ(run.out,
              "http://site.test:9000/auto/search.html?isSearchRequest=true&lang=en&export="
              "ALSO_EXPORT&sortOption.sortBy=searchNetGrossPrice&scopeId=C&sortPath=creationTime&"
              "defaultOrder=DESCENDING&useCase=ChangeSortOrder&daysAfterCreation=1&"
              "makeModelVariant1.makeId=3500&fuels=DIESEL&damageUnrepaired=NO_DAMAGE_UNREPAIRED&&"
              "ambitCountry=DE&&zipcode=10115&&zipcodeRadius=50&minPrice=0&maxPrice=15000&"
              "minFirstRegistrationDate=2005-01-01&maxFirstRegistrationDate=2010-12-31\n");
}

TEST_F(SearchUrlCommandTest, EveryOptionReachesItsColumn) {
    const Outcome run = SearchUrl({QStringLiteral("--kind=1"),
                                   QStringLiteral("--make=7"),
                                   QStringLiteral("--model-id=99"),
                                   QStringLiteral("--model=R 1200 GS"),
                                   QStringLiteral("--fuel=1"),
                                   QStringLiteral("--damaged=1"),
                                   QStringLiteral("--transmission=2"),
                                   QStringLiteral("--seller-type=1"),
                                   QStringLiteral("--country=Nowhere"),
                                   QStringLiteral("--zip=80-831"),
                                   QStringLiteral("--radius=100"),
                                   QStringLiteral("--doors=2"),
                                   QStringLiteral("--climatisation=1"),
                                   QStringLiteral("--power-from=40"),
                                   QStringLiteral("--power-to=90"),
                                   QStringLiteral("--engine-from=600"),
                                   QStringLiteral("--engine-to=1300"),
                                   QStringLiteral("--price-from=1000"),
                                   QStringLiteral("--price-to=9000"),
                                   QStringLiteral("--mileage-from=10"),
                                   QStringLiteral("--mileage-to=50000"),
                                   QStringLiteral("--registration-from=2001"),
                                   QStringLiteral("--registration-to=2020")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QByteArray prefix = "http://site.test:9000/motorrad/search.html?";
    EXPECT_TRUE(run.out.startsWith(prefix)) << run.out.toStdString();
    // Only the start and the end are compared, so the text between the prefix and scopeId is not
    // checked. Sample mappings: kind 1 gives /motorrad/ and scopeId=MB, fuel 1 gives PETROL,
    // damaged 1 gives ALSO_DAMAGE_UNREPAIRED, doors 2 gives FOUR_OR_FIVE. Each power bound is
    // written twice, once with its number and once with KW. The country "Nowhere" gives no
    // ambitCountry, yet zip and radius still appear.
    EXPECT_TRUE(run.out.endsWith(
        "&scopeId=MB&sortPath=creationTime&defaultOrder=DESCENDING&useCase=ChangeSortOrder"
        "&daysAfterCreation=1&makeModelVariant1.makeId=7&makeModelVariant1.modelDescription="
        "R%201200%20GS&fuels=PETROL&damageUnrepaired=ALSO_DAMAGE_UNREPAIRED"
        "&transmissions=AUTOMATIC_GEAR&adLimitation=ONLY_DEALER_ADS&&zipcode=80-831"
        "&&zipcodeRadius=100&doorCount=FOUR_OR_FIVE"
        "&climatisation=MANUAL_OR_AUTOMATIC_CLIMATISATION&minPowerAsArray=40&minPowerAsArray=KW"
        "&maxPowerAsArray=90&maxPowerAsArray=KW&minCubicCapacity=600&maxCubicCapacity=1300"
        "&minPrice=1000&maxPrice=9000&minMileage=10&maxMileage=50000"
        "&minFirstRegistrationDate=2001-01-01&maxFirstRegistrationDate=2020-12-31\n"))
        << run.out.toStdString();
}

TEST_F(SearchUrlCommandTest, FreeTextsArePercentEncoded) {
    const Outcome run = SearchUrl({QStringLiteral("--kind=1"), QStringLiteral("--model=R 1250 GS"),
                                   QStringLiteral("--country=Germany"),
                                   QString::fromUtf8("--zip=10115 M\xC3\xBChlenbeck&x=1")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The space becomes %20, the & and = inside the zip become %26 and %3D, and each non-ASCII
    // byte becomes a %XX escape. So the text "&x=1" cannot add a parameter of its own. Options
    // that are absent still give makeId=0 and zipcodeRadius=0.
    EXPECT_TRUE(run.out.endsWith(
        "&makeModelVariant1.makeId=0&makeModelVariant1.modelDescription=R%201250%20GS"
        "&damageUnrepaired=NO_DAMAGE_UNREPAIRED&&ambitCountry=DE"
        "&&zipcode=10115%20M%C3%BChlenbeck%26x%3D1&&zipcodeRadius=0\n"))
        << run.out.toStdString();
}

// The raw column values go through as they are: the task editor's bounds are for task add.
TEST_F(SearchUrlCommandTest, TakesValuesTheEditorWouldNot) {
    const Outcome run =
        SearchUrl({QStringLiteral("--price-to=100000000"), QStringLiteral("--radius=5000"),
                   QStringLiteral("--country=Germany"), QStringLiteral("--zip=1"),
                   QStringLiteral("--registration-to=2024")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The price and radius limits pass unchecked. With no --registration-from, the year is 0 and
    // is written without padding, giving "0-01-01".
    EXPECT_TRUE(
        run.out.endsWith("&&zipcode=1&&zipcodeRadius=5000&minPrice=0&maxPrice=100000000"
                         "&minFirstRegistrationDate=0-01-01"
                         "&maxFirstRegistrationDate=2024-12-31\n"))
        << run.out.toStdString();
}

TEST_F(SearchUrlCommandTest, ZipAndRadiusNeedACountry) {
    const Outcome run = SearchUrl({QStringLiteral("--zip=10115"), QStringLiteral("--radius=50")});
    EXPECT_EQ(run.exitCode, 0);
    // Without --country, the zip and radius parts are left out entirely, so the URL ends right
    // after damageUnrepaired.
    EXPECT_TRUE(
        run.out.endsWith("&makeModelVariant1.makeId=0&damageUnrepaired="
                         "NO_DAMAGE_UNREPAIRED\n"))
        << run.out.toStdString();
}

TEST_F(SearchUrlCommandTest, BadNumbersAreUsageErrors) {
    // Each option is tried alone: a non-numeric price, a negative radius, 65536 (2^16), a make of
    // 2147483648 (one more than the largest 32-bit signed int) and an unknown option. Each must be
    // a usage error (2) with nothing on standard output and some text on standard error.
    for (const char* option :
         {"--price-to=12k", "--radius=-1", "--radius=65536", "--make=2147483648", "--unknown=1"}) {
        const Outcome run = SearchUrl({QString::fromUtf8(option)});
        EXPECT_EQ(run.exitCode, 2) << option;
        EXPECT_TRUE(run.out.isEmpty()) << option;
        EXPECT_FALSE(run.err.isEmpty()) << option;
    }
}

}  // namespace
