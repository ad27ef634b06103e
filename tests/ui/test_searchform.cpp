#include "test_tools_support.h"

#include "model/udatamodel.h"
#include "ui/usearchform.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// A small document: three entries with "apple" in the text, one with it only in the title.
class TSearchWindow : public TToolWindowTest {
protected:
    TDataModel FModel;
    TEntryTreeNode* FFruit = nullptr;
    TEntryTreeNode* FFirst = nullptr;
    TEntryTreeNode* FSecond = nullptr;
    TEntryTreeNode* FThird = nullptr;
    TEntryTreeNode* FTitleOnly = nullptr;

    void SetUp() override {
        TToolWindowTest::SetUp();
        FModel.ClearTree();
        FFruit = FModel.AddNode(FModel.RootNode.get(), "Fruit");
        FFirst = FModel.AddNode(FFruit, "First");
        FModel.SetNodeContent(FFirst, "an apple a day");
        FSecond = FModel.AddNode(FFruit, "Second");
        FModel.SetNodeContent(FSecond, "apple pie recipe");
        FThird = FModel.AddNode(FModel.RootNode.get(), "Third");
        FModel.SetNodeContent(FThird, "green apple");
        FTitleOnly = FModel.AddNode(FModel.RootNode.get(), "Apple tree");
    }

    QStringList ExpectedLines(const std::string& query) {
        QStringList lines;
        for (const TSearchResult& r : Search(FModel.RootNode.get(), query)) {
            QString line = QString::fromStdString(r.Path);
            if (!r.Snippet.empty())
                line += "  -  " + QString::fromStdString(r.Snippet);
            lines << line;
        }
        return lines;
    }
};

QStringList Lines(const QListWidget* list) {
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}

TSearchForm* AsSearch(QWidget* modal) {
    auto* form = qobject_cast<TSearchForm*>(modal);
    EXPECT_NE(form, nullptr);
    return form;
}

} // namespace

TEST_F(TSearchWindow, EveryKeystrokeSearchesAgain) {
    WhenModal([this](QWidget* modal) {
        auto* form = AsSearch(modal);
        EXPECT_EQ(form->windowTitle(), T("search.results"));
        EXPECT_EQ(QApplication::focusWidget(), form->EditSearch);
        EXPECT_EQ(form->ListResults->count(), 0);
        QTest::keyClicks(form->EditSearch, "ap");
        EXPECT_EQ(Lines(form->ListResults), ExpectedLines("ap"));
        QTest::keyClicks(form->EditSearch, "ple");
        const QStringList lines = Lines(form->ListResults);
        EXPECT_EQ(lines, ExpectedLines("apple"));
        EXPECT_EQ(lines.size(), 4);
        // The title-only hit has no separator; the others carry one.
        EXPECT_EQ(lines.filter("  -  ").size(), 3);
        SaveWindowPicture(form, "search");
        // Deleting the text empties the list and the selection.
        form->ListResults->setCurrentRow(2);
        form->EditSearch->selectAll();
        QTest::keyClick(form->EditSearch, Qt::Key_Backspace);
        EXPECT_EQ(form->ListResults->count(), 0);
        EXPECT_EQ(form->ListResults->currentRow(), -1);
        QTest::keyClick(form->EditSearch, Qt::Key_Escape);
    });
    EXPECT_EQ(ShowSearchDialog(nullptr, FModel), nullptr);
}

TEST_F(TSearchWindow, NoHitsShowsOneLineThatCannotBeChosen) {
    WhenModal([](QWidget* modal) {
        auto* form = AsSearch(modal);
        QTest::keyClicks(form->EditSearch, "banana");
        ASSERT_EQ(Lines(form->ListResults), QStringList{T("search.noresults")});
        QTest::keyClick(form->EditSearch, Qt::Key_Return);
        EXPECT_TRUE(form->isVisible());
        form->ListResults->setCurrentRow(0);
        QTest::keyClick(form->ListResults, Qt::Key_Return);
        EXPECT_TRUE(form->isVisible());
        const QRect line = form->ListResults->visualItemRect(form->ListResults->item(0));
        QTest::mouseDClick(form->ListResults->viewport(), Qt::LeftButton, {}, line.center());
        EXPECT_TRUE(form->isVisible());
        // Only blanks: an empty list without the no-results line.
        form->EditSearch->setText("   ");
        EXPECT_EQ(form->ListResults->count(), 0);
        QTest::keyClick(form->EditSearch, Qt::Key_Return);
        EXPECT_TRUE(form->isVisible());
        QTest::mouseClick(form->ButtonClose, Qt::LeftButton);
    });
    EXPECT_EQ(ShowSearchDialog(nullptr, FModel), nullptr);
}

