/*
 * Parses the command line, answers help and version requests, and otherwise looks the command up
 * in a name-to-function table and runs it after setting the password command for the run. Every
 * failure becomes an exit code: a usage error prints the message and the command's usage to
 * standard error, any other exception only the message.
 */
#include "cli/uclicommands.h"
#include "cli/uclihelp.h"
#include "cli/uclioptions.h"
#include "cli/uclipassword.h"
#include "cli/uclistreams.h"
#include "cli/ucliusage.h"
#include "lockleaf_version.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <map>

namespace {
void PrintError(const std::string& text) {
    std::fputs((LOCKLEAF_CLI_PROGRAM ": " + text + "\n").c_str(), stderr);
}

// Built once on first call; a command name parsed but missing here makes at() throw
// std::out_of_range, which ends as a plain failure, so the keys must agree with
// CliCommandSyntaxes.
const std::map<std::string, std::function<void(const TCliOptions&)>>& Commands() {
    static const std::map<std::string, std::function<void(const TCliOptions&)>> commands = {
        {"encrypt", RunEncrypt}, {"decrypt", RunDecrypt},
        {"ls", RunList},         {"show", RunShow},
        {"search", RunSearch},   {"export", RunExport},
        {"import", RunImport},   {"passwd", RunChangePassword},
        {"merge", RunMerge},     {"genpass", RunGeneratePassword},
        {"git", RunGitSetup},    {"resolve", RunResolve},
        {"attach", RunAttach},   {"attachments", RunListAttachments},
        {"extract", RunExtract}, {"detach", RunDetach},
    };
    return commands;
}
// The option wins over the environment, so one run can differ from what a shell profile set.
std::optional<std::string> PasswordCommandOf(const TCliOptions& options) {
    if (auto command = options.Value("--password-command"))
        return command;
    const char* fromEnvironment = std::getenv("LOCKLEAF_PASSWORD_COMMAND");
    // An empty variable counts as unset, so exporting it empty falls back to the terminal.
    if (fromEnvironment != nullptr && *fromEnvironment != '\0')
        return std::string(fromEnvironment);
    return std::nullopt;
}
} // namespace

int RunCli(const std::vector<std::string>& args) {
    // Known before parsing, so a usage error can show the synopsis of the command that was meant.
    const std::string command = args.empty() ? std::string() : args.front();
    try {
        const TCliOptions options = ParseCliOptions(args);
        switch (options.Request) {
        case TCliRequest::GeneralHelp:
            WriteStandardOutput(CliGeneralHelp());
            return CliExitDone;
        case TCliRequest::Version:
            WriteStandardOutput(CliVersion());
            return CliExitDone;
        case TCliRequest::CommandHelp:
            WriteStandardOutput(CliCommandHelp(command));
            return CliExitDone;
        case TCliRequest::RunCommand:
            // Set before the command runs, so GetPassword and GetNewPassword see it.
            SetPasswordCommand(PasswordCommandOf(options));
            Commands().at(command)(options);
            return CliExitDone;
        }
    } catch (const ECliUsage& e) {
        PrintError(e.what());
        std::fputs(CliUsage(command).c_str(), stderr);
        return CliExitUsage;
    } catch (const std::exception& e) {
        PrintError(e.what());
        return CliExitFailed;
    }
    // Reached only for a Request outside the four cases, since each case returns.
    return CliExitFailed;
}
