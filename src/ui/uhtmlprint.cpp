#include "ui/uhtmlprint.h"

#include "core/ufileio.h"
#include "lockleaf_version.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextDocument>

namespace {
// Nothing a page names is loaded: the text document asks its own resource loader, which knows no network.
void Fill(QTextDocument& document, const QString& html) {
    document.setHtml(html);
}

// layout: the page set-up a printer dialog chose; without one, A4 at 300 dots per inch.
QByteArray RenderPdf(const QString& html, const QString& title, const QPageLayout* layout, int resolution) {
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
        Fill(document, html);
        document.print(&writer);
    }
    return pdf;
}
} // namespace

QByteArray HtmlToPdf(const QString& html, const QString& title) {
    return RenderPdf(html, title, nullptr, 300);
}

void PrintHtml(const QString& html, const QString& title, QPrinter& printer) {
    // The printer would create its file readable by everyone the folder lets in; the page is rendered here
    // instead, with the page set-up the user chose, and written as every export is.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        const QPageLayout layout = printer.pageLayout();
        const QByteArray pdf = RenderPdf(html, title, &layout, printer.resolution());
        WriteFileAtomic(printer.outputFileName().toStdString(), pdf.toStdString(), TFileMode::OwnerOnly);
        return;
    }
    printer.setDocName(title);
    printer.setCreator(QStringLiteral(LOCKLEAF_PRODUCT_NAME));
    QTextDocument document;
    Fill(document, html);
    document.print(&printer);
}
