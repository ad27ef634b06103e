#include "crypto/crypto_dispatch.h"

#include <cstdlib>

namespace {

struct TCryptoKernels {
    void (*CompressBlocks)(std::uint32_t*, const std::uint8_t*, std::size_t);
    void (*Pbkdf2Iterate)(const std::uint32_t*, const std::uint32_t*, std::uint32_t*, std::uint32_t*, std::uint32_t);
    void (*EncryptBlock)(const TAES256RoundKeys&, const std::uint8_t*, std::uint8_t*);
    void (*CtrXor)(const TAES256RoundKeys&, std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::size_t);
    void (*GhashUpdate)(std::uint8_t*, const std::uint8_t*, const std::uint8_t*, std::size_t);
};

constexpr TCryptoKernels PortableKernels{SHA256_CompressBlocks_Portable, PBKDF2_Iterate_Blockwise,
                                         AES256_EncryptBlock16_Portable, GCM_CtrXor_Portable, GHASH_Update_Portable};

TCryptoPath BestAvailablePath() {
    return TCryptoPath::Portable;
}

TCryptoPath ChoosePath() {
    const char* requested = std::getenv("LOCKLEAF_CRYPTO_PATH");
    if (requested == nullptr) {
        return BestAvailablePath();
    }
    return ParseCryptoPath(requested).value_or(BestAvailablePath());
}

const TCryptoKernels& KernelsFor(TCryptoPath path) {
    switch (path) {
    case TCryptoPath::Portable:
        break;
    }
    return PortableKernels;
}

const TCryptoKernels& ActiveKernels() {
    static const TCryptoKernels& kernels = KernelsFor(ActiveCryptoPath());
    return kernels;
}

} // namespace

std::optional<TCryptoPath> ParseCryptoPath(std::string_view name) {
    if (name == "portable") {
        return TCryptoPath::Portable;
    }
    return std::nullopt;
}

const char* CryptoPathName(TCryptoPath path) {
    switch (path) {
    case TCryptoPath::Portable:
        break;
    }
    return "portable";
}

TCryptoPath ActiveCryptoPath() {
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
