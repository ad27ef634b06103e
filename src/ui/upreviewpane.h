// The pane beside the editor that shows the current entry rendered as Markdown. It renders a moment after typing
// pauses (longer for long texts), never loads anything over the network, and opens a link in the browser only
// when it is clicked.
#pragma once

#include <QTextBrowser>

#include <string>

class QTimer;

class TPreviewPane : public QTextBrowser {
    Q_OBJECT
public:
    explicit TPreviewPane(QWidget* parent);

    // Takes the text to show; it is rendered once typing pauses.
    void ShowMarkdown(const std::string& text);
    // Renders what it was given now instead of waiting.
    void RenderNow();
    // The HTML the pane shows, as rendered from the Markdown.
    [[nodiscard]] const QString& RenderedHtml() const { return FHtml; }
    // Scrolls to the same place, as a fraction of the whole, as the editor shows.
    void FollowScroll(double fraction);
    void SetTextPixelSize(int pixels);
    // Forgets what it shows, overwriting its own copies of the text (the window is being locked).
    void Wipe();

    // Pictures and style sheets named by the text are never fetched.
    QVariant loadResource(int type, const QUrl& name) override;

private:
    QTimer* FRenderTimer;
    std::string FMarkdown;
    QString FHtml;
    double FScrollFraction = 0;
    bool FPending = false;
};
