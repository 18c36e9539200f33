#pragma once

#include "formula/readable_math.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QWidget>

#include <optional>

// The style of readable math text. Without a size fractions are drawn as for 14 px text; without a
// colour their rule is black at 87 %.
struct MathStyle {
    QFont font;
    std::optional<double> size;
    std::optional<QColor> colour;

    double pixelSize() const;
    QFont fontAt(double pixels) const;
};

// One inline piece: a text run in the style, or a stacked fraction placeholder.
struct MathSpan {
    ReadableMath::Piece piece;
    MathStyle style;
};
QList<MathSpan> buildMathSpans(const QString &readable, const MathStyle &style);

// The width of readable math text at `size`, in the units of the size, as the printed layouts
// measure it: text in the Times face, italic; a fraction its wider part at 0.72 of the size plus 4.
double measureInlineWidth(const QString &readable, double size);

// Readable math text drawn in one rich line, wrapping, with its fractions stacked small inside the
// line and centred on it.
class MathText : public QWidget {
    Q_OBJECT
public:
    static constexpr double kPartScale = 0.72;
    static constexpr double kPartLineHeight = 1.05;
    static constexpr double kRuleGap = 1;
    static constexpr double kRule = 1;
    static constexpr double kSideRoom = 2;

    explicit MathText(const QString &text, const MathStyle &style, std::optional<int> maxLines = std::nullopt,
                      bool ellipsis = false, QWidget *parent = nullptr);

    void setText(const QString &text);
    const QString &text() const { return m_text; }
    // The fraction boxes of the last layout, in widget coordinates, for a look at the alignment.
    QList<QRectF> fractionBoxes() const;
    QList<double> lineMiddles() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Item;
    struct Line;
    QList<Line> layout(double width) const;

    QString m_text;
    MathStyle m_style;
    std::optional<int> m_maxLines;
    bool m_ellipsis;
};
