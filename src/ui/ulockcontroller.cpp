#include "ui/ulockcontroller.h"

#include "settings/usettings.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QEvent>
#include <QTimer>

#include <exception>

namespace {

// Restarts the idle timer on the user's input anywhere in the application.
class TInputWatch : public QObject {
public:
    TInputWatch(QTimer* timer, QObject* parent) : QObject(parent), FTimer(timer) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
            if (FTimer->interval() > 0)
                FTimer->start();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QTimer* FTimer;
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

TLockController::TLockController(std::function<bool(bool automatic)> lock, QObject* parent)
    : QObject(parent), FLock(std::move(lock)), FIdleTimer(new QTimer(this)) {
    FIdleTimer->setSingleShot(true);
    connect(FIdleTimer, &QTimer::timeout, this, [this] {
        // Not locked (nothing to protect, say): try again after the next idle time.
        if (!FLock(true) && FIdleTimer->interval() > 0)
            FIdleTimer->start();
    });
    qApp->installEventFilter(new TInputWatch(FIdleTimer, this));
    ApplyIdleSetting();
    ListenToDesktop();
}

void TLockController::ApplyIdleSetting() {
    int minutes = DefaultIdleLockMinutes;
    try {
        minutes = GetIdleLockMinutes();
    } catch (const std::exception&) {
        // Settings that cannot be read leave the default in force.
    }
    SetIdleInterval(minutes * 60 * 1000);
}

void TLockController::SetIdleInterval(int milliseconds) {
    FIdleTimer->stop();
    FIdleTimer->setInterval(milliseconds);
    if (milliseconds > 0)
        FIdleTimer->start();
}

void TLockController::DesktopLocked() {
    (void)FLock(true);
}

void TLockController::PrepareForSleep(bool starting) {
    if (starting)
        DesktopLocked();
}

void TLockController::ScreenSaverActiveChanged(bool active) {
    if (active)
        DesktopLocked();
}

void TLockController::ListenToDesktop() {
    // Any bus may be missing: connect() then simply fails, and the window locks by hand and when idle.
    QDBusConnection session = QDBusConnection::sessionBus();
    if (session.isConnected()) {
        // Desktops send it from whichever program owns the screen saver's name at the time: it is taken from
        // any sender.
        session.connect(QString(), QStringLiteral("/org/freedesktop/ScreenSaver"),
                        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("ActiveChanged"), this,
                        SLOT(ScreenSaverActiveChanged(bool)));
    }
    QDBusConnection system = QDBusConnection::systemBus();
    if (system.isConnected()) {
        system.connect(Login1, QStringLiteral("/org/freedesktop/login1"), Login1 + QStringLiteral(".Manager"),
                       QStringLiteral("PrepareForSleep"), this, SLOT(PrepareForSleep(bool)));
        const QString sessionPath = SessionPath(system);
        if (!sessionPath.isEmpty())
            system.connect(Login1, sessionPath, Login1 + QStringLiteral(".Session"), QStringLiteral("Lock"), this,
                           SLOT(DesktopLocked()));
    }
}
