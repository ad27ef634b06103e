#include "cli/uclicommands.h"
#include "core/uhugepageheap.h"
#include "crypto/usecrets.h"
#include "model/udocumentxml.h"
#include "settings/umessages.h"

#include <QCoreApplication>
#include <QStringList>

#include <string>
#include <vector>

int main(int argc, char* argv[]) {
    // A notebook of many entries is read faster on huge pages; a small one would only pay for the restart.
    RestartWithHugePageHeap(argv, NamesALargeFile(argv + 1, 16ULL << 20));
    (void)DisableCoreDumps();
    // One document per run: its decrypted text is given back while the tree is built, which halves the peak.
    SetPlaintextMemory(TPlaintextMemory::GiveBack);
    QCoreApplication application(argc, argv);
    // The root entry's title shows in search paths; the command line always speaks English.
    LoadMessages("en");

    std::vector<std::string> args;
#ifdef _WIN32
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i)
        args.push_back(arguments[i].toStdString());
#else
    // File names are bytes on these systems; pass them on untouched.
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
#endif
    return RunCli(args);
}
