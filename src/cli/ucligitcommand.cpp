// git install / uninstall: teaches a git repository to merge notebooks with our merge and to show their changes
// as text, and keeps the files we write beside a notebook out of its status.
#include "cli/uclicommands.h"
#include "cli/uclioptions.h"
#include "cli/uclistreams.h"
#include "cli/ucliusage.h"
#include "core/ufileio.h"
#include "core/utextlines.h"
#include "lockleaf_version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {
// git's config sections for our driver and text conversion.
const std::string mergeSection = "merge.lockleaf";
const std::string diffSection = "diff.lockleaf";
// Tells git to use the lockleaf merge driver and diff conversion for every .lockleaf file.
const std::string attributesLine = "*.lockleaf merge=lockleaf diff=lockleaf";
// Backups, merged conflict copies and the lock file of an open notebook.
const std::vector<std::string> excludeLines = {"*.old.lockleaf", "*.old-*.lockleaf", "*.lockleaf.merged",
                                               "*.lockleaf.merged-*", ".*.lockleaf.lock"};

struct TGitRun {
    // Stays -1 until a run has finished.
    int ExitCode = -1;
    std::string Output;
};

// Looks for git on the PATH on each call. git's error output is forwarded to ours and only
// standard output is kept, with trailing line breaks stripped so a one-line answer such as a path
// can be used as it is. It waits without a time limit. A crash or a failed start throws, while a
// nonzero exit is returned for the caller to judge.
TGitRun RunGit(const QStringList& args) {
    const QString git = QStandardPaths::findExecutable(QStringLiteral("git"));
    if (git.isEmpty())
        throw std::runtime_error("git was not found on the PATH");
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(git, args);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        throw std::runtime_error("git " + args.join(' ').toStdString() + " did not finish");
    TGitRun run{process.exitCode(), process.readAllStandardOutput().toStdString()};
    while (!run.Output.empty() && (run.Output.back() == '\n' || run.Output.back() == '\r'))
        run.Output.pop_back();
    return run;
}

void RequireGit(const QStringList& args) {
    // Any nonzero exit counts as failure and stops the command.
    if (RunGit(args).ExitCode != 0)
        throw std::runtime_error("git " + args.join(' ').toStdString() + " failed");
}

