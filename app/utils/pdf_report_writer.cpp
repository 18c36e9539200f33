/*
 * Lays a report table out over A4 pages and returns the PDF as bytes held in memory. The encoder
 * measures every column at full size, decides which columns share a page and at what scale, then
 * draws each such set of columns through all the rows before it starts the next set. Measuring and
 * drawing take their fonts from one helper and use the PDF writer as the device, so sizes are in
 * the same units throughout. The drawer borrows the writer, the painter and the table, and needs
 * the page height set before its first slice.
 */
#include "utils/pdf_report_writer.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

QString reportFontFamily()
{
    // The lambda runs once, on the first call, and the result is kept for the life of the process.
    // The loop goes on after a family is found, because the bold face has to be registered as well
    // for bold text to use it.
    static const QString family = [] {
        QString found;
        for (const char *file : {":/fonts/report/DejaVuSans.ttf", ":/fonts/report/DejaVuSans-Bold.ttf"}) {
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
            // A negative id means that the file could not be loaded; the family then comes from
            // the other file if that one loads.
            if (id >= 0 && found.isEmpty())
                found = QFontDatabase::applicationFontFamilies(id).value(0);
        }
        return found.isEmpty() ? QStringLiteral("DejaVu Sans") : found;
    }();
    return family;
}

namespace {

QFont reportFont(double points, bool bold)
{
    QFont font(reportFontFamily());
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setKerning(false);
    // Real glyphs in the file, never outlines: the text stays searchable and copyable.
    font.setStyleStrategy(QFont::PreferDefault);
    return font;
}

// Widths in points of every column at scale 1; the flexible ones get their least width here.
// Text is measured on the PDF itself: the screen's metrics are for another resolution and would
// make every column wider than what is drawn.
QList<double> naturalWidths(const ReportTable &table, QPaintDevice *device)
{
    const ReportPdfLayout &layout = table.pdf;
    const QFontMetricsF headerMetrics(reportFont(layout.headerSize, true), device);
    const QFontMetricsF bodyMetrics(reportFont(layout.bodySize, false), device);
    QList<double> widths;
    for (qsizetype c = 0; c < table.columns.size(); ++c) {
        const ReportColumn &column = table.columns[c];
        // A fixed column keeps its given width whatever it holds; longer text wraps and makes the
        // row higher instead.
        if (column.width == ReportColumn::Width::Fixed) {
            widths.append(column.value);
            continue;
        }
        // value(c) yields an empty cell when the header or a row has fewer cells than there are
        // columns, so a short row adds no width and is not read out of range.
        double widest = headerMetrics.horizontalAdvance(table.header.value(c).text());
        for (const QList<ReportCell> &row : table.rows)
            widest = std::max(widest, bodyMetrics.horizontalAdvance(row.value(c).text()));
        // Padding on both sides and one spare point, rounded up: text 50.3 wide with a padding of
        // 4 gives 59.3, so the column gets 60.
        const double content = std::ceil(widest + 2 * layout.padX + 1);
        // For a flexible column this is only a lower bound, which drawSlice may widen: content of
        // 240 is cut to 90, while content of 60 stays 60.
        widths.append(column.width == ReportColumn::Width::Flex ? std::min(content, PdfReport::kMinFlexWidth)
                                                                : content);
    }
    return widths;
}

struct Slice {
    // Indexes into the table's columns, in drawing order. Lists of drawn widths follow positions
    // in this list, whereas natural widths follow the table's own index.
    QList<int> columns;
    // Multiplies the columns' widths, the cell fonts, the padding and the least row height; the
    // page title keeps its full size.
    double scale = 1;
};

// The column sets of the pages side by side: one when the table fits, at most shrunk to the
// floor; otherwise the repeated columns and as many of the others as fit on each.
QList<Slice> slicesFor(const ReportTable &table, const QList<double> &widths, double available)
{
    QList<int> repeated, others;
    double repeatedWidth = 0, total = 0;
    for (int c = 0; c < widths.size(); ++c) {
        total += widths[c];
        if (table.columns[c].repeat) {
            repeated.append(c);
            repeatedWidth += widths[c];
        } else {
            others.append(c);
        }
    }
    // Nothing is enlarged here: a table narrower than the page stays at scale 1, and only flexible
    // columns take up the spare width.
    if (total <= available) {
        QList<int> all;
        for (int c = 0; c < widths.size(); ++c)
            all.append(c);
        return {{all, 1}};
    }
    // Shrinks just enough to fit. With 794 points available, a total of 900 would need 630 at the
    // floor, so it fits and is drawn at 794 / 900, about 0.88. A total of 1350 would need 945 and
    // has to be split.
    if (total * PdfReport::kMinScale <= available) {
        QList<int> all;
        for (int c = 0; c < widths.size(); ++c)
            all.append(c);
        return {{all, available / total}};
    }
    QList<Slice> slices;
    // The page's room expressed in unscaled widths, so natural widths can be added up directly:
    // 794 points at scale 0.7 hold about 1134.
    const double room = available / PdfReport::kMinScale;
    Slice current{repeated, PdfReport::kMinScale};
    double used = repeatedWidth;
    for (int c : others) {
        // With 150 of repeated columns and three others of 400, the first two reach 950; the third
        // would make 1350, above 1134, so it opens a new slice that starts again from 150. The
        // size check puts at least one column of its own in a slice before it is closed, so a very
        // wide column cannot leave behind a page of repeated columns alone.
        if (used + widths[c] > room && current.columns.size() > repeated.size()) {
            slices.append(current);
            current = {repeated, PdfReport::kMinScale};
            used = repeatedWidth;
        }
        current.columns.append(c);
        used += widths[c];
    }
    // The loop stores a slice only when the next one begins, so the last is added here. It is also
    // the single slice when every column is repeated.
    slices.append(current);
    return slices;
}

class PageDrawer {
public:
    // Keeps references only: the writer, the painter and the table must outlive the drawer.
    PageDrawer(QPdfWriter &writer, QPainter &painter, const ReportTable &table)
        : m_writer(writer), m_painter(painter), m_table(table)
    {
    }

