// Handing a file to the desktop's default program for it (QDesktopServices::openUrl) goes through this seam, so
// that tests see what would be opened instead of launching programs.
#pragma once

#include <QUrl>

#include <functional>

using TDesktopOpener = std::function<bool(const QUrl& url)>;

// Opens url with the desktop's program for it, or hands it to the opener a test installed; false when it could not
// be handed on.
bool OpenWithDesktop(const QUrl& url);
// Installs opener (null: QDesktopServices again) and returns the one before, for the caller to put back.
TDesktopOpener SetDesktopOpener(TDesktopOpener opener);
