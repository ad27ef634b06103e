#include "ui/udialogseam.h"

#include "ui/urealdialogs.h"

namespace {

TDialogSeam* InstalledSeam = nullptr;

TDialogSeam& RealDialogs() {
    static TRealDialogs real;
    return real;
}

} // namespace

TDialogSeam& Dialogs() {
    return InstalledSeam != nullptr ? *InstalledSeam : RealDialogs();
}

void SetDialogs(TDialogSeam* seam) {
    InstalledSeam = seam;
}
