#include "cli/uclipassword.h"
#include "cli/uclipasswordcommand.h"

#include "cli/ucliterminal.h"
#include "core/ufileio.h"
#include "core/uutf8text.h"

#include <stdexcept>
#include <string_view>

namespace {
std::optional<std::string>& PasswordCommand() {
    static std::optional<std::string> command;
    return command;
}

void AskOnTerminal(const std::string& prompt, TSecretString& password) {
    if (!ReadHiddenTerminalLine(prompt, password))
        throw std::runtime_error("No terminal to ask for the password; use a password file");
}

// A password that is set must open the document again, in the window too: text that a keyboard can give. Bytes
// that are not UTF-8 or control characters (a password file that was a binary file, /dev/urandom) would leave
// the document under a password no one can type.
void RefuseUntypeablePassword(const TSecretString& password, const std::string& what) {
    const std::string_view text = password.View();
    if (!IsValidUtf8(text))
        throw std::runtime_error(what + " is not UTF-8 text; a new password must be text that can be typed");
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // C0 controls and DEL, and the C1 controls U+0080 to U+009F (C2 80 to C2 9F in UTF-8).
        const bool control = byte < 0x20 || byte == 0x7F ||
                             (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0);
        if (control)
            throw std::runtime_error(what +
                                     " holds a control character; a new password must be text that can be typed");
    }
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

void SetPasswordCommand(std::optional<std::string> command) {
    PasswordCommand() = std::move(command);
}

void GetPassword(const std::optional<std::string>& passwordFile, TSecretString& password) {
    if (passwordFile) {
        ReadPasswordFile(*passwordFile, password);
        return;
    }
    if (PasswordCommand()) {
        ReadPasswordCommand(*PasswordCommand(), password);
        return;
    }
    AskOnTerminal("Password: ", password);
    if (password.Empty())
        throw std::runtime_error("No password given");
}

void GetNewPassword(const std::optional<std::string>& passwordFile, TSecretString& password,
                    TNewPasswordSource source) {
    if (passwordFile) {
        ReadPasswordFile(*passwordFile, password);
        RefuseUntypeablePassword(password, "The first line of the password file \"" + *passwordFile + "\"");
        return;
    }
    if (source == TNewPasswordSource::FileCommandOrTerminal && PasswordCommand()) {
        ReadPasswordCommand(*PasswordCommand(), password);
        RefuseUntypeablePassword(password, "What the password command \"" + *PasswordCommand() + "\" printed");
        return;
    }
    AskOnTerminal("New password: ", password);
    if (password.Empty())
        throw std::runtime_error("The password must not be empty");
    TSecretString repeated;
    AskOnTerminal("Repeat the new password: ", repeated);
    if (repeated.View() != password.View())
        throw std::runtime_error("The passwords do not match");
    RefuseUntypeablePassword(password, "The new password");
}
