#include "support/test_main.h"

#include "async/task.h"
#include "widgets/navigator.h"

#include <QPointer>
#include <QTest>
#include <QWidget>

#include <memory>

class NavigatorTest : public QObject {
    Q_OBJECT
private slots:
    // A screen whose opener waits for its result resumes when the navigator goes away; by then
    // its screen is off the stack, so an opener that checks it builds nothing on a stack being
    // taken apart (a collection page rebuilt its tiles there and crashed).
    void awaitedScreensLeaveTheStackBeforeTheirOpenersResume()
    {
        auto window = std::make_unique<QWidget>();
        auto *navigator = new Navigator(window.get());
        navigator->push(new QWidget);
        auto *screen = new QWidget;
        bool resumed = false;
        bool stillOnStack = true;
        auto opener = [](Navigator *navigator, QWidget *screen, bool &resumed, bool &stillOnStack) -> Task<> {
            QPointer<Navigator> held(navigator);
            co_await navigator->pushForResult(screen);
            resumed = true;
            stillOnStack = held && held->contains(screen);
        };
        Task<> opening = opener(navigator, screen, resumed, stillOnStack);
        QVERIFY(navigator->contains(screen));
        window.reset();
        QVERIFY(resumed);
        QVERIFY(!stillOnStack);
    }
};

TOVREL_REGISTER_TEST(NavigatorTest);

#include "navigator_test.moc"
