// The settings file: any contents are read as the settings table, and the values the program asks for
// at start (language, recent files) come out of it without fault.
#include "fuzztarget.h"
#include "scratchfolder.h"
#include "settings/usettings.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TScratchFolder scratch;
    static const bool ready = [] {
        setenv("XDG_CONFIG_HOME", scratch.Path.c_str(), 1);
        unsetenv("APPDATA");
        unsetenv("USERPROFILE");
        return true;
    }();
    (void)ready;
    WriteScratchFile(SettingsFilePath(), FuzzInput(data, size));
    ResetSettings();
    try {
        (void)GetLanguage();
        (void)GetRecentFiles();
    } catch (const std::exception&) {
    }
    ResetSettings();
    return 0;
}
