/*
 * Routes each crypto primitive through one table of function pointers, chosen once per process.
 * ChoosePath picks a path from an environment variable or the processor's features, and KernelsFor
 * maps that path to a constant kernel table. ActiveKernels caches the table, and every public
 * entry point forwards to it. When the table has no one-pass kernel, GCM_EncryptAndHash alternates
 * counter mode and GHASH over cache-sized pieces instead.
 */
#include "crypto/crypto_dispatch.h"

#include "crypto/accel_kernels.h"
#include "crypto/base64_kernels.h"
#include "crypto/cpu_features.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// One set of kernels per path. In every table below, each pointer except EncryptAndHash and
// Base64.DecodeRuns is non-null.
struct TCryptoKernels {
    void (*CompressBlocks)(std::uint32_t*, const std::uint8_t*, std::size_t);
    void (*Pbkdf2Iterate)(const std::uint32_t*, const std::uint32_t*, std::uint32_t*, std::uint32_t*, std::uint32_t);
    void (*ExpandKey)(const TAES256Key&, TAES256RoundKeys&);
    void (*EncryptBlock)(const TAES256RoundKeys&, const std::uint8_t*, std::uint8_t*);
    void (*CtrXor)(const TAES256RoundKeys&, std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::size_t);
    void (*GhashUpdate)(std::uint8_t*, const std::uint8_t*, const std::uint8_t*, std::size_t);
    // Null where the path has no one-pass kernel: then counter mode and GHASH take turns on cache-sized pieces.
    void (*EncryptAndHash)(const TAES256RoundKeys&, std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::size_t,
                           std::uint8_t*, const std::uint8_t*);
    TBase64Kernels Base64;
};

constexpr TBase64Kernels PlainBase64{Base64_EncodeInto_Plain, Base64_EncodeLinesInto_Plain, nullptr};
// Used only by tables whose paths need HasSha or HasAesGcm, and both of those include Ssse3.
// Through ActiveKernels, the SSSE3 kernels are therefore reached only on processors that report
// SSSE3.
constexpr TBase64Kernels Ssse3Base64{Base64_EncodeInto_Ssse3, Base64_EncodeLinesInto_Ssse3, Base64_DecodeRuns_Ssse3};

// Byte-oriented kernels, the blockwise PBKDF2 loop and no one-pass GCM kernel, so
// GCM_EncryptAndHash takes the pieced route here.
constexpr TCryptoKernels ReferenceKernels{SHA256_CompressBlocks_Reference,
                                          PBKDF2_Iterate_Blockwise,
                                          AES256_ExpandKeyInto_Reference,
                                          AES256_EncryptBlock16_Reference,
                                          GCM_CtrXor_Reference,
                                          GHASH_Update_Reference,
                                          nullptr,
                                          PlainBase64};

constexpr TCryptoKernels PortableKernels{SHA256_CompressBlocks_Unrolled,
                                         PBKDF2_Iterate_Portable,
                                         AES256_ExpandKeyInto_Bitsliced,
                                         AES256_EncryptBlock_Bitsliced,
                                         GCM_CtrXor_Bitsliced,
                                         GHASH_Update_CT,
                                         nullptr,
                                         PlainBase64};

// The SHA extensions serve SHA-256 and PBKDF2 only; AES and GHASH stay bitsliced, as in the
// portable table.
constexpr TCryptoKernels ShaNiKernels{SHA256_CompressBlocks_ShaNi,
                                      PBKDF2_Iterate_ShaNi,
                                      AES256_ExpandKeyInto_Bitsliced,
                                      AES256_EncryptBlock_Bitsliced,
                                      GCM_CtrXor_Bitsliced,
                                      GHASH_Update_CT,
                                      nullptr,
                                      Ssse3Base64};

// Every AES-NI table keeps the bitsliced key expansion. The instructions serve block encryption,
// counter mode and GHASH, plus a one-pass encrypt-and-hash kernel.
constexpr TCryptoKernels AesNiKernels{SHA256_CompressBlocks_Unrolled,
                                      PBKDF2_Iterate_Portable,
                                      AES256_ExpandKeyInto_Bitsliced,
                                      AES256_EncryptBlock_AesNi,
                                      GCM_CtrXor_AesNi,
                                      GHASH_Update_Pclmul,
                                      GCM_EncryptAndHash_AesNi,
                                      Ssse3Base64};

constexpr TCryptoKernels ShaNiAesNiKernels{
    SHA256_CompressBlocks_ShaNi, PBKDF2_Iterate_ShaNi, AES256_ExpandKeyInto_Bitsliced,
    AES256_EncryptBlock_AesNi,   GCM_CtrXor_AesNi,     GHASH_Update_Pclmul,
    GCM_EncryptAndHash_AesNi,    Ssse3Base64};

