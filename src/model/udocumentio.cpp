#include "model/udocumentio.h"

#include "model/udocumentxml.h"

#include "core/ufileio.h"
#include "crypto/armour_markers.h"
#include "crypto/ulockleafcrypto.h"
#include "crypto/usecrets.h"

#include <exception>
#include <fstream>
#include <optional>
#include <string_view>

#include <sys/stat.h>

// The XML becomes its own armour in place: a large document needs the room of its file once, not the XML, the
// payload and the armour side by side. Should the encryption fail, the XML is wiped as the temporary ends.
std::string BuildDocumentArmour(const TEntryTreeNode& root, const TSecretString& password) {
    return EncryptFileTextInPlace(BuildDocumentXml(root, ArmouredFileSize), password.Text());
}

void SaveDocumentFile(const std::string& fileName, const TEntryTreeNode& root, const TSecretString& password) {
    WriteFileAtomic(fileName, BuildDocumentArmour(root, password), TFileMode::OwnerOnly);
}

// The file is decoded piece by piece as it is read, into the one buffer that is then decrypted and parsed in
// place: the armour is never held whole. Its version is hashed from the same pieces.
std::unique_ptr<TEntryTreeNode> LoadDocumentFile(const std::string& fileName, const TSecretString& password,
                                                 const std::string& rootTitle, TDiskVersion* version) {
    std::optional<TArmourReader> reader;
    std::optional<TDiskVersionReader> versionReader;
    if (version != nullptr)
        versionReader.emplace();
    ReadFileInPieces(fileName, kFilePieceBytes, [&](std::string_view piece, std::uint64_t fileSize) {
        if (!reader)
            reader.emplace(static_cast<std::size_t>(fileSize));
        if (versionReader)
            versionReader->Feed(piece);
        if (!reader->Complete())
            reader->Feed(piece);
        // What follows the end marker does not change the document, only the version.
        return versionReader.has_value() || !reader->Complete();
    });
    if (!reader)
        reader.emplace(0);
    TPlaintext xml = reader->Finish(password.Text());
    auto root = ParseDocumentXmlInPlace(xml, rootTitle);
    if (versionReader)
        *version = versionReader->Finish(fileName);
    return root;
}

std::unique_ptr<TEntryTreeNode> LoadDocumentArmour(std::string_view armour, const TSecretString& password,
                                                   const std::string& rootTitle) {
    TArmourReader reader(armour.size());
    reader.Feed(armour);
    TPlaintext xml = reader.Finish(password.Text());
    return ParseDocumentXmlInPlace(xml, rootTitle);
}

bool IsDocumentFile(const std::string& fileName) {
    struct stat status {};
    if (::stat(fileName.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    const std::string_view header = ARMOR_FILE_HEADER;
    std::string start;
    try {
        start = ReadFileStart(fileName, byteOrderMark.size() + 256 + header.size());
    } catch (const std::exception&) {
        return false;
    }
    std::string_view text = start;
    if (text.substr(0, byteOrderMark.size()) == byteOrderMark)
        text.remove_prefix(byteOrderMark.size());
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && text.substr(first, header.size()) == header;
}

bool LooksLikeWholeDocument(const std::string& fileName) {
    if (!IsDocumentFile(fileName))
        return false;
    // The end marker and whatever a tool may have appended after it, which the reader skips.
    constexpr std::streamoff TailBytes = 512;
    std::ifstream file(fileName, std::ios::binary);
    if (!file.seekg(0, std::ios::end))
        return false;
    const std::streamoff size = file.tellg();
    const std::streamoff from = size > TailBytes ? size - TailBytes : 0;
    std::string tail(static_cast<std::size_t>(size - from), '\0');
    if (!file.seekg(from) || !file.read(tail.data(), static_cast<std::streamsize>(tail.size())))
        return false;
    return tail.find(ArmourEndMarker) != std::string::npos;
}
