// The result cards over a large store (100,000 vehicles with 12 KB JPEG pictures, made by
// make_large_store or given as MARVOLT_LARGE_STORE): sorting the loaded cards, painting one
// viewport page of cards, showing the view with its list loaded, and the peak memory after
// scrolling from the first card to the last. Runs on Qt's offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <fstream>
#include <memory>
#include <string>

#include "app/results_model.h"
#include "app/results_view.h"
#include "data/data_module.h"
#include "large_store.h"
#include "support/pump_events.h"

namespace {

using marvolt::CardSort;
using marvolt::DataModule;
using marvolt::ResultsModel;
using marvolt::ResultsView;
using marvolt::test::PumpUntil;
using namespace std::chrono_literals;

double PeakResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0;
}

void PumpFor(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

const QString& StorePath() {
    static QTemporaryDir folder;
    static const QString path = [] {
        const QByteArray given = qgetenv("MARVOLT_LARGE_STORE");
        if (!given.isEmpty()) {
            return QString::fromLocal8Bit(given);
        }
        const QString made = folder.filePath(QStringLiteral("MARVOLT.FDB"));
        marvolt::bench::MakeLargeStore(made, 100000);
        return made;
    }();
    return path;
}

DataModule& Data() {
    static DataModule data(StorePath());
    return data;
}

// The window's card view, sized as in the window, with every card loaded.
ResultsView& View() {
    static ResultsView* view = [] {
        auto* made = new ResultsView(Data(), QStringLiteral("http://127.0.0.1:8080"));
        made->resize(860, 560);
        made->show();
        made->Load(0);
        PumpUntil([made] { return made->CardCount() > 0; }, 60s);
        return made;
    }();
    return *view;
}

void BM_SortByPrice(benchmark::State& state) {
    Data().ShowResults(0);
    const marvolt::ResultRows rows =
        std::make_shared<const std::vector<marvolt::ResultRow>>(Data().TakeResults());
    ResultsModel model;
    model.SetRows(rows);
    for (auto _ : state) {
        state.PauseTiming();
        model.SetSort(CardSort::InsertDate);
        state.ResumeTiming();
        model.SetSort(CardSort::Price);
    }
    state.counters["cards"] = static_cast<double>(model.rowCount());
}
BENCHMARK(BM_SortByPrice)->Unit(benchmark::kMillisecond);

// One page of cards with their texts and pictures already read, as when the user scrolls back.
void BM_PaintViewportPage(benchmark::State& state) {
    ResultsView& view = View();
    view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum() / 2);
    QImage page(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    view.viewport()->render(&page);
    PumpFor(1500);  // the visible cards' details arrive
    for (auto _ : state) {
        view.viewport()->render(&page);
    }
    state.counters["cards"] = view.CardCount();
}
BENCHMARK(BM_PaintViewportPage)->Unit(benchmark::kMillisecond);

// From the tray click to a painted view: the list was read at start, so showing it is painting.
void BM_ShowLoadedView(benchmark::State& state) {
    ResultsView& view = View();
    QImage page(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        state.PauseTiming();
        view.hide();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        view.show();
        QCoreApplication::processEvents();
        view.viewport()->render(&page);
    }
}
BENCHMARK(BM_ShowLoadedView)->Unit(benchmark::kMillisecond);

// Reading the whole list again off the window's thread, as a new vehicle under "All tasks" does.
void BM_ReloadAllCards(benchmark::State& state) {
    ResultsView& view = View();
    for (auto _ : state) {
        bool done = false;
        const auto connection =
            QObject::connect(&view, &ResultsView::reloaded, [&done] { done = true; });
        view.Load(0);
        PumpUntil([&done] { return done; }, 60s);
        QObject::disconnect(connection);
    }
}
BENCHMARK(BM_ReloadAllCards)->Unit(benchmark::kMillisecond)->Iterations(3);

// Scrolls from the first card to the last a page at a time, painting each page; the peak RSS
// of the process afterwards, with every card's list row loaded.
void BM_ScrollFirstToLastPeakMemory(benchmark::State& state) {
    ResultsView& view = View();
    QScrollBar& bar = *view.horizontalScrollBar();
    QImage page(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    int pages = 0;
    for (auto _ : state) {
        for (int value = 0; value <= bar.maximum(); value += view.viewport()->width() * 40) {
            bar.setValue(value);
            view.viewport()->render(&page);
            QCoreApplication::processEvents();
            ++pages;
        }
        bar.setValue(bar.maximum());
        view.viewport()->render(&page);
        PumpFor(2000);
    }
    state.counters["pages"] = pages;
    state.counters["peak_rss_MB"] = PeakResidentMegabytes();
}
BENCHMARK(BM_ScrollFirstToLastPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
