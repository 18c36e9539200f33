/*
 * Turns a stored rich text into a laid-out QTextDocument and paints it, cut to a line limit when
 * one is set. The string, a delta or light markup, becomes a list of runs, which buildDocument
 * writes into a document with formats and formula objects. shownAt lays that out at a width,
 * applies the limit and keeps the result, which the size hints, the queries and painting share.
 * The result is keyed by width alone, so a change of text or palette has to drop it.
 */
#include "screens/rich/rich_text_display.h"

#include "screens/rich/formula_embed.h"
#include "utils/light_markup.h"
#include "utils/rich_delta.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontDatabase>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

namespace {

// The display's formula: in the style of its run; blank takes no room; the source in monospace
// when the renderer cannot lay it out.
class SafeFormula : public rich::FormulaObject {
public:
    SafeFormula(QWidget *context, double px) : rich::FormulaObject(context), m_px(px) {}

protected:
    rich::FormulaFace face(const QString &latex, const QTextCharFormat &format) const override
    {
        const QFont font = format.font();
        rich::FormulaFace::Look look;
        look.math = {mathrender::MathStyle::Text, m_px, format.foreground().color(),
                     format.fontWeight() >= QFont::Bold, format.fontItalic()};
        look.fallbackFont = font;
        look.fallbackFont.setFamily(QStringLiteral("monospace"));
        look.fallbackFont.setStyleHint(QFont::Monospace);
        look.fallbackColor = format.foreground().color();
        return rich::FormulaFace(latex, look);
    }

private:
    double m_px; // the display's text size: every run has it
};

struct RichTextDisplayRun {
    QString text;
    std::optional<QString> formula;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    static RichTextDisplayRun plain(const QString &text)
    {
        return RichTextDisplayRun{text, std::nullopt, false, false, false};
    }
};

// Both stored forms end as the same run list, so buildDocument need not know which it got. A
// string taken for a delta that cannot be read is shown as it stands, in one plain run.
QList<RichTextDisplayRun> richTextDisplayRunsOf(const QString &stored)
{
    QList<RichTextDisplayRun> runs;
    if (isDeltaJson(stored)) {
        const std::optional<Delta> delta = readDisplayDelta(stored);
        if (!delta)
            return {RichTextDisplayRun::plain(stored)};
        for (const DeltaOp &op : *delta)
            runs.append(RichTextDisplayRun{op.text, op.formula, op.bold, op.italic, op.underline});
        return runs;
    }
    for (const MarkupSpan &span : readLightMarkup(stored))
        runs.append(RichTextDisplayRun{span.text, std::nullopt, span.bold, span.italic, span.underline});
    return runs;
}

// Counts wrapped lines, not paragraphs: blocks that wrap to 3 and 1 lines give 4. The document has
// to be laid out before the call; shownAt asks for its size first.
int lineCount(const QTextDocument &document)
{
    int lines = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        lines += block.layout()->lineCount();
    return lines;
}

// The document position just after line `n` (1-based) and the bottom of that line.
std::pair<int, qreal> endOfLine(const QTextDocument &document, int n)
{
    int lines = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            if (++lines < n)
                continue;
            const QTextLine line = layout->lineAt(i);
            const qreal top =
                document.documentLayout()->blockBoundingRect(block).top() + layout->position().y();
            return {block.position() + line.textStart() + line.textLength(), top + line.y() + line.height()};
        }
    }
    return {document.characterCount() - 1, document.size().height()};
}

} // namespace

struct RichTextDisplay::Shown {
    int width = -1;
    std::unique_ptr<QTextDocument> document;
    qreal height = 0;
};

RichTextDisplay::RichTextDisplay(const QString &text, const TextStyle &style, int maxLines, Overflow overflow,
                                 QWidget *parent)
    : QWidget(parent), m_text(text), m_style(style), m_maxLines(maxLines), m_overflow(overflow)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

RichTextDisplay::~RichTextDisplay() = default;

void RichTextDisplay::setText(const QString &text)
{
    m_text = text;
    // At an unchanged width shownAt would otherwise return the old text's document.
    m_shown.reset();
    updateGeometry();
    update();
}

