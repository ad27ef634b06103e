// The document file: the entry tree as an XML document, encrypted into the file armour.
#pragma once

#include "crypto/ulockleafcrypto.h"
#include "crypto/usecrets.h"
#include "model/udiskversion.h"
#include "model/uentrytreenode.h"

#include <pugixml.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// Writes root's tree under password. The previous file is replaced only once the new one is complete; a new
// file is readable by its owner only.
void SaveDocumentFile(const std::string& fileName, const TEntryTreeNode& root, const TSecretString& password);
// The tree of the file, read under password, in a root of its own titled rootTitle: nothing changes until the
// whole file has been read. version, if given, receives the version of the file read.
[[nodiscard]] std::unique_ptr<TEntryTreeNode> LoadDocumentFile(const std::string& fileName,
                                                               const TSecretString& password,
                                                               const std::string& rootTitle,
                                                               TDiskVersion* version = nullptr);

// The file's text for root's tree under password.
[[nodiscard]] std::string BuildDocumentArmour(const TEntryTreeNode& root, const TSecretString& password);
// The tree in armour, a document file's text read already, read under password into a root titled rootTitle.
[[nodiscard]] std::unique_ptr<TEntryTreeNode> LoadDocumentArmour(std::string armour, const TSecretString& password,
                                                                 const std::string& rootTitle);

// The plaintext inside the armour, built from the root entry and its subtree.
// capacityFor, if given, turns the expected length into the capacity to reserve, so that the caller can turn
// the text into something longer in place.
[[nodiscard]] std::string BuildDocumentXml(const TEntryTreeNode& root,
                                           std::size_t (*capacityFor)(std::size_t) = nullptr);
// A new root titled rootTitle, holding the tree read from the plaintext.
// Throws std::runtime_error when the plaintext is not XML.
[[nodiscard]] std::unique_ptr<TEntryTreeNode> ParseDocumentXml(const std::string& xml, const std::string& rootTitle);
// The same, parsing inside xml itself (its contents are changed); the caller wipes it afterwards.
[[nodiscard]] std::unique_ptr<TEntryTreeNode> ParseDocumentXmlInPlace(std::string& xml, const std::string& rootTitle);
[[nodiscard]] std::unique_ptr<TEntryTreeNode> ParseDocumentXmlInPlace(char* xml, std::size_t size,
                                                                      const std::string& rootTitle);
// The same for a decrypted document, whose front is given back to the system as the tree is built from it, so
// that the plaintext and the tree's copy of its texts are not held whole side by side.
[[nodiscard]] std::unique_ptr<TEntryTreeNode> ParseDocumentXmlInPlace(TPlaintext& xml, const std::string& rootTitle);

// Appends the entry element of entry and its subtree to parent and returns it.
pugi::xml_node BuildEntryElement(pugi::xml_node parent, const TEntryTreeNode& entry);
// Rebuilds the children of parent from the entry elements directly below element. reached, if given, is told the
// start of each entry element met, in document order: the walk reads nothing of the text before it again.
void ReadEntryElements(pugi::xml_node element, TEntryTreeNode* parent,
                       const std::function<void(const char* position)>& reached = {});
// The value of the first child node of the first element called name anywhere below element, or empty.
[[nodiscard]] std::string FirstElementText(pugi::xml_node element, const char* name);

// The text of a text node as read: predefined entities and character references decoded (U+0000 included);
// anything else after an "&" stays as it is.
[[nodiscard]] std::string DecodeReferences(std::string_view raw);

// A title or text as it goes between the tags: markup characters as entities, every line break as CR LF,
// the other control characters as hexadecimal character references.
[[nodiscard]] std::string EscapeXmlText(const std::string& text);
