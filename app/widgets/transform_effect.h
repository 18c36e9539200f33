#pragma once

#include <QColor>
#include <QGraphicsEffect>
#include <QPointF>

class QPainter;

// Channel by channel from a to b; t may overshoot, the channels stay in range. An invalid colour
// counts as transparent.
QColor mixColors(const QColor &a, const QColor &b, double t);

// A box shadow as the controls describe it: a colour, an offset, a blur radius and a spread,
// around a rounded rectangle.
struct BoxShadow {
    QColor color;
    QPointF offset;
    double blur = 0;
    double spread = 0;

    bool isNone() const { return !color.isValid() || color.alpha() == 0; }
    // Channel by channel from this shadow to `other`; t may overshoot, colours stay in range.
    BoxShadow lerp(const BoxShadow &other, double t) const;
    bool operator==(const BoxShadow &) const = default;
};

// Paints the shadow of the rounded rectangle `box`, blurred like a Gaussian of sigma blur / 2.
void paintBoxShadow(QPainter &painter, const QRectF &box, double radius, const BoxShadow &shadow);

// Draws a widget scaled and rotated about its centre, moved, faded, and on a box shadow of its own
// rectangle, all without touching its layout: input still goes to the widget's own rectangle.
class TransformEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit TransformEffect(QObject *parent = nullptr);

    double scale() const { return m_scale; }
    QPointF translation() const { return m_translation; }
    double rotation() const { return m_rotation; }
    double opacity() const { return m_opacity; }
    const BoxShadow &shadow() const { return m_shadow; }
    double shadowRadius() const { return m_shadowRadius; }

    void setScale(double scale);
    void setTranslation(const QPointF &translation);
    // Radians, clockwise.
    void setRotation(double radians);
    void setOpacity(double opacity);
    void setShadow(const BoxShadow &shadow, double radius);

    QRectF boundingRectFor(const QRectF &rect) const override;

protected:
    void draw(QPainter *painter) override;

private:
    void changed();

    double m_scale = 1;
    QPointF m_translation;
    double m_rotation = 0;
    double m_opacity = 1;
    BoxShadow m_shadow;
    double m_shadowRadius = 0;
};

// The effect of `widget`, installed on first use.
TransformEffect *transformOf(QWidget *widget);
