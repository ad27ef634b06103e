// Key derivation and AES-256-GCM: ours against OpenSSL.
#include "crypto/ulockleafcrypto.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <string>

namespace {

// 16 MiB for each encryption or decryption, which is 16,777,216 bytes, and also the byte count
// that each iteration reports.
constexpr std::size_t kGcmBytes = 16 * 1024 * 1024;
const std::string kPassword = "correct horse battery staple";

// The same 16 bytes on every call, so both key derivations see identical input.
TBytes Salt() {
    return TBytes(16, 0x5A);
}

// Deterministic plaintext: byte i is the low 8 bits of i*131 + i/512, so i=2 gives 262, which is
// stored as 6.
TBytes Filler(std::size_t count) {
    TBytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 131 + (i >> 9));
    }
    return bytes;
}

// Rebuilt on every call; byte i is 0x40 + i.
TAES256Key Key() {
    TAES256Key key;
    for (std::size_t i = 0; i < key.size(); ++i) {
        key[i] = static_cast<std::uint8_t>(0x40 + i);
    }
    return key;
}

const TBytes kIv(12, 0x24);

void DeriveKeyOurs(benchmark::State& state) {
    const TBytes salt = Salt();
    for (auto _ : state) {
        benchmark::DoNotOptimize(DeriveKey(kPassword, salt));
    }
}

// A PKCS5_PBKDF2_HMAC result other than 1 marks the benchmark with an error.
void DeriveKeyYardstick(benchmark::State& state) {
    const TBytes salt = Salt();
    unsigned char out[32];
    for (auto _ : state) {
        if (PKCS5_PBKDF2_HMAC(kPassword.data(), static_cast<int>(kPassword.size()), salt.data(),
                              static_cast<int>(salt.size()), static_cast<int>(KDF_ITERATIONS), EVP_sha256(), 32,
                              out) != 1) {
            state.SkipWithError("PKCS5_PBKDF2_HMAC failed");
        }
        benchmark::DoNotOptimize(out);
    }
}

// Key() runs inside the loop on both sides, so each call pays a fresh key schedule. Bytes
// processed, iterations times 16 MiB, gives the throughput that the comparison table divides.
void EncryptOurs(benchmark::State& state) {
    const TBytes plaintext = Filler(kGcmBytes);
    TBytes ciphertext;
    TAESBlock tag;
    for (auto _ : state) {
        AES256GCM_Encrypt(Key(), kIv, plaintext, ciphertext, tag);
        benchmark::DoNotOptimize(tag);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kGcmBytes));
}

// OpenSSL GCM with a fresh key schedule per call, like ours.
bool OpenSslSeal(const TBytes& in, TBytes& out, TAESBlock& tag) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int length = 0;
    // Kept apart from length so the final call writes after the bytes that the update produced.
    int final = 0;
    const TAES256Key key = Key();
    // The && chain stops at the first step that does not return 1, and the context is freed either
    // way. out must already hold in.size() bytes, because OpenSSL writes into it without resizing.
    const bool ok = EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key.data(), kIv.data()) == 1 &&
                    EVP_EncryptUpdate(ctx, out.data(), &length, in.data(), static_cast<int>(in.size())) == 1 &&
                    EVP_EncryptFinal_ex(ctx, out.data() + length, &final) == 1 &&
                    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, tag.data()) == 1;
    EVP_CIPHER_CTX_free(ctx);
    return ok;
}

bool OpenSslOpen(const TBytes& in, const TAESBlock& tag, TBytes& out) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int length = 0;
    int final = 0;
    const TAES256Key key = Key();
    // A mutable copy, since EVP_CIPHER_CTX_ctrl takes a non-const pointer; the tag is set before
    // EVP_DecryptFinal_ex, which fails when the tag does not match.
    TAESBlock expected = tag;
    const bool ok = EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key.data(), kIv.data()) == 1 &&
                    EVP_DecryptUpdate(ctx, out.data(), &length, in.data(), static_cast<int>(in.size())) == 1 &&
                    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, expected.data()) == 1 &&
                    EVP_DecryptFinal_ex(ctx, out.data() + length, &final) == 1;
    EVP_CIPHER_CTX_free(ctx);
    return ok;
}

void EncryptYardstick(benchmark::State& state) {
    const TBytes plaintext = Filler(kGcmBytes);
    // Sized up front because OpenSslSeal writes into existing storage.
    TBytes ciphertext(kGcmBytes);
    TAESBlock tag;
    for (auto _ : state) {
        if (!OpenSslSeal(plaintext, ciphertext, tag)) {
            state.SkipWithError("OpenSSL GCM encryption failed");
        }
        benchmark::DoNotOptimize(tag);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kGcmBytes));
}

void DecryptOurs(benchmark::State& state) {
    const TBytes plaintext = Filler(kGcmBytes);
    TBytes ciphertext;
    TAESBlock tag;
    // Encrypted once outside the loop so that only decryption and tag verification are timed.
    AES256GCM_Encrypt(Key(), kIv, plaintext, ciphertext, tag);
    TBytes opened;
    for (auto _ : state) {
        // A tag that does not verify stops the benchmark with an error instead of timing a failed
        // open.
        if (!AES256GCM_Decrypt(Key(), kIv, ciphertext, tag, opened)) {
            state.SkipWithError("tag did not verify");
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kGcmBytes));
}

void DecryptYardstick(benchmark::State& state) {
    const TBytes plaintext = Filler(kGcmBytes);
    TBytes ciphertext(kGcmBytes);
    TAESBlock tag;
    OpenSslSeal(plaintext, ciphertext, tag);
    // Presized, because OpenSslOpen writes into existing storage.
    TBytes opened(kGcmBytes);
    for (auto _ : state) {
        if (!OpenSslOpen(ciphertext, tag, opened)) {
            state.SkipWithError("OpenSSL GCM tag did not verify");
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kGcmBytes));
}

} // namespace

// No UseRealTime here, so the table compares CPU times, or throughputs where bytes were set.
BENCHMARK(DeriveKeyOurs)->Name("DeriveKey/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(DeriveKeyYardstick)->Name("DeriveKey/yardstick")->Unit(benchmark::kMillisecond);
BENCHMARK(EncryptOurs)->Name("AES256GCM_Encrypt/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(EncryptYardstick)->Name("AES256GCM_Encrypt/yardstick")->Unit(benchmark::kMillisecond);
BENCHMARK(DecryptOurs)->Name("AES256GCM_Decrypt/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(DecryptYardstick)->Name("AES256GCM_Decrypt/yardstick")->Unit(benchmark::kMillisecond);
