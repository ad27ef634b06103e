#include "ui/upasswordgenform.h"

#include "ui/udialoglayout.h"
#include "ui/udialogseam.h"
#include "ui/upassworddialog.h"
#include "ui/usecretclipboard.h"
#include "ui/utr.h"
#include "ui/uunexpectederror.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>

namespace {

template <class T> T* Place(T* control, const char* name, int x, int y, int width, int height) {
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(x, y, width, height);
    return control;
}

} // namespace

TPasswordGenForm::TPasswordGenForm(QWidget* owner, TRandomByteSource source)
    : QDialog(owner), LabelLength(Place(new QLabel(this), "LabelLength", 12, 16, 180, 18)),
      SpinLength(Place(new QSpinBox(this), "SpinLength", 200, 12, 80, 24)),
      CheckCapitals(Place(new QCheckBox(this), "CheckCapitals", 12, 48, 380, 20)),
      CheckNumbers(Place(new QCheckBox(this), "CheckNumbers", 12, 72, 380, 20)),
      CheckSpecial(Place(new QCheckBox(this), "CheckSpecial", 12, 96, 380, 20)),
      CheckLookAlikes(Place(new QCheckBox(this), "CheckLookAlikes", 12, 120, 380, 20)),
      EditResult(Place(new QLineEdit(this), "EditResult", 12, 156, 250, 24)),
      LabelStrength(Place(new QLabel(this), "LabelStrength", 270, 156, 140, 24)),
      ButtonGenerate(Place(new QPushButton(this), "ButtonGenerate", 12, 192, 160, 25)),
      ButtonCopy(Place(new QPushButton(this), "ButtonCopy", 180, 192, 100, 25)),
      ButtonClose(Place(new QPushButton(QStringLiteral("OK"), this), "ButtonClose", 320, 192, 75, 25)),
      FGenerator(source ? std::make_unique<TPasswordGenerator>(std::move(source))
                        : std::make_unique<TPasswordGenerator>()) {
    setFixedSize(420, 284);
    SpinLength->setRange(4, 128);
    SpinLength->setValue(16);
    CheckCapitals->setChecked(true);
    CheckNumbers->setChecked(true);
    CheckSpecial->setChecked(false);
    CheckLookAlikes->setChecked(false);
    EditResult->setReadOnly(true);
    // A fixed-pitch font keeps look-alikes such as l, 1 and I apart when the password is read off the screen.
    EditResult->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    ButtonClose->setDefault(true);
    setTabOrder(SpinLength, CheckCapitals);
    setTabOrder(CheckCapitals, CheckNumbers);
    setTabOrder(CheckNumbers, CheckSpecial);
    setTabOrder(CheckSpecial, CheckLookAlikes);
    setTabOrder(CheckLookAlikes, EditResult);
    setTabOrder(EditResult, ButtonGenerate);
    setTabOrder(ButtonGenerate, ButtonCopy);
    setTabOrder(ButtonCopy, ButtonClose);
    LabelLength->setBuddy(SpinLength);

    setWindowTitle(Tr("passwordgen.title"));
    LabelLength->setText(Tr("passwordgen.length"));
    CheckCapitals->setText(Tr("passwordgen.capitals"));
    CheckNumbers->setText(Tr("passwordgen.numbers"));
    CheckSpecial->setText(Tr("passwordgen.specialchars"));
    CheckLookAlikes->setText(Tr("passwordgen.lookalikes"));
    ButtonGenerate->setText(Tr("passwordgen.generate"));
    ButtonCopy->setText(Tr("passwordgen.copy"));

    connect(ButtonGenerate, &QPushButton::clicked, this, &TPasswordGenForm::ButtonGenerateClick);
    connect(ButtonCopy, &QPushButton::clicked, this, &TPasswordGenForm::ButtonCopyClick);
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::accept);
    SpinLength->setFocus();
}

TPasswordGenForm::~TPasswordGenForm() = default;

// A fresh password each time the dialog is opened; the window system showing it again after it was minimised
// must not replace the password the user is reading.
void TPasswordGenForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        ButtonGenerateClick();
}

void TPasswordGenForm::ApplyChoices() {
    FGenerator->UseSpecialChars = CheckSpecial->isChecked();
    FGenerator->UseNumbers = CheckNumbers->isChecked();
    FGenerator->UseCapitals = CheckCapitals->isChecked();
    FGenerator->AvoidLookAlikes = CheckLookAlikes->isChecked();
}

// The strength is that of the password in the field, drawn with the choices of that moment: changing the choices
// changes it only once a new password is drawn with them.
void TPasswordGenForm::ButtonGenerateClick() {
    ApplyChoices();
    // An exception must not leave a Qt slot; the field keeps its previous password.
    try {
        EditResult->setText(QString::fromStdString(FGenerator->Generate(SpinLength->value())));
        LabelStrength->setText(StrengthText(FGenerator->StrengthBits(SpinLength->value())));
    } catch (const std::exception& error) {
        ShowUnexpectedError(this, error);
    }
}

void TPasswordGenForm::ButtonCopyClick() {
    CopySecretToClipboard(EditResult->text());
    Dialogs().ShowMessage(this, {TMsgKind::Information, QString(), Tr("passwordgen.success.copied"), TMsgButtons::Ok});
}

void ShowPasswordGenerator(QWidget* owner) {
    TPasswordGenForm form(owner);
    CentreOnScreen(&form, owner);
    form.exec();
}
