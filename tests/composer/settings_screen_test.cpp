// The settings step: its range checks, the points field's edit rule, the range lists and what a
// save hands on.
#include "composer_support.h"
#include "support/test_main.h"

#include <QLineEdit>
#include <QScopedPointer>

#include "support/animation_clock.h"

using namespace composer;

namespace {

using Range = TestSozlamalariScreen::Range;

// Both ends stay text exactly as a user might type them, because the screen checks the text
// itself. The third member is the points text, which only the points ranges further down fill in.
Range range(const char *from, const char *to)
{
    return {QString::fromUtf8(from), QString::fromUtf8(to), {}};
}

} // namespace

// Cases that only read values build the screen on the stack and set its public fields. Cases that
// click, type or grab pixels first create a ComposerApp, push a screen made with new onto the
// Navigator, and poll with the QTRY macros until the widgets they need are there.
class SettingsScreenTest : public QObject {
    Q_OBJECT
private slots:
    void rangeChecks_data()
    {
        QTest::addColumn<bool>("questionsOn");
        QTest::addColumn<int>("questionMode");
        QTest::addColumn<QList<Range>>("questionRanges");
        QTest::addColumn<bool>("variantsOn");
        QTest::addColumn<QList<Range>>("variantRanges");
        QTest::addColumn<QString>("message");
        // A blank range goes to whichever list a row expects to be ignored. If that list were
        // checked after all, its message would replace the expected one and the row would fail.
        const QList<Range> bad{range("", "")};
        // The start must be strictly smaller than the end, so 5 to 5 fails just as 3 to 1 does.
        QTest::newRow("equal ends") << true << 2 << QList<Range>{range("5", "5")} << false << bad
                                    << "Savol oraliq 1: 'dan' qiymati 'gacha'dan kichik bo'lsin";
        // The number in the message is the position counted from one: 1 to 4 passes, then the open
        // end of the next range is reported as 2.
        QTest::newRow("second range open") << true << 2 << QList<Range>{range("1", "4"), range("6", "")}
                                           << false << bad << "Savol oraliq 2: raqamlar to'ldirilmagan";
        // Both lists are wrong here. One message comes back, and it is the one for the questions.
        QTest::newRow("question message first") << true << 2 << QList<Range>{range("3", "1")} << true << bad
                                                << "Savol oraliq 1: 'dan' qiymati 'gacha'dan kichik bo'lsin";
        // An end that is not a number gets the same message as an empty one, so "x" is reported as
        // not filled in.
        QTest::newRow("variant ranges") << false << 2 << bad << true << QList<Range>{range(" 2 ", "x")}
                                        << "Variant oraliq 1: raqamlar to'ldirilmagan";
        // Mode 1 leaves the ranges unchecked even with the switch on; they count in mode 2.
        QTest::newRow("whole test ignores ranges") << true << 1 << bad << false << bad << "";
        // The screen is built with 10 as its first argument and 5 to 100 still passes, so the
        // check compares the two ends with each other and not with that number.
        QTest::newRow("beyond the test passes")
            << true << 2 << QList<Range>{range("5", "100")} << false << bad << "";
        // Twenty digits do not fit a 64-bit integer. The end then counts as unreadable, and the
        // row gets the message about missing numbers, not the one about their order.
        QTest::newRow("too long a number") << true << 2 << QList<Range>{range("1", "99999999999999999999")}
                                           << false << bad << "Savol oraliq 1: raqamlar to'ldirilmagan";
    }
    void rangeChecks()
    {
        QFETCH(bool, questionsOn);
        QFETCH(int, questionMode);
        QFETCH(QList<Range>, questionRanges);
        QFETCH(bool, variantsOn);
        QFETCH(QList<Range>, variantRanges);
        QFETCH(QString, message);
        TestSozlamalariScreen screen(10, true, {}, false, false, QString());
        screen.shuffleQ = questionsOn;
        screen.shuffleQMode = questionMode;
        screen.qRanges = questionRanges;
        screen.shuffleV = variantsOn;
        // Fixed at 2, so that the variants switch alone decides whether a row's variant ranges are
        // checked.
        screen.shuffleVMode = 2;
        screen.vRanges = variantRanges;
        // validate() returns no value when nothing is wrong. That becomes an empty string here,
        // which is why the passing rows expect "".
        QCOMPARE(screen.validate().value_or(QString()), message);
    }

