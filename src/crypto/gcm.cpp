// AES-256-GCM (NIST SP 800-38D) restricted to what the payload needs: 96-bit IV, no additional data, full tag.
//
// The reference path follows the steps literally. The other paths give the same bytes with less memory traffic:
// encryption hashes each piece of ciphertext while it is still in the cache, and both directions write into the
// caller's vector instead of a fresh one. AES256GCM_Decrypt verifies the tag over the whole ciphertext before any
// plaintext is computed; the in-place decryption of large buffers hashes and decrypts piece by piece and wipes
// the buffer when the tag does not match.
#include "crypto/crypto_dispatch.h"
#include "crypto/crypto_internal.h"

#include <algorithm>
#include <array>
#include <functional>
#include <stdexcept>

namespace {

constexpr std::size_t IVLength = 12;

// Everything one call derives from the key and IV.
struct TGCMCallKeys {
    TAES256RoundKeys RoundKeys;
    TAESBlock H;
    TAESBlock J0;
};

void SetUpCall(const TAES256Key& key, TByteSpan iv, TGCMCallKeys& keys) {
    AES256_ExpandKeyInto(key, keys.RoundKeys);
    keys.H.fill(0);
    AES256_EncryptBlock16(keys.RoundKeys, keys.H.data(), keys.H.data());
    keys.J0 = GCM_InitCounter(iv);
}

// Closes GHASH with the lengths block: no additional data, then the ciphertext length in bits.
void HashLengths(const TAESBlock& h, std::size_t ciphertextLength, TAESBlock& y) {
    TAESBlock lengths{};
    StoreBigEndian64(lengths.data() + 8, static_cast<std::uint64_t>(ciphertextLength) * 8);
    GHASH_Update(y.data(), h.data(), lengths.data(), lengths.size());
}

// E(K, J0) XOR S.
TAESBlock MaskTag(const TGCMCallKeys& keys, const TAESBlock& s) {
    TAESBlock tag = s;
    TAESBlock mask;
    AES256_EncryptBlock16(keys.RoundKeys, keys.J0.data(), mask.data());
    for (std::size_t j = 0; j < tag.size(); ++j) {
        tag[j] ^= mask[j];
    }
    SecureWipe(mask.data(), mask.size());
    return tag;
}

TAESBlock FirstDataCounter(const TAESBlock& j0) {
    TAESBlock counter = j0;
    GCM_Inc32(counter.data());
    return counter;
}

// Every position is examined whatever the earlier ones held, so the time does not tell where a forgery fails.
bool TagsEqual(const TAESBlock& expected, const TAESBlock& computed) {
    std::uint8_t difference = 0;
    for (std::size_t j = 0; j < expected.size(); ++j) {
        difference |= static_cast<std::uint8_t>(expected[j] ^ computed[j]);
    }
    return difference == 0;
}

// Whether the input lies (partly) in the output vector's storage, so that resizing or writing the output would
// change or free the input.
bool Overlaps(TByteSpan input, const TBytes& output) {
    const std::less<const std::uint8_t*> before;
    return !input.empty() && output.capacity() > 0 && before(input.data(), output.data() + output.capacity()) &&
           before(output.data(), input.data() + input.size());
}

bool LiteralSteps() {
    return ActiveCryptoPath() == TCryptoPath::Reference;
}

} // namespace

TAESBlock GCM_InitCounter(TByteSpan iv) {
    TAESBlock j0{};
    std::copy_n(iv.begin(), IVLength, j0.begin());
    j0[15] = 1;
    return j0;
}

TAESBlock GCM_GHash(const TAESBlock& h, TByteSpan ciphertext) {
    TAESBlock y{};
    const std::size_t whole = ciphertext.size() / 16 * 16;
    GHASH_Update(y.data(), h.data(), ciphertext.data(), whole);
    if (whole < ciphertext.size()) {
        TAESBlock last{};
        std::copy(ciphertext.begin() + static_cast<std::ptrdiff_t>(whole), ciphertext.end(), last.begin());
        GHASH_Update(y.data(), h.data(), last.data(), last.size());
    }
    HashLengths(h, ciphertext.size(), y);
    return y;
}

