// The plaintext of a document: any bytes must be read into a tree or refused, and a tree that was read
// must be written again without fault. A document in the written layout is read without the XML library's
// tree: sent through the library instead (a comment after it does that), it must come out the same.
#include "fuzztarget.h"
#include "model/udocumentxml.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

// Every entry below root with its depth, texts and attachments, and the words: what reading may decide.
std::string Dump(const TEntryTreeNode& root) {
    std::string out;
    ForEachDescendant(root, [&out](const TEntryTreeNode& entry, int depth) {
        out += std::to_string(depth) + '[' + entry.Title + '|' + entry.Content;
        for (const TAttachment& attachment : entry.Attachments)
            out += '{' + attachment.Name + ' ' + attachment.MediaType + ' ' + std::string(attachment.View()) + '}';
        out += ']';
    });
    for (std::size_t i = 0; root.Words != nullptr && i < root.Words->Size(); ++i)
        out += std::string(root.Words->At(i)) + ';';
    return out;
}

// The tree's dump, or the error that refused the document.
std::string Outcome(const std::string& xml) {
    try {
        return Dump(*ParseDocumentXml(xml, "Root"));
    } catch (const std::exception& e) {
        return std::string("error: ") + e.what();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input = FuzzInput(data, size);
    if (IsWrittenLayout(input) && Outcome(input) != Outcome(input + "<!---->"))
        std::abort();
    std::unique_ptr<TEntryTreeNode> root;
    try {
        root = ParseDocumentXml(input, "Root");
    } catch (const std::exception&) {
        return 0;
    }
    try {
        (void)BuildDocumentXml(*root);
    } catch (const std::exception&) {
        // The writer may refuse what it cannot store; it must not crash.
    }
    return 0;
}
