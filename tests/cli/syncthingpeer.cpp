/*
 * Runs one Syncthing instance for a test as a child process and drives it over its REST API on
 * 127.0.0.1. The order is: construct, Generate for the device ID, Configure once the other peer's
 * ID is known, optionally Ignore, then Launch and AwaitStarted. After that come the REST calls,
 * then AskToStop or Stop; the destructor stops a running instance. Every REST call goes through
 * Request, which caps each wait at 15 seconds and throws on any status other than 200.
 */
#include "syncthingpeer.h"

#include "localhttp.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <stdexcept>

namespace {
constexpr int requestTimeoutMs = 15000;
constexpr int stopTimeoutMs = 5000;

// Nothing may reach the real user's home or configuration, nor upgrade or restart itself behind the test's back.
QProcessEnvironment PeerEnvironment(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("STNOUPGRADE", "1");
    env.insert("STNORESTART", "1");
    env.insert("STNODEFAULTFOLDER", "1");
    // Runs Syncthing itself instead of a monitor that starts it as a child in a process group of its own, which
    // a monitor killed outright would leave running.
    env.insert("STMONITORED", "yes");
    // Saves the second a start spends timing the hash functions to choose one.
    env.insert("STHASHING", "standard");
    // Removed so that values inherited from the calling environment cannot override the home, GUI
    // address or API key this peer sets itself.
    env.remove("STGUIADDRESS");
    env.remove("STGUIAPIKEY");
    env.remove("STHOMEDIR");
    env.remove("STCONFDIR");
    env.remove("STDATADIR");
    return env;
}

// Escapes &, <, > and double quotes, so a folder path stays valid inside an XML attribute.
QString Xml(const QString& text) {
    return text.toHtmlEscaped();
}

// Both device IDs are listed, so the folder is shared between the two peers. With the watcher off
// and an hourly rescan, changes reach the index only through Scan.
QString FolderXml(const QString& path, const QString& self, const QString& other) {
    // maxConflicts must be given: a folder element without it would keep no conflict copies at all.
    return QStringLiteral(R"(    <folder id="%1" label="%1" path="%2" type="sendreceive" rescanIntervalS="3600"
            fsWatcherEnabled="false" ignorePerms="false" autoNormalize="true">
        <device id="%3"></device>
        <device id="%4"></device>
        <maxConflicts>10</maxConflicts>
        <markerName>.stfolder</markerName>
    </folder>
)")
        .arg(SyncthingFolderId, Xml(path), self, other);
}

// With reconnectionIntervalS at 1, each peer redials the other every second, so a pair started
// together connects soon after both are up.
QString OptionsXml(quint16 listenPort) {
    return QStringLiteral(R"(    <options>
        <listenAddress>tcp://127.0.0.1:%1</listenAddress>
        <globalAnnounceEnabled>false</globalAnnounceEnabled>
        <localAnnounceEnabled>false</localAnnounceEnabled>
        <relaysEnabled>false</relaysEnabled>
        <natEnabled>false</natEnabled>
        <stunKeepaliveStartS>0</stunKeepaliveStartS>
        <urAccepted>-1</urAccepted>
        <crashReportingEnabled>false</crashReportingEnabled>
        <autoUpgradeIntervalH>0</autoUpgradeIntervalH>
        <startBrowser>false</startBrowser>
        <reconnectionIntervalS>1</reconnectionIntervalS>
    </options>
)")
        .arg(listenPort);
}
} // namespace

// Each peer gets its own API key of 32 hex digits. The .stfolder marker is created up front,
// because Syncthing will not run a folder whose marker is missing.
TSyncthingPeer::TSyncthingPeer(QString home, QString folder)
    : FHome(std::move(home)), FFolder(std::move(folder)),
      FApiKey(QUuid::createUuid().toString(QUuid::Id128).toLatin1()) {
    QDir().mkpath(FHome);
    QDir().mkpath(FFolder + "/.stfolder");
}

TSyncthingPeer::~TSyncthingPeer() {
    Stop();
}

QString TSyncthingPeer::Program() {
    return QStandardPaths::findExecutable("syncthing");
}