TEST_F(TSearchWindow, EnterInTheEditChoosesTheFirstOrTheSelectedResult) {
    struct Case {
        int SelectedRow; // -1: none
        int ExpectedResult;
    };
    for (const Case c : {Case{-1, 0}, Case{2, 2}}) {
        const auto results = Search(FModel.RootNode.get(), "apple");
        WhenModal([c](QWidget* modal) {
            auto* form = AsSearch(modal);
            QTest::keyClicks(form->EditSearch, "apple");
            if (c.SelectedRow >= 0)
                form->ListResults->setCurrentRow(c.SelectedRow);
            form->EditSearch->setFocus();
            QTest::keyClick(form->EditSearch, Qt::Key_Return);
        });
        EXPECT_EQ(ShowSearchDialog(nullptr, FModel), results[static_cast<std::size_t>(c.ExpectedResult)].Node);
    }
}

TEST_F(TSearchWindow, ListChoosesWithEnterAndDoubleClick) {
    const auto results = Search(FModel.RootNode.get(), "apple");
    ASSERT_GE(results.size(), 4u);
    WhenModal([](QWidget* modal) {
        auto* form = AsSearch(modal);
        QTest::keyClicks(form->EditSearch, "apple");
        form->ListResults->setFocus();
        form->ListResults->setCurrentRow(1);
        QTest::keyClick(form->ListResults, Qt::Key_Return);
    });
    EXPECT_EQ(ShowSearchDialog(nullptr, FModel), results[1].Node);

    WhenModal([](QWidget* modal) {
        auto* form = AsSearch(modal);
        QTest::keyClicks(form->EditSearch, "apple");
        const QRect line = form->ListResults->visualItemRect(form->ListResults->item(3));
        QTest::mouseClick(form->ListResults->viewport(), Qt::LeftButton, {}, line.center());
        QTest::mouseDClick(form->ListResults->viewport(), Qt::LeftButton, {}, line.center());
    });
    EXPECT_EQ(ShowSearchDialog(nullptr, FModel), results[3].Node);
}

// Tabbing into the list makes its first line current without selecting it; Enter there chooses nothing, while
// Enter back in the edit chooses the first result.
TEST_F(TSearchWindow, ListWithoutASelectedLineChoosesNothing) {
    const auto results = Search(FModel.RootNode.get(), "apple");
    WhenModal([](QWidget* modal) {
        auto* form = AsSearch(modal);
        QTest::keyClicks(form->EditSearch, "apple");
        QTest::keyClick(form->EditSearch, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), form->ListResults);
        EXPECT_TRUE(form->ListResults->selectedItems().isEmpty());
        QTest::keyClick(form->ListResults, Qt::Key_Return);
        EXPECT_TRUE(form->isVisible());
        QTest::keyClick(form->ListResults, Qt::Key_Backtab);
        ASSERT_EQ(QApplication::focusWidget(), form->EditSearch);
        QTest::keyClick(form->EditSearch, Qt::Key_Return);
    });
    EXPECT_EQ(ShowSearchDialog(nullptr, FModel), results[0].Node);
}

// A double-click anywhere in the list chooses the selected line, also below the last line.
TEST_F(TSearchWindow, DoubleClickBelowTheLinesChoosesTheSelectedLine) {
    const auto results = Search(FModel.RootNode.get(), "apple");
    WhenModal([](QWidget* modal) {
        auto* form = AsSearch(modal);
        QTest::keyClicks(form->EditSearch, "apple");
        const QPoint below(10, form->ListResults->viewport()->height() - 5);
        ASSERT_FALSE(form->ListResults->itemAt(below));
        // Nothing selected: nothing chosen.
        QTest::mouseDClick(form->ListResults->viewport(), Qt::LeftButton, {}, below);
        EXPECT_TRUE(form->isVisible());
        form->ListResults->setCurrentRow(2);
        QTest::mouseDClick(form->ListResults->viewport(), Qt::LeftButton, {}, below);
    });
    EXPECT_EQ(ShowSearchDialog(nullptr, FModel), results[2].Node);
}

TEST_F(TSearchWindow, EscapeReturnsNothingEvenWithASelection) {
    WhenModal([](QWidget* modal) {
        auto* form = AsSearch(modal);
        QTest::keyClicks(form->EditSearch, "apple");
        form->ListResults->setCurrentRow(1);
        QTest::keyClick(form->ListResults, Qt::Key_Escape);
    });
    EXPECT_EQ(ShowSearchDialog(nullptr, FModel), nullptr);
}

TEST_F(TSearchWindow, EnterOnTheFocusedCancelButtonCancels) {
    WhenModal([](QWidget* modal) {
        auto* form = AsSearch(modal);
        QTest::keyClicks(form->EditSearch, "apple");
        form->ListResults->setCurrentRow(1);
        form->ButtonClose->setFocus();
        QTest::keyClick(form->ButtonClose, Qt::Key_Return);
    });
    EXPECT_EQ(ShowSearchDialog(nullptr, FModel), nullptr);
}

TEST_F(TSearchWindow, ResizingKeepsTheButtonVisibleBelowTheList) {
    TSearchForm form(nullptr);
    form.FDataModel = &FModel;
    form.show();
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
