// Opening a document of 100,000 entries in the main window until the window is painted, against the in-process
// open of the same file (read, decrypt, parse into the model) that the command line does.
#include "bench_context.h"
#include "large_documents.h"

#include "tools/umodeltexts.h"
#include "ui/umain.h"
#include "ui/umain_treewidget.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <memory>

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

} // namespace

BENCHMARK(BM_OpenWindow)->Name("OpenWindow100k/ours")->UseRealTime()->Iterations(5);
BENCHMARK(BM_OpenModel)->Name("OpenWindow100k/yardstick")->UseRealTime()->Iterations(5);
