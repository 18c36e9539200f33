/*
 * Turns answer keys into bordered two-row tables and flows them down PDF pages. answerKeyTables
 * cuts one variant into tables as plain data, without any measuring. BlockFlow then measures each
 * table, starts a new page when it would not fit, and draws it. One BlockFlow serves all the keys
 * of a call, so its vertical position carries over from variant to variant. Positions are points
 * from the top left corner of the page.
 */
#include "screens/courses/paper/answer_key_block.h"

#include "utils/pdf_report_writer.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

using namespace answerkeyblock;

namespace {

const QString kSheetNumberTitle = QStringLiteral("Titul");
const QString kNoLetters = QStringLiteral("-");
// Free points left and right of a cell's text. rowHeight and drawRow both subtract it, so that
// text wraps at the width it was measured for.
constexpr double kSidePadding = 2;
constexpr int kCellFlags = Qt::AlignCenter | Qt::TextWrapAnywhere;

// Sizes are points; the painter works in points.
QFont keyFont(double points, bool bold, const QPaintDevice *device)
{
    QFont font(reportFontFamily());
    // Cancels the device's own conversion from points to dots, since placePainter scales the
    // painter as well. At 300 dpi size 12 becomes 2.88, which is 12 device units, and the
    // painter's 300/72 brings them to 12 points.
    font.setPointSizeF(points * 72.0 / device->logicalDpiY());
    font.setBold(bold);
    font.setKerning(false);
    // Real glyphs in the file: the keys stay searchable.
    font.setStyleStrategy(QFont::PreferDefault);
    return font;
}

// Keeps the writing position while blocks are added: m_y is the top of the next thing to draw. The
// writer and painter are held by reference and must outlive it.
class BlockFlow {
public:
    BlockFlow(QPdfWriter &writer, QPainter &painter) : m_writer(writer), m_painter(painter)
    {
        // The full sheet of paper, so kMargin is taken off here. On A4, 595 by 842 points, this
        // leaves a width of 539 and a lowest y of 814.
        const QRectF paper = writer.pageLayout().fullRectPoints();
        m_width = paper.width() - 2 * kMargin;
        m_bottom = paper.height() - kMargin;
        placePainter();
    }

    void add(const QString &name, const AnswerKeyVariant &key)
    {
        const QList<AnswerKeyTable> tables = answerKeyTables(key);
        // Includes the gap below the name, which is taken off again for the text rectangle. An
        // empty name takes no height at all.
        const double nameHeight =
            name.isEmpty() ? 0 : textHeight(name, kNameFontSize, true, m_width) + kNameGap;
        for (qsizetype t = 0; t < tables.size(); ++t) {
            const QList<double> widths = columnWidths(tables[t]);
            const double numbersHeight = rowHeight(tables[t].numbers, widths);
            const double answersHeight = rowHeight(tables[t].answers, widths);
            // The name stays with the first table.
            const double need = numbersHeight + answersHeight + (t == 0 ? nameHeight : 0);
            // Decided before anything of the table is drawn, so its two rows stay on one page. At
            // the top of a page the second test prevents a break: a table taller than the page
            // would otherwise leave an empty page before it.
            if (m_y + need > m_bottom && m_y > kMargin)
                newPage();
            if (t == 0 && !name.isEmpty()) {
                m_painter.setFont(keyFont(kNameFontSize, true, m_painter.device()));
                m_painter.setPen(Qt::black);
                m_painter.drawText(QRectF(kMargin, m_y, m_width, nameHeight - kNameGap),
                                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, name);
                m_y += nameHeight;
            }
            drawRow(tables[t].numbers, widths, numbersHeight);
            drawRow(tables[t].answers, widths, answersHeight);
            m_y += kTableGap;
        }
        // Comes on top of the last table's gap, so 6 + 14 = 20 points separate two variants.
        m_y += kBlockGap;
    }

private:
    void placePainter()
    {
        // Starting from the identity keeps the scale from multiplying up when this runs again for
        // each new page.
        m_painter.resetTransform();
        m_painter.scale(m_writer.resolution() / 72.0, m_writer.resolution() / 72.0);
        m_y = kMargin;
    }

    void newPage()
    {
        m_writer.newPage();
        placePainter();
    }

    double textHeight(const QString &text, double points, bool bold, double width) const
    {
        // The font is sized for the device, so its measures are in the painter's points.
        const QFontMetricsF metrics(keyFont(points, bold, m_painter.device()), m_painter.device());
        // The height of 1e6 stands for no limit, so the text wraps at the width and grows
        // downwards as far as it needs.
        return metrics.boundingRect(QRectF(0, 0, width, 1e6), kCellFlags | Qt::TextWordWrap, text).height();
    }

