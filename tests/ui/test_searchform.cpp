/*
 * Tests the search dialog against the model's own search. The fixture fills a session's model with
 * a small tree. Each test calls WhenModal before ShowSearchDialog, because ShowSearchDialog blocks
 * until the dialog closes, and the timer set by WhenModal fires inside the dialog's own event
 * loop. The action types into the edit, uses Settle to wait for the search on the worker, reads
 * the list through the helpers below, and ends the dialog with a key or a click. The returned
 * choice is then compared with Search run directly on the same tree, so the expected entries never
 * come from the dialog itself.
 */
#include "test_tools_support.h"

#include "model/udatamodel.h"
#include "model/usearch.h"
#include "tools/umodeltexts.h"
#include "ui/usearchform.h"
#include "ui/usearchresultmodel.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>

namespace {

// A small document: three entries with "apple" in the text, one with it only in the title.
class TSearchWindow : public TToolWindowTest {
protected:
    // The session owns the model the dialog searches, and FModel refers into it. FModel must stay
    // declared after FSession, because members are initialised in declaration order and the
    // reference needs a constructed session.
    TDocumentSession FSession{CatalogueModelTexts()};
    TDataModel& FModel = FSession.Model();
    TEntryTreeNode* FFruit = nullptr;
    TEntryTreeNode* FFirst = nullptr;
    TEntryTreeNode* FSecond = nullptr;
    TEntryTreeNode* FThird = nullptr;
    TEntryTreeNode* FTitleOnly = nullptr;

    // ClearTree comes first, so the tree holds only these five nodes: Fruit with First and Second,
    // then Third, then "Apple tree". "Apple tree" has no content, so it matches only through its
    // title, which makes it the single hit without a snippet.
    void SetUp() override {
        TToolWindowTest::SetUp();
        FModel.ClearTree();
        FFruit = FModel.AddNode(FModel.RootNode(), "Fruit");
        FFirst = FModel.AddNode(FFruit, "First");
        FModel.SetNodeContent(FFirst, "an apple a day");
        FSecond = FModel.AddNode(FFruit, "Second");
        FModel.SetNodeContent(FSecond, "apple pie recipe");
        FThird = FModel.AddNode(FModel.RootNode(), "Third");
        FModel.SetNodeContent(FThird, "green apple");
        FTitleOnly = FModel.AddNode(FModel.RootNode(), "Apple tree");
    }

    // Builds the lines the list is expected to show from Search's results, in Search's order: the
    // path, then two spaces, a dash and two spaces, then the snippet. A hit with an empty snippet,
    // such as the title-only one, is just its path.
    QStringList ExpectedLines(const std::string& query) {
        QStringList lines;
        for (const TSearchResult& r : Search(FModel.RootNode(), query)) {
            QString line = QString::fromStdString(r.Path);
            if (!r.Snippet.empty())
                line += "  -  " + QString::fromStdString(r.Snippet);
            lines << line;
        }
        return lines;
    }
};

// Lets the search for the edit's text finish: it runs on a worker thread.
void Settle(TSearchForm* form) {
    // Each qWait of 1 ms also processes events, so the worker's result can reach the form. After
    // 5000 rounds the loop gives up, and the EXPECT below records a failure without stopping the
    // test.
    for (int i = 0; i < 5000 && form->IsSearching(); ++i)
        QTest::qWait(1);
    EXPECT_FALSE(form->IsSearching());
}

// Looks the list up by its object name. This gives null if no child has that name, and every
// helper below dereferences the result.
QListView* ListOf(TSearchForm* form) {
    return form->findChild<QListView*>(QStringLiteral("ListResults"));
}

int Count(const QListView* list) {
    return list->model()->rowCount();
}

QModelIndex Row(const QListView* list, int row) {
    return list->model()->index(row, 0);
}

// Reads each row's display text, the same text ExpectedLines builds.
QStringList Lines(const QListView* list) {
    QStringList lines;
    for (int i = 0; i < Count(list); ++i)
        lines << Row(list, i).data().toString();
    return lines;
}

// Later tests rely on this selecting the row as well as making it current. For example, a
// double-click below the lines chooses row 2 only after this call.
void SetCurrentRow(QListView* list, int row) {
    list->setCurrentIndex(Row(list, row));
}

// Types into the search edit and waits for the hits.
void TypeQuery(TSearchForm* form, const QString& text) {
    // keyClicks adds to the text already in the edit, so "ap" followed by "ple" searches for
    // "apple". Each keystroke starts a new search, and Settle waits only for the last one.
    QTest::keyClicks(form->EditSearch, text);
    Settle(form);
}

// Uses EXPECT rather than ASSERT, so a modal that is not a search form is recorded as a failure
// while the lambda goes on.
TSearchForm* AsSearch(QWidget* modal) {
    auto* form = qobject_cast<TSearchForm*>(modal);
    EXPECT_NE(form, nullptr);
    return form;
}

} // namespace

