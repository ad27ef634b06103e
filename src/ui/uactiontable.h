// The actions of a window as a table: one row per action with its object name, catalogue texts, shortcuts,
// icon and handler. A window makes its actions from its table once and applies the texts from the same table
// after the catalogue is loaded, so that nothing about an action is spelled in two places.
#pragma once

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QObject>

#include <span>

inline constexpr int NoActionImage = -1;

// A shortcut in the portable text form, e.g. "Ctrl+Shift+S".
[[nodiscard]] inline QKeySequence Keys(const char* portableText) {
    return QKeySequence(QString::fromLatin1(portableText));
}

template <class TWindow> struct TActionRow {
    QAction* TWindow::*Field;        // where the window keeps the action
    const char* Name;                // object name, e.g. "ActionNew"
    const char* Caption;             // catalogue key; "{0}" in the text stands for the product name
    const char* Hint;                // catalogue key of status tip and tooltip; nullptr: none (no tooltip)
    QList<QKeySequence> Shortcuts;   // the first is the one menus show
    int Image;                       // index into the program's image list, or NoActionImage
    void (TWindow::*Handler)();      // run when the action is triggered
    bool Checkable = false;          // a toggle
    const char* ThemeIcon = nullptr; // the desktop theme's icon of that name, for actions without an image
};

// An action owned by owner, with everything of a row but its texts; its caption is its name until
// ApplyActionTexts runs.
[[nodiscard]] QAction* MakeTableAction(QObject* owner, const char* name, const QList<QKeySequence>& shortcuts,
                                       int image, bool checkable, const char* themeIcon);
// Sets caption and hint from the catalogue.
void ApplyActionTexts(QAction* action, const char* caption, const char* hint);

// run(handler) runs a handler when its action is triggered, for a window that does something around every
// command.
template <class TWindow, class TRun>
void CreateTableActions(TWindow* window, std::span<const TActionRow<TWindow>> rows, TRun run) {
    for (const TActionRow<TWindow>& row : rows) {
        QAction* action = MakeTableAction(window, row.Name, row.Shortcuts, row.Image, row.Checkable, row.ThemeIcon);
        QObject::connect(action, &QAction::triggered, window, [run, handler = row.Handler] { run(handler); });
        window->*row.Field = action;
    }
}

template <class TWindow> void CreateTableActions(TWindow* window, std::span<const TActionRow<TWindow>> rows) {
    CreateTableActions(window, rows, [window](void (TWindow::*handler)()) { (window->*handler)(); });
}

template <class TWindow> void ApplyTableTexts(const TWindow* window, std::span<const TActionRow<TWindow>> rows) {
    for (const TActionRow<TWindow>& row : rows)
        ApplyActionTexts(window->*row.Field, row.Caption, row.Hint);
}
