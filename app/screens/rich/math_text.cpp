/*
 * Measures and paints readable math, which ReadableMath::pieces splits into text runs and
 * fractions. Two measures stand side by side: measureInlineWidth works with the print face at a
 * large size and scales down, while the MathText widget uses the font of its style. Within the
 * widget, size hints, fraction boxes and painting all go through layout, which makes lines of
 * items from the current text and a width. Nothing is cached, so a new text or width needs no
 * invalidation beyond updateGeometry and update.
 */
#include "screens/rich/math_text.h"

#include "theme/print_fonts.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDefaultSize = 14;
constexpr double kDefaultRuleOpacity = 0.87;
// Widths are taken at a large size and scaled, so fractional sizes measure as they print.
constexpr int kMeasurePx = 1000;

QFont measureFont()
{
    // The printed pages' face, registered on first use rather than at start-up.
    QFont font(printfonts::family());
    font.setItalic(true);
    font.setPixelSize(kMeasurePx);
    // Hinting would fit the glyph advances to the pixel grid, and the widths would no longer scale
    // in proportion.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

double textWidth(const QString &text, double size)
{
    if (text.isEmpty())
        return 0;
    // Built at the first non-empty text and kept from then on, so the face is set up once. An
    // advance of 2500 at 1000 px gives 35 at size 14.
    static const QFontMetricsF metrics(measureFont());
    return metrics.horizontalAdvance(text) * size / kMeasurePx;
}

double advance(const QFont &font, const QString &text)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

} // namespace

// Decides the size in place of whatever size `font` holds, since fontAt overwrites that one.
double MathStyle::pixelSize() const
{
    return size.value_or(kDefaultSize);
}

QFont MathStyle::fontAt(double pixels) const
{
    QFont f = font;
    // Pixel sizes are whole numbers of at least 1 in QFont: a fraction part of 14 px text asks for
    // 0.72 * 14 = 10.08 and is set at 10.
    f.setPixelSize(std::max(1, int(std::lround(pixels))));
    return f;
}

QList<MathSpan> buildMathSpans(const QString &readable, const MathStyle &style)
{
    QList<MathSpan> spans;
    // The pieces belong to a temporary list that lives until the loop ends, so their strings can
    // be moved out.
    for (ReadableMath::Piece &piece : ReadableMath::pieces(readable))
        spans.append({std::move(piece), style});
    return spans;
}

double measureInlineWidth(const QString &readable, double size)
{
    double total = 0;
    for (const ReadableMath::Piece &piece : ReadableMath::pieces(readable)) {
        if (!piece.fraction) {
            total += textWidth(piece.text, size);
            continue;
        }
        const double part = MathText::kPartScale * size;
        // The side room is not scaled with the size. At size 10 the parts are measured at 7.2;
        // parts 12 and 9 wide give 12 + 4 = 16.
        total += std::max(textWidth(piece.numerator, part), textWidth(piece.denominator, part)) +
                 2 * MathText::kSideRoom;
    }
    return total;
}

// One unbreakable unit of a line: a word with its trailing blanks, or a whole fraction whose width
// includes the side room.
struct MathText::Item {
    bool fraction = false;
    QString text;
    QString numerator;
    QString denominator;
    double width = 0;
    double height = 0;
};

struct MathText::Line {
    QList<Item> items;
    double width = 0;
    double height = 0;
};

MathText::MathText(const QString &text, const MathStyle &style, std::optional<int> maxLines, bool ellipsis,
                   QWidget *parent)
    : QWidget(parent), m_text(text), m_style(style), m_maxLines(maxLines), m_ellipsis(ellipsis)
{
    // The pointer is whatever lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setAccessibleName(stripFractionsForMeasure(text));
}

void MathText::setText(const QString &text)
{
    m_text = text;
    setAccessibleName(stripFractionsForMeasure(text));
    // Asks the parent layout for new size hints; update is still needed for a text that leaves the
    // size as it was.
    updateGeometry();
    update();
}

