/*
 * Keeps the per-user settings as a table of "name=value" lines in one process-wide state, read
 * from settings.properties in a folder under the user's application-data folder. Every getter and
 * setter first calls LoadSettings, which reads the file only once, or writes the defaults when
 * there is no file. A name is then found by scanning the lines while ignoring case. SetSetting and
 * the other setters that take a value rewrite the whole file with CR LF line ends. Recent files
 * are one value joined by '|' and lose their missing entries on each read, and ResetSettings makes
 * the next call read the file again.
 */
#include "settings/usettings.h"

#include "core/ufileio.h"
#include "core/utextlines.h"
#include "lockleaf_version.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <charconv>
#include <cstdlib>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace {

// Lookups ignore case, so the file may spell these names in any case.
constexpr char LanguageName[] = "language";
constexpr char ThemeName[] = "theme";
constexpr char RecentFilesName[] = "recent.files";
constexpr char BackupCountName[] = "backup.count";
constexpr char AttachmentMiBName[] = "attachment.max.mib";
constexpr char RecoveryIntervalName[] = "recovery.interval";
constexpr char IdleLockMinutesName[] = "lock.idle.minutes";
constexpr char ReopenLastName[] = "start.reopen.last";

#ifdef _WIN32
constexpr char PathSeparator = '\\';
#else
constexpr char PathSeparator = '/';
#endif

// The table keeps every line in file order, including lines without '=', so a save writes them
// back unchanged; loaded is set before the read, so a failed read is not tried again.
struct TSettingsState {
    std::vector<std::string> table;
    bool loaded = false;
};

TSettingsState& State() {
    static TSettingsState state;
    return state;
}

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// Adds a separator only when the folder does not already end in one: "/home/u" and ".config" give
// "/home/u/.config", while "C:\\Data\\" and "x" give "C:\\Data\\x".
std::string JoinPath(const std::string& folder, const std::string& name) {
    if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\'))
        return folder + name;
    return folder + PathSeparator + name;
}

std::string HomeDir() {
    // The order is HOME, then the password entry for the current user (POSIX only), then Qt's home
    // path.
    std::string home = EnvironmentValue("HOME");
#ifndef _WIN32
    if (home.empty()) {
        if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
            home = entry->pw_dir;
    }
#endif
    if (home.empty())
        home = QDir::homePath().toStdString();
    return home;
}

// The folder the settings folder lives in: the user's application-data folder.
std::string ApplicationDataDir() {
    // The first non-empty variable wins, in this order, on any platform; with none set the folder
    // is HOME/.config.
    for (const char* name : {"APPDATA", "USERPROFILE", "XDG_CONFIG_HOME"}) {
        std::string value = EnvironmentValue(name);
        if (!value.empty())
            return value;
    }
    return JoinPath(HomeDir(), ".config");
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// The name is everything before the first '='; a line without '=' has no name and never matches.
std::string NameOfLine(const std::string& line, bool& hasName) {
    const std::size_t equals = line.find('=');
    hasName = equals != std::string::npos;
    return hasName ? line.substr(0, equals) : std::string();
}

// The first matching line wins, so of two lines with the same name only the first is read or
// overwritten.
std::vector<std::string>::iterator FindLine(const std::string& name) {
    std::vector<std::string>& table = State().table;
    for (auto it = table.begin(); it != table.end(); ++it) {
        bool hasName = false;
        const std::string lineName = NameOfLine(*it, hasName);
        if (hasName && SameNameIgnoringCase(lineName, name))
            return it;
    }
    return table.end();
}

std::string GetValue(const std::string& name) {
    const auto line = FindLine(name);
    if (line == State().table.end())
        return {};
    // The value is everything after the first '=', so "a=b=c" gives "b=c".
    return line->substr(line->find('=') + 1);
}

// A new name goes at the end; an existing line is rewritten with the name spelled as given here.
void SetValue(const std::string& name, const std::string& value) {
    const auto line = FindLine(name);
    if (line == State().table.end())
        State().table.push_back(name + "=" + value);
    else
        *line = name + "=" + value;
}

bool FileExists(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).isFile();
}

bool SameFileName(const std::string& a, const std::string& b) {
#ifdef _WIN32
    return SameNameIgnoringCase(a, b);
#else
    return a == b;
#endif
}

// A whole number from low to high; anything else gives the default.
int GetNumber(const std::string& name, int fallback, int low, int high) {
    // Blanks are trimmed and the number must lie in range: "  7 " gives 7, "7x" fails, and
    // backup.count=50 gives the default 3, not 20.
    const QString stored = QString::fromStdString(GetValue(name)).trimmed();
    bool ok = false;
    const int value = stored.toInt(&ok);
    return ok && value >= low && value <= high ? value : fallback;
}

} // namespace

std::string SettingsDir() {
    const std::string dir = JoinPath(ApplicationDataDir(), LOCKLEAF_PRODUCT_NAME);
    // A folder that cannot be made shows up as the write error of the next save.
    QDir().mkpath(QString::fromStdString(dir));
    return dir;
}

std::string SettingsFilePath() {
    return JoinPath(SettingsDir(), "settings.properties");
}

// When no file exists, the defaults are written straight away; a failed write throws from here,
// which the OrDefault getters catch.
void LoadSettings() {
    TSettingsState& state = State();
    if (state.loaded)
        return;
    state.loaded = true;
    const std::string fileName = SettingsFilePath();
    if (QFileInfo::exists(QString::fromStdString(fileName))) {
        try {
            state.table = SplitTextLines(ReadWholeFile(fileName));
        } catch (...) {
            // An unreadable file is replaced by the next save; until then the defaults apply.
            SetDefaultSettings();
        }
        return;
    }
    SetDefaultSettings();
    SaveSettings();
}

