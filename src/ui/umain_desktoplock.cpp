// Locking when the desktop session locks its screen or the machine is about to sleep, as the login manager
// and the screen saver announce on D-Bus. A desktop without these services is not an error.
#include "ui/umain.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QObject>

namespace {

// Receives the signals and hands them to the window as lock requests.
class TDesktopLockListener : public QObject {
    Q_OBJECT
public:
    explicit TDesktopLockListener(TMainForm* window) : QObject(window), FWindow(window) {}

public slots:
    void Lock() { (void)FWindow->LockDocument(true); }
    void PrepareForSleep(bool starting) {
        if (starting)
            Lock();
    }
    void ScreenSaverActiveChanged(bool active) {
        if (active)
            Lock();
    }

private:
    TMainForm* FWindow;
};

const QString Login1 = QStringLiteral("org.freedesktop.login1");

// The login manager's object path of this program's session, or empty.
QString SessionPath(QDBusConnection& system) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(Login1, QStringLiteral("/org/freedesktop/login1"),
                                       Login1 + QStringLiteral(".Manager"), QStringLiteral("GetSessionByPID"));
    call << static_cast<quint32>(QCoreApplication::applicationPid());
    // Briefly: the window waits for the answer while it opens.
    const QDBusReply<QDBusObjectPath> reply = system.call(call, QDBus::Block, 2000);
    return reply.isValid() ? reply.value().path() : QString();
}

} // namespace

void TMainForm::CreateDesktopLock() {
    auto* listener = new TDesktopLockListener(this);
    // Any bus may be missing: connect() then simply fails, and the window locks by hand and when idle.
    QDBusConnection session = QDBusConnection::sessionBus();
    if (session.isConnected()) {
        // Desktops send it from whichever program owns the screen saver's name at the time: it is taken from
        // any sender.
        session.connect(QString(), QStringLiteral("/org/freedesktop/ScreenSaver"),
                        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("ActiveChanged"), listener,
                        SLOT(ScreenSaverActiveChanged(bool)));
    }
    QDBusConnection system = QDBusConnection::systemBus();
    if (system.isConnected()) {
        system.connect(Login1, QStringLiteral("/org/freedesktop/login1"), Login1 + QStringLiteral(".Manager"),
                       QStringLiteral("PrepareForSleep"), listener, SLOT(PrepareForSleep(bool)));
        const QString session = SessionPath(system);
        if (!session.isEmpty())
            system.connect(Login1, session, Login1 + QStringLiteral(".Session"), QStringLiteral("Lock"), listener,
                           SLOT(Lock()));
    }
}

#include "umain_desktoplock.moc"
