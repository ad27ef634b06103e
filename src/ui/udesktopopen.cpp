/*
 * Keeps one process-wide opener in a function-local static; OpenWithDesktop calls it when one is
 * set and QDesktopServices otherwise.
 */
#include "ui/udesktopopen.h"

#include <QDesktopServices>

#include <utility>

namespace {

TDesktopOpener& InstalledOpener() {
    static TDesktopOpener opener;
    return opener;
}

} // namespace

bool OpenWithDesktop(const QUrl& url) {
    if (const TDesktopOpener& opener = InstalledOpener())
        return opener(url);
    return QDesktopServices::openUrl(url);
}

TDesktopOpener SetDesktopOpener(TDesktopOpener opener) {
    return std::exchange(InstalledOpener(), std::move(opener));
}