void SaveSettings() {
    std::string content;
    for (const std::string& line : State().table)
        content += line + "\r\n";
    WriteFileAtomic(SettingsFilePath(), content);
}

void SetDefaultSettings() {
    SetValue(LanguageName, "system");
    SetValue(ThemeName, "System");
}

std::string GetLanguage() {
    LoadSettings();
    const std::string value = GetValue(LanguageName);
    return value.empty() ? "system" : value;
}

void SetLanguage(const std::string& value) {
    LoadSettings();
    SetValue(LanguageName, value);
    SaveSettings();
}

// Example: "a|b|" splits into "a", "b" and "", and the empty part is dropped, so kept has 2 of 3
// parts and the value is saved again as "a|b" (if both files exist).
std::vector<std::string> GetRecentFiles() {
    LoadSettings();
    const std::string stored = GetValue(RecentFilesName);
    if (stored.empty())
        return {};
    std::vector<std::string> kept;
    std::size_t parts = 0;
    std::size_t start = 0;
    bool cut = false;
    while (true) {
        // The list never holds more names than the menu shows; a longer one (written by hand, or by a broken
        // program) is cut instead of costing a look at every file it names.
        if (parts == static_cast<std::size_t>(MaxRecentFiles)) {
            cut = true;
            break;
        }
        const std::size_t bar = stored.find('|', start);
        // With no further '|', bar is npos and substr takes the rest of the value.
        const std::string path = TrimControls(stored.substr(start, bar - start));
        ++parts;
        if (!path.empty() && FileExists(path))
            kept.push_back(path);
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    // Saves only when something was dropped or cut, so a plain read writes nothing.
    if (cut || kept.size() < parts) {
        SetValue(RecentFilesName, JoinRecentList(kept));
        SaveSettings();
    }
    return kept;
}

// The path moves to the front and earlier entries naming the same file are removed; 10 old entries
// plus a new one make 11, and the oldest is cut.
void AddRecentFile(const std::string& path) {
    if (!FileExists(path))
        return;
    const std::vector<std::string> old = GetRecentFiles();
    std::vector<std::string> recent{path};
    for (const std::string& entry : old) {
        if (!SameFileName(entry, path))
            recent.push_back(entry);
    }
    if (recent.size() > static_cast<std::size_t>(MaxRecentFiles))
        recent.resize(MaxRecentFiles);
    LoadSettings();
    SetValue(RecentFilesName, JoinRecentList(recent));
    SaveSettings();
}

void ClearRecentFiles() {
    LoadSettings();
    SetValue(RecentFilesName, "");
    SaveSettings();
}

// {"a","b"} gives "a|b"; an empty list gives an empty value.
std::string JoinRecentList(const std::vector<std::string>& entries) {
    std::string joined;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0)
            joined += '|';
        joined += entries[i];
    }
    return joined;
}

// Nothing is saved; the next getter reads the file again.
void ResetSettings() {
    TSettingsState& state = State();
    state.table.clear();
    state.loaded = false;
}

std::string GetSetting(const std::string& name, const std::string& fallback) {
    LoadSettings();
    // A line "name=" gives an empty string, not the fallback; only a missing line gives the
    // fallback.
    return FindLine(name) == State().table.end() ? fallback : GetValue(name);
}

int GetIntSetting(const std::string& name, int fallback) {
    const std::string text = GetSetting(name, std::string());
    int value = 0;
    // from_chars skips no blanks and takes no '+': "12 " and "+12" give the fallback, and so does
    // a number too large for int.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty() ? value : fallback;
}

bool GetBoolSetting(const std::string& name, bool fallback) {
    const std::string text = GetSetting(name, std::string());
    // Only exactly "true" and "false" count; values are case-sensitive, unlike names.
    if (text == "true")
        return true;
    if (text == "false")
        return false;
    return fallback;
}

void SetSetting(const std::string& name, const std::string& value) {
    LoadSettings();
    SetValue(name, value);
    SaveSettings();
}

void SetIntSetting(const std::string& name, int value) {
    SetSetting(name, std::to_string(value));
}

void SetBoolSetting(const std::string& name, bool value) {
    SetSetting(name, value ? "true" : "false");
}

int GetBackupCount() {
    LoadSettings();
    return GetNumber(BackupCountName, DefaultBackupCount, 0, MaxBackupCount);
}

int BackupCountOrDefault() noexcept {
    try {
        return GetBackupCount();
    } catch (...) {
        return DefaultBackupCount;
    }
}

// The range starts at 1, so a stored 0 gives the default 256.
int AttachmentMiBOrDefault() noexcept {
    try {
        LoadSettings();
        return GetNumber(AttachmentMiBName, DefaultAttachmentMiB, 1, MaxAttachmentMiB);
    } catch (...) {
        return DefaultAttachmentMiB;
    }
}

int GetRecoveryInterval() {
    LoadSettings();
    return GetNumber(RecoveryIntervalName, DefaultRecoveryInterval, MinRecoveryInterval, MaxRecoveryInterval);
}

int GetIdleLockMinutes() {
    LoadSettings();
    return GetNumber(IdleLockMinutesName, DefaultIdleLockMinutes, 0, MaxIdleLockMinutes);
}

// The minutes are stored without a range check; a value outside 0 to MaxIdleLockMinutes later
// reads back as the default 5.
void SetIdleLockMinutes(int minutes) {
    SetIntSetting(IdleLockMinutesName, minutes);
}

bool GetReopenLast() {
    return GetBoolSetting(ReopenLastName, DefaultReopenLast);
}

void SetReopenLast(bool reopen) {
    SetBoolSetting(ReopenLastName, reopen);
}
