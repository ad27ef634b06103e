#include "ui/uactiontable.h"

#include "lockleaf_version.h"
#include "settings/umessages.h"
#include "ui/uimages.h"

#include <QIcon>

QAction* MakeTableAction(QObject* owner, const char* name, const QList<QKeySequence>& shortcuts, int image,
                         bool checkable, const char* themeIcon) {
    auto* action = new QAction(QString::fromLatin1(name), owner);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcuts(shortcuts);
    if (image != NoActionImage)
        action->setIcon(ToolImage(image));
    else if (themeIcon != nullptr)
        action->setIcon(QIcon::fromTheme(QString::fromLatin1(themeIcon)));
    action->setCheckable(checkable);
    return action;
}

void ApplyActionTexts(QAction* action, const char* caption, const char* hint) {
    action->setText(QString::fromStdString(TranslateFmt(caption, {LOCKLEAF_PRODUCT_NAME})));
    // The hint is kept as status tip and shown as tooltip; without one, the toolbar shows no tooltip (the
    // toolkit would fall back to the caption, see THintOnlyToolTips).
    const QString hintText =
        hint != nullptr ? QString::fromStdString(TranslateFmt(hint, {LOCKLEAF_PRODUCT_NAME})) : QString();
    action->setStatusTip(hintText);
    action->setToolTip(hintText);
}
