// The command line split into a command, its positional arguments and its options.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// No bound on the positional arguments (files to attach).
inline constexpr std::size_t kManyPositionals = static_cast<std::size_t>(-1);

struct TCliCommandSyntax {
    std::string Name;
    std::size_t MinPositionals = 0;
    std::size_t MaxPositionals = 0;
    std::set<std::string> ValueOptions; // options followed by a value, such as -o OUT
    std::set<std::string> FlagOptions;  // options standing alone, such as --special
};

enum class TCliRequest { RunCommand, GeneralHelp, Version, CommandHelp };

struct TCliOptions {
    TCliRequest Request = TCliRequest::RunCommand;
    std::string Command;
    std::vector<std::string> Positionals;
    std::map<std::string, std::string> Values;
    std::set<std::string> Flags;

    [[nodiscard]] std::optional<std::string> Value(const std::string& option) const;
    [[nodiscard]] bool HasFlag(const std::string& flag) const { return Flags.count(flag) != 0; }
};

// Every command the program knows, in the order the help text lists them.
[[nodiscard]] const std::vector<TCliCommandSyntax>& CliCommandSyntaxes();

// Raises ECliUsage for an unknown command or option, a missing option value or a wrong number of arguments.
// args excludes the program name.
[[nodiscard]] TCliOptions ParseCliOptions(const std::vector<std::string>& args);
