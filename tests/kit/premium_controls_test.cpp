/*
 * Drives the kit's controls with simulated mouse, keyboard and focus input and checks the scale,
 * lift, shadow and fill they report at chosen moments. Tests that time an animation create a
 * TestAnimationClock, place the control on a kit::Stage, show it and then advance the clock by
 * hand, so a value half way or at the end is read without real waiting. User input comes out
 * through callbacks such as onTap and onChanged, while the selected or switched state changes only
 * when the test sets it, as the owning screen would.
 */
#include "support/test_main.h"

#include "kit_support.h"

#include "widgets/premium_controls.h"

#include <QLabel>
#include <QLineEdit>

class PremiumControlsTest : public QObject {
    Q_OBJECT
private slots:
    void shimmerButtonPressedAndDraggedOffReportsNothing()
    {
        TestAnimationClock clock;
        kit::Stage stage;
        auto *button = stage.hold(new ShimmerButton(new QLabel(QStringLiteral("Saqlash"))));
        button->setFixedHeight(52);
        int taps = 0;
        button->onTap = [&] { ++taps; };
        stage.show();
        kit::press(button);
        clock.advance(100);
        QCOMPARE(button->currentScale(), 0.96);
        // The point lies 10 pixels left of the button, so the press is given up while the mouse is
        // still down: the scale returns to 1 before the release, and the release then counts no
        // tap.
        kit::moveTo(button, QPoint(-10, 10));
        clock.advance(120);
        QCOMPARE(button->currentScale(), 1.0);
        kit::release(button, QPoint(-10, 10));
        QCOMPARE(taps, 0);
        // A press that was given up must leave nothing behind that swallows the next tap.
        kit::tap(button);
        QCOMPARE(taps, 1);
    }

    void shimmerButtonHoverGrowsAtOnceAndDeepensItsShadow()
    {
        TestAnimationClock clock;
        kit::Stage stage;
        auto *button = stage.hold(new ShimmerButton(new QLabel(QStringLiteral("Saqlash"))));
        stage.show();
        // QColor stores alpha as a whole number, so 0.28 comes back slightly rounded and needs a
        // tolerance.
        QVERIFY(std::abs(button->currentShadow().color.alphaF() - 0.28) < 0.005);
        QCOMPARE(button->currentShadow().offset, QPointF(0, 6));
        kit::hover(button);
        // Read without advancing the clock: the hover scale jumps, while the shadow grows over
        // time, being between 14 and 24 after 100 ms and finished by 220 ms.
        QCOMPARE(button->currentScale(), 1.03);
        clock.advance(100);
        QVERIFY(button->currentShadow().blur > 14 && button->currentShadow().blur < 24);
        clock.advance(120);
        QCOMPARE(button->currentShadow().blur, 24.0);
        QCOMPARE(button->currentShadow().offset, QPointF(0, 10));
        kit::press(button);
        clock.advance(110);
        // Press and hover scales multiply, giving 0.96 * 1.03 = 0.9888, so a pressed button under
        // the mouse is a little larger than one pressed without hover.
        QCOMPARE(button->currentScale(), 0.96 * 1.03);
    }

