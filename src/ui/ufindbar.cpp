/*
 * Finds and replaces text in a QScintilla editor. Refresh is the hub: it sets the query, reads the
 * searched text, finds every match in UTF-16 positions (FMatches), turns them into UTF-8 byte
 * ranges and then into shown positions (FInEditor), paints them with one indicator and updates the
 * count label. FMatches and FInEditor are parallel lists matched by index. Selection and
 * replacement act on FInEditor, while the replacement text is built from FText and FMatches. Edits
 * in the editor restart a single-shot timer, and Find Next or Previous refresh first while that
 * timer is pending or when the text length has changed.
 */
#include "ui/ufindbar.h"

#include "crypto/usecrets.h"
#include "editor/usourceeditor.h"
#include "ui/utr.h"

#include <Qsci/qsciscintilla.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int kMatchIndicator = 8; // the first indicator Scintilla leaves to its users
constexpr int kRefreshDelayMs = 250;

// The UTF-8 byte ranges of matches (in order) within text, found in one walk over it.
QList<TTextMatch> ByteRanges(const QString& text, const QList<TTextMatch>& matches) {
    QList<TTextMatch> ranges;
    ranges.reserve(matches.size());
    // position walks the UTF-16 units of text, and bytes is the UTF-8 length of text before
    // position. Both only grow, so the matches must come in ascending order for one walk to serve
    // them all.
    qsizetype position = 0;
    qsizetype bytes = 0;
    const auto advanceTo = [&](qsizetype target) {
        for (; position < target; ++position) {
            const char16_t unit = text[position].unicode();
            // A character costs 1, 2 or 3 bytes by its code unit, and a surrogate pair costs 4.
            // For example, "a", "é" and "€" give 1 + 2 + 3 = 6 bytes.
            if (unit < 0x80)
                bytes += 1;
            else if (unit < 0x800)
                bytes += 2;
            else if (QChar::isHighSurrogate(unit))
                bytes += 4, ++position; // the pair's low half adds nothing more
            else
                bytes += 3;
        }
    };
    for (const TTextMatch& match : matches) {
        // In "é x", a match at Start 2 with Length 1 reaches bytes 3 after advanceTo(2) and 4
        // after advanceTo(3), giving the range {3, 1}.
        advanceTo(match.Start);
        const qsizetype start = bytes;
        advanceTo(match.Start + match.Length);
        ranges.append({start, bytes - start});
    }
    return ranges;
}

} // namespace

