#pragma once

#include "widgets/page.h"

#include <QAbstractButton>

#include <functional>

class AnimationClock;
class AnimatedValue;
class TransformEffect;

// The first step of placing an advertisement: what is advertised decides the form that opens.
class ReklamaJoylashScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kEntranceMs = 900;
    static constexpr int kMaxWidth = 700;
    static constexpr int kRockMs = 1300;
    static constexpr double kRock = 0.08;

    explicit ReklamaJoylashScreen(QWidget *parent = nullptr);

    // Opacity and downward shift of the element of that index at the entrance's value.
    struct Reveal {
        double opacity;
        double shift;
    };
    static Reveal reveal(int index, double value);

    AnimationClock *entrance() const { return m_entrance; }

protected:
    void retranslate() override;

private:
    void addRevealed(int index, QWidget *child);
    void stepReveal();

    AnimationClock *m_entrance = nullptr;
    QList<std::pair<QWidget *, TransformEffect *>> m_revealed;
};

// One kind of advertisement: emoji tile, title, subtitle, tags and an arrow in its accent. A tap
// grows and fades the card and then runs the action, once for taps that overlap.
class AdTypeCard : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kTapMs = 170;
    static constexpr int kHoverMs = 180;

    AdTypeCard(const QString &emoji, const QString &title, const QString &subtitle, const QColor &accent,
               const QStringList &tags, std::function<void()> action, QWidget *parent = nullptr);

    AnimationClock *tapClock() const { return m_tap; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void handleTap();

    QColor m_accent;
    std::function<void()> m_action;
    AnimationClock *m_tap = nullptr;
    AnimatedValue *m_hover = nullptr;
    TransformEffect *m_effect = nullptr;
    class Tile;
    Tile *m_tile = nullptr;
    QWidget *m_arrow = nullptr;
    bool m_hovered = false;
};
