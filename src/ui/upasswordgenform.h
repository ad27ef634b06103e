// The modal password generator dialog: length and character classes in, a fresh password out.
#pragma once

#include "tools/upasswordgenerator.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TPasswordGenForm : public QDialog {
    Q_OBJECT
public:
    explicit TPasswordGenForm(QWidget* owner, TRandomByteSource source = {});
    ~TPasswordGenForm() override;

    void ButtonGenerateClick();
    void ButtonCopyClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Controls; each has its field's name as object name, by which tests find it.
    QLabel* LabelLength;
    QSpinBox* SpinLength;
    QCheckBox* CheckCapitals;
    QCheckBox* CheckNumbers;
    QCheckBox* CheckSpecial;
    QCheckBox* CheckLookAlikes;
    QLineEdit* EditResult;
    QLabel* LabelStrength;
    QPushButton* ButtonGenerate;
    QPushButton* ButtonCopy;
    QPushButton* ButtonClose;
    std::unique_ptr<TPasswordGenerator> FGenerator;

    void ApplyChoices();
};

void ShowPasswordGenerator(QWidget* owner);
