#pragma once

// The left gutter's parts, left to right, and the markers that live in them.
namespace EditorMargin {
constexpr int Marks = 0;
constexpr int LineNumbers = 1;
constexpr int ChangeBar = 2;
constexpr int SeparatorGap = 3;
constexpr int SeparatorLine = 4;
constexpr int Folding = 5;
constexpr int Count = 6;
} // namespace EditorMargin

namespace EditorMarker {
constexpr int Modified = 0;
constexpr int Saved = 1;
// Invisible: follows the line the caret was last on through edits above it.
constexpr int CaretLine = 2;
// Free for bookmarks in the marks margin.
constexpr int FirstMark = 3;
constexpr int LastMark = 24;
} // namespace EditorMarker
