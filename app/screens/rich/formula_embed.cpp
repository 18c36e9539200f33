/*
 * Keeps each formula in the text as one object replacement character whose format carries the
 * LaTeX, and draws it through the document layout's handler for that object type. insertFormula
 * writes a formula, and formulaAt or formulaHit finds it again. Once install has registered a
 * handler, the layout asks intrinsicSize for the room and drawObject for the picture; both build a
 * fresh face from the same format, so the two agree. FormulaEmbedBuilder adds the chip, its
 * colours and the tap that hands a formula's position to the edit callback.
 */
#include "screens/rich/formula_embed.h"

#include "theme/app_theme.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace rich {

QTextCharFormat formulaFormat(const QString &latex, const QTextCharFormat &base)
{
    QTextCharFormat format = base;
    format.setObjectType(kFormulaObjectType);
    format.setProperty(kFormulaLatexProperty, latex);
    format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    return format;
}

void insertFormula(QTextCursor &cursor, const QString &latex, const QTextCharFormat &base)
{
    QTextCharFormat format = formulaFormat(latex, base);
    // resolve fills in what `base` leaves open: a base with just bold set keeps its bold and takes
    // family and size from the document.
    if (const QTextDocument *document = cursor.document())
        format.setFont(base.font().resolve(document->defaultFont()));
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
}

std::optional<QString> formulaAt(const QTextDocument *document, int position)
{
    // formulaHit may pass -1 here, since it also tries the position before the hit.
    if (position < 0 || position >= document->characterCount() ||
        document->characterAt(position) != QChar::ObjectReplacementCharacter)
        return std::nullopt;
    const QTextBlock block = document->findBlock(position);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (position >= fragment.position() && position < fragment.position() + fragment.length()) {
            const QTextCharFormat format = fragment.charFormat();
            // Images and other inline objects stand on the same character, so the object type
            // decides.
            if (format.objectType() != kFormulaObjectType)
                return std::nullopt;
            return format.property(kFormulaLatexProperty).toString();
        }
    }
    return std::nullopt;
}

int formulaHit(const QTextDocument *document, const QPointF &point)
{
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    const int near = layout->hitTest(point, Qt::FuzzyHit);
    // hitTest answers with a cursor position, which lies between characters. For a formula at 4 a
    // point on its left half gives 4, but one on its right half gives 5, so the position before is
    // tried too.
    for (int candidate : {near, near - 1}) {
        if (!formulaAt(document, candidate))
            continue;
        const QTextBlock block = document->findBlock(candidate);
        const QTextLayout *lines = block.layout();
        const int inBlock = candidate - block.position();
        const QTextLine line = lines->lineForTextPosition(inBlock);
        if (!line.isValid())
            continue;
        const QPointF origin = layout->blockBoundingRect(block).topLeft() + lines->position();
        const qreal left = line.cursorToX(inBlock);
        const qreal right = line.cursorToX(inBlock + 1);
        // In right-to-left text the edge after the character lies left of the one before it, hence
        // the minimum and the absolute width.
        const QRectF box(origin.x() + std::min(left, right), origin.y() + line.y(), std::abs(right - left),
                         line.height());
        // A fuzzy hit names the nearest position even for a point beyond the text, so this test is
        // what turns away taps beside a formula.
        if (box.contains(point))
            return candidate;
    }
    return -1;
}

FormulaFace::FormulaFace(const QString &latex, const Look &look) : m_look(look)
{
    // LaTeX of blanks alone counts as empty. A placeholder text is drawn along the fallback path
    // by overwriting the fallback font and colour in this face's own copy of the look, so size and
    // paint need no extra case for it.
    if (latex.trimmed().isEmpty()) {
        m_blank = look.blankText.isEmpty();
        m_fallback = !m_blank;
        m_source = look.blankText;
        m_look.fallbackFont = look.blankFont;
        m_look.fallbackColor = look.blankColor;
        return;
    }
    const mathrender::MathFormula formula = mathrender::MathFormula::parse(latex);
    if (formula.isValid())
        m_layout = formula.layout(look.math);
    // A formula that parses but lays out to nothing shows its source as well, rather than
    // vanishing from the text.
    m_fallback = !formula.isValid() || m_layout.isEmpty();
    m_source = latex;
}

QSizeF FormulaFace::size() const
{
    if (m_blank)
        return {0, 0};
    if (m_fallback) {
        const QFontMetricsF metrics(m_look.fallbackFont);
        return {metrics.horizontalAdvance(m_source), metrics.height()};
    }
    return m_layout.size();
}

