// The texts of --help, COMMAND --help, --version and the short usage shown after a usage error.
#pragma once

#include <string>

[[nodiscard]] std::string CliGeneralHelp();
// Empty for an unknown command.
[[nodiscard]] std::string CliCommandHelp(const std::string& command);
// The synopsis of one command, or of the whole program when command is empty.
[[nodiscard]] std::string CliUsage(const std::string& command);
[[nodiscard]] std::string CliVersion();
