// The document's plaintext: the entry tree as an XML document, and the escaping of its texts.
#pragma once

#include "crypto/ulockleafcrypto.h"
#include "crypto/usecrets.h"
#include "model/uentrytreenode.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// The plaintext inside the armour, built from the root entry and its subtree; every buffer it outgrows on the way
// is wiped, and so is the text wherever it ends (unless the armour is written over it).
// capacityFor, if given, turns the expected length into the capacity to reserve, so that the caller can turn
// the text into something longer in place.
[[nodiscard]] TSecretString BuildDocumentXml(const TEntryTreeNode& root,
                                             std::size_t (*capacityFor)(std::size_t) = nullptr);
// A new root titled rootTitle, holding the tree read from the plaintext.
// Throws EDamagedDocument (model/udamageddocument.h) when the plaintext is not such XML.
[[nodiscard]] std::unique_ptr<TEntryTreeNode> ParseDocumentXml(const std::string& xml, const std::string& rootTitle);
// The same, parsing inside xml itself (its contents are changed).
[[nodiscard]] std::unique_ptr<TEntryTreeNode> ParseDocumentXmlInPlace(TSecretString& xml, const std::string& rootTitle);
[[nodiscard]] std::unique_ptr<TEntryTreeNode> ParseDocumentXmlInPlace(char* xml, std::size_t size,
                                                                      const std::string& rootTitle);
// The same for a decrypted document, whose front is given back to the system as the tree is built from it, so
// that the plaintext and the tree's copy of its texts are not held whole side by side.
[[nodiscard]] std::unique_ptr<TEntryTreeNode> ParseDocumentXmlInPlace(TPlaintext& xml, const std::string& rootTitle);

// Whether xml is laid out as BuildDocumentXml writes it, with nothing in it the XML library would read otherwise:
// such a document is read straight into the tree, without the library's tree of it (several times the room of its
// text in a document of many small entries). Any other is read through the library, to the same tree.
[[nodiscard]] bool IsWrittenLayout(std::string_view xml);

// What reading a document does with the memory of its decrypted text while the tree is built from it. Keep (the
// default) leaves it to the allocator, whose warm pages make the next read faster in a program that reads again;
// GiveBack wipes it and gives it back to the system as the reading passes, so that a program that reads one large
// document holds its text about once instead of twice. For the whole process.
enum class TPlaintextMemory { Keep, GiveBack };
void SetPlaintextMemory(TPlaintextMemory policy);

// The text of a text node as read: predefined entities and character references decoded (U+0000 included);
// anything else after an "&" stays as it is.
[[nodiscard]] std::string DecodeReferences(std::string_view raw);

// A title or text as it goes between the tags: markup characters as entities, every line break as CR LF,
// the other control characters as hexadecimal character references.
[[nodiscard]] TSecretString EscapeXmlText(const std::string& text);
