#include "ui/usearchform.h"

#include "model/usearch.h"
#include "ui/udialoglayout.h"
#include "ui/usearchresultmodel.h"
#include "ui/utr.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>

#include <exception>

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
int SelectedIndex(const QListView* list) {
    const QModelIndexList selected = list->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.constFirst().row();
}

} // namespace

TSearchForm::TSearchForm(QWidget* owner)
    : QDialog(owner), EditSearch(new QLineEdit(this)), ListResults(new QListView(this)),
      ButtonClose(new QPushButton(QStringLiteral("Cancel"), this)), FModel(new TSearchResultModel(this)) {
    setWindowTitle(QStringLiteral("Search Results"));
    EditSearch->setObjectName(QStringLiteral("EditSearch"));
    ListResults->setObjectName(QStringLiteral("ListResults"));
    ListResults->setModel(FModel);
    ListResults->setItemDelegate(new TSearchResultDelegate(ListResults));
    ListResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListResults->setSelectionMode(QAbstractItemView::SingleSelection);
    // A hundred thousand lines: one line height for all keeps the view from measuring each.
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

TSearchForm::~TSearchForm() {
    StopSearch();
}

void TSearchForm::SetSession(TDocumentSession& session) {
    FSession = &session;
    connect(&session, &TDocumentSession::TreeAboutToBeReplaced, this, &TSearchForm::TreeGoing);
}

// The worker walks the tree and every hit points into it: both go before the tree does.
void TSearchForm::TreeGoing() {
    StopSearch();
    (void)FModel->Take();
    FUnchecked.clear();
    FResume = nullptr;
    FNarrowable = false;
    FSearching = false;
    FChooseFirstHit = false;
}

// Cancels the running search and waits for it: it checks the flag before every entry, so that is at once.
// Every hit it handed over is then in the list.
void TSearchForm::StopSearch() {
    if (FWorker.joinable()) {
        FCancel = true;
        FWorker.join();
    }
    TakePending();
}

void TSearchForm::TakePending() {
    TSearchResultList hits;
    {
        const std::lock_guard<std::mutex> lock(FPendingLock);
        hits.swap(FPending);
    }
    FModel->Append(std::move(hits));
}

void TSearchForm::EditSearchChange() {
    StopSearch();
    const std::string query = EditSearch->text().toStdString();
    // A longer query is looked for among the hits of the one before (and where that one had not looked yet).
    TSearchResultList candidates;
    const TEntryTreeNode* resume = FSession->Model().RootNode();
    if (FNarrowable && SearchNarrows(FQuery, query)) {
        candidates = FModel->Take();
        std::move(FUnchecked.begin(), FUnchecked.end(), std::back_inserter(candidates));
        resume = FResume;
    } else {
        (void)FModel->Take();
    }
    FUnchecked.clear();
    FQuery = query;
    FChooseFirstHit = false;
    FNarrowable = false;
    FSearching = false;
    if (TrimBlanksAndControls(EditSearch->text()).isEmpty() || FSession->IsSealed())
        return;
    FNarrowable = true;
    FSearching = true;
    FCancel = false;
    const unsigned generation = ++FGeneration;
    const TEntryTreeNode* root = FSession->Model().RootNode();
    FWorker = std::thread([this, root, query, generation, candidates = std::move(candidates), resume] {
        const TSearchSink sink = [this](TSearchResultList&& hits) {
            bool first = false;
            {
                const std::lock_guard<std::mutex> lock(FPendingLock);
                first = FPending.empty();
                if (first)
                    FPending = std::move(hits);
                else
                    std::move(hits.begin(), hits.end(), std::back_inserter(FPending));
            }
            if (first)
                QMetaObject::invokeMethod(
                    this, [this] { HitsArrived(); }, Qt::QueuedConnection);
        };
        // Nothing may leave the thread: a search that failed (out of memory, say) ends with the hits it found.
        try {
            const std::size_t checked = SearchAmong(candidates, query, FCancel, sink);
            if (checked < candidates.size()) {
                FUnchecked.assign(std::make_move_iterator(candidates.begin() + static_cast<std::ptrdiff_t>(checked)),
                                  std::make_move_iterator(candidates.end()));
                FResume = resume;
                return;
            }
            FResume = resume != nullptr ? SearchSteps(root, resume, query, FCancel, sink) : nullptr;
        } catch (const std::exception&) {
            FResume = nullptr;
        }
        if (!FCancel)
            QMetaObject::invokeMethod(
                this, [this, generation] { SearchFinished(generation); }, Qt::QueuedConnection);
    });
}

void TSearchForm::HitsArrived() {
    TakePending();
    if (FChooseFirstHit && !FModel->Hits().empty()) {
        FChooseFirstHit = false;
        SelectResult(0);
    }
}

void TSearchForm::SearchFinished(unsigned generation) {
    if (generation != FGeneration || !FSearching)
        return;
    StopSearch();
    FSearching = false;
    if (FModel->Hits().empty()) {
        FChooseFirstHit = false;
        FModel->ShowNoResults();
    } else {
        HitsArrived();
    }
}

// Enter typed right after the query, before its first hit is in the list, waits for that hit.
void TSearchForm::EditSearchKeyDown() {
    int index = SelectedIndex(ListResults);
    if (index == -1 && !FModel->Hits().empty())
        index = 0;
    if (index == -1 && FSearching) {
        FChooseFirstHit = true;
        return;
    }
    SelectResult(index);
}

void TSearchForm::ListResultsKeyDown() {
    SelectResult(SelectedIndex(ListResults));
}

void TSearchForm::ListResultsDblClick() {
    SelectResult(SelectedIndex(ListResults));
}

void TSearchForm::SelectResult(int index) {
    if (index < 0 || index >= static_cast<int>(FModel->Hits().size()))
        return;
    const TSearchResult& hit = FModel->Hits()[static_cast<std::size_t>(index)];
    FChoice = {hit.Id, hit.MatchStart, hit.MatchEnd};
    StopSearch();
    accept();
}

TSearchChoice ShowSearchDialog(QWidget* owner, TDocumentSession& session) {
    TSearchForm form(owner);
    form.setWindowTitle(Tr("search.results"));
    form.SetSession(session);
    CentreOnScreen(&form, owner);
    if (form.exec() != QDialog::Accepted)
        return {};
    return form.Choice();
}
