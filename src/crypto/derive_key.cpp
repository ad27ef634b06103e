// The document key: PBKDF2-HMAC-SHA256 of the password's UTF-8 bytes with KDF_ITERATIONS rounds.
#include "crypto/crypto_internal.h"

#include <atomic>

namespace {

std::atomic<std::uint64_t> DeriveKeyCalls{0};

} // namespace

std::uint64_t DeriveKeyCallCount() {
    return DeriveKeyCalls.load();
}

TAES256Key DeriveKey(const std::string& password, TByteSpan salt) {
    ++DeriveKeyCalls;
    const TByteSpan passwordBytes(reinterpret_cast<const std::uint8_t*>(password.data()), password.size());
    TAES256Key key;
    PBKDF2_HMAC_SHA256_Into(passwordBytes, salt, KDF_ITERATIONS, key.data(), key.size());
    return key;
}
