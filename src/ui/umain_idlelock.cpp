// Locking after a time without keyboard or mouse input in any of the program's windows.
#include "ui/umain.h"

#include "settings/usettings.h"

#include <QApplication>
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

} // namespace

void TMainForm::CreateIdleLock() {
    FIdleTimer = new QTimer(this);
    FIdleTimer->setSingleShot(true);
    connect(FIdleTimer, &QTimer::timeout, this, [this] {
        // Not locked (a question was open, or nothing to protect): try again after the next idle time.
        if (!LockDocument(true) && FIdleTimer->interval() > 0)
            FIdleTimer->start();
    });
    qApp->installEventFilter(new TInputWatch(FIdleTimer, this));
    ApplyIdleLockSetting();
}

void TMainForm::ApplyIdleLockSetting() {
    int minutes = DefaultIdleLockMinutes;
    try {
        minutes = GetIdleLockMinutes();
    } catch (const std::exception&) {
        // Settings that cannot be read leave the default in force.
    }
    SetIdleLockInterval(minutes * 60 * 1000);
}

void TMainForm::SetIdleLockInterval(int milliseconds) {
    FIdleTimer->stop();
    FIdleTimer->setInterval(milliseconds);
    if (milliseconds > 0)
        FIdleTimer->start();
}
