#pragma once

#include <QFont>

// "Consolas" at 13 pixels where installed, otherwise the system's fixed-pitch font at the same height.
QFont ChooseEditorFont();
