// Input and output of the commands: a named file or the standard streams, always as raw bytes.
#pragma once

#include <optional>
#include <string>
#include <vector>

// The whole of fileName, or of standard input when fileName is missing or "-".
[[nodiscard]] std::string ReadInput(const std::optional<std::string>& fileName);

// What a command writes: plain text (a decrypted text, an export) or something encrypted (an armour).
enum class TOutputContent { PlainText, Encrypted };

// Writes data to outFile with the atomic save (readable by the owner only when new), or to standard
// output when outFile is missing or "-". Standard input is read up to MaxStreamBytes. An outFile that is an
// encrypted document is kept as a backup first, as every write over a document keeps one; plain text over it is
// refused (std::runtime_error, nothing written) unless force is set. Raises std::runtime_error when the bytes
// cannot be written.
void WriteOutput(const std::optional<std::string>& outFile, const std::string& data,
                 TOutputContent content = TOutputContent::Encrypted, bool force = false);

// Raises std::runtime_error when outFile is an encrypted document and force is not set: what WriteOutput refuses
// for plain text, for a command to find out before it asks for a password.
void RefusePlainTextOverDocument(const std::optional<std::string>& outFile, bool force);

// Says on standard error that fileName was written but each of problems, a backup that was not kept as asked.
void ReportBackupProblems(const std::string& fileName, const std::vector<std::string>& problems);

// Writes data to standard output unchanged (no line-ending conversion).
void WriteStandardOutput(const std::string& data);
