// The program entry: the real dialogs, the main window, the hidden about box and the event loop.
#include "app/uappcommandline.h"
#include "core/uheaparenas.h"
#include "core/uhugepageheap.h"
#include "crypto/usecrets.h"
#include "lockleaf_version.h"
#include "ui/uabout.h"
#include "ui/umain.h"
#include "ui/urealdialogs.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>

namespace {
// Names the desktop entry and the icon the installed program is known by.
const char* const DesktopId = "io.github.kvlockleaf.KVLockleaf";

int PrintAndExit(const std::string& text) {
    return std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
}

// The command line after the program name, without the "--" that ends the options.
QStringList DocumentArguments() {
    QStringList arguments = QApplication::arguments().mid(1);
    const qsizetype end = arguments.indexOf(QStringLiteral("--"));
    if (end >= 0)
        arguments.removeAt(end);
    return arguments;
}
} // namespace

int main(int argc, char* argv[]) {
    // The window may open a notebook of any size later; a restart costs it little beside its own start.
    RestartWithHugePageHeap(argv, true);
    UseOneHeapArena();
    (void)DisableCoreDumps();
    // Help and version need no display, so they are answered before the application object exists.
    switch (ParseAppCommandLine(std::vector<std::string>(argv + 1, argv + argc))) {
    case TAppRequest::Help:
        return PrintAndExit(AppHelpText());
    case TAppRequest::Version:
        return PrintAndExit(AppVersionText());
    case TAppRequest::OpenWindow:
        break;
    }

    QApplication::setApplicationName(QStringLiteral(LOCKLEAF_PRODUCT_NAME));
    QApplication::setDesktopFileName(QString::fromLatin1(DesktopId));
    QApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon::fromTheme(QString::fromLatin1(DesktopId)));
    TRealDialogs realDialogs;
    SetDialogs(&realDialogs);
    TMainForm mainForm(DocumentArguments());
    TFormAbout formAbout(&mainForm);
    mainForm.SetAboutBox(&formAbout);
    mainForm.show();
    return QApplication::exec();
}
