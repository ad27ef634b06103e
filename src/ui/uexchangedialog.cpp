/*
 * Builds the modal Export and Import dialogs from groups of radio buttons and turns the checked
 * buttons into the caller's choice. Each Show function first adds its groups to the layout, then
 * Run appends OK and Cancel below them, centres the dialog and runs it. The choice is written only
 * when the dialog is accepted. Without a selection, the second option of the scope or place group
 * is disabled, so its first option stays chosen.
 */
#include "ui/uexchangedialog.h"

#include "ui/udialoglayout.h"
#include "ui/utr.h"

#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <vector>

namespace {

// A group of radio buttons, one per catalogue key, the first one chosen.
QButtonGroup* AddChoices(QDialog& dialog, QVBoxLayout* layout, const char* titleKey,
                         const std::vector<const char*>& keys) {
    auto* box = new QGroupBox(Tr(titleKey), &dialog);
    auto* column = new QVBoxLayout(box);
    auto* group = new QButtonGroup(box);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        auto* button = new QRadioButton(Tr(keys[i]), box);
        // Each button can be found by its catalogue key.
        button->setObjectName(QString::fromLatin1(keys[i]));
        // The id is the key's position in the list, and the Show functions cast it straight to
        // their enum, so the order of the keys decides which value each button yields.
        group->addButton(button, static_cast<int>(i));
        column->addWidget(button);
    }
    // The group is exclusive, so one button stays checked and checkedId is never -1 later. The
    // list of keys must not be empty, or button(0) is null.
    group->button(0)->setChecked(true);
    layout->addWidget(box);
    return group;
}

bool Run(QDialog& dialog, QVBoxLayout* layout, QWidget* owner) {
    // Added after the groups, so the buttons sit at the bottom of the layout.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    CentreOnScreen(&dialog, owner);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

bool ShowExportDialog(QWidget* owner, bool hasSelection, TExportChoice& choice) {
    QDialog dialog(owner);
    dialog.setWindowTitle(Tr("export.title"));
    auto* layout = new QVBoxLayout(&dialog);
    QButtonGroup* formats =
        AddChoices(dialog, layout, "export.format", {"export.html", "export.pdf", "export.markdown", "export.json"});
    QButtonGroup* scope = AddChoices(dialog, layout, "export.scope", {"export.scope.all", "export.scope.selected"});
    // Without a selection the first option stays checked and cannot be changed, so SelectedOnly
    // comes out false.
    scope->button(1)->setEnabled(hasSelection);
    // What leaves the program here is no longer encrypted: the user should know before choosing a place.
    auto* warning = new QLabel(Tr("export.plaintext"), &dialog);
    warning->setObjectName(QStringLiteral("LabelPlainText"));
    warning->setWordWrap(true);
    layout->addWidget(warning);
    // On Cancel or when the dialog is closed, choice is left as the caller passed it.
    if (!Run(dialog, layout, owner))
        return false;
    choice.Format = static_cast<TExportFormat>(formats->checkedId());
    choice.SelectedOnly = scope->checkedId() == 1;
    return true;
}

bool ShowImportDialog(QWidget* owner, bool hasSelection, TImportChoice& choice) {
    QDialog dialog(owner);
    dialog.setWindowTitle(Tr("import.title"));
    auto* layout = new QVBoxLayout(&dialog);
    QButtonGroup* sources =
        AddChoices(dialog, layout, "import.source", {"import.textfiles", "import.markdown", "import.json"});
    QButtonGroup* place = AddChoices(dialog, layout, "import.place", {"import.place.top", "import.place.below"});
    // As with export scope, BelowSelected can only be true when there is a selection.
    place->button(1)->setEnabled(hasSelection);
    if (!Run(dialog, layout, owner))
        return false;
    choice.Source = static_cast<TImportSource>(sources->checkedId());
    choice.BelowSelected = place->checkedId() == 1;
    return true;
}
