// AES-256-GCM (NIST SP 800-38D) restricted to what the payload needs: 96-bit IV, no additional data, full tag.
#include "crypto/crypto_dispatch.h"
#include "crypto/crypto_internal.h"

#include <algorithm>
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

// E(K, J0) XOR GHASH(H, C).
TAESBlock ComputeTag(const TGCMCallKeys& keys, TByteSpan ciphertext) {
    return MaskTag(keys, GCM_GHash(keys.H, ciphertext));
}

// Whether the input lies (partly) in the output vector's storage, so that resizing or writing the output would
// change or free the input.
bool Overlaps(TByteSpan input, const TBytes& output) {
    const std::less<const std::uint8_t*> before;
    return !input.empty() && output.capacity() > 0 && before(input.data(), output.data() + output.capacity()) &&
           before(output.data(), input.data() + input.size());
}

// Appends GCTR(input) to output through a cache-sized buffer, so the output is written once and never zero-filled
// first.
void AppendCTRCrypt(const TAES256RoundKeys& roundKeys, const TAESBlock& initialCounter, TByteSpan input,
                    TBytes& output) {
    std::array<std::uint8_t, 16 * 1024> piece;
    TScopedWipe wipePiece(piece);
    TAESBlock counter = initialCounter;
    output.reserve(output.size() + input.size());
    for (std::size_t offset = 0; offset < input.size(); offset += piece.size()) {
        const std::size_t length = std::min(piece.size(), input.size() - offset);
        GCM_CtrXor(roundKeys, counter.data(), input.data() + offset, piece.data(), length);
        output.insert(output.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(length));
    }
}

TAESBlock FirstDataCounter(const TAESBlock& j0) {
    TAESBlock counter = j0;
    GCM_Inc32(counter.data());
    return counter;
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
    TBytes output;
    AppendCTRCrypt(roundKeys, initialCounter, input, output);
    return output;
}

void AES256GCM_Encrypt(const TAES256Key& key, TByteSpan iv, TByteSpan plaintext, TBytes& ciphertext, TAESBlock& tag) {
    if (iv.size() != IVLength) {
        throw std::runtime_error("AES256GCM_Encrypt: IV must be 12 bytes");
    }
    TGCMCallKeys keys;
    TScopedWipe wipeKeys(keys);
    SetUpCall(key, iv, keys);
    // The output is written in place where it can be: a caller that reuses its vector pays for no allocation.
    TBytes aside;
    TBytes& output = Overlaps(plaintext, ciphertext) ? aside : ciphertext;
    output.resize(plaintext.size());
    TAESBlock counter = FirstDataCounter(keys.J0);
    TAESBlock s{};
    GCM_EncryptAndHash(keys.RoundKeys, counter.data(), plaintext.data(), output.data(), plaintext.size(), s.data(),
                       keys.H.data());
    HashLengths(keys.H, plaintext.size(), s);
    tag = MaskTag(keys, s);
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
    TGCMCallKeys keys;
    TScopedWipe wipeKeys(keys);
    SetUpCall(key, iv, keys);
    const TAESBlock computed = ComputeTag(keys, ciphertext);
    // Every position is examined whatever the earlier ones held, so the time does not tell where a forgery fails.
    std::uint8_t difference = 0;
    for (std::size_t j = 0; j < tag.size(); ++j) {
        difference |= static_cast<std::uint8_t>(tag[j] ^ computed[j]);
    }
    if (difference != 0) {
        return false;
    }
    if (Overlaps(ciphertext, plaintext)) {
        plaintext = GCM_CTRCrypt(keys.RoundKeys, FirstDataCounter(keys.J0), ciphertext);
    } else {
        AppendCTRCrypt(keys.RoundKeys, FirstDataCounter(keys.J0), ciphertext, plaintext);
    }
    return true;
}
