#include "cli/uclipassword.h"

#include "cli/ucliterminal.h"
#include "core/ufileio.h"

#include <stdexcept>

namespace {
void AskOnTerminal(const std::string& prompt, TSecretString& password) {
    if (!ReadHiddenTerminalLine(prompt, password))
        throw std::runtime_error("No terminal to ask for the password; use a password file");
}
} // namespace

void ReadPasswordFile(const std::string& fileName, TSecretString& password) {
    // Only the first line counts, so a device or an endless stream named by mistake is not read to its end.
    constexpr std::size_t maxBytes = 64 * 1024;
    TSecretString contents;
    contents.Adopt(ReadFileStart(fileName, maxBytes));
    const std::size_t end = contents.View().find_first_of("\r\n");
    if (end == std::string::npos && contents.Size() == maxBytes)
        throw std::runtime_error("The password file \"" + fileName + "\" has no line break in its first " +
                                 std::to_string(maxBytes / 1024) + " KiB");
    password.Assign(contents.View().substr(0, end));
    if (password.Empty())
        throw std::runtime_error("The password file \"" + fileName + "\" holds no password on its first line");
}

void GetPassword(const std::optional<std::string>& passwordFile, TSecretString& password) {
    if (passwordFile) {
        ReadPasswordFile(*passwordFile, password);
        return;
    }
    AskOnTerminal("Password: ", password);
    if (password.Empty())
        throw std::runtime_error("No password given");
}

void GetNewPassword(const std::optional<std::string>& passwordFile, TSecretString& password) {
    if (passwordFile) {
        ReadPasswordFile(*passwordFile, password);
        return;
    }
    AskOnTerminal("New password: ", password);
    if (password.Empty())
        throw std::runtime_error("The password must not be empty");
    TSecretString repeated;
    AskOnTerminal("Repeat the new password: ", repeated);
    if (repeated.View() != password.View())
        throw std::runtime_error("The passwords do not match");
}
