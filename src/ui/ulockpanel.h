// What a locked main window shows instead of the document: its file name, a password field, Unlock and Close.
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

class TLockPanel : public QWidget {
    Q_OBJECT
public:
    explicit TLockPanel(QWidget* parent);

    QLabel* LabelTitle;
    QLabel* LabelFile;
    QLabel* LabelPassword;
    QLineEdit* EditPassword;
    QLabel* LabelError; // says why the last try failed; empty before
    QPushButton* ButtonUnlock;
    QPushButton* ButtonClose;

    void SetFileName(const QString& name);
    void ShowError(const QString& text);
    // Empties the password field, wiping what the field held.
    void ClearPassword();
    void ApplyTranslations();

signals:
    void UnlockRequested();
    void CloseRequested();
};