    void drawSlice(const Slice &slice, const QList<double> &natural, double available, bool firstPage)
    {
        // Widths of this slice in page points; the flexible columns share what is left.
        QList<double> widths;
        // A first pass is needed because a flexible column's share depends on the width of all the
        // other columns in the slice.
        double fixed = 0, factors = 0;
        for (int c : slice.columns) {
            if (m_table.columns[c].width == ReportColumn::Width::Flex)
                factors += m_table.columns[c].value;
            else
                fixed += natural[c] * slice.scale;
        }
        for (int c : slice.columns) {
            // What the other columns leave is divided by factor: 300 points left with factors 2
            // and 1 give 200 and 100. The scaled natural width is the lower limit.
            if (m_table.columns[c].width == ReportColumn::Width::Flex)
                widths.append(std::max(natural[c] * slice.scale,
                                       (available - fixed) * m_table.columns[c].value / factors));
            else
                widths.append(natural[c] * slice.scale);
        }
        // The painter already starts on a first page, so a new one is needed only from the second
        // slice on.
        if (!firstPage)
            m_writer.newPage();
        // This call also draws the title, so it belongs after the page break and runs once for
        // each page.
        double y = pageTop();
        y = drawRow(slice, widths, m_table.header, y, slice.scale, true);
        for (const QList<ReportCell> &row : m_table.rows) {
            // The height is known before anything is drawn, so a row that would cross the bottom
            // margin moves to the next page whole. On a page 595 high the limit is 571: a row of
            // 22 starting at 560 would end at 582 and moves.
            const double height = rowHeight(slice, widths, row, slice.scale, false);
            if (y + height > m_pageHeight - PdfReport::kMargin) {
                m_writer.newPage();
                y = drawRow(slice, widths, m_table.header, pageTop(), slice.scale, true);
            }
            y = drawRow(slice, widths, row, y, slice.scale, false);
        }
    }

    double pageHeight() const { return m_pageHeight; }
    // Must be called before drawSlice: with the initial 0, every row would count as past the
    // bottom and start a new page.
    void setPageHeight(double height) { m_pageHeight = height; }

private:
    double pageTop()
    {
        const QFont font = reportFont(m_table.pdfTitleSize, true);
        m_painter.setFont(font);
        m_painter.setPen(Qt::black);
        const QFontMetricsF metrics(font, &m_writer);
        const QRectF area(PdfReport::kMargin, PdfReport::kMargin,
                          m_writer.pageLayout().fullRectPoints().width() - 2 * PdfReport::kMargin,
                          metrics.height());
        m_painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                           metrics.elidedText(m_table.title, Qt::ElideRight, area.width()));
        // Where the first row starts: a title 17 high gives 24 + 17 + 12 = 53.
        return PdfReport::kMargin + metrics.height() + PdfReport::kTitleGap;
    }

