// Printing an exported page: as a PDF kept in memory (written to disk by the caller, owner-only), or on a
// printer the user chose.
#pragma once

#include <QByteArray>
#include <QString>

class QPrinter;

[[nodiscard]] QByteArray HtmlToPdf(const QString& html);
void PrintHtml(const QString& html, QPrinter& printer);
