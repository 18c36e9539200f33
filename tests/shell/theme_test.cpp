/*
 * Checks the light and dark palettes first as plain values, then through a ThemeScope over bare
 * widgets, then in a whole shell::ShellApp. In the app tests the shared state is the isDarkMode()
 * flag: a control writes it, the app's ThemeScope moves its colours to the matching palette, and
 * appColors() reads the result for a given widget. The flag outlives a single test:
 * switchBlendsAndKeepsEverything ends dark, yet the test after it expects one click to give dark,
 * so it relies on a new ShellApp starting light.
 */
#include "support/test_main.h"

#include "shell_support.h"

#include "screens/home/home_screen.h"
#include "screens/main_screen.h"
#include "screens/profil/profil_screen.h"
#include "state/teacher_auth_state.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

class ThemeTest : public QObject {
    Q_OBJECT
private slots:
    void lerp_data()
    {
        QTest::addColumn<double>("t");
        QTest::newRow("start") << 0.0;
        QTest::newRow("middle") << 0.5;
        QTest::newRow("end") << 1.0;
    }
    void lerp()
    {
        QFETCH(double, t);
        const AppColorScheme light = AppColorScheme::light();
        const AppColorScheme dark = AppColorScheme::dark();
        const AppColorScheme blend = light.lerp(&dark, t);
        // Each channel moves on its own, straight from one palette to the other.
        const auto expect = [t](const QColor &a, const QColor &b) {
            // qRound goes to the nearest whole value, so channels 245 and 30 at t = 0.5 give 137.5
            // and then 138, where a plain cast would give 137. This constructor sets alpha to 255,
            // and QCOMPARE compares alpha too, so the blend must be opaque.
            return QColor(qRound(a.red() + (b.red() - a.red()) * t),
                          qRound(a.green() + (b.green() - a.green()) * t),
                          qRound(a.blue() + (b.blue() - a.blue()) * t));
        };
        QCOMPARE(blend.background, expect(light.background, dark.background));
        QCOMPARE(blend.textPrimary, expect(light.textPrimary, dark.textPrimary));
        QCOMPARE(blend.accentSoft, expect(light.accentSoft, dark.accentSoft));
        QCOMPARE(blend.divider.alpha(), 255);
        // With no second palette the first comes back unchanged for each t, even at 1.0.
        QCOMPARE(light.lerp(nullptr, t), light);
    }

    void palettesAreTheTable()
    {
        QCOMPARE(AppColorScheme::light().background, QColor(0xF5F5FF));
        QCOMPARE(AppColorScheme::dark().accentSoft, QColor(0x1E3A5F));
        QCOMPARE(AppTheme::darkTheme().bottomNavUnselected, QColor(0x64748B));
        QVERIFY(AppTheme::lightTheme().extension == AppColorScheme::light());
    }

    // Outside any themed tree, and under a theme that carries no palette, screens read the
    // light palette.
    void appColorsWithoutExtension()
    {
        QWidget loose;
        QCOMPARE(appColors(&loose), AppColorScheme::light());
        QWidget host;
        auto *child = new QWidget(&host);
        // Starting from the dark theme makes the check tell: a fallback that went by the rest of
        // the theme would not give the light palette.
        ThemeData bare = AppTheme::darkTheme();
        bare.extension.reset();
        new ThemeScope(&host, bare);
        QCOMPARE(appColors(child), AppColorScheme::light());
    }

