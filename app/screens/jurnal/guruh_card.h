#pragma once

#include "models/guruh.h"
#include "widgets/text_label.h"

#include <QAbstractButton>
#include <QColor>
#include <QLabel>

class AnimatedValue;

// A label on a rounded fill: a group's initial on its colour, or a count on a tint of it.
class TintLabel : public TextLabel {
    Q_OBJECT
public:
    TintLabel(QWidget *parent = nullptr);
    void setFill(const QColor &fill, double radius);
    // Its own text colour: the theme's palette must not turn a white initial dark.
    void setTextColor(const QColor &color);
    QColor fill() const { return m_fill; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
    QColor m_text;
    double m_radius = 0;
};

// One group as a card: its colour square with the initial, the name over a date, the pupil count
// on a chip over a chevron. A tap clicks; under the pointer the card rises a little.
class GuruhCard : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kTile = 48;
    static constexpr int kTileRadius = 14;
    static constexpr int kRadius = 18;
    static constexpr int kPadding = 16;
    static constexpr int kLift = 3;

    GuruhCard(const Guruh &guruh, const QString &dateText, QWidget *parent = nullptr);

    const Guruh &guruh() const { return m_guruh; }
    QColor color() const { return m_color; }
    TintLabel *initialTile() const { return m_initial; }
    QLabel *nameLabel() const { return m_name; }
    QLabel *dateLabel() const { return m_date; }
    TintLabel *countChip() const { return m_count; }
    bool isHovered() const { return m_hovered; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Guruh m_guruh;
    QColor m_color;
    TintLabel *m_initial = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_date = nullptr;
    TintLabel *m_count = nullptr;
    QWidget *m_body = nullptr;
    AnimatedValue *m_lift = nullptr;
    bool m_hovered = false;
};
