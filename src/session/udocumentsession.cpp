#include "session/udocumentsession.h"

#include "model/udocumentio.h"
#include "model/udocumentstore.h"
#include "model/umerge.h"
#include "settings/usettings.h"
#include "tools/umergetexts.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <future>
#include <utility>

namespace {} // namespace

// What a sealed document keeps: ciphertext only.
struct TDocumentSession::TSealedDocument {
    std::string Armour;      // the tree, as its file would hold it
    std::string BaseArmour;  // the tree last read or written; empty: none, or the tree itself
    bool BaseIsTree = false; // unmodified: the base is a copy of the tree, made again on unlock
};

template <typename TWork> auto TDocumentSession::OffThread(TWork&& work) -> decltype(work()) {
    const TBusy busy(*this);
    struct TWorkingFlag {
        bool& Flag;
        explicit TWorkingFlag(bool& flag) : Flag(flag) { Flag = true; }
        ~TWorkingFlag() { Flag = false; }
    } working(FWorking);
    auto result = std::async(std::launch::async, std::forward<TWork>(work));
    if (FWaiter)
        FWaiter([&result] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    return result.get();
}

void TDocumentSession::ReadOnWorker(const std::function<void()>& work) {
    OffThread(work);
}

TDocumentSession::TDocumentSession(TModelTexts texts, QObject* parent)
    : QObject(parent), FTexts(std::move(texts)), FModel(std::make_unique<TDataModel>(FTexts)) {}

TDocumentSession::~TDocumentSession() = default;

bool TDocumentSession::HasPassword() const {
    return !FModel->Password().Empty();
}

void TDocumentSession::SetTreeObserver(TTreeObserver* observer) {
    FObserver = observer;
    FModel->SetObserver(observer);
}

void TDocumentSession::Adopt(std::unique_ptr<TDataModel> model, const QString& fileName) {
    emit TreeAboutToBeReplaced();
    if (FObserver != nullptr)
        FObserver->TreeAboutToBeReset();
    FModel->SetObserver(nullptr);
    model->SetObserver(FObserver);
    // The old document is freed at the end, after the view has let go of it.
    const std::unique_ptr<TDataModel> previous = std::exchange(FModel, std::move(model));
    if (FObserver != nullptr)
        FObserver->TreeReset();
    FFileName = fileName;
    FModified = false;
    ++FChanges;
    FDiskVersion = {};
    FIgnoredVersion = {};
    FBaseTree.reset();
    FFileState = TFileState::Normal;
    emit Switched();
    emit TreeReplaced(TTreeChange::Switched);
    emit StateChanged();
}

void TDocumentSession::New() {
    Adopt(std::make_unique<TDataModel>(FTexts), QString());
}

void TDocumentSession::NewAt(const QString& path) {
    Adopt(std::make_unique<TDataModel>(FTexts), path);
}

void TDocumentSession::Open(const QString& path, TSecretString password) {
    // Read into a model of its own: a failed open leaves the open document exactly as it was.
    auto loaded = std::make_unique<TDataModel>(FTexts);
    loaded->SetPassword(std::move(password));
    const TDiskVersion version = OffThread([&] { return ReadDocument(path.toStdString(), *loaded); });
    // The base of a later merge is copied on another core while the window shows the tree: both only read it,
    // and nothing can change it before the copy is taken over below.
    auto base = std::async(std::launch::async, [root = loaded->RootNode()] { return root->CloneSubtree(); });
    Adopt(std::move(loaded), path);
    FDiskVersion = version;
    FBaseTree = base.get();
    emit Opened(path);
}

TOtherVersion TDocumentSession::ReadOtherVersion(const std::string& path, const TSecretString* password) {
    TOtherVersion other;
    other.Password.Assign(password != nullptr ? password->View() : FModel->Password().View());
    other.Root = OffThread([&] { return LoadDocumentFile(path, other.Password, FTexts.RootTitle, &other.Version); });
    return other;
}

bool TDocumentSession::ChangedOnDisk(const QString& path) const {
    if (path != FFileName || !FDiskVersion.Exists)
        return false;
    try {
        return ::ChangedOnDisk(path.toStdString(), FDiskVersion);
    } catch (const std::exception&) {
        // A file that cannot be read now is reported by the write that follows, if that fails too.
        return false;
    }
}

TSaveResult TDocumentSession::WriteArmour(const QString& path, const std::string& armour) {
    TSaveResult result;
    // An unreadable file may be all another program left of its version: it is kept even when no backups are.
    const int backups = FFileState == TFileState::UnreadableOnDisk && path == FFileName
                            ? std::max(1, BackupCountOrDefault())
                            : BackupCountOrDefault();
    try {
        const TWrittenDocument written = WriteDocumentArmour(path.toStdString(), armour, backups);
        FDiskVersion = written.Version;
        for (const std::string& problem : written.BackupProblems)
            result.BackupProblem += (result.BackupProblem.empty() ? "" : "; ") + problem;
    } catch (const std::exception& error) {
        result.Error = error.what();
        return result;
    }
    result.Outcome = TSaveOutcome::Written;
    return result;
}

TSaveResult TDocumentSession::Save(QString path, bool overwrite, bool closing) {
    if (!overwrite && ChangedOnDisk(path))
        return {TSaveOutcome::ChangedOnDisk, {}, {}};
    // The worker reads the tree, which stays as it is while the session waits, and writes only the version and
    // the base, which nothing reads meanwhile.
    const TSaveResult result = OffThread([this, &path] {
        std::string armour;
        try {
            armour = BuildDocumentArmour(*FModel->RootNode(), FModel->Password());
        } catch (const std::exception& error) {
            return TSaveResult{TSaveOutcome::Failed, error.what(), {}};
        }
        TSaveResult written = WriteArmour(path, armour);
        if (written.Outcome == TSaveOutcome::Written)
            FBaseTree = FModel->RootNode()->CloneSubtree(); // the old base is freed here too
        return written;
    });
    if (result.Outcome == TSaveOutcome::Written)
        BecameFile(path, closing);
    return result;
}

void TDocumentSession::BecameFile(const QString& path, bool closing) {
    const QString previous = std::exchange(FFileName, path);
    FModified = false;
    // What was recovered or changed on disk is now the file.
    FFileState = TFileState::Normal;
    emit Saved(path, previous, closing);
    emit StateChanged();
}

std::unique_ptr<TEntryTreeNode> TDocumentSession::SetRoot(std::unique_ptr<TEntryTreeNode> root) {
    ++FChanges;
    return FModel->ExchangeRoot(std::move(root));
}

void TDocumentSession::FreeOffThread(std::unique_ptr<TEntryTreeNode> tree, std::unique_ptr<TEntryTreeNode> base) {
    if (tree == nullptr && base == nullptr)
        return;
    OffThread([&tree, &base] {
        tree.reset();
        base.reset();
    });
}

void TDocumentSession::MergeIn(TOtherVersion theirs, bool threeWay) {
    // The worker reads the tree, the base and theirs, which stay as they are while the session waits.
    const std::string suffix = ConflictSuffixNow();
    TMergeResult merged = OffThread([&] {
        return MergeEntryTrees(threeWay ? FBaseTree.get() : nullptr, *FModel->RootNode(), *theirs.Root, suffix);
    });
    emit TreeAboutToBeReplaced();
    std::unique_ptr<TEntryTreeNode> old = SetRoot(std::move(merged.Root));
    std::unique_ptr<TEntryTreeNode> oldBase;
    if (threeWay) {
        FDiskVersion = theirs.Version;
        oldBase = std::exchange(FBaseTree, std::move(theirs.Root));
        if (FFileState == TFileState::ChangedOnDisk || FFileState == TFileState::UnreadableOnDisk)
            FFileState = TFileState::Normal;
    }
    FModified = true;
    emit TreeReplaced(TTreeChange::Edited);
    emit StateChanged();
    FreeOffThread(std::move(old), std::move(oldBase));
}

void TDocumentSession::Reload(TOtherVersion theirs) {
    std::unique_ptr<TEntryTreeNode> copy = OffThread([&theirs] { return theirs.Root->CloneSubtree(); });
    emit TreeAboutToBeReplaced();
    std::unique_ptr<TEntryTreeNode> old = SetRoot(std::move(copy));
    FModel->SetPassword(theirs.Password.View());
    std::unique_ptr<TEntryTreeNode> oldBase = std::exchange(FBaseTree, std::move(theirs.Root));
    FDiskVersion = theirs.Version;
    FModified = false;
    FFileState = TFileState::Normal;
    emit TreeReplaced(TTreeChange::Reloaded);
    emit Discarded(FFileName);
    emit StateChanged();
    FreeOffThread(std::move(old), std::move(oldBase));
}

void TDocumentSession::ReplaceTree(std::unique_ptr<TEntryTreeNode> root, TFileState state) {
    emit TreeAboutToBeReplaced();
    std::unique_ptr<TEntryTreeNode> old = SetRoot(std::move(root));
    FModified = true;
    FFileState = state;
    emit TreeReplaced(TTreeChange::Edited);
    emit StateChanged();
    FreeOffThread(std::move(old));
}

void TDocumentSession::SetPassword(std::string_view password) {
    ++FChanges;
    FModel->SetPassword(password);
}

void TDocumentSession::MarkModified() {
    ++FChanges;
    if (FModified)
        return;
    FModified = true;
    emit StateChanged();
}

bool TDocumentSession::AddNotebookWord(std::string_view word) {
    if (IsSealed() || !FModel->AddNotebookWord(word))
        return false;
    MarkModified();
    return true;
}

void TDocumentSession::Discard() {
    emit Discarded(FFileName);
}

TDocumentSession::TDiskCheck TDocumentSession::CheckDisk() const {
    if (IsSealed() || FFileName.isEmpty() || !FDiskVersion.Exists)
        return TDiskCheck::Unchanged;
    TDiskVersion now;
    try {
        now = ReadDiskVersion(FFileName.toStdString());
    } catch (const std::exception&) {
        return TDiskCheck::Unchanged; // being written right now, say; the next look sees it
    }
    if (!now.Exists || now.SameContent(FDiskVersion) || now.SameContent(FIgnoredVersion))
        return TDiskCheck::Unchanged;
    return TDiskCheck::Replaced;
}

void TDocumentSession::IgnoreDiskVersion() {
    try {
        FIgnoredVersion = ReadDiskVersion(FFileName.toStdString());
    } catch (const std::exception&) {
        FIgnoredVersion = {};
    }
}

void TDocumentSession::SetFileState(TFileState state) {
    if (FFileState == state)
        return;
    FFileState = state;
    emit StateChanged();
}

void TDocumentSession::Seal() {
    if (IsSealed())
        return;
    // The tree and the base are encrypted side by side, each with its own key derivation; an unmodified tree is
    // its own base, which is then not encrypted twice.
    const bool baseIsTree = !FModified && FBaseTree != nullptr;
    auto sealed = OffThread([this, baseIsTree] {
        auto base = std::async(std::launch::async, [this, baseIsTree] {
            return FBaseTree != nullptr && !baseIsTree ? BuildDocumentArmour(*FBaseTree, FModel->Password())
                                                       : std::string();
        });
        auto made = std::make_unique<TSealedDocument>();
        made->Armour = BuildDocumentArmour(*FModel->RootNode(), FModel->Password());
        made->BaseArmour = base.get();
        made->BaseIsTree = baseIsTree;
        return made;
    });
    emit TreeAboutToBeReplaced();
    FSealed = std::move(sealed);
    // Freed entries wipe their texts; a large tree takes a while, so on the worker once the view has let go.
    OffThread([root = FModel->TakeRoot(), base = std::move(FBaseTree)]() mutable {
        root.reset();
        base.reset();
    });
    FModel->SetPassword(TSecretString());
    emit Sealed();
}

void TDocumentSession::Unseal(const TSecretString& password) {
    if (!IsSealed())
        return;
    auto [root, base] = OffThread([this, &password] {
        auto base = std::async(std::launch::async, [this, &password] {
            return FSealed->BaseArmour.empty() ? nullptr
                                               : LoadDocumentArmour(FSealed->BaseArmour, password, FTexts.RootTitle);
        });
        std::unique_ptr<TEntryTreeNode> root = LoadDocumentArmour(FSealed->Armour, password, FTexts.RootTitle);
        std::unique_ptr<TEntryTreeNode> copy = FSealed->BaseIsTree ? root->CloneSubtree() : base.get();
        return std::make_pair(std::move(root), std::move(copy));
    });
    FSealed.reset();
    FModel->SetPassword(password.View());
    // The sealed document's tree is an empty one.
    (void)SetRoot(std::move(root));
    FBaseTree = std::move(base);
    emit Unsealed();
}

TSaveResult TDocumentSession::SaveSealed(QString path, bool overwrite) {
    if (!IsSealed())
        return Save(path, overwrite, true);
    if (!overwrite && ChangedOnDisk(path))
        return {TSaveOutcome::ChangedOnDisk, {}, {}};
    const TSaveResult result = OffThread([this, &path] { return WriteArmour(path, FSealed->Armour); });
    if (result.Outcome == TSaveOutcome::Written)
        BecameFile(path, true);
    return result;
}

TDocumentSession::TBusy::TBusy(TDocumentSession& session) : FSession(session) {
    ++FSession.FBusy;
}

TDocumentSession::TBusy::~TBusy() {
    if (--FSession.FBusy == 0)
        emit FSession.Idle();
}
