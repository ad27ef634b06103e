/*
 * Builds the texts of the command-line program's general help, per-command help, short usage and
 * version line. One lazily built map from command name to a synopsis and a details text feeds all
 * three help functions. The general help walks a fixed command order and prints each synopsis. The
 * command help adds that command's details. The short usage pairs the synopsis with a pointer to
 * the fuller help. Shared blurbs about password and overwrite options are joined onto the details
 * of the commands that take those options. An unknown command gives an empty command help and the
 * whole program's synopsis as usage.
 */
#include "cli/uclihelp.h"

#include "lockleaf_version.h"

#include <map>

namespace {
// Comes from the build's version header and starts every usage line. It is copied into std::string
// at each use because the texts are joined with operator+.
const char* const programName = LOCKLEAF_CLI_PROGRAM;

// Synopsis is the part of a usage line after the program name, for example "show DOC PATH".
// Details is shown only by COMMAND --help, below the usage line.
struct THelpText {
    std::string Synopsis;
    std::string Details;
};

// Appended to the details of every command that opens an existing document. import spells out its
// own password lines instead, because it takes --new-password-file rather than --password-file.
// passwd appends this note and adds its --new-password-file line after it.
const std::string passwordNote =
    "  --password-file FILE   read the password from the first line of FILE instead of asking\n"
    "  --password-command CMD  run CMD with /bin/sh and take the first line it prints as the password\n"
    "                         (also the environment variable LOCKLEAF_PASSWORD_COMMAND)\n";

// Appended to the details of decrypt, export and extract, the commands that accept --force.
const std::string forceNote =
    "  --force                write the plain text even when OUT is an encrypted document, which is then\n"
    "                         kept as a backup (without it such an OUT is refused)\n";

// The map is a function-local static, so it is built once, on the first call, and the returned
// reference stays valid for the rest of the program. The namespace-scope notes it concatenates are
// defined earlier in the same translation unit, so they are already initialised when it is built.
const std::map<std::string, THelpText>& HelpTexts() {
    // Every name in commandOrder must be a key here, because CliGeneralHelp looks each one up with
    // at(), which throws std::out_of_range for a missing key. Keys that are missing here make
    // CliCommandHelp return empty and CliUsage fall back to the program synopsis.
    static const std::map<std::string, THelpText> texts = {
        {"encrypt",
         {"encrypt [-o OUT] [FILE]",
          "Encrypts the text of FILE (standard input when FILE is missing or \"-\") into a message armour.\n"
          "Asks twice for the new password unless --password-file is given.\n"
          "  -o OUT                 write the armour to OUT instead of standard output (\"-\": standard output);\n"
          "                         a document at OUT is kept as a backup\n" +
              passwordNote}},
        {"decrypt",
         {"decrypt [-o OUT] [--force] [FILE]",
          "Decrypts a message armour or a document file (standard input when FILE is missing or \"-\")\n"
          "and writes exactly its plain text; for a document that is its XML.\n"
          "  -o OUT                 write the plain text to OUT instead of standard output (\"-\": standard\n"
          "                         output); a device or pipe is written in place, never replaced\n" +
              forceNote + passwordNote}},
        {"ls", {"ls DOC", "Lists the entry titles of document DOC as an indented tree.\n" + passwordNote}},
        {"show",
         {"show DOC PATH",
          "Writes the text of one entry. PATH is the titles from a top-level entry down to the entry,\n"
          "joined by \" > \", for example \"Work > Projects > Lockleaf\".\n" +
              passwordNote}},
        {"search",
         {"search DOC QUERY",
          "Searches titles and texts, ignoring case. One line per hit: the entry's title (tabs and line\n"
          "breaks in it written as blanks) and a tab, then the path of the entry's parents, followed by\n"
          "\"  -  \" and an excerpt when the text matched.\n" +
              passwordNote}},
        {"export",
         {"export DOC [--format json|markdown|text] [-o OUT] [--force]",
          "Exports every entry of DOC in plain text, attachments included (JSON: an entry's \"attachments\",\n"
          "each with its Base64 and SHA-256; Markdown: a folder \"NN Title.files\" beside the entry's .md).\n"
          "  --format json          (default) {\"entries\": [{\"title\", \"content\", \"children\"}, ...]}\n"
          "  --format markdown      a folder OUT with one .md file per entry and one sub-folder per entry\n"
          "                         with children; numeric prefixes keep the order\n"
          "  --format text          every entry as a line \"==> Top > Entry <==\" and its text, in tree order:\n"
          "                         for reading changes, e.g. as git's text conversion\n"
          "  -o OUT                 the output file or folder (needed for markdown; JSON and text go to\n"
          "                         standard output without it or with \"-\")\n" +
              forceNote + passwordNote}},
        {"import",
         {"import IN -o DOC",
          "Makes the document DOC from a JSON export (IN is a file) or a Markdown export (IN is a folder).\n"
          "Attachments come back too; one whose bytes do not match its SHA-256 refuses the whole import.\n"
          "Asks twice for the password of DOC unless --new-password-file is given.\n"
          "  -o DOC                 the document to write (\"-\": its armour to standard output)\n"
          "  --new-password-file FILE  read the password of DOC from the first line of FILE\n"
          "  --password-command CMD  run CMD with /bin/sh and take the first line it prints as the password\n"
          "                         (also the environment variable LOCKLEAF_PASSWORD_COMMAND)\n"}},
        {"passwd",
         {"passwd DOC",
          "Saves document DOC under a new password. The old file stays intact until the new one is complete\n"
          "and is kept as a backup; nothing is written when DOC changed on disk in the meantime.\n" +
              passwordNote + "  --new-password-file FILE  read the new password from the first line of FILE\n"}},
        {"merge",
         {"merge OURS THEIRS [--base BASE] -o OUT [--no-backup] [--fail-on-conflict]",
          "Merges two versions of a document into OUT, written under the password of OURS. Entries match by\n"
          "their path of titles. With BASE, the version both started from, a change on one side wins and\n"
          "an entry deleted on one side and unchanged on the other goes; without it nothing is deleted.\n"
          "Entries whose texts differ keep ours, followed by theirs titled \"TITLE (conflict DATE TIME)\".\n"
          "Attachments match by entry and name; differing bytes keep ours and add theirs as\n"
          "\"STEM (conflict DATE TIME).EXT\".\n"
          "  -o OUT                 the document to write; an existing one is kept as a backup\n"
          "  --base BASE            the common earlier version, opened with the password of OURS; an empty\n"
          "                         file means there is none (git gives one when both sides added DOC)\n"
          "  --no-backup            keep no backup of OUT (git's merge driver: git keeps the versions)\n"
          "  --fail-on-conflict     exit with 1 when entries or attachments were changed differently on both\n"
          "                         sides, after writing OUT with both versions, so that git marks the file\n"
          "                         as conflicted\n" +
              passwordNote +
              "                         (for every input)\n"
              "  --other-password-file FILE  the password of THEIRS, when it differs\n"}},
        {"resolve",
         {"resolve DOC",
          "Merges every conflict copy that a sync tool left beside DOC (Syncthing's NAME.sync-conflict-*.lockleaf,\n"
          "Dropbox's and Nextcloud's \"NAME (... conflicted copy ...).lockleaf\") into DOC, as the window does:\n"
          "every copy must open with the password of DOC; nothing is deleted, and an entry whose texts differ\n"
          "keeps the text of DOC, followed by the copy's titled \"TITLE (conflict DATE TIME)\". DOC is written\n"
          "once (the old one kept as a backup; nothing is written when it changed on disk meanwhile), then\n"
          "each copy is renamed to end in \".merged\". Prints one line per copy and the number of conflicts.\n" +
              passwordNote}},
        {"attach",
         {"attach DOC PATH FILE...",
          "Keeps each FILE inside the entry PATH of DOC, encrypted with it, under the file's name (numbered when\n"
          "the entry has one of that name already). A file larger than the setting attachment.max.mib (MiB,\n"
          "default 256) is refused. DOC is written once, the old one kept as a backup.\n" +
              passwordNote}},
        {"attachments",
         {"attachments DOC [PATH]",
          "Lists the attachments of the entry PATH, or of every entry when PATH is missing (then each line\n"
          "starts with the entry's path and a tab): name, size in bytes, media type and SHA-256, tab-separated.\n" +
              passwordNote}},
        {"extract",
         {"extract DOC PATH NAME -o FILE [--force]",
          "Writes the attachment NAME of the entry PATH to FILE (\"-\": standard output), readable by you only\n"
          "when new.\n" +
              forceNote + passwordNote}},
        {"detach",
         {"detach DOC PATH NAME",
          "Removes the attachment NAME from the entry PATH. DOC is written, the old one kept as a backup.\n" +
              passwordNote}},
        {"genpass",
         {"genpass [-l N] [--no-capitals] [--no-numbers] [--special]",
          "Prints a random password of small letters, capitals and digits.\n"
          "  -l N                   the length, 4 to 128 (default 16)\n"
          "  --no-capitals          leave out capital letters\n"
          "  --no-numbers           leave out digits\n"
          "  --special              add special characters\n"}},
        {"git",
         {"git install|uninstall [--global]",
          "Inside a git work tree: install makes git merge notebooks (*.lockleaf) with this program's merge\n"
          "and show their changes as text (git diff, git log -p), and keeps backups, merged conflict copies\n"
          "and lock files out of git status. It writes the line \"*.lockleaf merge=lockleaf diff=lockleaf\"\n"
          "to .gitattributes, merge.lockleaf.* and diff.lockleaf.textconv to the repository's config and the\n"
          "names to .git/info/exclude, and says what it did. uninstall removes all of it again.\n"
          "A merge that had to keep both texts of an entry leaves the file conflicted for git: open it,\n"
          "look at the conflict entries, save and git add it. Set LOCKLEAF_PASSWORD_COMMAND so that git's\n"
          "runs of this program find the password without asking.\n"
          "  --global               your user's git config, attributes and ignore files instead\n"}},
    };
    // A std::map iterates in alphabetical key order, which is why the general help does not walk
    // this map but uses commandOrder.
    return texts;
}

// Sets the order of the command list in the general help, grouping related commands rather than
// sorting them alphabetically. A name added here without a matching HelpTexts entry makes
// CliGeneralHelp throw.
const char* const commandOrder[] = {"encrypt", "decrypt", "ls",      "show",    "search", "export",
                                    "import",  "passwd",  "merge",   "resolve", "attach", "attachments",
                                    "extract", "detach",  "genpass", "git"};
} // namespace

