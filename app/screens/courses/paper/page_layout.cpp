/*
 * Lays out a test paper as two-column pages and draws them to a painter, a picture or a PDF. The
 * PaperPages constructor merges questions and text blocks into one list of items, measures their
 * heights, decodes their pictures and hands the heights to buildPlan, which deals out item indexes
 * to columns. Painting looks up the boxes of a page and lays the items out again rather than
 * keeping the first result. Measuring and painting therefore have to go through the same layout
 * functions with the same column width, font size and scale, or items would overlap or leave
 * holes. Decoded pictures sit in one locked cache shared by all PaperPages objects.
 */
#include "screens/courses/paper/page_layout.h"

#include "formula/readable_math.h"
#include "screens/rich/math_text.h"
#include "theme/app_theme.h"
#include "theme/print_fonts.h"
#include "widgets/web_image.h"

#include <QBuffer>
#include <QCache>
#include <QFontMetricsF>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

using namespace paperlayout;

namespace {

// Fonts are made at 32 times their size and drawn scaled down, so a fractional size lays out and
// prints with the same advances on every device.
constexpr double kFontScale = 32;
// Line heights are multiples of the font size: text of size 10 gets lines of 12, an option lines
// of 11. A line that holds a fraction grows beyond this.
constexpr double kTextLineHeight = 1.2;
constexpr double kOptionLineHeight = 1.1;
constexpr double kNumberBox = 1.8;         // of f
constexpr double kLabelBox = 1.3;          // of f
constexpr double kPageLayoutRowGap = 0.15; // of f, between option rows
constexpr double kRuleGap = 1.4;           // of f, between writing lines
// A text counts as fitting on one line up to this share, so a text width of 100 takes a text
// measured at 90 and refuses one at 91.
constexpr double kOneLineShare = 0.9;      // of a cell's text width
// The answer box's padding, gap and radius are plain layout units. Unlike the shares of f above,
// they stay the same when the font or the page width changes.
constexpr double kAnswerPadX = 8;
constexpr double kAnswerPadY = 6;
constexpr double kAnswerIconGap = 6;
constexpr double kAnswerRadius = 6;
constexpr double kScreenRadius = 4;
constexpr double kShadowOffset = 6;
constexpr double kShadowBlur = 18;
constexpr double kPageLayoutShadowOpacity = 0.12;
constexpr double kHintInset = 24;
constexpr double kPageLayoutHintSize = 13;
// Negative turns a QPainter counter-clockwise, so the watermark climbs to the right by about 23
// degrees.
constexpr double kWatermarkTurn = -0.4; // radian
constexpr int kWatermarkCopies = 70;
// 16 MiB, the limit handed to the decoder for the raw bytes and again for the Base64 reading of
// them.
constexpr qint64 kPageLayoutMaxImageBytes = 16 * 1024 * 1024;

const QString kEmptyHint =
    QStringLiteral("Hali savol yo'q — yuqoridagi \"Test import qilish\" tugmasi orqali "
                   "qo'shing");
const QString kAnswerPrefix = QStringLiteral("Javob: ");

QColor black(double alpha)
{
    return QColor::fromRgbF(0, 0, 0, float(alpha));
}

QColor green(double alpha = 1)
{
    QColor colour(0x10, 0xB9, 0x81);
    colour.setAlphaF(float(alpha));
    return colour;
}

// The upper bound is applied last and so wins when the bounds cross: clampTo(5, 10, 8) gives 8.
// std::clamp has no defined result for crossed bounds, so it is no drop-in replacement here.
double clampTo(double value, double low, double high)
{
    return std::min(std::max(value, low), high);
}

// Aspects are width over height and get used as divisors. Zero, negative, infinite and NaN values
// become 1, a square, so no size computed from them turns infinite.
double ratioOf(double aspect)
{
    return std::isfinite(aspect) && aspect > 0 ? aspect : 1;
}

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

bool hasBytes(const std::optional<QByteArray> &bytes)
{
    return bytes && !bytes->isEmpty();
}

// ---- Text in the print face ----

struct PrintStyle {
    double size = 12;
    bool bold = false;
    bool italic = false;
    // Of the size; 0 is the face's own height.
    double lineHeight = kTextLineHeight;
    bool underline = false;
    bool centred = false;
    QColor colour = black(0.87);
};

QFont scaledFont(const PrintStyle &style, double size)
{
    QFont font(printfonts::family());
    font.setPixelSize(std::max(1, int(std::lround(size * kFontScale))));
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

// The smallest piece that line breaking moves as a whole: a word, a fraction, or a bare line
// break. x is filled in once the run is placed on a line and counts from that line's start. height
// is set for fractions alone; for words it stays 0, which leaves the line at its normal height.
struct PageLayoutRun {
    QString text; // a word with its trailing blanks
    bool fraction = false;
    QString numerator;
    QString denominator;
    double width = 0;
    double ink = 0; // without the trailing blanks
    double x = 0;
    double height = 0;
    bool lineBreak = false;
};

// width includes the blanks after the last word and is where the next run starts; ink leaves them
// out and is what wrapping and centring go by. With one word of 30 and a blank of 4, width is 34
// and ink 30.
struct Line {
    QList<PageLayoutRun> runs;
    double width = 0;
    double ink = 0;
    double top = 0;
    double height = 0;
};

// A text broken into lines, with tops counted from the text's own top. Its width is that of the
// widest line's ink, not the width it was allowed. Empty text has no lines and height 0, while a
// text of one newline has two lines and the height of both.
struct Laid {
    QList<Line> lines;
    double width = 0;
    double height = 0;
    bool empty() const { return lines.isEmpty(); }
};

// The fonts of one style, the full one and the smaller one for fraction parts, with widths and
// heights brought back from the enlarged scale to layout units. Drawing builds its own from the
// style, so it must get the same style as the layout did.
struct Measure {
    explicit Measure(const PrintStyle &style)
        : font(scaledFont(style, style.size)), part(scaledFont(style, MathText::kPartScale * style.size)),
          metrics(font), partMetrics(part)
    {
    }
    double advance(const QString &text) const { return metrics.horizontalAdvance(text) / kFontScale; }
    double partAdvance(const QString &text) const { return partMetrics.horizontalAdvance(text) / kFontScale; }
    double ascent() const { return metrics.ascent() / kFontScale; }
    double faceHeight() const { return (metrics.ascent() + metrics.descent()) / kFontScale; }

    // The order of these members matters: the metrics are built from the fonts, and members are
    // initialised in the order they are declared, whatever the constructor's list says.
    QFont font;
    QFont part;
    QFontMetricsF metrics;
    QFontMetricsF partMetrics;
};

double partRow(double size)
{
    return MathText::kPartLineHeight * MathText::kPartScale * size;
}

// From top to bottom: numerator row, gap, rule, gap, denominator row. pageLayoutDrawText steps
// through the same sum when it draws, so the two must change together.
double fractionHeight(double size)
{
    return 2 * partRow(size) + 2 * MathText::kRuleGap + MathText::kRule;
}

QList<PageLayoutRun> pageLayoutRunsOf(const QString &text, const Measure &measure, double size)
{
    QList<PageLayoutRun> runs;
    // Measures the word twice when it ends in blanks, once whole and once without them. A piece
    // made of blanks alone has ink 0, so it does not cause a wrap unless the line is already past
    // the width.
    auto word = [&](const QString &piece) {
        PageLayoutRun run;
        run.text = piece;
        run.width = measure.advance(piece);
        qsizetype end = piece.size();
        while (end > 0 && piece[end - 1].isSpace())
            --end;
        run.ink = end == piece.size() ? run.width : measure.advance(piece.left(end));
        runs.append(run);
    };
    for (const ReadableMath::Piece &piece : ReadableMath::pieces(text)) {
        if (piece.fraction) {
            PageLayoutRun run;
            run.fraction = true;
            run.numerator = piece.numerator;
            run.denominator = piece.denominator;
            // The wider of the two parts sets the width, with side room on both sides. A fraction
            // has no trailing blanks, so ink and width are equal.
            run.width = run.ink =
                std::max(measure.partAdvance(piece.numerator), measure.partAdvance(piece.denominator)) +
                2 * MathText::kSideRoom;
            run.height = fractionHeight(size);
            runs.append(run);
            continue;
        }
        const QStringList paragraphs = piece.text.split(QLatin1Char('\n'));
        for (qsizetype p = 0; p < paragraphs.size(); ++p) {
            // A break goes between paragraphs, not after each one, so "a\nb" gives word, break,
            // word. An empty paragraph adds no word, and two breaks in a row then leave an empty
            // line.
            if (p > 0) {
                PageLayoutRun breakRun;
                breakRun.lineBreak = true;
                runs.append(breakRun);
            }
            const QString &para = paragraphs[p];
            qsizetype start = 0;
            for (qsizetype i = 0; i < para.size(); ++i) {
                // A word ends at the last blank of a series, so "ab  cd" becomes "ab  " and "cd".
                // Blanks at the start of a paragraph form a run of their own and keep their width
                // as an indent.
                if (para[i].isSpace() && (i + 1 == para.size() || !para[i + 1].isSpace())) {
                    word(para.mid(start, i + 1 - start));
                    start = i + 1;
                }
            }
            if (start < para.size())
                word(para.mid(start));
        }
    }
    return runs;
}

// A word wider than the whole measure is cut where it has to be, so nothing runs past the column.
QList<PageLayoutRun> cutWord(const PageLayoutRun &run, double maxWidth, const Measure &measure)
{
    QList<PageLayoutRun> parts;
    QString rest = run.text;
    while (!rest.isEmpty()) {
        // At least one character is taken even if it is wider than the measure; otherwise rest
        // would not shrink and the loop would not end. The candidate is measured without outer
        // blanks, so a trailing blank does not push the last letter to the next part.
        qsizetype take = 1;
        while (take < rest.size() && measure.advance(rest.left(take + 1).trimmed()) <= maxWidth)
            ++take;
        PageLayoutRun part;
        part.text = rest.left(take);
        part.width = measure.advance(part.text);
        part.ink = measure.advance(part.text.trimmed());
        parts.append(part);
        rest = rest.mid(take);
    }
    return parts;
}

// Breaks a text into lines greedily, left to right, and stacks them. The result is in units
// relative to the text's top left, ready for pageLayoutDrawText with the same style.
Laid layText(const QString &text, double maxWidth, const PrintStyle &style)
{
    Laid laid;
    if (text.isEmpty())
        return laid;
    // A very narrow column is widened to this least width, so the result may be wider than the
    // caller allowed.
    const double width = std::max(kLeastWrapWidth, maxWidth);
    const Measure measure(style);
    const double lineBox = style.lineHeight > 0 ? style.lineHeight * style.size : measure.faceHeight();

    laid.lines.append(Line());
    auto place = [&](const PageLayoutRun &run) {
        Line *line = &laid.lines.back();
        // The test uses the ink, so blanks after a word may hang over the edge: at width 100, with
        // 80 filled, a word of 20 plus a blank still fits. A run on an empty line is placed
        // without a test, which is how a fraction wider than the measure gets a line instead of
        // being cut.
        if (!line->runs.isEmpty() && line->width + run.ink > width) {
            laid.lines.append(Line());
            line = &laid.lines.back();
        }
        PageLayoutRun placed = run;
        placed.x = line->width;
        line->runs.append(placed);
        line->ink = line->width + run.ink;
        line->width += run.width;
    };
    for (const PageLayoutRun &run : pageLayoutRunsOf(text, measure, style.size)) {
        if (run.lineBreak) {
            laid.lines.append(Line());
            continue;
        }
        // Words too wide for a full line are cut beforehand. The parts go through place like other
        // runs, so the first part may still start on a new line and the last one shares its line
        // with the next word.
        if (!run.fraction && run.ink > width) {
            for (const PageLayoutRun &part : cutWord(run, width, measure))
                place(part);
            continue;
        }
        place(run);
    }
    double top = 0;
    for (Line &line : laid.lines) {
        line.top = top;
        line.height = lineBox;
        // A fraction taller than the line box stretches its own line only; the tops of the lines
        // below move down with the running sum.
        for (const PageLayoutRun &run : line.runs)
            line.height = std::max(line.height, run.height);
        top += line.height;
        laid.width = std::max(laid.width, line.ink);
    }
    laid.height = top;
    return laid;
}

// Draws a text made at the enlarged font size. The move to the baseline comes before the scaling,
// as a move made after it would shrink to 1/32. The pen is left to the caller.
void drawScaled(QPainter &painter, const QFont &font, QPointF baseline, const QString &text)
{
    painter.save();
    painter.translate(baseline);
    painter.scale(1 / kFontScale, 1 / kFontScale);
    painter.setFont(font);
    painter.drawText(QPointF(0, 0), text);
    painter.restore();
}

// Draws what layText returned, with origin at the text's top left. Words and fractions are both
// centred on the middle of their line, so plain words stand level with the rule of a fraction
// beside them. It rebuilds the fonts from the style, but takes the positions as they were laid.
void pageLayoutDrawText(QPainter &painter, const Laid &laid, QPointF origin, const PrintStyle &style)
{
    if (laid.empty())
        return;
    const Measure measure(style);
    const double row = partRow(style.size);
    painter.setPen(style.colour);
    for (const Line &line : laid.lines) {
        // Centring is against the widest line of the same text, not against a column. A text of
        // one line does not move at all, and a caller that wants it centred elsewhere shifts the
        // origin, as the watermark does.
        const double shift = style.centred ? (laid.width - line.ink) / 2 : 0;
        const double middle = origin.y() + line.top + line.height / 2;
        for (const PageLayoutRun &run : line.runs) {
            const double x = origin.x() + shift + run.x;
            if (!run.fraction) {
                const QString shown = run.text.trimmed().isEmpty() ? QString() : run.text;
                if (!shown.isEmpty())
                    drawScaled(painter, measure.font,
                               QPointF(x, middle - measure.faceHeight() / 2 + measure.ascent()), shown);
                continue;
            }
            const double top = middle - run.height / 2;
            const double partsLeft = x + MathText::kSideRoom;
            const double partsWidth = run.width - 2 * MathText::kSideRoom;
            const double partAscent = measure.partMetrics.ascent() / kFontScale;
            const double partFace =
                (measure.partMetrics.ascent() + measure.partMetrics.descent()) / kFontScale;
            // Centres one part across the fraction and within its row. rowTop is the row's upper
            // edge; the baseline follows from the smaller font's own height.
            auto part = [&](const QString &text, double rowTop) {
                const double w = measure.partAdvance(text);
                drawScaled(
                    painter, measure.part,
                    QPointF(partsLeft + (partsWidth - w) / 2, rowTop + (row - partFace) / 2 + partAscent),
                    text);
            };
            part(run.numerator, top);
            painter.fillRect(QRectF(partsLeft, top + row + MathText::kRuleGap, partsWidth, MathText::kRule),
                             style.colour);
            part(run.denominator, top + row + 2 * MathText::kRuleGap + MathText::kRule);
        }
    }
}

// ---- Items ----

PrintStyle blockStyle(const PaperTextBlock &block, double k)
{
    PrintStyle style;
    style.size = block.fontSize * kMmPerPoint * k;
    style.bold = true;
    style.centred = true;
    return style;
}

PrintStyle numberStyle(double f)
{
    PrintStyle style;
    style.size = f;
    style.bold = true;
    return style;
}

PrintStyle bodyStyle(double f)
{
    PrintStyle style;
    style.size = f;
    return style;
}

// A marked option, that is a correct one while answers are shown, turns green and underlined.
// Neither changes the line height, and weight stays normal.
PrintStyle optionStyle(double f, bool marked, bool italic)
{
    PrintStyle style;
    style.size = f;
    style.italic = italic;
    style.lineHeight = kOptionLineHeight;
    if (marked) {
        style.colour = green();
        style.underline = true;
    }
    return style;
}

PrintStyle answerStyle(double f)
{
    PrintStyle style;
    style.size = f;
    style.bold = true;
    style.colour = green();
    return style;
}

bool fitsOneLine(const QString &text, double width, double f)
{
    return measureInlineWidth(text, f) <= kOneLineShare * width;
}

// With several right answers the index set decides and correctIndex is not looked at; otherwise it
// is the other way round.
bool isCorrect(const QuestionData &question, int option)
{
    return question.multiChoice ? question.correctIndexes.count(option) > 0 : question.correctIndex == option;
}

// Where everything of a question goes, relative to its top left; measuring and drawing both use it.
struct QuestionFace {
    Laid number;
    double numberTop = 0; // level with the text's first line
    double numberWidth = 0;
    Laid text;
    QPointF textAt;
    QRectF image;

    // One answer option. firstLine is the height its label and first text line take up, and is
    // used to level the cells of a row. Positions are relative to the question, not to the cell.
    struct Cell {
        int option = 0;
        QRectF box;
        Laid label;
        double labelTop = 0;
        double firstLine = 0;
        Laid text;
        QPointF textAt;
        QRectF image;
        bool marked = false;
    };
    QList<Cell> cells;

    bool answerBox = false;
    QRectF box;
    QRectF icon;
    Laid answer;
    QPointF answerAt;
    QList<QRectF> rules;

    double height = 0;
};

// Places the number, text, picture and then either the options or the written answer, from top to
// bottom, and gives the total height. c is the column width, f the font size and k the units per
// millimetre. estimateHeight reads just the height, paintItem draws the parts and images reports
// the picture boxes, so all three agree as long as they pass the same arguments.
QuestionFace layQuestion(const QuestionData &q, double c, double f, double k, bool showAnswers)
{
    QuestionFace face;
    face.numberWidth = kNumberBox * f;
    // The huge width keeps the number on one line; option labels, the sheet number and the page
    // number use the same device.
    face.number = layText(QString::number(q.number) + QLatin1Char('.'), 1e6, numberStyle(f));
    // The body gets what the number leaves, with f = 10 that is c - 18, but not less than the
    // least measure and not more than the whole column. In a very narrow column the body may
    // therefore reach past the right edge.
    const double bodyWidth = clampTo(c - face.numberWidth, std::min(c, kLeastMeasure), c);
    double body = 0;
    if (!isBlank(q.text)) {
        face.text = layText(q.text, bodyWidth, bodyStyle(f));
        face.textAt = QPointF(face.numberWidth, 0);
        body = face.text.height;
    }
    if (hasBytes(q.imageBytes)) {
        if (!face.text.empty())
            body += 2 * k;
        const ImageSize size = questionImageSize(q, bodyWidth, k);
        face.image = QRectF(face.numberWidth, body, size.width, size.height);
        body += size.height;
    }
    // The number stands level with a first line that a fraction made taller.
    if (!face.text.empty())
        face.numberTop = std::max(0.0, (face.text.lines.first().height - face.number.height) / 2);
    // A question without text or picture still takes up the height of its number.
    const double row = std::max(face.numberTop + face.number.height, body);

    if (!q.isChoice) {
        const double top = row + kAnswerTop;
        const double area = std::max(0.0, c - kOptionsIndent);
        const QString answer = q.writtenAnswer.value_or(QString());
        if (showAnswers && !isBlank(answer)) {
            face.answerBox = true;
            // The tick is a square of the font size. With an area of 200 and f = 10, the text gets
            // 200 - 16 - 10 - 6 = 168 units; the box then shrinks to the laid text plus those 32
            // units, so a short answer gets a short box.
            const double icon = f;
            const double textRoom = area - 2 * kAnswerPadX - icon - kAnswerIconGap;
            face.answer = layText(kAnswerPrefix + answer.trimmed(), textRoom, answerStyle(f));
            const double inner = std::max(icon, face.answer.height);
            face.box = QRectF(kOptionsIndent, top,
                              std::min(area, 2 * kAnswerPadX + icon + kAnswerIconGap + face.answer.width),
                              inner + 2 * kAnswerPadY);
            face.icon =
                QRectF(kOptionsIndent + kAnswerPadX, top + kAnswerPadY + (inner - icon) / 2, icon, icon);
            face.answerAt = QPointF(face.icon.right() + kAnswerIconGap,
                                    top + kAnswerPadY + (inner - face.answer.height) / 2);
            face.height = face.box.bottom();
        } else {
            // Without an answer to show, three writing lines are drawn. With f = 10 they start at
            // top, top + 15 and top + 30, each 1 thick, and the question ends at top + 31.
            double y = top;
            for (int i = 0; i < 3; ++i) {
                if (i > 0)
                    y += kRuleGap * f;
                face.rules.append(QRectF(kOptionsIndent, y, area, 1));
                y += 1;
            }
            face.height = y;
        }
        return face;
    }
    if (q.variants.isEmpty()) {
        face.height = row;
        return face;
    }

    // From here on, options. Each gets a slot width from computeVariantSlots and is set left to
    // right, starting a new row when the next one no longer fits.
    const double a = c - kOptionsIndent;
    const double label = kLabelBox * f;
    const QList<VariantSlot> variantSlots = computeVariantSlots(q, a, f, k);
    const double top = row + kOptionsTop;
    double rowTop = top;
    double w = 0;
    qsizetype rowStart = 0;
    bool first = true;
    // The cells of a row stand level on their first lines: a cell whose first line is lower than
    // the row's tallest moves down by half the difference. Gives the row's height.
    auto closeRow = [&]() {
        // Takes the cells from rowStart to the end as one row. If their first lines are 10 and 16
        // high, the first cell moves down by 3 and the second stays. The box, text and picture
        // must move together, while the label follows the box when drawn. The shift counts towards
        // the row height, so the next row does not run into a lowered cell.
        double line = 0;
        for (qsizetype j = rowStart; j < face.cells.size(); ++j)
            line = std::max(line, face.cells[j].firstLine);
        double height = 0;
        for (qsizetype j = rowStart; j < face.cells.size(); ++j) {
            QuestionFace::Cell &cell = face.cells[j];
            const double shift = (line - cell.firstLine) / 2;
            cell.box.translate(0, shift);
            cell.textAt += QPointF(0, shift);
            if (!cell.image.isNull())
                cell.image.translate(0, shift);
            height = std::max(height, shift + cell.box.height());
        }
        rowStart = face.cells.size();
        return height;
    };
    for (int i = 0; i < q.variants.size(); ++i) {
        const VariantSlot &slot = variantSlots[i];
        const bool marked = showAnswers && isCorrect(q, i);
        QuestionFace::Cell cell;
        cell.option = i;
        cell.marked = marked;
        // Option 0 is "A)", option 3 is "D)".
        cell.label = layText(QString(QChar(65 + i)) + QLatin1Char(')'), 1e6, optionStyle(f, marked, false));
        const double textWidth =
            clampTo(slot.slotWidth - label, std::min(slot.slotWidth, kLeastMeasure), slot.slotWidth);
        double column = 0;
        if (!isBlank(q.variants[i])) {
            cell.text = layText(q.variants[i], textWidth, optionStyle(f, marked, true));
            column = cell.text.height;
        }
        if (slot.imageWidth > 0 && slot.imageHeight > 0) {
            if (!cell.text.empty())
                column += 2 * k;
            // At first relative to the cell's corner, because the cell's place is not known until
            // the wrap test below. It is moved to the question's coordinates there, and possibly
            // once more in closeRow.
            cell.image = QRectF(label, column, slot.imageWidth, slot.imageHeight);
            column += slot.imageHeight;
        }
        if (!cell.text.empty())
            cell.labelTop = std::max(0.0, (cell.text.lines.first().height - cell.label.height) / 2);
        const double height = std::max(cell.labelTop + cell.label.height, column);
        cell.firstLine = cell.labelTop + cell.label.height;
        if (!cell.text.empty())
            cell.firstLine = std::max(cell.firstLine, cell.text.lines.first().height);
        // The row must be closed before this cell is appended, or it would be levelled with the
        // wrong neighbours. The half unit absorbs rounding: the slots and gaps of a full row add
        // up to just about a, and a tiny excess must not throw the last one onto a new row.
        if (!first && w + kCellGap + slot.slotWidth > a + 0.5) {
            rowTop += closeRow() + kPageLayoutRowGap * f;
            w = 0;
            first = true;
        }
        const double x = first ? 0 : w + kCellGap;
        const QPointF at(kOptionsIndent + x, rowTop);
        cell.box = QRectF(at, QSizeF(slot.slotWidth, height));
        cell.textAt = at + QPointF(label, 0);
        if (!cell.image.isNull())
            cell.image.translate(at);
        face.cells.append(cell);
        w = x + slot.slotWidth;
        first = false;
    }
    // The last row is still open after the loop; without this call its cells would stay unlevelled
    // and its height would be missing.
    face.height = rowTop + closeRow();
    return face;
}

// ---- Pictures ----

// Decoded pictures by their bytes, bounded by the weight of their pixels (and a failed decode
// kept as a null picture, so bad bytes are not tried again at every layout). Pages are laid out on
// the window's thread and on workers, so it is locked.
class PictureCache {
public:
    // One cache for the whole program, built at the first call. The language makes the
    // initialisation of a local static run once, even if two threads arrive together.
    static PictureCache &instance()
    {
        static PictureCache cache;
        return cache;
    }
    std::optional<QImage> find(const QByteArray &bytes)
    {
        // Looking up changes the cache as well, since it marks the entry as recently used, so
        // readers need the lock too. A copy of the image is returned, because the pointer is good
        // only until another thread's insert evicts the entry.
        const std::lock_guard lock(m_mutex);
        if (const QImage *image = m_images.object(bytes))
            return *image;
        return std::nullopt;
    }
    void insert(const QByteArray &bytes, const QImage &image)
    {
        const std::lock_guard lock(m_mutex);
        // The cost is in KiB and at least 1, so null pictures count against the limit too. The
        // cache owns the new image and deletes it at once if it alone exceeds the limit; callers
        // should therefore keep using their own copy after an insert.
        m_images.insert(bytes, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
    }

private:
    // Counted in KiB, so this is 256 MiB of decoded pixels.
    static constexpr qsizetype kMaxKiB = 256 * 1024;
    PictureCache() { m_images.setMaxCost(kMaxKiB); }

    std::mutex m_mutex;
    QCache<QByteArray, QImage> m_images;
};

// Looks in the cache first, then tries the bytes as a picture file, and if that fails as Base64
// text of one. The result is stored under the bytes as they came in, whichever way worked. The
// lock is not held while decoding, so two threads that miss together both decode, and the later
// insert replaces the earlier.
QImage decodePicture(const std::optional<QByteArray> &bytes)
{
    if (!hasBytes(bytes))
        return {};
    if (std::optional<QImage> known = PictureCache::instance().find(*bytes))
        return *known;
    QImage image = webimage::decodeLimited(*bytes, kPageLayoutMaxImageBytes);
    if (image.isNull()) {
        if (const std::optional<QByteArray> raw =
                webimage::decodeBase64(QString::fromLatin1(bytes->trimmed())))
            image = webimage::decodeLimited(*raw, kPageLayoutMaxImageBytes);
    }
    PictureCache::instance().insert(*bytes, image);
    return image;
}

// Scaled to fit the box without cropping, at its top left; an undecodable picture leaves the box empty.
void drawPicture(QPainter &painter, const QImage &image, const QRectF &box)
{
    if (image.isNull() || box.isEmpty())
        return;
    const QSizeF fitted = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatio);
    painter.drawImage(QRectF(box.topLeft(), fitted), image);
}

void drawCheck(QPainter &painter, const QRectF &box)
{
    QPainterPath tick;
    tick.moveTo(box.left() + 0.18 * box.width(), box.top() + 0.52 * box.height());
    tick.lineTo(box.left() + 0.42 * box.width(), box.top() + 0.76 * box.height());
    tick.lineTo(box.left() + 0.84 * box.width(), box.top() + 0.28 * box.height());
    QPen pen(green(), std::max(1.0, 0.13 * box.width()));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
}

// The height of a filled column, with gaps between items but none before the first or after the
// last: items of 60 and 30 with a gap of 10 make 100. buildPlan and placed count the same way.
double columnContent(const QList<int> &items, const QList<double> &heights, double gap)
{
    double total = 0;
    for (qsizetype i = 0; i < items.size(); ++i)
        total += (i > 0 ? gap : 0) + heights.value(items[i]);
    return total;
}

} // namespace

// ---- Public measures ----

double paperlayout::screenPageWidth(double viewportWidth)
{
    // 32 units of the viewport are left free up to a cap of 850: a viewport of 600 gives 568, and
    // from 882 on the page stays at 850.
    return std::min(850.0, viewportWidth - 32);
}

void paperlayout::rememberPicture(const QByteArray &bytes, const QImage &image)
{
    // Puts an already decoded picture in the cache, so that a later decodePicture of the same
    // bytes does not decode them. Empty bytes are skipped, as decodePicture returns before looking
    // them up.
    if (!bytes.isEmpty())
        PictureCache::instance().insert(bytes, image);
}

PageGeometry PageGeometry::of(const PaperLayoutSettings &s, double width)
{
    // k is units per millimetre, and every other measure hangs on it, so a page of another width
    // is the same page scaled. With k = 4, a question gap of 5 mm is 20 units. The column width is
    // half of what remains after both side margins and the one gap between the columns.
    PageGeometry g;
    g.width = width;
    g.k = width / kPageWidthMm;
    g.height = kPageHeightMm * g.k;
    g.f = s.fontSizePt * kMmPerPoint * g.k;
    g.gap = s.questionGapMm * g.k;
    g.columnWidth = (width - (s.marginLeftMm + s.marginRightMm) * g.k - s.columnGapMm * g.k) / 2;
    g.columnHeight = g.height - (s.marginTopMm + s.marginBottomMm) * g.k;
    return g;
}

QList<PaperItem> buildRenderItems(const QList<QuestionData> &questions, const QList<PaperTextBlock> &blocks)
{
    QHash<QString, QList<PaperTextBlock>> groups;
    QList<PaperTextBlock> trailing;
    QSet<QString> ids;
    // The ids are collected first, so that a block naming a question that is not in the list goes
    // to the end instead of vanishing. Blocks before the same question keep their given order.
    for (const QuestionData &q : questions)
        ids.insert(q.id);
    for (const PaperTextBlock &block : blocks) {
        if (block.beforeQuestionId && ids.contains(*block.beforeQuestionId))
            groups[*block.beforeQuestionId].append(block);
        else
            trailing.append(block);
    }
    QList<PaperItem> items;
    for (const QuestionData &q : questions) {
        for (const PaperTextBlock &block : groups.value(q.id))
            items.append(block);
        groups.remove(q.id); // a repeated id keeps its blocks once
        items.append(q);
    }
    for (const PaperTextBlock &block : trailing)
        items.append(block);
    return items;
}

double wrappedHeight(const QString &text, double maxWidth, double size, bool italic, bool bold)
{
    // Uses the default line height of PrintStyle, so it fits running text and not options, which
    // are set tighter.
    PrintStyle style;
    style.size = size;
    style.italic = italic;
    style.bold = bold;
    return layText(text, maxWidth, style).height;
}

// Tries the widest arrangement first: up to four in a row, then half of them rounded up, then one.
// Five options try 4, 3 and 1; four options try 4, 2 and 1. A column count is taken only if every
// non-blank text fits on one line in its cell.
int decideVariantCols(const QStringList &texts, double width, double f)
{
    const int n = int(texts.size());
    if (n == 0)
        return 1;
    const double label = kLabelBox * f;
    auto fitsAt = [&](int m) {
        const double cell = (width - (m - 1) * kCellGap) / m - label;
        return std::all_of(texts.begin(), texts.end(),
                           [&](const QString &t) { return isBlank(t) || fitsOneLine(t, cell, f); });
    };
    const int wide = std::min(n, 4);
    if (fitsAt(wide))
        return wide;
    const int half = std::clamp((n + 1) / 2, 1, n);
    if (fitsAt(half))
        return half;
    return 1;
}

int variantColsFor(const QuestionData &question, double width, double f)
{
    // Options with pictures go at most two in a row, even where their texts would allow four.
    const int columns = decideVariantCols(question.variants, width, f);
    return question.hasAnyVariantImage() ? std::min(columns, 2) : columns;
}

// Gives each option a width and a picture size. Slots start as equal shares d of the row and grow
// where the text or picture needs it, so a row may end up holding fewer than m cells; layQuestion
// does the actual wrapping. The result has one slot per option, in the same order.
QList<VariantSlot> computeVariantSlots(const QuestionData &q, double a, double f, double k)
{
    const int m = variantColsFor(q, a, f);
    const double d = (a - (m - 1) * kCellGap) / m;
    const double label = kLabelBox * f;
    const double cellText = clampTo(d - label, std::min(d, kLeastMeasure), d);
    // The widest a picture with a set width may get: 85 mm or the row without the label, but not
    // below 10 mm, so that the lower bound used in the clamp does not exceed it.
    const double widest = std::max(10 * k, std::min(85 * k, a - label));
    QList<VariantSlot> variantSlots;
    for (int i = 0; i < q.variants.size(); ++i) {
        // The lists about pictures may be shorter than the list of options, so each index is
        // checked. A missing entry means no picture, a square aspect or no set width.
        const bool image = i < q.variantImages.size() && hasBytes(q.variantImages[i]);
        const double ratio = ratioOf(i < q.variantImageAspects.size() ? q.variantImageAspects[i] : 1.0);
        // Plain numbers rather than an optional: an optimiser once took the copy for uninitialised.
        const bool sized = i < q.variantImageWidthsMm.size() && q.variantImageWidthsMm[i].has_value();
        const double setMm = sized ? q.variantImageWidthsMm[i].value_or(0) : 0;
        VariantSlot slot;
        slot.slotWidth = d;
        const QString &text = q.variants[i];
        // A text that would need a second line takes the whole row, rather than wrapping within a
        // narrow cell.
        if (!isBlank(text) && !fitsOneLine(text, cellText, f))
            slot.slotWidth = a;
        if (image) {
            double width = 0;
            double limit = 0;
            if (sized) {
                width = clampTo(setMm * k, 10 * k, widest);
                limit = 120 * k;
            } else {
                width =
                    clampTo(slot.slotWidth - label, std::min(slot.slotWidth, kLeastMeasure), slot.slotWidth);
                limit = 22 * k;
            }
            double height = width / ratio;
            // When the height limit bites, the width follows so the aspect holds. With k = 1, no
            // set width, ratio 2 and 60 units of room, the height of 30 is cut to 22 and the width
            // becomes 44.
            if (height > limit) {
                height = limit;
                width = ratio * limit;
            }
            slot.imageWidth = width;
            slot.imageHeight = height;
            if (width + label > slot.slotWidth)
                slot.slotWidth = std::min(a, width + label);
        }
        variantSlots.append(slot);
    }
    return variantSlots;
}

// The size of a picture whose width was set in millimetres: kept between 10 mm and the smaller of
// 85 mm and the room available, then reduced in proportion if it is taller than 120 mm.
ImageSize userSizedImage(double ratio, double widthMm, double available, double k)
{
    const double r = ratioOf(ratio);
    double width = clampTo(widthMm * k, 10 * k, std::max(10 * k, std::min(85 * k, available)));
    double height = width / r;
    const double limit = 120 * k;
    if (height > limit) {
        height = limit;
        width = r * limit;
    }
    // Height comes first in the braces. Both are doubles, so swapping them would compile and turn
    // the picture's box on its side.
    return {height, width};
}

ImageSize questionImageSize(const QuestionData &q, double bodyWidth, double k)
{
    if (!hasBytes(q.imageBytes))
        return {};
    if (q.imageWidthMm.has_value())
        return userSizedImage(q.imageAspect, q.imageWidthMm.value_or(0), bodyWidth, k);
    // With no set width the picture fills the body, up to 45 mm high. With k = 1, a body of 80 and
    // a square picture, the result is 45 by 45.
    const double r = ratioOf(q.imageAspect);
    double width = bodyWidth;
    double height = width / r;
    const double limit = 45 * k;
    if (height > limit) {
        height = limit;
        width = r * limit;
    }
    return {height, width};
}

// The height is not a guess: it comes from the same layout that painting uses. The plan relies on
// that.
double estimateHeight(const PaperItem &item, double columnWidth, double f, double k, bool showAnswers)
{
    if (const auto *block = std::get_if<PaperTextBlock>(&item))
        return layText(block->text, columnWidth, blockStyle(*block, k)).height;
    return layQuestion(std::get<QuestionData>(item), columnWidth, f, k, showAnswers).height;
}

// Fills the left column, then the right one, then a new page, and does not go back to an earlier
// column even if a later item would fit there, so the reading order holds. With a column of 100, a
// gap of 10 and heights 60, 40, 30, 80: the first goes left, the next two right (40 + 10 + 30 =
// 80), and the last starts page two.
QList<PlannedPage> buildPlan(const QList<double> &heights, double columnHeight, double gap)
{
    QList<PlannedPage> plan;
    PlannedPage page;
    double left = 0;
    double right = 0;
    bool onRight = false;
    for (int i = 0; i < heights.size(); ++i) {
        const double h = heights[i];
        // An empty column takes its first item whatever its height. An item taller than the column
        // thus still gets a place instead of opening page after page.
        if (!onRight && !page.left.isEmpty() && left + gap + h > columnHeight)
            onRight = true;
        if (onRight && !page.right.isEmpty() && right + gap + h > columnHeight) {
            plan.append(page);
            page = PlannedPage();
            left = right = 0;
            onRight = false;
        }
        QList<int> &column = onRight ? page.right : page.left;
        double &filled = onRight ? right : left;
        filled += (column.isEmpty() ? 0 : gap) + h;
        column.append(i);
    }
    // With no items there is still one empty page, which paint uses to show the hint.
    if (!page.left.isEmpty() || !page.right.isEmpty() || plan.isEmpty())
        plan.append(page);
    return plan;
}

ScreenLook ScreenLook::light()
{
    const ThemeData theme = AppTheme::lightTheme();
    ScreenLook look;
    look.divider = theme.dividerColor;
    // A theme without the colour extension falls back to the light scheme's hint colour.
    look.hint = theme.extension.value_or(AppColorScheme::light()).textHint;
    look.hintFont = AppFonts::poppins(kPageLayoutHintSize);
    return look;
}

QString oversizedQuestionsWarning(const QList<int> &numbers)
{
    QStringList shown;
    for (const int number : numbers)
        shown.append(QString::number(number));
    return QStringLiteral("Bu savollar bir sahifaga sig'madi, ularning oxiri chop etilmaydi: %1")
        .arg(shown.join(QStringLiteral(", ")));
}

// ---- Pages ----

PaperPages::PaperPages(const QList<QuestionData> &questions, const QList<PaperTextBlock> &blocks,
                       const PaperLayoutSettings &settings, double width, const Options &options)
    : m_settings(settings), m_geometry(PageGeometry::of(settings, width)), m_flavour(options.flavour),
      m_look(options.look.value_or(ScreenLook::light()))
{
    // The variant comes after the merge: its questions replace the originals one by one in order,
    // without regard to ids, while text blocks keep their places. If the variant has fewer
    // questions, the remaining originals stay; surplus ones are not used. Measuring has to follow,
    // since the heights must be those of the replaced questions.
    m_items = buildRenderItems(questions, blocks);
    if (options.variant) {
        m_sheetNumber = options.variant->sheetNumber;
        qsizetype position = 0;
        for (PaperItem &item : m_items) {
            if (std::holds_alternative<QuestionData>(item) && position < options.variant->questions.size())
                item = options.variant->questions[position++];
        }
    }
    const PageGeometry &g = m_geometry;
    // Appends one entry per item to the heights and to both picture lists, also for text blocks,
    // which get empty pictures. The lists are read by item index later, so skipping an entry would
    // shift the pictures to other questions.
    for (const PaperItem &item : m_items) {
        const double h = estimateHeight(item, g.columnWidth, g.f, g.k, settings.showAnswers);
        m_heights.append(h);
        if (h > g.columnHeight) {
            // Text blocks that are too tall are not listed, as the warning names question numbers.
            if (const auto *q = std::get_if<QuestionData>(&item))
                m_oversized.append(q->number);
        }
        QImage questionImage;
        QList<QImage> optionImages;
        if (const auto *q = std::get_if<QuestionData>(&item)) {
            questionImage = decodePicture(q->imageBytes);
            for (const std::optional<QByteArray> &bytes : q->variantImages)
                optionImages.append(decodePicture(bytes));
        }
        m_questionImages.append(questionImage);
        m_optionImages.append(optionImages);
    }
    m_plan = buildPlan(m_heights, g.columnHeight, g.gap);
}

// Turns the plan of a page into boxes in page units, left column first. The vertical steps repeat
// the sums of buildPlan, and a page number out of range gives an empty list.
QList<PaperPages::Placed> PaperPages::placed(int page) const
{
    QList<Placed> found;
    if (page < 0 || page >= m_plan.size())
        return found;
    const PageGeometry &g = m_geometry;
    const double top = g.units(m_settings.marginTopMm);
    const double left = g.units(m_settings.marginLeftMm);
    const double right = left + g.columnWidth + g.units(m_settings.columnGapMm);
    for (const auto &[column, x] :
         {std::pair{&m_plan[page].left, left}, std::pair{&m_plan[page].right, right}}) {
        double y = top;
        for (qsizetype i = 0; i < column->size(); ++i) {
            if (i > 0)
                y += g.gap;
            const int item = column->at(i);
            found.append({item, QRectF(x, y, g.columnWidth, m_heights[item])});
            y += m_heights[item];
        }
    }
    return found;
}

QSizeF PaperPages::pageSize(int page) const
{
    const PageGeometry &g = m_geometry;
    // A printed page keeps its paper size whatever it holds. A screen page grows downwards when an
    // item is taller than the column, so its end can be seen.
    if (m_flavour == PageFlavour::Print || page < 0 || page >= m_plan.size())
        return {g.width, g.height};
    const double content = std::max(columnContent(m_plan[page].left, m_heights, g.gap),
                                    columnContent(m_plan[page].right, m_heights, g.gap));
    return {g.width, std::max(g.height, g.units(m_settings.marginTopMm) + content +
                                            g.units(m_settings.marginBottomMm))};
}

QMarginsF PaperPages::shadowMargins()
{
    // How far the shadow reaches beyond the page: half the blur all round, shifted down by the
    // offset. That makes 9 left and right, 3 above and 15 below.
    const double reach = kShadowBlur / 2;
    return {reach, reach - kShadowOffset, reach, reach + kShadowOffset};
}

void PaperPages::paintItem(QPainter &painter, int index, QPointF origin) const
{
    const PageGeometry &g = m_geometry;
    const PaperItem &item = m_items[index];
    if (const auto *block = std::get_if<PaperTextBlock>(&item)) {
        const PrintStyle style = blockStyle(*block, g.k);
        pageLayoutDrawText(painter, layText(block->text, g.columnWidth, style), origin, style);
        return;
    }
    const QuestionData &q = std::get<QuestionData>(item);
    // Laid out anew with the arguments used for measuring in the constructor. The pictures come
    // from the lists filled there, so painting decodes nothing.
    const QuestionFace face = layQuestion(q, g.columnWidth, g.f, g.k, m_settings.showAnswers);
    pageLayoutDrawText(painter, face.number, origin + QPointF(0, face.numberTop), numberStyle(g.f));
    pageLayoutDrawText(painter, face.text, origin + face.textAt, bodyStyle(g.f));
    drawPicture(painter, m_questionImages[index], face.image.translated(origin));
    for (const QuestionFace::Cell &cell : face.cells) {
        pageLayoutDrawText(painter, cell.label, origin + cell.box.topLeft() + QPointF(0, cell.labelTop),
                           optionStyle(g.f, cell.marked, false));
        pageLayoutDrawText(painter, cell.text, origin + cell.textAt, optionStyle(g.f, cell.marked, true));
        // Picture lists can be shorter than the options; value() then gives a null image and
        // drawPicture draws nothing.
        if (!cell.image.isNull())
            drawPicture(painter, m_optionImages[index].value(cell.option), cell.image.translated(origin));
    }
    if (face.answerBox) {
        painter.setPen(QPen(green(0.4), 1));
        painter.setBrush(green(0.1));
        // Moved in by half a unit so the outline, 1 unit wide, lies within the box.
        painter.drawRoundedRect(face.box.translated(origin).adjusted(0.5, 0.5, -0.5, -0.5), kAnswerRadius,
                                kAnswerRadius);
        drawCheck(painter, face.icon.translated(origin));
        pageLayoutDrawText(painter, face.answer, origin + face.answerAt, answerStyle(g.f));
    }
    for (const QRectF &rule : face.rules)
        painter.fillRect(rule.translated(origin), black(0.38));
}

// Where the pictures of a page lie, in page units, found by the same layout that paints them. The
// keys are the question id with "#q" for its own picture, or "#v" and the option's index from 0,
// so the third option of question x is "x#v2".
QList<PaperPages::PlacedImage> PaperPages::images(int page) const
{
    QList<PlacedImage> found;
    const PageGeometry &g = m_geometry;
    for (const Placed &placedItem : placed(page)) {
        const auto *q = std::get_if<QuestionData>(&m_items[placedItem.item]);
        if (!q)
            continue;
        const QuestionFace face = layQuestion(*q, g.columnWidth, g.f, g.k, m_settings.showAnswers);
        const QPointF origin = placedItem.box.topLeft();
        if (q->imageBytes && !face.image.isEmpty())
            found.append({q->id + QStringLiteral("#q"), face.image.translated(origin)});
        for (const QuestionFace::Cell &cell : face.cells)
            if (!cell.image.isEmpty())
                found.append({q->id + QStringLiteral("#v") + QString::number(cell.option),
                              cell.image.translated(origin)});
    }
    return found;
}

void PaperPages::paint(QPainter &painter, int page) const
{
    if (page < 0 || page >= m_plan.size())
        return;
    const PageGeometry &g = m_geometry;
    const QSizeF size = pageSize(page);
    const QRectF box(QPointF(0, 0), size);
    const bool screen = m_flavour == PageFlavour::Screen;

    // Two states are saved: this outer one for the caller, and an inner one that holds the clip to
    // the page. The inner one is restored before the border is drawn.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    QPainterPath outline;
    if (screen) {
        // A soft shadow, black at 12 % in the middle, fading over the blur.
        constexpr int kSteps = 9;
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < kSteps; ++i) {
            // Nine rounded boxes are stacked, reaching 9, 8 and so on down to 1 unit beyond the
            // page. Each has a ninth of the opacity, so the shadow is darkest where all overlap
            // and fades outwards.
            const double spread = kShadowBlur / 2 * (1 - double(i) / kSteps);
            painter.setBrush(black(kPageLayoutShadowOpacity / kSteps));
            painter.drawRoundedRect(
                box.translated(0, kShadowOffset).adjusted(-spread, -spread, spread, spread),
                kScreenRadius + spread, kScreenRadius + spread);
        }
        outline.addRoundedRect(box, kScreenRadius, kScreenRadius);
    } else {
        outline.addRect(box);
    }
    painter.fillPath(outline, Qt::white);
    painter.save();
    painter.setClipPath(outline, Qt::IntersectClip);

