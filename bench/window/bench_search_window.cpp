// Search as you type at 100,000 entries: from a keystroke in the search window to its first hits painted.
// Yardstick: one whole-document Search for the same query in-process, as the command line does it.
#include "bench_context.h"
#include "large_documents.h"

#include "model/usearch.h"
#include "tools/umodeltexts.h"
#include "ui/usearchform.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct TSearchFixture {
    TDocumentSession Session{CatalogueModelTexts()};
    TDataModel& Model = Session.Model();
    std::unique_ptr<TSearchForm> Form;
    QAbstractItemView* List = nullptr;

    TSearchFixture() {
        EnsureWindowBench();
        FillManyEntriesDocument(Model);
        Form = std::make_unique<TSearchForm>(nullptr);
        Form->SetSession(Session);
        Form->show();
        List = Form->findChild<QAbstractItemView*>(QStringLiteral("ListResults"));
        QApplication::processEvents();
    }

    void Type(const QString& text) {
        QTest::keyClicks(Form->EditSearch, text);
        QElapsedTimer clock;
        clock.start();
        RunUntilIdle(clock, 100);
    }

    // The events of the keystroke are handled until the list holds a line, which is then painted.
    void KeyUntilFirstHits(char key) {
        QTest::keyClick(Form->EditSearch, key);
        while (List->model()->rowCount() == 0)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        PaintNow(*List->viewport());
    }
};

// Never destroyed, like the application object its window needs: a window destroyed at exit, after the toolkit's
// own statics, crashes.
TSearchFixture& Fixture() {
    static TSearchFixture* const fixture = new TSearchFixture;
    return *fixture;
}

// typed: the text already in the edit when the measured key is pressed.
void BM_SearchKey(benchmark::State& state, const char* typed, char key) {
    TSearchFixture& f = Fixture();
    for (auto _ : state) {
        state.PauseTiming();
        f.Form->EditSearch->clear();
        f.Type(QString::fromLatin1(typed));
        state.ResumeTiming();
        f.KeyUntilFirstHits(key);
    }
}

void BM_WholeSearch(benchmark::State& state, const char* query) {
    TSearchFixture& f = Fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(Search(f.Model.RootNode(), query));
}

} // namespace

BENCHMARK_CAPTURE(BM_SearchKey, first, "", 'f')->Name("SearchFirstLetter/ours")->UseRealTime()->Iterations(5);
BENCHMARK_CAPTURE(BM_WholeSearch, first, "f")->Name("SearchFirstLetter/yardstick")->UseRealTime()->Iterations(5);
BENCHMARK_CAPTURE(BM_SearchKey, third, "fo", 'x')->Name("SearchThirdLetter/ours")->UseRealTime()->Iterations(5);
BENCHMARK_CAPTURE(BM_WholeSearch, third, "fox")->Name("SearchThirdLetter/yardstick")->UseRealTime()->Iterations(5);