// Works in four steps: cut the pieces into items, fill lines greedily, set the line heights, then
// apply the line limit. A width of 0 or less means no wrapping. The result holds at least one
// line, even for an empty text, and sizeHint relies on that.
QList<MathText::Line> MathText::layout(double width) const
{
    const double size = m_style.pixelSize();
    const QFont font = m_style.fontAt(size);
    const QFont partFont = m_style.fontAt(kPartScale * size);
    const double partRow = kPartLineHeight * kPartScale * size;
    const double textHeight = QFontMetricsF(font).height();

    auto textItem = [&](const QString &text) {
        Item item;
        item.text = text;
        item.width = advance(font, text);
        item.height = textHeight;
        return item;
    };
    QList<Item> items;
    for (const ReadableMath::Piece &piece : ReadableMath::pieces(m_text)) {
        if (piece.fraction) {
            Item item;
            item.fraction = true;
            item.numerator = piece.numerator;
            item.denominator = piece.denominator;
            item.width = std::max(advance(partFont, piece.numerator), advance(partFont, piece.denominator)) +
                         2 * kSideRoom;
            // At 14 px a row is 1.05 * 10.08 = 10.584 high, so a fraction takes 21.168 + 2 + 1 =
            // 24.168. The stacking in paintEvent adds up to the same sum.
            item.height = 2 * partRow + 2 * kRuleGap + kRule;
            items.append(item);
            continue;
        }
        // Words keep their trailing blanks, so a line can break after any of them.
        qsizetype start = 0;
        for (qsizetype i = 0; i < piece.text.size(); ++i) {
            // Cuts after the last blank of a run: "a  b" becomes "a  " and "b". Lines can also
            // break where a text piece meets a fraction.
            if (piece.text[i].isSpace() && (i + 1 == piece.text.size() || !piece.text[i + 1].isSpace())) {
                items.append(textItem(piece.text.mid(start, i + 1 - start)));
                start = i + 1;
            }
        }
        if (start < piece.text.size())
            items.append(textItem(piece.text.mid(start)));
    }

    QList<Line> lines(1);
    for (const Item &item : items) {
        Line *line = &lines.back();
        // An item wider than the whole line is still placed when the line is empty; it sticks out
        // instead of leaving an empty line before it.
        if (width > 0 && !line->items.isEmpty() && line->width + item.width > width) {
            lines.append(Line());
            line = &lines.back();
        }
        line->items.append(item);
        line->width += item.width;
    }
    for (Line &line : lines) {
        // Starting from the text height gives a line without items its full row.
        line.height = textHeight;
        for (const Item &item : line.items)
            line.height = std::max(line.height, item.height);
    }

    // A limit of 0 or less counts as no limit.
    if (m_maxLines && *m_maxLines > 0 && lines.size() > *m_maxLines) {
        lines.resize(*m_maxLines);
        if (m_ellipsis) {
            Line &last = lines.back();
            const Item dots = textItem(QString::fromUtf8("…"));
            // Shortens the tail until the dots fit. Fractions and single characters go as a whole,
            // longer words lose one character at a time. If nothing remains, the dots stand alone.
            while (!last.items.isEmpty() && width > 0 && last.width + dots.width > width) {
                Item &tail = last.items.back();
                if (tail.fraction || tail.text.size() <= 1) {
                    last.width -= tail.width;
                    last.items.removeLast();
                } else {
                    tail.text.chop(1);
                    last.width -= tail.width;
                    // Measured again rather than reduced by one glyph, because kerning makes a
                    // word's width differ from the sum of its letters.
                    tail.width = advance(font, tail.text);
                    last.width += tail.width;
                }
            }
            last.items.append(dots);
            last.width += dots.width;
        }
    }
    return lines;
}

QSize MathText::sizeHint() const
{
    // Without a width the text stays on one line, so the first line's width is the full width.
    const QList<Line> lines = layout(0);
    double height = 0;
    for (const Line &line : lines)
        height += line.height;
    return QSize(int(std::ceil(lines.first().width)), int(std::ceil(height)));
}

QSize MathText::minimumSizeHint() const
{
    // Width 0 lets a parent layout squeeze the widget and have the text wrap.
    return QSize(0, sizeHint().height());
}

int MathText::heightForWidth(int width) const
{
    double height = 0;
    for (const Line &line : layout(width))
        height += line.height;
    return int(std::ceil(height));
}

// Walks the lines as paintEvent does, at the current width; a change to the centring there has to
// be made here too.
QList<QRectF> MathText::fractionBoxes() const
{
    QList<QRectF> boxes;
    double y = 0;
    for (const Line &line : layout(width())) {
        double x = 0;
        for (const Item &item : line.items) {
            if (item.fraction)
                boxes.append(QRectF(x, y + (line.height - item.height) / 2, item.width, item.height));
            x += item.width;
        }
        y += line.height;
    }
    return boxes;
}

QList<double> MathText::lineMiddles() const
{
    QList<double> middles;
    double y = 0;
    for (const Line &line : layout(width())) {
        middles.append(y + line.height / 2);
        y += line.height;
    }
    return middles;
}

void MathText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double size = m_style.pixelSize();
    const QFont font = m_style.fontAt(size);
    const QFont partFont = m_style.fontAt(kPartScale * size);
    const QFontMetricsF metrics(font);
    const double partRow = kPartLineHeight * kPartScale * size;
    const QColor textColour = m_style.colour.value_or(palette().color(QPalette::WindowText));
    QColor ruleColour = m_style.colour.value_or(QColor(0, 0, 0));
    if (!m_style.colour)
        ruleColour.setAlphaF(kDefaultRuleOpacity);

    double y = 0;
    for (const Line &line : layout(width())) {
        const double middle = y + line.height / 2;
        double x = 0;
        for (const Item &item : line.items) {
            p.setPen(textColour);
            if (!item.fraction) {
                p.setFont(font);
                // drawText takes the baseline. With the middle at 30, a height of 20 and an ascent
                // of 15 it lies at 35.
                p.drawText(QPointF(x, middle - metrics.height() / 2 + metrics.ascent()), item.text);
            } else {
                const double top = middle - item.height / 2;
                const QRectF parts(x + kSideRoom, top, item.width - 2 * kSideRoom, partRow);
                p.setFont(partFont);
                p.drawText(parts, Qt::AlignCenter, item.numerator);
                // At 14 px the rule starts 11.584 below the top and the denominator's row 13.584
                // below it, which ends at the item's height of 24.168.
                p.fillRect(QRectF(parts.left(), top + partRow + kRuleGap, parts.width(), kRule), ruleColour);
                p.drawText(parts.translated(0, partRow + 2 * kRuleGap + kRule), Qt::AlignCenter,
                           item.denominator);
            }
            x += item.width;
        }
        y += line.height;
    }
}
