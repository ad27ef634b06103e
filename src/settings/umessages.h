// The message catalogue: every text the user sees, looked up by key.
#pragma once

#include <string>
#include <vector>

void LoadMessages(const std::string& languageCode);
[[nodiscard]] std::string Translate(const std::string& key);
[[nodiscard]] std::string TranslateFmt(const std::string& key, const std::vector<std::string>& args);
void LoadPropertiesFile(const std::string& fileName);
[[nodiscard]] std::string UnescapeValue(const std::string& text);
// The folder holding the catalogue files, with a trailing separator.
[[nodiscard]] std::string LanguageDir();
// The catalogue folder for an executable in executableDir: "lang/" beside it, or else, for an installed
// program, "../share/kv-lockleaf/lang/" relative to it when that folder exists.
[[nodiscard]] std::string LanguageDirBeside(const std::string& executableDir);
// Tests and tools point the catalogue at another folder (trailing separator optional). The next lookup
// loads the English texts from there. An empty dir returns to the folder beside the executable.
void SetLanguageDir(const std::string& dir);
