#pragma once

// A widget that shows one formula, or a fallback text chosen by the caller when the formula
// cannot be rendered. Its accessible name is the formula's LaTeX.

#include "formula/render/math_formula.h"

#include <QFont>
#include <QWidget>

namespace mathrender {

class MathView : public QWidget {
    Q_OBJECT

public:
    explicit MathView(QWidget *parent = nullptr);
    explicit MathView(const QString &latex, MathStyle style = MathStyle::Text, QWidget *parent = nullptr);

    void setLatex(const QString &latex);
    QString latex() const { return m_latex; }

    void setMathStyle(MathStyle style);
    void setFontSize(qreal pixelSize);
    void setColor(const QColor &color);
    void setBold(bool bold);
    MathOptions options() const { return m_options; }

    // What an unrenderable formula shows: text in font and colour; an empty text shows the
    // LaTeX source. Without a call, the source shows in monospace in the formula's colour.
    void setFallback(const QFont &font, const QColor &color, const QString &text = {});

    void setAlignment(Qt::Alignment alignment);
    // Scales a formula that is larger than the widget down to fit it (never up).
    void setShrinkToFit(bool shrink);

    bool hasError() const { return !m_formula.isValid(); }
    QString errorMessage() const { return m_formula.errorMessage(); }
    const MathLayout &mathLayout() const { return m_layout; }
    // Distance from the top of sizeHint() to the baseline of the formula or the fallback.
    int baseline() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    QString fallbackText() const;
    QFont fallbackFont() const;

    QString m_latex;
    MathOptions m_options;
    MathFormula m_formula;
    MathLayout m_layout;
    QFont m_fallbackFont;
    QColor m_fallbackColor;
    QString m_fallbackText;
    bool m_customFallback = false;
    Qt::Alignment m_alignment = Qt::AlignCenter;
    bool m_shrinkToFit = false;
};

} // namespace mathrender