TFindBar::TFindBar(QsciScintilla* editor, QWidget* parent)
    : QWidget(parent), EditFind(new QLineEdit(this)), EditReplace(new QLineEdit(this)),
      CheckMatchCase(new QToolButton(this)), CheckWholeWord(new QToolButton(this)),
      CheckRegularExpression(new QToolButton(this)), LabelCount(new QLabel(this)),
      ButtonPrevious(new QPushButton(this)), ButtonNext(new QPushButton(this)), ButtonReplace(new QPushButton(this)),
      ButtonReplaceAll(new QPushButton(this)), ButtonClose(new QToolButton(this)), FEditor(editor),
      FRefreshTimer(new QTimer(this)), FReplaceRow(new QWidget(this)) {
    setObjectName(QStringLiteral("FFindBar"));
    const std::pair<QWidget*, const char*> names[] = {{EditFind, "EditFind"},
                                                      {EditReplace, "EditReplace"},
                                                      {CheckMatchCase, "CheckMatchCase"},
                                                      {CheckWholeWord, "CheckWholeWord"},
                                                      {CheckRegularExpression, "CheckRegularExpression"},
                                                      {LabelCount, "LabelCount"},
                                                      {ButtonPrevious, "ButtonPrevious"},
                                                      {ButtonNext, "ButtonNext"},
                                                      {ButtonReplace, "ButtonReplace"},
                                                      {ButtonReplaceAll, "ButtonReplaceAll"},
                                                      {ButtonClose, "ButtonClose"}};
    for (const auto& [widget, name] : names)
        widget->setObjectName(QString::fromLatin1(name));

    // The two text fields share a column, so that the replacement lines up under what it replaces.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setSpacing(4);
    grid->addWidget(EditFind, 0, 0);
    grid->addWidget(ButtonPrevious, 0, 1);
    grid->addWidget(ButtonNext, 0, 2);
    grid->addWidget(CheckMatchCase, 0, 3);
    grid->addWidget(CheckWholeWord, 0, 4);
    grid->addWidget(CheckRegularExpression, 0, 5);
    grid->addWidget(LabelCount, 0, 6);
    grid->addWidget(ButtonClose, 0, 7);
    auto* replaceRow = new QHBoxLayout(FReplaceRow);
    replaceRow->setContentsMargins(0, 0, 0, 0);
    replaceRow->addWidget(EditReplace, 1);
    replaceRow->addWidget(ButtonReplace);
    replaceRow->addWidget(ButtonReplaceAll);
    // The replace row spans columns 0 to 2 of the second row, under the find field and the
    // Previous and Next buttons.
    grid->addWidget(FReplaceRow, 1, 0, 1, 3);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(6, 0);
    EditFind->setMinimumWidth(160);
    LabelCount->setMinimumWidth(90);
    // Return in a field is handled by eventFilter alone, not taken as a click on one of these
    // buttons.
    for (QPushButton* button : {ButtonPrevious, ButtonNext, ButtonReplace, ButtonReplaceAll})
        button->setAutoDefault(false);
    const std::pair<QToolButton*, const char*> switches[] = {
        {CheckMatchCase, "Aa"}, {CheckWholeWord, "W"}, {CheckRegularExpression, ".*"}};
    for (const auto& [button, caption] : switches) {
        button->setCheckable(true);
        button->setText(QString::fromLatin1(caption));
    }
    ButtonClose->setText(QStringLiteral("\u2715"));
    ButtonClose->setAutoRaise(true);
    EditFind->installEventFilter(this);
    EditReplace->installEventFilter(this);

    // The indicator's look is set once for this editor. Highlight and CloseBar later only fill and
    // clear its ranges.
    FEditor->SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE, kMatchIndicator, QsciScintillaBase::INDIC_ROUNDBOX);
    FEditor->SendScintilla(QsciScintillaBase::SCI_INDICSETFORE, kMatchIndicator, 0x00A5FF); // orange, as BGR
    FEditor->SendScintilla(QsciScintillaBase::SCI_INDICSETALPHA, kMatchIndicator, 90);
    FEditor->SendScintilla(QsciScintillaBase::SCI_INDICSETUNDER, kMatchIndicator, 1);

    FRefreshTimer->setSingleShot(true);
    FRefreshTimer->setInterval(kRefreshDelayMs);
    connect(FRefreshTimer, &QTimer::timeout, this, &TFindBar::Refresh);
    // Edits made while the bar is hidden start nothing, because OpenFind searches afresh when it
    // shows the bar.
    connect(FEditor, &QsciScintilla::textChanged, this, [this] {
        if (isVisible())
            FRefreshTimer->start();
    });
    // A change to the query searches at once, unlike edits to the document, which wait for the
    // timer.
    connect(EditFind, &QLineEdit::textChanged, this, &TFindBar::Refresh);
    for (QToolButton* check : {CheckMatchCase, CheckWholeWord, CheckRegularExpression})
        connect(check, &QToolButton::toggled, this, &TFindBar::Refresh);
    connect(ButtonNext, &QPushButton::clicked, this, &TFindBar::FindNext);
    connect(ButtonPrevious, &QPushButton::clicked, this, &TFindBar::FindPrevious);
    connect(ButtonReplace, &QPushButton::clicked, this, &TFindBar::ReplaceCurrent);
    connect(ButtonReplaceAll, &QPushButton::clicked, this, &TFindBar::ReplaceAll);
    connect(ButtonClose, &QPushButton::clicked, this, &TFindBar::CloseBar);
    ApplyTranslations();
    hide();
}

void TFindBar::ApplyTranslations() {
    EditFind->setPlaceholderText(Tr("find.find.placeholder"));
    EditReplace->setPlaceholderText(Tr("find.replace.placeholder"));
    CheckMatchCase->setToolTip(Tr("find.matchcase"));
    CheckWholeWord->setToolTip(Tr("find.wholeword"));
    CheckRegularExpression->setToolTip(Tr("find.regex"));
    ButtonPrevious->setText(Tr("find.previous"));
    ButtonNext->setText(Tr("find.next"));
    ButtonReplace->setText(Tr("find.replace"));
    ButtonReplaceAll->setText(Tr("find.replaceall"));
    ButtonClose->setToolTip(Tr("find.close"));
    ShowCount();
}