    // Emoji in the app's text (store names, notices) come from the colour emoji face.
    void emojiDrawInColour()
    {
        QWidget host;
        new ThemeScope(&host, AppTheme::lightTheme());
        auto *label = new QLabel(QStringLiteral("\U0001F514"), &host);
        label->setFont(AppFonts::poppins(40, QFont::Normal));
        label->adjustSize();
        // grab() renders the label without the window being shown.
        const QImage image = label->grab().toImage();
        int coloured = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Both values run from 0 to 255. Grey antialiased edges have no saturation, and
                // the value test drops dark text, which can be saturated as well.
                if (pixel.hsvSaturation() > 120 && pixel.value() > 120)
                    ++coloured;
            }
        }
        QVERIFY2(coloured > 50, qPrintable(QString::number(coloured)));
    }

    void everyRunStartsLight()
    {
        shell::ShellApp app(std::nullopt);
        QVERIFY(!isDarkMode().value());
        QCOMPARE(appColors(app.root), AppColorScheme::light());
    }

    // The switch blends the palette over 200 ms and leaves the shown screen, its tab and the
    // stores as they were.
    void switchBlendsAndKeepsEverything()
    {
        shell::ShellApp app(QStringLiteral("token-1"));
        MainScreen *main = app.waitForMain();
        QVERIFY(main);
        main->selectTab(MainScreen::Assistant);
        // The address is kept so that the check after the switch fails even for an equal teacher
        // stored elsewhere.
        const auto *teacher = &*app.root->authState().teacher();
        const int depth = app.root->navigator()->depth();
        // The start's loads settle first; the theme switch itself must add none.
        QVERIFY(networkIdle(*app.fixture.api));
        const int requests = app.fixture.backend.requestCount();

        QElapsedTimer clock;
        clock.start();
        // The home screen's button is clicked while the Assistant tab is selected; click() works
        // without the button being on screen.
        auto *toggle = app.find<HomeScreen>()->themeToggle();
        toggle->click();
        QVERIFY(isDarkMode().value());
        ThemeScope *scope = app.root->themeScope();
        QVERIFY(scope->isAnimating());
        bool sawBlend = false;
        // The colours are sampled on each poll. A switch that jumped straight to dark would end
        // the wait with sawBlend still false.
        shell::waitUntil([&] {
            const AppColorScheme now = scope->colors();
            if (now != AppColorScheme::light() && now != AppColorScheme::dark())
                sawBlend = true;
            return !scope->isAnimating();
        });
        QVERIFY(sawBlend);
        // The bound sits a little under 200 ms to leave room for coarse timers.
        QVERIFY(clock.elapsed() >= 180);
        QCOMPARE(scope->colors(), AppColorScheme::dark());
        QCOMPARE(appColors(main->tab(MainScreen::Assistant)), AppColorScheme::dark());

        QCOMPARE(app.find<MainScreen>(), main);
        QCOMPARE(main->currentIndex(), int(MainScreen::Assistant));
        QCOMPARE(app.root->navigator()->depth(), depth);
        QCOMPARE(&*app.root->authState().teacher(), teacher);
        // Waiting again before counting lets a request started late by the switch show up in the
        // count.
        QVERIFY(networkIdle(*app.fixture.api));
        QCOMPARE(app.fixture.backend.requestCount(), requests);
        saveScreenshot(app.window.get(), QStringLiteral("shell_theme_dark"));
    }

    // The profile's switch and row write the same flag, and the switch follows the flag.
    void profileSwitchFollowsTheFlag()
    {
        shell::ShellApp app(QStringLiteral("token-1"));
        MainScreen *main = app.waitForMain();
        QVERIFY(main);
        main->selectTab(MainScreen::Profile);
        auto *profile = app.find<ProfilScreen>();
        QCOMPARE(profile->darkModeSwitch()->accessibleName(), QStringLiteral("Qora rejim"));
        QTest::mouseClick(profile->darkModeSwitch(), Qt::LeftButton);
        QVERIFY(isDarkMode().value());
        QVERIFY(profile->darkModeSwitch()->isChecked());
        // The explicit point replaces the default, which is the middle of the row.
        QTest::mouseClick(profile->darkModeRow(), Qt::LeftButton, {}, QPoint(30, 20));
        QVERIFY(!isDarkMode().value());
        QVERIFY(!profile->darkModeSwitch()->isChecked());
        // No click here: the flag is set directly, so the switch can only be checked by listening
        // to it.
        isDarkMode().setValue(true);
        QVERIFY(profile->darkModeSwitch()->isChecked());
    }
};

TOVREL_REGISTER_TEST(ThemeTest);
#include "theme_test.moc"
