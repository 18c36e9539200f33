#pragma once

#include "widgets/page.h"

#include <QList>

class AnimationClock;

// The intro of a new live test: what a live test offers, and the way on to the choice of where
// its questions come from.
class JonliTestScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 700;
    static constexpr int kEntranceMs = 900;
    static constexpr int kBlocks = 7;
    static constexpr double kDrop = 26;
    static constexpr int kButtonHeight = 56;

    explicit JonliTestScreen(QWidget *parent = nullptr);

    // Progress of block `index` (0 to 6) when the entrance stands at `value`, eased.
    static double reveal(int index, double value);
    double entranceValue() const;
    QList<QWidget *> blocks() const { return m_blocks; }

protected:
    void retranslate() override;

private:
    void step();

    AnimationClock *m_entranceCtrl = nullptr;
    QList<QWidget *> m_blocks;
};