void TFindBar::OpenFind(bool replace) {
    if (FEditor->hasSelectedText()) {
        const QString selected = SelectedText();
        // A selection that spans lines is not taken as the query, and the previous query is kept.
        if (!selected.contains(QLatin1Char('\n')))
            EditFind->setText(selected);
    }
    FReplaceRow->setVisible(replace);
    show();
    (replace && !EditFind->text().isEmpty() ? EditReplace : EditFind)->setFocus();
    // Selecting the query lets typing replace it.
    EditFind->selectAll();
    Refresh();
}

void TFindBar::CloseBar() {
    // Stopped so that a pending refresh cannot repaint matches after the bar has closed.
    FRefreshTimer->stop();
    // FILLRANGE and CLEARRANGE act on the current indicator, so it is selected first. The whole
    // document is then cleared.
    FEditor->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, kMatchIndicator);
    FEditor->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0,
                           FEditor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    hide();
    FEditor->setFocus();
}

void TFindBar::Wipe() {
    CloseBar();
    for (QLineEdit* field : {EditFind, EditReplace}) {
        {
            // The query may be part of a note: the field's buffer is overwritten before it lets go of it, without
            // searching the blanks.
            const QSignalBlocker quiet(field);
            field->setText(QString(field->text().size(), QLatin1Char(' ')));
        }
        // clear() is not blocked, so when the field held text, textChanged runs Refresh with the
        // now empty query.
        field->clear();
    }
}

void TFindBar::Refresh() {
    // This search replaces any pending delayed one.
    FRefreshTimer->stop();
    FFinder.SetQuery(EditFind->text(),
                     {CheckMatchCase->isChecked(), CheckWholeWord->isChecked(), CheckRegularExpression->isChecked()});
    FText = SearchedText();
    FMatches = FFinder.FindAll(FText);
    FInEditor = ShownRanges(ByteRanges(FText, FMatches));
    // Brings the label back to the match count. ReplaceAll sets its figure only after its own
    // Refresh.
    FReplacedCount = -1;
    Highlight();
    ShowCount();
}

QString TFindBar::SearchedText() const {
    const auto* source = qobject_cast<const TSourceEditor*>(FEditor);
    if (source == nullptr || !source->ShowsBreaks())
        return FEditor->text();
    // When breaks are shown, Utf8Text supplies the text without them, so FMatches and the byte
    // ranges refer to the unbroken text that ShownRanges then maps.
    const TSecretString text(source->Utf8Text());
    return QString::fromUtf8(text.View().data(), static_cast<qsizetype>(text.Size()));
}

QString TFindBar::SelectedText() const {
    const auto* source = qobject_cast<const TSourceEditor*>(FEditor);
    return source != nullptr ? source->SelectedTextWithoutBreaks() : FEditor->selectedText();
}

QList<TTextMatch> TFindBar::ShownRanges(QList<TTextMatch> ranges) const {
    const auto* source = qobject_cast<const TSourceEditor*>(FEditor);
    if (source == nullptr || !source->ShowsBreaks())
        return ranges;
    for (TTextMatch& range : ranges) {
        // Each byte offset of the unbroken text is mapped to the editor's shown position, so a
        // break inside the match falls within the range.
        const long start = source->ShownPosition(static_cast<std::size_t>(range.Start));
        // Up to its last byte: a break right after the match is not part of it.
        const long end = range.Length > 0
                             ? source->ShownPosition(static_cast<std::size_t>(range.Start + range.Length - 1)) + 1
                             : start;
        range = {start, end - start};
    }
    return ranges;
}

void TFindBar::Highlight() {
    FEditor->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, kMatchIndicator);
    FEditor->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0,
                           FEditor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    for (const TTextMatch& match : FInEditor)
        FEditor->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(match.Start),
                               static_cast<long>(match.Length));
}

void TFindBar::ShowCount() {
    // The branches go in order: the figure from Replace All first, then an invalid query (only
    // when it is not empty), then an empty query, which clears the label, then no matches, then
    // the count.
    if (FReplacedCount >= 0)
        LabelCount->setText(Tr("find.replaced", {std::to_string(FReplacedCount)}));
    else if (!EditFind->text().isEmpty() && !FFinder.IsValid())
        LabelCount->setText(Tr("find.invalid"));
    else if (EditFind->text().isEmpty())
        LabelCount->clear();
    else if (FMatches.isEmpty())
        LabelCount->setText(Tr("find.nomatch"));
    else
        LabelCount->setText(Tr("find.count", {std::to_string(FMatches.size())}));
}

