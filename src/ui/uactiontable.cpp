/*
 * Creates each action with its name as its first caption, its shortcuts and its icon; later the
 * caption and hints are replaced from the catalogue with the product name filled in.
 */
#include "ui/uactiontable.h"

#include "lockleaf_version.h"
#include "ui/uimages.h"
#include "ui/utr.h"

#include <QIcon>

QAction* MakeTableAction(QObject* owner, const char* name, const QList<QKeySequence>& shortcuts, int image,
                         bool checkable, const char* themeIcon) {
    auto* action = new QAction(QString::fromLatin1(name), owner);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcuts(shortcuts);
    // An image from the program's list wins over a theme icon.
    if (image != NoActionImage)
        action->setIcon(ToolImage(image));
    else if (themeIcon != nullptr)
        action->setIcon(QIcon::fromTheme(QString::fromLatin1(themeIcon)));
    action->setCheckable(checkable);
    return action;
}

void ApplyActionTexts(QAction* action, const char* caption, const char* hint) {
    // {0} in the caption's text becomes the product name.
    action->setText(Tr(caption, {LOCKLEAF_PRODUCT_NAME}));
    // The hint is kept as status tip and shown as tooltip; without one, the toolbar shows no tooltip
    // (ShowOnlyHintsAsToolTips).
    const QString hintText = hint != nullptr ? Tr(hint, {LOCKLEAF_PRODUCT_NAME}) : QString();
    action->setStatusTip(hintText);
    action->setToolTip(hintText);
}
