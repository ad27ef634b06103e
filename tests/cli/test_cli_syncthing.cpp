// Two real Syncthing instances on this computer share a folder with a notebook. Both change it while they cannot
// reach each other, Syncthing keeps the losing version as a conflict copy, and "kv-lockleaf-cli resolve" merges it
// back, after which both computers hold the same notebook with both changes and no conflict copy left.
#include "clitestsupport.h"
#include "localhttp.h"
#include "syncthingpeer.h"

#include "model/usyncconflicts.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
// Generous for a busy machine; the run usually takes a few seconds.
constexpr int testTimeoutMs = 120000;
const QString notebook = "notes.lockleaf";

QString EntriesJson(const QString& shopping, const QString& work) {
    return QStringLiteral(R"({"entries": [{"title": "Shopping", "content": "%1", "children": []},
                                         {"title": "Work", "content": "%2", "children": []}]})")
        .arg(shopping, work);
}

class TSyncthingResolveTest : public TCliTest {
protected:
    void SetUp() override {
        TCliTest::SetUp();
        if (TSyncthingPeer::Program().isEmpty())
            GTEST_SKIP()
                << "syncthing is not installed (scripts/setup.sh installs it); this test needs the real program";
        FDeadline = QDeadlineTimer(testTimeoutMs);
        FA = std::make_unique<TSyncthingPeer>(Dir() + "/a/home", Dir() + "/a/folder");
        FB = std::make_unique<TSyncthingPeer>(Dir() + "/b/home", Dir() + "/b/folder");
        QString whyNot;
        if (!FA->Generate(whyNot) || !FB->Generate(whyNot))
            GTEST_SKIP() << "syncthing cannot run here: " << whyNot.toStdString();
        const std::vector<quint16> ports = FreeLocalPorts(4);
        FA->Configure(ports[0], ports[1], *FB, ports[2]);
        FB->Configure(ports[2], ports[3], *FA, ports[0]);
        // The backups each side keeps are its own business, as the README advises.
        FA->Ignore("*.old*.lockleaf\n");
        FB->Ignore("*.old*.lockleaf\n");
        FA->Launch();
        FB->Launch();
        if (!FA->AwaitStarted(FDeadline, whyNot) || !FB->AwaitStarted(FDeadline, whyNot))
            GTEST_SKIP() << "syncthing cannot start: " << whyNot.toStdString();
    }

    // Every path out of the test, a failed assertion included, ends both instances.
    void TearDown() override {
        if (HasFailure()) {
            for (const TSyncthingPeer* peer : {FA.get(), FB.get()})
                if (peer != nullptr)
                    std::cerr << "--- end of syncthing log in " << peer->Folder().toStdString() << ":\n"
                              << peer->LogTail().toStdString() << "\n";
        }
        for (const TSyncthingPeer* peer : {FA.get(), FB.get()})
            if (peer != nullptr)
                peer->AskToStop();
        FA.reset();
        FB.reset();
    }

    // Polls until done() holds; fails the test (by exception) when the test's time is up.
    void WaitFor(const char* what, const std::function<bool()>& done) const {
        while (!done()) {
            if (FDeadline.hasExpired())
                throw std::runtime_error(std::string("timed out waiting until ") + what);
            QThread::msleep(50);
        }
    }

    // Syncthing's own word is not enough: right after the two connect, each may call itself in sync before it
    // has heard of the other's files. So the folders must also hold the same files with the same bytes.
    void WaitUntilInSync() const {
        WaitFor("both instances are in sync", [this] {
            return FA->InSyncWith(*FB, FDeadline) && FB->InSyncWith(*FA, FDeadline) &&
                   SyncedFiles(*FA) == SyncedFiles(*FB);
        });
    }

    // Name and bytes of every file Syncthing shares: hidden ones (its own) and the ignored backups left out.
    [[nodiscard]] static std::map<QString, QByteArray> SyncedFiles(const TSyncthingPeer& peer) {
        std::map<QString, QByteArray> files;
        const QDir folder(peer.Folder());
        for (const QString& name : folder.entryList(QDir::Files)) {
            if (name.contains(".old") && name.endsWith(".lockleaf"))
                continue;
            QFile file(folder.filePath(name));
            files[name] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }
        return files;
    }

