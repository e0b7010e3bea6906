// Throughput and memory of the data store on real database files: storing found vehicles, and
// on a large store (100,000 vehicles with 12 KB pictures and 1.5 KB descriptions, built once
// per run) the results list, a card's reads by ID_RESULTS, a `marvolt` command that opens
// the store and the export of every vehicle. Peak memory is the process's high-water mark
// after each benchmark, or the peak of the `marvolt` child for a command.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/car_info.h"
#include "data/data_module.h"
#include "data/database_file.h"

extern char** environ;

namespace {

using marvolt::CarInfo;
using marvolt::DataModule;

constexpr int kLargeStoreRows = 100000;
constexpr std::size_t kPictureBytes = 12 * 1024;
constexpr std::size_t kDescriptionBytes = 1536;
const QString kMeasuredKey = QStringLiteral("SOMEKEY");

// Starts a new high-water mark, so set-up work does not count towards what is measured.
void ResetPeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A field of /proc/self/status in kB ("VmHWM:", the high-water mark, or "VmRSS:"), in MB.
double StatusMegabytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::stod(line.substr(field.size())) / 1024.0;
        }
    }
    return 0;
}

double PeakResidentMegabytes() {
    return StatusMegabytes("VmHWM:");
}

CarInfo Vehicle(int idSchedule, int id, std::size_t pictureBytes) {
    CarInfo car;
    car.IdSchedule = idSchedule;
    car.Id = id;
    car.CarDescription = "Volkswagen Golf 1.6 TDI Comfortline " + std::to_string(id);
    car.Price = 9000 + id % 5000;
    car.Mileage = 100000 + id % 90000;
    car.FirstRegistration = "05/2014";
    car.Description = std::string(kDescriptionBytes, 'd');
    car.Dealer = "Autohaus Beispiel GmbH\r\nHauptstrasse 1\r\n10115 Berlin, Germany";
    car.Features = "ABS, ESP, Navigation system, Parking sensors, Alloy wheels";
    car.Fuel = 2;
    car.Transmission = 1;
    car.Picture.assign(pictureBytes, static_cast<char>(id & 0xFF));
    return car;
}

struct Database {
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("MARVOLT.FDB"));
    Database() { marvolt::CreateDatabaseFile(path); }
};

// An empty store with one setting, the one `marvolt settings get` reads.
const Database& EmptyStore() {
    static const Database store;
    static const bool filled = [] {
        DataModule(store.path).Settings().WriteSetting(kMeasuredKey, QStringLiteral("measured"));
        return true;
    }();
    (void)filled;
    return store;
}

// The large store, with the same setting. Pictures are random bytes: the store never decodes
// them, and random bytes defeat any compression as JPEG data does.
const Database& LargeStore() {
    static const Database store;
    static const bool filled = [] {
        DataModule data(store.path);
        data.Settings().WriteSetting(kMeasuredKey, QStringLiteral("measured"));
        QSqlQuery schedule(data.Database());
        schedule.exec(QStringLiteral(
            "INSERT INTO SCHEDULE (VEHICLE_KIND, ID_MAKE, REGISTRATION_FROM, REGISTRATION_TO) "
            "VALUES (0, 1028, '2000', '2020')"));
        QSqlDatabase handle = data.Database();
        std::mt19937_64 random(42);
        for (int id = 1; id <= kLargeStoreRows; ++id) {
            if (id % 1000 == 1) {
                handle.transaction();
            }
            CarInfo car = Vehicle(1, id, 0);
            car.Picture.resize(kPictureBytes);
            for (std::size_t i = 0; i < kPictureBytes; i += sizeof(std::uint64_t)) {
                const std::uint64_t word = random();
                std::memcpy(car.Picture.data() + i, &word, sizeof word);
            }
            data.InsertResult(car);
            if (id % 1000 == 0 || id == kLargeStoreRows) {
                handle.commit();
            }
        }
        return true;
    }();
    (void)filled;
    return store;
}

// One found vehicle stored per iteration, each committed as it is made.
void BM_InsertResult(benchmark::State& state) {
    Database database;
    DataModule data(database.path);
    ResetPeakResident();
    const auto pictureBytes = static_cast<std::size_t>(state.range(0));
    int id = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const CarInfo car = Vehicle(1, ++id, pictureBytes);
        state.ResumeTiming();
        data.InsertResult(car);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(pictureBytes));
    state.counters["peak_MB"] = PeakResidentMegabytes();
}
BENCHMARK(BM_InsertResult)->Arg(50 * 1024)->Iterations(10000)->Unit(benchmark::kMicrosecond);

