// The hover and press controls of the question cards, under a clock the test moves.
#include "kit/kit_support.h"
#include "support/test_main.h"

#include "screens/tests/composer_controls.h"
#include "theme/app_colors.h"

#include <cmath>

// Drives the hover and press controls and reads back their scale, lift, rotation and look. Tests
// that inspect a moment inside an animation hold a TestAnimationClock and advance it by hand; the
// test of resting states switches animations off and expects the end values right after each
// event. The curve functions are checked as plain arithmetic, with no widget on a stage. The
// animation switch is shared between the tests, so it is put back to on around each of them.
class ComposerControlsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { setAnimationsEnabled(true); }
    // Qt Test runs this after each test function and each data row, also when a failed check
    // returned early, so animations switched off by one test do not stay off for the next.
    void cleanup() { setAnimationsEnabled(true); }

    void difficultyPopsOnANewLevelOnly_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("pops");
        QTest::newRow("0 to 3") << 0 << 3 << true;
        QTest::newRow("3 to 5") << 3 << 5 << true;
        // Setting the level in force again or clearing it to 0 must leave the scale at rest, so
        // the comparison half way through has to give false.
        QTest::newRow("same") << 3 << 3 << false;
        QTest::newRow("back to 0") << 3 << 0 << false;
    }
    void difficultyPopsOnANewLevelOnly()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, pops);
        TestAnimationClock clock;
        kit::Stage stage;
        auto *button = stage.hold(new DifficultyBtn(from));
        stage.show();
        button->setValue(to);
        clock.advance(180);
        // Half way through the 360 ms pop the button stands at its largest.
        QCOMPARE(button->currentScale() > 1.07, pops);
        // By now 180 + 400 = 580 ms have passed, beyond the 360 ms pop, so the rows that popped
        // and those that did not must both stand at exactly 1.0.
        clock.advance(400);
        QCOMPARE(button->currentScale(), 1.0);
    }

    void popAndBurstCurves()
    {
        QCOMPARE(DifficultyBtn::popScale(0), 1.0);
        // The peak of 1.08 is why the widget test above can tell a pop from rest with a limit of
        // 1.07.
        QCOMPARE(DifficultyBtn::popScale(0.5), 1.08);
        QCOMPARE(DifficultyBtn::popScale(1), 1.0);
        QCOMPARE(VariantAddButton::burstScale(0), 1.0);
        // QCOMPARE allows doubles only a tiny relative error, so these end values get an absolute
        // tolerance of 1e-9 instead.
        QVERIFY(std::abs(VariantAddButton::burstScale(1) - 1.0) < 1e-9);
        QVERIFY(VariantAddButton::burstScale(0.2) > 1.0);
        QCOMPARE(VariantAddButton::ringSize(0.5), QSizeF(100, 46 * 0.7));
        QVERIFY(std::abs(VariantAddButton::iconTurn(1) - 2 * M_PI) < 1e-9);
        QVERIFY(std::abs(EmojiHoverButton::popScale(1) - 1.0) < 1e-9);
        // The shake alternates with the whole part of 30 t and dies away.
        QCOMPARE(ShakeIconButton::shakeAngle(0), 0.06);
        // 30 t is 1.5 here, whole part 1, and 2.5 on the next line, whole part 2. Sampling
        // mid-step keeps rounding from moving the value across a whole number and flipping the
        // sign.
        QVERIFY(ShakeIconButton::shakeAngle(1.5 / 30) < 0);
        QVERIFY(ShakeIconButton::shakeAngle(2.5 / 30) > 0);
        QCOMPARE(ShakeIconButton::shakeAngle(1), 0.0);
        // The shimmer band enters wholly from the left and leaves wholly on the right.
        const QSizeF canvas(200, 40);
        // On a canvas 200 wide the band is 44 wide. It spans -44 to 0 at the start and begins at
        // 244 at the end, one band width past the right edge.
        QCOMPARE(ShimmerSweepPainter::band(0, canvas), QRectF(-44, 0, 44, 40));
        QCOMPARE(ShimmerSweepPainter::band(1, canvas).left(), 244.0);
    }

    void selectedAndSetControlsIgnoreTheMouse()
    {
        // With animations off a control jumps to its end state, so the checks can follow each
        // event without a clock.
        setAnimationsEnabled(false);
        kit::Stage stage;
        auto *selected = stage.hold(new MiniToggleBtn(QStringLiteral("Variantli"), true));
        auto *idle = stage.hold(new MiniToggleBtn(QStringLiteral("Variantsiz"), false));
        auto *chip = stage.hold(new TimeChip(QStringLiteral("30 sek"), 30, 30));
        auto *set = stage.hold(new DifficultyBtn(4));
        auto *withImage = stage.hold(new VariantImageButton(true));
        auto *withoutImage = stage.hold(new VariantImageButton(false));
        stage.show();
        // The three controls have different types, so the list needs the base pointer type spelled
        // out. Each look is copied before hovering, to have something to compare the hovered fill
        // with.
        for (ComposerControl *control : std::initializer_list<ComposerControl *>{selected, chip, set}) {
            const ComposerControl::Look before = control->currentLook();
            kit::hover(control);
            QVERIFY(control->isHovered());
            QCOMPARE(control->currentLift(), 0.0);
            QCOMPARE(control->currentLook().fill, before.fill);
        }
        kit::hover(idle);
        QCOMPARE(idle->currentLift(), MiniToggleBtn::kHoverLift);
        QCOMPARE(idle->currentLook().fill, AppAccent::withOpacity(AppAccent::violet, 0.12));
        kit::hover(withImage);
        kit::hover(withoutImage);
        QCOMPARE(withImage->currentScale(), 1.0);
        QCOMPARE(withoutImage->currentScale(), VariantImageButton::kHoverScale);
        QCOMPARE(withoutImage->currentLift(), VariantImageButton::kHoverLift);
        // Pressed, the picture button shrinks also when it does not grow.
        kit::press(withImage);
        // This button does not grow under the mouse, so its pressed scale is 1 minus the shrink
        // alone.
        QCOMPARE(withImage->currentScale(), 1 - VariantImageButton::kPressShrink);
        kit::release(withImage);
        QCOMPARE(withImage->currentScale(), 1.0);
        kit::unhover(idle);
        QCOMPARE(idle->currentLift(), 0.0);
    }

    void tapsCallAtOnceWhileTheirAnimationRuns()
    {
        TestAnimationClock clock;
        kit::Stage stage;
        auto *add = stage.hold(new VariantAddButton);
        auto *shake = stage.hold(new ShakeIconButton(AppIcon::Delete, AppAccent::red, 18, 32));
        auto *emoji = stage.hold(new EmojiHoverButton(QStringLiteral("📋"), QStringLiteral("Nusxalash")));
        stage.show();
        int adds = 0, shakes = 0, copies = 0;
        add->onTap = [&] { ++adds; };
        shake->onTap = [&] { ++shakes; };
        emoji->onTap = [&] { ++copies; };
        kit::tap(add);
        // The clock has not moved since the tap, so the callback must have run inside the tap
        // itself and not at the end of the burst.
        QCOMPARE(adds, 1);
        clock.advance(100);
        QVERIFY(add->burstClock() > 0 && add->burstClock() < 1);
        kit::tap(shake);
        clock.advance(200);
        // Taken 200 ms into the first shake. The clock stays put until the comparison below, so
        // only a restart can make the value smaller.
        const double halfWay = shake->tapClock();
        kit::tap(shake);
        QCOMPARE(shakes, 2);
        // The second tap starts the shake again from its start.
        QVERIFY(shake->tapClock() < halfWay);
        kit::tap(emoji);
        QCOMPARE(copies, 1);
        QCOMPARE(emoji->toolTip(), QStringLiteral("Nusxalash"));
        // This brings the add button to 800 ms after its tap and the shake to 600 ms after its
        // second one; both must be back at rest.
        clock.advance(600);
        QCOMPARE(add->currentScale(), 1.0);
        QCOMPARE(shake->currentRotation(), 0.0);
    }

    void chevronTurnsAndShrinksWhilePressed()
    {
        TestAnimationClock clock;
        kit::Stage stage;
        auto *chevron = stage.hold(new ToggleChevronButton(true));
        stage.show();
        // Built expanded, the chevron stands at 0.5 without any clock movement; only a later
        // change is animated.
        QCOMPARE(chevron->turn(), 0.5);
        chevron->setExpanded(false);
        clock.advance(300);
        QCOMPARE(chevron->turn(), 0.0);
        kit::press(chevron);
        clock.advance(150);
        QVERIFY(std::abs(chevron->currentScale() - (1 - ToggleChevronButton::kPressShrink)) < 1e-9);
        kit::release(chevron);
        clock.advance(150);
        QCOMPARE(chevron->currentScale(), 1.0);
    }
};

TOVREL_REGISTER_TEST(ComposerControlsTest);
#include "composer_controls_test.moc"
