// Save, lock and unlock of a notebook of about 100 MiB in a shown main window: the longest the event loop stood
// still meanwhile (the window would not repaint or answer the desktop in that time), beside the whole time the
// operation took, which is how long a window doing it on its own thread would stand still. Unlock is also set
// beside a fresh open of the same file.
#include "bench_context.h"
#include "large_documents.h"

#include "model/udatamodel.h"
#include "session/udocumentsession.h"
#include "session/urecoverykeeper.h"
#include "ui/umain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

QString LargeNotebookFile() {
    return SavedDocument(QStringLiteral("large_notebook.lockleaf"), FillLargeNotebook);
}

// The window with the large notebook open, made once for every row.
TMainForm& Window() {
    static std::unique_ptr<TMainForm> window = [] {
        EnsureWindowBench();
        auto made = std::make_unique<TMainForm>();
        made->resize(1100, 850);
        made->show();
        made->OpenDocument(LargeNotebookFile());
        PaintNow(*made);
        return made;
    }();
    return *window;
}

struct TStall {
    double LongestMs = 0;
    double WholeMs = 0;
};

// Runs step from inside the event loop and measures the longest gap between two turns of it until step returns.
TStall Measure(const std::function<void()>& step) {
    TStallWatch watch;
    TStall stall;
    bool done = false;
    QTimer::singleShot(0, [&] {
        watch.Start();
        step();
        watch.Stop();
        stall.WholeMs = watch.ElapsedMs();
        done = true;
    });
    while (!done)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    stall.LongestMs = watch.LongestMs();
    return stall;
}

void Unlock(TMainForm& window) {
    window.findChild<QLineEdit*>(QStringLiteral("EditPassword"))->setText(QString::fromLatin1(BenchPassword));
    window.UnlockFromPanel();
}

// ours: the longest stall; yardstick: the whole operation.
void Report(benchmark::State& state, const std::function<TStall()>& round, bool stall) {
    for (auto _ : state) {
        const TStall measured = round();
        state.SetIterationTime((stall ? measured.LongestMs : measured.WholeMs) / 1e3);
    }
}

void BM_SaveStall(benchmark::State& state, bool stall) {
    TMainForm& window = Window();
    Report(
        state,
        [&window] {
            window.Session().MarkModified();
            return Measure([&window] { window.ActionSaveExecute(); });
        },
        stall);
}

void BM_LockStall(benchmark::State& state, bool stall) {
    TMainForm& window = Window();
    Report(
        state,
        [&window] {
            const TStall measured = Measure([&window] { (void)window.LockDocument(false); });
            Unlock(window);
            return measured;
        },
        stall);
}

// The same after a recovery copy, whose snapshot of the tree the lock frees too.
void BM_LockStallAfterACopy(benchmark::State& state) {
    TMainForm& window = Window();
    Report(
        state,
        [&window] {
            window.Session().MarkModified();
            auto* keeper = window.findChild<TRecoveryKeeper*>();
            keeper->Tick();
            while (keeper->IsWriting())
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            const TStall measured = Measure([&window] { (void)window.LockDocument(false); });
            Unlock(window);
            return measured;
        },
        true);
}

void BM_UnlockStall(benchmark::State& state, bool stall) {
    TMainForm& window = Window();
    Report(
        state,
        [&window] {
            (void)window.LockDocument(false);
            return Measure([&window] { Unlock(window); });
        },
        stall);
}

// File > Export of the whole notebook: JSON (one file) and a Markdown folder (a file per entry, then one flush).
void BM_ExportStall(benchmark::State& state, TExportFormat format, bool stall) {
    TMainForm& window = Window();
    const QString path =
        BenchFile(format == TExportFormat::Json ? QStringLiteral("export.json") : QStringLiteral("export-folder"));
    Report(
        state,
        [&] {
            QDir(path).removeRecursively();
            QFile::remove(path);
            AnswerNextExport(format, path);
            return Measure([&window] { window.ActionExportExecute(); });
        },
        stall);
}

// Another writer's version of the file read and merged in (the file itself: a merge that changes nothing still
// reads, compares and copies every entry), then the same read and reloaded.
void BM_OtherWriterStall(benchmark::State& state, bool reload, bool stall) {
    TMainForm& window = Window();
    const std::string path = LargeNotebookFile().toStdString();
    Report(
        state,
        [&] {
            return Measure([&] {
                TDocumentSession& session = window.Session();
                if (reload)
                    session.Reload(session.ReadOtherVersion(path));
                else
                    session.MergeIn(session.ReadOtherVersion(path), true);
            });
        },
        stall);
}

// A fresh open starts, as a new process does and as an unlock does after the lock handed its freed pages back
// to the system, with no free memory in the heap.
void BM_FreshOpen(benchmark::State& state) {
    TMainForm& window = Window();
    const QString path = LargeNotebookFile();
    Report(
        state,
        [&] {
            window.ActionNewExecute();
#if defined(__GLIBC__)
            malloc_trim(0);
#endif
            return Measure([&] { window.OpenDocument(path); });
        },
        false);
}

} // namespace

BENCHMARK_CAPTURE(BM_SaveStall, ours, true)->Name("SaveStall100MiB/ours")->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_SaveStall, yardstick, false)->Name("SaveStall100MiB/yardstick")->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_LockStall, ours, true)->Name("LockStall100MiB/ours")->UseManualTime()->Iterations(3);
BENCHMARK(BM_LockStallAfterACopy)->Name("LockStall100MiB/after a recovery copy/ours")->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_LockStall, yardstick, false)->Name("LockStall100MiB/yardstick")->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_UnlockStall, ours, true)->Name("UnlockStall100MiB/ours")->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_UnlockStall, yardstick, false)
    ->Name("UnlockStall100MiB/yardstick")
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_UnlockStall, whole, false)->Name("Unlock100MiB/ours")->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_ExportStall, ours, TExportFormat::Json, true)
    ->Name("ExportJsonStall100MiB/ours")
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_ExportStall, yardstick, TExportFormat::Json, false)
    ->Name("ExportJsonStall100MiB/yardstick")
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_ExportStall, ours, TExportFormat::MarkdownFolder, true)
    ->Name("ExportMarkdownStall100MiB/ours")
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_ExportStall, yardstick, TExportFormat::MarkdownFolder, false)
    ->Name("ExportMarkdownStall100MiB/yardstick")
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_OtherWriterStall, ours, false, true)
    ->Name("MergeOtherWriterStall100MiB/ours")
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_OtherWriterStall, yardstick, false, false)
    ->Name("MergeOtherWriterStall100MiB/yardstick")
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_OtherWriterStall, ours, true, true)
    ->Name("ReloadOtherWriterStall100MiB/ours")
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_OtherWriterStall, yardstick, true, false)
    ->Name("ReloadOtherWriterStall100MiB/yardstick")
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_FreshOpen)->Name("Unlock100MiB/yardstick")->UseManualTime()->Iterations(3);
