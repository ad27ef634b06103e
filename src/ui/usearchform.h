// The modal search window: every keystroke starts a search on a worker thread and cancels the one before; hits
// are shown as they are found. The window is modal and the disk watch holds back while it is open; should the
// session replace the tree all the same, the window stops its search and lets go of its hits first.
#pragma once

#include "model/udatamodel.h"
#include "model/usearch.h"
#include "session/udocumentsession.h"

#include <QDialog>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

class QLineEdit;
class QListView;
class QPushButton;
class TSearchResultModel;

// What the user chose: an entry by id, and where in its text the first match lies (TSearchResult::kNoMatch
// when only its title matched). Offsets, not pointers: the window that acts on them has run an event loop.
struct TSearchChoice {
    TEntryId Entry = kNoEntryId;
    std::size_t MatchStart = TSearchResult::kNoMatch;
    std::size_t MatchEnd = TSearchResult::kNoMatch;
};

class TSearchForm : public QDialog {
    Q_OBJECT
public:
    explicit TSearchForm(QWidget* owner);
    ~TSearchForm() override;

    QLineEdit* EditSearch;
    QListView* ListResults;
    QPushButton* ButtonClose;

    // The document searched (not owned); set before the window is shown.
    void SetSession(TDocumentSession& session);
    // The chosen entry; its id is kNoEntryId when none was chosen.
    [[nodiscard]] const TSearchChoice& Choice() const { return FChoice; }

    // Whether the search for the edit's text is still running.
    [[nodiscard]] bool IsSearching() const { return FSearching; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void EditSearchChange();
    void EditSearchKeyDown();
    void ListResultsKeyDown();
    void ListResultsDblClick();
    void SelectResult(int index);
    void StopSearch();
    void TakePending();
    void SearchFinished(unsigned generation);
    void TreeGoing();
    void HitsArrived();

    TDocumentSession* FSession = nullptr;
    TSearchChoice FChoice;
    // Enter came while the list was still empty and the search running: the first hit is chosen on arrival.
    bool FChooseFirstHit = false;
    TSearchResultModel* FModel;
    std::thread FWorker;
    std::atomic<bool> FCancel{false};
    bool FSearching = false;
    unsigned FGeneration = 0;
    // Hits handed over by the worker, not yet in the list.
    std::mutex FPendingLock;
    TSearchResultList FPending;
    // Where the last search stands, for a longer query to be searched among its hits: the candidates it had not
    // looked at yet and the entry its walk would visit next (nullptr: the walk was done).
    std::string FQuery;
    bool FNarrowable = false;
    TSearchResultList FUnchecked;
    const TEntryTreeNode* FResume = nullptr;
};

// The chosen entry and its first match; no entry when the window was cancelled.
TSearchChoice ShowSearchDialog(QWidget* owner, TDocumentSession& session);
