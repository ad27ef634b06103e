// Opening a document of 100,000 entries in the main window until the window is painted, against the in-process
// open of the same file (read, decrypt, parse into the model) that the command line does.
// OpenWindowFile does the same for the notebook LOCKLEAF_BENCH_OPEN_FILE names (encrypted under the window
// bench's password; skipped without it), once, and reports the process's peak memory: run each of its two rows
// in a process of its own (--benchmark_filter) for a peak of that row alone.
#include "bench_context.h"
#include "large_documents.h"

#include "tools/umodeltexts.h"
#include "ui/umain.h"
#include "ui/umain_treewidget.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

QString ManyEntriesFile() {
    return SavedDocument(QStringLiteral("many_entries.lockleaf"), FillManyEntriesDocument);
}

void BM_OpenWindow(benchmark::State& state) {
    EnsureWindowBench();
    const QString path = ManyEntriesFile();
    TMainForm window;
    window.resize(1100, 850);
    window.show();
    QApplication::processEvents();
    // One open before the timed ones, as the yardstick has: the first fills the heap and the file cache.
    window.OpenDocument(path);
    PaintNow(window);
    for (auto _ : state) {
        state.PauseTiming();
        window.ActionNewExecute();
        QApplication::processEvents();
        state.ResumeTiming();
        window.OpenDocument(path);
        PaintNow(window);
    }
}

void BM_OpenModel(benchmark::State& state) {
    EnsureWindowBench();
    const std::string path = ManyEntriesFile().toStdString();
    {
        TDataModel warm(CatalogueModelTexts());
        warm.SetPassword(BenchPassword);
        warm.LoadFromFile(path);
    }
    for (auto _ : state) {
        auto model = std::make_unique<TDataModel>(CatalogueModelTexts());
        model->SetPassword(BenchPassword);
        model->LoadFromFile(path);
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
}

std::string OpenFile() {
    const char* path = std::getenv("LOCKLEAF_BENCH_OPEN_FILE");
    return path != nullptr ? path : "";
}

void ReportPeak(benchmark::State& state, const std::string& path) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double peakMiB = static_cast<double>(usage.ru_maxrss) / 1024;
    state.counters["peak_MiB"] = peakMiB;
    state.counters["peak_per_file"] = peakMiB / (static_cast<double>(std::filesystem::file_size(path)) / (1 << 20));
}

void BM_OpenWindowFile(benchmark::State& state) {
    const std::string path = OpenFile();
    if (path.empty()) {
        state.SkipWithError("LOCKLEAF_BENCH_OPEN_FILE is not set");
        return;
    }
    EnsureWindowBench();
    TMainForm window;
    window.resize(1100, 850);
    window.show();
    QApplication::processEvents();
    for (auto _ : state) {
        window.OpenDocument(QString::fromStdString(path));
        PaintNow(window);
    }
    ReportPeak(state, path);
}

void BM_OpenModelFile(benchmark::State& state) {
    const std::string path = OpenFile();
    if (path.empty()) {
        state.SkipWithError("LOCKLEAF_BENCH_OPEN_FILE is not set");
        return;
    }
    EnsureWindowBench();
    for (auto _ : state) {
        TDataModel model(CatalogueModelTexts());
        model.SetPassword(BenchPassword);
        model.LoadFromFile(path);
    }
    ReportPeak(state, path);
}

} // namespace

BENCHMARK(BM_OpenWindow)->Name("OpenWindow100k/ours")->UseRealTime()->Iterations(5);
BENCHMARK(BM_OpenModel)->Name("OpenWindow100k/yardstick")->UseRealTime()->Iterations(5);
BENCHMARK(BM_OpenWindowFile)->Name("OpenWindowFile/ours")->UseRealTime()->Iterations(1);
BENCHMARK(BM_OpenModelFile)->Name("OpenWindowFile/yardstick")->UseRealTime()->Iterations(1);
