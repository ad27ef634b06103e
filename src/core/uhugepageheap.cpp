#include "core/uhugepageheap.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {
constexpr const char* kTunables = "GLIBC_TUNABLES";
constexpr std::string_view kHugePages = "glibc.malloc.hugetlb=1";
// Set for the restarted program only: what the environment held before, behind a mark that says it was there.
constexpr const char* kRestarted = "LOCKLEAF_HEAP_RESTARTED";

// Transparent huge pages are given to a program that asks for them ("madvise"); "always" needs no asking and
// "never" no restart.
[[maybe_unused]] bool HugePagesOnRequest() {
    std::FILE* file = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "re");
    if (file == nullptr)
        return false;
    std::array<char, 128> line{};
    const bool read = std::fgets(line.data(), line.size(), file) != nullptr;
    std::fclose(file);
    return read && std::strstr(line.data(), "[madvise]") != nullptr;
}

std::string_view BaseName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Under valgrind or a debugger's launcher the running image is another program, which must not be started with
// this one's arguments.
[[maybe_unused]] bool RunsAsItself(const char* argv0) {
    std::array<char, 4096> target{};
    const ssize_t length = readlink("/proc/self/exe", target.data(), target.size() - 1);
    return length > 0 && argv0 != nullptr &&
           BaseName(std::string_view(target.data(), static_cast<std::size_t>(length))) == BaseName(argv0);
}
} // namespace

bool NamesALargeFile(char** argv, unsigned long long bytes) {
    for (char** argument = argv; *argument != nullptr; ++argument) {
        struct stat status {};
        if (**argument != '-' && stat(*argument, &status) == 0 && S_ISREG(status.st_mode) &&
            static_cast<unsigned long long>(status.st_size) >= bytes)
            return true;
    }
    return false;
}

void RestartWithHugePageHeap(char** argv, bool worthIt) {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    if (const char* restarted = std::getenv(kRestarted)) {
        const std::string before = restarted;
        if (before.empty())
            unsetenv(kTunables);
        else
            setenv(kTunables, before.c_str() + 1, 1);
        unsetenv(kRestarted);
        return;
    }
    const char* tunables = std::getenv(kTunables);
    if (!worthIt || (tunables != nullptr && std::strstr(tunables, "glibc.malloc.hugetlb") != nullptr) ||
        !HugePagesOnRequest() || !RunsAsItself(argv[0]))
        return;
    const std::string before = tunables != nullptr ? std::string("=") + tunables : std::string();
    const std::string with = tunables != nullptr && *tunables != '\0'
                                 ? std::string(tunables) + ":" + std::string(kHugePages)
                                 : std::string(kHugePages);
    if (setenv(kRestarted, before.c_str(), 1) != 0 || setenv(kTunables, with.c_str(), 1) != 0)
        return;
    execv("/proc/self/exe", argv);
    // Not restarted: go on as before, with the environment as it was.
    if (tunables != nullptr)
        setenv(kTunables, before.c_str() + 1, 1);
    else
        unsetenv(kTunables);
    unsetenv(kRestarted);
#else
    (void)argv;
    (void)worthIt;
#endif
}