    void shimmerBandSweepsFromHiddenToHidden_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("left");
        // On a button 200 wide the band is 70 wide. Its left edge travels from -70 to 200 + 70 =
        // 270, a way of 340, so half way it stands at -70 + 170 = 100. At both ends the band is
        // wholly outside the button, which hides the jump when the sweep starts again.
        QTest::newRow("start, hidden at the left") << 0.0 << -70.0;
        QTest::newRow("half way") << 0.5 << 100.0;
        QTest::newRow("end, hidden at the right") << 1.0 << 270.0;
    }

    void shimmerBandSweepsFromHiddenToHidden()
    {
        QFETCH(double, t);
        QFETCH(double, left);
        const QRectF band = ShimmerButton::bandRect(t, QSizeF(200, 52));
        QCOMPARE(band.width(), 70.0);
        QCOMPARE(band.height(), 52.0);
        QCOMPARE(band.left(), left);
    }

    void shimmerClockRunsWhileShown()
    {
        TestAnimationClock clock;
        kit::Stage stage;
        auto *button = stage.hold(new ShimmerButton(new QLabel(QStringLiteral("Saqlash"))));
        stage.show();
        // Half the sweep in 1100 ms means a full one takes about 2200 ms. The next step ends at
        // 2300 ms, about 100 ms into the second sweep, or roughly 0.045.
        clock.advance(1100);
        QVERIFY(std::abs(button->shimmerClock() - 0.5) < 0.02);
        clock.advance(1200);
        QVERIFY(button->shimmerClock() < 0.1); // from 0 again
    }

    void pulseGlowBreathes()
    {
        TestAnimationClock clock;
        kit::Stage stage;
        auto *glow = stage.hold(new PulseGlow(new QLabel(QStringLiteral("Yangi")), AppAccent::violet));
        stage.show();
        QCOMPARE(glow->currentScale(), 1.0);
        QCOMPARE(glow->currentShadow().blur, 10.0);
        clock.advance(1700);
        // At the peak, up to the rounding of the curve's progress.
        QVERIFY(std::abs(glow->currentScale() - 1.015) < 1e-4);
        QVERIFY(std::abs(glow->currentShadow().blur - 26.0) < 0.1);
        QVERIFY(std::abs(glow->currentShadow().spread - 1.5) < 0.01);
        QVERIFY(std::abs(glow->currentShadow().color.alphaF() - 0.36) < 0.01);
        // One breath is 1700 ms up and 1700 ms down, so the scale is back near 1 here.
        clock.advance(1700);
        QVERIFY(glow->currentScale() < 1.001);
    }

    void emojiTileLooks_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<double>("lift");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("borderWidth");
        QTest::newRow("resting") << false << false << 0.0 << 1.0 << 1.5;
        QTest::newRow("hovered") << false << true << 3.0 << 1.08 << 1.2;
        QTest::newRow("selected") << true << false << 0.0 << 1.0 << 1.5;
        // Selection wins over hover: the lift, the growth and the thinner border of the hovered
        // row are all gone.
        QTest::newRow("selected under the mouse") << true << true << 0.0 << 1.0 << 1.5;
    }

    void emojiTileLooks()
    {
        QFETCH(bool, selected);
        QFETCH(bool, hovered);
        QFETCH(double, lift);
        QFETCH(double, scale);
        QFETCH(double, borderWidth);
        TestAnimationClock clock;
        kit::Stage stage;
        auto *tile = stage.hold(new EmojiPickerTile(QStringLiteral("📚")));
        stage.show();
        tile->setSelected(selected);
        if (hovered)
            kit::hover(tile);
        QCOMPARE(tile->currentLift(), lift); // at once
        QCOMPARE(tile->currentScale(), scale);
        // Lift and scale are read before this step because they change at once, whereas the
        // border, fill and shadow need time to reach their final look.
        clock.advance(240);
        const EmojiPickerTile::Look look = tile->currentLook();
        QCOMPARE(look.borderWidth, borderWidth);
        QCOMPARE(look.fillFrom == AppAccent::violet, selected);
        // Only the resting tile has no shadow; being selected or hovered is each enough to give it
        // one.
        QCOMPARE(look.shadow.isNone(), !selected && !hovered);
        // The press shrink applies in every look.
        kit::press(tile);
        clock.advance(110);
        // The press multiplies whatever scale the look has: a hovered tile goes to 1.08 * 0.88 =
        // 0.9504, the other rows to 0.88.
        QCOMPARE(tile->currentScale(), scale * 0.88);
        kit::release(tile);
    }

    void emojiTileReportsWithoutChangingItsChoice()
    {
        kit::Stage stage;
        auto *tile = stage.hold(new EmojiPickerTile(QStringLiteral("📚")));
        int taps = 0;
        tile->onTap = [&] { ++taps; };
        stage.show();
        kit::tap(tile);
        QCOMPARE(taps, 1);
        // The tap is only a report. The tile stays unselected until its owner calls setSelected().
        QVERIFY(!tile->isSelected());
    }

    void switchReportsTheNegationAndShowsOnlyWhatItIsGiven()
    {
        TestAnimationClock clock;
        kit::Stage stage;
        auto *toggle = stage.hold(new PremiumSwitch);
        // Set before the handler is attached, so the list below can hold only what the tap and the
        // key report.
        toggle->setValue(true);
        QList<bool> reported;
        toggle->onChanged = [&](bool value) { reported << value; };
        stage.show();
        QCOMPARE(toggle->currentScale(), 1.0);
        kit::tap(toggle);
        QCOMPARE(reported, QList<bool>{false});
        bool wobbled = false;
        // The wobble starts and ends at scale 1, so reading only the end would miss it. The loop
        // samples every 10 ms over 260 ms and remembers whether the scale ever left 1 by more than
        // 0.01.
        for (int step = 0; step < 26; ++step) {
            clock.advance(10);
            wobbled = wobbled || std::abs(toggle->currentScale() - 1) > 0.01;
        }
        QVERIFY(wobbled);
        QCOMPARE(toggle->bumpClock(), 1.0);
        QCOMPARE(toggle->currentScale(), 1.0);
        QVERIFY(toggle->shownValue()); // still on: the screen has not passed false back
        toggle->setValue(false);
        QVERIFY(!toggle->shownValue());
        // The keyboard toggle reports too.
        toggle->setFocus();
        QTest::keyClick(toggle, Qt::Key_Space);
        // The value was set to false just above, so its negation adds true after the earlier
        // false.
        QCOMPARE(reported, (QList<bool>{false, true}));
    }

    void priceCardSelectedWhileHoveredDropsItsLift()
    {
        TestAnimationClock clock;
        kit::Stage stage;
        auto *card =
            stage.hold(new PriceModeCard(AppIcon::Payments, QStringLiteral("Pullik"), AppAccent::violet));
        int taps = 0;
        card->onTap = [&] { ++taps; };
        stage.show();
        kit::hover(card);
        clock.advance(200);
        QCOMPARE(card->currentLift(), 2.0);
        QCOMPARE(card->currentLook().fill, AppAccent::withOpacity(AppAccent::violet, 0.14));
        kit::tap(card);
        QCOMPARE(taps, 1);
        // As with the tile, a tap leaves the choice to the owner.
        QVERIFY(!card->isSelected());
        card->setSelected(true);
        clock.advance(300);
        // The mouse has not left the card, so the lift of 2 is dropped by the selection alone. The
        // fill likewise goes from the faint hover tint to full violet.
        QCOMPARE(card->currentLift(), 0.0);
        QCOMPARE(card->currentLook().fill, AppAccent::violet);
        QCOMPARE(card->currentLook().content, AppAccent::white);
        QCOMPARE(card->iconScale(), 1.14);
        card->setSelected(false);
        clock.advance(300);
        QCOMPARE(card->iconScale(), 1.0);
    }

    void focusGlowFollowsTheFocus()
    {
        TestAnimationClock clock;
        kit::Stage stage;
        auto *field = new QLineEdit;
        auto *glow = stage.hold(new FocusGlow(field));
        // Gives the focus another place in the same window to go, so that the field can lose it.
        auto *other = stage.hold(new QLineEdit);
        stage.show();
        stage.window->activateWindow();
        // A widget holds the keyboard focus only while its window is active, so the focus checks
        // would fail before this wait ends.
        QVERIFY(QTest::qWaitForWindowActive(stage.window.get()));
        field->setFocus();
        // The focus state follows at once; the glow itself takes 220 ms to fade in, and as long to
        // fade out.
        QVERIFY(glow->hasFocusInside());
        clock.advance(220);
        QCOMPARE(glow->glow(), 1.0);
        QVERIFY(std::abs(glow->currentShadow().color.alphaF() - 0.25) < 0.01);
        other->setFocus();
        QVERIFY(!glow->hasFocusInside());
        clock.advance(220);
        QCOMPARE(glow->glow(), 0.0);
        QVERIFY(glow->currentShadow().isNone());
    }

    void hoverScale_data()
    {
        QTest::addColumn<double>("hoverScale");
        QTest::newRow("no growth") << 1.0;
        QTest::newRow("slight") << 1.015;
        QTest::newRow("large") << 1.25;
    }

    void hoverScale()
    {
        QFETCH(double, hoverScale);
        TestAnimationClock clock;
        kit::Stage stage;
        auto *wrapper = stage.hold(new HoverScaleTap(new QLabel(QStringLiteral("Ko'rish")), hoverScale));
        stage.show();
        kit::hover(wrapper);
        clock.advance(60);
        // Half way the scale must not overshoot its goal. The comparison allows equality because
        // the row with 1.0 never grows at all.
        QVERIFY(wrapper->currentScale() <= hoverScale);
        clock.advance(80);
        QCOMPARE(wrapper->currentScale(), hoverScale);
        kit::unhover(wrapper);
        clock.advance(140);
        QCOMPARE(wrapper->currentScale(), 1.0);
    }

    void animationsOffEndAtOnce()
    {
        // With animations off a change must land on its final value at once, so this test has no
        // clock and reads straight after setSelected().
        setAnimationsEnabled(false);
        kit::Stage stage;
        auto *card =
            stage.hold(new PriceModeCard(AppIcon::GiftCard, QStringLiteral("Bepul"), AppAccent::green));
        stage.show();
        card->setSelected(true);
        QCOMPARE(card->iconScale(), 1.14);
        QCOMPARE(card->currentLook().fill, AppAccent::green);
        // The setting outlives this test, and the tests that check values half way need animations
        // on.
        setAnimationsEnabled(true);
    }
};

TOVREL_REGISTER_TEST(PremiumControlsTest);
#include "premium_controls_test.moc"
