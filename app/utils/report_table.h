#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

// A report as a table, the one input of the workbook and PDF writers: a title, a header row and
// body rows of cells that hold text or a whole number.
struct ReportCell {
    ReportCell() = default;
    ReportCell(QString text, bool bold = false) : value(std::move(text)), bold(bold) {}
    ReportCell(qint64 number) : value(number) {}

    std::variant<QString, qint64> value;
    bool bold = false;
    std::optional<QColor> color; // the font's; black when none
    std::optional<QColor> fill;  // the workbook's cell fill; the PDF paints no body fills
    bool border = true;          // thin, on all four sides

    QString text() const
    {
        if (const auto *number = std::get_if<qint64>(&value))
            return QString::number(*number);
        return std::get<QString>(value);
    }
    bool isNumber() const { return std::holds_alternative<qint64>(value); }
};

// How the PDF sizes a column; the workbook sets no widths.
struct ReportColumn {
    enum class Width { Fixed, Flex, Content };
    Width width = Width::Content;
    double value = 0; // points for Fixed, the factor for Flex
    bool alignLeft = false;
    // Repeated on every slice of a table too wide for one page (the number and the name).
    bool repeat = false;
};

// The PDF's page and cell sizes, in points; the defaults are those of the wide attendance report.
struct ReportPdfLayout {
    bool portrait = false;
    double headerSize = 9;
    double bodySize = 8.5;
    double rowHeight = 22; // the least height of a row
    double padX = 4;
    double padY = 3;
    bool centreHeader = false; // header cells centred whatever their column's alignment
};

struct ReportTable {
    QString sheetName;
    QString title;
    double titleSize = 13;    // workbook; the PDF's page header has its own size
    double pdfTitleSize = 14; // points
    QList<ReportColumn> columns;
    QList<ReportCell> header;
    QList<QList<ReportCell>> rows;
    QColor headerFill{0xEE, 0xF2, 0xFF};
    ReportPdfLayout pdf;
};
