/*
 * Lets the user change the language, the idle-lock minutes and the reopen-last choice, reading
 * them from the stored settings and writing them back. The window only lays out its controls.
 * ShowSettingsDialog fills them, runs the window and writes the values back only on OK.
 */
#include "ui/usettingsform.h"

#include "settings/usettings.h"
#include "ui/udialoglayout.h"
#include "ui/udialogseam.h"
#include "ui/utr.h"
#include "ui/uunexpectederror.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <exception>

namespace {

// Index in the language combo, whose items are system, English and German in that order; any other
// stored value shows as the system choice.
int IndexOfSetting(const std::string& setting) {
    if (setting == "en")
        return 1;
    if (setting == "de")
        return 2;
    return 0;
}

// The inverse mapping; an index of -1, from an empty combo, also gives "system".
std::string SettingOfIndex(int index) {
    switch (index) {
    case 1:
        return "en";
    case 2:
        return "de";
    default:
        return "system";
    }
}

} // namespace

TSettingsForm::TSettingsForm(QWidget* owner)
    : QDialog(owner), LabelLanguage(new QLabel(QStringLiteral("Language"), this)), ComboLanguage(new QComboBox(this)),
      LabelIdleLock(new QLabel(this)), SpinIdleLock(new QSpinBox(this)), CheckReopenLast(new QCheckBox(this)),
      ButtonOK(new QPushButton(QStringLiteral("OK"), this)),
      ButtonCancel(new QPushButton(QStringLiteral("Cancel"), this)) {
    // The size is fixed and every control sits at an absolute position, so a new control needs
    // room found by hand.
    setFixedSize(360, 196);
    LabelLanguage->setObjectName(QStringLiteral("LabelLanguage"));
    LabelLanguage->setGeometry(12, 16, 124, 18);
    LabelLanguage->setBuddy(ComboLanguage);
    ComboLanguage->setObjectName(QStringLiteral("ComboLanguage"));
    ComboLanguage->setGeometry(140, 12, 190, 26);
    ComboLanguage->setEditable(false);
    LabelIdleLock->setObjectName(QStringLiteral("LabelIdleLock"));
    LabelIdleLock->setGeometry(12, 52, 336, 18);
    LabelIdleLock->setBuddy(SpinIdleLock);
    SpinIdleLock->setObjectName(QStringLiteral("SpinIdleLock"));
    SpinIdleLock->setGeometry(140, 74, 90, 26);
    // The upper bound comes from the settings' own maximum.
    SpinIdleLock->setRange(0, MaxIdleLockMinutes);
    CheckReopenLast->setObjectName(QStringLiteral("CheckReopenLast"));
    CheckReopenLast->setGeometry(12, 110, 336, 24);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setGeometry(140, 150, 90, 25);
    ButtonOK->setDefault(true);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonCancel->setGeometry(240, 150, 90, 25);
    setTabOrder(ComboLanguage, SpinIdleLock);
    setTabOrder(SpinIdleLock, CheckReopenLast);
    setTabOrder(CheckReopenLast, ButtonOK);
    setTabOrder(ButtonOK, ButtonCancel);
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    // These replace the plain English texts given in the initializer list with translated ones.
    setWindowTitle(Tr("settings.title"));
    LabelLanguage->setText(Tr("settings.language"));
    LabelIdleLock->setText(Tr("settings.idlelock"));
    CheckReopenLast->setText(Tr("settings.reopenlast"));
    ComboLanguage->clear();
    ComboLanguage->addItems(
        {Tr("settings.language.system"), Tr("settings.language.english"), Tr("settings.language.german")});
    ComboLanguage->setFocus();
}

void ShowSettingsDialog(QWidget* owner) {
    TSettingsForm form(owner);
    // A settings file that cannot be written must not end the program: the error is reported and the choice
    // stays in memory only.
    try {
        // Kept so that a change of language can be detected afterwards.
        const std::string before = GetLanguage();
        form.ComboLanguage->setCurrentIndex(IndexOfSetting(before));
        form.SpinIdleLock->setValue(GetIdleLockMinutes());
        form.CheckReopenLast->setChecked(GetReopenLast());
        CentreOnScreen(&form, owner);
        if (form.exec() != QDialog::Accepted)
            return;
        // The setters run one after another: if one throws, the ones after it do not run and the
        // error is shown.
        SetLanguage(SettingOfIndex(form.ComboLanguage->currentIndex()));
        SetIdleLockMinutes(form.SpinIdleLock->value());
        SetReopenLast(form.CheckReopenLast->isChecked());
        // Compared with the value read back, so picking the same language again, such as system to
        // system, shows no message.
        if (GetLanguage() != before)
            Dialogs().ShowMessage(&form,
                                  {TMsgKind::Information, QString(), Tr("settings.restart.message"), TMsgButtons::Ok});
    } catch (const std::exception& error) {
        ShowUnexpectedError(owner, error);
    }
}
