/*
 * Holds the harness that the window benchmarks share. EnsureWindowBench creates one offscreen
 * application, points the configuration folder into a temporary directory and installs a dialog
 * seam that answers the password prompt and one pending export. AnswerNextExport arms the two
 * export answers, and the seam consumes each of them once. RunUntilIdle samples the process's
 * processor time to find when the event loop has gone quiet, and TStallWatch uses a 1 ms heartbeat
 * to find the loop's longest stall.
 */
#include "bench_context.h"

#include "settings/umessages.h"
#include "settings/usettings.h"
#include "ui/udialogseam.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <utility>

namespace {

// The export a benchmark asked for, until the window has asked for it.
std::optional<TExportChoice> nextExport;
// Emptied by SaveFileName on use, so a second export without a new AnswerNextExport aborts.
QString nextExportPath;

// Answers the password prompt with the benchmark password, and an export with what the benchmark asked for; any
// other question is a fault of the benchmark.
class TBenchDialogs : public TDialogSeam {
public:
    TMsgAnswer ShowMessage(QWidget*, const TMessage& message) override {
        std::fprintf(stderr, "unexpected message: %s\n", message.Text.toStdString().c_str());
        std::abort();
    }
    bool InputText(QWidget*, const QString&, const QString&, QString&) override { std::abort(); }
    bool PromptPassword(QWidget*, TSecretString& password, const TPasswordRequest& request) override {
        password.Assign(BenchPassword);
        // A missing Try counts as accepted, and a true result from Try is taken as the password
        // being refused.
        if (request.Try && request.Try(password)) {
            std::fprintf(stderr, "the bench password was refused\n");
            std::abort();
        }
        return true;
    }
    bool AskNewPassword(QWidget*, TSecretString&) override { std::abort(); }
    QString OpenFileName(QWidget*, const TFileDialogRequest&) override { std::abort(); }
    QString SaveFileName(QWidget*, const TFileDialogRequest&) override {
        if (nextExportPath.isEmpty())
            std::abort();
        return std::exchange(nextExportPath, QString());
    }
    QStringList OpenFileNames(QWidget*, const TFileDialogRequest&) override { std::abort(); }
    QString ExistingFolder(QWidget*, const QString&) override { std::abort(); }
    bool AskExport(QWidget*, bool, TExportChoice& choice) override {
        if (!nextExport)
            std::abort();
        choice = *std::exchange(nextExport, std::nullopt);
        return true;
    }
    bool AskImport(QWidget*, bool, TImportChoice&) override { std::abort(); }
    bool ChoosePrinter(QWidget*, QPrinter&) override { std::abort(); }
    int AskChoice(QWidget*, const TChoiceQuestion&) override { std::abort(); }
};

// Created on first use and kept until exit, so the paths from BenchFile and the configuration
// folder stay valid across benchmarks.
QTemporaryDir& WorkDir() {
    static QTemporaryDir dir;
    return dir;
}

double ProcessCpuMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    // Processor time of the whole process; 2 s and 500,000,000 ns give 2,500 ms.
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

} // namespace

void AnswerNextExport(TExportFormat format, const QString& path) {
    nextExport = TExportChoice{format, false};
    nextExportPath = path;
}

void EnsureWindowBench() {
    if (QApplication::instance() != nullptr)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Kept static because QApplication holds references to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "lockleaf_window_bench";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    setenv("XDG_CONFIG_HOME", WorkDir().filePath(QStringLiteral("config")).toLocal8Bit().constData(), 1);
    SetLanguageDir(LOCKLEAF_SOURCE_DIR "/lang/");
    ResetSettings();
    SetLanguage("en");
    // Kept static so the pointer handed to SetDialogs stays valid after this function returns.
    static TBenchDialogs dialogs;
    SetDialogs(&dialogs);
}

QString BenchFile(const QString& name) {
    return WorkDir().filePath(name);
}

double RunUntilIdle(const QElapsedTimer& clock, int quietMs, int capMs) {
    constexpr int ProbeMs = 20;
    // A probe interval counts as busy when the process used more than a quarter of it.
    constexpr double BusyMs = ProbeMs / 4.0;
    // With 20 ms probes, an interval counts as busy above 5 ms of processor time. If the last busy
    // probe fires at 340 ms and quietMs is 500, the loop quits at the first probe at or after 840
    // ms and returns 340. capMs counts from the clock's start, not from this call.
    double lastBusyEnd = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    double cpu = ProcessCpuMilliseconds();
    QEventLoop loop;
    QTimer probe;
    probe.setInterval(ProbeMs);
    QObject::connect(&probe, &QTimer::timeout, &loop, [&] {
        const double now = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        const double cpuNow = ProcessCpuMilliseconds();
        if (cpuNow - cpu > BusyMs)
            lastBusyEnd = now;
        cpu = cpuNow;
        if (now - lastBusyEnd >= quietMs || now >= capMs)
            loop.quit();
    });
    probe.start();
    loop.exec();
    return lastBusyEnd;
}

void PaintNow(QWidget& widget) {
    QApplication::processEvents();
    widget.repaint();
}

TStallWatch::TStallWatch() {
    FHeartbeat.setInterval(1);
    QObject::connect(&FHeartbeat, &QTimer::timeout, [this] { Note(); });
}

void TStallWatch::Start() {
    // The first gap is measured from the clock's start, so a stall before the first heartbeat
    // counts too.
    FLastTurn = 0;
    FLongest = 0;
    FClock.start();
    FHeartbeat.start();
}

void TStallWatch::Note() {
    const qint64 now = FClock.nsecsElapsed();
    FLongest = std::max(FLongest, now - FLastTurn);
    FLastTurn = now;
}

void TStallWatch::Stop() {
    // Counts the gap up to now, which no heartbeat would see once the timer stops.
    Note();
    FHeartbeat.stop();
}
