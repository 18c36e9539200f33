/*
 * Drives the difficulty stars, the promo card and the announcement banner on a kit::Stage and
 * compares the state they report. Where timing matters, a TestAnimationClock made before the
 * widget is advanced by hand, so an animation can be examined in the middle of its run. The stars
 * and the promo card only report a tap through onChanged; what they show changes when the test
 * sets the value. The banner gets its announcements before the stage is shown, because that first
 * display settles whether it plays by itself.
 */
#include "support/test_main.h"

#include "kit_support.h"

#include "widgets/animated_difficulty_stars.h"
#include "widgets/announcement_banner.h"
#include "widgets/promo_card.h"

#include <QAbstractButton>
#include <QTimer>

namespace {

// The two empty optionals are the button text and the link, in that order, so these announcements
// have no button. A count of 0 gives an empty list.
QList<BannerAnnouncement> announcements(int count)
{
    QList<BannerAnnouncement> list;
    for (int i = 0; i < count; ++i)
        list << BannerAnnouncement{QStringLiteral("E'lon %1").arg(i), QStringLiteral("Matn"),
                                   QStringLiteral("📢"), std::nullopt, std::nullopt};
    return list;
}

// Finds the timer by its object name and returns null when the banner has none, which the
// auto-play test takes as "does not play".
QTimer *autoPlay(AnnouncementBanner *banner)
{
    return banner->findChild<QTimer *>(QStringLiteral("autoPlay"));
}

// One tick of the 4 s timer, then the 350 ms page run.
void tick(AnnouncementBanner *banner, TestAnimationClock &clock)
{
    QTimer *timer = autoPlay(banner);
    // QVERIFY leaves the function on failure, so the lines below never see a null timer.
    QVERIFY(timer && timer->isActive());
    QCOMPARE(timer->interval(), 4000);
    // Emits the signal by name, so the test need not wait four real seconds; on the same thread
    // the connected slots have run when this returns.
    QMetaObject::invokeMethod(timer, "timeout");
    clock.advance(360);
}

} // namespace

class CardsTest : public QObject {
    Q_OBJECT
private slots:
    // The values are the two ends of the range and one between: 0 fills no star, 5 fills all.
    void starsShowTheGivenLevel_data()
    {
        QTest::addColumn<int>("value");
        QTest::newRow("none") << 0;
        QTest::newRow("three") << 3;
        QTest::newRow("all") << 5;
    }

    void starsShowTheGivenLevel()
    {
        QFETCH(int, value);
        AnimatedDifficultyStars stars(32);
        stars.setValue(value);
        // Levels count from 1, not 0. With value 3, levels 1 to 3 are filled and 4 and 5 are not.
        for (int level = 1; level <= 5; ++level)
            QCOMPARE(stars.star(level).filled, level <= value);
        QCOMPARE(stars.starWidget(1)->objectName(), QStringLiteral("star_1"));
        // The widget of a star is wider than the star size: 32 * 1.7 = 54.4, rounded to 54.
        QCOMPARE(stars.starWidget(1)->width(), qRound(32 * 1.7));
    }

    void tapReportsTheLevelAndPopsOnlyThatStar()
    {
        TestAnimationClock clock;
        kit::Stage stage;
        auto *stars = stage.hold(new AnimatedDifficultyStars(32));
        stars->setValue(2);
        QList<int> reported;
        stars->onChanged = [&](int level) { reported << level; };
        stage.show();
        kit::tap(stars->starWidget(4));
        QCOMPARE(reported, QList<int>{4});
        // The tap on star 4 was reported, yet the value is still 2 and star 4 is unfilled until
        // setValue is called.
        QCOMPARE(stars->value(), 2);
        QVERIFY(!stars->star(4).filled);
        // Stops the clock inside the pop, where the tapped star is enlarged and glowing while the
        // others rest at exactly 1.0.
        clock.advance(140);
        QVERIFY(stars->star(4).scale > 1.3);
        QVERIFY(stars->star(4).glow > 0);
        for (const int other : {1, 2, 3, 5})
            QCOMPARE(stars->star(other).scale, 1.0);
        // 140 + 400 = 540 ms after the tap the run is over, and scale, rotation and glow must all
        // be back at their resting values.
        clock.advance(400);
        QCOMPARE(stars->star(4).scale, 1.0);
        QCOMPARE(stars->star(4).rotation, 0.0);
        QCOMPARE(stars->star(4).glow, 0.0);
        stars->setValue(4);
        QVERIFY(stars->star(3).filled && stars->star(4).filled && !stars->star(5).filled);
        // Tapping the chosen star reports the same level again.
        kit::tap(stars->starWidget(4));
        QCOMPARE(reported, (QList<int>{4, 4}));
    }

