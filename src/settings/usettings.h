// The per-user settings file: language and recently opened documents.
#pragma once

#include <string>
#include <vector>

constexpr int MaxRecentFiles = 10;

void LoadSettings();
void SaveSettings();
void SetDefaultSettings();
[[nodiscard]] std::string GetLanguage();
void SetLanguage(const std::string& value);
[[nodiscard]] std::vector<std::string> GetRecentFiles();
void AddRecentFile(const std::string& path);
void ClearRecentFiles();
[[nodiscard]] std::string SettingsDir();
[[nodiscard]] std::string SettingsFilePath();
[[nodiscard]] std::string JoinRecentList(const std::vector<std::string>& entries);
// Forgets the loaded table so the next use reads the file again (tests point the folder elsewhere first).
void ResetSettings();
