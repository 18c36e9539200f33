/*
 * Parses the LaTeX only when the text changes and lays it out again when an option changes, so
 * painting just draws the stored layout. Text, option and fallback setters go through rebuild(),
 * while alignment and shrinking only ask for a repaint. An invalid formula switches baseline(),
 * sizeHint() and paintEvent() to the same fallback font, so the space asked for matches the text
 * drawn.
 */
#include "formula/render/math_view.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>

#include <cmath>

namespace mathrender {

MathView::MathView(QWidget *parent) : MathView(QString(), MathStyle::Text, parent)
{
}

MathView::MathView(const QString &latex, MathStyle style, QWidget *parent) : QWidget(parent)
{
    // Set before setLatex(), which already lays the formula out with these options.
    m_options.style = style;
    m_options.color = palette().color(QPalette::WindowText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setLatex(latex);
}

void MathView::setLatex(const QString &latex)
{
    m_latex = latex;
    m_formula = MathFormula::parse(latex);
    setAccessibleName(latex);
    setToolTip(m_formula.isValid() ? QString() : m_formula.errorMessage());
    rebuild();
}

void MathView::setMathStyle(MathStyle style)
{
    m_options.style = style;
    rebuild();
}

void MathView::setFontSize(qreal pixelSize)
{
    m_options.fontSize = pixelSize;
    rebuild();
}

void MathView::setColor(const QColor &color)
{
    m_options.color = color;
    rebuild();
}

void MathView::setBold(bool bold)
{
    m_options.bold = bold;
    rebuild();
}

void MathView::setFallback(const QFont &font, const QColor &color, const QString &text)
{
    m_fallbackFont = font;
    m_fallbackColor = color;
    m_fallbackText = text;
    m_customFallback = true;
    rebuild();
}

void MathView::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void MathView::setShrinkToFit(bool shrink)
{
    m_shrinkToFit = shrink;
    update();
}

QString MathView::fallbackText() const
{
    return (m_customFallback && !m_fallbackText.isEmpty()) ? m_fallbackText : m_latex;
}

QFont MathView::fallbackFont() const
{
    if (m_customFallback)
        return m_fallbackFont;
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // A pixel size must be positive: a font size of 20 gives 16, while 0.5 would round to 0 and is
    // raised to 1.
    f.setPixelSize(std::max(1, int(std::lround(m_options.fontSize * 0.8))));
    return f;
}

void MathView::rebuild()
{
    m_layout = m_formula.layout(m_options);
    updateGeometry();
    update();
}

int MathView::baseline() const
{
    if (hasError())
        return int(std::ceil(QFontMetricsF(fallbackFont()).ascent()));
    return int(std::ceil(m_layout.ascent()));
}

QSize MathView::sizeHint() const
{
    if (hasError()) {
        const QFontMetricsF fm(fallbackFont());
        return QSize(int(std::ceil(fm.horizontalAdvance(fallbackText()))), int(std::ceil(fm.height())));
    }
    return QSize(int(std::ceil(m_layout.width())), int(std::ceil(m_layout.size().height())));
}

QSize MathView::minimumSizeHint() const
{
    // Zero lets a parent layout make the widget narrower than the formula, leaving paintEvent()
    // something to scale; the Fixed vertical policy still asks for the hinted height.
    return m_shrinkToFit ? QSize(0, 0) : sizeHint();
}

void MathView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (hasError()) {
        p.setFont(fallbackFont());
        p.setPen(m_customFallback ? m_fallbackColor : m_options.color);
        p.drawText(rect(), int(m_alignment) | Qt::TextSingleLine, fallbackText());
        return;
    }
    const QSizeF size = m_layout.size();
    if (size.isEmpty())
        return;
    // With shrinking on, a 200 by 40 formula in a 100 by 40 widget takes min(1, 0.5, 1) = 0.5, is
    // drawn 100 by 20 and, centred, starts at y = 10.
    qreal scale = 1;
    if (m_shrinkToFit && size.width() > 0 && size.height() > 0)
        scale = std::min({1.0, width() / size.width(), height() / size.height()});
    const QSizeF drawn = size * scale;
    qreal x = 0;
    if (m_alignment & Qt::AlignHCenter)
        x = (width() - drawn.width()) / 2;
    else if (m_alignment & Qt::AlignRight)
        x = width() - drawn.width();
    qreal y = 0;
    if (m_alignment & Qt::AlignVCenter)
        y = (height() - drawn.height()) / 2;
    else if (m_alignment & Qt::AlignBottom)
        y = height() - drawn.height();
    // Translating first keeps x and y in widget pixels; after scale() the offset would be scaled
    // too.
    p.translate(x, y);
    p.scale(scale, scale);
    m_layout.paint(&p, QPointF(0, 0));
}

} // namespace mathrender
