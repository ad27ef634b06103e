// Keeping secrets out of places they could leak to: core dumps, and freed or reallocated memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

// Turns core dumps off for this process (a dump would hold every note and password in memory) and, on Linux,
// marks it not dumpable, which also keeps other processes of the same user from attaching a debugger.
// Returns false when the limit could not be lowered; the program runs on either way.
bool DisableCoreDumps();

// A secret text (a password, a key, a note, a whole document's XML) that is wiped when it is replaced or
// destroyed. It cannot be copied by accident: copies are made explicitly with Assign. Growing it moves the text to
// a new buffer and wipes the old one first, which std::string would leave behind as it is.
class TSecretString {
public:
    TSecretString() = default;
    explicit TSecretString(std::string_view text) { Assign(text); }
    explicit TSecretString(const char* text) : TSecretString(std::string_view(text)) {}
    // Adopts: a temporary such as QString::toStdString() hands over its buffer instead of leaving a copy behind.
    explicit TSecretString(std::string&& text) { Adopt(std::move(text)); }
    TSecretString(TSecretString&& other) noexcept;
    TSecretString& operator=(TSecretString&& other) noexcept;
    TSecretString(const TSecretString&) = delete;
    TSecretString& operator=(const TSecretString&) = delete;
    ~TSecretString() { Wipe(); }

    void Assign(std::string_view text);
    // Takes over text's buffer instead of copying it (a text that arrived as a std::string, such as a field's
    // contents) and wipes what the emptied string still holds.
    void Adopt(std::string&& text);
    // Inline, for a text built from many small pieces (a document's XML); only growing goes out of line.
    void Append(std::string_view text) {
        if (text.size() > FText.capacity() - FText.size()) {
            AppendGrowing(text);
            return;
        }
        FText.append(text);
    }
    // Makes room for capacity characters, so that a text whose length is known moves at most once.
    void Reserve(std::size_t capacity);
    // Lengthens the text (with zeros) or shortens it; the bytes cut off stay in the buffer until it is wiped.
    void Resize(std::size_t size);
    // Wipes the text and frees its buffer.
    void Wipe();

    [[nodiscard]] bool Empty() const { return FText.empty(); }
    [[nodiscard]] std::size_t Size() const { return FText.size(); }
    // For the calls that need the text itself; the caller keeps no copy of it.
    [[nodiscard]] const std::string& Text() const { return FText; }
    [[nodiscard]] std::string_view View() const { return FText; }
    // For work inside the text itself (a parser, the armour written over it); Size() bytes.
    [[nodiscard]] char* Data() { return FText.data(); }

private:
    void AppendGrowing(std::string_view text);
    // Only the armour written over a secret's own buffer leaves it unwiped: it is no longer secret, and wiping a
    // large document's file text would only cost time.
    friend std::string EncryptFileTextInPlace(TSecretString&& text, const std::string& password);

    std::string FText;
};