bool TSyncthingPeer::Generate(QString& whyNot) {
    QProcess generate;
    generate.setProcessEnvironment(PeerEnvironment(FHome));
    generate.setProcessChannelMode(QProcess::MergedChannels);
    generate.start(Program(), {"generate", "--home=" + FHome, "--no-default-folder", "--skip-port-probing"});
    if (!generate.waitForStarted(requestTimeoutMs)) {
        whyNot = "syncthing does not start: " + generate.errorString();
        return false;
    }
    // A generate that hangs is killed and throws, while one that cannot start only returns false
    // with the reason.
    if (!generate.waitForFinished(requestTimeoutMs)) {
        generate.kill();
        generate.waitForFinished();
        throw std::runtime_error("syncthing generate did not finish in time");
    }
    const QString output = QString::fromUtf8(generate.readAll());
    // The ID is taken from the printed "Device ID:" line and must be 63 capitals, digits and
    // dashes.
    const QRegularExpressionMatch id = QRegularExpression(R"(Device ID: ([A-Z0-9-]{63}))").match(output);
    if (generate.exitStatus() != QProcess::NormalExit || generate.exitCode() != 0 || !id.hasMatch()) {
        whyNot = "syncthing generate failed: " + output;
        return false;
    }
    FDeviceId = id.captured(1);
    return true;
}

void TSyncthingPeer::Configure(quint16 listenPort, quint16 guiPort, const TSyncthingPeer& other,
                               quint16 otherListenPort) {
    // AwaitStarted and every REST call use this port, so Configure must come before them.
    FGuiPort = guiPort;
    // The whole config.xml is rebuilt from scratch. The other device is dialled at a fixed
    // loopback address because discovery is switched off, and the GUI runs over plain HTTP with
    // this peer's key.
    const QString xml =
        "<configuration version=\"36\">\n" + FolderXml(FFolder, FDeviceId, other.DeviceId()) +
        QStringLiteral("    <device id=\"%1\" name=\"self\"><address>dynamic</address></device>\n").arg(FDeviceId) +
        QStringLiteral("    <device id=\"%1\" name=\"other\"><address>tcp://127.0.0.1:%2</address></device>\n")
            .arg(other.DeviceId())
            .arg(otherListenPort) +
        QStringLiteral("    <gui enabled=\"true\" tls=\"false\"><address>127.0.0.1:%1</address>"
                       "<apikey>%2</apikey></gui>\n")
            .arg(guiPort)
            .arg(QString::fromLatin1(FApiKey)) +
        OptionsXml(listenPort) + "</configuration>\n";
    QFile file(FHome + "/config.xml");
    // Truncate replaces the configuration that generate wrote.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(xml.toUtf8()) < 0)
        throw std::runtime_error("cannot write " + file.fileName().toStdString());
}

void TSyncthingPeer::Ignore(const QString& patterns) const {
    QFile file(FFolder + "/.stignore");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(patterns.toUtf8()) < 0)
        throw std::runtime_error("cannot write " + file.fileName().toStdString());
}

