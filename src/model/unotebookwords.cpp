/*
 * Keeps the dictionary as one sorted buffer of newline-terminated words plus a vector of start
 * offsets. Lookups binary-search the offsets through At. Add rebuilds the buffer with the new word
 * spliced in at its sorted place and then shifts the later offsets.
 */
#include "model/unotebookwords.h"

#include "core/uutf8text.h"

#include <algorithm>

bool TNotebookWords::IsWord(std::string_view word) {
    if (word.empty() || word.size() > kMaxWordBytes || !IsValidUtf8(word))
        return false;
    return std::none_of(word.begin(), word.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // Every byte up to 0x20 (controls and the blank) and 0x7F (DEL) is refused; multi-byte
        // characters pass unchecked.
        return byte <= 0x20 || byte == 0x7F;
    });
}

std::string_view TNotebookWords::At(std::size_t index) const {
    const std::size_t start = FStarts[index];
    const std::size_t end = index + 1 < FStarts.size() ? FStarts[index + 1] : FWords.Size();
    // The - 1 drops the line break after each word: for FWords "ab\ncd\n" with FStarts {0,3},
    // At(1) takes bytes 3 to 5, "cd".
    return FWords.View().substr(start, end - start - 1);
}

std::pair<std::size_t, bool> TNotebookWords::Find(std::string_view word) const {
    std::size_t low = 0;
    std::size_t high = FStarts.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        const std::string_view here = At(middle);
        if (here == word)
            return {middle, true};
        if (here < word)
            low = middle + 1;
        else
            high = middle;
    }
    // Not found: low is where the word would be inserted to keep byte order.
    return {low, false};
}

bool TNotebookWords::Contains(std::string_view word) const {
    return Find(word).second;
}

bool TNotebookWords::Add(std::string_view word) {
    if (!IsWord(word))
        return false;
    const auto [index, found] = Find(word);
    if (found)
        return false;
    // Rebuilt in a buffer of its own: growing in place would leave the old words in the freed buffer.
    const std::size_t at = index < FStarts.size() ? FStarts[index] : FWords.Size();
    TSecretString words;
    words.Reserve(FWords.Size() + word.size() + 1);
    words.Append(FWords.View().substr(0, at));
    words.Append(word);
    words.Append("\n");
    words.Append(FWords.View().substr(at));
    FWords = std::move(words);
    FStarts.insert(FStarts.begin() + static_cast<std::ptrdiff_t>(index), static_cast<std::uint32_t>(at));
    // Later words move by the word and its break: adding "b" at index 1 of {0,3} gives {0,3,3},
    // then {0,3,5}.
    for (std::size_t i = index + 1; i < FStarts.size(); ++i)
        FStarts[i] += static_cast<std::uint32_t>(word.size() + 1);
    return true;
}

void TNotebookWords::AddAll(const TNotebookWords& other) {
    // Each word goes through Add, so IsWord and the duplicate check apply, and every addition
    // rebuilds the buffer.
    for (std::size_t i = 0; i < other.Size(); ++i)
        Add(other.At(i));
}

TNotebookWords TNotebookWords::Copy() const {
    TNotebookWords copy;
    copy.FWords.Assign(FWords.View());
    copy.FStarts = FStarts;
    return copy;
}

void TNotebookWords::Clear() {
    FWords.Wipe();
    FStarts.clear();
}
