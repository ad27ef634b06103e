// The catalogue texts of menus and actions, applied once at construction.
#include "ui/umain.h"

#include "settings/umessages.h"
#include "ui/uactiontable.h"

#include <QAction>
#include <QMenu>

namespace {

QString Text(const char* key) {
    return QString::fromStdString(Translate(key));
}

} // namespace

void TMainForm::ApplyTranslations() {
    MenuFile->setTitle(Text("menu.file"));
    MenuEdit->setTitle(Text("menu.edit"));
    MenuNode->setTitle(Text("menu.node"));
    MenuTools->setTitle(Text("menu.tools"));
    MenuHelp->setTitle(Text("menu.help"));
    MenuFileRecent->setTitle(Text("menu.file.recent"));
    ApplyTableTexts(this, ActionTable());
    ApplyViewTranslations();
    ApplyLockTranslations();
}
