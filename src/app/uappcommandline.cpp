/*
 * Decides from the raw arguments whether the window program only prints its help or its version,
 * and builds those two texts from the version macros. main asks before any application object or
 * display exists.
 */
#include "app/uappcommandline.h"

#include "lockleaf_version.h"

TAppRequest ParseAppCommandLine(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        // After "--" nothing is an option, so a document named "--help" is opened instead.
        if (arg == "--")
            break;
        // The first of help or version wins: "--version --help" prints the version.
        if (arg == "--help" || arg == "-h")
            return TAppRequest::Help;
        if (arg == "--version")
            return TAppRequest::Version;
    }
    // Every other argument, unknown options included, is left for the toolkit and the window.
    return TAppRequest::OpenWindow;
}

// Printed to the terminal only, so it stays English like the command-line companion's help.
std::string AppHelpText() {
    // The literals and macros join at compile time into one text.
    return "Usage: " LOCKLEAF_APP_PROGRAM " [OPTIONS] [DOCUMENT]\n\n"
           "Opens the " LOCKLEAF_PRODUCT_NAME " notebook window: a tree of Markdown notes kept in one "
           "password-protected\n"
           "file. When DOCUMENT names an existing file, the window asks for its password and opens it; a\n"
           "name not taken yet (in a folder that exists) is where the new notebook goes at its first save.\n\n"
           "Options:\n"
           "  -h, --help             this text\n"
           "      --version          the program version\n"
           "  --                     what follows is the document, even when it starts with \"-\"\n\n"
           "The toolkit's own options, for example -platform offscreen or -style NAME, work as well.\n"
           "" LOCKLEAF_CLI_PROGRAM " reads and writes the same files without a window.\n";
}

std::string AppVersionText() {
    return LOCKLEAF_APP_PROGRAM " " LOCKLEAF_VERSION "\n";
}