// The text printed for "--help" or "-h" given as the first argument.
std::string CliGeneralHelp() {
    // LOCKLEAF_PRODUCT_NAME is pasted in by adjacent string-literal concatenation, so it must
    // expand to a string literal. The leading std::string makes the following operator+ calls work
    // on literals.
    std::string text = std::string("Usage: ") + programName + " COMMAND [OPTIONS] [ARGUMENTS]\n\n" +
                       "Reads and writes " LOCKLEAF_PRODUCT_NAME " documents and encrypted texts.\n\nCommands:\n";
    // Each command gives a line such as "  PROGRAM show DOC PATH", where PROGRAM is the value of
    // programName.
    for (const char* command : commandOrder)
        text += "  " + std::string(programName) + " " + HelpTexts().at(command).Synopsis + "\n";
    // The trailer documents help, version, where passwords may come from and the exit codes 0, 1
    // and 2. These apply to every command, so they are written once here rather than per command.
    text += "\n  --help                 this text; COMMAND --help describes one command\n"
            "  --version              the program version\n\n"
            "Passwords are never taken on the command line: the program asks on the terminal without echo,\n"
            "or reads them from the first line of the file named by --password-file or --new-password-file, or\n"
            "from the first line a program prints: --password-command CMD or the environment variable\n"
            "LOCKLEAF_PASSWORD_COMMAND (for example \"secret-tool lookup notebook personal\" or \"pass show notes\").\n"
            "A new password for passwd never comes from that program, which would set the password again.\n"
            "Exit codes: 0 done, 1 the operation failed, 2 wrong usage.\n";
    return text;
}

