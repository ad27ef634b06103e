/*
 * Moves command input and output between named files and the standard streams as raw bytes.
 * Standard input is read in pieces up to MaxStreamBytes. Writing to a file is atomic and
 * owner-only, and a file that already holds an encrypted document is first held as a pending
 * backup that is committed after the write, with any backup problems reported on standard error.
 */
#include "cli/uclistreams.h"

#include "core/ufileio.h"
#include "lockleaf_version.h"
#include "model/ubackups.h"
#include "model/udocumentio.h"
#include "settings/usettings.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {
// On Windows the stream leaves text mode so CR LF pairs and Ctrl-Z bytes pass unchanged; elsewhere
// nothing changes.
void UseBinaryMode(std::FILE* stream) {
#ifdef _WIN32
    _setmode(_fileno(stream), _O_BINARY);
#else
    (void)stream;
#endif
}
} // namespace

std::string ReadInput(const std::optional<std::string>& fileName) {
    if (fileName && *fileName != "-")
        return ReadWholeFile(*fileName);
    UseBinaryMode(stdin);
    std::string data;
    char buffer[kFilePieceBytes];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
        // A pipe may never end (yes | kv-lockleaf-cli ...); stop where no document or message reaches.
        if (data.size() + n > MaxStreamBytes)
            throw std::runtime_error("Standard input gives more than " + std::to_string(MaxStreamBytes >> 20) + " MiB");
        data.append(buffer, n);
    }
    // fread returns 0 both at the end and on an error; ferror tells them apart.
    if (std::ferror(stdin))
        throw std::runtime_error("Cannot read standard input");
    return data;
}

void WriteStandardOutput(const std::string& data) {
    UseBinaryMode(stdout);
    if (std::fwrite(data.data(), 1, data.size(), stdout) != data.size() || std::fflush(stdout) != 0)
        throw std::runtime_error("Cannot write standard output");
}

void RefusePlainTextOverDocument(const std::optional<std::string>& outFile, bool force) {
    // A notebook named by -o by mistake would otherwise be gone, and with plain text in its place.
    if (outFile && *outFile != "-" && !force && IsDocumentFile(*outFile))
        throw std::runtime_error(*outFile +
                                 " is an encrypted document; plain text is not written over it (--force writes it "
                                 "anyway, keeping the document as a backup)");
}

void WriteOutput(const std::optional<std::string>& outFile, const std::string& data, TOutputContent content,
                 bool force) {
    if (!outFile || *outFile == "-") {
        WriteStandardOutput(data);
        return;
    }
    // A target that IsDocumentFile does not recognise is replaced with no backup, whatever content
    // and force say.
    if (!IsDocumentFile(*outFile)) {
        WriteFileAtomic(*outFile, data, TFileMode::OwnerOnly);
        return;
    }
    if (content == TOutputContent::PlainText)
        RefusePlainTextOverDocument(outFile, force);
    // The backup is taken before the write; Commit afterwards returns what could not be kept.
    TPendingBackup backup(*outFile, BackupCountOrDefault());
    WriteFileAtomic(*outFile, data, TFileMode::OwnerOnly);
    ReportBackupProblems(*outFile, backup.Commit());
}

void ReportBackupProblems(const std::string& fileName, const std::vector<std::string>& problems) {
    for (const std::string& problem : problems)
        std::fputs((LOCKLEAF_CLI_PROGRAM ": " + fileName + " was written, but " + problem + "\n").c_str(), stderr);
}
