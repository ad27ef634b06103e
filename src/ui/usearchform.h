// The modal search window: every keystroke searches the whole document; the chosen entry is returned.
#pragma once

#include "model/udatamodel.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

class TSearchForm : public QDialog {
    Q_OBJECT
public:
    explicit TSearchForm(QWidget* owner);

    QLineEdit* EditSearch;
    QListWidget* ListResults;
    QPushButton* ButtonClose;

    TDataModel* FDataModel = nullptr;        // not owned
    TSearchResultList FResults;              // the hits of the last search, in list order
    TEntryTreeNode* FSelectedNode = nullptr; // not owned

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void EditSearchChange();
    void EditSearchKeyDown();
    void ListResultsKeyDown();
    void ListResultsDblClick();
    void SelectResult(int index);
};

// The chosen entry, or nullptr when the window was cancelled.
TEntryTreeNode* ShowSearchDialog(QWidget* owner, TDataModel& model);
