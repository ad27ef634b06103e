// Entries written as one enormous line (minified JSON, a pasted log, a Base64 blob) in the main window: the time
// until a 5 MiB one-line entry is shown, against a small entry; the time until the window is idle after it,
// against the same bytes written in lines; one keystroke in a 1 MiB one-line entry, against the same bytes in
// lines; and the show of a giant one-line entry (LOCKLEAF_BENCH_GIANT_MIB, 50 MiB unless set) with the process's
// peak memory during it, against the show of the small entry.
#include "bench_context.h"
#include "large_documents.h"

#include "editor/usourceeditor.h"
#include "ui/umain.h"

#include <QApplication>
#include <QTest>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>

namespace {

constexpr int Width = 1100;
constexpr int Height = 850;
constexpr std::size_t OneLineBytes = 5u << 20;
constexpr std::size_t TypedOneLineBytes = 1u << 20;

std::size_t GiantBytes() {
    const char* mib = std::getenv("LOCKLEAF_BENCH_GIANT_MIB");
    const long value = mib != nullptr ? std::atol(mib) : 0;
    return static_cast<std::size_t>(value > 0 ? value : 50) << 20;
}

// Minified JSON records with a Base64 field: brackets, quotes and long runs without a blank, all on one line.
std::string OneLineText(std::size_t bytes) {
    static const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve(bytes + 256);
    std::uint32_t state = 77;
    const auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return state >> 16;
    };
    text += '[';
    for (int record = 0; text.size() < bytes; ++record) {
        text += "{\"id\":" + std::to_string(record) + ",\"name\":\"Grüße garden " + std::to_string(next() % 1000) +
                "\",\"tags\":[\"river\",\"lantern\"],\"blob\":\"";
        const unsigned length = 40 + next() % 120;
        for (unsigned i = 0; i < length; ++i)
            text += Alphabet[next() % 64];
        text += "\"},";
    }
    text.back() = ']';
    return text;
}

// The same bytes in lines: a line break after every record.
std::string InLines(std::string text) {
    for (std::size_t at = text.find("},"); at != std::string::npos; at = text.find("},", at + 2))
        text[at + 1] = '\n';
    return text;
}

void FillOneLineDocument(TDataModel& model) {
    model.ClearTree();
    model.SetPassword(BenchPassword);
    model.SetNodeContent(model.AddNode(model.RootNode(), "Small"), "# Small\r\n\r\nA few words.\r\n");
    model.SetNodeContent(model.AddNode(model.RootNode(), "Small too"), "# Small too\r\n\r\nOther words.\r\n");
    model.SetNodeContent(model.AddNode(model.RootNode(), "One line"), OneLineText(OneLineBytes));
    model.SetNodeContent(model.AddNode(model.RootNode(), "In lines"), InLines(OneLineText(OneLineBytes)));
    model.SetNodeContent(model.AddNode(model.RootNode(), "One line, 1 MiB"), OneLineText(TypedOneLineBytes));
    model.SetNodeContent(model.AddNode(model.RootNode(), "In lines, 1 MiB"), InLines(OneLineText(TypedOneLineBytes)));
}

enum EEntry { Small, SmallToo, OneLine, Lines, OneLine1M, Lines1M };

struct TOneLineFixture {
    std::unique_ptr<TMainForm> Window;

    TOneLineFixture() {
        EnsureWindowBench();
        Window = std::make_unique<TMainForm>();
        Window->resize(Width, Height);
        Window->show();
        Window->OpenDocument(SavedDocument(QStringLiteral("one_line.lockleaf"), FillOneLineDocument));
        QApplication::processEvents();
    }

    [[nodiscard]] TSourceEditor& Editor() const {
        return *Window->findChild<TSourceEditor*>(QStringLiteral("FEditor"));
    }

    void Show(EEntry entry) {
        Window->SelectEntry(Window->Model().RootNode()->GetChild(entry), false);
        PaintNow(*Editor().viewport());
    }

    // Shows the small entry and lets every trace of the previous one settle.
    void Settle() {
        Show(Small);
        QElapsedTimer clock;
        clock.start();
        RunUntilIdle(clock, 200);
    }
};

TOneLineFixture& Fixture() {
    // Left to the end of the process, as the other window fixtures.
    static auto* fixture = new TOneLineFixture;
    return *fixture;
}

void BM_ShowOneLine(benchmark::State& state, EEntry entry) {
    TOneLineFixture& f = Fixture();
    for (auto _ : state) {
        state.PauseTiming();
        f.Settle();
        state.ResumeTiming();
        f.Show(entry);
    }
}

