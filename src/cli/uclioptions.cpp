/*
 * Parses the program's arguments against a per-command syntax table. The first argument selects
 * general help, the version or a command. The remaining arguments are sorted into positionals,
 * flags and value options, each checked against that command's table. The result carries the
 * command name, the kind of request, the positionals, the set of flags and the option values. Any
 * usage error throws ECliUsage.
 */
#include "cli/uclioptions.h"

#include "cli/ucliusage.h"

#include <algorithm>

namespace {
const std::string passwordFile = "--password-file";
const std::string newPasswordFile = "--new-password-file";
const std::string passwordCommand = "--password-command";

// Searches the table by linear scan and returns null for an unknown name.
const TCliCommandSyntax* FindSyntax(const std::string& name) {
    const auto& syntaxes = CliCommandSyntaxes();
    const auto it =
        std::find_if(syntaxes.begin(), syntaxes.end(), [&](const TCliCommandSyntax& s) { return s.Name == name; });
    return it == syntaxes.end() ? nullptr : &*it;
}

// Every command that reads a password can have it printed by a program instead.
bool TakesValue(const TCliCommandSyntax& syntax, const std::string& option) {
    // --password-command is accepted exactly where --password-file or --new-password-file is.
    // genpass and git take neither, so they reject it.
    if (option == passwordCommand)
        return syntax.ValueOptions.count(passwordFile) != 0 || syntax.ValueOptions.count(newPasswordFile) != 0;
    return syntax.ValueOptions.count(option) != 0;
}

bool IsHelp(const std::string& arg) {
    return arg == "--help" || arg == "-h";
}

// Help wins over everything else after the command, so "ls --help" works without a document.
bool AsksForHelp(const std::vector<std::string>& args) {
    // The scan stops at "--", so in "show DOC -- --help" the "--help" is a positional, not a help
    // request.
    for (std::size_t i = 1; i < args.size() && args[i] != "--"; ++i)
        if (IsHelp(args[i]))
            return true;
    return false;
}
} // namespace

// Returns an empty optional when the option was not given; an option given with an empty value
// returns an empty string.
std::optional<std::string> TCliOptions::Value(const std::string& option) const {
    const auto it = Values.find(option);
    if (it == Values.end())
        return std::nullopt;
    return it->second;
}

const std::vector<TCliCommandSyntax>& CliCommandSyntaxes() {
    // Each row gives the command name, the least and the most positionals, the options that take a
    // value, and the flags.
    static const std::vector<TCliCommandSyntax> syntaxes = {
        {"encrypt", 0, 1, {"-o", passwordFile}, {}},
        {"decrypt", 0, 1, {"-o", passwordFile}, {"--force"}},
        {"ls", 1, 1, {passwordFile}, {}},
        {"show", 2, 2, {passwordFile}, {}},
        {"search", 2, 2, {passwordFile}, {}},
        {"export", 1, 1, {"-o", "--format", passwordFile}, {"--force"}},
        {"import", 1, 1, {"-o", newPasswordFile}, {}},
        {"passwd", 1, 1, {passwordFile, newPasswordFile}, {}},
        {"merge", 2, 2, {"-o", "--base", passwordFile, "--other-password-file"}, {"--no-backup", "--fail-on-conflict"}},
        {"resolve", 1, 1, {passwordFile}, {}},
        {"genpass", 0, 0, {"-l"}, {"--no-capitals", "--no-numbers", "--special"}},
        {"git", 1, 1, {}, {"--global"}},
        {"attach", 3, kManyPositionals, {passwordFile}, {}},
        {"attachments", 1, 2, {passwordFile}, {}},
        {"extract", 3, 3, {"-o", passwordFile}, {"--force"}},
        {"detach", 3, 3, {passwordFile}, {}},
    };
    return syntaxes;
}

// Help and version are recognised only as the first argument; after a command they become that
// command's help or an unknown option.
TCliOptions ParseCliOptions(const std::vector<std::string>& args) {
    TCliOptions result;
    if (args.empty())
        throw ECliUsage("no command given");
    if (IsHelp(args[0])) {
        result.Request = TCliRequest::GeneralHelp;
        return result;
    }
    if (args[0] == "--version") {
        result.Request = TCliRequest::Version;
        return result;
    }
    const TCliCommandSyntax* syntax = FindSyntax(args[0]);
    if (syntax == nullptr)
        throw ECliUsage("unknown command \"" + args[0] + "\"");
    result.Command = syntax->Name;
    // Help is checked before parsing, so "ls --help" answers even with arguments missing or
    // options wrong.
    if (AsksForHelp(args)) {
        result.Request = TCliRequest::CommandHelp;
        return result;
    }

    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // "-" and an empty argument are positionals, "-" usually meaning standard input or output.
        // After "--" every argument is positional.
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            result.Positionals.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = arg;
        std::optional<std::string> inlineValue;
        // The "--name=value" form is split only for long options. "-o=x" stays whole and is
        // rejected as an unknown option.
        if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
        }
        // A flag given with "=value" is not taken as a flag; unless it is also a value option, it
        // is rejected below. Repeating a flag is harmless, since Flags is a set.
        if (syntax->FlagOptions.count(name) != 0 && !inlineValue) {
            result.Flags.insert(name);
            continue;
        }
        if (!TakesValue(*syntax, name))
            throw ECliUsage("unknown option \"" + name + "\" for " + syntax->Name);
        // Giving a value option twice is an error rather than letting the later value win.
        if (result.Values.count(name) != 0)
            throw ECliUsage("option \"" + name + "\" given twice");
        if (inlineValue) {
            result.Values[name] = *inlineValue;
        } else {
            if (i + 1 >= args.size())
                throw ECliUsage("option \"" + name + "\" needs a value");
            // The next argument is taken as the value even when it starts with "-", so "-o -" sets
            // "-o" to "-".
            result.Values[name] = args[++i];
        }
    }
    // Counts are checked only after all arguments are read, so options may come before, between or
    // after positionals.
    if (result.Positionals.size() < syntax->MinPositionals)
        throw ECliUsage("missing argument");
    if (result.Positionals.size() > syntax->MaxPositionals)
        throw ECliUsage("too many arguments");
    return result;
}
