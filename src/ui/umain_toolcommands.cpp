// The commands that open the tool windows and the about box.
#include "ui/umain.h"

#include "ui/uencryptiondialog.h"
#include "ui/ulockcontroller.h"
#include "ui/upasswordgenform.h"
#include "ui/usettingsform.h"
#include "ui/uupdatecheck.h"

#include <QDialog>

// Once ShowSettingsDialog returns, the lock controller applies the idle setting again, so it works
// from whatever value is stored then.
void TMainForm::ActionSettingsExecute() {
    ShowSettingsDialog(this);
    FLockController->ApplyIdleSetting();
}

void TMainForm::ActionTextEncryptionExecute() {
    ShowTextEncryptionWindow();
}

void TMainForm::ActionPasswordGenExecute() {
    ShowPasswordGenerator(this);
}

void TMainForm::ActionAboutExecute() {
    // With no about box, the command does nothing.
    if (FAboutBox != nullptr)
        FAboutBox->exec();
}

void TMainForm::ActionCheckUpdatesExecute() {
    RunUpdateCheck(this);
}