void FormulaFace::paint(QPainter *painter, const QPointF &topLeft) const
{
    if (m_blank)
        return;
    if (!m_fallback) {
        m_layout.paint(painter, topLeft);
        return;
    }
    painter->save();
    painter->setFont(m_look.fallbackFont);
    painter->setPen(m_look.fallbackColor);
    // drawText takes the baseline, so the ascent is added to the top edge; the text then fills the
    // box that size reports.
    painter->drawText(topLeft + QPointF(0, QFontMetricsF(m_look.fallbackFont).ascent()), m_source);
    painter->restore();
}

qreal lineMiddleLift(const QTextCharFormat &format, const QTextDocument *document)
{
    // The layout centres the box half an x-height above the baseline, and measures that x-height
    // in the object's own font: the formula's format carries the whole font for that reason.
    const QFontMetricsF metrics(format.font().resolve(document->defaultFont()));
    // With ascent 12, descent 4 and x-height 8 the lift is 4 - 2 = 2. The floor at 0 keeps the box
    // from becoming shorter than its content.
    return std::max<qreal>(0, (metrics.ascent() - metrics.descent()) / 2 - metrics.xHeight() / 4);
}

FormulaObject::FormulaObject(QWidget *context) : m_context(context)
{
}

void FormulaObject::install(FormulaObject *handler, QTextDocument *document)
{
    handler->setParent(document);
    // The registration lives in the document's current layout object; a layout set later would
    // need install again.
    document->documentLayout()->registerHandler(kFormulaObjectType, handler);
}

QSizeF FormulaObject::intrinsicSize(QTextDocument *document, int, const QTextFormat &format)
{
    const QTextCharFormat chars = format.toCharFormat();
    const FormulaFace picture = face(chars.property(kFormulaLatexProperty).toString(), chars);
    if (picture.isBlank())
        return {0, 0};
    const QMarginsF room = padding();
    const QSizeF inner = picture.size();
    // With content 20 high, 2 of padding above and below and a lift of 2, the layout reserves 20 +
    // 4 + 4 = 28. drawObject has to take the same 4 off again.
    return {inner.width() + room.left() + room.right(),
            inner.height() + room.top() + room.bottom() + 2 * lineMiddleLift(chars, document)};
}

void FormulaObject::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *document, int,
                               const QTextFormat &format)
{
    const QTextCharFormat chars = format.toCharFormat();
    const FormulaFace picture = face(chars.property(kFormulaLatexProperty).toString(), chars);
    if (picture.isBlank())
        return;
    const QMarginsF room = padding();
    // The extra height lies below the content, so the box starts at the top of `rect` and ends
    // before it.
    const QRectF box(rect.topLeft(),
                     QSizeF(rect.width(), rect.height() - 2 * lineMiddleLift(chars, document)));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    paintBackground(painter, box);
    picture.paint(painter, box.topLeft() + QPointF(room.left(), room.top()));
    painter->restore();
}

} // namespace rich

FormulaEmbedBuilder::FormulaEmbedBuilder(QWidget *context, EditCallback onEdit)
    : rich::FormulaObject(context), m_onEdit(std::move(onEdit))
{
}

bool FormulaEmbedBuilder::tap(const QTextDocument *document, const QPointF &point) const
{
    const int position = rich::formulaHit(document, point);
    if (position < 0)
        return false;
    if (m_onEdit)
        m_onEdit(position);
    // A hit counts as handled even when no callback is set.
    return true;
}

rich::FormulaFace FormulaEmbedBuilder::face(const QString &latex, const QTextCharFormat &format) const
{
    const AppColorScheme &colors = appColors(m_context);
    rich::FormulaFace::Look look;
    look.math = {mathrender::MathStyle::Text, kMathPx, colors.textPrimary, format.fontWeight() >= QFont::Bold,
                 format.fontItalic()};
    look.fallbackFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    look.fallbackFont.setFamily(QStringLiteral("monospace"));
    look.fallbackFont.setPixelSize(int(kNotePx));
    look.fallbackColor = AppAccent::red;
    // A non-empty placeholder keeps the face from being blank, so an empty formula still has a
    // chip with room to tap.
    look.blankText = QStringLiteral("formula");
    look.blankFont = AppFonts::poppins(kNotePx);
    look.blankColor = colors.textHint;
    return rich::FormulaFace(latex, look);
}

void FormulaEmbedBuilder::paintBackground(QPainter *painter, const QRectF &box) const
{
    painter->setPen(QPen(AppAccent::withOpacity(AppAccent::violet, kBorderOpacity), 1));
    painter->setBrush(AppAccent::withOpacity(AppAccent::violet, kFillOpacity));
    // The stroke is centred on its path; the half-pixel inset keeps it inside the box.
    painter->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}
