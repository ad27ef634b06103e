// One Syncthing instance of a test: its own home folder, keys and configuration, listening on 127.0.0.1 only,
// with every way of reaching the internet (discovery, relays, NAT traversal, usage and crash reports, upgrades)
// switched off, and driven through its REST API.
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <memory>

inline constexpr const char* SyncthingFolderId = "notes";

class TSyncthingPeer {
public:
    // home and folder are created when missing; folder is the synced folder.
    TSyncthingPeer(QString home, QString folder);
    ~TSyncthingPeer();
    TSyncthingPeer(const TSyncthingPeer&) = delete;
    TSyncthingPeer& operator=(const TSyncthingPeer&) = delete;

    // The program on PATH, or empty.
    [[nodiscard]] static QString Program();

    // Makes the keys ("syncthing generate"). False, with the reason in whyNot, when the program does not run.
    [[nodiscard]] bool Generate(QString& whyNot);
    // Writes config.xml: this peer listens on listenPort and answers the REST API on guiPort; the folder is shared
    // with other, dialled at otherListenPort. Scans happen only when asked for (Scan), so every step is known.
    void Configure(quint16 listenPort, quint16 guiPort, const TSyncthingPeer& other, quint16 otherListenPort);
    // Writes the folder's .stignore.
    void Ignore(const QString& patterns) const;
    // Starts the instance in a process group of its own; AwaitStarted then waits until its REST API answers,
    // false with the reason in whyNot when it exits before that. Two peers start at once.
    void Launch();
    [[nodiscard]] bool AwaitStarted(QDeadlineTimer deadline, QString& whyNot);
    // Ends the whole process group: asked first, killed when it does not go in time. AskToStop only asks, so
    // that two peers shut down at once.
    void AskToStop() const;
    void Stop();

    [[nodiscard]] const QString& DeviceId() const { return FDeviceId; }
    [[nodiscard]] const QString& Folder() const { return FFolder; }
    // The end of what the instance logged, for a failure message.
    [[nodiscard]] QString LogTail() const;

    // REST calls; a reply other than 200 raises std::runtime_error.
    [[nodiscard]] QJsonObject Get(const QString& target, QDeadlineTimer deadline) const;
    void Post(const QString& target, QDeadlineTimer deadline) const;

    // Rescans the folder now; returns when the scan is done.
    void Scan(QDeadlineTimer deadline) const;
    [[nodiscard]] bool ConnectedTo(const TSyncthingPeer& other, QDeadlineTimer deadline) const;
    // Idle, nothing left to pull, and other has everything of the folder that this peer knows of.
    [[nodiscard]] bool InSyncWith(const TSyncthingPeer& other, QDeadlineTimer deadline) const;

private:
    [[nodiscard]] QByteArray Request(const QByteArray& method, const QString& target, QDeadlineTimer deadline) const;

    QString FHome;
    QString FFolder;
    QString FDeviceId;
    QByteArray FApiKey;
    quint16 FGuiPort = 0;
    std::unique_ptr<QProcess> FProcess;
};
