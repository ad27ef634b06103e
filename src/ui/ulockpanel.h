// What a locked main window shows instead of the document: its file name, a password field, Unlock and Close.
#pragma once

#include "crypto/usecrets.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

class TLockPanel : public QWidget {
    Q_OBJECT
public:
    explicit TLockPanel(QWidget* parent);

    void SetFileName(const QString& name);
    void ShowError(const QString& text);
    // Empties the password field, wiping what the field held.
    void ClearPassword();
    // The password typed, the field emptied and wiped.
    [[nodiscard]] TSecretString TakePassword();
    void FocusPassword();
    void ApplyTranslations();

private:
    // Every control has its field's name as object name, by which tests find it.
    QLabel* LabelFile;
    QLineEdit* EditPassword;
    QLabel* LabelError; // says why the last try failed; empty before
    QPushButton* ButtonUnlock;
    QPushButton* ButtonClose;
    QLabel* LabelTitle;
    QLabel* LabelPassword;

signals:
    void UnlockRequested();
    void CloseRequested();
};
