#pragma once

#include <QWidget>

#include <array>
#include <functional>

// The five-star chooser of a difficulty level. It shows the level its screen passes; a tap on a
// star reports that star's level and plays a pop, a glow and a wiggle on it.
class AnimatedDifficultyStars : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStars = 5;
    static constexpr int kTapMs = 520;
    static constexpr int kSwapMs = 220;
    static constexpr int kHoverMs = 160;
    static constexpr double kHoverScale = 1.18;
    static constexpr double kBoxFactor = 1.7;

    explicit AnimatedDifficultyStars(int size, QWidget *parent = nullptr);

    std::function<void(int)> onChanged;
    void setValue(int value);
    int value() const { return m_value; }

    // What star `level` (1 to 5) shows now.
    struct StarLook {
        bool filled = false;
        bool hovered = false;
        double tapClock = 0;
        double scale = 1; // hover scale times bounce
        double rotation = 0;
        double glow = 0;
        double glowDiameter = 0;
    };
    StarLook star(int level) const;
    QWidget *starWidget(int level) const;

    // The tap animation's courses over the clock value t.
    static double bounce(double t);
    static double wiggle(double t);
    static double glow(double t);

private:
    class Star;
    std::array<Star *, kStars> m_stars{};
    int m_value = 0;
};
