// File names for the Markdown export: "<order> <title>", the title made safe for file systems on every
// platform and reversible, so that an import gets the titles back.
#pragma once

#include <string>

// Titles longer than this many bytes, once made safe, are cut in the file name.
inline constexpr std::size_t MaxSafeTitleBytes = 120;

// The title with path separators, characters Windows refuses, control characters and "%" written as %XX,
// and a trailing dot or blank (which Windows drops) escaped too. Cut at MaxSafeTitleBytes.
[[nodiscard]] std::string MakeSafeTitle(const std::string& title);
// Reverses MakeSafeTitle; a "%" not followed by two hex digits stays as it is.
[[nodiscard]] std::string TitleFromSafeTitle(const std::string& safeTitle);

// "<order> <safe title>" with order zero-padded to width digits, or just the order for an empty title.
// The order prefix keeps names unique among siblings and makes reserved names and ".." impossible.
[[nodiscard]] std::string MakeEntryFileStem(int order, int width, const std::string& title);

struct TEntryFileStem {
    bool HasOrder = false;
    long long Order = 0;
    std::string Title;
};

// Splits a stem back into its order and title; a stem without a leading number is all title.
[[nodiscard]] TEntryFileStem ParseEntryFileStem(const std::string& stem);
