// Reading a line from the user's terminal with echo switched off, independent of standard input,
// so that "encrypt < notes.txt" can still ask for the password.
#pragma once

#include "crypto/usecrets.h"

#include <string>

// Writes prompt to the terminal and reads one line into line (without its line break).
// Returns false, leaving line empty, when the process has no terminal.
[[nodiscard]] bool ReadHiddenTerminalLine(const std::string& prompt, TSecretString& line);
