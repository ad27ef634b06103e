// When the main window locks by itself: after a time without keyboard or mouse input in any of the program's
// windows, when the desktop session locks its screen and before the machine sleeps (as the login manager and the
// screen saver announce on D-Bus; a desktop without these services is not an error).
#pragma once

#include <QObject>

#include <functional>

class QTimer;

class TLockController : public QObject {
    Q_OBJECT
public:
    // lock(automatic) locks the window and says whether it did; an idle lock that did not happen is tried again
    // after the next idle time.
    TLockController(std::function<bool(bool automatic)> lock, QObject* parent);

    // Locks after the given time without input; 0: never.
    void SetIdleInterval(int milliseconds);
    // The interval of the setting lock.idle.minutes.
    void ApplyIdleSetting();

public slots:
    // The desktop's signals.
    void DesktopLocked();
    void PrepareForSleep(bool starting);
    void ScreenSaverActiveChanged(bool active);

private:
    void ListenToDesktop();

    std::function<bool(bool)> FLock;
    QTimer* FIdleTimer;
};
