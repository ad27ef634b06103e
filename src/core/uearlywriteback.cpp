#include "core/uearlywriteback.h"

#include <chrono>

#include <fcntl.h>
#include <unistd.h>

TEarlyWriteBack::TEarlyWriteBack(const std::string& folder) {
#ifdef __linux__
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
        FThread = std::thread([this, fd] { Run(fd); });
#else
    (void)folder;
#endif
}

TEarlyWriteBack::~TEarlyWriteBack() {
    FStop = true;
    if (FThread.joinable())
        FThread.join();
}

void TEarlyWriteBack::Run(int folder) {
#ifdef __linux__
    // Each round writes back what was pending when it began; another program still writing leaves more. The
    // rounds go on until one finds next to nothing to do, or the caller is done.
    constexpr auto QuickRound = std::chrono::milliseconds(5);
    constexpr int MaxRounds = 8;
    for (int round = 0; round < MaxRounds && !FStop; ++round) {
        const auto start = std::chrono::steady_clock::now();
        if (::syncfs(folder) != 0 || std::chrono::steady_clock::now() - start < QuickRound)
            break;
    }
#endif
    ::close(folder);
}
