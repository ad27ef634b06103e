// Documents with attachments: whatever bytes, names, types and hashes a document holds, reading it either
// refuses it or gives attachments that are written and read back exactly as they were.
#include "fuzztarget.h"
#include "model/udocumentxml.h"

#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace {
// Every entry's attachments in tree order.
std::vector<const TAttachment*> AttachmentsOf(const TEntryTreeNode& root) {
    std::vector<const TAttachment*> all;
    ForEachDescendant(root, [&all](const TEntryTreeNode& entry, int) {
        for (const TAttachment& attachment : entry.Attachments)
            all.push_back(&attachment);
    });
    return all;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::unique_ptr<TEntryTreeNode> root;
    try {
        root = ParseDocumentXml(FuzzInput(data, size), "Root");
    } catch (const std::exception&) {
        return 0;
    }
    for (const TAttachment* attachment : AttachmentsOf(*root))
        if (!IsAttachmentName(attachment->Name) || attachment->Sha256 != SHA256_DigestOf(attachment->ByteSpan()))
            std::abort();
    TSecretString written;
    try {
        written = BuildDocumentXml(*root);
    } catch (const std::exception&) {
        // The writer may refuse what it cannot store (a title that is no UTF-8); it must not crash.
        return 0;
    }
    const auto again = ParseDocumentXmlInPlace(written, "Root");
    const std::vector<const TAttachment*> before = AttachmentsOf(*root);
    const std::vector<const TAttachment*> after = AttachmentsOf(*again);
    if (before.size() != after.size())
        std::abort();
    for (std::size_t i = 0; i < before.size(); ++i)
        if (before[i]->Name != after[i]->Name || before[i]->MediaType != after[i]->MediaType ||
            before[i]->View() != after[i]->View())
            std::abort();
    return 0;
}
