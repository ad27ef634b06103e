// What every window benchmark shares: the application on the offscreen platform, settings in a temporary folder,
// a dialog seam that answers the password prompt, and a way to tell when the event loop has gone quiet.
#pragma once

#include <QElapsedTimer>
#include <QString>

#include <string>

inline constexpr const char* BenchPassword = "window benchmark password";

// Creates the application and the settings folder once; safe to call from every benchmark.
void EnsureWindowBench();

// A file name in the benchmark's temporary folder.
[[nodiscard]] QString BenchFile(const QString& name);

// Runs the event loop until the process has used (next to) no processor time for quietMs, at most capMs.
// Returns the milliseconds from the clock's start to the end of the last busy moment.
double RunUntilIdle(const QElapsedTimer& clock, int quietMs = 500, int capMs = 60000);

// Processes the events already waiting, then paints the widget at once.
void PaintNow(class QWidget& widget);
