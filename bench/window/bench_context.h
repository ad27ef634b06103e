// What every window benchmark shares: the application on the offscreen platform, settings in a temporary folder,
// a dialog seam that answers the password prompt, and a way to tell when the event loop has gone quiet.
#pragma once

#include "ui/udialogseam.h"

#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <string>

inline constexpr const char* BenchPassword = "window benchmark password";

// Creates the application and the settings folder once; safe to call from every benchmark.
void EnsureWindowBench();

// The answers File > Export gets next: the format (the whole notebook) and the path; asked once each.
void AnswerNextExport(TExportFormat format, const QString& path);

// A file name in the benchmark's temporary folder.
[[nodiscard]] QString BenchFile(const QString& name);

// Runs the event loop until the process has used (next to) no processor time for quietMs, at most capMs.
// Returns the milliseconds from the clock's start to the end of the last busy moment.
double RunUntilIdle(const QElapsedTimer& clock, int quietMs = 500, int capMs = 60000);

// The longest the event loop stood still since Start: a 1 ms timer notes every turn of the loop. A step that
// runs outside the loop (a call made directly, not from an event) is noted with Note when it returns.
class TStallWatch {
public:
    TStallWatch();
    void Start();
    // Counts the time since the last turn as a stall, and starts a new one now.
    void Note();
    void Stop();
    [[nodiscard]] double LongestMs() const { return static_cast<double>(FLongest) / 1e6; }
    [[nodiscard]] double SinceLastTurnMs() const {
        return static_cast<double>(FClock.nsecsElapsed() - FLastTurn) / 1e6;
    }
    [[nodiscard]] double ElapsedMs() const { return static_cast<double>(FClock.nsecsElapsed()) / 1e6; }

private:
    QElapsedTimer FClock;
    QTimer FHeartbeat;
    qint64 FLastTurn = 0;
    qint64 FLongest = 0;
};

// Processes the events already waiting, then paints the widget at once.
void PaintNow(class QWidget& widget);
