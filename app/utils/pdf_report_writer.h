#pragma once

#include "utils/report_table.h"

#include <QByteArray>

// The table as an A4 PDF (landscape unless its layout says portrait) with 24-point margins: the title on
// every page, the header row repeated on top of each page. A table wider than the page is first drawn
// smaller, down to `kMinScale`, and past that continues on further pages with the repeated columns in front.
namespace PdfReport {
constexpr double kMargin = 24;
constexpr double kTitleGap = 12;
constexpr double kGridLine = 0.6;
constexpr double kMinScale = 0.7;
constexpr double kMinFlexWidth = 90; // the name column's least width before the table shrinks
} // namespace PdfReport

QByteArray encodePdf(const ReportTable &table);

// The family the reports are written in: DejaVu Sans, bundled, which has the signs and letters
// the reports hold (№, —, −, ±, Uzbek and Cyrillic names).
QString reportFontFamily();
