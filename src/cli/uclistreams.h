// Input and output of the commands: a named file or the standard streams, always as raw bytes.
#pragma once

#include <optional>
#include <string>

// The whole of fileName, or of standard input when fileName is missing or "-".
[[nodiscard]] std::string ReadInput(const std::optional<std::string>& fileName);

// Writes data to outFile with the atomic save (readable by the owner only when new), or to standard
// output when outFile is missing or "-". Standard input is read up to MaxStreamBytes. Raises std::runtime_error when
// the bytes cannot be written.
void WriteOutput(const std::optional<std::string>& outFile, const std::string& data);

// Writes data to standard output unchanged (no line-ending conversion).
void WriteStandardOutput(const std::string& data);
