#include "model/udocumentio.h"

#include "crypto/ulockleafcrypto.h"
#include "model/udatamodel.h"
#include "settings/ufileio.h"

namespace {
// The plaintext holds every note of the document; it should not linger in freed memory.
class TWipeOnExit {
public:
    explicit TWipeOnExit(std::string& text) : Text(text) {}
    ~TWipeOnExit() { SecureWipe(Text.data(), Text.size()); }
    TWipeOnExit(const TWipeOnExit&) = delete;
    TWipeOnExit& operator=(const TWipeOnExit&) = delete;

private:
    std::string& Text;
};
} // namespace

std::string BuildDocumentArmour(const TDataModel& model) {
    std::string xml = BuildDocumentXml(*model.RootNode);
    const TWipeOnExit wipeXml(xml);
    return EncryptFileText(xml, model.Password);
}

void SaveDocumentFile(const std::string& fileName, const TDataModel& model) {
    WriteFileAtomic(fileName, BuildDocumentArmour(model), TFileMode::OwnerOnly);
}

void LoadDocumentFile(const std::string& fileName, TDataModel& model) {
    LoadDocumentArmour(ReadWholeFile(fileName), model);
}

void LoadDocumentArmour(std::string armour, TDataModel& model) {
    // The armour is freed before the parse, which can then reuse its memory instead of asking for more.
    std::string xml = ArmorDecrypt(armour, model.Password);
    std::string().swap(armour);
    const TWipeOnExit wipeXml(xml);
    // Read into a tree of its own: the model changes only when the whole file has been read.
    model.RootNode = ParseDocumentXmlInPlace(xml);
}