    QList<double> columnWidths(const AnswerKeyTable &table) const
    {
        // Weights are shares of the full width. A full first table weighs 1.3 + 20 = 21.3, which
        // gives the sheet number 32.9 of 539 points and a question 25.3. A last table of 5
        // questions stretches to 107.8 each. The widths serve both rows, because answerKeyTables
        // adds their cells in pairs of equal weight.
        double total = 0;
        for (const AnswerKeyCell &cell : table.numbers)
            total += cell.weight;
        QList<double> widths;
        for (const AnswerKeyCell &cell : table.numbers)
            widths.append(m_width * cell.weight / total);
        return widths;
    }

    double rowHeight(const QList<AnswerKeyCell> &row, const QList<double> &widths) const
    {
        // The tallest cell sets the height of the whole row. The lower limit of 1 keeps the
        // wrapping width positive in a very narrow column.
        double text = 0;
        for (qsizetype i = 0; i < row.size(); ++i)
            text = std::max(text, textHeight(row[i].text, kCellFontSize, row[i].bold,
                                             std::max(1.0, widths[i] - 2 * kSidePadding)));
        return text + 2 * kCellPadding;
    }

    void drawRow(const QList<AnswerKeyCell> &row, const QList<double> &widths, double height)
    {
        double x = kMargin;
        for (qsizetype i = 0; i < row.size(); ++i) {
            // Neighbouring cells share an edge, so their borders fall on each other and look like
            // one line.
            const QRectF cell(x, m_y, widths[i], height);
            m_painter.setPen(QPen(Qt::black, kLine));
            m_painter.setBrush(Qt::NoBrush);
            m_painter.drawRect(cell);
            m_painter.setFont(keyFont(kCellFontSize, row[i].bold, m_painter.device()));
            m_painter.drawText(cell.adjusted(kSidePadding, kCellPadding, -kSidePadding, -kCellPadding),
                               kCellFlags, row[i].text);
            x += widths[i];
        }
        // Moves on by the row just drawn, which puts the answers right under the numbers.
        m_y += height;
    }

    QPdfWriter &m_writer;
    QPainter &m_painter;
    double m_width = 0;
    double m_bottom = 0;
    double m_y = kMargin;
};

} // namespace

QList<AnswerKeyTable> answerKeyTables(const AnswerKeyVariant &key)
{
    QList<AnswerKeyTable> tables;
    const qsizetype count = key.answers.size();
    // The second condition lets a variant without answers through once, giving a table with the
    // sheet number alone. With 45 answers the starts are 0, 20 and 40, for tables of 20, 20 and 5
    // questions.
    for (qsizetype start = 0; start < count || (start == 0 && tables.isEmpty());
         start += kQuestionsPerTable) {
        AnswerKeyTable table;
        if (start == 0) {
            table.numbers.append({kSheetNumberTitle, true, kSheetNumberWeight});
            table.answers.append({QString::number(key.title), true, kSheetNumberWeight});
        }
        for (qsizetype i = start; i < std::min(count, start + kQuestionsPerTable); ++i) {
            // Numbering runs on across tables, so the second one begins at 21.
            table.numbers.append({QString::number(i + 1), true, 1});
            const QString letters = key.answers[i];
            table.answers.append({letters.isEmpty() ? kNoLetters : letters, false, 1});
        }
        tables.append(table);
    }
    return tables;
}

void paintAnswerKeys(QPdfWriter &writer, QPainter &painter, const QString &name,
                     const QList<AnswerKeyVariant> &keys)
{
    // BlockFlow replaces the painter's transform; the matching restore gives the caller its own
    // back.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    BlockFlow flow(writer, painter);
    // A name of spaces becomes empty here and so takes no room in the blocks.
    const QString trimmed = name.trimmed();
    for (const AnswerKeyVariant &key : keys)
        flow.add(trimmed, key);
    painter.restore();
}

QByteArray encodeAnswerKeyPdf(const QString &name, const QList<AnswerKeyVariant> &keys)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Tovrel"));
        writer.setTitle(name.trimmed());
        // One device unit is then one point, so the scale in placePainter comes to 1 for this
        // document.
        writer.setResolution(72);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        QPainter painter(&writer);
        paintAnswerKeys(writer, painter, name, keys);
        // Completes the document before the bytes are returned. The inner scope then destroys the
        // painter before its writer, and the writer before the buffer.
        painter.end();
    }
    return bytes;
}