TBytes GCM_CTRCrypt(const TAES256RoundKeys& roundKeys, const TAESBlock& initialCounter, TByteSpan input) {
    TBytes output(input.size());
    TAESBlock counter = initialCounter;
    GCM_CtrXor(roundKeys, counter.data(), input.data(), output.data(), input.size());
    return output;
}

void AES256GCM_EncryptInto(const TAES256Key& key, TByteSpan iv, TByteSpan plaintext, std::uint8_t* ciphertext,
                           TAESBlock& tag) {
    if (iv.size() != IVLength) {
        throw std::runtime_error("AES256GCM_Encrypt: IV must be 12 bytes");
    }
    TKernelStackWipe wipeStack;
    TGCMCallKeys keys;
    TScopedWipe wipeKeys(keys);
    SetUpCall(key, iv, keys);
    if (LiteralSteps()) {
        const TBytes encrypted = GCM_CTRCrypt(keys.RoundKeys, FirstDataCounter(keys.J0), plaintext);
        std::copy(encrypted.begin(), encrypted.end(), ciphertext);
        tag = MaskTag(keys, GCM_GHash(keys.H, encrypted));
        return;
    }
    TAESBlock counter = FirstDataCounter(keys.J0);
    TAESBlock s{};
    GCM_EncryptAndHash(keys.RoundKeys, counter.data(), plaintext.data(), ciphertext, plaintext.size(), s.data(),
                       keys.H.data());
    HashLengths(keys.H, plaintext.size(), s);
    tag = MaskTag(keys, s);
}

void AES256GCM_Encrypt(const TAES256Key& key, TByteSpan iv, TByteSpan plaintext, TBytes& ciphertext, TAESBlock& tag) {
    if (iv.size() != IVLength) {
        throw std::runtime_error("AES256GCM_Encrypt: IV must be 12 bytes");
    }
    // Written in place where possible: a caller that reuses its vector pays for no allocation.
    TBytes aside;
    TBytes& output = Overlaps(plaintext, ciphertext) ? aside : ciphertext;
    output.resize(plaintext.size());
    AES256GCM_EncryptInto(key, iv, plaintext, output.data(), tag);
    if (&output == &aside) {
        ciphertext = std::move(aside);
    }
}

bool AES256GCM_Decrypt(const TAES256Key& key, TByteSpan iv, TByteSpan ciphertext, const TAESBlock& tag,
                       TBytes& plaintext) {
    plaintext.clear();
    if (iv.size() != IVLength) {
        throw std::runtime_error("AES256GCM_Decrypt: IV must be 12 bytes");
    }
    TKernelStackWipe wipeStack;
    TGCMCallKeys keys;
    TScopedWipe wipeKeys(keys);
    SetUpCall(key, iv, keys);
    if (!TagsEqual(tag, MaskTag(keys, GCM_GHash(keys.H, ciphertext)))) {
        return false;
    }
    if (LiteralSteps()) {
        plaintext = GCM_CTRCrypt(keys.RoundKeys, FirstDataCounter(keys.J0), ciphertext);
        return true;
    }
    TBytes aside;
    TBytes& output = Overlaps(ciphertext, plaintext) ? aside : plaintext;
    // Decrypted through a cache-sized buffer and appended, so the output is written once and never zero-filled
    // first.
    std::array<std::uint8_t, 16 * 1024> piece;
    TScopedWipe wipePiece(piece);
    output.reserve(ciphertext.size());
    TAESBlock counter = FirstDataCounter(keys.J0);
    for (std::size_t offset = 0; offset < ciphertext.size(); offset += piece.size()) {
        const std::size_t length = std::min(piece.size(), ciphertext.size() - offset);
        GCM_CtrXor(keys.RoundKeys, counter.data(), ciphertext.data() + offset, piece.data(), length);
        output.insert(output.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(length));
    }
    if (&output == &aside) {
        plaintext = std::move(aside);
    }
    return true;
}

