/*
 * Generates a random sample of an exercise table and paints it, with a wrapped note below when
 * there are fewer exercises than columns. A change of settings or generator goes through
 * regenerate(), which makes one exercise per column, turns the columns into rows of text and asks
 * for a new layout and repaint. Height calculation and painting only read that stored result, so
 * resizing or repainting keeps the same exercises. Both take the row height from rowHeight(),
 * which keeps the drawing in step with the height given to the layout.
 */
#include "screens/courses/pdf_table_preview.h"

#include "models/misollar_generator.h"
#include "theme/app_theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

PdfTablePreview::PdfTablePreview(const PdfTableSettings &settings, QWidget *parent)
    : QWidget(parent), m_settings(settings)
{
    // The note wraps, so the height depends on the width; layouts consult heightForWidth() only
    // when the policy says so.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    regenerate();
}

void PdfTablePreview::setSettings(const PdfTableSettings &settings)
{
    m_settings = settings;
    regenerate();
}

// The pointer is kept without ownership and used again at each regeneration, so the generator must
// live as long as it is set here. Null goes back to the shared one.
void PdfTablePreview::setGenerator(MisollarGenerator *generator)
{
    m_generator = generator;
    regenerate();
}

double PdfTablePreview::numberFontSize() const
{
    return std::clamp(m_settings.pdfFontSize, kMinFontSize, kMaxFontSize);
}

void PdfTablePreview::regenerate()
{
    MisollarGenerator &generator = m_generator ? *m_generator : MisollarGenerator::shared();
    const PdfTableSettings &s = m_settings;
    const bool times = s.operationType == QLatin1String("multiplication");
    const bool divide = s.operationType == QLatin1String("division");
    // Shows no more columns than there are exercises, but at least one: count 4 with pdfColumns 10
    // gives 4, count 0 gives 1. The inner max keeps the upper bound from falling below the lower
    // one, which std::clamp forbids.
    const int columns = std::clamp(s.count, 1, std::max(1, s.pdfColumns));
    const int numberRows = times || divide ? 2 : std::clamp(s.qator, 0, kMaxRows);

    m_columns.clear();
    QList<QStringList> cells; // per column, one text per number row
    for (int k = 0; k < columns; ++k) {
        QStringList column;
        try {
            if (times || divide) {
                // Operands come from static functions with a freshly seeded random, so a generator
                // passed to setGenerator() affects only the chains.
                ArifRandom random(ArifRandom::systemSeed());
                const QList<int> pair = times ? MisollarGenerator::multiplicationOperands(
                                                    s.numberPattern.value_or(QStringLiteral("1x2")), random)
                                              : MisollarGenerator::divisionOperands(
                                                    s.numberPattern.value_or(QStringLiteral("2/1")), random);
                m_columns << pair;
                column << QStringLiteral("%1 %2 %3")
                              .arg(pair[0])
                              .arg(times ? QStringLiteral("×") : QStringLiteral("÷"))
                              .arg(pair[1])
                       << QString();
            } else {
                const QList<int> chain =
                    generator.generateNumbers(s.difficulty, s.formulaUnits, s.operationType, s.qator, s.xona,
                                              forcedXonaLenFor(s.xona, k));
                m_columns << chain;
                // value(i) gives 0 past the end of a chain, so a short one still fills its column.
                for (int i = 0; i < numberRows; ++i)
                    column << QString::number(chain.value(i));
            }
        } catch (const ArifStateError &) {
            // A failing exercise shows as zeros; the preview tells nothing more.
            if (times || divide) {
                // The generating call throws before anything is appended to m_columns, so adding
                // zeros here keeps exactly one entry per column.
                m_columns << QList<int>{0, 0};
                column = QStringList{
                    QStringLiteral("0 %1 0").arg(times ? QStringLiteral("×") : QStringLiteral("÷")),
                    QString()};
            } else {
                m_columns << QList<int>(numberRows, 0);
                column = QStringList();
                for (int i = 0; i < numberRows; ++i)
                    column << QStringLiteral("0");
            }
        }
        cells << column;
    }

    m_rows.clear();
    // Each row is a label plus one text per column; paintEvent() takes its column count from this
    // header row.
    QStringList header{QStringLiteral("№1")};
    for (int k = 1; k <= columns; ++k)
        header << QString::number(k);
    m_rows << header;
    for (int i = 0; i < numberRows; ++i) {
        QStringList row;
        if (times || divide)
            row << (i == 0 ? QStringLiteral("1") : QString());
        else
            row << QString::number(i + 1);
        for (const QStringList &column : cells)
            row << column.value(i);
        m_rows << row;
    }
    // These rows have blank cells but still count towards the height: a chain of 5 numbers makes 1
    // + 5 + 2 = 8 rows.
    for (const QString &label : {QStringLiteral("="), QStringLiteral("✓/✗")}) {
        QStringList row{label};
        for (int k = 0; k < columns; ++k)
            row << QString();
        m_rows << row;
    }

    m_note.clear();
    if (s.count < s.pdfColumns)
        m_note = QStringLiteral(
                     "Diqqat: misollar soni (%1) ustunlar sonidan (%2) kam — shuning uchun PDF'da ham faqat "
                     "%1 ta ustun chiqadi. To'liq %2 ustun ko'rish uchun misollar sonini oshiring.")
                     .arg(s.count)
                     .arg(s.pdfColumns);
    // The number of rows and the note may have changed the height, and update() alone would
    // repaint at the old size.
    updateGeometry();
    update();
}

