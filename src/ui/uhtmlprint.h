// Printing an exported page: as a PDF kept in memory (written to disk by the caller, owner-only), or on a
// printer the user chose. The title names the notebook in the PDF's properties and in the printer's queue. The
// page's pictures are decoded before it is laid out.
#pragma once

#include "tools/uhtmlexport.h"

#include <QByteArray>
#include <QString>

class QPrinter;

[[nodiscard]] QByteArray HtmlToPdf(const TPrintablePage& page, const QString& title);
// A printer set to print into a PDF file gets it as an export would: written whole, owner-only. Throws
// ESystemFailure when that file cannot be written.
void PrintHtml(const TPrintablePage& page, const QString& title, QPrinter& printer);
