#include "ui/usearchform.h"

#include "settings/umessages.h"
#include "ui/udialoglayout.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

namespace {

bool IsEnter(QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool IsBlankOrControl(QChar c) {
    return c.unicode() <= 32;
}

QString TrimBlanksAndControls(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && IsBlankOrControl(text[first]))
        ++first;
    while (last > first && IsBlankOrControl(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

// The line the user picked. The list's current row is not enough: the list makes its first line current, without
// selecting it, when it merely receives the focus.
int SelectedIndex(const QListWidget* list) {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.constFirst());
}

} // namespace

TSearchForm::TSearchForm(QWidget* owner)
    : QDialog(owner), EditSearch(new QLineEdit(this)), ListResults(new QListWidget(this)),
      ButtonClose(new QPushButton(QStringLiteral("Cancel"), this)) {
    setWindowTitle(QStringLiteral("Search Results"));
    EditSearch->setObjectName(QStringLiteral("EditSearch"));
    ListResults->setObjectName(QStringLiteral("ListResults"));
    ListResults->setSelectionMode(QAbstractItemView::SingleSelection);
    // Every keystroke may refill thousands of lines; one line height for all keeps that quick.
    ListResults->setUniformItemSizes(true);
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
    // Enter in the edit and the list chooses a result, so the button must not look like the default one; Enter
    // on the button itself still presses it.
    ButtonClose->setAutoDefault(false);
    setTabOrder(EditSearch, ListResults);
    setTabOrder(ListResults, ButtonClose);
    resize(548, 389);
    setMinimumSize(200, 150);

    EditSearch->installEventFilter(this);
    ListResults->installEventFilter(this);
    ButtonClose->installEventFilter(this);
    // A double-click anywhere in the list counts, not only on a line: it chooses the selected line.
    ListResults->viewport()->installEventFilter(this);
    connect(EditSearch, &QLineEdit::textChanged, this, &TSearchForm::EditSearchChange);
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::reject);
    EditSearch->setFocus();
}

// The edit stretches with the width, the list with both; the button keeps to the bottom right corner so the
// growing list never covers it.
void TSearchForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const int w = width();
    const int h = height();
    EditSearch->setGeometry(12, 16, w - 28, 24);
    ListResults->setGeometry(12, 44, w - 28, h - 89);
    ButtonClose->setGeometry(w - 92, h - 37, 75, 25);
}

bool TSearchForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListResults->viewport() && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        ListResultsDblClick();
    if (IsEnter(event)) {
        if (watched == EditSearch) {
            EditSearchKeyDown();
            return true;
        }
        if (watched == ListResults) {
            ListResultsKeyDown();
            return true;
        }
        if (watched == ButtonClose) {
            ButtonClose->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TSearchForm::EditSearchChange() {
    FResults.clear();
    ListResults->clear();
    const QString text = EditSearch->text();
    FResults = Search(FDataModel->RootNode.get(), text.toStdString());
    for (const TSearchResult& result : FResults) {
        QString line = QString::fromStdString(result.Path);
        if (!result.Snippet.empty())
            line += QStringLiteral("  -  ") + QString::fromStdString(result.Snippet);
        // The line names where the entry lies, not the entry; its title and the whole line, however long,
        // are shown when the pointer rests on it.
        auto* item = new QListWidgetItem(line, ListResults);
        item->setToolTip(QString::fromStdString(result.Node->Title) + QLatin1Char('\n') + line);
    }
    if (FResults.empty() && !TrimBlanksAndControls(text).isEmpty())
        ListResults->addItem(QString::fromStdString(Translate("search.noresults")));
}

void TSearchForm::EditSearchKeyDown() {
    int index = SelectedIndex(ListResults);
    if (index == -1 && !FResults.empty())
        index = 0;
    SelectResult(index);
}

void TSearchForm::ListResultsKeyDown() {
    SelectResult(SelectedIndex(ListResults));
}

void TSearchForm::ListResultsDblClick() {
    SelectResult(SelectedIndex(ListResults));
}

void TSearchForm::SelectResult(int index) {
    if (index < 0 || index >= static_cast<int>(FResults.size()))
        return;
    FSelectedNode = FResults[static_cast<std::size_t>(index)].Node;
    accept();
}

TEntryTreeNode* ShowSearchDialog(QWidget* owner, TDataModel& model) {
    TSearchForm form(owner);
    form.setWindowTitle(QString::fromStdString(Translate("search.results")));
    form.FDataModel = &model;
    CentreOnScreen(&form, owner);
    if (form.exec() != QDialog::Accepted)
        return nullptr;
    return form.FSelectedNode;
}
