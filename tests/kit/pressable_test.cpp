/*
 * Checks the pressable cards: how far they shrink, lift or zoom, and when a press counts as a tap.
 * Each test puts a card around a fixed-size label on a kit::Stage, sends it mouse input and
 * advances a TestAnimationClock to read the scale at known times. The plain cards report on
 * release, unless a drag, a scroll or a long press has taken the press over. The zooming cards
 * report only after their zoom has run, so these tests also cover a second tap and a card deleted
 * before or during the report.
 */
#include "support/test_main.h"

#include "kit_support.h"

#include "widgets/pressable.h"
#include "widgets/stat_card.h"

#include <QLabel>
#include <QPointer>
#include <QWheelEvent>

namespace {

// The fixed size keeps the test points meaningful: 30 pixels right of the centre of a card 160
// wide is still on the card.
QLabel *cardLabel()
{
    auto *label = new QLabel(QStringLiteral("Karta"));
    label->setFixedSize(160, 80);
    return label;
}

} // namespace

class PressableTest : public QObject {
    Q_OBJECT
private slots:
    void quickTapShrinksReturnsAndReportsOnce()
    {
        TestAnimationClock clock;
        kit::Stage stage;
        auto *card = stage.hold(new PressableScale(cardLabel()));
        int taps = 0;
        card->onTap = [&] { ++taps; };
        stage.show();
        // The press goes to the label inside, not to the card, because a card has to react to
        // presses that land on its content.
        kit::press(card->child());
        clock.advance(45);
        const double midway = card->currentScale();
        QVERIFY(midway < 1 && midway > 0.95);
        kit::release(card->child());
        // Reported on the release itself, with no clock step in between, although the shrink was
        // only half way.
        QCOMPARE(taps, 1);
        clock.advance(90);
        QCOMPARE(card->currentScale(), 1.0);
        // A full press reaches the pressed scale.
        kit::press(card);
        clock.advance(120);
        QCOMPARE(card->currentScale(), 0.95);
        kit::release(card);
        QCOMPARE(taps, 2);
    }

