// Small layout helpers shared by the fixed-size dialogs.
#pragma once

class QDialog;
class QLineEdit;
class QPushButton;
class QWidget;

// Masks every typed character with "*".
void MakePasswordField(QLineEdit* edit);
// Places a fixed-size dialog in the middle of the screen its owner is on.
void CentreOnScreen(QDialog* dialog, QWidget* owner);
// Keeps the OK and Cancel buttons of a dialog on their row, ending at right, each at least as wide as designed
// and wide enough for its translated caption.
void FitButtonPair(QPushButton* ok, QPushButton* cancel, int right);
