#include "cli/uclistreams.h"

#include "core/ufileio.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {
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
    if (std::ferror(stdin))
        throw std::runtime_error("Cannot read standard input");
    return data;
}

void WriteStandardOutput(const std::string& data) {
    UseBinaryMode(stdout);
    if (std::fwrite(data.data(), 1, data.size(), stdout) != data.size() || std::fflush(stdout) != 0)
        throw std::runtime_error("Cannot write standard output");
}

void WriteOutput(const std::optional<std::string>& outFile, const std::string& data) {
    if (outFile && *outFile != "-")
        WriteFileAtomic(*outFile, data, TFileMode::OwnerOnly);
    else
        WriteStandardOutput(data);
}
