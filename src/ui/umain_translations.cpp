// The catalogue texts of menus and actions, applied once at construction.
#include "ui/umain.h"

#include "ui/uactiontable.h"
#include "ui/utr.h"

#include <QAction>
#include <QMenu>

void TMainForm::ApplyTranslations() {
    MenuFile->setTitle(Tr("menu.file"));
    MenuEdit->setTitle(Tr("menu.edit"));
    MenuNode->setTitle(Tr("menu.node"));
    MenuTools->setTitle(Tr("menu.tools"));
    MenuHelp->setTitle(Tr("menu.help"));
    MenuFileRecent->setTitle(Tr("menu.file.recent"));
    ApplyTableTexts(this, ActionTable());
    ApplyViewTranslations();
    ApplyLockTranslations();
}
