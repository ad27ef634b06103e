// A password printed by a program the user names (a keyring lookup such as "secret-tool lookup notebook
// personal", "pass show notes"), for runs without a terminal: git's merge driver and text conversion, scripts.
#pragma once

#include "crypto/usecrets.h"

#include <string>

// Runs command with /bin/sh -c, its standard input and error those of this program, and takes the first line
// of what it prints as the password. No more than the first 64 KiB are read. Raises std::runtime_error naming
// the command when it cannot start, fails or prints no password.
void ReadPasswordCommand(const std::string& command, TSecretString& password);
