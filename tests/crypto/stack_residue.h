// What an engine call left on the stack below its caller: the frames of the kernels it ran, where registers the
// compiler ran out of were kept. An attacker with a memory image reads the same bytes.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace stack_residue {

// Deeper than any chain of engine frames.
constexpr std::size_t kDepth = 16 * 1024;

// Copies the kDepth bytes below the caller's frame. Not inlined and calling nothing before the copy is done, so
// that its own frame is all it puts there; the copy goes to static storage for the same reason.
__attribute__((noinline)) inline const std::array<std::uint8_t, kDepth>& BelowCaller() {
    static std::array<std::uint8_t, kDepth> copy;
    // Its own frame is small; what lies below it is what the caller's last callees left.
    const auto* top = static_cast<const volatile std::uint8_t*>(__builtin_frame_address(0)) - 256;
    for (std::size_t i = 0; i < kDepth; ++i)
        copy[i] = top[-static_cast<std::ptrdiff_t>(kDepth) + static_cast<std::ptrdiff_t>(i)];
    return copy;
}

// Whether any of the pieces is there. Pieces of four random bytes match by chance about once in 10^5 searches of
// this depth; longer ones never.
inline bool HoldsAny(const std::array<std::uint8_t, kDepth>& stack,
                     const std::vector<std::vector<std::uint8_t>>& pieces) {
    return std::any_of(pieces.begin(), pieces.end(), [&stack](const std::vector<std::uint8_t>& piece) {
        return std::search(stack.begin(), stack.end(), piece.begin(), piece.end()) != stack.end();
    });
}

// 32-bit words in the byte order they have in memory on this (little-endian) processor: how the kernels keep hash
// states, in arrays and in vector lanes alike (in an order of their own, hence one word at a time).
template <typename Words> void AddWords(const Words& words, std::vector<std::vector<std::uint8_t>>& pieces) {
    for (const std::uint32_t word : words)
        pieces.push_back({static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
                          static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 24)});
}

// A 16-byte field element as the kernels may keep it: its two halves, each in its own byte order and reversed
// (GHASH kernels load blocks big-endian or byte-reversed).
template <typename Block> void AddBlockHalves(const Block& block, std::vector<std::vector<std::uint8_t>>& pieces) {
    for (std::size_t half = 0; half < 2; ++half) {
        std::vector<std::uint8_t> piece(block.begin() + 8 * half, block.begin() + 8 * (half + 1));
        pieces.push_back(piece);
        std::reverse(piece.begin(), piece.end());
        pieces.push_back(piece);
    }
}

} // namespace stack_residue
