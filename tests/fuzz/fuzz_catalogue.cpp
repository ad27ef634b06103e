// The message catalogue: any properties file is read, escapes and all, and its texts filled in.
#include "fuzztarget.h"
#include "scratchfolder.h"
#include "settings/umessages.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TScratchFolder scratch;
    static const bool ready = [] {
        // An empty catalogue folder: each run starts from an empty table.
        std::filesystem::create_directory(scratch.Path / "lang");
        SetLanguageDir((scratch.Path / "lang").string());
        return true;
    }();
    (void)ready;
    LoadMessages("en");
    const auto file = scratch.Path / "Messages.properties";
    WriteScratchFile(file, FuzzInput(data, size));
    try {
        LoadPropertiesFile(file.string());
    } catch (const std::exception&) {
        return 0;
    }
    (void)TranslateFmt("a", {"{1}", "{0}"});
    (void)UnescapeValue(FuzzInput(data, size));
    return 0;
}
