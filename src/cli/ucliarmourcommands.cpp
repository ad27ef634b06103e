/*
 * Encrypts and decrypts standalone armoured messages rather than notebooks. The input is the first
 * positional file, or whatever ReadInput takes when given none. The password comes from
 * --password-file or the other sources its helper allows, and the result goes where -o says.
 */
#include "cli/uclicommands.h"
#include "cli/uclioptions.h"
#include "cli/uclipassword.h"
#include "cli/uclistreams.h"
#include "crypto/ulockleafcrypto.h"

namespace {
const std::string passwordFileOption = "--password-file";

// Only the first positional is used; any further ones are ignored.
std::optional<std::string> InputFile(const TCliOptions& options) {
    if (options.Positionals.empty())
        return std::nullopt;
    return options.Positionals.front();
}
} // namespace

void RunEncrypt(const TCliOptions& options) {
    // The plaintext is held in a secret string from the moment it is read.
    const TSecretString plaintext(ReadInput(InputFile(options)));
    TSecretString password;
    GetNewPassword(options.Value(passwordFileOption), password, TNewPasswordSource::FileCommandOrTerminal);
    WriteOutput(options.Value("-o"), EncryptMessageText(plaintext.Text(), password.Text()), TOutputContent::Encrypted);
}

void RunDecrypt(const TCliOptions& options) {
    // Checked before the input is read or a password asked for, so a refused output costs no
    // typing.
    RefusePlainTextOverDocument(options.Value("-o"), options.HasFlag("--force"));
    const std::string armour = ReadInput(InputFile(options));
    TSecretString password;
    GetPassword(options.Value(passwordFileOption), password);
    WriteOutput(options.Value("-o"), ArmorDecrypt(armour, password.Text()).Text(), TOutputContent::PlainText,
                options.HasFlag("--force"));
}
