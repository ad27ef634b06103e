/*
 * Exports an entry tree as a folder of Markdown files and imports such a folder back. Each entry
 * becomes "STEM.md" holding its content, and an entry with children also gets a folder named STEM
 * holding them. Stems carry a numeric order prefix from MakeEntryFileStem and are parsed back with
 * ParseEntryFileStem. Export writes everything into a hidden temporary folder beside the target
 * and renames it into place only when complete, so a failure leaves the target as it was. Import
 * pairs each .md file with the folder of the same stem and orders entries by their prefix.
 */
#include "cli/uclimarkdown.h"

#include "cli/uclisafename.h"
#include "model/udatamodel.h"
#include "settings/ufileio.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <vector>

namespace {
const QString markdownSuffix = QStringLiteral(".md");

QString ToQ(const std::string& text) {
    return QString::fromStdString(text);
}

// Created readable, writable and enterable by the owner only, like the files written beside it.
void MakeOwnerOnlyFolder(const QString& path) {
    if (!QDir().mkdir(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        throw std::runtime_error("Cannot create folder \"" + path.toStdString() + "\"");
}

// The prefix width is the number of digits in the child count, but at least 2: 9 children give
// "01".."09", 150 give "001".."150". The zero padding keeps the order in a plain name sort too.
int OrderWidth(std::size_t count) {
    return std::max(2, static_cast<int>(std::to_string(count).size()));
}

void WriteEntries(const TEntryTreeNode& parent, const QString& folder) {
    const int width = OrderWidth(parent.Children.size());
    // Numbering starts at 1 per folder, and the width depends only on that folder's child count.
    for (std::size_t i = 0; i < parent.Children.size(); ++i) {
        const TEntryTreeNode& entry = *parent.Children[i];
        const QString stem = folder + '/' + ToQ(MakeEntryFileStem(static_cast<int>(i + 1), width, entry.Title));
        WriteFileAtomic((stem + markdownSuffix).toStdString(), entry.Content, TFileMode::OwnerOnly);
        // A folder is made only for entries with children; a leaf is just its .md file.
        if (!entry.Children.empty()) {
            MakeOwnerOnlyFolder(stem);
            WriteEntries(entry, stem);
        }
    }
}

// One stem found in a folder. MarkdownFile or Folder is empty when that half is absent.
struct TFoundEntry {
    TEntryFileStem Stem;
    std::string Name;
    QString MarkdownFile;
    QString Folder;
};

// Entries with an order prefix come first, by number. Entries without one follow, by name. Equal
// numbers fall back to the name.
bool ComesBefore(const TFoundEntry& a, const TFoundEntry& b) {
    if (a.Stem.HasOrder != b.Stem.HasOrder)
        return a.Stem.HasOrder;
    if (a.Stem.HasOrder && a.Stem.Order != b.Stem.Order)
        return a.Stem.Order < b.Stem.Order;
    return a.Name < b.Name;
}

std::vector<TFoundEntry> FindEntries(const QString& folder) {
    std::map<std::string, TFoundEntry> byName;
    const QFileInfoList items = QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& item : items) {
        const QString name = item.fileName();
        // Symbolic links to folders are not followed; they are skipped.
        if (item.isDir() && !item.isSymLink()) {
            byName[name.toStdString()].Folder = item.filePath();
        } else if (item.isFile() && name.endsWith(markdownSuffix, Qt::CaseInsensitive)) {
            byName[name.chopped(markdownSuffix.size()).toStdString()].MarkdownFile = item.filePath();
        }
    }
    std::vector<TFoundEntry> found;
    // The map yields names in byte order; stable_sort keeps that order among entries that
    // ComesBefore treats as equal.
    for (auto& [name, entry] : byName) {
        entry.Name = name;
        entry.Stem = ParseEntryFileStem(name);
        found.push_back(std::move(entry));
    }
    std::stable_sort(found.begin(), found.end(), ComesBefore);
    return found;
}

// An entry found only as a folder gets empty content, and one found only as a file gets no
// children.
void ReadEntries(const QString& folder, TDataModel& model, TEntryTreeNode* parent) {
    for (const TFoundEntry& found : FindEntries(folder)) {
        TEntryTreeNode* entry = model.AddNode(parent, found.Stem.Title);
        if (!found.MarkdownFile.isEmpty())
            model.SetNodeContent(entry, ReadWholeFile(found.MarkdownFile.toStdString()));
        if (!found.Folder.isEmpty())
            ReadEntries(found.Folder, model, entry);
    }
}
} // namespace

// The target may be missing or an empty folder. Anything else is refused before any file is
// written.
void ExportMarkdownFolder(const TEntryTreeNode& root, const std::string& folder) {
    const QString target = QDir::cleanPath(QFileInfo(ToQ(folder)).absoluteFilePath());
    const QFileInfo info(target);
    const bool existed = info.exists();
    if (existed && !info.isDir())
        throw std::runtime_error("\"" + folder + "\" exists and is not a folder");
    if (existed && !QDir(target).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        throw std::runtime_error("The folder \"" + folder + "\" is not empty");
    if (!QFileInfo(info.absolutePath()).isDir())
        throw std::runtime_error("The folder \"" + info.absolutePath().toStdString() + "\" does not exist");

    // The staging folder sits beside the target so that the final rename stays within one folder
    // and one file system. If an exception is thrown before the rename, the QTemporaryDir
    // destructor deletes the staging folder and its contents.
    QTemporaryDir staging(info.absolutePath() + "/.kv-lockleaf-export-XXXXXX");
    if (!staging.isValid())
        throw std::runtime_error("Cannot create a folder beside \"" + folder +
                                 "\": " + staging.errorString().toStdString());
    WriteEntries(root, staging.path());
    // An existing empty target is removed first, because the rename needs the name to be free.
    if (existed && !QDir().rmdir(target))
        throw std::runtime_error("Cannot replace the empty folder \"" + folder + "\"");
    if (!QDir().rename(staging.path(), target))
        throw std::runtime_error("Cannot create folder \"" + folder + "\"");
    // After the rename the folder lives at the target, so auto-removal is switched off to keep the
    // destructor from deleting the export.
    staging.setAutoRemove(false);
}

// Entries are appended under the model's root, after any it already has.
void ImportMarkdownFolder(const std::string& folder, TDataModel& model) {
    if (!QFileInfo(ToQ(folder)).isDir())
        throw std::runtime_error("\"" + folder + "\" is not a folder");
    ReadEntries(ToQ(folder), model, model.RootNode.get());
}
