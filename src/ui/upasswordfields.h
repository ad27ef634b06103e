// Small helpers shared by the password dialogs.
#pragma once

class QDialog;
class QLineEdit;
class QWidget;

// Masks every typed character with "*".
void MakePasswordField(QLineEdit* edit);
// Places a fixed-size dialog in the middle of the screen its owner is on.
void CentreOnScreen(QDialog* dialog, QWidget* owner);
