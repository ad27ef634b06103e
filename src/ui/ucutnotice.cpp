/*
 * Shows a pale bar above the editor while its text is cut or broken, with piece buttons for a text
 * cut into more than one piece. Nothing is kept here beyond the widgets: Update reads the editor's
 * state at construction and on every CutChanged, and Step asks the editor for a neighbouring piece
 * of the text shownText gives.
 */
#include "ucutnotice.h"

#include "editor/ucutdisplay.h"
#include "editor/usourceeditor.h"
#include "ui/utr.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <string>

TCutNotice::TCutNotice(TSourceEditor& editor, std::function<std::string_view()> shownText, QWidget* parent)
    : QWidget(parent), FEditor(editor), FShownText(std::move(shownText)) {
    setObjectName(QStringLiteral("FCutNotice"));
    setAutoFillBackground(true);
    // Fixed colours with black text, whatever the application's palette.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0xe4, 0xf0, 0xfc));
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    FMessage = new QLabel(this);
    FMessage->setObjectName(QStringLiteral("LabelCutNotice"));
    FMessage->setWordWrap(true);
    FPiece = new QLabel(this);
    FPiece->setObjectName(QStringLiteral("LabelCutPiece"));
    FPrevious = new QPushButton(this);
    FPrevious->setObjectName(QStringLiteral("ButtonCutPrevious"));
    FNext = new QPushButton(this);
    FNext->setObjectName(QStringLiteral("ButtonCutNext"));
    row->addWidget(FMessage, 1);
    row->addWidget(FPiece);
    row->addWidget(FPrevious);
    row->addWidget(FNext);
    connect(FPrevious, &QPushButton::clicked, this, [this] { Step(-1); });
    connect(FNext, &QPushButton::clicked, this, [this] { Step(1); });
    connect(&FEditor, &TSourceEditor::CutChanged, this, &TCutNotice::Update);
    Update();
}

void TCutNotice::Update() {
    const bool cut = FEditor.IsCut();
    setVisible(cut || FEditor.IsBroken());
    // The piece label and both buttons show only for a cut text of two or more pieces.
    const bool pieces = cut && FEditor.PieceCount() > 1;
    for (QWidget* part :
         {static_cast<QWidget*>(FPiece), static_cast<QWidget*>(FPrevious), static_cast<QWidget*>(FNext)})
        part->setVisible(pieces);
    // The texts are taken when shown, so they follow the language chosen since.
    if (!cut) {
        if (FEditor.IsBroken())
            FMessage->setText(Tr("cutnotice.broken", {std::to_string(BrokenLineBytes >> 10)}));
        // Broken but not cut: only the message changes, the piece parts are already hidden; with
        // neither, the bar is hidden and its texts are left as they were.
        return;
    }
    FMessage->setText(Tr("cutnotice.message", {std::to_string(LongLineBytes >> 20)}));
    // Pieces count from zero but are shown from one: piece 0 of 3 reads as 1 of 3.
    FPiece->setText(Tr("cutnotice.piece", {std::to_string(FEditor.Piece() + 1), std::to_string(FEditor.PieceCount())}));
    FPrevious->setText(Tr("cutnotice.previous"));
    FNext->setText(Tr("cutnotice.next"));
    FPrevious->setEnabled(FEditor.Piece() > 0);
    FNext->setEnabled(FEditor.Piece() + 1 < FEditor.PieceCount());
}

// The backward step checks piece > 0 so the unsigned index cannot wrap; the forward step has no
// bound here, and Update disables Next on the last piece. A step of 0 does nothing.
void TCutNotice::Step(int by) {
    const std::size_t piece = FEditor.Piece();
    if (by < 0 && piece > 0)
        FEditor.ShowPiece(FShownText(), piece - 1);
    else if (by > 0)
        FEditor.ShowPiece(FShownText(), piece + 1);
}
