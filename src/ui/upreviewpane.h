// The pane beside the editor that shows the current entry rendered as Markdown. It renders a moment after typing
// pauses (longer for long texts), never loads anything over the network, and opens a link in the browser only
// when it is clicked. Pictures of the entry's own attachments are shown, decoded on a worker; a click on an
// attachment asks the window to save it.
#pragma once

#include "model/uentrytreenode.h"
#include "ui/upreviewpictures.h"

#include <QTextBrowser>

#include <string>

class QTimer;
class TDocumentSession;

class TPreviewPane : public QTextBrowser {
    Q_OBJECT
public:
    explicit TPreviewPane(QWidget* parent);

    // Where the shown entry's attachments are looked up, by the entry's id, each time they are needed. The
    // decoded pictures are dropped when the session replaces its tree.
    void SetSession(TDocumentSession& session);
    // Takes the text to show, and the entry whose attachments it names; it is rendered once typing pauses.
    void ShowMarkdown(const std::string& text, TEntryId entry = kNoEntryId);
    // Renders what it was given now instead of waiting.
    void RenderNow();
    // The HTML the pane shows, as rendered from the Markdown.
    [[nodiscard]] const QString& RenderedHtml() const { return FHtml; }
    // Scrolls to the same place, as a fraction of the whole, as the editor shows.
    void FollowScroll(double fraction);
    void SetTextPixelSize(int pixels);
    // Forgets what it shows, overwriting its own copies of the text and dropping the decoded pictures (the
    // window is being locked).
    void Wipe();

    // Pictures and style sheets named by the text are never fetched; only the entry's own pictures are shown.
    QVariant loadResource(int type, const QUrl& name) override;

signals:
    // A link to an attachment (or a picture) was clicked: the window offers to save it.
    void AttachmentClicked(TEntryId entry, const QString& name);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    [[nodiscard]] const TAttachment* FindShownAttachment(const std::string& name) const;
    // Lays the rendered page out again, so that pictures decoded since, or a new width, are shown.
    void Relayout();

    TDocumentSession* FSession = nullptr;
    TPreviewPictures FPictures;
    QTimer* FRenderTimer;
    QTimer* FRelayoutTimer;
    std::string FMarkdown;
    TEntryId FEntry = kNoEntryId;
    QString FHtml;
    double FScrollFraction = 0;
    bool FPending = false;
    bool FShowsPictures = false;
    int FLaidOutWidth = 0;
};