    // Each row gives the expected values of the three curves at t, the part of the run from 0 to
    // 1. A column holding -999.0 is not checked in that row, so "top of the pop" tests the bounce
    // alone.
    void tapCourses_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("bounce");
        QTest::addColumn<double>("wiggle");
        QTest::addColumn<double>("glow");
        QTest::newRow("start") << 0.0 << 1.0 << 0.0 << 1.0;
        QTest::newRow("top of the pop") << 0.28 << 1.55 << -999.0 << -999.0;
        QTest::newRow("bottom of the dip") << 0.58 << 0.88 << -999.0 << 0.0;
        QTest::newRow("glow gone") << 0.55 << -999.0 << -999.0 << 0.0;
        QTest::newRow("wiggle gone") << 0.7 << -999.0 << 0.0 << 0.0;
        QTest::newRow("end") << 1.0 << 1.0 << 0.0 << 0.0;
    }

    void tapCourses()
    {
        QFETCH(double, t);
        QFETCH(double, bounce);
        QFETCH(double, wiggle);
        QFETCH(double, glow);
        if (bounce != -999.0)
            QVERIFY(std::abs(AnimatedDifficultyStars::bounce(t) - bounce) < 1e-6);
        // QCOMPARE measures doubles relative to their size, so an expected 0.0 is met by exact
        // zero only. The rows expect 0.0 here or skip the check; bounce and glow get a tolerance
        // of 1e-6 instead.
        if (wiggle != -999.0)
            QCOMPARE(AnimatedDifficultyStars::wiggle(t), wiggle);
        if (glow != -999.0)
            QVERIFY(std::abs(AnimatedDifficultyStars::glow(t) - glow) < 1e-6);
    }

    // Before any tap, hovering enlarges a star to 1.18. After a tap it comes to rest at 1.0 even
    // though the pointer has not left.
    void hoverGrowsOnlyAStarNeverTapped()
    {
        TestAnimationClock clock;
        kit::Stage stage;
        auto *stars = stage.hold(new AnimatedDifficultyStars(36));
        stage.show();
        kit::hover(stars->starWidget(2));
        clock.advance(170);
        QCOMPARE(stars->star(2).scale, 1.18);
        kit::tap(stars->starWidget(2));
        clock.advance(600);
        // No leave event was sent, so the scale of 1.0 below comes from the tap and not from the
        // end of the hover.
        QVERIFY(stars->star(2).hovered);
        QCOMPARE(stars->star(2).scale, 1.0);
    }

    void promoCardIsControlled()
    {
        kit::Stage stage;
        auto *card = stage.hold(new PromoCard);
        QList<bool> reported;
        card->onChanged = [&](bool on) { reported << on; };
        stage.show();
        QVERIFY(!card->isVisible()); // a free content shows no card
        card->setIsPaid(true);
        QVERIFY(card->isVisible());
        // The switch asks for "on" through the callback, and its shown position waits for
        // setPromoEnabled.
        kit::tap(card->switchWidget());
        QCOMPARE(reported, QList<bool>{true});
        QVERIFY(!card->shownSwitchValue()); // never "on" while "off" is saved
        card->setPromoEnabled(true);
        QVERIFY(card->shownSwitchValue());
        // The flag is turned off while the card is hidden, so showing the card again must pick up
        // the change made in between.
        card->setIsPaid(false);
        card->setPromoEnabled(false);
        card->setIsPaid(true);
        QVERIFY(!card->shownSwitchValue()); // the page's current flag, not an old position
        // The switch stands at off again, so this tap reports true a second time.
        kit::tap(card->switchWidget());
        QCOMPARE(reported, (QList<bool>{true, true}));
    }

    // Three ticks over three pages give 0, 1, 2 and then 0 again, so the banner wraps after the
    // last page.
    void bannerAdvancesEveryFourSeconds()
    {
        TestAnimationClock clock;
        kit::Stage stage(QSize(500, 300));
        auto *banner = stage.hold(new AnnouncementBanner);
        banner->setAnnouncements(announcements(3));
        stage.show();
        QList<int> pages{banner->currentIndex()};
        for (int i = 0; i < 3; ++i) {
            tick(banner, clock);
            pages << banner->currentIndex();
            // Gives the dots time to finish after the page run: the current one ends 20 wide and
            // the next one 8. On page 2 the next dot is (2 + 1) % 3 = 0.
            clock.advance(260);
            QCOMPARE(banner->dotWidth(banner->currentIndex()), 20.0);
            QCOMPARE(banner->dotWidth((banner->currentIndex() + 1) % 3), 8.0);
        }
        QCOMPARE(pages, (QList<int>{0, 1, 2, 0}));
    }

    // The result follows the count at the first display, not the later one: a banner shown empty
    // and then given two announcements stays still.
    void bannerAutoPlayIsDecidedAtFirstDisplay_data()
    {
        QTest::addColumn<int>("atFirst");
        QTest::addColumn<int>("later");
        QTest::addColumn<bool>("autoPlays");
        QTest::newRow("empty") << 0 << 0 << false;
        QTest::newRow("one") << 1 << 1 << false;
        QTest::newRow("grows from empty to two") << 0 << 2 << false;
        QTest::newRow("two") << 2 << 2 << true;
    }

    void bannerAutoPlayIsDecidedAtFirstDisplay()
    {
        QFETCH(int, atFirst);
        QFETCH(int, later);
        QFETCH(bool, autoPlays);
        kit::Stage stage(QSize(500, 300));
        auto *banner = stage.hold(new AnnouncementBanner);
        banner->setAnnouncements(announcements(atFirst));
        stage.show();
        // Comes after show() on purpose; set earlier, the later count would be the one the first
        // display sees.
        banner->setAnnouncements(announcements(later));
        QCOMPARE(banner->isAutoPlaying(), autoPlays);
        QCOMPARE(autoPlay(banner) != nullptr, autoPlays);
        // An empty banner asks for no space, while a single announcement still has its dot at the
        // width of the current page.
        if (later == 0)
            QCOMPARE(banner->sizeHint(), QSize(0, 0));
        if (later == 1)
            QCOMPARE(banner->dotWidth(0), 20.0);
    }

    void bannerEmptiedWhileRunningShowsNothing()
    {
        TestAnimationClock clock;
        kit::Stage stage(QSize(500, 300));
        auto *banner = stage.hold(new AnnouncementBanner);
        banner->setAnnouncements(announcements(2));
        stage.show();
        banner->setAnnouncements({});
        QCOMPARE(banner->sizeHint(), QSize(0, 0));
        // Fires the timer by hand after the list was emptied: a tick with no pages must leave the
        // index at 0.
        QMetaObject::invokeMethod(autoPlay(banner), "timeout");
        clock.advance(400);
        QCOMPARE(banner->currentIndex(), 0);
    }

    // An empty "shown" means that no button is expected. An empty link counts as no link, and a
    // link without a text gets the default "Ko'rish".
    void bannerLinkButton_data()
    {
        QTest::addColumn<std::optional<QString>>("link");
        QTest::addColumn<std::optional<QString>>("buttonText");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no link") << std::optional<QString>() << std::optional<QString>() << QString();
        QTest::newRow("empty link") << std::optional<QString>(QString()) << std::optional<QString>()
                                    << QString();
        QTest::newRow("link with its text")
            << std::optional<QString>(QStringLiteral("https://tovrel.uz/yangilik"))
            << std::optional<QString>(QStringLiteral("Batafsil")) << QStringLiteral("Batafsil");
        QTest::newRow("link without a text")
            << std::optional<QString>(QStringLiteral("tg://resolve?domain=tovrel"))
            << std::optional<QString>() << QStringLiteral("Ko'rish");
        // The button is still shown for this link, but pressing it must hand nothing to the
        // launcher.
        QTest::newRow("scheme outside the list")
            << std::optional<QString>(QStringLiteral("file:///etc/passwd"))
            << std::optional<QString>(QStringLiteral("Batafsil")) << QStringLiteral("Batafsil");
    }

    void bannerLinkButton()
    {
        QFETCH(std::optional<QString>, link);
        QFETCH(std::optional<QString>, buttonText);
        QFETCH(QString, shown);
        // Declared before the stage, so it is in place when the button is clicked and is destroyed
        // after the banner.
        kit::FakeLauncher launcher;
        kit::Stage stage(QSize(500, 300));
        auto *banner = stage.hold(new AnnouncementBanner);
        banner->setAnnouncements({BannerAnnouncement{QStringLiteral("Yangilik"), QStringLiteral("Matn"),
                                                     QStringLiteral("📢"), buttonText, link}});
        stage.show();
        auto *button = qobject_cast<QAbstractButton *>(banner->linkButton(0));
        QCOMPARE(button != nullptr, !shown.isEmpty());
        if (!button)
            return;
        QCOMPARE(button->text(), shown);
        QTest::mouseClick(button, Qt::LeftButton);
        // A row that gets this far has a button and therefore a link, so the optional can be read.
        const bool allowed = !link->startsWith(QLatin1String("file"));
        QTRY_COMPARE(launcher.opened.size(), allowed ? 1 : 0);
        if (allowed)
            QCOMPARE(launcher.opened.first(), *link);
    }

    void bannerCutsLongTexts()
    {
        kit::Stage stage(QSize(360, 300));
        auto *banner = stage.hold(new AnnouncementBanner);
        // 15 characters repeated 30 times make 450, far more than the 360 wide stage can show in
        // one title line or two body lines.
        const QString words = QStringLiteral("Juda uzun matn ").repeated(30);
        banner->setAnnouncements(
            {BannerAnnouncement{words, words, QStringLiteral("📢"), std::nullopt, std::nullopt}});
        stage.show();
        // The second argument chooses the text: false for the title, true for the body.
        const QStringList title = banner->shownLines(0, false);
        const QStringList body = banner->shownLines(0, true);
        QCOMPARE(title.size(), 1);
        QVERIFY(title.first().endsWith(QChar(0x2026)));
        QCOMPARE(body.size(), 2);
        QVERIFY(body.last().endsWith(QChar(0x2026)));
        // U+2026 is the ellipsis. It marks the cut at the end of the last line only, so the first
        // body line must not carry one.
        QVERIFY(!body.first().endsWith(QChar(0x2026)));
    }
};

Q_DECLARE_METATYPE(std::optional<QString>)
TOVREL_REGISTER_TEST(CardsTest);
#include "cards_test.moc"