std::unique_ptr<QTextDocument> RichTextDisplay::buildDocument() const
{
    auto document = std::make_unique<QTextDocument>();
    document->setDocumentMargin(0);
    document->setDefaultFont(m_style.font());
    document->setUndoRedoEnabled(false);
    rich::FormulaObject::install(new SafeFormula(const_cast<RichTextDisplay *>(this), m_style.size),
                                 document.get());
    const QColor ink = m_style.color.isValid() ? m_style.color : appColors(this).textPrimary;
    QTextCursor cursor(document.get());
    for (const RichTextDisplayRun &run : richTextDisplayRunsOf(m_text)) {
        QTextCharFormat format;
        // The whole font goes in first because it sets weight, italic and underline too; after the
        // flags below it would undo them.
        format.setFont(m_style.font());
        format.setForeground(ink);
        if (run.bold)
            format.setFontWeight(QFont::Bold);
        if (run.italic)
            format.setFontItalic(true);
        if (run.underline)
            format.setFontUnderline(true);
        if (run.formula)
            rich::insertFormula(cursor, *run.formula, format);
        else
            cursor.insertText(run.text, format);
    }
    // A delta ends with its line break, which opens no line of its own.
    QTextBlock last = document->lastBlock();
    // A block of length 1 holds only its paragraph mark. "a\n" gives the blocks "a" and "", which
    // the deletion joins; "a\n\n" keeps one empty line. A sole empty block stays.
    if (last.length() == 1 && last.previous().isValid()) {
        QTextCursor tail(document.get());
        tail.movePosition(QTextCursor::End);
        tail.deletePreviousChar();
    }
    return document;
}

// Only one layout is kept, so asking for another width replaces it and ends the life of the
// reference returned before. A heightForWidth call with a trial width therefore makes the next
// paint build again.
const RichTextDisplay::Shown &RichTextDisplay::shownAt(int width) const
{
    if (m_shown && m_shown->width == width)
        return *m_shown;
    auto shown = std::make_unique<Shown>();
    shown->width = width;
    shown->document = buildDocument();
    QTextDocument &document = *shown->document;
    document.setTextWidth(std::max(1, width));
    shown->height = document.size().height();
    // A limit of 0 means no limit. Clip keeps the full document and lowers only the height;
    // Ellipsis removes the text after the last allowed line.
    if (m_maxLines > 0 && lineCount(document) > m_maxLines) {
        auto [end, bottom] = endOfLine(document, m_maxLines);
        shown->height = bottom;
        if (m_overflow == Overflow::Ellipsis) {
            QTextCursor cut(&document);
            cut.setPosition(end);
            cut.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            cut.removeSelectedText();
            // Letters give way to the ellipsis until it fits on the last line.
            for (;;) {
                QTextCursor at(&document);
                at.movePosition(QTextCursor::End);
                QTextCharFormat format = at.charFormat();
                // The format comes from the character before the cursor. If that is a formula, its
                // object type and source must go, or the ellipsis would carry them too.
                format.setObjectType(QTextFormat::NoObject);
                format.clearProperty(rich::kFormulaLatexProperty);
                format.setVerticalAlignment(QTextCharFormat::AlignNormal);
                at.insertText(QStringLiteral("…"), format);
                // A pass that overflows deletes the ellipsis and one character before it, so
                // "word…" becomes "wor…". At position 1 only the ellipsis is left, and the loop
                // ends even if that does not fit.
                if (lineCount(document) <= m_maxLines || at.position() <= 1)
                    break;
                at.deletePreviousChar();
                at.deletePreviousChar();
            }
            // Measured again, as the last line may be lower once a tall formula has gone.
            shown->height = endOfLine(document, m_maxLines).second;
        }
    }
    m_shown = std::move(shown);
    return *m_shown;
}

QString RichTextDisplay::shownText() const
{
    return shownAt(width()).document->toPlainText();
}

int RichTextDisplay::shownLines() const
{
    const Shown &shown = shownAt(width());
    const int lines = lineCount(*shown.document);
    return m_maxLines > 0 ? std::min(lines, m_maxLines) : lines;
}

const QTextDocument *RichTextDisplay::shownDocument() const
{
    return shownAt(width()).document.get();
}

int RichTextDisplay::heightForWidth(int width) const
{
    return int(std::ceil(shownAt(width).height));
}

QSize RichTextDisplay::sizeHint() const
{
    const int w = width() > 0 ? width() : 320;
    return {w, heightForWidth(w)};
}

QSize RichTextDisplay::minimumSizeHint() const
{
    return {0, heightForWidth(std::max(1, width()))};
}

void RichTextDisplay::paintEvent(QPaintEvent *)
{
    const Shown &shown = shownAt(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // In Clip mode the document is taller than the shown height; this hides the lines past the
    // limit.
    painter.setClipRect(QRectF(0, 0, width(), shown.height));
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(0, 0, width(), shown.height);
    context.palette = palette();
    shown.document->documentLayout()->draw(&painter, context);
}

void RichTextDisplay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new width wraps the text anew, so the height reported to the parent's layout may be out of
    // date.
    updateGeometry();
}

void RichTextDisplay::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        // Text colours are written into the document when it is built, so a repaint alone would
        // keep the old ones.
        m_shown.reset();
        update();
    }
}
