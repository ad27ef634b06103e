// The notebook's own dictionary: the words its owner told the spelling check to accept. They are as secret as
// the notes (names, places, words of a trade), so they live in one self-wiping buffer and travel only inside the
// encrypted document.
#pragma once

#include "crypto/usecrets.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class TNotebookWords {
public:
    // Longer "words" are no words: whatever asks to add one is refused, and a file holding one has it dropped.
    static constexpr std::size_t kMaxWordBytes = 100;

    TNotebookWords() = default;
    TNotebookWords(const TNotebookWords&) = delete;
    TNotebookWords& operator=(const TNotebookWords&) = delete;
    TNotebookWords(TNotebookWords&&) noexcept = default;
    TNotebookWords& operator=(TNotebookWords&&) noexcept = default;

    // Whether word (UTF-8) can be a word of the list: not empty, valid UTF-8, no control character or blank,
    // at most kMaxWordBytes.
    [[nodiscard]] static bool IsWord(std::string_view word);

    // False when word is no word (IsWord) or is there already.
    bool Add(std::string_view word);
    // Every word of other that is not here yet.
    void AddAll(const TNotebookWords& other);
    [[nodiscard]] bool Contains(std::string_view word) const;
    [[nodiscard]] bool Empty() const { return FStarts.empty(); }
    [[nodiscard]] std::size_t Size() const { return FStarts.size(); }
    // The index-th word in byte order; valid until the list changes.
    [[nodiscard]] std::string_view At(std::size_t index) const;
    [[nodiscard]] TNotebookWords Copy() const;
    // Wipes every word.
    void Clear();

    bool operator==(const TNotebookWords& other) const { return FWords.View() == other.FWords.View(); }

private:
    // Where word goes in byte order, and whether it is there already.
    [[nodiscard]] std::pair<std::size_t, bool> Find(std::string_view word) const;

    TSecretString FWords;               // every word followed by a line break, in byte order
    std::vector<std::uint32_t> FStarts; // where each word starts in FWords; offsets only, no text
};
