// Toolbar buttons show their action's hint (status tip) as tooltip and nothing when the action has none; the
// toolkit would otherwise fall back to the caption, which the button already shows or the menu repeats.
#pragma once

class QToolBar;

// For the buttons of the actions on the toolbar now; call it after the toolbar is filled.
void ShowOnlyHintsAsToolTips(QToolBar* toolBar);