    // Each row gives the whole text the field would hold after a key press and the text the rule
    // puts in its place. "<refused>" stands for a result without a value.
    void decimalEdits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("point becomes comma") << "1.5"
                                             << "1,5";
        // An accepted empty text is not a refusal; without it the field could not be cleared.
        QTest::newRow("empty") << ""
                               << "";
        // A comma with no digit yet has to pass, since typing ",5" key by key goes through it.
        QTest::newRow("lone comma") << ","
                                    << ",";
        QTest::newRow("second comma refused") << "1,5,"
                                              << "<refused>";
        QTest::newRow("letter refused") << "1a"
                                        << "<refused>";
        QTest::newRow("minus refused") << "-1"
                                       << "<refused>";
    }
    void decimalEdits()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        // The marker keeps a refusal apart from an accepted empty text, which a plain empty
        // default would hide.
        QCOMPARE(TestSozlamalariScreen::decimalEdit(typed).value_or(QStringLiteral("<refused>")), shown);
    }

    void pointsFieldTypesWithAComma()
    {
        ComposerApp app;
        auto *screen = new TestSozlamalariScreen(5, true, {}, false, false, QString());
        Navigator::app()->push(screen);
        // The fields are set from outside, so refresh() has to follow to bring the widgets into
        // line with the points mode.
        screen->ballMode = 1;
        screen->refresh();
        QLineEdit *edit = nullptr;
        // The field is looked up again at each poll. The named widget is a wrapper, and the line
        // edit that takes the keys sits inside it.
        QTRY_VERIFY((edit = [&] {
            auto *field = app.child<QWidget>(screen, QStringLiteral("singleBall"));
            return field ? field->findChild<QLineEdit *>() : nullptr;
        }()));
        // Key by key: "1", then the point turns into a comma, then "5". The second point would
        // make a second comma and "x" is a letter, so both are refused and "1,5" stays, which
        // choice() reads as 1.5.
        QTest::keyClicks(edit, QStringLiteral("1.5.x"));
        QCOMPARE(edit->text(), QStringLiteral("1,5"));
        QCOMPARE(screen->choice().singleBall, 1.5);
    }

    void rangeListsHoldOneToTwenty()
    {
        ComposerApp app;
        auto *screen = new TestSozlamalariScreen(30, true, {}, false, false, QString());
        Navigator::app()->push(screen);
        screen->shuffleQ = true;
        screen->shuffleQMode = 2;
        screen->refresh();
        // Finds the card anew at each use, so no step relies on a pointer taken before a refresh
        // or a click.
        auto card = [&] { return app.child(screen, QStringLiteral("questionShuffle")); };
        QTRY_VERIFY(card());
        // The test never fills qRanges, yet the counter below reads 1/20: the list starts with one
        // range. That last range has no remove button, so the list cannot be emptied by clicking.
        QVERIFY(!app.child(card(), QStringLiteral("removeRange")));
        QCOMPARE(app.child<QLabel>(card(), QStringLiteral("rangeCounter"))->text(), QStringLiteral("1/20"));
        // Starts from the one range already there, so these 18 clicks lead to 19, one short of the
        // limit.
        for (int n = 2; n <= 19; ++n)
            click(app.child(card(), QStringLiteral("addRange")));
        QTRY_COMPARE(app.child<QLabel>(card(), QStringLiteral("rangeCounter"))->text(),
                     QStringLiteral("19/20"));
        // The twentieth range is still allowed; once it is in, the add button disappears.
        click(app.child(card(), QStringLiteral("addRange")));
        QTRY_COMPARE(screen->qRanges.size(), 20);
        QTRY_VERIFY(!app.child(card(), QStringLiteral("addRange")));

        // Removing the second of three renumbers the third.
        screen->qRanges = {range("1", "2"), range("3", "4"), range("5", "6")};
        screen->refresh();
        QTRY_VERIFY(app.child(card(), QStringLiteral("range_3")));
        // Each row's button carries the same object name, so the search has to start from the row
        // and not from the card.
        click(app.child(card(), QStringLiteral("range_2"))
                  ->findChild<QAbstractButton *>(QStringLiteral("removeRange")));
        QTRY_VERIFY(!app.child(card(), QStringLiteral("range_3")));
        // The range 5 to 6 moved from index 2 to index 1. Its row is now found as range_2, and the
        // label in it has to say 2 as well.
        QCOMPARE(screen->qRanges.at(1).from, QStringLiteral("5"));
        QCOMPARE(app.child(card(), QStringLiteral("range_2"))
                     ->findChild<QLabel *>(QStringLiteral("rangeNumber"))
                     ->text(),
                 QStringLiteral("2"));
    }

    // The switches of the shuffle headers are drawn at 85 % and the question card's time strip at
    // 80 %; a header's icon square eases from grey into the accent tint over 200 ms when switched on.
    void headerSwitchesAndIconTint()
    {
        ComposerApp app;
        auto *screen = new TestSozlamalariScreen(30, true, {}, false, false, QString());
        Navigator::app()->push(screen);
        auto card = [&] { return app.child(screen, QStringLiteral("questionShuffle")); };
        QTRY_VERIFY(card());
        QCOMPARE(app.child(card(), QStringLiteral("shuffleSwitch"))->size(), QSize(44, 27));
        auto tint = [&] {
            // Read through the card, so the tint is seen over the card as on screen.
            QWidget *icon = app.child(card(), QStringLiteral("headerIcon"));
            // The sample point lies three pixels in from the left edge at mid height, away from
            // the centre of the icon.
            const QPoint at = icon->mapTo(card(), QPoint(3, icon->height() / 2));
            // The grabbed image is measured in device pixels and the point in logical ones.
            // Without the factor a screen with a ratio of 2 would be sampled at the wrong place.
            return card()->grab().toImage().pixelColor(at * card()->devicePixelRatioF());
        };
        const QColor off = tint();
        // Adds up the differences of the three channels, so the result grows with the change
        // whichever way a single channel moves.
        auto awayFromOff = [&] {
            const QColor c = tint();
            return std::abs(c.red() - off.red()) + std::abs(c.green() - off.green()) +
                   std::abs(c.blue() - off.blue());
        };
        TestAnimationClock clock;
        // Must come before the refresh that switches the header on, so that the tint eases instead
        // of jumping. It is turned off again once the tint has been measured.
        setAnimationsEnabled(true);
        screen->shuffleQ = true;
        screen->refresh();
        clock.advance(20);
        const int early = awayFromOff();
        clock.advance(80);
        const int middle = awayFromOff();
        clock.advance(200);
        const int on = awayFromOff();
        // The samples fall at 20, 100 and 300 ms of a 200 ms change: just begun, halfway and
        // finished. A tint that jumped at once would already fail the first comparison, and the
        // last one asks that less than a quarter of the change shows at 20 ms.
        QVERIFY2(early < middle && middle < on && early * 4 < on,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(early).arg(middle).arg(on)));
        const QColor end = tint();
        QVERIFY(end.blue() > end.green()); // the violet tint
        // Another 200 ms must change nothing, which shows that the tint had come to rest.
        clock.advance(200);
        QCOMPARE(tint(), end);
        setAnimationsEnabled(false);

        // Declared before the card, which keeps a pointer to it: locals are destroyed in reverse
        // order, so the entry is still there when the card goes.
        QuestionEntry entry(QStringLiteral("q1"));
        QScopedPointer<QWidget> strip(new QuestionCard(0, &entry, false, false));
        QCOMPARE(strip->findChild<QWidget *>(QStringLiteral("timeStrip"))
                     ->findChild<QWidget *>(QStringLiteral("timeSwitch"))
                     ->size(),
                 QSize(42, 26));
    }

    void onlyReadableRangesAreKept()
    {
        TestSozlamalariScreen screen(10, true, {}, false, false, QString());
        // The question ranges have the right mode but the switch off, the variant ranges the
        // switch on but mode 1. Either is enough for choice() to hand on an empty list.
        screen.shuffleQ = false;
        screen.shuffleQMode = 2;
        screen.qRanges = {range("1", "3")};
        screen.shuffleV = true;
        screen.shuffleVMode = 1;
        screen.vRanges = {range("2", "4")};
        screen.ballMode = 2;
        // The first row is complete and becomes 1, 5 and 2.5. The second lacks its end and the
        // third its points, and both are dropped without an error.
        screen.ballRanges = {{QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("2,5")},
                             {QStringLiteral("6"), QString(), QStringLiteral("1")},
                             {QStringLiteral("6"), QStringLiteral("10"), QString()}};
        TestSettingsChoice c = screen.choice();
        QVERIFY(c.shuffleQRanges.isEmpty());
        QVERIFY(c.shuffleVRanges.isEmpty());
        QCOMPARE(c.ballRanges, (QList<BallRange>{{1, 5, 2.5}}));
        screen.shuffleV = true;
        // The same text is now handed on as the numbers 2 and 4, so the earlier choice() had left
        // the screen's own list alone.
        screen.shuffleVMode = 2;
        c = screen.choice();
        QCOMPARE(c.shuffleVRanges, (QList<QuestionRange>{{2, 4}}));
        // Points are off when the card is not shown.
        TestSozlamalariScreen course(10, false, {}, false, true, QString());
        // The screen's own field stays at 2; what changes to 0 is the value choice() hands on.
        course.ballMode = 2;
        QCOMPARE(course.choice().ballMode, 0);
    }

    // Editing a stored test whose points go by ranges keeps its stored single value, whatever the
    // points mode shown, as the edit hub's settings page does.
    void editingKeepsTheStoredSingleValue_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("sent");
        QTest::newRow("ranges") << 2 << 2.5;
        QTest::newRow("no points") << 0 << 2.5;
        QTest::newRow("one value, as typed") << 1 << 2.5;
    }
    void editingKeepsTheStoredSingleValue()
    {
        QFETCH(int, mode);
        QFETCH(double, sent);
        TestSettingsChoice stored;
        stored.ballMode = mode;
        stored.singleBall = 2.5;
        // The stored ranges are filled for mode 2 alone, and the single value is set for each
        // mode, so that its survival can be checked in all three.
        if (mode == 2)
            stored.ballRanges = {{1, 10, 3}};
        // Nothing is typed or changed after this: the values read below can come only from the
        // stored choice given as the last argument.
        TestSozlamalariScreen screen(10, true, {}, true, false, QString(), stored);
        QCOMPARE(screen.choice().ballMode, qint64(mode));
        QCOMPARE(screen.choice().singleBall, sent);
    }

    void handOverValuesComeBack()
    {
        ComposerApp app;
        {
            // Lives in a block of its own and is gone before the next screen is built, so the
            // values can reach that one only through the shared key.
            TestSozlamalariScreen first(3, true, {}, false, false, QStringLiteral("t-hand"));
            first.shuffleV = true;
            first.timeEnabled = true;
            first.timeText = QStringLiteral("45");
            // saveTest() is asynchronous. Waiting for it makes sure that the values are handed
            // over before the second screen reads them, and its result has to report success.
            QVERIFY(async::waitFor(first.saveTest(QStringLiteral("draft"), std::nullopt)));
        }
        TestSozlamalariScreen again(3, true, {}, false, false, QStringLiteral("t-hand"));
        // Was never switched on, so what comes back is each value as it was saved and not a
        // general "on".
        QVERIFY(!again.shuffleQ);
        QVERIFY(again.shuffleV);
        QVERIFY(again.timeEnabled);
        QCOMPARE(again.timeText, QStringLiteral("45"));
        // A screen without a key starts from its defaults and does not pick up what was saved
        // under "t-hand".
        TestSozlamalariScreen anonymous(3, true, {}, false, false, QString());
        QVERIFY(!anonymous.shuffleV);
    }

    void schedulingAndTheCongratulation()
    {
        ComposerApp app;
        QString status;
        std::optional<QDate> day;
        // The callback stands in for the real save. It writes to locals by reference, so they have
        // to outlive the screen's use of it, and by returning no error text it lets the
        // congratulation follow.
        auto *screen = new TestSozlamalariScreen(
            2, true,
            [&](QString s, std::optional<QDate> d, TestSettingsChoice) -> Task<std::optional<QString>> {
                status = s;
                day = d;
                co_return std::nullopt;
            },
            false, false, QStringLiteral("t-sched"));
        Navigator::app()->push(screen);
        QTRY_VERIFY(screen->isVisible());
        click(app.child(screen, QStringLiteral("saveButton")));
        ModalLayer *sheet = nullptr;
        QTRY_VERIFY((sheet = app.layer(QStringLiteral("saveTypeSheet"))));
        click(sheet->findChild<QAbstractButton *>(QStringLiteral("scheduled")));
        // The calendar opens on tomorrow; accepting it schedules that day.
        QAbstractButton *ok = nullptr;
        // Looks through the open layers other than the sheet for a visible button with either
        // accepting label, since the test knows no object name for the calendar. It is repeated
        // until the calendar is there.
        QTRY_VERIFY((ok = [&]() -> QAbstractButton * {
            for (ModalLayer *layer : app.app.window->findChildren<ModalLayer *>())
                if (!layer->isClosed() && layer != sheet)
                    for (QAbstractButton *b : layer->findChildren<QAbstractButton *>())
                        if (b->isVisible() &&
                            (b->text() == QStringLiteral("OK") || b->text() == QStringLiteral("Tanlash")))
                            return b;
            return nullptr;
        }()));
        ok->click();
        QTRY_COMPARE(status, QStringLiteral("scheduled"));
        QCOMPARE(day, QDate::currentDate().addDays(1));
        ModalLayer *congrats = nullptr;
        QTRY_VERIFY((congrats = app.layer(QStringLiteral("congratsDialog"))));
        QCOMPARE(congrats->scrimOpacity(), TestSozlamalariScreen::kCongratsScrim);
        // Neither a click beside the card nor Escape lets it go before its time.
        QTest::mouseClick(congrats, Qt::LeftButton, {}, QPoint(2, 2));
        // The click before this landed two pixels from the layer's corner, well outside the card.
        QTest::keyClick(congrats, Qt::Key_Escape);
        QVERIFY(app.layer(QStringLiteral("congratsDialog")));
        // It closes by itself after four seconds and goes back to the first screen.
        QTRY_VERIFY_WITH_TIMEOUT(!app.layer(QStringLiteral("congratsDialog")), 6000);
        // A depth of 1 means that the settings screen has been popped as well and only the first
        // screen is left.
        QTRY_COMPARE(Navigator::app()->depth(), 1);
    }
};

// The test class is declared in a source file and not in a header, so the code moc generates for
// it has to be included below, after the class.
TOVREL_REGISTER_TEST(SettingsScreenTest);
#include "settings_screen_test.moc"
