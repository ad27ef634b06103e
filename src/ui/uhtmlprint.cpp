#include "ui/uhtmlprint.h"

#include <QBuffer>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextDocument>

namespace {
// Nothing a page names is loaded: the text document asks its own resource loader, which knows no network.
void Fill(QTextDocument& document, const QString& html) {
    document.setHtml(html);
}
} // namespace

QByteArray HtmlToPdf(const QString& html) {
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(300);
        QTextDocument document;
        Fill(document, html);
        document.print(&writer);
    }
    return pdf;
}

void PrintHtml(const QString& html, QPrinter& printer) {
    QTextDocument document;
    Fill(document, html);
    document.print(&printer);
}
