// Where the CLI gets passwords from: a password file named on the command line or the terminal.
// Passwords are never taken from the command line itself, and every copy is wiped when done.
#pragma once

#include "crypto/usecrets.h"

#include <optional>
#include <string>

// The first line of fileName without its line break; no more than the file's first 64 KiB are read. Raises
// std::runtime_error when the file cannot be read or its first line is empty.
void ReadPasswordFile(const std::string& fileName, TSecretString& password);

// The program that prints the password when no password file is named (--password-command or the environment
// variable LOCKLEAF_PASSWORD_COMMAND); nullopt: ask on the terminal. Set once per run, before the command runs.
void SetPasswordCommand(std::optional<std::string> command);

// The password that opens a document or an armour: from passwordFile when given, else from the password
// command when there is one, else asked once.
void GetPassword(const std::optional<std::string>& passwordFile, TSecretString& password);

// Whether a password that is about to be set may come from the password command: yes for a new document, no
// for a change of password, which would otherwise set the password it already has.
enum class TNewPasswordSource { FileOrTerminal, FileCommandOrTerminal };

// A password that is about to be set: from passwordFile when given, else (if source allows) from the password
// command, else asked twice and compared. Raises std::runtime_error for one that is not UTF-8 text or holds a
// control character, which no one could type.
void GetNewPassword(const std::optional<std::string>& passwordFile, TSecretString& password,
                    TNewPasswordSource source = TNewPasswordSource::FileOrTerminal);
