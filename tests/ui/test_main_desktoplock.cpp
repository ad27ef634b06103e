// The desktop's lock signals on a private message bus started by the test: the screen saver turning on and
// the login manager announcing sleep lock the window; their opposite does not.
#include "mainwindowfixture.h"

#include "tools/umodeltexts.h"
#include "ui/ulockpanel.h"
#include "windowparts.h"

#include <QLineEdit>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

const std::string Password = "correct horse";

// One bus for the whole run: the toolkit connects to the session and system buses once per process.
class TPrivateBus {
public:
    TPrivateBus() {
        FDaemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address"});
        if (!FDaemon.waitForStarted(5000) || !FDaemon.waitForReadyRead(5000))
            return;
        Address = QString::fromUtf8(FDaemon.readLine()).trimmed();
    }
    ~TPrivateBus() {
        FDaemon.kill();
        FDaemon.waitForFinished(5000);
    }
    QString Address;

private:
    QProcess FDaemon;
};

} // namespace

class DesktopLockTest : public MainWindowTest {
protected:
    static void SetUpTestSuite() {
        MainWindowTest::SetUpTestSuite();
        Bus = new TPrivateBus;
        if (Bus->Address.isEmpty())
            return;
        // The window listens to both buses; here both are the test's own.
        setenv("DBUS_SESSION_BUS_ADDRESS", Bus->Address.toLocal8Bit().constData(), 1);
        setenv("DBUS_SYSTEM_BUS_ADDRESS", Bus->Address.toLocal8Bit().constData(), 1);
    }
    static void TearDownTestSuite() {
        delete Bus;
        Bus = nullptr;
    }

    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_FALSE(Bus->Address.isEmpty()) << "dbus-daemon did not start";
        TDataModel model{CatalogueModelTexts()};
        model.SetPassword(Password);
        const QString path = PathOf(QStringLiteral("bus.lockleaf"));
        model.SaveToFile(path.toStdString());
        Script.PasswordAnswers.push_back({true, Password});
        Open({path});
    }

    // Sends a signal from a connection of its own, holding the service name the real sender holds.
    static void Send(const QString& service, const QString& path, const QString& interface, const QString& name,
                     bool value) {
        QDBusConnection sender = QDBusConnection::connectToBus(Bus->Address, service);
        ASSERT_TRUE(sender.isConnected());
        if (!service.isEmpty())
            sender.registerService(service);
        QDBusMessage signal = QDBusMessage::createSignal(path, interface, name);
        signal << value;
        ASSERT_TRUE(sender.send(signal));
    }

    static TPrivateBus* Bus;
};

TPrivateBus* DesktopLockTest::Bus = nullptr;

TEST_F(DesktopLockTest, ScreenSaverAndSleepLockTheWindow) {
    const struct {
        const char* Service;
        const char* Path;
        const char* Interface;
        const char* Signal;
    } signals_[] = {
        {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged"},
        {"org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep"},
    };
    for (const auto& s : signals_) {
        SCOPED_TRACE(s.Signal);
        // The screen saver turning off, or the machine waking, is no reason to lock.
        Send(s.Service, s.Path, s.Interface, s.Signal, false);
        QTest::qWait(200);
        EXPECT_FALSE(Window->IsLocked());
        Send(s.Service, s.Path, s.Interface, s.Signal, true);
        EXPECT_TRUE(QTest::qWaitFor([this] { return Window->IsLocked(); }, 5000));
        Named<QLineEdit>(Named<TLockPanel>(Window, "LockPanel"), "EditPassword")
            ->setText(QString::fromStdString(Password));
        Window->UnlockFromPanel();
        ASSERT_FALSE(Window->IsLocked());
    }
}
