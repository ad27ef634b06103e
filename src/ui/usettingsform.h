// The modal settings dialog: the language of the user interface, taking effect at the next start, the
// minutes without input after which the main window locks itself and whether a start reopens the last document.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

class TSettingsForm : public QDialog {
    Q_OBJECT
public:
    explicit TSettingsForm(QWidget* owner);

private:
    // Controls; each has its field's name as object name, by which tests find it.
    QLabel* LabelLanguage;
    QComboBox* ComboLanguage;
    QLabel* LabelIdleLock;
    QSpinBox* SpinIdleLock; // minutes; 0: never
    QCheckBox* CheckReopenLast;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

    friend void ShowSettingsDialog(QWidget* owner);
};

void ShowSettingsDialog(QWidget* owner);
