#pragma once

#include "widgets/app_icons.h"

#include <QAbstractButton>
#include <QColor>

class AnimatedValue;
class QVariantAnimation;

// A row of a journal action sheet: an icon on a tinted square, the label and an arrow, all in the
// row's accent. Under the pointer it slides right and its tint deepens; a lively row also turns its
// icon once, nudges its arrow and shrinks a little while pressed, where a plain one only insets.
class AccentActionRow : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        int height;
        int tile;
        double tint;
        double tintHover;
        double border;
        double borderHover;
        double tileTint;
        bool lively;
    };
    static constexpr int kRadius = 14;
    static constexpr int kSlide = 6;
    static constexpr int kHoverMs = 160;
    static constexpr int kNudgeMs = 700;
    static constexpr double kPressScale = 0.97;

    AccentActionRow(AppIcon icon, const QString &label, const QColor &accent, const Look &look,
                    QWidget *parent = nullptr);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setHovered(bool on);

    AppIcon m_icon;
    QColor m_accent;
    Look m_look;
    AnimatedValue *m_hover = nullptr;
    AnimatedValue *m_turn = nullptr;
    AnimatedValue *m_press = nullptr;
    QVariantAnimation *m_nudge = nullptr;
    bool m_hovered = false;
};
