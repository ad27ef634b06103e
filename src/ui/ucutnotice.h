// The notice above the editor while it shows a text cut (editor/ucutdisplay.h): why the entry cannot be edited
// here, that its text is kept as it is, and which piece is shown, with buttons to the others.
#pragma once

#include <QWidget>

#include <functional>
#include <string_view>

class QLabel;
class QPushButton;
class TSourceEditor;

class TCutNotice : public QWidget {
    Q_OBJECT

public:
    // shownText gives the text the editor was last given, for showing another piece of it.
    TCutNotice(TSourceEditor& editor, std::function<std::string_view()> shownText, QWidget* parent = nullptr);

private:
    void Update();
    void Step(int by);

    TSourceEditor& FEditor;
    std::function<std::string_view()> FShownText;
    QLabel* FMessage;
    QLabel* FPiece;
    QPushButton* FPrevious;
    QPushButton* FNext;
};