    void pressTakenOverReportsNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("dragged past the slop") << "drag";
        QTest::newRow("slid off the card") << "off";
        QTest::newRow("a scroll takes over") << "wheel";
    }

    void pressTakenOverReportsNothing()
    {
        QFETCH(QString, how);
        TestAnimationClock clock;
        kit::Stage stage;
        auto *card = stage.hold(new PressableScale(cardLabel()));
        int taps = 0;
        card->onTap = [&] { ++taps; };
        stage.show();
        kit::press(card);
        clock.advance(90);
        QCOMPARE(card->currentScale(), 0.95);
        const QPoint centre = kit::centreOf(card);
        if (how == QLatin1String("drag")) {
            // The point stays on the card, so it is the distance moved that ends this press, not
            // leaving the card as in the next case.
            kit::moveTo(card, centre + QPoint(30, 0));
        } else if (how == QLatin1String("off")) {
            kit::moveTo(card, QPoint(-5, centre.y()));
        } else {
            // A wheel turn of one notch down, sent while the left button is still held.
            QWheelEvent wheel(QPointF(centre), QPointF(card->mapToGlobal(centre)), QPoint(), QPoint(0, -120),
                              Qt::LeftButton, {}, Qt::NoScrollPhase, false);
            QApplication::sendEvent(card, &wheel);
        }
        clock.advance(90);
        // The card grows back while the button is still down; the release that follows must find
        // no press left to report.
        QCOMPARE(card->currentScale(), 1.0);
        kit::release(card);
        QCOMPARE(taps, 0);
    }

    void longPressReportsOnlyTheLongPress()
    {
        TestAnimationClock clock;
        kit::Stage stage;
        auto *card = stage.hold(new AnimatedTapCard(cardLabel()));
        int taps = 0;
        int longPresses = 0;
        card->onTap = [&] { ++taps; };
        card->onLongPress = [&] { ++longPresses; };
        stage.show();
        kit::press(card);
        clock.advance(100);
        QCOMPARE(card->currentScale(), 0.97);
        // Waits in real time for up to two seconds, since the animation clock is not advanced
        // here.
        QTRY_COMPARE_WITH_TIMEOUT(longPresses, 1, 2000);
        clock.advance(100);
        // The long press ends the shrink by itself, before the mouse is released, and the later
        // release must not add a tap.
        QCOMPARE(card->currentScale(), 1.0);
        kit::release(card);
        QCOMPARE(taps, 0);
        QCOMPARE(longPresses, 1);
    }

    void hoveredTapCardLiftsAndShrinksWhenPressed()
    {
        TestAnimationClock clock;
        kit::Stage stage;
        auto *card = stage.hold(new AnimatedTapCard(cardLabel()));
        stage.show();
        QCOMPARE(card->cursor().shape(), Qt::PointingHandCursor);
        kit::hover(card);
        clock.advance(80);
        QVERIFY(card->currentLift() > 0 && card->currentLift() < 2);
        clock.advance(100);
        QCOMPARE(card->currentLift(), 2.0);
        kit::press(card);
        clock.advance(100);
        QCOMPARE(card->currentScale(), 0.97);
        // The lift belongs to the hover, so pressing shrinks the card without lowering it.
        QCOMPARE(card->currentLift(), 2.0);
        kit::release(card);
        kit::unhover(card);
        clock.advance(200);
        QCOMPARE(card->currentLift(), 0.0);
        QCOMPARE(card->currentScale(), 1.0);
    }

    void zoomReportsAtFullZoomAfterItsRun()
    {
        TestAnimationClock clock;
        kit::Stage stage;
        // The first number is the scale under the mouse, the second the scale at full zoom.
        auto *card = stage.hold(new ZoomInCard(cardLabel(), 1.04, 1.16));
        QList<std::pair<double, double>> calls;
        // Records scale and opacity at the moment of the call, which shows that the report comes
        // at full zoom and not during the run back.
        card->onTap = [&] { calls.append({card->currentScale(), card->currentOpacity()}); };
        stage.show();
        kit::hover(card);
        QCOMPARE(card->currentScale(), 1.04);
        kit::press(card);
        QCOMPARE(card->currentScale(), 1.04); // nothing happens on the press alone
        kit::release(card);
        clock.advance(40);
        QVERIFY(card->currentScale() < 1.04); // the zoom starts from 1, the hover scale is off
        clock.advance(100);
        QVERIFY(calls.isEmpty());
        // The clock now stands at 180 ms after the release. At 140 ms nothing was reported, so the
        // zoom ends between the two.
        clock.advance(40);
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().first, 1.16);
        QCOMPARE(calls.first().second, 0.55);
        clock.advance(200);
        // The mouse is still over the card, so it settles at the hover scale and not at 1.
        QCOMPARE(card->currentScale(), 1.04);
        QCOMPARE(card->currentOpacity(), 1.0);
    }

    void tapsDuringAZoom_data()
    {
        QTest::addColumn<int>("secondTapAfterMs");
        QTest::addColumn<int>("calls");
        // At 100 ms the zoom has not reported yet and the second tap is ignored. At 250 ms the
        // first report is out and the card is running back, so a tap starts a new zoom with its
        // own report.
        QTest::newRow("second tap while zooming in") << 100 << 1;
        QTest::newRow("second tap while running back") << 250 << 2;
    }

    void tapsDuringAZoom()
    {
        QFETCH(int, secondTapAfterMs);
        QFETCH(int, calls);
        TestAnimationClock clock;
        kit::Stage stage;
        auto *card = stage.hold(new ZoomInCard(cardLabel(), 1.04, 1.16));
        int taps = 0;
        card->onTap = [&] { ++taps; };
        stage.show();
        kit::tap(card);
        clock.advance(secondTapAfterMs);
        kit::tap(card);
        // Long enough for a second zoom to run in and back, so the final scale holds for both
        // rows.
        clock.advance(800);
        QCOMPARE(taps, calls);
        QCOMPARE(card->currentScale(), 1.0);
    }

    void cardRemovedBeforeItsZoomEndsReportsNothing()
    {
        TestAnimationClock clock;
        kit::Stage stage;
        QPointer<ZoomInCard> card = stage.hold(new ZoomInCard(cardLabel(), 1.04, 1.16));
        int taps = 0;
        card->onTap = [&] { ++taps; };
        stage.show();
        kit::tap(card);
        clock.advance(100);
        // Deleted 100 ms into the zoom; the time advanced afterwards would bring the report if the
        // animation outlived its card.
        delete card.data();
        clock.advance(300);
        QCOMPARE(taps, 0);
    }

    void tapThatRemovesTheCardEndsCleanly()
    {
        TestAnimationClock clock;
        kit::Stage stage;
        QPointer<StatCard> card = stage.hold(new StatCard(AppIcon::People, AppAccent::violet));
        card->setValue(QStringLiteral("128"));
        card->setLabel(QStringLiteral("Jami obunachilar"));
        int taps = 0;
        // The handler deletes the card that is calling it, so the card must not use its own
        // members once onTap returns. The QPointer turns null with the deletion, which is checked
        // below.
        card->onTap = [&] {
            ++taps;
            delete card.data();
        };
        stage.show();
        kit::tap(card);
        // The two steps bracket the end of the zoom: no report at 169 ms, one at 179 ms.
        clock.advance(169);
        QCOMPARE(taps, 0);
        clock.advance(10);
        QCOMPARE(taps, 1);
        QVERIFY(!card);
        // Covers the time the run back would take, when no animation may reach the deleted card.
        clock.advance(300);
    }
};

TOVREL_REGISTER_TEST(PressableTest);
#include "pressable_test.moc"
