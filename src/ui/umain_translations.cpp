// The catalogue texts of menus and actions, applied once at construction.
#include "ui/umain.h"

#include "lockleaf_version.h"
#include "settings/umessages.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

namespace {

QString Text(const char* key) {
    return QString::fromStdString(Translate(key));
}

QString ProductText(const char* key) {
    return QString::fromStdString(TranslateFmt(key, {LOCKLEAF_PRODUCT_NAME}));
}

// The hint is kept as status tip and shown as tooltip; an empty hint means no
// tooltip on the toolbar.
void SetHint(QAction* action, const QString& hint) {
    action->setStatusTip(hint);
    action->setToolTip(hint);
}

void Apply(QAction* action, const QString& caption, const QString& hint, const char* shortcut) {
    action->setText(caption);
    SetHint(action, hint);
    if (shortcut != nullptr)
        action->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
}

} // namespace

void TMainForm::ApplyTranslations() {
    MenuFile->setTitle(Text("menu.file"));
    MenuEdit->setTitle(Text("menu.edit"));
    MenuNode->setTitle(Text("menu.node"));
    MenuTools->setTitle(Text("menu.tools"));
    MenuHelp->setTitle(Text("menu.help"));
    Apply(ActionNew, Text("menu.file.new"), Text("tooltip.new"), "Ctrl+N");
    Apply(ActionOpen, Text("menu.file.open"), Text("tooltip.open"), "Ctrl+O");
    Apply(ActionSave, Text("menu.file.save"), Text("tooltip.save"), "Ctrl+S");
    Apply(ActionSaveAs, Text("menu.file.saveas"), {}, "Ctrl+Shift+S");
    MenuFileRecent->setTitle(Text("menu.file.recent"));
    Apply(ActionExit, Text("menu.file.exit"), {}, nullptr);
    Apply(ActionAbout, ProductText("menu.help.about"), ProductText("tooltip.about"), nullptr);
    Apply(ActionCheckUpdates, Text("menu.help.checkupdates"), {}, nullptr);
    Apply(ActionAddSibling, Text("popup.newmainnode"), Text("tooltip.newmainnode"), nullptr);
    Apply(ActionNewSibling, Text("popup.newsibling"), Text("tooltip.newsibling"), nullptr);
    Apply(ActionAddChild, Text("popup.newchild"), Text("tooltip.newchild"), nullptr);
    Apply(ActionRename, Text("popup.editnode"), Text("tooltip.editnode"), nullptr);
    Apply(ActionDelete, Text("popup.deletenode"), Text("tooltip.deletenode"), nullptr);
    Apply(ActionMoveUp, Text("menu.edit.moveup"), Text("tooltip.moveup"), "Ctrl+Up");
    Apply(ActionMoveDown, Text("menu.edit.movedown"), Text("tooltip.movedown"), "Ctrl+Down");
    Apply(ActionCut, Text("menu.edit.cut"), Text("tooltip.cut"), "Ctrl+X");
    Apply(ActionCopy, Text("menu.edit.copy"), Text("tooltip.copy"), "Ctrl+C");
    Apply(ActionPaste, Text("menu.edit.paste"), Text("tooltip.paste"), "Ctrl+V");
    Apply(ActionPasswordGen, Text("menu.encryption.passwordgen"), {}, nullptr);
    Apply(ActionSearch, Text("menu.tools.search"), {}, nullptr);
    Apply(ActionSettings, Text("menu.edit.settings"), {}, nullptr);
    Apply(ActionSetPassword, Text("menu.encryption.setpassword"), Text("menu.encryption.setpassword"), nullptr);
    Apply(ActionTextEncryption, Text("menu.encryption.textencryption"), Text("menu.encryption.textencryption"),
          nullptr);
    ApplyViewTranslations();
    ApplyLockTranslations();
}