// The AES-NI paths on processors with the 256-bit forms of the instructions.
constexpr TCryptoKernels AesNiWideKernels{SHA256_CompressBlocks_Unrolled,
                                          PBKDF2_Iterate_Portable,
                                          AES256_ExpandKeyInto_Bitsliced,
                                          AES256_EncryptBlock_AesNi,
                                          GCM_CtrXor_Vaes,
                                          GHASH_Update_Vpclmul,
                                          GCM_EncryptAndHash_Vaes,
                                          Ssse3Base64};

constexpr TCryptoKernels ShaNiAesNiWideKernels{
    SHA256_CompressBlocks_ShaNi, PBKDF2_Iterate_ShaNi, AES256_ExpandKeyInto_Bitsliced,
    AES256_EncryptBlock_AesNi,   GCM_CtrXor_Vaes,      GHASH_Update_Vpclmul,
    GCM_EncryptAndHash_Vaes,     Ssse3Base64};

struct TPathName {
    TCryptoPath Path;
    const char* Name;
};

// Shared by ParseCryptoPath and CryptoPathName. The wide tables have no entry because they are not
// separate paths: KernelsFor picks them within aesni and shani+aesni.
constexpr TPathName PathNames[] = {{TCryptoPath::Reference, "reference"},
                                   {TCryptoPath::Portable, "portable"},
                                   {TCryptoPath::ShaNi, "shani"},
                                   {TCryptoPath::AesNi, "aesni"},
                                   {TCryptoPath::ShaNiAesNi, "shani+aesni"}};

// Tries the richest combination first. It never returns Reference, which is reached only when
// requested by name.
TCryptoPath BestAvailablePath() {
    const TCpuFeatures& cpu = GetCpuFeatures();
    if (cpu.HasSha() && cpu.HasAesGcm()) {
        return TCryptoPath::ShaNiAesNi;
    }
    if (cpu.HasAesGcm()) {
        return TCryptoPath::AesNi;
    }
    if (cpu.HasSha()) {
        return TCryptoPath::ShaNi;
    }
    return TCryptoPath::Portable;
}

TCryptoPath ChoosePath() {
    const char* requested = std::getenv("LOCKLEAF_CRYPTO_PATH");
    if (requested == nullptr) {
        return BestAvailablePath();
    }
    const std::optional<TCryptoPath> path = ParseCryptoPath(requested);
    // An unknown name, or one naming a path whose instructions this processor lacks, falls back to
    // the best available path without any error.
    return path && CryptoPathAvailable(*path) ? *path : BestAvailablePath();
}

const TCryptoKernels& KernelsFor(TCryptoPath path) {
    switch (path) {
    case TCryptoPath::Reference:
        return ReferenceKernels;
    case TCryptoPath::ShaNi:
        return ShaNiKernels;
    case TCryptoPath::AesNi:
        // The wide variant is picked on each call from HasWideAesGcm, which already implies
        // HasAesGcm.
        return GetCpuFeatures().HasWideAesGcm() ? AesNiWideKernels : AesNiKernels;
    case TCryptoPath::ShaNiAesNi:
        return GetCpuFeatures().HasWideAesGcm() ? ShaNiAesNiWideKernels : ShaNiAesNiKernels;
    case TCryptoPath::Portable:
        break;
    }
    // Portable, and any value outside the enumeration, both end on the portable table.
    return PortableKernels;
}

const TCryptoKernels& ActiveKernels() {
    // Bound on first use. Because ActiveCryptoPath is itself cached, the table never changes
    // during the process, and every wrapper below sees the same kernels.
    static const TCryptoKernels& kernels = KernelsFor(ActiveCryptoPath());
    return kernels;
}

// Counter mode and GHASH in turns over pieces small enough to stay in the first-level cache.
constexpr std::size_t PieceBytes = 16 * 1024;

// Each piece is encrypted into out first, and then that ciphertext is hashed, so y covers the
// output, not the input.
void EncryptThenHashInPieces(const TCryptoKernels& k, const TAES256RoundKeys& roundKeys, std::uint8_t counterBlock[16],
                             const std::uint8_t* in, std::uint8_t* out, std::size_t len, std::uint8_t y[16],
                             const std::uint8_t h[16]) {
    while (len > 0) {
        // PieceBytes is a multiple of 16, so every piece but the last holds whole blocks, and
        // CtrXor's per-block counter stays in step with the offset. For example, len 40005 gives
        // pieces of 16384, 16384 and 7237 bytes.
        const std::size_t piece = std::min(len, PieceBytes);
        k.CtrXor(roundKeys, counterBlock, in, out, piece);
        const std::size_t whole = piece / 16 * 16;
        k.GhashUpdate(y, h, out, whole);
        if (whole < piece) {
            // GHASH takes whole blocks only, so a short tail is copied into a zeroed block and
            // hashed as if padded with zeros. In the 40005 example, 7232 bytes are hashed directly
            // and the last 5 go this way.
            std::uint8_t last[16] = {};
            std::memcpy(last, out + whole, piece - whole);
            k.GhashUpdate(y, h, last, sizeof(last));
        }
        in += piece;
        out += piece;
        len -= piece;
    }
}

} // namespace

