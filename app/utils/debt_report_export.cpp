/*
 * Builds a group's payment report as a three-column table and shares it as a workbook or a PDF.
 * Both share functions take the same path: debtReportTable lays out the rows, an encoder turns the
 * table into bytes, and writeAndShare writes the file and then starts the share.
 */
#include "utils/debt_report_export.h"

#include "utils/day_text.h"
#include "utils/export_file.h"
#include "utils/pdf_report_writer.h"
#include "utils/xlsx_writer.h"

namespace {

constexpr double kNumberWidth = 30;
// This and the next value go to Flex columns, so they are shares, 3 to 2, and not a width like the
// number column's.
constexpr double kNameShare = 3;
constexpr double kDateShare = 2;
constexpr double kPdfTextSize = 10;
constexpr double kPdfPadding = 6;
constexpr double kPdfRowHeight = 24;

Task<> writeAndShare(QPointer<QWidget> screen, const DebtExport &input, const QByteArray &bytes,
                     const QString &extension)
{
    const QString path = exportfile::write(
        exportfile::folder(), debtReportFileName(input.groupName, input.today, extension), bytes);
    // Writing needs no screen, so the file is kept even when the screen has gone; only the share
    // is skipped.
    if (!screen)
        co_return;
    co_await exportfile::share(screen, path, QStringLiteral("To'lov holati — ") + input.groupName);
}

} // namespace

ReportTable debtReportTable(const DebtExport &input)
{
    ReportTable table;
    table.sheetName = QStringLiteral("Tolovlar");
    table.title = input.groupName + QStringLiteral(" — to'lov holati (") + twoDigits(input.today.day()) +
                  QLatin1Char('.') + twoDigits(input.today.month()) + QLatin1Char('.') +
                  QString::number(input.today.year()) + QStringLiteral(" holatiga)");
    table.titleSize = 13;
    table.pdfTitleSize = 14;
    // Designated initialisers must follow the order in which ReportPdfLayout declares its fields.
    table.pdf = ReportPdfLayout{.portrait = true,
                                .headerSize = kPdfTextSize,
                                .bodySize = kPdfTextSize,
                                .rowHeight = kPdfRowHeight,
                                .padX = kPdfPadding,
                                .padY = kPdfPadding,
                                .centreHeader = true};
    // Columns, header and each row hold three entries in the same order: number, name, date. A new
    // column has to be added in all three places.
    table.columns = {ReportColumn{ReportColumn::Width::Fixed, kNumberWidth, false, true},
                     ReportColumn{ReportColumn::Width::Flex, kNameShare, true, true},
                     ReportColumn{ReportColumn::Width::Flex, kDateShare, true, false}};
    table.header = {ReportCell(QStringLiteral("№"), true), ReportCell(QStringLiteral("O'quvchi"), true),
                    ReportCell(QStringLiteral("Chek amal qilish muddati"), true)};
    qint64 number = 0;
    for (const DebtExportRow &line : input.rows) {
        // The number is raised before use, so rows count from 1 in the order of `input.rows`.
        QList<ReportCell> row{ReportCell(++number), ReportCell(line.studentName),
                              ReportCell(line.validUntil)};
        if (line.debtor) {
            // The loop takes cells by reference so that the style lands in the row itself, and it
            // runs before the append below, which copies the row into the table.
            for (ReportCell &cell : row) {
                cell.bold = true;
                cell.color = kDebtorRed;
            }
        }
        table.rows.append(row);
    }
    return table;
}

QString debtReportFileName(const QString &groupName, const QDate &today, const QString &extension)
{
    return QStringLiteral("tolovlar_") + exportfile::sanitizeName(groupName) + QLatin1Char('_') +
           QStringLiteral("%1-%2-%3")
               .arg(today.year(), 4, 10, QLatin1Char('0'))
               .arg(twoDigits(today.month()), twoDigits(today.day())) +
           extension;
}

Task<> shareDebtReportExcel(QPointer<QWidget> screen, DebtExport input)
{
    // Empty bytes end the export here, before a file is written or shared.
    const QByteArray bytes = encodeXlsx(debtReportTable(input));
    if (bytes.isEmpty())
        co_return;
    co_await writeAndShare(screen, input, bytes, QStringLiteral(".xlsx"));
}

Task<> shareDebtReportPdf(QPointer<QWidget> screen, DebtExport input)
{
    co_await writeAndShare(screen, input, encodePdf(debtReportTable(input)), QStringLiteral(".pdf"));
}
