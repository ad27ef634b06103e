// The questions of File > Export and File > Import: which format or source, and which entries or where to.
#pragma once

#include "ui/udialogseam.h"

[[nodiscard]] bool ShowExportDialog(QWidget* owner, bool hasSelection, TExportChoice& choice);
[[nodiscard]] bool ShowImportDialog(QWidget* owner, bool hasSelection, TImportChoice& choice);