    // Watermark.
    QString mark = m_settings.watermarkText.trimmed();
    if (mark.isEmpty())
        mark = m_settings.teacherName.trimmed();
    if (m_settings.watermarkEnabled && !mark.isEmpty()) {
        // Drawn before the content, so the text lies over it. The origin moves to the page's
        // centre and then turns, which is why positions below are counted from the middle.
        // Restoring also takes back the opacity and the narrower clip.
        painter.save();
        painter.translate(box.center());
        painter.rotate(kWatermarkTurn * 180 / std::numbers::pi);
        PrintStyle style;
        style.bold = true;
        style.centred = true;
        style.colour = Qt::black;
        style.lineHeight = 0;
        if (m_settings.watermarkMode == WatermarkMode::Single) {
            style.size = 0.09 * g.width;
            painter.setOpacity(0.08);
            const Laid laid = layText(mark, g.width, style);
            pageLayoutDrawText(painter, laid, QPointF(-laid.width / 2, -laid.height / 2), style);
        } else {
            style.size = 0.026 * g.width;
            painter.setOpacity(0.1);
            const double space = 0.09 * g.width;
            const double boxWidth = 1.6 * g.width;
            const double boxHeight = 1.6 * g.height;
            const Laid copy = layText(mark, boxWidth, style);
            // As many copies as fit with gaps between them: on a page 1000 wide the box is 1600
            // and the gap 90, so copies of 210 go five to a row, and 70 copies make 14 rows. At
            // least one goes in a row, even if it is wider than the box.
            const int perRow = std::max(1, int(std::floor((boxWidth + space) / (copy.width + space))));
            const int rows = (kWatermarkCopies + perRow - 1) / perRow;
            const int inRow = std::min(perRow, kWatermarkCopies);
            const double contentWidth = std::min(boxWidth, inRow * copy.width + (inRow - 1) * space);
            const double contentHeight = std::min(boxHeight, rows * copy.height + (rows - 1) * space);
            const QRectF area(-contentWidth / 2, -contentHeight / 2, contentWidth, contentHeight);
            // The area is capped at the box, so rows beyond it are cut off here. It intersects
            // with the page clip instead of replacing it, or the mark would spill over the page's
            // edge.
            painter.setClipRect(area, Qt::IntersectClip);
            for (int i = 0; i < kWatermarkCopies; ++i) {
                const int row = i / perRow;
                const int col = i % perRow;
                pageLayoutDrawText(
                    painter, copy,
                    area.topLeft() + QPointF(col * (copy.width + space), row * (copy.height + space)), style);
            }
        }
        painter.restore();
    }

