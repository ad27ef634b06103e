/*
 * Holds the installed seam as a raw pointer without owning it; Dialogs throws while none is
 * installed, and SetDialogs swaps it and returns the previous one.
 */
#include "ui/udialogseam.h"

#include <stdexcept>

namespace {

TDialogSeam* InstalledSeam = nullptr;

} // namespace

TDialogSeam& Dialogs() {
    if (InstalledSeam == nullptr)
        throw std::logic_error("no dialogs installed");
    return *InstalledSeam;
}

TDialogSeam* SetDialogs(TDialogSeam* seam) {
    TDialogSeam* const before = InstalledSeam;
    InstalledSeam = seam;
    return before;
}
