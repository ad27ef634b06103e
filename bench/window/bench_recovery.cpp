// A recovery copy of a notebook of about 100 MiB: the longest the event loop stood still while the copy was
// taken and written (the window would not repaint or take a key in that time), for the first copy of a window
// (the whole tree is copied, a step at a time) and for one after typing (an entry changed since the last copy).
// Yardstick: the same copy written in one go on the calling thread, as a window without a worker would write it.
#include "bench_context.h"
#include "large_documents.h"

#include "model/urecovery.h"
#include "session/udocumentsession.h"
#include "session/urecoverykeeper.h"
#include "tools/umodeltexts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

// A session holding the large notebook as unsaved changes of a stored document.
struct TRecoveryFixture {
    TDocumentSession Session{CatalogueModelTexts()};
    std::unique_ptr<TRecoveryKeeper> Keeper;

    TRecoveryFixture() {
        EnsureWindowBench();
        Session.Open(SavedDocument(QStringLiteral("recovery_small.lockleaf"), FillLargeEntryDocument),
                     TSecretString(BenchPassword));
        TDataModel large{CatalogueModelTexts()};
        FillLargeNotebook(large);
        Session.ReplaceTree(large.TakeRoot(), TFileState::Recovered);
        // An hour: no timer copy interferes; the benchmark starts each copy itself.
        Keeper = std::make_unique<TRecoveryKeeper>(Session, 3600);
    }
};

TRecoveryFixture& Fixture() {
    static TRecoveryFixture fixture;
    return fixture;
}

// The longest gap between two turns of the event loop from the start of a copy to its end, in seconds; snapshot:
// the part of it that taking the copy of the tree took.
double LongestStallDuringCopy(TRecoveryFixture& fixture, double* snapshot = nullptr) {
    TStallWatch watch;
    QEventLoop loop;
    QObject::connect(fixture.Keeper.get(), &TRecoveryKeeper::Finished, &loop, &QEventLoop::quit);
    // Typing in one entry since the last copy.
    TEntryTreeNode* typedIn = fixture.Session.Model().RootNode()->GetChild(0);
    typedIn->Content += typedIn->Content.size() % 2 == 0 ? "a" : "b";
    fixture.Session.MarkModified();
    watch.Start();
    fixture.Keeper->Tick(); // the step the window's timer takes
    if (snapshot != nullptr)
        *snapshot += watch.SinceLastTurnMs();
    watch.Note();
    if (fixture.Keeper->IsWriting())
        loop.exec();
    watch.Stop();
    return watch.LongestMs() / 1e3;
}

void BM_RecoveryCopyStall(benchmark::State& state) {
    TRecoveryFixture& fixture = Fixture();
    (void)LongestStallDuringCopy(fixture); // the first fills the heap and creates the folder
    double snapshot = 0;
    for (auto _ : state)
        state.SetIterationTime(LongestStallDuringCopy(fixture, &snapshot));
    state.counters["snapshot_ms"] = snapshot / static_cast<double>(state.iterations());
}

void BM_FirstRecoveryCopyStall(benchmark::State& state) {
    TRecoveryFixture& fixture = Fixture();
    double snapshot = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fixture.Keeper = std::make_unique<TRecoveryKeeper>(fixture.Session, 3600);
        state.ResumeTiming();
        state.SetIterationTime(LongestStallDuringCopy(fixture, &snapshot));
    }
    state.counters["first_step_ms"] = snapshot / static_cast<double>(state.iterations());
}

void BM_RecoveryCopyInOneGo(benchmark::State& state) {
    TRecoveryFixture& fixture = Fixture();
    const std::string copy = BenchFile(QStringLiteral("recovery_in_one_go.lockleaf")).toStdString();
    const TDataModel& model = fixture.Session.Model();
    WriteRecoveryCopy(copy, *model.RootNode(), model.Password());
    for (auto _ : state)
        WriteRecoveryCopy(copy, *model.RootNode(), model.Password());
}

} // namespace

BENCHMARK(BM_FirstRecoveryCopyStall)->Name("RecoveryCopy100MiB/first/ours")->UseManualTime()->Iterations(3);
BENCHMARK(BM_RecoveryCopyStall)->Name("RecoveryCopy100MiB/ours")->UseManualTime()->Iterations(3);
BENCHMARK(BM_RecoveryCopyInOneGo)->Name("RecoveryCopy100MiB/yardstick")->UseRealTime()->Iterations(3);
