// The open notebook and everything the program knows about it: the entry tree and its password, the file it
// belongs to, whether it holds unsaved changes, which version of the file was last read or written and the
// tree of that version (the base of a merge). It is the one owner of that state: the window and the services
// beside it (disk watch, recovery copies, conflict copies, recent files) ask it to act and follow its signals,
// and never change the state themselves. No dialogs: whoever calls it asks the user first.
//
// What happens on save: Save() checks for another writer, writes the tree under its password (keeping the
// previous file as a backup), remembers the version written and the tree as the next merge's base, and
// announces Saved(); the recovery keeper then deletes its copy, the conflict-copy finder renames the copies
// merged in, and the window updates its title.
#pragma once

#include "crypto/usecrets.h"
#include "model/udatamodel.h"
#include "model/udiskversion.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// Where the open document stands against its file.
// UnreadableOnDisk: another program replaced the file with something no password opens (damaged, empty, half
// written); the window's version is then the one to write, even unmodified.
enum class TFileState { Normal, ChangedOnDisk, Recovered, UnreadableOnDisk };

// Another writer's version of the document, read from its file: the tree, the password that opened it and the
// version of the file read.
struct TOtherVersion {
    std::unique_ptr<TEntryTreeNode> Root;
    TSecretString Password;
    TDiskVersion Version;
};

// Why the tree was swapped for another: another document (New, Open), the file's version taking the place of
// this one (reload), or a new tree as unsaved changes (merge, restore).
enum class TTreeChange { Switched, Reloaded, Edited };

enum class TSaveOutcome { Written, ChangedOnDisk, Failed };
struct TSaveResult {
    TSaveOutcome Outcome = TSaveOutcome::Failed;
    std::string Error;         // Failed: why, in English
    std::string BackupProblem; // Written: empty, or why the previous version could not be kept
};

class TDocumentSession : public QObject {
    Q_OBJECT
public:
    explicit TDocumentSession(TModelTexts texts, QObject* parent = nullptr);
    ~TDocumentSession() override;

    [[nodiscard]] TDataModel& Model() { return *FModel; }
    [[nodiscard]] const TDataModel& Model() const { return *FModel; }
    [[nodiscard]] const QString& FileName() const { return FFileName; }
    [[nodiscard]] bool IsModified() const { return FModified; }
    // Whether the document holds something its file does not: unsaved changes, or a file that can no longer be read.
    [[nodiscard]] bool HasUnwrittenVersion() const { return FModified || FFileState == TFileState::UnreadableOnDisk; }
    // Counts every change to the tree, its password or its document: equal counts, nothing changed in between.
    [[nodiscard]] std::uint64_t ChangeCount() const { return FChanges; }
    [[nodiscard]] TFileState FileState() const { return FFileState; }
    [[nodiscard]] const TDiskVersion& DiskVersion() const { return FDiskVersion; }
    [[nodiscard]] bool HasPassword() const;
    [[nodiscard]] bool IsSealed() const { return FSealed != nullptr; }
    // The view that follows the tree's changes (null: none); not owned. It stays with the session when the
    // document is replaced by another, and is told so as a reset.
    void SetTreeObserver(TTreeObserver* observer);

    // ---- the document as a whole ----
    // A new untitled document with its one default entry.
    void New();
    // The same, meant for path, a file that does not exist yet: the first save goes there. Nothing is written.
    void NewAt(const QString& path);
    // Reads the file at path under password. Throws what the read raised; the open document then stays as it
    // was.
    void Open(const QString& path, TSecretString password);
    // The version at path (the document's file or a conflict copy) under password, or the document's own
    // password when none is given. Throws what the read raised.
    [[nodiscard]] TOtherVersion ReadOtherVersion(const std::string& path, const TSecretString* password = nullptr);
    // Whether another program has replaced path, the document's own file, since it was read or written here.
    [[nodiscard]] bool ChangedOnDisk(const QString& path) const;
    // Writes the document to path, keeping backups. Unless overwrite is set, another writer's version of the
    // document's own file is never written over: the answer is then ChangedOnDisk and nothing is written.
    // closing: the silent write on the way out.
    // path is taken by value: it is often the session's own file name, which the save replaces.
    TSaveResult Save(QString path, bool overwrite, bool closing = false);
    // Theirs merged into the document. threeWay: against the version last read or written, and theirs is what
    // the file holds now (it becomes the base); otherwise without a base, as for a sync tool's conflict copy.
    void MergeIn(TOtherVersion theirs, bool threeWay);
    // The document becomes the file's version, unmodified (the changes held here are dropped).
    void Reload(TOtherVersion theirs);
    // The tree replaced by root, as unsaved changes (a restored recovery copy, say).
    void ReplaceTree(std::unique_ptr<TEntryTreeNode> root, TFileState state);
    // The password the next write encrypts under.
    void SetPassword(std::string_view password);
    // Counts a change; the first one makes the document modified.
    void MarkModified();
    // A word for the notebook's own dictionary, a change like any other; false (and no change) when it is no
    // word or is there already.
    bool AddNotebookWord(std::string_view word);
    // The unsaved changes are thrown away deliberately: their recovery copy may go with them.
    void Discard();