    // Content.
    const PlannedPage &planned = m_plan[page];
    const QRectF content =
        box.adjusted(g.units(m_settings.marginLeftMm), g.units(m_settings.marginTopMm),
                     -g.units(m_settings.marginRightMm), -g.units(m_settings.marginBottomMm));
    if (page == 0 && planned.left.isEmpty() && planned.right.isEmpty()) {
        painter.setPen(m_look.hint);
        painter.setFont(m_look.hintFont);
        painter.drawText(content.adjusted(kHintInset, kHintInset, -kHintInset, -kHintInset),
                         Qt::AlignCenter | Qt::TextWordWrap, kEmptyHint);
    } else {
        // The dividing line is as long as the fuller column and stands in the middle of the gap;
        // the half unit taken off centres its width of 1.
        const double c = std::max(columnContent(planned.left, m_heights, g.gap),
                                  columnContent(planned.right, m_heights, g.gap));
        const double separator = g.units(m_settings.columnGapMm);
        painter.fillRect(QRectF(content.left() + g.columnWidth + separator / 2 - 0.5, content.top(), 1, c),
                         black(0.15));
        for (const Placed &placedItem : placed(page))
            paintItem(painter, placedItem.item, placedItem.box.topLeft());
    }

    // Sheet number.
    if (m_sheetNumber) {
        PrintStyle style;
        style.size = 1.25 * g.f - 2;
        style.bold = true;
        style.colour = Qt::black;
        style.lineHeight = 0;
        const Laid laid = layText(QString::number(*m_sheetNumber), 1e6, style);
        const double marginTop = g.units(m_settings.marginTopMm);
        // Placed at 28 % of the top margin, but at least 3 units down: a margin of 40 gives 11.2,
        // one of 5 gives 3.
        const double top = clampTo(0.28 * marginTop, 3, std::max(3.0, marginTop));
        pageLayoutDrawText(painter, laid, QPointF((g.width - laid.width) / 2, top), style);
    }

