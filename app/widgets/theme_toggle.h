#pragma once

#include <QAbstractButton>

class AnimatedValue;

// A brand circle with a sun while dark and a moon while light; a tap flips the theme. Hovering
// turns the icon half a turn and rings the circle; a press shrinks it.
class ThemeToggleButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kSize = 42;
    static constexpr int kIcon = 20;
    static constexpr int kTurnMs = 420;
    static constexpr int kPressMs = 120;
    static constexpr double kPressedScale = 0.88;
    static constexpr double kHoverRing = 0.25;

    explicit ThemeToggleButton(QWidget *parent = nullptr);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    AnimatedValue *m_turn = nullptr;
    AnimatedValue *m_press = nullptr;
    bool m_hovered = false;
};
