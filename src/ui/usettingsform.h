// The modal settings dialog: the language of the user interface, taking effect at the next start.
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

class TSettingsForm : public QDialog {
    Q_OBJECT
public:
    explicit TSettingsForm(QWidget* owner);

    QLabel* LabelLanguage;
    QComboBox* ComboLanguage;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;
};

void ShowSettingsDialog(QWidget* owner);
