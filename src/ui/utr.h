// The message catalogue for the windows: a text looked up by its key, as the toolkit's string.
#pragma once

#include <QString>

#include <string>
#include <vector>

[[nodiscard]] QString Tr(const std::string& key);
// With "{0}", "{1}", ... in the text replaced by args.
[[nodiscard]] QString Tr(const std::string& key, const std::vector<std::string>& args);