// Before anything is typed, the list is empty and focus is in the edit. The two TypeQuery calls
// show that each addition to the text searches again.
TEST_F(TSearchWindow, EveryKeystrokeSearchesAgain) {
    WhenModal([this](QWidget* modal) {
        auto* form = AsSearch(modal);
        EXPECT_EQ(form->windowTitle(), T("search.results"));
        EXPECT_EQ(QApplication::focusWidget(), form->EditSearch);
        EXPECT_EQ(Count(ListOf(form)), 0);
        TypeQuery(form, "ap");
        EXPECT_EQ(Lines(ListOf(form)), ExpectedLines("ap"));
        TypeQuery(form, "ple");
        const QStringList lines = Lines(ListOf(form));
        EXPECT_EQ(lines, ExpectedLines("apple"));
        EXPECT_EQ(lines.size(), 4);
        // The title-only hit has no separator; the others carry one.
        EXPECT_EQ(lines.filter("  -  ").size(), 3);
        SaveWindowPicture(form, "search");
        // Deleting the text empties the list and the selection.
        SetCurrentRow(ListOf(form), 2);
        form->EditSearch->selectAll();
        QTest::keyClick(form->EditSearch, Qt::Key_Backspace);
        // No Settle is needed here: the list is already empty right after the backspace, with no
        // wait for a worker.
        EXPECT_EQ(Count(ListOf(form)), 0);
        EXPECT_EQ(ListOf(form)->currentIndex().row(), -1);
        // Escape ends the dialog, so ShowSearchDialog below returns no entry.
        QTest::keyClick(form->EditSearch, Qt::Key_Escape);
    });
    EXPECT_EQ(ShowSearchDialog(nullptr, FSession).Entry, kNoEntryId);
}

// Every line names the entry itself beside the place it lies in: the title goes before the line, in bold.
TEST_F(TSearchWindow, EveryHitShowsTheEntrysTitleBesideItsPlace) {
    // TitleRole holds the entry's own title apart from the display line, so the delegate can draw
    // it in bold. The titles come in the same order as the hits from Search.
    WhenModal([this](QWidget* modal) {
        auto* form = AsSearch(modal);
        TypeQuery(form, "apple");
        QListView* list = ListOf(form);
        EXPECT_EQ(Lines(list), ExpectedLines("apple"));
        QStringList titles;
        for (int i = 0; i < Count(list); ++i)
            titles << Row(list, i).data(TSearchResultModel::TitleRole).toString();
        EXPECT_EQ(titles, QStringList({"First", "Second", "Third", "Apple tree"}));
        EXPECT_NE(qobject_cast<TSearchResultDelegate*>(list->itemDelegate()), nullptr);
        EXPECT_TRUE(Row(list, 0).data(Qt::AccessibleTextRole).toString().startsWith("First"));
        SaveWindowPicture(form, "search-titles");
        QTest::keyClick(form->EditSearch, Qt::Key_Escape);
    });
    EXPECT_EQ(ShowSearchDialog(nullptr, FSession).Entry, kNoEntryId);
}

// Enter typed before the first hit is in the list is not lost: the first hit is chosen as soon as it arrives.
TEST_F(TSearchWindow, EnterBeforeTheFirstHitChoosesItOnArrival) {
    // The expected results are taken before the dialog opens, from the same tree.
    const auto results = Search(FModel.RootNode(), "apple");
    WhenModal([](QWidget* modal) {
        auto* form = AsSearch(modal);
        // No Settle here, so the search is still running when Return is pressed. The ASSERT checks
        // that timing; if it fails, it leaves only the lambda, and WhenModal then rejects the open
        // dialog.
        QTest::keyClicks(form->EditSearch, "apple");
        ASSERT_EQ(Count(ListOf(form)), 0) << "the hits came before Enter could be typed";
        QTest::keyClick(form->EditSearch, Qt::Key_Return);
        // qWaitFor processes events for up to 5 s, so the hits can arrive and the pending Enter
        // can choose the first of them.
        EXPECT_TRUE(QTest::qWaitFor([form] { return !form->isVisible(); }, 5000));
    });
    const TSearchChoice choice = ShowSearchDialog(nullptr, FSession);
    EXPECT_EQ(choice.Entry, results[0].Id);
    // The choice also carries where the match starts in that entry, taken from the same first
    // result.
    EXPECT_EQ(choice.MatchStart, results[0].MatchStart);
}