int PdfTablePreview::rowHeight() const
{
    // At font size 12 this is ceil(18) + 8 = 26 pixels.
    return int(std::ceil(numberFontSize() * 1.5)) + 2 * kCellPadding;
}

int PdfTablePreview::tableHeight() const
{
    // The extra pixel holds the bottom border, drawn at rows * rowHeight(): 8 rows of 26 need 209.
    return int(m_rows.size()) * rowHeight() + 1;
}

int PdfTablePreview::noteHeight(int width) const
{
    if (m_note.isEmpty())
        return 0;
    // Must be the font paintEvent() uses for the note, or the reserved height would not match the
    // drawn text.
    const QFontMetrics metrics(AppFonts::poppins(kNoteSize, 400));
    return kNoteGap +
           metrics.boundingRect(QRect(0, 0, std::max(1, width), 10000), Qt::TextWordWrap, m_note).height();
}

int PdfTablePreview::heightForWidth(int width) const
{
    return tableHeight() + noteHeight(width);
}

QSize PdfTablePreview::sizeHint() const
{
    return QSize(600, heightForWidth(600));
}

void PdfTablePreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const AppColorScheme &colors = appColors(this);
    const int columns = int(m_rows.value(0).size());
    if (columns == 0)
        return;
    // One pixel is held back so that the right border at width() - 1 stays inside the widget.
    const double cellWidth = (width() - 1.0) / columns;
    const int h = rowHeight();
    const QFont labelFont = AppFonts::poppins(kLabelSize, 700);
    const QFont numberFont = AppFonts::poppins(numberFontSize(), 500);

    for (int r = 0; r < m_rows.size(); ++r) {
        for (int c = 0; c < columns; ++c) {
            const QString text = m_rows[r].value(c);
            if (text.isEmpty())
                continue;
            const QRectF cell(c * cellWidth + kCellPadding, r * h, cellWidth - 2 * kCellPadding, h);
            QFont font = labelFont;
            QColor color = colors.textPrimary;
            Qt::Alignment align = Qt::AlignCenter;
            if (r == 0) {
                color = kHeaderColor;
            } else if (c > 0) {
                font = numberFont;
                align = Qt::AlignRight | Qt::AlignVCenter;
            }
            // One line, made smaller until it fits the cell.
            const double wide = QFontMetricsF(font).horizontalAdvance(text);
            // Text 60 wide in a cell 40 wide gets two thirds of its point size, down to 1 point at
            // the least. A cell narrower than its padding is skipped, as the factor would be zero
            // or negative.
            if (wide > cell.width() && cell.width() > 0)
                font.setPointSizeF(std::max(1.0, font.pointSizeF() * cell.width() / wide));
            painter.setFont(font);
            painter.setPen(color);
            painter.drawText(cell, align | Qt::TextSingleLine, text);
        }
    }

    painter.setPen(QPen(colors.divider, 1));
    painter.setBrush(Qt::NoBrush);
    const int bottom = int(m_rows.size()) * h;
    // Inner lines start at index 1; the outer edges come from the rectangle drawn after them.
    for (int r = 1; r < m_rows.size(); ++r)
        painter.drawLine(QPointF(0, r * h), QPointF(width() - 1, r * h));
    for (int c = 1; c < columns; ++c)
        painter.drawLine(QPointF(c * cellWidth, 0), QPointF(c * cellWidth, bottom));
    painter.drawRect(QRectF(0, 0, width() - 1, bottom));

    if (!m_note.isEmpty()) {
        painter.setFont(AppFonts::poppins(kNoteSize, 400));
        painter.setPen(colors.textHint);
        painter.drawText(QRectF(0, bottom + 1 + kNoteGap, width(), height()),
                         Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, m_note);
    }
}
