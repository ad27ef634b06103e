// How the editor shows a text with a line too long to lay out: in pieces of at most CutPieceBytes, and inside a
// piece every line longer than CutLineBytes broken into display lines of at most CutLineBytes (after a blank or
// a comma near the end where there is one, never inside a UTF-8 sequence). The breaks are the display's alone:
// the text itself is never changed.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

// Scintilla lays out a whole line at once, measuring every character through Qt's text layout (about half a
// second per MiB here), on every paint after a change and on every keystroke in that line. A line beyond this
// is shown broken, so that a key costs a short line's layout (16 KiB: about 10 ms).
inline constexpr std::size_t BrokenLineBytes = 16u << 10;
// A text larger than CutPieceBytes with a line beyond this is shown cut into pieces, and read-only.
inline constexpr std::size_t LongLineBytes = 2u << 20;
inline constexpr std::size_t CutLineBytes = 128;
// What the editor holds at once: its buffer and style bytes cost twice the piece, not twice the whole text.
inline constexpr std::size_t CutPieceBytes = 8u << 20;

// Whether some line (ended by CR, LF or CR LF, as Scintilla counts them) is longer than limit bytes.
[[nodiscard]] bool HasLineLongerThan(std::string_view text, std::size_t limit);

[[nodiscard]] std::size_t CutPieceCount(std::string_view text);
// Where piece `piece` starts; CutPieceCount(text) gives the end of the text. A boundary never splits a UTF-8
// sequence or a CR LF pair.
[[nodiscard]] std::size_t CutPieceStart(std::string_view text, std::size_t piece);
[[nodiscard]] std::string_view CutPiece(std::string_view text, std::size_t piece);

// Calls show with the displayed parts of a piece in order: runs of its bytes, and "\n" for each break put in.
void ForEachCutPart(std::string_view piece, const std::function<void(std::string_view part, bool isBreak)>& show);
// The position in the displayed piece of the piece's byte at offset.
[[nodiscard]] std::size_t CutDisplayOffset(std::string_view piece, std::size_t offset);
