// The plaintext of a document: any bytes must be read into a tree or refused, and a tree that was read
// must be written again without fault.
#include "fuzztarget.h"
#include "model/udocumentxml.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::unique_ptr<TEntryTreeNode> root;
    try {
        root = ParseDocumentXml(FuzzInput(data, size), "Root");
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
