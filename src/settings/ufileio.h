// Whole-file reading and atomic whole-file writing, shared by documents, text files, settings and the CLI.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

enum class TFileMode { Default, OwnerOnly };

// Raises std::runtime_error with an English message when the file cannot be read.
[[nodiscard]] std::string ReadWholeFile(const std::string& fileName);

// Hands the file to take a piece of at most pieceSize bytes at a time, with the size the file reports (0 if
// none), until the end of the file or until take returns false. Raises the errors of ReadWholeFile.
void ReadFileInPieces(const std::string& fileName, std::size_t pieceSize,
                      const std::function<bool(std::string_view piece, std::uint64_t fileSize)>& take);

// Writes to a temporary file in the same folder, flushes it to the disk and renames it over fileName.
// On any failure the previous file stays as it was and no temporary file is left behind.
// OwnerOnly applies to files that did not exist before; an existing file keeps its permissions.
void WriteFileAtomic(const std::string& fileName, const std::string& data, TFileMode mode = TFileMode::Default);

// Test seam: when set, the next writes fail after this many bytes (negative: never). Lets tests prove
// that a failed write leaves the old file intact.
void SetWriteFailureAfterBytes(long long bytes);