TEST_F(TSearchWindow, NoHitsShowsOneLineThatCannotBeChosen) {
    WhenModal([](QWidget* modal) {
        auto* form = AsSearch(modal);
        // With no hits, the list shows one row holding the no-results text. Enter in the edit,
        // Enter on that row, and a double-click on it all leave the dialog open.
        TypeQuery(form, "banana");
        ASSERT_EQ(Lines(ListOf(form)), QStringList{T("search.noresults")});
        QTest::keyClick(form->EditSearch, Qt::Key_Return);
        EXPECT_TRUE(form->isVisible());
        SetCurrentRow(ListOf(form), 0);
        QTest::keyClick(ListOf(form), Qt::Key_Return);
        EXPECT_TRUE(form->isVisible());
        const QRect line = ListOf(form)->visualRect(Row(ListOf(form), 0));
        QTest::mouseDClick(ListOf(form)->viewport(), Qt::LeftButton, {}, line.center());
        EXPECT_TRUE(form->isVisible());
        // Only blanks: an empty list without the no-results line.
        form->EditSearch->setText("   ");
        EXPECT_EQ(Count(ListOf(form)), 0);
        QTest::keyClick(form->EditSearch, Qt::Key_Return);
        EXPECT_TRUE(form->isVisible());
        QTest::mouseClick(form->ButtonClose, Qt::LeftButton);
    });
    EXPECT_EQ(ShowSearchDialog(nullptr, FSession).Entry, kNoEntryId);
}

TEST_F(TSearchWindow, EnterInTheEditChoosesTheFirstOrTheSelectedResult) {
    struct Case {
        int SelectedRow; // -1: none
        int ExpectedResult;
    };
    // Each Case is copied into the lambda. With no row selected, Enter picks result 0; with row 2
    // selected, it picks result 2.
    for (const Case c : {Case{-1, 0}, Case{2, 2}}) {
        const auto results = Search(FModel.RootNode(), "apple");
        WhenModal([c](QWidget* modal) {
            auto* form = AsSearch(modal);
            TypeQuery(form, "apple");
            if (c.SelectedRow >= 0)
                SetCurrentRow(ListOf(form), c.SelectedRow);
            // Focus goes back to the edit so that Return is handled there rather than in the list.
            form->EditSearch->setFocus();
            QTest::keyClick(form->EditSearch, Qt::Key_Return);
        });
        EXPECT_EQ(ShowSearchDialog(nullptr, FSession).Entry, results[static_cast<std::size_t>(c.ExpectedResult)].Id);
    }
}

TEST_F(TSearchWindow, ListChoosesWithEnterAndDoubleClick) {
    const auto results = Search(FModel.RootNode(), "apple");
    // Needs at least four hits, because the second dialog chooses results[3].
    ASSERT_GE(results.size(), 4u);
    WhenModal([](QWidget* modal) {
        auto* form = AsSearch(modal);
        TypeQuery(form, "apple");
        ListOf(form)->setFocus();
        SetCurrentRow(ListOf(form), 1);
        QTest::keyClick(ListOf(form), Qt::Key_Return);
    });
    EXPECT_EQ(ShowSearchDialog(nullptr, FSession).Entry, results[1].Id);

    WhenModal([](QWidget* modal) {
        auto* form = AsSearch(modal);
        TypeQuery(form, "apple");
        const QRect line = ListOf(form)->visualRect(Row(ListOf(form), 3));
        // The single click selects row 3 before the double-click chooses it.
        QTest::mouseClick(ListOf(form)->viewport(), Qt::LeftButton, {}, line.center());
        QTest::mouseDClick(ListOf(form)->viewport(), Qt::LeftButton, {}, line.center());
    });
    EXPECT_EQ(ShowSearchDialog(nullptr, FSession).Entry, results[3].Id);
}

