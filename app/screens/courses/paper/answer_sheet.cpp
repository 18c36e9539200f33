/*
 * Lays out and paints a sheet on which pupils mark answers in bubbles, and puts one, two or four
 * copies on a page. AnswerSheet::layout computes all boxes, texts and sizes without a painter, and
 * AnswerSheet::paint draws from that result. Sizes that several parts share, such as the bubble
 * size, are settled before the boxes that use them. AnswerSheetPage does not lay out smaller
 * sheets: it paints the full-size sheet through one transform per copy. encodeAnswerSheetPdf
 * finally scales the page to A4 paper.
 */
#include "screens/courses/paper/answer_sheet.h"

#include "utils/pdf_report_writer.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace answersheet;

namespace {

const QString kSheetNumberLabel = QStringLiteral("Titul raqami");
const QString kNameLabel = QStringLiteral("Ism va familiya");
const QString kGroupLabel = QStringLiteral("Guruh va fan");
const QString kColumnTitle = QStringLiteral("Kalitlar");

// Measures of the sheet, as fractions of the page or in millimetres.
constexpr double kMarginMm = 14;
constexpr double kMarkerMm = 10;
constexpr double kInnerMarginFactor = 1.35; // of the marker side
constexpr double kMarkerRing = 0.26;        // of the marker side
constexpr double kHeaderShare = 0.16;       // of the content height
constexpr double kHeaderGapShare = 0.016;   // of the sheet height
constexpr double kFontShare = 0.16;         // of the header height
// Of the marker side: 1.054 times 10 mm gives spacers of about 10.5 mm beside the answer columns.
constexpr double kSideSpacerFactor = 0.62 * 1.7;
constexpr double kColumnGapFactor = 0.4; // of the header gap
constexpr double kLabelShare = 0.2;      // of the header height
constexpr double kBubbleGap = 0.16;      // of the bubble size
constexpr double kNameGapShare = 0.12;   // of the header height
constexpr double kNameBoxGapShare = 0.08;
constexpr double kNameFontFactor = 0.72;
constexpr double kAnswerCellGap = 0.16; // of the row height

SheetText answerSheetText(QRectF box, QString value, double size, int weight, Qt::Alignment alignment)
{
    return {box, std::move(value), size, weight, alignment};
}

// Bubbles 0 to 9, centred in the row's height. Each step is 1.16 sizes, so the ten span 10 + 9 *
// 0.16 = 11.44 sizes; layout() computes the block's width by the same sum, and the two must change
// together.
QList<SheetBubble> digitRow(double left, double top, double rowHeight, double size)
{
    QList<SheetBubble> row;
    for (int digit = 0; digit < 10; ++digit) {
        const QRectF box(left + digit * size * (1 + kBubbleGap), top + (rowHeight - size) / 2, size, size);
        row.append({box, QString::number(digit), false, true});
    }
    return row;
}

NameBoxLayout nameBox(const QRectF &box, const QString &label, double fontSize)
{
    const double labelSize = kNameFontFactor * fontSize;
    const double labelHeight = 1.3 * labelSize;
    const double fieldTop = box.top() + labelHeight + 0.25 * labelSize;
    NameBoxLayout layout;
    layout.box = box;
    layout.label = answerSheetText(QRectF(box.left(), box.top(), box.width(), labelHeight), label, labelSize,
                                   700, Qt::AlignLeft | Qt::AlignVCenter);
    layout.field = QRectF(box.left(), fieldTop, box.width(), std::max(0.0, box.bottom() - fieldTop));
    layout.borderWidth = std::max(0.09 * fontSize, 0.6);
    layout.radius = 0.2 * fontSize;
    return layout;
}

// Splits a row into the number at the left and equal cells for the options. A box 200 wide and 20
// high, with a number width of 34 and 4 options, has gaps of 3.2 and cells of (166 - 9.6) / 4 =
// 39.1. The bubble sits in the middle of its cell and shrinks when the cell is narrower than the
// sheet's bubble size.
AnswerRowLayout answerRow(int number, const QRectF &box, int optionCount, const ColumnGeometry &geometry,
                          double bubbleSize)
{
    AnswerRowLayout row;
    row.number = number;
    row.box = box;
    const double height = box.height();
    const QRectF numberBox(box.left(), box.top(), geometry.numberWidth, height);
    // The number is right-aligned; the inset of 0.18 row heights keeps it clear of the first cell.
    row.numberText = answerSheetText(numberBox.adjusted(0, 0, -0.18 * height, 0), QString::number(number),
                                     0.62 * height, 500, Qt::AlignRight | Qt::AlignVCenter);
    // Without options the row keeps its number and has neither cells nor bubbles, which also
    // avoids a division by zero below.
    if (optionCount < 1)
        return row;
    const double gap = kAnswerCellGap * height;
    const double rest = box.width() - geometry.numberWidth;
    // With so many options that the gaps use up the width, cells and bubbles get width 0, and
    // drawBubble skips them.
    const double cellWidth = std::max(0.0, (rest - (optionCount - 1) * gap) / optionCount);
    const double diameter = std::min(bubbleSize, cellWidth);
    for (int option = 0; option < optionCount; ++option) {
        const QRectF cell(numberBox.right() + option * (cellWidth + gap), box.top(), cellWidth, height);
        row.cells.append(cell);
        const QRectF circle(cell.center().x() - diameter / 2, cell.center().y() - diameter / 2, diameter,
                            diameter);
        // Letters run from A to Z; an option after the 26th gets a bubble without a letter.
        row.bubbles.append({circle, option < 26 ? QString(QChar(u'A' + option)) : QString(), true, false});
    }
    return row;
}

// A font whose size is `units` in the painter's coordinates, whatever the device's resolution.
QFont sheetFont(double units, int weight, const QPaintDevice *device)
{
    QFont font(reportFontFamily());
    // The lower limit keeps the size positive, as QFont does not accept a point size of zero or
    // less.
    font.setPointSizeF(std::max(units, 0.01) * 72.0 / device->logicalDpiY());
    font.setWeight(QFont::Weight(weight));
    font.setKerning(false);
    font.setStyleStrategy(QFont::PreferDefault);
    return font;
}

// How far a text must shrink to fit its box; never enlarged.
double fitScale(QPainter &painter, const SheetText &item)
{
    // A scale of 0 makes answerSheetDrawText skip the item.
    if (item.text.isEmpty() || item.box.width() <= 0 || item.box.height() <= 0)
        return 0;
    const QFontMetricsF metrics(sheetFont(item.fontSize, item.weight, painter.device()), painter.device());
    // The tighter direction wins: a text 120 wide in a box 90 wide gives 0.75, unless its height
    // asks for less. The limits of 0.01 prevent a division by zero.
    return std::min({1.0, item.box.width() / std::max(metrics.horizontalAdvance(item.text), 0.01),
                     item.box.height() / std::max(metrics.height(), 0.01)});
}

void answerSheetDrawText(QPainter &painter, const SheetText &item, const QColor &color,
                         std::optional<double> scale = {})
{
    // A scale from the caller is an upper limit; the text's own fit still applies, so a shared
    // size cannot push a text out of its box.
    const double shrink = scale ? std::min(*scale, fitScale(painter, item)) : fitScale(painter, item);
    if (shrink <= 0)
        return;
    painter.setFont(sheetFont(item.fontSize * shrink, item.weight, painter.device()));
    painter.setPen(color);
    painter.drawText(item.box, int(item.alignment) | Qt::TextSingleLine | Qt::TextDontClip, item.text);
}

// A border whose stroke lies inside the box.
void drawFrame(QPainter &painter, const QRectF &box, double width, double radius = 0)
{
    painter.setPen(QPen(kInk, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    // A pen centres its stroke on the path, so the path moves in by half the width and the corner
    // radius shrinks by the same half. With width 2 and radius 6 the path lies 1 inside the box
    // with radius 5.
    const QRectF inner = box.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    if (radius > 0)
        painter.drawRoundedRect(inner, std::max(0.0, radius - width / 2), std::max(0.0, radius - width / 2));
    else
        painter.drawRect(inner);
}

void drawBubble(QPainter &painter, const SheetBubble &bubble)
{
    const double size = bubble.box.width();
    // A collapsed bubble has to stop here, because the border below has a minimum of 0.5 and would
    // still leave a mark.
    if (size <= 0)
        return;
    const double border = std::max(0.045 * size, 0.5);
    painter.setPen(QPen(kInk, border));
    painter.setBrush(bubble.whiteFill ? QBrush(Qt::white) : QBrush(Qt::NoBrush));
    painter.drawEllipse(bubble.box.adjusted(border / 2, border / 2, -border / 2, -border / 2));
    answerSheetDrawText(painter, answerSheetText(bubble.box, bubble.label, 0.58 * size, 500, Qt::AlignCenter),
                        bubble.redLabel ? kInk : QColor(Qt::white));
}

} // namespace

QList<int> answerSheetColumns(int questionCount)
{
    // Questions above the limit get no row; answerSheetFit tells how many those are.
    const int total = std::clamp(questionCount, 0, kMaxQuestions);
    if (total < 1)
        return {};
    // The count picks the number of columns: 10 questions stay in one, 11 need two, 21 need three,
    // and from 91 on there are four.
    const int columns = total <= 10 ? 1 : total <= 20 ? 2 : total <= 90 ? 3 : 4;
    QList<int> rows;
    int remaining = total;
    // Four columns are not balanced: the first three fill up to the limit and the last takes the
    // rest.
    if (columns == 4) {
        for (int c = 0; c < 3; ++c) {
            const int take = std::min(remaining, kMaxRowsPerColumn);
            rows.append(take);
            remaining -= take;
        }
        rows.append(std::clamp(remaining, 0, kMaxRowsPerColumn));
        return rows;
    }
    // Rounds up, so that earlier columns are the fuller ones. For 25 questions in 3 columns this
    // is 27 / 3 = 9, giving 9, 9 and 7 rows.
    const int per = std::min((total + columns - 1) / columns, kMaxRowsPerColumn);
    for (int c = 0; c < columns; ++c) {
        const int take = std::min(per, remaining);
        rows.append(take);
        remaining -= take;
    }
    return rows;
}

// How many questions and options exceed the limits, 0 where they fit. layout() drops the surplus
// questions but still lays out surplus options, in narrower cells.
AnswerSheetFit answerSheetFit(int questionCount, int largestOptionCount)
{
    return {std::max(0, questionCount - kMaxQuestions), std::max(0, largestOptionCount - kMaxOptions)};
}

// Divides a column's height into title, gap and rows. With an area of 1000 and a font size of 20
// the title is 44, the gap 6 and the inset 11.4, so 30 rows share 927.2 and are 30.9 high each.
ColumnGeometry ColumnGeometry::compute(int maxRows, double answerAreaHeight, double fontSize,
                                       double columnWidth)
{
    const double area = answerAreaHeight;
    ColumnGeometry g;
    // Follows the font, but stays between 3 % and 7.5 % of the area.
    g.titleHeight = std::clamp(2.2 * fontSize, 0.03 * area, 0.075 * area);
    g.titleGap = 0.006 * area;
    g.borderWidth = std::max(0.006 * columnWidth, 0.6);
    g.verticalInset = 0.012 * (area - g.titleHeight - g.titleGap);
    // The inset counts twice, above the first row and below the last. The height comes from the
    // longest column and serves all of them, so rows line up across the sheet and shorter columns
    // end with blank space.
    g.rowHeight = (area - g.titleHeight - g.titleGap - 2 * g.verticalInset) / std::max(maxRows, 1);
    g.numberWidth = 0.17 * columnWidth;
    return g;
}

AnswerSheetLayout AnswerSheet::layout() const
{
    const double W = kPageWidth, H = height, k = unitsPerMm;
    AnswerSheetLayout s;
    s.sheet = QRectF(0, 0, W, H);
    s.margin = kMarginMm * k;
    const double marker = kMarkerMm * k;
    const double e = s.margin;
    // Top left, top right, bottom left, bottom right. paint() relies on this order, as it draws
    // the last one differently.
    s.markers = {QRectF(e, e, marker, marker), QRectF(W - e - marker, e, marker, marker),
                 QRectF(e, H - e - marker, marker, marker),
                 QRectF(W - e - marker, H - e - marker, marker, marker)};
    s.markerRingWidth = kMarkerRing * marker;
    s.innerMargin = kInnerMarginFactor * marker;
    // 14 mm of margin plus 13.5 mm of inner margin: the content begins 27.5 mm from the edge, 3.5
    // mm past the inner side of the markers.
    const double inset = e + s.innerMargin;
    s.content = QRectF(inset, inset, W - 2 * inset, H - 2 * inset);

    const double g = kHeaderShare * s.content.height();
    s.headerGap = kHeaderGapShare * H;
    s.header = QRectF(s.content.left(), s.content.top(), s.content.width(), g);
    // Takes all the height that the header and its gap leave, so the three together fill the
    // content exactly.
    s.answerArea = QRectF(s.content.left(), s.header.bottom() + s.headerGap, s.content.width(),
                          s.content.height() - g - s.headerGap);
    s.fontSize = kFontShare * g;
    s.sideSpacer = kSideSpacerFactor * marker;
    s.columnGap = kColumnGapFactor * s.headerGap;

    const QList<int> rows = answerSheetColumns(questionCount);
    const int n = int(rows.size());
    // With n columns there are n + 1 spacers and n - 1 gaps; three columns share the width left by
    // four spacers and two gaps. The placing of the columns below must follow the same count, or
    // the last one misses the right edge.
    s.columnWidth = n == 0 ? 0 : (s.content.width() - (n + 1) * s.sideSpacer - (n - 1) * s.columnGap) / n;
    // One row is assumed for a sheet without questions, since max_element has nothing to point at
    // in an empty list.
    const int maxRows = n == 0 ? 1 : *std::max_element(rows.begin(), rows.end());
    s.geometry = ColumnGeometry::compute(maxRows, s.answerArea.height(), s.fontSize, s.columnWidth);
    const double digitRowHeight = (g - kLabelShare * g) / 3;
    // One size for digit and answer bubbles, set by the lower kind of row, which is why the
    // geometry has to come first. Digit rows of 30 and answer rows of 20 allow 25.2 and 16.4, so
    // 16.4 is used.
    s.bubbleSize = std::min(0.84 * digitRowHeight, 0.82 * s.geometry.rowHeight);
    const double t = s.bubbleSize;

    // Header: the sheet-number block, then the two name boxes.
    const double blockWidth = 10 * t + 9 * kBubbleGap * t;
    s.sheetNumberBlock = QRectF(s.header.left(), s.header.top(), blockWidth, g);
    s.sheetNumberLabel =
        answerSheetText(QRectF(s.header.left(), s.header.top(), blockWidth, kLabelShare * g),
                        kSheetNumberLabel, s.fontSize, 700, Qt::AlignLeft | Qt::AlignVCenter);
    for (int r = 0; r < 3; ++r)
        s.sheetNumberRows.append(digitRow(
            s.header.left(), s.header.top() + kLabelShare * g + r * digitRowHeight, digitRowHeight, t));
    // The name boxes get the width that the digits leave, so they widen when many questions make
    // the bubbles smaller.
    const double namesLeft = s.header.left() + blockWidth + kNameGapShare * g;
    const double namesWidth = std::max(0.0, s.header.right() - namesLeft);
    const double nameGap = kNameBoxGapShare * g;
    const double boxHeight = (g - nameGap) / 2;
    s.nameBoxes = {nameBox(QRectF(namesLeft, s.header.top(), namesWidth, boxHeight), kNameLabel, s.fontSize),
                   nameBox(QRectF(namesLeft, s.header.top() + boxHeight + nameGap, namesWidth, boxHeight),
                           kGroupLabel, s.fontSize)};

    // Answer columns: a spacer before each, a gap between them, a spacer after the last.
    const ColumnGeometry &geometry = s.geometry;
    // Runs on from column to column: with 9, 9 and 7 rows the columns begin at 1, 10 and 19.
    int firstNumber = 1;
    for (int c = 0; c < n; ++c) {
        AnswerColumnLayout column;
        column.firstNumber = firstNumber;
        column.rowCount = rows[c];
        const double left =
            s.answerArea.left() + s.sideSpacer + c * (s.columnWidth + s.columnGap + s.sideSpacer);
        column.box = QRectF(left, s.answerArea.top(), s.columnWidth, s.answerArea.height());
        column.titleBox = QRectF(left, column.box.top(), s.columnWidth, geometry.titleHeight);
        const double titleInset = 0.04 * s.columnWidth;
        column.title = answerSheetText(column.titleBox.adjusted(titleInset, 0, -titleInset, 0), kColumnTitle,
                                       s.fontSize, 600, Qt::AlignCenter);
        const double rowsTop = column.titleBox.bottom() + geometry.titleGap;
        // Reaches the bottom of the column whatever its row count, so all the frames are equally
        // high.
        column.rowsBox = QRectF(left, rowsTop, s.columnWidth, column.box.bottom() - rowsTop);
        const double border = geometry.borderWidth;
        for (int r = 0; r < column.rowCount; ++r) {
            // Moved in by the border on both sides, because paint() fills the cells after drawing
            // the frame and would otherwise cover its lines.
            const QRectF rowBox(left + border, rowsTop + geometry.verticalInset + r * geometry.rowHeight,
                                s.columnWidth - 2 * border, geometry.rowHeight);
            column.rows.append(answerRow(firstNumber + r, rowBox, std::max(optionCount, 0), geometry, t));
        }
        firstNumber += column.rowCount;
        s.columns.append(column);
    }
    return s;
}

void AnswerSheet::paint(QPainter &painter) const
{
    // Computed afresh on each call, so a changed count or height shows at the next painting.
    const AnswerSheetLayout s = layout();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(s.sheet, Qt::white);

    // Three markers are solid and the one at the bottom right is a ring, so the corners tell which
    // way up the sheet lies.
    for (int i = 0; i < 3; ++i)
        painter.fillRect(s.markers[i], kMarkerBlack);
    QPainterPath ring;
    // Under this rule the inner rectangle, enclosed twice, stays unfilled and makes the hole of
    // the ring.
    ring.setFillRule(Qt::OddEvenFill);
    ring.addRect(s.markers[3]);
    ring.addRect(
        s.markers[3].adjusted(s.markerRingWidth, s.markerRingWidth, -s.markerRingWidth, -s.markerRingWidth));
    painter.fillPath(ring, kMarkerBlack);

    answerSheetDrawText(painter, s.sheetNumberLabel, kInk);
    for (const QList<SheetBubble> &row : s.sheetNumberRows)
        for (const SheetBubble &bubble : row)
            drawBubble(painter, bubble);
    for (const NameBoxLayout &box : s.nameBoxes) {
        answerSheetDrawText(painter, box.label, kInk);
        if (box.field.height() > 0)
            drawFrame(painter, box.field, box.borderWidth, box.radius);
    }

    // All question numbers share the size at which the longest one fits, so that 9 and 10 do not
    // jump in size.
    std::optional<double> numberScale;
    // Starts from 1, so numbers can shrink but not grow. Without rows the value stays unset, and
    // there is no number to draw with it.
    for (const AnswerColumnLayout &column : s.columns)
        for (const AnswerRowLayout &row : column.rows)
            numberScale = std::min(numberScale.value_or(1.0), fitScale(painter, row.numberText));

    for (const AnswerColumnLayout &column : s.columns) {
        drawFrame(painter, column.titleBox, s.geometry.borderWidth);
        answerSheetDrawText(painter, column.title, kInk);
        drawFrame(painter, column.rowsBox, s.geometry.borderWidth);
        // The calls to first() and last() below need at least one row.
        if (column.rows.isEmpty())
            continue;
        // The cells of one option touch from row to row: one fill per option, without seams.
        const AnswerRowLayout &first = column.rows.first();
        const AnswerRowLayout &last = column.rows.last();
        // Joining the first and last cell covers the rows between them, because all rows of a
        // column have the same cells at the same x. The fills come before the bubbles and numbers,
        // which would otherwise disappear under them.
        for (qsizetype o = 0; o < first.cells.size(); ++o)
            painter.fillRect(first.cells[o].united(last.cells[o]), kCellPink);
        for (const AnswerRowLayout &row : column.rows) {
            answerSheetDrawText(painter, row.numberText, kInk, numberScale);
            for (const SheetBubble &bubble : row.bubbles)
                drawBubble(painter, bubble);
        }
    }
    painter.restore();
}

int AnswerSheetPage::sheetCount() const
{
    // Any other value counts as one sheet, so the switches below have just the cases 1, 2 and 4 to
    // handle.
    return sheetsPerPage == 2 || sheetsPerPage == 4 ? sheetsPerPage : 1;
}

// The sheet keeps the page's full size even when several share the page; sheetTransforms does the
// shrinking, so the copies keep the proportions of a single sheet.
AnswerSheet AnswerSheetPage::sheet() const
{
    AnswerSheet sheet;
    sheet.questionCount = questionCount;
    sheet.optionCount = optionCount;
    sheet.width = width;
    sheet.height = height;
    return sheet;
}

QList<QTransform> AnswerSheetPage::sheetTransforms() const
{
    const double W = kPageWidth, H = height;
    switch (sheetCount()) {
    case 2: {
        // Side by side on a landscape canvas H wide and W high, turned a quarter clockwise onto
        // the page: canvas (x, y) lands on page (W - y, x).
        const double slot = H / 2;
        // The sheet must fit the slot's width and the canvas height W. On a page of 1000 by 1414
        // the slot is 707 and both ratios are about 0.707, so hardly any space is left over.
        const double scale = std::min(slot / W, W / H);
        const double top = (W - H * scale) / 2;
        QList<QTransform> transforms;
        for (int i = 0; i < 2; ++i) {
            const double left = i * slot + (slot - W * scale) / 2;
            // Maps sheet (x, y) to page (W - top - scale * y, left + scale * x). The top of each
            // sheet faces the right edge of the page, and the first sheet lies in the upper half.
            transforms.append(QTransform(0, scale, -scale, 0, W - top, left));
        }
        return transforms;
    }
    case 4: {
        const double slotWidth = W / 2, slotHeight = H / 2;
        // Both ratios are one half, so the sheets fill their quarters, ordered row by row from the
        // top left.
        const double scale = std::min(slotWidth / W, slotHeight / H);
        QList<QTransform> transforms;
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c) {
                const double left = c * slotWidth + (slotWidth - W * scale) / 2;
                const double top = r * slotHeight + (slotHeight - H * scale) / 2;
                transforms.append(QTransform(scale, 0, 0, scale, left, top));
            }
        return transforms;
    }
    default:
        return {QTransform()};
    }
}

QList<QRectF> AnswerSheetPage::cuttingLines() const
{
    const double W = kPageWidth, H = height;
    switch (sheetCount()) {
    case 2:
        // One unit thick and centred on the border of the slots. It runs across the page because
        // the two turned sheets lie one above the other there.
        return {QRectF(0, H / 2 - 0.5, W, 1)};
    case 4:
        return {QRectF(W / 2 - 0.5, 0, 1, H), QRectF(0, H / 2 - 0.5, W, 1)};
    default:
        return {};
    }
}

void AnswerSheetPage::paint(QPainter &painter) const
{
    painter.save();
    painter.fillRect(QRectF(0, 0, kPageWidth, height), Qt::white);
    const AnswerSheet one = sheet();
    for (const QTransform &transform : sheetTransforms()) {
        painter.save();
        // Combined with the current transform instead of replacing it, so the scale set by
        // encodeAnswerSheetPdf stays in force. The save and restore around it keep one sheet's
        // transform from adding to the next.
        painter.setTransform(transform, true);
        one.paint(painter);
        painter.restore();
    }
    // The cutting lines come last, since each sheet first paints its whole area white and would
    // cover them.
    QColor line(Qt::black);
    line.setAlphaF(0.25);
    for (const QRectF &cut : cuttingLines())
        painter.fillRect(cut, line);
    painter.restore();
}

QByteArray encodeAnswerSheetPdf(const AnswerSheetPage &page)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Tovrel"));
        writer.setResolution(72);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        QPainter painter(&writer);
        // The page fills the sheet of paper, as the printed image does.
        const QRectF paper = writer.pageLayout().fullRectPoints();
        // Width and height are scaled separately, so the page fills the paper to the edges; if its
        // proportions differ from A4, the drawing is stretched slightly. Text follows too, as
        // sheetFont sizes it in the painter's units.
        painter.scale(paper.width() / kPageWidth, paper.height() / page.height);
        page.paint(painter);
        // Finishes the PDF, which has to happen before the bytes are returned.
        painter.end();
    }
    return bytes;
}
