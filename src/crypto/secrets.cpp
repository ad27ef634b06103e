#include "crypto/usecrets.h"

#include "crypto/ulockleafcrypto.h"

#include <algorithm>
#include <utility>

#if defined(__linux__)
#include <sys/prctl.h>
#endif
#if defined(__unix__) || defined(__APPLE__)
#include <sys/resource.h>
#endif

bool DisableCoreDumps() {
    bool lowered = true;
#if defined(__unix__) || defined(__APPLE__)
    rlimit none{};
    lowered = setrlimit(RLIMIT_CORE, &none) == 0;
#endif
#if defined(__linux__)
    // Also covers a core pattern piping to a handler, which ignores the size limit.
    lowered = prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0 && lowered;
#endif
    return lowered;
}

namespace {
// Wipes the whole buffer, not only the text: a shorter text leaves the old one's tail behind its end.
void WipeBuffer(std::string& text) {
    text.resize(text.capacity());
    SecureWipe(text.data(), text.size());
    text.clear();
}
} // namespace

// A long text's buffer changes hands; a short one lives inside the string object and is copied, so the
// moved-from object is wiped afterwards. Neither allocates.
TSecretString::TSecretString(TSecretString&& other) noexcept : FText(std::move(other.FText)) {
    other.Wipe();
}

TSecretString& TSecretString::operator=(TSecretString&& other) noexcept {
    if (this != &other) {
        Wipe();
        FText = std::move(other.FText);
        other.Wipe();
    }
    return *this;
}

void TSecretString::Assign(std::string_view text) {
    if (text.size() > FText.capacity()) {
        Wipe();
        FText.reserve(text.size());
    } else {
        WipeBuffer(FText);
    }
    FText.assign(text);
}

void TSecretString::Adopt(std::string&& text) {
    Wipe();
    FText = std::move(text);
    // A short text was copied out of the string object, not handed over; its bytes are still in there.
    WipeBuffer(text);
}

// The text is appended before the old buffer is wiped, so that it may be part of this secret itself. Room to
// spare, so that a text built a character at a time moves (and is wiped) only a few times.
void TSecretString::AppendGrowing(std::string_view text) {
    std::string grown;
    grown.reserve(std::max(FText.size() + text.size(), 2 * FText.capacity()));
    grown.assign(FText);
    grown.append(text);
    WipeBuffer(FText);
    FText.swap(grown);
}

void TSecretString::Reserve(std::size_t capacity) {
    if (capacity <= FText.capacity()) {
        return;
    }
    std::string larger;
    larger.reserve(capacity);
    larger.assign(FText);
    WipeBuffer(FText);
    FText.swap(larger);
}

void TSecretString::Resize(std::size_t size) {
    Reserve(size);
    FText.resize(size);
}

void TSecretString::Wipe() {
    WipeBuffer(FText);
    // Hands the buffer back; short-string storage stays inside the (now wiped) object.
    std::string().swap(FText);
}