    double rowHeight(const Slice &slice, const QList<double> &widths, const QList<ReportCell> &row,
                     double scale, bool header) const
    {
        const ReportPdfLayout &layout = m_table.pdf;
        const QFontMetricsF metrics(
            reportFont((header ? layout.headerSize : layout.bodySize) * scale, header), &m_writer);
        double height = layout.rowHeight * scale;
        for (qsizetype i = 0; i < slice.columns.size(); ++i) {
            // The width is what the padding leaves for text, as in drawRow; the huge height lets
            // the wrapped text grow freely so that its real height can be read.
            const QRectF box(0, 0, widths[i] - 2 * layout.padX * scale, 1e6);
            const QRectF need =
                metrics.boundingRect(box, Qt::TextWordWrap, row.value(slice.columns[i]).text());
            height = std::max(height, need.height() + 2 * layout.padY * scale);
        }
        return height;
    }

    double drawRow(const Slice &slice, const QList<double> &widths, const QList<ReportCell> &row, double y,
                   double scale, bool header)
    {
        const ReportPdfLayout &layout = m_table.pdf;
        // Worked out from the same arguments as in drawSlice, so it equals the height used for the
        // page break.
        const double height = rowHeight(slice, widths, row, scale, header);
        const double padX = layout.padX * scale, padY = layout.padY * scale;
        double x = PdfReport::kMargin;
        for (qsizetype i = 0; i < slice.columns.size(); ++i) {
            const int c = slice.columns[i];
            const QRectF cell(x, y, widths[i], height);
            const ReportCell value = row.value(c);
            // The fill goes first; painted later it would cover the grid line.
            if (header)
                m_painter.fillRect(cell, m_table.headerFill);
            // Set again for each cell, because the text below changes the pen to the cell's
            // colour.
            m_painter.setPen(QPen(Qt::black, PdfReport::kGridLine));
            m_painter.setBrush(Qt::NoBrush);
            m_painter.drawRect(cell);
            m_painter.setFont(
                reportFont((header ? layout.headerSize : layout.bodySize) * scale, header || value.bold));
            m_painter.setPen(value.color.value_or(Qt::black));
            // The layout's centred header wins over the column's left alignment, but for the
            // header row only.
            const bool left = m_table.columns[c].alignLeft && !(header && layout.centreHeader);
            const Qt::Alignment align = (left ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter;
            m_painter.drawText(cell.adjusted(padX, padY, -padX, -padY), int(align) | Qt::TextWordWrap,
                               value.text());
            x += widths[i];
        }
        // The bottom of this row is the top of the next, which is how callers move down the page.
        return y + height;
    }

    QPdfWriter &m_writer;
    QPainter &m_painter;
    const ReportTable &m_table;
    double m_pageHeight = 0;
};

} // namespace

QByteArray encodePdf(const ReportTable &table)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope ends the painter and the writer before the bytes are returned, so the
        // document is complete by then.
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Tovrel"));
        writer.setTitle(table.title);
        // One device unit is one point, so every size below is in points.
        writer.setResolution(72);
        // Page margins are zero because the drawing code adds its own; the origin is then the
        // corner of the sheet. The layout is set before the painter begins so that it applies to
        // the first page too.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                         table.pdf.portrait ? QPageLayout::Portrait : QPageLayout::Landscape,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        QPainter painter(&writer);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF page = writer.pageLayout().fullRectPoints();
        const double available = page.width() - 2 * PdfReport::kMargin;
        const QList<double> natural = naturalWidths(table, &writer);
        PageDrawer drawer(writer, painter, table);
        drawer.setPageHeight(page.height());
        const QList<Slice> slices = slicesFor(table, natural, available);
        for (qsizetype s = 0; s < slices.size(); ++s)
            drawer.drawSlice(slices[s], natural, available, s == 0);
        painter.end();
    }
    return bytes;
}
