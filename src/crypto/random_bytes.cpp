// Random bytes from the operating system's cryptographic generator: BCryptGenRandom on Windows, getrandom(2)
// elsewhere. Both report failures with the same three texts.
#include "crypto/crypto_internal.h"

#include <algorithm>
#include <cstdio>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <sys/random.h>
#endif

namespace {

#ifdef _WIN32

using TBCryptGenRandom = LONG(WINAPI*)(void* algorithm, PUCHAR buffer, ULONG count, ULONG flags);
constexpr ULONG UseSystemPreferredRng = 2;

// The library is loaded for this call only and released on every way out.
class TLoadedLibrary {
public:
    explicit TLoadedLibrary(HMODULE handle) : FHandle(handle) {}
    TLoadedLibrary(const TLoadedLibrary&) = delete;
    TLoadedLibrary& operator=(const TLoadedLibrary&) = delete;
    ~TLoadedLibrary() { FreeLibrary(FHandle); }
    HMODULE Handle() const { return FHandle; }

private:
    HMODULE FHandle;
};

void FillFromSystem(std::uint8_t* out, std::size_t count) {
    const HMODULE handle = LoadLibraryA("bcrypt.dll");
    if (handle == nullptr) {
        throw ELockleafCrypto("bcrypt.dll not available");
    }
    const TLoadedLibrary library(handle);
    const auto genRandom = reinterpret_cast<TBCryptGenRandom>(GetProcAddress(library.Handle(), "BCryptGenRandom"));
    if (genRandom == nullptr) {
        throw ELockleafCrypto("BCryptGenRandom not found");
    }
    constexpr std::size_t MaxPerCall = 0x40000000;
    for (std::size_t done = 0; done < count;) {
        const auto take = static_cast<ULONG>(std::min(count - done, MaxPerCall));
        const LONG status = genRandom(nullptr, out + done, take, UseSystemPreferredRng);
        if (status != 0) {
            throw ELockleafCrypto(RandomSourceFailureMessage(static_cast<std::uint32_t>(status)));
        }
        done += take;
    }
}

#else

// getrandom may deliver fewer bytes than asked or be interrupted by a signal; both just mean "ask again".
void FillFromSystem(std::uint8_t* out, std::size_t count) {
    for (std::size_t done = 0; done < count;) {
        const ssize_t got = getrandom(out + done, count - done, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw ELockleafCrypto(GetrandomFailureMessage(errno));
        }
        done += static_cast<std::size_t>(got);
    }
}

#endif

} // namespace

std::string RandomSourceFailureMessage(std::uint32_t status) {
    char text[48];
    std::snprintf(text, sizeof(text), "BCryptGenRandom failed: 0x%x", static_cast<unsigned>(status));
    return text;
}

std::string GetrandomFailureMessage(int error) {
    return "getrandom failed: errno " + std::to_string(error);
}

TBytes GenerateRandomBytes(std::size_t count) {
    TBytes result(count);
    if (count == 0) {
        return result;
    }
    FillFromSystem(result.data(), count);
    return result;
}
