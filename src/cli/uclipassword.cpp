#include "cli/uclipassword.h"

#include "cli/ucliterminal.h"
#include "crypto/ulockleafcrypto.h"
#include "settings/ufileio.h"

#include <stdexcept>

namespace {
void AskOnTerminal(const std::string& prompt, TSecretText& password) {
    if (!ReadHiddenTerminalLine(prompt, password.Value))
        throw std::runtime_error("No terminal to ask for the password; use a password file");
}
} // namespace

TSecretText::~TSecretText() {
    SecureWipe(Value.data(), Value.size());
}

void ReadPasswordFile(const std::string& fileName, TSecretText& password) {
    // Only the first line counts, so a device or an endless stream named by mistake is not read to its end.
    constexpr std::size_t maxBytes = 64 * 1024;
    TSecretText contents;
    contents.Value = ReadFileStart(fileName, maxBytes);
    const std::size_t end = contents.Value.find_first_of("\r\n");
    if (end == std::string::npos && contents.Value.size() == maxBytes)
        throw std::runtime_error("The password file \"" + fileName + "\" has no line break in its first " +
                                 std::to_string(maxBytes / 1024) + " KiB");
    password.Value.assign(contents.Value, 0, end);
    if (password.Value.empty())
        throw std::runtime_error("The password file \"" + fileName + "\" holds no password on its first line");
}

void GetPassword(const std::optional<std::string>& passwordFile, TSecretText& password) {
    if (passwordFile) {
        ReadPasswordFile(*passwordFile, password);
        return;
    }
    AskOnTerminal("Password: ", password);
    if (password.Value.empty())
        throw std::runtime_error("No password given");
}

void GetNewPassword(const std::optional<std::string>& passwordFile, TSecretText& password) {
    if (passwordFile) {
        ReadPasswordFile(*passwordFile, password);
        return;
    }
    AskOnTerminal("New password: ", password);
    if (password.Value.empty())
        throw std::runtime_error("The password must not be empty");
    TSecretText repeated;
    AskOnTerminal("Repeat the new password: ", repeated);
    if (repeated.Value != password.Value)
        throw std::runtime_error("The passwords do not match");
}