void BM_IdleAfterOneLine(benchmark::State& state, EEntry entry) {
    TOneLineFixture& f = Fixture();
    for (auto _ : state) {
        f.Settle();
        QElapsedTimer clock;
        clock.start();
        f.Show(entry);
        state.SetIterationTime(RunUntilIdle(clock) / 1e3);
    }
}

// One letter typed in the middle of the entry's text, until it is painted.
void BM_KeystrokeOneLine(benchmark::State& state, EEntry entry) {
    TOneLineFixture& f = Fixture();
    f.Settle();
    f.Show(entry);
    QElapsedTimer clock;
    clock.start();
    RunUntilIdle(clock);
    TSourceEditor& e = f.Editor();
    e.setFocus();
    const long middle = e.SendScintilla(QsciScintillaBase::SCI_GETLENGTH) / 2;
    e.SendScintilla(QsciScintillaBase::SCI_GOTOPOS,
                    static_cast<unsigned long>(e.SendScintilla(QsciScintillaBase::SCI_POSITIONBEFORE, middle + 1)));
    PaintNow(*e.viewport());
    for (auto _ : state) {
        QTest::keyClick(e.viewport(), Qt::Key_A);
        PaintNow(*e.viewport());
    }
    if (e.isReadOnly())
        state.SkipWithError("the entry is shown read-only");
}

// The peak of the process's resident memory since the last ResetPeakMemory, in bytes.
std::size_t PeakMemory() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return static_cast<std::size_t>(std::atol(line.c_str() + 6)) << 10;
    return 0;
}

void ResetPeakMemory() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct TGiantFixture {
    std::unique_ptr<TMainForm> Window;
    std::size_t Bytes = GiantBytes();

    TGiantFixture() {
        EnsureWindowBench();
        const QString name = QStringLiteral("giant_%1.lockleaf").arg(Bytes >> 20);
        const QString path = SavedDocument(name, [](TDataModel& model) {
            model.ClearTree();
            model.SetPassword(BenchPassword);
            model.SetNodeContent(model.AddNode(model.RootNode(), "Small"), "# Small\r\n");
            model.SetNodeContent(model.AddNode(model.RootNode(), "Small too"), "# Small too\r\n");
            model.SetNodeContent(model.AddNode(model.RootNode(), "Giant"), OneLineText(GiantBytes()));
        });
        Window = std::make_unique<TMainForm>();
        Window->resize(Width, Height);
        Window->show();
        Window->OpenDocument(path);
        QApplication::processEvents();
    }

    void Show(int index) {
        Window->SelectEntry(Window->Model().RootNode()->GetChild(index), false);
        PaintNow(*Window->findChild<TSourceEditor*>(QStringLiteral("FEditor"))->viewport());
    }
};

TGiantFixture& Giant() {
    static auto* fixture = new TGiantFixture;
    return *fixture;
}

// The show of the giant entry until painted; the counters give the process's peak memory during the show and
// the idle time after it, against the entry's size.
void BM_ShowGiantOneLine(benchmark::State& state, int index) {
    TGiantFixture& f = Giant();
    double peak = 0;
    double idle = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.Show(0);
        QElapsedTimer settle;
        settle.start();
        RunUntilIdle(settle, 200);
        ResetPeakMemory();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        f.Show(index);
        state.PauseTiming();
        // Below the window's own idle lock (5 minutes), which would wipe the tree.
        idle = RunUntilIdle(clock, 500, 120000);
        peak = static_cast<double>(PeakMemory());
        state.ResumeTiming();
    }
    state.counters["idle_ms"] = idle;
    state.counters["peak_MiB"] = peak / (1 << 20);
    state.counters["peak_per_size"] = peak / static_cast<double>(f.Bytes);
}

} // namespace

BENCHMARK_CAPTURE(BM_ShowOneLine, ours, OneLine)->Name("ShowOneLineEntry/ours")->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_ShowOneLine, yardstick, SmallToo)
    ->Name("ShowOneLineEntry/yardstick")
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_IdleAfterOneLine, ours, OneLine)
    ->Name("IdleAfterOneLineEntry/ours")
    ->UseManualTime()
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_IdleAfterOneLine, yardstick, Lines)
    ->Name("IdleAfterOneLineEntry/yardstick")
    ->UseManualTime()
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_KeystrokeOneLine, ours, OneLine1M)
    ->Name("KeystrokeOneLineEntry/ours")
    ->UseRealTime()
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_KeystrokeOneLine, yardstick, Lines1M)
    ->Name("KeystrokeOneLineEntry/yardstick")
    ->UseRealTime()
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_ShowGiantOneLine, ours, 2)->Name("ShowGiantOneLineEntry/ours")->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_ShowGiantOneLine, yardstick, 1)
    ->Name("ShowGiantOneLineEntry/yardstick")
    ->UseRealTime()
    ->Iterations(1);
