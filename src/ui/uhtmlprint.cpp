#include "ui/uhtmlprint.h"

#include "core/ufileio.h"
#include "lockleaf_version.h"
#include "ui/uprintpictures.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextDocument>

namespace {
using TPictures = std::vector<std::pair<QString, QImage>>;

// The width a picture may take on the page, in the pixels of a screen (a text document lays its pictures out in
// those on any device): the printable width less the 2 cm margins each side the printed document keeps.
qreal PictureWidth(const QPaintDevice& device) {
    constexpr qreal kScreenDpi = 96;
    const qreal inches = device.widthMM() / 25.4 - 2 * 2 / 2.54;
    return std::max<qreal>(inches * kScreenDpi, kScreenDpi);
}

// Nothing a page names is loaded: the text document asks its own resource loader, which knows no network, and
// is given the page's own pictures. The page's text, in the form the document takes it, is wiped once read.
void Fill(QTextDocument& document, const TPrintablePage& page, const TPictures& pictures, const QPaintDevice& device) {
    QString html = QString::fromUtf8(page.Html.View().data(), static_cast<qsizetype>(page.Html.Size()));
    document.setHtml(html);
    html.fill(QLatin1Char(' '));
    AddPagePictures(document, pictures, PictureWidth(device));
}

// layout: the page set-up a printer dialog chose; without one, A4 at 300 dots per inch.
QByteArray RenderPdf(const TPrintablePage& page, const QString& title, const QPageLayout* layout, int resolution) {
    const TPictures pictures = DecodePagePictures(page.Pictures);
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        if (layout != nullptr)
            writer.setPageLayout(*layout);
        else
            writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(resolution);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral(LOCKLEAF_PRODUCT_NAME));
        QTextDocument document;
        Fill(document, page, pictures, writer);
        document.print(&writer);
    }
    return pdf;
}
} // namespace

QByteArray HtmlToPdf(const TPrintablePage& page, const QString& title) {
    return RenderPdf(page, title, nullptr, 300);
}

void PrintHtml(const TPrintablePage& page, const QString& title, QPrinter& printer) {
    // The printer would create its file readable by everyone the folder lets in; the page is rendered here
    // instead, with the page set-up the user chose, and written as every export is.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        const QPageLayout layout = printer.pageLayout();
        const QByteArray pdf = RenderPdf(page, title, &layout, printer.resolution());
        WriteFileAtomic(printer.outputFileName().toStdString(), pdf.toStdString(), TFileMode::OwnerOnly);
        return;
    }
    printer.setDocName(title);
    printer.setCreator(QStringLiteral(LOCKLEAF_PRODUCT_NAME));
    const TPictures pictures = DecodePagePictures(page.Pictures);
    QTextDocument document;
    Fill(document, page, pictures, printer);
    document.print(&printer);
}
