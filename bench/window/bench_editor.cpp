// A 5 MiB entry in the main window: the time until it is shown (selected and painted), the time until the window
// has gone idle after that, and one keystroke in it. Yardstick: the bare editor component with the same options
// (word wrap, UTF-8, the same font) but no colouring, no gutter and no main window, doing the same.
#include "bench_context.h"
#include "large_documents.h"

#include "editor/ueditorfont.h"
#include "editor/ueditoroptions.h"
#include "editor/usourceeditor.h"
#include "spell/uspellhighlighter.h"
#include "ui/umain.h"
#include "ui/uspelling.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <Qsci/qsciscintilla.h>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int Width = 1100;
constexpr int Height = 850;

struct TEditorFixture {
    std::unique_ptr<TMainForm> Window;
    std::unique_ptr<QsciScintilla> Bare;
    QString LargeText;

    TEditorFixture() {
        EnsureWindowBench();
        Window = std::make_unique<TMainForm>();
        Window->resize(Width, Height);
        Window->show();
        Window->OpenDocument(SavedDocument(QStringLiteral("large_entry.lockleaf"), FillLargeEntryDocument));
        Bare = std::make_unique<QsciScintilla>();
        SetupEditingOptions(*Bare);
        Bare->setFont(ChooseEditorFont());
        // The editor pane's share of the main window.
        Bare->resize(Editor().size());
        Bare->show();
        LargeText = QString::fromStdString(LargeEntryText());
        QApplication::processEvents();
    }

    // The window keeps its widgets private; the editor is found by its object name.
    [[nodiscard]] TSourceEditor& Editor() const {
        return *Window->findChild<TSourceEditor*>(QStringLiteral("FEditor"));
    }

    TEntryTreeNode* Entry(int index) const { return Window->Model().RootNode()->GetChild(index); }

    // Shows the small entry and lets every trace of the large one settle.
    void ShowSmall() {
        Window->SelectEntry(Entry(0), false);
        Bare->setText(QStringLiteral("# Small\r\n"));
        QElapsedTimer clock;
        clock.start();
        RunUntilIdle(clock, 200);
    }
};

TEditorFixture& Fixture() {
    // Left to the end of the process: destroyed among the exit handlers, after Qt's own, the windows crashed.
    static auto* fixture = new TEditorFixture;
    return *fixture;
}

void ShowOurs(TEditorFixture& f) {
    f.Window->SelectEntry(f.Entry(1), false);
    PaintNow(*f.Editor().viewport());
}

void ShowBare(TEditorFixture& f) {
    f.Bare->setText(f.LargeText);
    PaintNow(*f.Bare->viewport());
}

void BM_ShowLargeEntry(benchmark::State& state, void (*show)(TEditorFixture&)) {
    TEditorFixture& f = Fixture();
    for (auto _ : state) {
        state.PauseTiming();
        f.ShowSmall();
        state.ResumeTiming();
        show(f);
    }
}

void BM_IdleAfterLargeEntry(benchmark::State& state, void (*show)(TEditorFixture&)) {
    TEditorFixture& f = Fixture();
    for (auto _ : state) {
        f.ShowSmall();
        QElapsedTimer clock;
        clock.start();
        show(f);
        state.SetIterationTime(RunUntilIdle(clock) / 1e3);
    }
}

// One letter typed in the middle of the shown large entry, until it is painted.
void BM_KeystrokeInLargeEntry(benchmark::State& state, QsciScintilla& (*editor)(TEditorFixture&),
                              void (*show)(TEditorFixture&)) {
    TEditorFixture& f = Fixture();
    f.ShowSmall();
    show(f);
    QElapsedTimer clock;
    clock.start();
    RunUntilIdle(clock);
    QsciScintilla& e = editor(f);
    e.setFocus();
    e.setCursorPosition(e.lines() / 2, 0);
    PaintNow(*e.viewport());
    for (auto _ : state) {
        QTest::keyClick(e.viewport(), Qt::Key_A);
        PaintNow(*e.viewport());
    }
}

// The same keystroke with the spelling check on or off, until its line is checked again as well (the check runs
// on a zero timer after the key, so PaintNow alone would not wait for it).
void BM_KeystrokeWithSpelling(benchmark::State& state, bool spelling) {
    TEditorFixture& f = Fixture();
    auto* spell = f.Window->findChild<TSpelling*>(QStringLiteral("FSpelling"));
    auto* toggle = f.Window->findChild<QAction*>(QStringLiteral("ActionSpelling"));
    if (toggle->isChecked() != spelling)
        toggle->trigger();
    QElapsedTimer loading;
    loading.start();
    while (!spell->IsSettled() && loading.elapsed() < 10000)
        QApplication::processEvents();
    if (spelling && !spell->Checker().IsLoaded()) {
        state.SkipWithError("no dictionary for the program's language is installed");
        return;
    }
    f.ShowSmall();
    ShowOurs(f);
    QElapsedTimer clock;
    clock.start();
    RunUntilIdle(clock);
    TSourceEditor& e = f.Editor();
    e.setFocus();
    e.setCursorPosition(e.lines() / 2, 0);
    PaintNow(*e.viewport());
    for (auto _ : state) {
        QTest::keyClick(e.viewport(), Qt::Key_A);
        do
            QApplication::processEvents();
        while (!spell->IsSettled());
        PaintNow(*e.viewport());
    }
    state.counters["longest_check_ms"] = static_cast<double>(spell->Highlighter().LongestSlice());
}

QsciScintilla& OurEditor(TEditorFixture& f) {
    return f.Editor();
}
QsciScintilla& BareEditor(TEditorFixture& f) {
    return *f.Bare;
}

} // namespace

BENCHMARK_CAPTURE(BM_ShowLargeEntry, ours, ShowOurs)->Name("ShowLargeEntry/ours")->UseRealTime()->Iterations(5);
BENCHMARK_CAPTURE(BM_ShowLargeEntry, yardstick, ShowBare)
    ->Name("ShowLargeEntry/yardstick")
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_IdleAfterLargeEntry, ours, ShowOurs)
    ->Name("IdleAfterLargeEntry/ours")
    ->UseManualTime()
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_IdleAfterLargeEntry, yardstick, ShowBare)
    ->Name("IdleAfterLargeEntry/yardstick")
    ->UseManualTime()
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_KeystrokeInLargeEntry, ours, OurEditor, ShowOurs)
    ->Name("KeystrokeInLargeEntry/ours")
    ->UseRealTime()
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_KeystrokeInLargeEntry, yardstick, BareEditor, ShowBare)
    ->Name("KeystrokeInLargeEntry/yardstick")
    ->UseRealTime()
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_KeystrokeWithSpelling, on, true)
    ->Name("KeystrokeWithSpelling/ours")
    ->UseRealTime()
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_KeystrokeWithSpelling, off, false)
    ->Name("KeystrokeWithSpelling/off")
    ->UseRealTime()
    ->Iterations(20);
