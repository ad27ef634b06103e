/*
 * Helps fixed-size dialogs mask password echo, centre themselves on their owner's screen and widen
 * the OK and Cancel pair to fit its captions.
 */
#include "ui/udialoglayout.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

void MakePasswordField(QLineEdit* edit) {
    edit->setEchoMode(QLineEdit::Password);
    // 42 is the character code of "*", used by the style sheet as the mask character.
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
}

void CentreOnScreen(QDialog* dialog, QWidget* owner) {
    QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    QRect frame = dialog->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    dialog->move(frame.topLeft());
}

namespace {

int FittingWidth(const QPushButton* button) {
    // The "&" marking a mnemonic is not drawn, so it is removed before measuring; 16 px is added
    // as padding, and the designed width is the minimum.
    const int text = button->fontMetrics().horizontalAdvance(QString(button->text()).remove(QLatin1Char('&')));
    return qMax(button->width(), text + 16);
}

} // namespace

void FitButtonPair(QPushButton* ok, QPushButton* cancel, int right) {
    const int cancelWidth = FittingWidth(cancel);
    const int okWidth = FittingWidth(ok);
    // The gap is measured before anything moves: OK at x 200 width 75 and Cancel at x 285 give 10;
    // with right 400 and Cancel 90 wide, Cancel goes to 310 and OK to 225.
    const int gap = cancel->x() - (ok->x() + ok->width());
    cancel->setGeometry(right - cancelWidth, cancel->y(), cancelWidth, cancel->height());
    ok->setGeometry(cancel->x() - gap - okWidth, ok->y(), okWidth, ok->height());
}