void TFindBar::Select(const TTextMatch& match) {
    // The anchor is at the start and the caret at the end, so FindNext, which searches from the
    // selection end, moves past this match.
    FEditor->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(match.Start),
                           static_cast<long>(match.Start + match.Length));
    FEditor->SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
}

qsizetype TFindBar::SelectedMatch() const {
    const long start = FEditor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
    const long end = FEditor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND);
    // The selection counts only when it covers one match exactly, in shown positions.
    for (qsizetype i = 0; i < FInEditor.size(); ++i)
        if (FInEditor[i].Start == start && FInEditor[i].Start + FInEditor[i].Length == end)
            return i;
    return -1;
}

void TFindBar::FindNext() {
    // A pending timer or a changed length means the matches may not fit the current text.
    if (FRefreshTimer->isActive() || FText.size() != SearchedText().size())
        Refresh();
    const long from = FEditor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND);
    if (const TTextMatch* match = FFinder.Next(FInEditor, from))
        Select(*match);
}

void TFindBar::FindPrevious() {
    if (FRefreshTimer->isActive() || FText.size() != SearchedText().size())
        Refresh();
    const long before = FEditor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
    if (const TTextMatch* match = FFinder.Previous(FInEditor, before))
        Select(*match);
}

void TFindBar::ReplaceCurrent() {
    // A read-only or disabled editor is left untouched.
    if (FEditor->isReadOnly() || !FEditor->isEnabled())
        return;
    // Searches again so that the match indices fit the text as it is now.
    Refresh();
    const qsizetype index = SelectedMatch();
    // When no match is selected, the first press only selects the next match, and a second press
    // replaces it.
    if (index < 0) {
        FindNext();
        return;
    }
    // The replacement is built from the UTF-16 text and match, then encoded to UTF-8, because
    // Scintilla takes byte lengths.
    const QByteArray replacement = FFinder.ReplacementFor(FText, FMatches[index], EditReplace->text()).toUtf8();
    const TTextMatch target = FInEditor[index];
    FEditor->beginUndoAction();
    FEditor->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, static_cast<unsigned long>(target.Start),
                           static_cast<long>(target.Start + target.Length));
    FEditor->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<unsigned long>(replacement.size()),
                           replacement.constData());
    FEditor->endUndoAction();
    // The caret goes after the inserted text, so the following FindNext starts beyond it and does
    // not match inside the replacement.
    FEditor->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(target.Start + replacement.size()),
                           static_cast<long>(target.Start + replacement.size()));
    // Positions after the replacement have shifted, so the matches are found again before moving
    // on.
    Refresh();
    FindNext();
}

// Replaced from the last match to the first, so that the byte positions of the ones still to come stay right;
// all of it is one step for Undo.
void TFindBar::ReplaceAll() {
    if (FEditor->isReadOnly() || !FEditor->isEnabled())
        return;
    Refresh();
    if (FMatches.isEmpty())
        return;
    FEditor->beginUndoAction();
    // i runs from FMatches.size() - 1 down to 0.
    for (qsizetype i = FMatches.size(); i-- > 0;) {
        const QByteArray replacement = FFinder.ReplacementFor(FText, FMatches[i], EditReplace->text()).toUtf8();
        FEditor->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, static_cast<unsigned long>(FInEditor[i].Start),
                               static_cast<long>(FInEditor[i].Start + FInEditor[i].Length));
        FEditor->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<unsigned long>(replacement.size()),
                               replacement.constData());
    }
    FEditor->endUndoAction();
    // Taken before Refresh, which finds the matches again and resets FReplacedCount.
    const int replaced = static_cast<int>(FMatches.size());
    Refresh();
    // With 3 matches replaced, the label shows the replaced figure 3 until the next Refresh.
    FReplacedCount = replaced;
    ShowCount();
}

bool TFindBar::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses in the two fields are handled, and everything else passes on.
    if (event->type() == QEvent::KeyPress && (watched == EditFind || watched == EditReplace)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            CloseBar();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Return in the replace field replaces. In the find field, Shift+Return searches
            // backwards and plain Return searches forwards.
            if (watched == EditReplace)
                ReplaceCurrent();
            else if (key->modifiers() & Qt::ShiftModifier)
                FindPrevious();
            else
                FindNext();
            // The key is consumed, so the field itself does not also act on it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
