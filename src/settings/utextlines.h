// Line splitting and trimming shared by the catalogue and settings readers.
#pragma once

#include <string>
#include <vector>

// Splits at CR LF, LF or CR. A UTF-8 byte order mark at the start is dropped; a line break at the very end
// does not start another, empty line.
[[nodiscard]] std::vector<std::string> SplitTextLines(const std::string& text);

// Removes leading and trailing blanks and control characters (every character up to U+0020).
[[nodiscard]] std::string TrimControls(const std::string& text);
