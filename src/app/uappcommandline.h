// The window program's own command-line options, looked at before any window (or display) is needed.
#pragma once

#include <string>
#include <vector>

enum class TAppRequest { OpenWindow, Help, Version };

// args: the command line after the program name. Only --help (-h) and --version are the program's own;
// everything else, the toolkit's options included, goes on to the window as before. A "--" ends the options.
TAppRequest ParseAppCommandLine(const std::vector<std::string>& args);

std::string AppHelpText();
std::string AppVersionText();
