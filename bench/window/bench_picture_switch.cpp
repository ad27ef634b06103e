// Switching to an entry that keeps a 20 MiB picture: its text must show as soon as a text-only entry's does, and
// its thumbnail must follow within 300 ms without stopping the event loop (typing goes on meanwhile).
//   PictureSwitch: selecting the picture's entry until the editor shows it, beside the same for an entry of the
//                  same text without the picture;
//   StripSwitch:   the same for an entry with a small file, whose strip shows without any picture to decode;
//   PictureThumbnail: selecting it until its thumbnail is in the strip, beside decoding the same picture to that
//                  size on its own (the floor: what any program showing it must do);
//   PictureStall: the longest the event loop stood still from the selection until the thumbnail arrived, beside
//                  the same for the text-only entry.
#include "bench_context.h"

#include "model/uattachment.h"
#include "model/udatamodel.h"
#include "ui/uattachmentpicture.h"
#include "ui/uattachmentstrip.h"
#include "ui/umain.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Noise compresses badly, so a PNG of this size is about 20 MiB, as a large scan or photo is.
std::string LargePicture() {
    QImage image(2700, 2600, QImage::Format_RGB32);
    QRandomGenerator noise(7);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = noise.generate();
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 0);
    return png.toStdString();
}

const std::string& Picture() {
    static const std::string picture = LargePicture();
    return picture;
}

constexpr const char* kText = "# Holiday\r\n\r\nThe lake from the hut.\r\n";

struct TPictureWindow {
    std::unique_ptr<TMainForm> Window;
    TEntryId PictureEntry = kNoEntryId;
    TEntryId PlainEntry = kNoEntryId;
    TEntryId FileEntry = kNoEntryId;
};

TPictureWindow& Fixture() {
    static TPictureWindow fixture = [] {
        EnsureWindowBench();
        TPictureWindow made;
        made.Window = std::make_unique<TMainForm>();
        made.Window->resize(1100, 850);
        made.Window->show();
        TDataModel& model = made.Window->Model();
        TEntryTreeNode* plain = model.AddNode(model.RootNode(), "Plain");
        model.SetNodeContent(plain, kText);
        TEntryTreeNode* picture = model.AddNode(model.RootNode(), "Picture");
        model.SetNodeContent(picture, kText);
        TEntryTreeNode* file = model.AddNode(model.RootNode(), "File");
        model.SetNodeContent(file, kText);
        made.FileEntry = file->Id();
        model.AddAttachment(made.FileEntry, MakeAttachment("ticket.pdf", TSecretString(std::string("%PDF-1.4 x"))));
        made.PlainEntry = plain->Id();
        made.PictureEntry = picture->Id();
        model.AddAttachment(made.PictureEntry, MakeAttachment("scan.png", TSecretString(Picture())));
        PaintNow(*made.Window);
        return made;
    }();
    return fixture;
}

// Selects entry (after the window showed the first entry and let go of its thumbnails) and measures until done()
// is true: the whole time, and the longest gap between two turns of the event loop.
struct TSwitch {
    double WholeMs = 0;
    double LongestStallMs = 0;
};

TSwitch Switch(TEntryId entry, const std::function<bool()>& done) {
    TPictureWindow& f = Fixture();
    TMainForm& window = *f.Window;
    window.SelectEntry(window.Model().RootNode()->GetChild(0), false);
    window.findChild<TAttachmentStrip*>()->Release();
    PaintNow(window);
    TStallWatch watch;
    watch.Start();
    window.SelectEntry(window.Model().FindEntry(entry), false);
    PaintNow(window);
    while (!done())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    watch.Stop();
    return {watch.ElapsedMs(), watch.LongestMs()};
}

bool Shown() {
    return true;
}

bool ThumbnailShown() {
    const auto* strip = Fixture().Window->findChild<TAttachmentStrip*>();
    return !strip->ThumbnailsPending() && strip->ThumbnailCount() > 0;
}

void BM_SwitchPicture(benchmark::State& state) {
    for (auto _ : state)
        state.SetIterationTime(Switch(Fixture().PictureEntry, Shown).WholeMs / 1e3);
}

void BM_SwitchPlain(benchmark::State& state) {
    for (auto _ : state)
        state.SetIterationTime(Switch(Fixture().PlainEntry, Shown).WholeMs / 1e3);
}

void BM_SwitchFile(benchmark::State& state) {
    for (auto _ : state)
        state.SetIterationTime(Switch(Fixture().FileEntry, Shown).WholeMs / 1e3);
}

void BM_Thumbnail(benchmark::State& state) {
    for (auto _ : state)
        state.SetIterationTime(Switch(Fixture().PictureEntry, ThumbnailShown).WholeMs / 1e3);
}

void BM_DecodeAlone(benchmark::State& state) {
    const int side = TAttachmentStrip::ThumbnailSide;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const QImage image = DecodePicture(Picture(), "image/png", QSize(side, side));
        benchmark::DoNotOptimize(image.width());
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    }
}

void BM_StallPicture(benchmark::State& state) {
    for (auto _ : state)
        state.SetIterationTime(Switch(Fixture().PictureEntry, ThumbnailShown).LongestStallMs / 1e3);
}

void BM_StallPlain(benchmark::State& state) {
    for (auto _ : state)
        state.SetIterationTime(Switch(Fixture().PlainEntry, Shown).LongestStallMs / 1e3);
}

} // namespace

BENCHMARK(BM_SwitchPicture)->Name("PictureSwitch/ours")->UseManualTime()->Iterations(5);
BENCHMARK(BM_SwitchPlain)->Name("PictureSwitch/yardstick")->UseManualTime()->Iterations(5);
BENCHMARK(BM_SwitchFile)->Name("StripSwitch/ours")->UseManualTime()->Iterations(5);
BENCHMARK(BM_SwitchPlain)->Name("StripSwitch/yardstick")->UseManualTime()->Iterations(5);
BENCHMARK(BM_Thumbnail)->Name("PictureThumbnail/ours")->UseManualTime()->Iterations(5);
BENCHMARK(BM_DecodeAlone)->Name("PictureThumbnail/yardstick")->UseManualTime()->Iterations(5);
BENCHMARK(BM_StallPicture)->Name("PictureStall/ours")->UseManualTime()->Iterations(5);
BENCHMARK(BM_StallPlain)->Name("PictureStall/yardstick")->UseManualTime()->Iterations(5);