// The results list of all tasks over the large store, as the tray program's results view
// loads it. Goal: at most 0.5 s and 120 MB.
void BM_ShowResults(benchmark::State& state) {
    const Database& store = LargeStore();
    DataModule data(store.path);
    ResetPeakResident();
    // What the process held before the list, so the list's own share can be read off.
    state.counters["start_MB"] = StatusMegabytes("VmRSS:");
    for (auto _ : state) {
        data.ShowResults(0);
        if (static_cast<int>(data.Results().size()) != kLargeStoreRows) {
            state.SkipWithError("the results list lost rows");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kLargeStoreRows);
    state.counters["peak_MB"] = PeakResidentMegabytes();
}
BENCHMARK(BM_ShowResults)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// One card's long texts and picture, read by ID_RESULTS from the large store: the lookup
// touches one row, so its cost does not grow with the store.
void BM_ReadCard(benchmark::State& state) {
    const Database& store = LargeStore();
    DataModule data(store.path);
    std::mt19937 random(7);
    QSqlQuery range(data.Database());
    range.exec(QStringLiteral("SELECT MIN(ID_RESULTS), MAX(ID_RESULTS) FROM RESULTS"));
    range.next();
    std::uniform_int_distribution<int> idResults(range.value(0).toInt(), range.value(1).toInt());
    range.finish();
    for (auto _ : state) {
        const int id = idResults(random);
        const auto texts = data.ReadResultTexts(id);
        const auto picture = data.ReadResultPicture(id);
        if (!texts || texts->description.size() != static_cast<qsizetype>(kDescriptionBytes) ||
            !picture || picture->size() != static_cast<qsizetype>(kPictureBytes)) {
            state.SkipWithError("a card read the wrong row");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadCard)->Unit(benchmark::kMicrosecond);

struct CommandRun {
    int status = -1;
    std::string output;
    double seconds = 0;
    double peakMegabytes = 0;
};

// Runs the built `marvolt` with `arguments` under GNU time, which reports the peak resident
// memory of its child alone (this process's own size would be counted in a child it spawned
// itself, as the kernel carries the high-water mark across exec). The time runs from the
// spawn to the end.
CommandRun RunMarvolt(const std::vector<std::string>& arguments) {
    const QTemporaryDir folder;
    const std::string report = folder.filePath(QStringLiteral("time.txt")).toStdString();
    std::vector<std::string> words{"/usr/bin/time", "-f", "%M", "-o", report, MARVOLT_BINARY};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    int output[2];
    if (pipe(output) != 0) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);

    CommandRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    if (spawned == 0) {
        int status = 0;
        waitpid(child, &status, 0);
        run.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        char buffer[256];
        ssize_t count = 0;
        while ((count = read(output[0], buffer, sizeof buffer)) > 0) {
            run.output.append(buffer, static_cast<std::size_t>(count));
        }
        double kilobytes = 0;
        std::ifstream(report) >> kilobytes;
        run.peakMegabytes = kilobytes / 1024.0;
    }
    close(output[0]);
    return run;
}

// `marvolt settings get SOMEKEY` on the empty store (argument 0) and on the large store
// (argument 1). Goal on the large store: at most 1.5 times the empty store's time (compare
// the medians), and at most 80 MB.
void BM_SettingsGetCommand(benchmark::State& state) {
    const Database& store = state.range(0) == 0 ? EmptyStore() : LargeStore();
    double peakMegabytes = 0;
    for (auto _ : state) {
        const CommandRun run = RunMarvolt({"settings", "get", kMeasuredKey.toStdString(),
                                           "--database", store.path.toStdString()});
        if (run.status != 0 || run.output != "measured\n" || run.peakMegabytes <= 0) {
            state.SkipWithError("marvolt settings get failed");
            break;
        }
        state.SetIterationTime(run.seconds);
        peakMegabytes = std::max(peakMegabytes, run.peakMegabytes);
    }
    state.counters["peak_MB"] = peakMegabytes;
}
BENCHMARK(BM_SettingsGetCommand)
    ->ArgName("large")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// `marvolt results export` of the large store, as CSV (argument 0) and as JSON (argument 1),
// into a file. It streams: goal at most 5 s and 100 MB, whatever the store holds.
void BM_ResultsExportCommand(benchmark::State& state) {
    const Database& store = LargeStore();
    const QTemporaryDir folder;
    const std::string output = folder.filePath(QStringLiteral("vehicles")).toStdString();
    const bool json = state.range(0) == 1;
    double peakMegabytes = 0;
    for (auto _ : state) {
        const CommandRun run =
            RunMarvolt({"results", "export", "--format", json ? "json" : "csv", "--output", output,
                        "--database", store.path.toStdString()});
        // CSV: a header line, and per vehicle its line and the dealer's line breaks, which
        // stay in their quoted field. JSON: the brackets' lines and one line per vehicle.
        const std::string dealer = Vehicle(1, 1, 0).Dealer;
        const long perVehicle = json ? 1 : 1 + std::count(dealer.begin(), dealer.end(), '\n');
        std::ifstream written(output);
        const auto lines = std::count(std::istreambuf_iterator<char>(written),
                                      std::istreambuf_iterator<char>(), '\n');
        if (run.status != 0 || lines != kLargeStoreRows * perVehicle + (json ? 2 : 1) ||
            run.peakMegabytes <= 0) {
            state.SkipWithError("marvolt results export failed");
            break;
        }
        state.SetIterationTime(run.seconds);
        peakMegabytes = std::max(peakMegabytes, run.peakMegabytes);
    }
    state.SetItemsProcessed(state.iterations() * kLargeStoreRows);
    state.counters["peak_MB"] = peakMegabytes;
}
BENCHMARK(BM_ResultsExportCommand)
    ->ArgName("json")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
