// AES-256-GCM (NIST SP 800-38D) restricted to what the payload needs: 96-bit IV, no additional data, full tag.
#include "crypto/crypto_dispatch.h"
#include "crypto/crypto_internal.h"

#include <algorithm>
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

// E(K, J0) XOR GHASH(H, C).
TAESBlock ComputeTag(const TGCMCallKeys& keys, TByteSpan ciphertext) {
    TAESBlock tag = GCM_GHash(keys.H, ciphertext);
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
    TAESBlock lengths{};
    StoreBigEndian64(lengths.data() + 8, static_cast<std::uint64_t>(ciphertext.size()) * 8);
    GHASH_Update(y.data(), h.data(), lengths.data(), lengths.size());
    return y;
}

TBytes GCM_CTRCrypt(const TAES256RoundKeys& roundKeys, const TAESBlock& initialCounter, TByteSpan input) {
    TBytes output(input.size());
    TAESBlock counter = initialCounter;
    GCM_CtrXor(roundKeys, counter.data(), input.data(), output.data(), input.size());
    return output;
}

void AES256GCM_Encrypt(const TAES256Key& key, TByteSpan iv, TByteSpan plaintext, TBytes& ciphertext, TAESBlock& tag) {
    if (iv.size() != IVLength) {
        throw std::runtime_error("AES256GCM_Encrypt: IV must be 12 bytes");
    }
    TGCMCallKeys keys;
    TScopedWipe wipeKeys(keys);
    SetUpCall(key, iv, keys);
    ciphertext = GCM_CTRCrypt(keys.RoundKeys, FirstDataCounter(keys.J0), plaintext);
    tag = ComputeTag(keys, ciphertext);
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
    plaintext = GCM_CTRCrypt(keys.RoundKeys, FirstDataCounter(keys.J0), ciphertext);
    return true;
}
