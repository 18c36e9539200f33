#pragma once

#include "support/animation_clock.h"
#include "support/settled.h"

#include "screens/courses/misollar_players.h"
#include "theme/app_theme.h"
#include "widgets/navigator.h"

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>

namespace practice_test {

// Every practice wait and the answer clock run on the test clock, so a test moves time by hand.
struct SteppedTime {
    SteppedTime()
    {
        practice::setTimeSource([this] { return clock.elapsed(); });
        // The test clock counts from its own start, so a driver that stopped and started again
        // would jump ahead by all the time so far: one endless run keeps it going.
        keeper = practice::every(&owner, 1000000, [] {});
        QCoreApplication::processEvents();
    }
    ~SteppedTime()
    {
        if (keeper)
            keeper->stop();
        practice::setTimeSource({});
    }
    void advance(int milliseconds) { clock.advance(milliseconds); }
    // Moves on frame by frame until `done` holds, at most `limit` milliseconds; the time it took.
    int advanceUntil(const std::function<bool()> &done, int limit)
    {
        const qint64 from = clock.elapsed();
        while (!done() && clock.elapsed() - from < limit)
            clock.advance(TestAnimationClock::kFrameMs);
        return int(clock.elapsed() - from);
    }
    TestAnimationClock clock;
    QObject owner;
    QPointer<QAbstractAnimation> keeper;
};

// A shown, themed window whose whole inside is one widget, with no margins.
struct Host {
    explicit Host(QSize size = QSize(400, 300))
    {
        window = std::make_unique<QWidget>();
        theme = new ThemeScope(window.get());
        layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        window->resize(size);
    }
    template <typename T> T *hold(T *widget)
    {
        layout->addWidget(widget);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("window not exposed");
        QCoreApplication::processEvents();
        return widget;
    }
    std::unique_ptr<QWidget> window;
    ThemeScope *theme = nullptr;
    QVBoxLayout *layout = nullptr;
};

// A window with the application's stack of screens over a plain first route.
struct Stack {
    explicit Stack(QSize size = QSize(1000, 700))
    {
        window = std::make_unique<QWidget>();
        theme = new ThemeScope(window.get());
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new Navigator;
        layout->addWidget(navigator);
        navigator->push(new QWidget);
        window->resize(size);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("window not exposed");
    }
    template <typename T> T *push(T *screen)
    {
        navigator->push(screen);
        if (!waitFor([screen] { return screen->isVisible(); }, 5000))
            qWarning("screen not shown");
        QCoreApplication::processEvents();
        return screen;
    }
    std::unique_ptr<QWidget> window;
    ThemeScope *theme = nullptr;
    Navigator *navigator = nullptr;
};

// Keeps a popped screen from being deleted, so that its pending waits still run into its guards.
struct KeepAlive : QObject {
    bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::DeferredDelete; }
};

// The old widgets of a rebuild go, as after a turn of the event loop.
inline void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Answers in a typed-answer player as a pupil does: the text, then Enter.
inline void typeAnswer(TypedAnswerPlayer *player, const QString &text)
{
    QLineEdit *field = player->entry()->field();
    field->setText(text);
    QTest::keyClick(field, Qt::Key_Return);
}

} // namespace practice_test
