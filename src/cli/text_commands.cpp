// Diagnostics of the scanner engine's text core: what a page body normalises to, what a
// detail page extracts to, and which search address a task gives.
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include "cli/commands.h"
#include "cli/options.h"
#include "cli/task_options.h"
#include "core/car_info.h"
#include "core/debug_log.h"
#include "core/deployment_config.h"
#include "core/json_text.h"
#include "scanner/detail_extraction.h"
#include "scanner/page_text.h"
#include "scanner/search_address.h"
#include "scanner/task_hand_over.h"

namespace marvolt::cli {

namespace {

// The body as raw bytes from FILE, or from standard input for "-" or no argument.
std::string ReadBody(const QString& command, const QStringList& arguments) {
    // A parser of its own, so these commands accept only the single FILE argument.
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("the response body (default: standard input)"));
    Parse(parser, arguments);
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        throw UsageError(command.toStdString() + " takes at most one file");
    }
    // With no file given, "-" is used, which the function comment defines as standard input.
    return ReadInput(files.value(0, QStringLiteral("-")));
}

// fwrite sends the bytes unchanged, so embedded NULs survive. The flush makes the output appear
// before the command returns.
void WriteStdout(std::string_view bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

// Builds one flat JSON object as text, with its members in call order. Nothing checks for
// duplicate keys.
class JsonObject {
  public:
    void Text(std::string_view key, std::string_view value) {
        Key(key);
        AppendJsonString(out_, value);
    }
    void Number(std::string_view key, long long value) {
        Key(key);
        out_ += std::to_string(value);
    }
    void Boolean(std::string_view key, bool value) {
        Key(key);
        out_ += value ? "true" : "false";
    }
    std::string Finish() { return out_ + "\n}\n"; }

  private:
    void Key(std::string_view key) {
        // A size of 1 means only "{" is there yet, so the first member gets no leading comma.
        out_ += out_.size() == 1 ? "\n  " : ",\n  ";
        AppendJsonString(out_, key);
        out_ += ": ";
    }
    std::string out_ = "{";
};

// The keys are the CarInfo field names, written in the order listed.
std::string CarInfoJson(const CarInfo& car) {
    JsonObject json;
    json.Text("CarDescription", car.CarDescription);
    json.Number("Price", car.Price);
    json.Number("Fuel", car.Fuel);
    json.Number("Transmission", car.Transmission);
    json.Text("FirstRegistration", car.FirstRegistration);
    json.Number("Mileage", car.Mileage);
    json.Text("Description", car.Description);
    json.Text("Dealer", car.Dealer);
    json.Text("Features", car.Features);
    json.Number("ConstructionYear", car.ConstructionYear);
    json.Text("SellerCountry", car.SellerCountry);
    json.Number("EngineCapacity", car.EngineCapacity);
    json.Number("IdSchedule", car.IdSchedule);
    json.Number("Id", car.Id);
    json.Number("SellerType", car.SellerType);
    json.Boolean("Damaged", car.Damaged);
    json.Text("PictureUrl", car.PictureUrl);
    json.Number("Power", car.Power);
    json.Number("Climatisation", car.Climatisation);
    json.Number("Doors", car.Doors);
    return json.Finish();
}

}  // namespace

int Normalize(const QStringList& arguments) {
    const std::string body = ReadBody(QStringLiteral("normalize"), arguments);
    WriteStdout(NormalizePage(body));
    return 0;
}

int Extract(const QStringList& arguments) {
    const std::string body = ReadBody(QStringLiteral("extract"), arguments);
    const std::string page = NormalizePage(body);
    CarInfo car;
    // The reset gives the fields the page does not set a known starting value before EvaluatePage
    // fills the rest.
    ResetCarInfo(car);
    // A conversion error, or a page that holds no vehicle, leaves here before anything
    // reaches standard output.
    EvaluatePage(page, car, DebugLog());
    CheckIsVehicle(page, car);
    WriteStdout(CarInfoJson(car));
    return 0;
}

int SearchUrl(const QStringList& arguments) {
    QCommandLineParser parser;
    AddTaskOptions(parser);
    const QCommandLineOption help(QStringLiteral("help"), QStringLiteral("Show the options."));
    parser.addOption(help);
    Parse(parser, arguments);
    if (parser.isSet(help)) {
        Print(QStringLiteral("Usage: marvolt search-url [OPTIONS]\n"
                             "Prints the search address of a task with these column values "
                             "(numbers default to 0, texts to empty):\n") +
              parser.helpText().section(QLatin1Char('\n'), 3));
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        throw UsageError("search-url takes options only");
    }
    // Raw column values, not ReadEditorTaskOptions: any int32 reaches HandOverTask.
    const TaskValues task = ReadTaskOptions(parser);
    // The address starts from the deployment config's site base URL; HandOverTask then adds the
    // task's values to it.
    SearchAddress address(DeploymentConfig::Load().siteBaseUrl.toStdString());
    HandOverTask(task, address);
    WriteStdout(address.Url() + "\n");
    return 0;
}

}  // namespace marvolt::cli
