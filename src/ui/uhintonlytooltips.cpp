/*
 * Puts one event filter, owned by the toolbar, on the buttons of the toolbar's current actions. It
 * swallows ToolTip events for buttons whose default action has an empty status tip, and every
 * other event passes on.
 */
#include "ui/uhintonlytooltips.h"

#include <QAction>
#include <QEvent>
#include <QToolBar>
#include <QToolButton>

namespace {

class THintOnlyToolTips : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ToolTip) {
            // Widgets that are not tool buttons, or that have no default action, keep their
            // tooltips.
            const auto* button = qobject_cast<QToolButton*>(watched);
            if (button != nullptr && button->defaultAction() != nullptr &&
                button->defaultAction()->statusTip().isEmpty())
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void ShowOnlyHintsAsToolTips(QToolBar* toolBar) {
    // Parented to the toolbar, so it lives as long as the toolbar does.
    auto* filter = new THintOnlyToolTips(toolBar);
    for (QAction* action : toolBar->actions())
        if (QWidget* button = toolBar->widgetForAction(action))
            button->installEventFilter(filter);
}
