// The encrypted payload: version byte, 16-byte salt, 12-byte nonce, AES-256-GCM ciphertext, 16-byte tag; carried
// as Base64.
#include "crypto/crypto_internal.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// The header is 1 + 16 + 12 = 29 bytes and the smallest payload 45; a 50-byte payload holds 5
// ciphertext bytes at 29..33 and its tag at 34..49.
constexpr std::size_t SaltLength = 16;
constexpr std::size_t NonceLength = 12;
constexpr std::size_t TagLength = 16;
constexpr std::size_t HeaderLength = 1 + SaltLength + NonceLength;
constexpr std::size_t MinimumPayloadLength = HeaderLength + TagLength;

// A view of the string's bytes, not a copy; it is valid only while text lives unchanged.
TByteSpan BytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

} // namespace

TPayloadBuffer EncryptPayloadBytes(const std::string& password, const std::string& plaintext) {
    // A fresh salt and nonce per call give every encryption its own key and counter stream.
    const TBytes salt = GenerateRandomBytes(SaltLength);
    const TBytes nonce = GenerateRandomBytes(NonceLength);
    TAES256Key key = DeriveKey(password, salt);
    TScopedWipe wipeKey(key);
    // Encrypted straight into its place in a buffer that is not zero-filled first: every byte gets written.
    TPayloadBuffer payload{std::make_unique_for_overwrite<std::uint8_t[]>(MinimumPayloadLength + plaintext.size()),
                           MinimumPayloadLength + plaintext.size()};
    std::uint8_t* bytes = payload.Data.get();
    bytes[0] = PAYLOAD_VERSION;
    std::copy(salt.begin(), salt.end(), bytes + 1);
    std::copy(nonce.begin(), nonce.end(), bytes + 1 + SaltLength);
    TAESBlock tag;
    // The ciphertext is as long as the plaintext, so it fills exactly the gap between the header
    // and the tag.
    AES256GCM_EncryptInto(key, nonce, BytesOf(plaintext), bytes + HeaderLength, tag);
    std::copy(tag.begin(), tag.end(), bytes + payload.Size - TagLength);
    return payload;
}

TPlaintext OpenPayloadInPlace(const std::string& password, std::unique_ptr<std::uint8_t[]> buffer, std::size_t length) {
    std::uint8_t* const payload = buffer.get();
    // Checked before any header or tag byte is read, so a short buffer is never read past its end.
    if (length < MinimumPayloadLength) {
        throw EDamagedData("Encrypted payload too short");
    }
    if (payload[0] != PAYLOAD_VERSION) {
        throw EDamagedData("Unsupported format version: " + std::to_string(payload[0]));
    }
    const TByteSpan salt(payload + 1, SaltLength);
    const TByteSpan nonce(payload + 1 + SaltLength, NonceLength);
    const std::size_t textLength = length - MinimumPayloadLength;
    TAESBlock tag;
    std::copy_n(payload + HeaderLength + textLength, TagLength, tag.begin());

    // The slow derivation only after the cheap checks above.
    TAES256Key key = DeriveKey(password, salt);
    TScopedWipe wipeKey(key);
    // A mismatch leaves the ciphertext region wiped; the exception then frees the buffer through
    // its unique_ptr.
    if (!AES256GCM_DecryptInPlace(key, nonce, payload + HeaderLength, textLength, tag)) {
        throw EWrongPassword("Decryption failed: wrong password or corrupted data (tag mismatch)");
    }
    // FWritten covers the whole payload, header and tag included, while the plaintext view starts
    // at 29 and spans textLength bytes.
    return TPlaintext(std::move(buffer), length, HeaderLength, textLength);
}

TPlaintext::TPlaintext(std::unique_ptr<std::uint8_t[]> buffer, std::size_t written, std::size_t offset,
                       std::size_t size)
    : FBuffer(std::move(buffer)), FWritten(written), FOffset(offset), FSize(size) {}

// The source is left with zero counts, so its destructor wipes nothing.
TPlaintext::TPlaintext(TPlaintext&& other) noexcept
    : FBuffer(std::move(other.FBuffer)), FReleased(std::exchange(other.FReleased, 0)),
      FWritten(std::exchange(other.FWritten, 0)), FOffset(std::exchange(other.FOffset, 0)),
      FSize(std::exchange(other.FSize, 0)) {}

TPlaintext& TPlaintext::operator=(TPlaintext&& other) noexcept {
    if (this != &other) {
        // Wipes the unreleased part of the buffer about to be dropped.
        if (FWritten > FReleased)
            SecureWipe(FBuffer.get() + FReleased, FWritten - FReleased);
        FBuffer = std::move(other.FBuffer);
        FReleased = std::exchange(other.FReleased, 0);
        FWritten = std::exchange(other.FWritten, 0);
        FOffset = std::exchange(other.FOffset, 0);
        FSize = std::exchange(other.FSize, 0);
    }
    return *this;
}

TPlaintext::~TPlaintext() {
    // The released front is wiped already; touching it again would only bring its pages back.
    if (FWritten > FReleased)
        SecureWipe(FBuffer.get() + FReleased, FWritten - FReleased);
}

void TPlaintext::ReleaseFront(std::size_t position) {
    // position counts from the plaintext start and is clamped: with FOffset 29, FSize 100 and
    // position 40, upTo is 69; a later call with 30 gives 59 and returns at once.
    const std::size_t upTo = std::min(FOffset + std::min(position, FSize), FWritten);
    if (upTo <= FReleased)
        return;
    SecureWipe(FBuffer.get() + FReleased, upTo - FReleased);
    FReleased = upTo;
    // Queried once per process; a failed query skips only the page release, since the wipe is
    // already done.
    static const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pageSize <= 0)
        return;
    // Only whole pages inside the buffer: the allocator keeps its own records just before it.
    const auto page = static_cast<std::uintptr_t>(pageSize);
    const auto start = reinterpret_cast<std::uintptr_t>(FBuffer.get());
    // first rounds the buffer start up to a page, last rounds upTo down: page 4096, start 4100,
    // upTo 10000 give 8192 and 12288, one page.
    const std::uintptr_t first = (start + page - 1) / page * page;
    const std::uintptr_t last = (start + upTo) / page * page;
    if (last > first)
        (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}
