// Where the CLI gets passwords from: a password file named on the command line or the terminal.
// Passwords are never taken from the command line itself, and every copy is wiped when done.
#pragma once

#include <optional>
#include <string>

// A password held for one command; wiped when it goes out of scope. Not copyable, so no stray copies.
class TSecretText {
public:
    TSecretText() = default;
    ~TSecretText();
    TSecretText(const TSecretText&) = delete;
    TSecretText& operator=(const TSecretText&) = delete;

    std::string Value;
};

// The first line of fileName without its line break. Raises std::runtime_error when the file cannot be read
// or its first line is empty.
void ReadPasswordFile(const std::string& fileName, TSecretText& password);

// The password that opens a document or an armour: from passwordFile when given, else asked once.
void GetPassword(const std::optional<std::string>& passwordFile, TSecretText& password);

// A password that is about to be set: from passwordFile when given, else asked twice and compared.
void GetNewPassword(const std::optional<std::string>& passwordFile, TSecretText& password);
