// The Check Updates command: starts the separate updater program that lies beside this one.
#pragma once

#include <QString>

class QWidget;

void RunUpdateCheck(QWidget* owner);
// The same with the program's folder given, so tests can place a stand-in updater in a folder of their own.
void RunUpdateCheckIn(QWidget* owner, const QString& programDir);
// The updater's file name on this system.
[[nodiscard]] QString UpdaterFileName();