// Tabbing into the list makes its first line current without selecting it; Enter there chooses nothing, while
// Enter back in the edit chooses the first result.
TEST_F(TSearchWindow, ListWithoutASelectedLineChoosesNothing) {
    const auto results = Search(FModel.RootNode(), "apple");
    WhenModal([](QWidget* modal) {
        auto* form = AsSearch(modal);
        TypeQuery(form, "apple");
        // Tab moves focus from the edit into the list; Backtab below moves it back.
        QTest::keyClick(form->EditSearch, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), ListOf(form));
        EXPECT_TRUE(ListOf(form)->selectionModel()->selectedIndexes().isEmpty());
        QTest::keyClick(ListOf(form), Qt::Key_Return);
        EXPECT_TRUE(form->isVisible());
        QTest::keyClick(ListOf(form), Qt::Key_Backtab);
        ASSERT_EQ(QApplication::focusWidget(), form->EditSearch);
        QTest::keyClick(form->EditSearch, Qt::Key_Return);
    });
    EXPECT_EQ(ShowSearchDialog(nullptr, FSession).Entry, results[0].Id);
}

// A double-click anywhere in the list chooses the selected line, also below the last line.
TEST_F(TSearchWindow, DoubleClickBelowTheLinesChoosesTheSelectedLine) {
    const auto results = Search(FModel.RootNode(), "apple");
    WhenModal([](QWidget* modal) {
        auto* form = AsSearch(modal);
        TypeQuery(form, "apple");
        // A point 5 px above the bottom of the viewport. The ASSERT checks that the four rows end
        // above it, so the double-click lands below the last line.
        const QPoint below(10, ListOf(form)->viewport()->height() - 5);
        ASSERT_FALSE(ListOf(form)->indexAt(below).isValid());
        // Nothing selected: nothing chosen.
        QTest::mouseDClick(ListOf(form)->viewport(), Qt::LeftButton, {}, below);
        EXPECT_TRUE(form->isVisible());
        SetCurrentRow(ListOf(form), 2);
        QTest::mouseDClick(ListOf(form)->viewport(), Qt::LeftButton, {}, below);
    });
    EXPECT_EQ(ShowSearchDialog(nullptr, FSession).Entry, results[2].Id);
}

TEST_F(TSearchWindow, EscapeReturnsNothingEvenWithASelection) {
    WhenModal([](QWidget* modal) {
        auto* form = AsSearch(modal);
        TypeQuery(form, "apple");
        SetCurrentRow(ListOf(form), 1);
        QTest::keyClick(ListOf(form), Qt::Key_Escape);
    });
    EXPECT_EQ(ShowSearchDialog(nullptr, FSession).Entry, kNoEntryId);
}

TEST_F(TSearchWindow, EnterOnTheFocusedCancelButtonCancels) {
    WhenModal([](QWidget* modal) {
        auto* form = AsSearch(modal);
        TypeQuery(form, "apple");
        SetCurrentRow(ListOf(form), 1);
        form->ButtonClose->setFocus();
        // With a row selected, Return on the focused Close button still ends the dialog with no
        // entry.
        QTest::keyClick(form->ButtonClose, Qt::Key_Return);
    });
    EXPECT_EQ(ShowSearchDialog(nullptr, FSession).Entry, kNoEntryId);
}

TEST_F(TSearchWindow, ResizingKeepsTheButtonVisibleBelowTheList) {
    // The form is built and shown directly, without a modal run, so its layout can be checked at
    // several sizes.
    TSearchForm form(nullptr);
    form.SetSession(FSession);
    form.show();
    // Three sizes are tried, including a smaller one, 300 by 200. processEvents lets the layout
    // apply each resize before the geometries are read.
    for (const QSize size : {QSize(548, 389), QSize(900, 700), QSize(300, 200)}) {
        form.resize(size);
        QApplication::processEvents();
        const QRect list = form.ListResults->geometry();
        const QRect button = form.ButtonClose->geometry();
        EXPECT_LT(list.bottom(), button.top());
        EXPECT_LE(button.right(), form.width());
        EXPECT_LE(button.bottom(), form.height());
        EXPECT_EQ(form.EditSearch->width(), list.width());
    }
}