    // ---- the file on the disk ----
    enum class TDiskCheck { Unchanged, Replaced };
    // Looks at the file now: Replaced when another program wrote a version neither read here nor ignored.
    [[nodiscard]] TDiskCheck CheckDisk() const;
    // The version on the disk now is not asked about again.
    void IgnoreDiskVersion();
    void SetFileState(TFileState state);

    // ---- locking ----
    // Keeps the document only as the armour its file would hold, under its password, and wipes the tree and the
    // base. Throws when the armour cannot be made; nothing changes then.
    void Seal();
    // Brings the document back from the armour under password. Throws (a wrong password: EWrongPassword) and
    // stays sealed then.
    void Unseal(const TSecretString& password);
    // A sealed document written as it is (the close of a locked window).
    TSaveResult SaveSealed(QString path, bool overwrite);

    // ---- commands in progress ----
    // While a command runs (and asks its questions, which lets events through), the disk watch and timers
    // leave the document alone; Idle() says when the last one has ended.
    class TBusy {
    public:
        explicit TBusy(TDocumentSession& session);
        ~TBusy();
        TBusy(const TBusy&) = delete;
        TBusy& operator=(const TBusy&) = delete;

    private:
        TDocumentSession& FSession;
    };
    [[nodiscard]] bool IsBusy() const { return FBusy > 0; }

    // ---- work on a worker thread ----
    // Reading, encrypting and writing a document grow with it: they run on a worker thread while the session
    // waits the way the waiter says. It is called with a test that tells whether the work is done, and returns
    // once it is; the default blocks. The window waits in an event loop that paints and answers the desktop but
    // takes no input, so nothing changes the tree while the worker reads it. Null restores the default.
    using TWaiter = std::function<void(const std::function<bool()>& done)>;
    void SetWaiter(TWaiter waiter) { FWaiter = std::move(waiter); }
    // Whether such work is under way (the session is busy then, too).
    [[nodiscard]] bool IsWorking() const { return FWorking; }
    // Runs work that reads the tree (an export, say) on a worker thread, waiting as for a save; what it throws
    // is thrown here.
    void ReadOnWorker(const std::function<void()>& work);

signals:
    // Another document took the place of the open one (New, Open).
    void Switched();
    void Opened(const QString& path);
    // The document was written to path; previous is the file it belonged to before (may be the same).
    void Saved(const QString& path, const QString& previous, bool closing);
    void Discarded(const QString& path);
    // Before and after the tree is swapped for another one (open, new, reload, merge, restore): whoever holds
    // something of the old tree lets go of it first.
    void TreeAboutToBeReplaced();
    void TreeReplaced(TTreeChange change);
    // The file name, the modified flag or the file state changed: the title and the status bar follow.
    void StateChanged();
    void Sealed();
    void Unsealed();
    void Idle();

private:
    // Runs work on a worker thread and waits for it; what it throws is thrown here.
    template <typename TWork> auto OffThread(TWork&& work) -> decltype(work());

    void Adopt(std::unique_ptr<TDataModel> model, const QString& fileName);
    // Returns the old tree, to be freed by FreeOffThread.
    [[nodiscard]] std::unique_ptr<TEntryTreeNode> SetRoot(std::unique_ptr<TEntryTreeNode> root);
    // Freeing a tree wipes each of its texts: for a large notebook, work for the worker.
    void FreeOffThread(std::unique_ptr<TEntryTreeNode> tree, std::unique_ptr<TEntryTreeNode> base = nullptr);
    TSaveResult WriteArmour(const QString& path, const std::string& armour);
    // After a write to path: the document is that file's, unmodified; announces the save.
    void BecameFile(const QString& path, bool closing);

    struct TSealedDocument;
    TModelTexts FTexts;
    std::unique_ptr<TDataModel> FModel;
    TTreeObserver* FObserver = nullptr;
    QString FFileName;
    bool FModified = false;
    TFileState FFileState = TFileState::Normal;
    TDiskVersion FDiskVersion;                 // the file as last read or written here
    TDiskVersion FIgnoredVersion;              // another program's version the user chose to ignore
    std::unique_ptr<TEntryTreeNode> FBaseTree; // the tree as last read or written: the base of a merge
    std::unique_ptr<TSealedDocument> FSealed;
    int FBusy = 0;
    bool FWorking = false;
    TWaiter FWaiter;
    std::uint64_t FChanges = 0;
};
