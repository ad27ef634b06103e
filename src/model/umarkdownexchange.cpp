#include "model/umarkdownexchange.h"

#include "core/ufileio.h"
#include "core/uutf8text.h"
#include "lockleaf_version.h"
#include "model/udatamodel.h"
#include "model/umarkdownattachments.h"
#include "model/usafename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <vector>

namespace {
const QString markdownSuffix = QStringLiteral(".md");

QString ToQ(const std::string& text) {
    return QString::fromStdString(text);
}

void MakeOwnerOnlyFolder(const QString& path) {
    if (!QDir().mkdir(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        throw std::runtime_error("Cannot create folder \"" + path.toStdString() + "\"");
}

// A file of the export folder. The folder is still a temporary one that becomes the export only once it is
// complete and flushed as a whole, so each file is written without a flush of its own: thousands of flushes cost
// seconds where one costs milliseconds.
void WriteExportFile(const QString& path, std::string_view data) {
    WriteNewFile(path.toStdString(), data);
}

std::string SystemError(const std::string& what, const QString& path) {
    return "Cannot " + what + " \"" + path.toStdString() + "\": " + std::strerror(errno);
}

// Flushes folder to the disk: with everything written below it (one flush of its file system instead of one
// per file), or only its own entries (a folder renamed into it).
void FlushFolder(const QString& folder, bool withContents) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error(SystemError("open folder", folder));
    int flushed = 0;
    if (withContents) {
#ifdef __linux__
        flushed = ::syncfs(fd);
#else
        ::sync(); // no flush of one file system here; this flushes them all
#endif
    }
    if (flushed == 0)
        flushed = ::fsync(fd);
    const int savedErrno = errno;
    ::close(fd);
    errno = savedErrno;
    if (flushed != 0)
        throw std::runtime_error(SystemError("flush folder", folder));
}

int OrderWidth(std::size_t count) {
    return std::max(2, static_cast<int>(std::to_string(count).size()));
}

// The text of an entry with attachments, its links pointing into the folder that holds them.
void WriteAttachments(const TEntryTreeNode& entry, const QString& folder, const std::string& stemName) {
    const std::string folderName = stemName + std::string(kAttachmentFolderEnding);
    WriteExportFile(folder + '/' + ToQ(stemName) + markdownSuffix, TextWithFileLinks(entry, folderName).View());
    const QString files = folder + '/' + ToQ(folderName);
    MakeOwnerOnlyFolder(files);
    for (const TAttachment& attachment : entry.Attachments)
        WriteExportFile(files + '/' + ToQ(attachment.Name), attachment.View());
}

// Every entry with children gets a folder for them. The walk keeps its own list of folders still to fill, so a
// deep tree needs no deep recursion.
void WriteEntries(const TEntryTreeNode& root, const QString& rootFolder) {
    std::vector<std::pair<const TEntryTreeNode*, QString>> pending{{&root, rootFolder}};
    while (!pending.empty()) {
        const auto [parent, folder] = pending.back();
        pending.pop_back();
        const int width = OrderWidth(parent->Children.size());
        for (std::size_t i = 0; i < parent->Children.size(); ++i) {
            const TEntryTreeNode& entry = *parent->Children[i];
            const std::string stemName = MakeEntryFileStem(static_cast<int>(i + 1), width, entry.Title);
            const QString stem = folder + '/' + ToQ(stemName);
            if (entry.Attachments.empty())
                WriteExportFile(stem + markdownSuffix, entry.Content);
            else
                WriteAttachments(entry, folder, stemName);
            if (!entry.Children.empty()) {
                MakeOwnerOnlyFolder(stem);
                pending.emplace_back(&entry, stem);
            }
        }
    }
}

struct TFoundEntry {
    TEntryFileStem Stem;
    std::string Name;
    QString MarkdownFile;
    QString Folder;
    QString AttachmentFolder;
};

// A folder "STEM.files" beside "STEM.md" holds that entry's attachments, unless a "STEM.files.md" beside it makes
// it the folder of that entry's children.
void TakeAttachmentFolders(std::map<std::string, TFoundEntry>& byName) {
    for (auto it = byName.begin(); it != byName.end();) {
        const std::string& name = it->first;
        const bool isFolderOnly = !it->second.Folder.isEmpty() && it->second.MarkdownFile.isEmpty();
        const auto owner = isFolderOnly && name.ends_with(kAttachmentFolderEnding)
                               ? byName.find(name.substr(0, name.size() - kAttachmentFolderEnding.size()))
                               : byName.end();
        if (owner == byName.end() || owner->second.MarkdownFile.isEmpty()) {
            ++it;
            continue;
        }
        owner->second.AttachmentFolder = it->second.Folder;
        it = byName.erase(it);
    }
}

bool ComesBefore(const TFoundEntry& a, const TFoundEntry& b) {
    if (a.Stem.HasOrder != b.Stem.HasOrder)
        return a.Stem.HasOrder;
    if (a.Stem.HasOrder && a.Stem.Order != b.Stem.Order)
        return a.Stem.Order < b.Stem.Order;
    return a.Name < b.Name;
}

bool IsMarkdownName(const std::string& name) {
    return name.size() > 3 &&
           QString::fromStdString(name.substr(name.size() - 3)).compare(".md", Qt::CaseInsensitive) == 0;
}

// Names are read as the bytes the file system holds: a name that is not UTF-8 could not become a title, and
// leaving its entry out would lose it without a word.
std::vector<TFoundEntry> FindEntries(const QString& folder) {
    namespace fs = std::filesystem;
    std::map<std::string, TFoundEntry> byName;
    const fs::path folderPath(QFile::encodeName(folder).toStdString());
    for (const fs::directory_entry& item : fs::directory_iterator(folderPath)) {
        const std::string name = item.path().filename().native();
        if (name.empty() || name[0] == '.')
            continue;
        const bool isFolder = item.is_directory() && !item.is_symlink();
        const bool isMarkdown = !isFolder && item.is_regular_file() && IsMarkdownName(name);
        if (!isFolder && !isMarkdown)
            continue;
        if (!IsValidUtf8(name))
            throw std::runtime_error("The name of \"" + QString::fromUtf8(item.path().native()).toStdString() +
                                     "\" is not UTF-8");
        const QString path = QString::fromStdString(item.path().native());
        if (isFolder)
            byName[name].Folder = path;
        else
            byName[name.substr(0, name.size() - 3)].MarkdownFile = path;
    }
    TakeAttachmentFolders(byName);
    std::vector<TFoundEntry> found;
    for (auto& [name, entry] : byName) {
        entry.Name = name;
        entry.Stem = ParseEntryFileStem(name);
        found.push_back(std::move(entry));
    }
    std::stable_sort(found.begin(), found.end(), ComesBefore);
    return found;
}

std::string ReadMarkdownFile(const QString& path) {
    std::string text = ReadWholeFile(path.toStdString());
    if (!IsValidUtf8(text))
        throw std::runtime_error("\"" + path.toStdString() + "\" is not UTF-8 text");
    return text;
}

// Folders are read one after another from a list of their own, so a deep folder tree needs no deep recursion.
void ReadEntries(const QString& rootFolder, TDataModel& model, TEntryTreeNode* rootParent) {
    std::vector<std::pair<QString, TEntryTreeNode*>> pending{{rootFolder, rootParent}};
    while (!pending.empty()) {
        const auto [folder, parent] = pending.back();
        pending.pop_back();
        if (parent->Depth() + 1 > kMaxEntryDepth)
            throw std::runtime_error("The folder \"" + rootFolder.toStdString() + "\" nests entries deeper than " +
                                     std::to_string(kMaxEntryDepth) + " levels");
        for (const TFoundEntry& found : FindEntries(folder)) {
            if (!IsValidUtf8(found.Stem.Title))
                throw std::runtime_error("The name \"" + found.Name + "\" in \"" + folder.toStdString() +
                                         "\" stands for a title that is not UTF-8");
            TEntryTreeNode* entry = model.AddNode(parent, found.Stem.Title);
            if (!found.AttachmentFolder.isEmpty()) {
                ReadAttachmentFolder(QFile::encodeName(found.AttachmentFolder).toStdString(), *entry);
                model.SetNodeContent(entry, TextWithAttachmentLinks(ReadMarkdownFile(found.MarkdownFile), *entry,
                                                                    found.Name + std::string(kAttachmentFolderEnding)));
            } else if (!found.MarkdownFile.isEmpty()) {
                model.SetNodeContent(entry, ReadMarkdownFile(found.MarkdownFile));
            }
            if (!found.Folder.isEmpty())
                pending.emplace_back(found.Folder, entry);
        }
    }
}
} // namespace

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

    QTemporaryDir staging(info.absolutePath() + "/." LOCKLEAF_APP_PROGRAM "-export-XXXXXX");
    if (!staging.isValid())
        throw std::runtime_error("Cannot create a folder beside \"" + folder +
                                 "\": " + staging.errorString().toStdString());
    WriteEntries(root, staging.path());
    FlushFolder(staging.path(), true);
    if (existed && !QDir().rmdir(target))
        throw std::runtime_error("Cannot replace the empty folder \"" + folder + "\"");
    if (!QDir().rename(staging.path(), target))
        throw std::runtime_error("Cannot create folder \"" + folder + "\"");
    staging.setAutoRemove(false);
    FlushFolder(info.absolutePath(), false);
}

void ImportMarkdownFolder(const std::string& folder, TDataModel& model) {
    if (!QFileInfo(ToQ(folder)).isDir())
        throw std::runtime_error("\"" + folder + "\" is not a folder");
    ReadEntries(ToQ(folder), model, model.RootNode());
}
