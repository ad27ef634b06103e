// The catalogue text that titles a conflict sibling, for the window and the command line alike.
#pragma once

#include <string>

// " (conflict YYYY-MM-DD HH:MM)" in the catalogue's language, with the time given.
[[nodiscard]] std::string ConflictSuffix(const std::string& dateTime);
// The same for the present local time.
[[nodiscard]] std::string ConflictSuffixNow();