// git runs its drivers with the shell: the program's path goes in single quotes.
std::string ShellQuoted(const std::string& text) {
    // Example: /opt/it's/cli becomes '/opt/it'\''s/cli': each quote closes the string, adds an
    // escaped quote and reopens it.
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

struct TGitPlaces {
    QString Scope; // --local or --global
    // The file the attributes line goes to.
    std::string AttributesFile;
    // The file the exclude lines go to.
    std::string ExcludeFile;
    std::string Said; // "the repository" or "your user"
};

// Example: without XDG_CONFIG_HOME and with home /home/u, "ignore" gives
// /home/u/.config/git/ignore.
std::string XdgGitFile(const char* name) {
    const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
    const QString base = xdg.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : QString::fromLocal8Bit(xdg);
    return (base + QStringLiteral("/git/") + QString::fromLatin1(name)).toStdString();
}

// Prefers the file the global config names under key, with --path expanding "~". When key is unset
// or empty, it falls back to the XDG location.
std::string GlobalFile(const char* key, const char* fallback) {
    const TGitRun set = RunGit({QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("--path"),
                                QStringLiteral("--get"), QString::fromLatin1(key)});
    return set.ExitCode == 0 && !set.Output.empty() ? set.Output : XdgGitFile(fallback);
}

TGitPlaces FindPlaces(bool global) {
    if (global)
        return {QStringLiteral("--global"), GlobalFile("core.attributesFile", "attributes"),
                GlobalFile("core.excludesFile", "ignore"), "your git user"};
    // Fails outside a work tree, before anything is changed.
    const TGitRun top = RunGit({QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel")});
    if (top.ExitCode != 0 || top.Output.empty())
        throw std::runtime_error("not inside a git work tree; run it there, or give --global");
    // --git-path may answer relative to the current folder, which is why it is made absolute
    // below.
    const TGitRun exclude =
        RunGit({QStringLiteral("rev-parse"), QStringLiteral("--git-path"), QStringLiteral("info/exclude")});
    if (exclude.ExitCode != 0)
        throw std::runtime_error("git did not say where the repository's exclude file is");
    return {QStringLiteral("--local"), top.Output + "/.gitattributes",
            QDir::current().absoluteFilePath(QString::fromStdString(exclude.Output)).toStdString(), "the repository"};
}

// A missing file reads as no lines: install then creates the file, and uninstall finds nothing to
// remove.
std::vector<std::string> ReadLines(const std::string& fileName) {
    if (!QFileInfo::exists(QString::fromStdString(fileName)))
        return {};
    return SplitTextLines(ReadWholeFile(fileName));
}

void WriteLines(const std::string& fileName, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    // The folder may not exist yet, for example the user's git config folder.
    QDir().mkpath(QFileInfo(QString::fromStdString(fileName)).absolutePath());
    WriteFileAtomic(fileName, text);
}

// Appends only the lines that are not already present, exactly as written, and keeps the others in
// order. Running install twice adds nothing the second time.
void AddLines(const std::string& fileName, const std::vector<std::string>& wanted) {
    std::vector<std::string> lines = ReadLines(fileName);
    std::vector<std::string> added;
    for (const std::string& line : wanted)
        if (std::find(lines.begin(), lines.end(), line) == lines.end())
            added.push_back(line);
    if (added.empty()) {
        WriteStandardOutput(fileName + " already has what is needed\n");
        return;
    }
    lines.insert(lines.end(), added.begin(), added.end());
    WriteLines(fileName, lines);
    for (const std::string& line : added)
        WriteStandardOutput("added \"" + line + "\" to " + fileName + "\n");
}

// Keeps the other lines in their order. When none of ours is found, the file is left untouched and
// nothing is printed.
void RemoveLines(const std::string& fileName, const std::vector<std::string>& unwanted) {
    std::vector<std::string> lines = ReadLines(fileName);
    const auto kept = std::remove_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return std::find(unwanted.begin(), unwanted.end(), line) != unwanted.end();
    });
    if (kept == lines.end())
        return;
    lines.erase(kept, lines.end());
    // A file left with no lines, or with blank lines only, is deleted rather than kept.
    const bool empty = std::all_of(lines.begin(), lines.end(), [](const std::string& l) { return l.empty(); });
    if (empty)
        QFile::remove(QString::fromStdString(fileName));
    else
        WriteLines(fileName, lines);
    WriteStandardOutput("removed our lines from " + fileName + (empty ? " (now empty, so removed)\n" : "\n"));
}

void SetConfig(const TGitPlaces& places, const std::string& key, const std::string& value) {
    // A failing git config throws, so the later install steps do not run.
    RequireGit({QStringLiteral("config"), places.Scope, QString::fromStdString(key), QString::fromStdString(value)});
    WriteStandardOutput("set " + key + " in the git config of " + places.Said + "\n");
}

void RemoveConfigSection(const TGitPlaces& places, const std::string& section) {
    // An absent section is no error: uninstall twice, or after a partial install.
    if (RunGit(
            {QStringLiteral("config"), places.Scope, QStringLiteral("--remove-section"), QString::fromLatin1(section)})
            .ExitCode == 0)
        WriteStandardOutput("removed " + section + " from the git config of " + places.Said + "\n");
}

void Install(const TGitPlaces& places) {
    // The path of this running program, so git calls the same binary.
    const std::string self = ShellQuoted(QCoreApplication::applicationFilePath().toStdString());
    SetConfig(places, mergeSection + ".name", LOCKLEAF_PRODUCT_NAME " notebook merge");
    // git's placeholders are %O for the base, %A for ours and %B for theirs. The merged result is
    // written over %A, where git reads it.
    SetConfig(places, mergeSection + ".driver", self + " merge --base %O -o %A --no-backup --fail-on-conflict %A %B");
    // Never diff.lockleaf.cachetextconv: git would keep the decrypted text in its object store.
    SetConfig(places, diffSection + ".textconv", self + " export --format text");
    // The config is set before the files. An install that stops partway can still be undone,
    // because uninstall tolerates absent sections and absent lines.
    AddLines(places.AttributesFile, {attributesLine});
    AddLines(places.ExcludeFile, excludeLines);
}

void Uninstall(const TGitPlaces& places) {
    // Removes each section whole, including any keys added to it by hand.
    RemoveConfigSection(places, mergeSection);
    RemoveConfigSection(places, diffSection);
    RemoveLines(places.AttributesFile, {attributesLine});
    RemoveLines(places.ExcludeFile, excludeLines);
}
} // namespace

// The action is checked before git is run at all. --global switches to the user's config and the
// files it names.
void RunGitSetup(const TCliOptions& options) {
    const std::string& action = options.Positionals.at(0);
    if (action != "install" && action != "uninstall")
        throw ECliUsage("unknown git action \"" + action + "\" (install or uninstall)");
    const TGitPlaces places = FindPlaces(options.HasFlag("--global"));
    if (action == "install")
        Install(places);
    else
        Uninstall(places);
}