    [[nodiscard]] static QByteArray NotebookIn(const TSyncthingPeer& peer) {
        QFile file(NotebookPath(peer));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    [[nodiscard]] static QString NotebookPath(const TSyncthingPeer& peer) { return peer.Folder() + '/' + notebook; }

    // Writes the notebook in peer's folder with the command line, over what is there.
    void ImportInto(const TSyncthingPeer& peer, const QString& shopping, const QString& work) const {
        WriteFile("in.json", EntriesJson(shopping, work).toStdString());
        const TCliRun run = Run({"import", "in.json", "-o", NotebookPath(peer), "--new-password-file", "pw"});
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
    }

    [[nodiscard]] std::string Show(const TSyncthingPeer& peer, const std::string& title) const {
        const TCliRun run = Run({"show", NotebookPath(peer), QString::fromStdString(title), "--password-file", "pw"});
        EXPECT_EQ(run.ExitCode, 0) << title << ": " << run.Err;
        return run.Out;
    }

    // The texts of an entry and of its conflict sibling, whatever time the sibling's title holds.
    [[nodiscard]] std::set<std::string> TextsOf(const TSyncthingPeer& peer, const std::string& title) const {
        const TCliRun list = Run({"ls", NotebookPath(peer), "--password-file", "pw"});
        EXPECT_EQ(list.ExitCode, 0) << list.Err;
        std::set<std::string> texts;
        std::istringstream lines(list.Out);
        for (std::string line; std::getline(lines, line);)
            if (line == title || line.rfind(title + " (conflict ", 0) == 0)
                texts.insert(Show(peer, line));
        return texts;
    }

    QDeadlineTimer FDeadline;
    std::unique_ptr<TSyncthingPeer> FA;
    std::unique_ptr<TSyncthingPeer> FB;
};

TEST_F(TSyncthingResolveTest, ChangesMadeApartEndUpInOneNotebookOnBothSides) {
    QElapsedTimer clock;
    clock.start();
    WaitFor("the instances are connected", [this] { return FA->ConnectedTo(*FB, FDeadline); });

    ASSERT_NO_FATAL_FAILURE(ImportInto(*FA, "milk", "plan"));
    FA->Scan(FDeadline);
    WaitUntilInSync();
    ASSERT_EQ(NotebookIn(*FB), NotebookIn(*FA)) << "the notebook reached the second computer";

    // Apart: each side changes another entry.
    FA->Post("/rest/system/pause?device=" + FB->DeviceId(), FDeadline);
    WaitFor("the instances are apart",
            [this] { return !FA->ConnectedTo(*FB, FDeadline) && !FB->ConnectedTo(*FA, FDeadline); });
    ASSERT_NO_FATAL_FAILURE(ImportInto(*FA, "milk, eggs", "plan"));
    ASSERT_NO_FATAL_FAILURE(ImportInto(*FB, "milk", "plan, then review"));
    FA->Scan(FDeadline);
    FB->Scan(FDeadline);

    // Together again: Syncthing keeps one version as the notebook and the other as a conflict copy.
    FA->Post("/rest/system/resume?device=" + FB->DeviceId(), FDeadline);
    WaitFor("the instances are connected again", [this] { return FA->ConnectedTo(*FB, FDeadline); });
    WaitFor("a conflict copy appears", [this] {
        return !FindSyncConflictCopies(NotebookPath(*FA).toStdString()).empty() ||
               !FindSyncConflictCopies(NotebookPath(*FB).toStdString()).empty();
    });
    FA->Scan(FDeadline);
    FB->Scan(FDeadline);
    WaitUntilInSync();

    const TSyncthingPeer& withCopy = FindSyncConflictCopies(NotebookPath(*FA).toStdString()).empty() ? *FB : *FA;
    const TCliRun resolve = Run({"resolve", NotebookPath(withCopy), "--password-file", "pw"});
    ASSERT_EQ(resolve.ExitCode, 0) << resolve.Err;
    EXPECT_EQ(resolve.Out.rfind("merged notes.sync-conflict-", 0), 0u) << resolve.Out;
    EXPECT_EQ(std::count(resolve.Out.begin(), resolve.Out.end(), '\n'), 2) << "one copy: " << resolve.Out;
    // Without a version both started from, each changed entry keeps both texts.
    EXPECT_NE(resolve.Out.find("\n2 entries were changed differently"), std::string::npos) << resolve.Out;

    withCopy.Scan(FDeadline);
    WaitUntilInSync();
    ASSERT_EQ(NotebookIn(*FA), NotebookIn(*FB)) << "one notebook on both sides";
    for (const TSyncthingPeer* peer : {FA.get(), FB.get()}) {
        SCOPED_TRACE(peer->Folder().toStdString());
        EXPECT_EQ(FindSyncConflictCopies(NotebookPath(*peer).toStdString()), std::vector<std::string>())
            << "no conflict copy left unmerged";
        EXPECT_EQ(QDir(peer->Folder()).entryList({"notes.sync-conflict-*.lockleaf.merged"}, QDir::Files).size(), 1)
            << "the merged copy, renamed, reached both sides";
        EXPECT_EQ(TextsOf(*peer, "Shopping"), (std::set<std::string>{"milk", "milk, eggs"}));
        EXPECT_EQ(TextsOf(*peer, "Work"), (std::set<std::string>{"plan", "plan, then review"}));
    }
    std::cout << "Syncthing scenario took " << clock.elapsed() << " ms\n";
}
} // namespace
