#include "model/udocumentio.h"

#include "core/ufileio.h"
#include "crypto/ulockleafcrypto.h"
#include "crypto/usecrets.h"
#include "model/udatamodel.h"

#include <optional>

// The XML becomes its own armour in place: a large document needs the room of its file once, not the XML, the
// payload and the armour side by side.
std::string BuildDocumentArmour(const TDataModel& model) {
    std::string text = BuildDocumentXml(*model.RootNode, ArmouredFileSize);
    try {
        EncryptFileTextInPlace(text, model.Password.Text());
    } catch (...) {
        // Still the plaintext, with every note of the document: it must not linger in freed memory.
        TSecretString plaintext;
        plaintext.Adopt(std::move(text));
        throw;
    }
    return text;
}

void SaveDocumentFile(const std::string& fileName, const TDataModel& model) {
    WriteFileAtomic(fileName, BuildDocumentArmour(model), TFileMode::OwnerOnly);
}

// The file is decoded piece by piece as it is read, into the one buffer that is then decrypted and parsed in
// place: the armour is never held whole. Its version is hashed from the same pieces.
void LoadDocumentFile(const std::string& fileName, TDataModel& model, TDiskVersion* version) {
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
    TPlaintext xml = reader->Finish(model.Password.Text());
    // Read into a tree of its own: the model changes only when the whole file has been read.
    auto root = ParseDocumentXmlInPlace(xml);
    if (versionReader)
        *version = versionReader->Finish(fileName);
    model.RootNode = std::move(root);
}

void LoadDocumentArmour(std::string armour, TDataModel& model) {
    TArmourReader reader(armour.size());
    reader.Feed(armour);
    // The armour is freed before the parse, which can then reuse its memory instead of asking for more.
    std::string().swap(armour);
    TPlaintext xml = reader.Finish(model.Password.Text());
    // Read into a tree of its own: the model changes only when the whole file has been read.
    model.RootNode = ParseDocumentXmlInPlace(xml);
}
