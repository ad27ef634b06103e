// HMAC-SHA256 (RFC 2104, FIPS 198-1).
#include "crypto/crypto_internal.h"

#include <algorithm>

namespace {

// One SHA-256 block in bits (512): a resumed context claims it as already hashed, so the final
// length field counts the key block.
constexpr std::uint64_t KeyBlockBits = 64 * 8;

// The chaining value after one padded key block: the starting point of every HMAC computed under this key.
void AbsorbKeyBlock(const std::array<std::uint8_t, 64>& keyBlock, std::uint8_t padByte,
                    std::array<std::uint32_t, 8>& chain) {
    std::array<std::uint8_t, 64> pad;
    TScopedWipe wipePad(pad);
    for (std::size_t i = 0; i < pad.size(); ++i) {
        pad[i] = static_cast<std::uint8_t>(keyBlock[i] ^ padByte);
    }
    TSHA256Context ctx;
    TScopedWipe wipeCtx(ctx);
    SHA256_Init(ctx);
    SHA256_Transform(ctx, pad.data());
    // Only the chaining state after the single compression is kept; the pad and the context are
    // wiped on return.
    chain = ctx.State;
}

void ResumeAfterKeyBlock(TSHA256Context& ctx, const std::array<std::uint32_t, 8>& chain) {
    SHA256_Init(ctx);
    ctx.State = chain;
    ctx.BitCount = KeyBlockBits;
}

} // namespace

void HMAC_SHA256_PrepareKey(const std::uint8_t* key, std::size_t keyLen, THMACKeyState& state) {
    std::array<std::uint8_t, 64> keyBlock{};
    TScopedWipe wipeKeyBlock(keyBlock);
    // A key longer than 64 bytes is replaced by its 32-byte SHA-256 digest; every key ends up
    // zero-padded to 64 bytes, and with keyLen zero key is never read.
    if (keyLen > keyBlock.size()) {
        TSHA256Context ctx;
        TScopedWipe wipeCtx(ctx);
        SHA256_Init(ctx);
        SHA256_UpdateLong(ctx, key, keyLen);
        TSHA256Digest hashedKey;
        SHA256_Final(ctx, hashedKey);
        std::copy(hashedKey.begin(), hashedKey.end(), keyBlock.begin());
        SecureWipe(hashedKey.data(), hashedKey.size());
    } else if (keyLen > 0) {
        std::copy_n(key, keyLen, keyBlock.begin());
    }
    AbsorbKeyBlock(keyBlock, 0x36, state.Inner);
    AbsorbKeyBlock(keyBlock, 0x5c, state.Outer);
}

// Computes the outer hash over the inner digest of msg, both resumed from the saved chains, so no
// key block is compressed per call.
TSHA256Digest HMAC_SHA256_WithKeyState(const THMACKeyState& state, const std::uint8_t* msg, std::size_t msgLen) {
    TSHA256Context ctx;
    TScopedWipe wipeCtx(ctx);
    ResumeAfterKeyBlock(ctx, state.Inner);
    // An empty message skips the update, so msg is not read.
    if (msgLen > 0) {
        SHA256_UpdateLong(ctx, msg, msgLen);
    }
    TSHA256Digest innerDigest;
    TScopedWipe wipeInner(innerDigest);
    SHA256_Final(ctx, innerDigest);
    ResumeAfterKeyBlock(ctx, state.Outer);
    // The inner digest is 32 bytes, so the outer message after the key block is always 32 bytes
    // long.
    SHA256_Update(ctx, innerDigest.data(), static_cast<std::uint32_t>(innerDigest.size()));
    TSHA256Digest mac;
    SHA256_Final(ctx, mac);
    return mac;
}

TSHA256Digest HMAC_SHA256(const std::uint8_t* key, std::size_t keyLen, const std::uint8_t* msg, std::size_t msgLen) {
    THMACKeyState state;
    TScopedWipe wipeState(state);
    HMAC_SHA256_PrepareKey(key, keyLen, state);
    const TSHA256Digest mac = HMAC_SHA256_WithKeyState(state, msg, msgLen);
    WipeKernelStack();
    return mac;
}