// Exact, case-sensitive comparison against PathNames; any other text yields nullopt.
std::optional<TCryptoPath> ParseCryptoPath(std::string_view name) {
    for (const TPathName& entry : PathNames) {
        if (name == entry.Name) {
            return entry.Path;
        }
    }
    return std::nullopt;
}

const char* CryptoPathName(TCryptoPath path) {
    for (const TPathName& entry : PathNames) {
        if (entry.Path == path) {
            return entry.Name;
        }
    }
    return "portable";
}

bool CryptoPathAvailable(TCryptoPath path) {
    const TCpuFeatures& cpu = GetCpuFeatures();
    switch (path) {
    case TCryptoPath::ShaNi:
        return cpu.HasSha();
    case TCryptoPath::AesNi:
        return cpu.HasAesGcm();
    case TCryptoPath::ShaNiAesNi:
        return cpu.HasSha() && cpu.HasAesGcm();
    case TCryptoPath::Reference:
    case TCryptoPath::Portable:
        break;
    }
    // Reference and Portable need only standard C++, so they report true. Values outside the
    // enumeration also report true.
    return true;
}

TCryptoPath ActiveCryptoPath() {
    // Chosen on the first call from any entry point. The environment variable is read only then,
    // so changing it later has no effect.
    static const TCryptoPath path = ChoosePath();
    return path;
}

void SHA256_CompressBlocks(std::uint32_t state[8], const std::uint8_t* blocks, std::size_t count) {
    ActiveKernels().CompressBlocks(state, blocks, count);
}

void PBKDF2_Iterate(const std::uint32_t inner[8], const std::uint32_t outer[8], std::uint32_t u[8], std::uint32_t t[8],
                    std::uint32_t count) {
    ActiveKernels().Pbkdf2Iterate(inner, outer, u, t, count);
}

void AES256_ExpandKeyInto(const TAES256Key& key, TAES256RoundKeys& roundKeys) {
    ActiveKernels().ExpandKey(key, roundKeys);
}

void AES256_EncryptBlock16(const TAES256RoundKeys& roundKeys, const std::uint8_t in[16], std::uint8_t out[16]) {
    ActiveKernels().EncryptBlock(roundKeys, in, out);
}

void GCM_CtrXor(const TAES256RoundKeys& roundKeys, std::uint8_t counterBlock[16], const std::uint8_t* in,
                std::uint8_t* out, std::size_t len) {
    ActiveKernels().CtrXor(roundKeys, counterBlock, in, out, len);
}

void GHASH_Update(std::uint8_t y[16], const std::uint8_t h[16], const std::uint8_t* data, std::size_t len) {
    ActiveKernels().GhashUpdate(y, h, data, len);
}

void GCM_EncryptAndHash(const TAES256RoundKeys& roundKeys, std::uint8_t counterBlock[16], const std::uint8_t* in,
                        std::uint8_t* out, std::size_t len, std::uint8_t y[16], const std::uint8_t h[16]) {
    const TCryptoKernels& k = ActiveKernels();
    // Only the AES-NI tables have a one-pass kernel; every other path alternates the two steps in
    // pieces.
    if (k.EncryptAndHash != nullptr) {
        k.EncryptAndHash(roundKeys, counterBlock, in, out, len, y, h);
    } else {
        EncryptThenHashInPieces(k, roundKeys, counterBlock, in, out, len, y, h);
    }
}

std::size_t Base64_EncodeInto(const std::uint8_t* bytes, std::size_t count, char* out) {
    return ActiveKernels().Base64.EncodeInto(bytes, count, out);
}

std::size_t Base64_EncodeLinesInto(const std::uint8_t* bytes, std::size_t count, std::size_t lineWidth, char* out) {
    return ActiveKernels().Base64.EncodeLinesInto(bytes, count, lineWidth, out);
}

auto Base64_DecodeRunsKernel() -> void (*)(std::string_view, std::size_t&, std::uint8_t*&) {
    // Null on the reference and portable paths, where the decoder does all the work in its own
    // loop.
    return ActiveKernels().Base64.DecodeRuns;
}

const TBase64Kernels& Base64KernelsFor(TCryptoPath path) {
    // Takes the path as given, without checking CryptoPathAvailable. The Base64 kernels of any
    // path other than reference or portable need a processor with SSSE3.
    return KernelsFor(path).Base64;
}
