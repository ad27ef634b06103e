#include "ui/upreviewpane.h"

#include "crypto/ulockleafcrypto.h"
#include "model/udatamodel.h"
#include "session/udocumentsession.h"
#include "tools/umarkdownhtml.h"

#include <QDesktopServices>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

namespace {
constexpr int kShortDelayMs = 200;
constexpr int kLongDelayMs = 800;
constexpr std::size_t kLongText = 256 * 1024;

bool OpensInTheBrowser(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

// The name an "attachment:" URL of the page names; QUrl may have decoded some of its escapes, the name's own
// decoding reads either.
std::string AttachmentNameOfUrl(const QUrl& url) {
    return AttachmentNameOfLink(url.toString(QUrl::FullyEncoded).toStdString());
}
} // namespace

TPreviewPane::TPreviewPane(QWidget* parent)
    : QTextBrowser(parent), FPictures(this, [this] { FRelayoutTimer->start(); }), FRenderTimer(new QTimer(this)),
      FRelayoutTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("FPreview"));
    setOpenLinks(false);
    // Tables, quotes and code set apart as a rendered page shows them.
    document()->setDefaultStyleSheet(
        QStringLiteral("table { border-collapse: collapse; margin: 4px 0; }"
                       "th, td { border: 1px solid #a0a0a0; padding: 2px 6px; }"
                       "th { background-color: #f0f0f0; }"
                       "blockquote { margin-left: 12px; color: #505050; }"
                       "pre, code { background-color: #f4f4f4; font-family: monospace; }"));
    setOpenExternalLinks(false);
    FRenderTimer->setSingleShot(true);
    connect(FRenderTimer, &QTimer::timeout, this, &TPreviewPane::RenderNow);
    // Pictures decoded at once, or a splitter dragged, lay the page out once.
    FRelayoutTimer->setSingleShot(true);
    FRelayoutTimer->setInterval(50);
    connect(FRelayoutTimer, &QTimer::timeout, this, &TPreviewPane::Relayout);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (OpensInTheBrowser(url))
            QDesktopServices::openUrl(url);
        else if (const std::string name = AttachmentNameOfUrl(url); !name.empty() && FEntry != kNoEntryId)
            emit AttachmentClicked(FEntry, QString::fromStdString(name));
    });
}

void TPreviewPane::SetSession(TDocumentSession& session) {
    FSession = &session;
    // The new tree's entries have other ids; what the old one's pictures were is of no use and not kept.
    connect(&session, &TDocumentSession::TreeAboutToBeReplaced, this, [this] {
        FEntry = kNoEntryId;
        FPictures.Clear();
    });
}

const TAttachment* TPreviewPane::FindShownAttachment(const std::string& name) const {
    if (FSession == nullptr || FEntry == kNoEntryId || FSession->IsSealed())
        return nullptr;
    const TEntryTreeNode* entry = FSession->Model().FindEntry(FEntry);
    return entry != nullptr ? FindAttachment(*entry, name) : nullptr;
}

void TPreviewPane::ShowMarkdown(const std::string& text, TEntryId entry) {
    FEntry = entry;
    FMarkdown = text;
    FPending = true;
    FRenderTimer->start(text.size() > kLongText ? kLongDelayMs : kShortDelayMs);
}

void TPreviewPane::RenderNow() {
    FRenderTimer->stop();
    if (!FPending)
        return;
    FPending = false;
    // Every picture is named by its link, which loadResource reads; one the entry lacks shows the broken mark.
    // A click on a picture or on a file's link saves it.
    FShowsPictures = false;
    const TAttachmentLookup attachments = [this](const std::string& name, bool picture) {
        const TAttachment* attachment = FindShownAttachment(name);
        TAttachmentHtml shown;
        if (picture && (attachment == nullptr || IsPictureMediaType(attachment->MediaType))) {
            FShowsPictures = true;
            shown.Kind = TAttachmentHtml::TKind::Picture;
            shown.Url = AttachmentLink(name);
            shown.Href = attachment != nullptr ? shown.Url : std::string();
        } else if (attachment != nullptr) {
            shown.Kind = TAttachmentHtml::TKind::Link;
            shown.Url = AttachmentLink(name);
        }
        return shown;
    };
    // The note's text in another form: wiped before it is freed, as a lock leaves none behind.
    std::string html = MarkdownToHtml(FMarkdown, 0, attachments);
    FHtml.fill(QLatin1Char(' '));
    FHtml = QString::fromStdString(html);
    SecureWipe(html.data(), html.size());
    FLaidOutWidth = viewport()->width();
    setHtml(FHtml);
    FollowScroll(FScrollFraction);
}

void TPreviewPane::Relayout() {
    if (FHtml.isEmpty() || !FShowsPictures)
        return;
    // The document keeps what loadResource gave it until its text is set again.
    FLaidOutWidth = viewport()->width();
    const int scrolled = verticalScrollBar()->value();
    setHtml(FHtml);
    verticalScrollBar()->setValue(scrolled);
}

void TPreviewPane::resizeEvent(QResizeEvent* event) {
    QTextBrowser::resizeEvent(event);
    if (FShowsPictures && viewport()->width() != FLaidOutWidth)
        FRelayoutTimer->start();
}

void TPreviewPane::FollowScroll(double fraction) {
    FScrollFraction = fraction;
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(static_cast<int>(fraction * bar->maximum()));
}

void TPreviewPane::SetTextPixelSize(int pixels) {
    QFont shown = font();
    shown.setPixelSize(std::max(6, pixels));
    document()->setDefaultFont(shown);
}

QVariant TPreviewPane::loadResource(int type, const QUrl& name) {
    if (type != QTextDocument::ImageResource || name.scheme() != QLatin1String("attachment"))
        return {};
    const std::string attachmentName = AttachmentNameOfUrl(name);
    const TAttachment* attachment = attachmentName.empty() ? nullptr : FindShownAttachment(attachmentName);
    if (attachment == nullptr)
        return TPreviewPictures::Broken();
    // The page's margins on both sides, and a little room so that no horizontal scroll bar appears.
    const int width = viewport()->width() - 2 * static_cast<int>(document()->documentMargin()) - 4;
    return FPictures.Picture(*attachment, width);
}

void TPreviewPane::Wipe() {
    FRenderTimer->stop();
    FRelayoutTimer->stop();
    FPending = false;
    FEntry = kNoEntryId;
    FShowsPictures = false;
    FPictures.Clear();
    FMarkdown.resize(FMarkdown.capacity());
    SecureWipe(FMarkdown.data(), FMarkdown.size());
    std::string().swap(FMarkdown);
    FHtml.fill(QLatin1Char(' '));
    FHtml.clear();
    clear();
}
