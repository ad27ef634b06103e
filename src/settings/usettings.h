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
// Other settings by name. A missing value, or one that is not of the asked kind, gives the fallback.
[[nodiscard]] std::string GetSetting(const std::string& name, const std::string& fallback);
[[nodiscard]] int GetIntSetting(const std::string& name, int fallback);
[[nodiscard]] bool GetBoolSetting(const std::string& name, bool fallback);
// Stores the value and saves the file; throws like SaveSettings when it cannot be written.
void SetSetting(const std::string& name, const std::string& value);
void SetIntSetting(const std::string& name, int value);
void SetBoolSetting(const std::string& name, bool value);

// How many earlier versions a save keeps beside a document (NAME.old.lockleaf, NAME.old-2.lockleaf ...);
// 0 keeps none. Setting "backup.count", default 3, at most MaxBackupCount.
constexpr int DefaultBackupCount = 3;
constexpr int MaxBackupCount = 20;
[[nodiscard]] int GetBackupCount();
// GetBackupCount for a save: a settings file that cannot be read or first written gives DefaultBackupCount,
// since settings must never stop a document from being saved.
[[nodiscard]] int BackupCountOrDefault() noexcept;
// The most one attachment may hold, in MiB: a larger file is refused when it is attached. Setting
// "attachment.max.mib", default 256, from 1 to MaxAttachmentMiB. A settings file that cannot be read gives the
// default.
constexpr int DefaultAttachmentMiB = 256;
constexpr int MaxAttachmentMiB = 1024;
[[nodiscard]] int AttachmentMiBOrDefault() noexcept;
// Seconds between two recovery copies of a modified document. Setting "recovery.interval", default 30,
// from MinRecoveryInterval to MaxRecoveryInterval.
constexpr int DefaultRecoveryInterval = 30;
constexpr int MinRecoveryInterval = 1;
constexpr int MaxRecoveryInterval = 3600;
[[nodiscard]] int GetRecoveryInterval();
// Minutes without keyboard or mouse input before the main window locks itself; 0: never.
constexpr int DefaultIdleLockMinutes = 5;
constexpr int MaxIdleLockMinutes = 24 * 60;
[[nodiscard]] int GetIdleLockMinutes();
void SetIdleLockMinutes(int minutes);
// Whether a start without a document named on the command line opens the most recent one. Setting
// "start.reopen.last", default false.
constexpr bool DefaultReopenLast = false;
[[nodiscard]] bool GetReopenLast();
void SetReopenLast(bool reopen);
// Forgets the loaded table so the next use reads the file again (tests point the folder elsewhere first).
void ResetSettings();
