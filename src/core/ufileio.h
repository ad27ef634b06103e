// Whole-file reading and atomic whole-file writing, shared by documents, text files, settings and the CLI.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

enum class TFileMode { Default, OwnerOnly };

// The most taken from something that is not a regular file (a device, a pipe, a terminal): such a source
// may never end, and a document is far smaller.
constexpr std::size_t MaxStreamBytes = std::size_t{256} << 20;

// Raises ESystemFailure (core/usystemfailure.h) with an English message when the file cannot be read, is a
// folder, or is a device or stream that gives more than MaxStreamBytes.
[[nodiscard]] std::string ReadWholeFile(const std::string& fileName);

// The piece a file or a stream is read in when it is taken a piece at a time: large enough that the calls cost
// little beside the work on the bytes, small enough to stay in the processor's cache.
inline constexpr std::size_t kFilePieceBytes = 64 * 1024;

// At most maxBytes from the start of fileName (for a password file, whose first line is all that counts).
[[nodiscard]] std::string ReadFileStart(const std::string& fileName, std::size_t maxBytes);
// Hands the file to take a piece of at most pieceSize bytes at a time, with the size the file reports (0 if
// none), until the end of the file or until take returns false. Raises the errors of ReadWholeFile.
void ReadFileInPieces(const std::string& fileName, std::size_t pieceSize,
                      const std::function<bool(std::string_view piece, std::uint64_t fileSize)>& take);

// Writes to a temporary file in the same folder, flushes it to the disk and renames it over fileName.
// On any failure the previous file stays as it was, no temporary file is left behind, and the ESystemFailure
// raised names the reason the system gave ("No space left on device").
// An existing file keeps its permissions, and its owner and group as far as the system allows;
// OwnerOnly applies to files that did not exist before. A symbolic link is followed and the file it
// names is replaced, the link stays. An existing target that is not a regular file (a device, a pipe)
// is written directly, like cp does, and never replaced.
void WriteFileAtomic(const std::string& fileName, const std::string& data, TFileMode mode = TFileMode::Default);

// Gives from the name to, in the same folder, unless something (a file, a folder, a symbolic link) is there
// already: nothing that exists is ever replaced. Neither name's symbolic link is followed. Returns 0, or the
// system's error number (EEXIST when to is taken). Where the file system cannot refuse to replace in the rename
// itself, the file gets the new name as a hard link before the old name goes; without hard links either, the
// rename is refused rather than risked.
[[nodiscard]] int RenameWithoutReplacing(const std::string& from, const std::string& to);

// Creates fileName, which must not exist (not even as a dangling symbolic link), readable by its owner only,
// holding the bytes of source (read in pieces, a symbolic link followed), flushed to the disk. On any failure
// nothing is left at fileName and ESystemFailure names the reason.
void CopyToNewFile(const std::string& source, const std::string& fileName);

// Creates fileName, which must not exist (not even as a dangling symbolic link), readable by its owner only,
// holding data, without a flush of its own: for the files of a folder that is flushed as a whole once it is
// complete. On any failure nothing is left at fileName and ESystemFailure names the reason.
void WriteNewFile(const std::string& fileName, std::string_view data);

#ifndef _WIN32
// What puts bytes into an open file: write(2) unless another is installed (tests install a disk that fills
// up, to prove that a failed write leaves the old file intact). Returns the bytes written, or -1 with errno
// set, as write(2) does; every write of WriteFileAtomic and CopyToNewFile goes through it.
using TFileWriter = long long (*)(int fd, const char* data, std::size_t size);

// Makes writer the one every later write goes through (nullptr: write(2) again); returns the one before.
TFileWriter SetFileWriter(TFileWriter writer);
#endif
