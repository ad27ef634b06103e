#include "session/udocumentsession.h"

#include "model/udocumentio.h"
#include "model/udocumentstore.h"
#include "model/umerge.h"
#include "settings/usettings.h"
#include "tools/umergetexts.h"

#include <exception>
#include <future>
#include <utility>

namespace {} // namespace

// What a sealed document keeps: ciphertext only.
struct TDocumentSession::TSealedDocument {
    std::string Armour;     // the tree, as its file would hold it
    std::string BaseArmour; // the tree last read or written; empty: none
};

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
    const TDiskVersion version = ReadDocument(path.toStdString(), *loaded);
    // The base of a later merge is copied on another core while the window shows the tree: both only read it,
    // and nothing can change it before the copy is taken over below.
    auto base = std::async(std::launch::async, [root = loaded->RootNode()] { return root->CloneSubtree(); });
    Adopt(std::move(loaded), path);
    FDiskVersion = version;
    FBaseTree = base.get();
    emit Opened(path);
}

TOtherVersion TDocumentSession::ReadOtherVersion(const std::string& path, const TSecretString* password) const {
    TOtherVersion other;
    other.Password.Assign(password != nullptr ? password->View() : FModel->Password().View());
    other.Root = LoadDocumentFile(path, other.Password, FTexts.RootTitle, &other.Version);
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
    try {
        const TWrittenDocument written = WriteDocumentArmour(path.toStdString(), armour, BackupCountOrDefault());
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
    std::string armour;
    try {
        armour = BuildDocumentArmour(*FModel->RootNode(), FModel->Password());
    } catch (const std::exception& error) {
        return {TSaveOutcome::Failed, error.what(), {}};
    }
    TSaveResult result = WriteArmour(path, armour);
    if (result.Outcome != TSaveOutcome::Written)
        return result;
    FBaseTree = FModel->RootNode()->CloneSubtree();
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

void TDocumentSession::SetRoot(std::unique_ptr<TEntryTreeNode> root) {
    FModel->ReplaceRoot(std::move(root));
}

void TDocumentSession::MergeIn(TOtherVersion theirs, bool threeWay) {
    TMergeResult merged =
        MergeEntryTrees(threeWay ? FBaseTree.get() : nullptr, *FModel->RootNode(), *theirs.Root, ConflictSuffixNow());
    emit TreeAboutToBeReplaced();
    SetRoot(std::move(merged.Root));
    if (threeWay) {
        FDiskVersion = theirs.Version;
        FBaseTree = std::move(theirs.Root);
        if (FFileState == TFileState::ChangedOnDisk)
            FFileState = TFileState::Normal;
    }
    FModified = true;
    emit TreeReplaced(TTreeChange::Edited);
    emit StateChanged();
}

void TDocumentSession::Reload(TOtherVersion theirs) {
    emit TreeAboutToBeReplaced();
    SetRoot(theirs.Root->CloneSubtree());
    FModel->SetPassword(theirs.Password.View());
    FBaseTree = std::move(theirs.Root);
    FDiskVersion = theirs.Version;
    FModified = false;
    FFileState = TFileState::Normal;
    emit TreeReplaced(TTreeChange::Reloaded);
    emit Discarded(FFileName);
    emit StateChanged();
}

void TDocumentSession::ReplaceTree(std::unique_ptr<TEntryTreeNode> root, TFileState state) {
    emit TreeAboutToBeReplaced();
    SetRoot(std::move(root));
    FModified = true;
    FFileState = state;
    emit TreeReplaced(TTreeChange::Edited);
    emit StateChanged();
}

void TDocumentSession::SetPassword(std::string_view password) {
    FModel->SetPassword(password);
}

void TDocumentSession::MarkModified() {
    if (FModified)
        return;
    FModified = true;
    emit StateChanged();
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
    auto sealed = std::make_unique<TSealedDocument>();
    sealed->Armour = BuildDocumentArmour(*FModel->RootNode(), FModel->Password());
    if (FBaseTree != nullptr)
        sealed->BaseArmour = BuildDocumentArmour(*FBaseTree, FModel->Password());
    emit TreeAboutToBeReplaced();
    FSealed = std::move(sealed);
    // Freed entries wipe their texts.
    SetRoot(std::make_unique<TEntryTreeNode>(std::string()));
    FBaseTree.reset();
    FModel->SetPassword(TSecretString());
    emit Sealed();
}

void TDocumentSession::Unseal(const TSecretString& password) {
    if (!IsSealed())
        return;
    std::unique_ptr<TEntryTreeNode> root = LoadDocumentArmour(FSealed->Armour, password, FTexts.RootTitle);
    std::unique_ptr<TEntryTreeNode> base;
    if (!FSealed->BaseArmour.empty())
        base = LoadDocumentArmour(FSealed->BaseArmour, password, FTexts.RootTitle);
    FSealed.reset();
    FModel->SetPassword(password.View());
    SetRoot(std::move(root));
    FBaseTree = std::move(base);
    emit Unsealed();
}

TSaveResult TDocumentSession::SaveSealed(QString path, bool overwrite) {
    if (!IsSealed())
        return Save(path, overwrite, true);
    if (!overwrite && ChangedOnDisk(path))
        return {TSaveOutcome::ChangedOnDisk, {}, {}};
    TSaveResult result = WriteArmour(path, FSealed->Armour);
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
