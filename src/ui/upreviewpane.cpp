#include "ui/upreviewpane.h"

#include "crypto/ulockleafcrypto.h"
#include "tools/umarkdownhtml.h"

#include <QDesktopServices>
#include <QScrollBar>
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
} // namespace

TPreviewPane::TPreviewPane(QWidget* parent) : QTextBrowser(parent), FRenderTimer(new QTimer(this)) {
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
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
        if (OpensInTheBrowser(url))
            QDesktopServices::openUrl(url);
    });
}

void TPreviewPane::ShowMarkdown(const std::string& text) {
    FMarkdown = text;
    FPending = true;
    FRenderTimer->start(text.size() > kLongText ? kLongDelayMs : kShortDelayMs);
}

void TPreviewPane::RenderNow() {
    FRenderTimer->stop();
    if (!FPending)
        return;
    FPending = false;
    // The note's text in another form: wiped before it is freed, as a lock leaves none behind.
    std::string html = MarkdownToHtml(FMarkdown);
    FHtml.fill(QLatin1Char(' '));
    FHtml = QString::fromStdString(html);
    SecureWipe(html.data(), html.size());
    setHtml(FHtml);
    FollowScroll(FScrollFraction);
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

QVariant TPreviewPane::loadResource(int, const QUrl&) {
    return {};
}

void TPreviewPane::Wipe() {
    FRenderTimer->stop();
    FPending = false;
    FMarkdown.resize(FMarkdown.capacity());
    SecureWipe(FMarkdown.data(), FMarkdown.size());
    std::string().swap(FMarkdown);
    FHtml.fill(QLatin1Char(' '));
    FHtml.clear();
    clear();
}
