#include "udisplaybreaks.h"

#include "uscintillacall.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>

namespace {

using Sci = QsciScintillaBase;

// The editor's bytes, read as they lie on either side of its buffer's gap: asking for one range across the gap
// would move the gap away from where the typing is.
class TEditorBytes {
public:
    explicit TEditorBytes(const QsciScintilla& editor) {
        const long length = SciCall(editor, Sci::SCI_GETLENGTH);
        FGap = SciCall(editor, Sci::SCI_GETGAPPOSITION);
        FBefore = Part(editor, 0, FGap);
        FAfter = Part(editor, FGap, length);
    }

    // Appends the bytes [from, to) to out.
    void Append(long from, long to, std::string& out) const {
        if (from < FGap)
            out.append(FBefore + from, static_cast<std::size_t>(std::min(to, FGap) - from));
        if (to > FGap) {
            const long start = std::max(from, FGap);
            out.append(FAfter + (start - FGap), static_cast<std::size_t>(to - start));
        }
    }

private:
    static const char* Part(const QsciScintilla& editor, long from, long to) {
        if (to <= from)
            return nullptr;
        return reinterpret_cast<const char*>(
            editor.SendScintilla(Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), to - from));
    }

    long FGap = 0;
    const char* FBefore = nullptr;
    const char* FAfter = nullptr;
};

} // namespace

TDisplayBreaks::TDisplayBreaks(QsciScintilla& editor) : QObject(&editor), FEditor(editor) {
    connect(&FEditor, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char*, int length, int, int, int, int, int, int) {
                Modified(position, type, length);
            });
}

void TDisplayBreaks::Start(std::vector<long> positions) {
    FActive = true;
    FBreaks = std::move(positions);
    ForgetHistory();
}

void TDisplayBreaks::Clear() {
    FActive = false;
    FBreaks = {};
    ForgetHistory();
}

void TDisplayBreaks::ForgetHistory() {
    FHistory = {};
    FDone = 0;
}

bool TDisplayBreaks::IsBreakAt(long position) const {
    return std::binary_search(FBreaks.begin(), FBreaks.end(), position);
}

void TDisplayBreaks::CopyText(std::string& text) const {
    const long length = SciCall(FEditor, Sci::SCI_GETLENGTH);
    const TEditorBytes bytes(FEditor);
    text.clear();
    text.reserve(static_cast<std::size_t>(length) - FBreaks.size());
    long from = 0;
    for (const long at : FBreaks) {
        bytes.Append(from, at, text);
        from = at + 1;
    }
    bytes.Append(from, length, text);
}

std::string TDisplayBreaks::TextOf(long from, long to) const {
    const TEditorBytes bytes(FEditor);
    std::string text;
    auto at = std::lower_bound(FBreaks.begin(), FBreaks.end(), from);
    for (; at != FBreaks.end() && *at < to; ++at) {
        bytes.Append(from, *at, text);
        from = *at + 1;
    }
    bytes.Append(from, to, text);
    return text;
}

long TDisplayBreaks::DisplayPosition(std::size_t offset) const {
    // Break i stands before the text's byte FBreaks[i] - i; those values never fall.
    std::size_t before = 0;
    std::size_t count = FBreaks.size();
    while (count > 0) {
        const std::size_t half = count / 2;
        const std::size_t middle = before + half;
        if (static_cast<std::size_t>(FBreaks[middle]) - middle <= offset) {
            before = middle + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return static_cast<long>(offset + before);
}

void TDisplayBreaks::Modified(long position, int type, long length) {
    // Taken from the notices before a change: QsciScintilla announces the change itself (textChanged) from the
    // notice after it, to handlers that may read the text right away.
    if (!FActive || length <= 0)
        return;
    if (type & Sci::SC_MOD_BEFOREINSERT)
        Inserted(position, length, type);
    else if (type & Sci::SC_MOD_BEFOREDELETE)
        Deleted(position, length, type);
}

void TDisplayBreaks::Inserted(long position, long length, int type) {
    const auto first = std::lower_bound(FBreaks.begin(), FBreaks.end(), position);
    for (auto at = first; at != FBreaks.end(); ++at)
        *at += length;
    const TAction* action = Record(false, type);
    if (action == nullptr || !action->Deletion || action->Offsets.empty())
        return;
    // An undone deletion: its bytes are back where they were, and so are the breaks among them.
    std::vector<long> restored;
    restored.reserve(action->Offsets.size());
    for (const long offset : action->Offsets)
        restored.push_back(position + offset);
    FBreaks.insert(std::lower_bound(FBreaks.begin(), FBreaks.end(), position), restored.begin(), restored.end());
}

void TDisplayBreaks::Deleted(long position, long length, int type) {
    const auto first = std::lower_bound(FBreaks.begin(), FBreaks.end(), position);
    const auto last = std::lower_bound(first, FBreaks.end(), position + length);
    std::vector<long> taken;
    taken.reserve(static_cast<std::size_t>(last - first));
    for (auto at = first; at != last; ++at)
        taken.push_back(*at - position);
    for (auto at = last; at != FBreaks.end(); ++at)
        *at -= length;
    FBreaks.erase(first, last);
    if (TAction* action = Record(true, type); action != nullptr && action->Deletion)
        action->Offsets = std::move(taken);
}

TDisplayBreaks::TAction* TDisplayBreaks::Record(bool deletion, int type) {
    if (type & Sci::SC_PERFORMED_UNDO) {
        // Undoing an insertion deletes, undoing a deletion inserts.
        if (FDone == 0 || FHistory[FDone - 1].Deletion == deletion) {
            ForgetHistory();
            return nullptr;
        }
        return &FHistory[--FDone];
    }
    if (type & Sci::SC_PERFORMED_REDO) {
        if (FDone >= FHistory.size() || FHistory[FDone].Deletion != deletion) {
            ForgetHistory();
            return nullptr;
        }
        return &FHistory[FDone++];
    }
    // A change the editor keeps no undo record of has none here either.
    if (SciCall(FEditor, Sci::SCI_GETUNDOCOLLECTION) == 0)
        return nullptr;
    FHistory.resize(FDone);
    FHistory.push_back({deletion, {}});
    ++FDone;
    return &FHistory.back();
}
