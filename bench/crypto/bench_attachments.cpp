// A notebook whose 200 MiB are mostly pictures against one of text only of the same file size: opening and
// saving pictures (Base64 inside the document, a SHA-256 check of each) must cost about what text of the same
// size costs.
#include "picture_documents.h"
#include "sample_document.h"
#include "tools/umodeltexts.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {
// Size in MiB given to both fill functions, so the picture file and the text file come out about
// equal in size and their times can be compared.
constexpr std::size_t kFileMiB = 200;

// Writes both documents from a single model, once, in the constructor, and deletes both files in
// the destructor.
struct TPictureFixture {
    std::string PictureFile = (std::filesystem::temp_directory_path() / "lockleaf_bench_pictures.lockleaf").string();
    std::string TextFile = (std::filesystem::temp_directory_path() / "lockleaf_bench_text.lockleaf").string();

    TPictureFixture() {
        TDataModel model{CatalogueModelTexts()};
        FillPictureDocument(model, kFileMiB);
        model.SaveToFile(PictureFile);
        FillTextDocument(model, kFileMiB);
        model.SaveToFile(TextFile);
    }
    ~TPictureFixture() {
        std::filesystem::remove(PictureFile);
        std::filesystem::remove(TextFile);
    }
};

// Built on the first call, which each benchmark makes before its timed loop, so writing the two
// files is never timed; destroyed at exit.
TPictureFixture& Fixture() {
    static TPictureFixture fixture;
    return fixture;
}

// Sets the password once, then every iteration loads the whole file into the same model. The label
// shifts the byte size down by 20, so 209,715,200 bytes reads as 200 MiB.
void Open(benchmark::State& state, const std::string& fileName) {
    TDataModel model{CatalogueModelTexts()};
    model.SetPassword(SamplePassword);
    for (auto _ : state)
        model.LoadFromFile(fileName);
    state.SetLabel(std::to_string(std::filesystem::file_size(fileName) >> 20) + " MiB file");
}

// Loads once outside the loop so only saving is timed; saving goes to a ".saved" copy so the file
// that the open benchmarks read stays as written.
void Save(benchmark::State& state, const std::string& fileName) {
    TDataModel model{CatalogueModelTexts()};
    model.SetPassword(SamplePassword);
    model.LoadFromFile(fileName);
    const std::string out = fileName + ".saved";
    for (auto _ : state)
        model.SaveToFile(out);
    std::filesystem::remove(out);
}

void PicturesOpenOurs(benchmark::State& state) {
    Open(state, Fixture().PictureFile);
}
void PicturesOpenYardstick(benchmark::State& state) {
    Open(state, Fixture().TextFile);
}
void PicturesSaveOurs(benchmark::State& state) {
    Save(state, Fixture().PictureFile);
}
void PicturesSaveYardstick(benchmark::State& state) {
    Save(state, Fixture().TextFile);
}
} // namespace

// Three fixed iterations of wall time, since each one reads or writes a whole 200 MiB file; the
// text before the slash pairs ours with its yardstick in the table.
BENCHMARK(PicturesOpenOurs)->Name("PicturesOpen/ours")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(PicturesOpenYardstick)
    ->Name("PicturesOpen/yardstick")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(PicturesSaveOurs)->Name("PicturesSave/ours")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(PicturesSaveYardstick)
    ->Name("PicturesSave/yardstick")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
