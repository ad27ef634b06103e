// SHA-256 (FIPS 180-4): the streaming context and the portable compression function.
#include "crypto/crypto_dispatch.h"
#include "crypto/crypto_internal.h"
#include "crypto/sha256_constants.h"

#include <algorithm>

namespace {

// The eight starting words of every hash; SHA256_Init copies them into State, and every message's
// chain of blocks begins from them.
constexpr std::array<std::uint32_t, 8> InitialHash{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                   0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// n must lie between 1 and 31, since a shift by 32 is undefined for a 32-bit value; every caller
// here passes a constant between 2 and 25.
constexpr std::uint32_t Rotr(std::uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

// Reads one 64-byte block as sixteen big-endian words, widens them to the 64-word schedule, runs
// the 64 rounds on copies of the state, then adds the result back into state.
void CompressOneBlock(std::uint32_t state[8], const std::uint8_t* block) {
    std::uint32_t w[64];
    for (int t = 0; t < 16; ++t) {
        w[t] = LoadBigEndian32(block + 4 * t);
    }
    // Each later schedule word mixes four earlier ones, for example w[16] from w[14], w[9], w[1]
    // and w[0].
    for (int t = 16; t < 64; ++t) {
        const std::uint32_t s0 = Rotr(w[t - 15], 7) ^ Rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
        const std::uint32_t s1 = Rotr(w[t - 2], 17) ^ Rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
        w[t] = s1 + w[t - 7] + s0 + w[t - 16];
    }
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    // Each round uses one round constant and one schedule word; the eight working words move down
    // one place, and only e and a take new values.
    for (int t = 0; t < 64; ++t) {
        const std::uint32_t bigSigma1 = Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25);
        const std::uint32_t choose = (e & f) ^ (~e & g);
        const std::uint32_t t1 = h + bigSigma1 + choose + SHA256_RoundConstants[t] + w[t];
        const std::uint32_t bigSigma0 = Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22);
        const std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        const std::uint32_t t2 = bigSigma0 + majority;
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // Adding the round output to the incoming state, rather than replacing it, is what chains each
    // block to all earlier ones.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

} // namespace

// blocks must hold 64 * count contiguous bytes; a count of 0 leaves state unchanged.
void SHA256_CompressBlocks_Reference(std::uint32_t state[8], const std::uint8_t* blocks, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        CompressOneBlock(state, blocks + 64 * i);
    }
}

// Must run before the first Update and again after Final, which wipes the context.
void SHA256_Init(TSHA256Context& ctx) {
    ctx.State = InitialHash;
    ctx.BitCount = 0;
    ctx.Buffer.fill(0);
    ctx.BufferLen = 0;
}

// Compresses one block into State only; Buffer, BufferLen and BitCount are left as they are.
void SHA256_Transform(TSHA256Context& ctx, const std::uint8_t* block) {
    SHA256_CompressBlocks(ctx.State.data(), block, 1);
}

// Whole blocks that arrive while the buffer is empty are compressed where they lie, in one batch; the digest is the
// same as when every byte goes through the buffer.
void SHA256_Update(TSHA256Context& ctx, const std::uint8_t* data, std::uint32_t count) {
    // Counts the message length in bits up front; the 64-bit counter is the length that Final
    // writes.
    ctx.BitCount += static_cast<std::uint64_t>(count) * 8;
    std::size_t remaining = count;
    while (remaining > 0) {
        // Example: with 10 bytes buffered and 200 arriving, 54 fill the buffer and it is
        // compressed, then 2 whole blocks (128 bytes) go straight from data, and the last 18 are
        // buffered.
        if (ctx.BufferLen == 0 && remaining >= 64) {
            const std::size_t blocks = remaining / 64;
            SHA256_CompressBlocks(ctx.State.data(), data, blocks);
            data += blocks * 64;
            remaining -= blocks * 64;
            continue;
        }
        // Never takes more than the room left in the buffer, so BufferLen stays at most 64.
        const std::size_t take = std::min<std::size_t>(64 - static_cast<std::size_t>(ctx.BufferLen), remaining);
        std::copy_n(data, take, ctx.Buffer.begin() + ctx.BufferLen);
        ctx.BufferLen += static_cast<std::int32_t>(take);
        data += take;
        remaining -= take;
        if (ctx.BufferLen == 64) {
            SHA256_Transform(ctx, ctx.Buffer.data());
            ctx.BufferLen = 0;
        }
    }
}

// Splits the input into pieces of 1 GiB so that each count fits SHA256_Update's 32-bit parameter;
// 5 GiB becomes five calls.
void SHA256_UpdateLong(TSHA256Context& ctx, const std::uint8_t* data, std::size_t count) {
    constexpr std::size_t Chunk = std::size_t{1} << 30;
    while (count > 0) {
        const std::size_t take = std::min(count, Chunk);
        SHA256_Update(ctx, data, static_cast<std::uint32_t>(take));
        data += take;
        count -= take;
    }
}

TSHA256Digest SHA256_DigestOf(TByteSpan bytes) {
    TSHA256Context ctx;
    SHA256_Init(ctx);
    SHA256_UpdateLong(ctx, bytes.data(), bytes.size());
    TSHA256Digest digest;
    SHA256_Final(ctx, digest);
    return digest;
}

// Pads with 0x80, then zeros, then the bit count in the last 8 bytes. If more than 56 bytes are
// used after the 0x80, the count no longer fits, so one extra block is compressed. Example: 55
// buffered bytes plus 0x80 is 56 and fits; 56 plus 0x80 is 57 and needs the extra block.
void SHA256_Final(TSHA256Context& ctx, TSHA256Digest& digest) {
    const std::uint64_t bitCount = ctx.BitCount;
    ctx.Buffer[static_cast<std::size_t>(ctx.BufferLen++)] = 0x80;
    if (ctx.BufferLen > 56) {
        std::fill(ctx.Buffer.begin() + ctx.BufferLen, ctx.Buffer.end(), std::uint8_t{0});
        SHA256_Transform(ctx, ctx.Buffer.data());
        ctx.BufferLen = 0;
    }
    std::fill(ctx.Buffer.begin() + ctx.BufferLen, ctx.Buffer.begin() + 56, std::uint8_t{0});
    StoreBigEndian64(ctx.Buffer.data() + 56, bitCount);
    SHA256_Transform(ctx, ctx.Buffer.data());
    // The digest is the eight state words written big-endian, in order.
    for (std::size_t i = 0; i < 8; ++i) {
        StoreBigEndian32(digest.data() + 4 * i, ctx.State[i]);
    }
    // The context may have absorbed a key or password; nothing of it is needed after the digest.
    SecureWipe(&ctx, sizeof(ctx));
}

// A one-shot hash for inputs below 4 GiB; SHA256_DigestOf takes longer ones.
TSHA256Digest SHA256_Digest(const std::uint8_t* data, std::uint32_t count) {
    TSHA256Context ctx;
    SHA256_Init(ctx);
    SHA256_Update(ctx, data, count);
    TSHA256Digest digest;
    SHA256_Final(ctx, digest);
    return digest;
}