// For "show" the result is "Usage: PROGRAM show DOC PATH", a blank line, then the details, which
// already end in a line break.
std::string CliCommandHelp(const std::string& command) {
    const auto it = HelpTexts().find(command);
    // An empty string is the signal for an unknown command; the caller must check for it rather
    // than print it.
    if (it == HelpTexts().end())
        return {};
    return "Usage: " + std::string(programName) + " " + it->second.Synopsis + "\n\n" + it->second.Details;
}

// The short text shown after a usage error; unlike CliCommandHelp it never returns an empty
// string.
std::string CliUsage(const std::string& command) {
    const auto it = HelpTexts().find(command);
    // An empty or unknown command gives the general synopsis and suggests the general "--help".
    if (it == HelpTexts().end())
        return "Usage: " + std::string(programName) + " COMMAND [OPTIONS] [ARGUMENTS]\nTry '" + programName +
               " --help'.\n";
    // For "ls" the result is "Usage: PROGRAM ls DOC", a line break, then "Try 'PROGRAM ls
    // --help'." and a line break.
    return "Usage: " + std::string(programName) + " " + it->second.Synopsis + "\nTry '" + programName + " " + command +
           " --help'.\n";
}

// Both macros are joined by string-literal concatenation at compile time, so each must expand to a
// string literal. LOCKLEAF_CLI_PROGRAM is the same value that programName holds.
std::string CliVersion() {
    return LOCKLEAF_CLI_PROGRAM " " LOCKLEAF_VERSION "\n";
}