void TSyncthingPeer::Launch() {
    FProcess = std::make_unique<QProcess>();
    FProcess->setProcessEnvironment(PeerEnvironment(FHome));
    FProcess->setProcessChannelMode(QProcess::MergedChannels);
    // Together with MergedChannels, both output streams go to syncthing.log, which LogTail reads.
    FProcess->setStandardOutputFile(FHome + "/syncthing.log");
    // A group of its own, so that Stop ends everything it started and nothing reads the test's terminal; and
    // gone with the test even when ctest kills it before Stop could run.
    FProcess->setChildProcessModifier([] {
        setsid();
        prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
    FProcess->start(Program(), {"serve", "--home=" + FHome, "--no-browser", "--no-restart", "--no-upgrade"});
}

bool TSyncthingPeer::AwaitStarted(QDeadlineTimer deadline, QString& whyNot) {
    // This wait has its own 15 s limit, independent of deadline.
    if (!FProcess->waitForStarted(requestTimeoutMs)) {
        whyNot = "syncthing does not start: " + FProcess->errorString();
        return false;
    }
    while (!deadline.hasExpired()) {
        // waitForFinished(0) also notices an exit that state() has not yet reported.
        if (FProcess->state() == QProcess::NotRunning || FProcess->waitForFinished(0)) {
            whyNot =
                QStringLiteral("syncthing exited at once (exit code %1):\n%2").arg(FProcess->exitCode()).arg(LogTail());
            return false;
        }
        // Each ping gets at most 1 s, so a port that is not listening yet costs little before the
        // next try 50 ms later.
        if (LocalHttpRequest(FGuiPort, "GET", "/rest/system/ping", FApiKey, QDeadlineTimer(1000)).Status == 200)
            return true;
        QThread::msleep(50);
    }
    // Running out of time throws rather than returning false, unlike an early exit.
    throw std::runtime_error("syncthing did not answer on its REST port in time:\n" + LogTail().toStdString());
}

void TSyncthingPeer::AskToStop() const {
    // A negative pid sends the signal to the whole process group, which setsid made with the child
    // as leader. This call does not wait.
    if (FProcess && FProcess->state() != QProcess::NotRunning)
        ::kill(-static_cast<pid_t>(FProcess->processId()), SIGTERM);
}

void TSyncthingPeer::Stop() {
    if (!FProcess || FProcess->state() == QProcess::NotRunning)
        return;
    // The group ID equals the child's pid because the child called setsid.
    const auto group = static_cast<pid_t>(FProcess->processId());
    ::kill(-group, SIGTERM);
    // Waits up to 5 s for a clean exit, then kills the group and waits up to 5 s more.
    if (!FProcess->waitForFinished(stopTimeoutMs)) {
        ::kill(-group, SIGKILL);
        FProcess->waitForFinished(stopTimeoutMs);
    }
}

QString TSyncthingPeer::LogTail() const {
    QFile log(FHome + "/syncthing.log");
    if (!log.open(QIODevice::ReadOnly))
        return "(no log)";
    const QByteArray text = log.readAll();
    // Only the last 3000 bytes go into failure messages.
    return QString::fromUtf8(text.right(3000));
}

QByteArray TSyncthingPeer::Request(const QByteArray& method, const QString& target, QDeadlineTimer deadline) const {
    // Example: with 40 s left the request gets 15 s, and with the deadline already passed it still
    // gets 1 ms.
    const QDeadlineTimer capped(qMin<qint64>(qMax<qint64>(deadline.remainingTime(), 1), requestTimeoutMs));
    const THttpReply reply = LocalHttpRequest(FGuiPort, method, target.toUtf8(), FApiKey, capped);
    // Status 0, meaning no reply at all, throws as well.
    if (reply.Status != 200)
        throw std::runtime_error(QStringLiteral("syncthing answered %1 to %2 %3: %4")
                                     .arg(reply.Status)
                                     .arg(QString::fromLatin1(method), target, QString::fromUtf8(reply.Body))
                                     .toStdString());
    return reply.Body;
}

QJsonObject TSyncthingPeer::Get(const QString& target, QDeadlineTimer deadline) const {
    // A body that is not a JSON object gives an empty object.
    return QJsonDocument::fromJson(Request("GET", target, deadline)).object();
}

void TSyncthingPeer::Post(const QString& target, QDeadlineTimer deadline) const {
    (void)Request("POST", target, deadline);
}

void TSyncthingPeer::Scan(QDeadlineTimer deadline) const {
    Post(QStringLiteral("/rest/db/scan?folder=%1").arg(SyncthingFolderId), deadline);
}

bool TSyncthingPeer::ConnectedTo(const TSyncthingPeer& other, QDeadlineTimer deadline) const {
    const QJsonObject connections = Get("/rest/system/connections", deadline).value("connections").toObject();
    // An unknown device or a missing field reads as not connected.
    return connections.value(other.DeviceId()).toObject().value("connected").toBool();
}

bool TSyncthingPeer::InSyncWith(const TSyncthingPeer& other, QDeadlineTimer deadline) const {
    const QJsonObject status = Get(QStringLiteral("/rest/db/status?folder=%1").arg(SyncthingFolderId), deadline);
    // toInt(-1) makes a missing needTotalItems count as not in sync.
    if (status.value("state").toString() != "idle" || status.value("needTotalItems").toInt(-1) != 0)
        return false;
    const QJsonObject completion = Get(
        QStringLiteral("/rest/db/completion?folder=%1&device=%2").arg(SyncthingFolderId, other.DeviceId()), deadline);
    // Requires 100 percent completion on other's side, with no needed items and no needed deletes;
    // missing fields again read as -1.
    return completion.value("completion").toDouble() >= 100.0 && completion.value("needItems").toInt(-1) == 0 &&
           completion.value("needDeletes").toInt(-1) == 0;
}