    // Page number.
    if (m_settings.pageNumbers && m_plan.size() >= 2) {
        PrintStyle style;
        style.size = 0.85 * g.f;
        style.colour = black(0.54);
        style.lineHeight = 0;
        const Laid laid = layText(QString::number(page + 1), 1e6, style);
        // Counted from the bottom of the page as it is, so on a grown screen page the number moves
        // down with the edge.
        const double bottom = size.height() - g.units(m_settings.pageNumberOffsetMm);
        pageLayoutDrawText(painter, laid, QPointF((g.width - laid.width) / 2, bottom - laid.height), style);
    }
    painter.restore();

    if (screen) {
        painter.setPen(QPen(m_look.divider, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kScreenRadius, kScreenRadius);
    }
    painter.restore();
}

QImage PaperPages::render(int page, double pixelsPerUnit) const
{
    // On screen the picture holds the shadow too, on the page background.
    const bool screen = m_flavour == PageFlavour::Screen;
    const QMarginsF around = screen ? shadowMargins() : QMarginsF();
    const QSizeF size = pageSize(page).grownBy(around);
    // Rounded up, so a fraction of a pixel at the right or bottom is not cut off. The format has
    // no alpha and a new QImage is uninitialised, hence the fill before painting.
    QImage image(int(std::ceil(size.width() * pixelsPerUnit)), int(std::ceil(size.height() * pixelsPerUnit)),
                 QImage::Format_RGB32);
    image.fill(screen ? AppTheme::lightTheme().pageBackground : QColor(Qt::white));
    QPainter painter(&image);
    painter.scale(pixelsPerUnit, pixelsPerUnit);
    // Comes after the scaling, so the margins are in page units. It moves the page to the right
    // and down to make room for the shadow, which paint draws outside the page's box.
    painter.translate(around.left(), around.top());
    paint(painter, page);
    painter.end();
    return image;
}

QByteArray PaperPages::toPdf() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Tovrel"));
        // At 72 dots to the inch one device unit is one point, the unit in which the paper's size
        // is read below.
        writer.setResolution(72);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        QPainter painter(&writer);
        const QRectF paper = writer.pageLayout().fullRectPoints();
        for (int i = 0; i < pageCount(); ++i) {
            // The writer opens with a first page already there, so asking for one before page 0
            // would leave a blank sheet in front.
            if (i > 0)
                writer.newPage();
            const QSizeF size = pageSize(i);
            painter.save();
            // The page is fitted to the paper in each direction separately, whatever width it was
            // laid out with. The save and restore around it keep the scales of successive pages
            // from multiplying.
            painter.scale(paper.width() / size.width(), paper.height() / size.height());
            paint(painter, i);
            painter.restore();
        }
        // Ending the painter finishes the document. It has to happen before bytes is returned, and
        // the block also destroys the writer before the buffer it writes to.
        painter.end();
    }
    return bytes;
}
