#pragma once

#include <QAbstractAnimation>
#include <QAnimationDriver>
#include <QCoreApplication>

// Drives every Qt animation of the process from a clock the test moves by hand, so a test of a
// 4 s run takes no 4 s. Installed while it lives.
class TestAnimationClock : public QAnimationDriver {
public:
    TestAnimationClock() { install(); }
    ~TestAnimationClock() override { uninstall(); }

    qint64 elapsed() const override { return m_now; }

    // Moves the clock on in steps of a frame, so curves are sampled as on screen.
    void advance(int milliseconds)
    {
        const qint64 end = m_now + milliseconds;
        while (m_now < end) {
            m_now = std::min(end, m_now + kFrameMs);
            advanceAnimation();
            QCoreApplication::processEvents();
        }
    }

    static constexpr int kFrameMs = 10;

private:
    qint64 m_now = 0;
};