// GHASH and counter mode work through the data a cache-sized piece at a time: each piece is hashed and then
// decrypted while it is still in the cache, so the data crosses the memory bus once. The tag is known only at
// the end; a mismatch wipes what was decrypted, so no unverified plaintext reaches the caller.
bool AES256GCM_DecryptInPlace(const TAES256Key& key, TByteSpan iv, std::uint8_t* data, std::size_t size,
                              const TAESBlock& tag) {
    TGCMStream stream(key, iv);
    constexpr std::size_t PieceSize = 16 * 1024;
    for (std::size_t offset = 0; offset < size; offset += PieceSize) {
        const std::size_t length = std::min(PieceSize, size - offset);
        stream.Hash(data + offset, length);
        stream.Crypt(offset, data + offset, data + offset, length);
    }
    if (!TagsEqual(tag, stream.Tag())) {
        SecureWipe(data, size);
        return false;
    }
    return true;
}

TGCMStream::TGCMStream(const TAES256Key& key, TByteSpan iv) {
    if (iv.size() != IVLength) {
        throw std::runtime_error("AES256GCM: IV must be 12 bytes");
    }
    AES256_ExpandKeyInto(key, FRoundKeys);
    FH.fill(0);
    AES256_EncryptBlock16(FRoundKeys, FH.data(), FH.data());
    FJ0 = GCM_InitCounter(iv);
}

TGCMStream::~TGCMStream() {
    SecureWipe(FRoundKeys.data(), sizeof FRoundKeys);
    SecureWipe(FH.data(), FH.size());
    SecureWipe(FY.data(), FY.size());
    SecureWipe(FCarry.data(), FCarry.size());
    WipeKernelStack();
}

void TGCMStream::Hash(const std::uint8_t* ciphertext, std::size_t size) {
    FHashed += size;
    if (FCarryLength > 0) {
        const std::size_t taken = std::min(size, FCarry.size() - FCarryLength);
        std::copy_n(ciphertext, taken, FCarry.begin() + static_cast<std::ptrdiff_t>(FCarryLength));
        FCarryLength += taken;
        ciphertext += taken;
        size -= taken;
        if (FCarryLength < FCarry.size()) {
            return;
        }
        GHASH_Update(FY.data(), FH.data(), FCarry.data(), FCarry.size());
        FCarryLength = 0;
    }
    const std::size_t whole = size / 16 * 16;
    GHASH_Update(FY.data(), FH.data(), ciphertext, whole);
    std::copy(ciphertext + whole, ciphertext + size, FCarry.begin());
    FCarryLength = size - whole;
}

void TGCMStream::Crypt(std::size_t offset, const std::uint8_t* in, std::uint8_t* out, std::size_t size) {
    if (offset % 16 != 0) {
        throw std::runtime_error("TGCMStream::Crypt: offset must be a multiple of 16");
    }
    // The first data block uses J0 + 1; inc32 wraps within the last four bytes.
    TAESBlock counter = FJ0;
    StoreBigEndian32(counter.data() + 12,
                     LoadBigEndian32(FJ0.data() + 12) + 1 + static_cast<std::uint32_t>(offset / 16));
    GCM_CtrXor(FRoundKeys, counter.data(), in, out, size);
}

TAESBlock TGCMStream::Tag() {
    if (FCarryLength > 0) {
        std::fill(FCarry.begin() + static_cast<std::ptrdiff_t>(FCarryLength), FCarry.end(), 0);
        GHASH_Update(FY.data(), FH.data(), FCarry.data(), FCarry.size());
        FCarryLength = 0;
    }
    TAESBlock s = FY;
    HashLengths(FH, FHashed, s);
    TAESBlock mask;
    AES256_EncryptBlock16(FRoundKeys, FJ0.data(), mask.data());
    for (std::size_t j = 0; j < s.size(); ++j) {
        s[j] ^= mask[j];
    }
    SecureWipe(mask.data(), mask.size());
    return s;
}
