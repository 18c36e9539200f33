/*
 * Drives the specialisation choice inside the whole application with real clicks and key presses,
 * and checks what it shows, what it sends to the fake backend and what it hands back. The fixture
 * waits for a signed-in teacher's main screen, pushes the choice over it and keeps the outcome of
 * pushForResult in result and closed. Tests set up a reply, tap cards by key, confirm and let the
 * event loop run until the state they expect appears. The isChange flag picks one of two modes,
 * which differ in route, in result and in whether Escape leaves.
 */
#include "support/test_main.h"

#include "shell_support.h"

#include "screens/subject/mutaxassislik_tanlash_screen.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"

#include <QLabel>
#include <QTest>

namespace {

using Json = nlohmann::ordered_json;

// A signed-in application with the choice pushed over the main screen, and its result.
struct SpecialisationScreenPushed {
    SpecialisationScreenPushed(bool isChange, QSize size = QSize(900, 800))
        : app(QStringLiteral("token-1"), size)
    {
        app.waitForMain();
        screen = new MutaxassislikTanlashScreen(isChange);
        // The coroutine takes self as a parameter because the closure is a temporary that dies
        // with this statement; parameters live on in the coroutine's frame, captures would not.
        [](SpecialisationScreenPushed *self) -> Task<> {
            self->result = co_await self->app.root->navigator()->pushForResult(self->screen);
            self->closed = true;
        }(this);
        QCoreApplication::processEvents();
    }
    FakeBackend &backend() { return app.fixture.backend; }
    void tap(const char *key) { QTest::mouseClick(screen->card(QString::fromLatin1(key)), Qt::LeftButton); }

    // app is declared last, so it is destroyed first: a coroutine resumed while the window goes
    // down still finds result and closed alive. The QPointer turns null once the screen is
    // deleted.
    QPointer<MutaxassislikTanlashScreen> screen;
    QVariant result;
    bool closed = false;
    shell::ShellApp app;
};

// Asks the cards themselves rather than selectedKey(), so a card left highlighted after the choice
// moved on would show up.
QList<SpecializationCard *> selected(const MutaxassislikTanlashScreen *screen)
{
    QList<SpecializationCard *> cards;
    for (SpecializationCard *card : screen->cards()) {
        if (card->isSelected())
            cards << card;
    }
    return cards;
}

} // namespace

// Qt Test runs the private slots; one ending in _data fills the table for the slot of the same
// name. A Q_OBJECT class in a .cpp needs its moc output included at the end.
class SpecialisationScreenTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test and data row, even one that failed midway, so the English set by the
    // catalogue test can't leak into later texts.
    void cleanup() { LocaleController::instance().setLocale(QStringLiteral("uz")); }

    void catalogueInTwoSections()
    {
        SpecialisationScreenPushed pushed(true);
        QCOMPARE(pushed.screen->cards().size(),
                 subjectSpecializations().size() + professionItSpecializations().size());
        QCOMPARE(pushed.screen->cards().first()->entry().key, QStringLiteral("ona_tili_adabiyoti"));
        QCOMPARE(pushed.screen->cards().last()->entry().key, QStringLiteral("boshqa_kasb"));
        const QRect lastSubject = pushed.screen->card(QStringLiteral("qoraqalpoq_tili"))->geometry();
        const QRect firstProfession = pushed.screen->card(QStringLiteral("dasturlash"))->geometry();
        QVERIFY(firstProfession.top() > lastSubject.bottom());
        QCOMPARE(pushed.screen->confirmButton()->text(), QStringLiteral("Tasdiqlash"));
        // The switch happens with the screen open and no events processed in between, so the
        // button has to take its new text at once.
        LocaleController::instance().setLocale(QStringLiteral("en"));
        QCOMPARE(pushed.screen->confirmButton()->text(), QStringLiteral("Confirm"));
    }

    // One card at a time; the button follows the selection.
    void singleSelection()
    {
        SpecialisationScreenPushed pushed(true);
        GradientButton *confirm = pushed.screen->confirmButton();
        QVERIFY(!pushed.screen->selectedKey());
        QVERIFY(!confirm->isEnabled());
        QVERIFY(confirm->showsIdleFill());
        pushed.tap("matematika");
        QVERIFY(confirm->isEnabled());
        QVERIFY(!confirm->showsIdleFill());
        pushed.tap("dasturlash");
        QCOMPARE(selected(pushed.screen), QList<SpecializationCard *>{pushed.screen->card("dasturlash")});
        // A second tap on the chosen card must not clear it: the selection can move but not be
        // toggled off.
        pushed.tap("dasturlash");
        QCOMPARE(pushed.screen->selectedKey(), std::optional<QString>(QStringLiteral("dasturlash")));
        QCOMPARE(selected(pushed.screen).size(), 1);
    }

    // Three cards a row in a wide window; one full-width list below 720.
    void gridOrList_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("900 wide") << 900 << 3;
        QTest::newRow("700 wide") << 700 << 1;
    }
    void gridOrList()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        SpecialisationScreenPushed pushed(true, QSize(width, 800));
        drainEvents();
        const auto cards = pushed.screen->cards();
        const QRect first = cards[0]->geometry();
        for (int i = 1; i < columns; ++i) {
            QCOMPARE(cards[i]->geometry().top(), first.top());
            QVERIFY(std::abs(cards[i]->width() - first.width()) <= 1);
            // QRect::right() is left + width - 1, hence the extra 1. A card at 0 with width 280
            // has right() 279; a neighbour at 291 gives 291 - 279 - 1 = 11, the smallest gap that
            // passes.
            QVERIFY(cards[i]->geometry().left() - cards[i - 1]->geometry().right() - 1 >= 11);
        }
        // The card at index columns opens the second row: index 3 with three columns, index 1 in
        // the list.
        QVERIFY(cards[columns]->geometry().top() > first.bottom());
        const int area = cards[0]->parentWidget()->width();
        // Three columns lose two gaps before the division, one column loses none. The division
        // drops the remainder, so widths may differ by a pixel.
        const int expected = (area - (columns - 1) * MutaxassislikTanlashScreen::kCardGap) / columns;
        QVERIFY2(std::abs(first.width() - expected) <= 1, qPrintable(QString::number(first.width())));
        if (columns == 1)
            QCOMPARE(first.width(), area);
    }

    void failureShowsTheErrorAndKeepsTheSelection()
    {
        SpecialisationScreenPushed pushed(true);
        pushed.backend().on("POST", "/auth/specialization/change", [](const FakeBackend::Request &) {
            auto response = FakeBackend::json(500, {{"message", "Ichki xato"}});
            // The delay keeps the request open long enough to see the busy state and tap another
            // card.
            response.delayMs = 300;
            return response;
        });
        pushed.tap("kimyo");
        QTest::mouseClick(pushed.screen->confirmButton(), Qt::LeftButton);
        QVERIFY(pushed.screen->isBusy());
        QVERIFY(pushed.screen->confirmButton()->isBusy());
        // Cards answer while the request runs.
        pushed.tap("fizika");
        QTRY_VERIFY(!pushed.screen->isBusy());
        QCOMPARE(pushed.screen->errorText().value_or(QString()), QStringLiteral("Server xatosi: Ichki xato"));
        QVERIFY(pushed.screen->errorLine()->isVisible());
        // The card tapped during the request stays chosen, not kimyo, which was sent.
        QCOMPARE(pushed.screen->selectedKey(), std::optional<QString>(QStringLiteral("fizika")));
        QVERIFY(!pushed.screen->confirmButton()->isBusy());
        QVERIFY(pushed.screen->confirmButton()->isEnabled());
        QVERIFY(!pushed.closed);
    }

    void changeClosesWithTrue()
    {
        SpecialisationScreenPushed pushed(true);
        Json teacher = shell::sampleTeacher();
        // The sample teacher has math, so finding tarix in the auth state at the end proves that
        // the reply was taken over.
        teacher["specializationKey"] = "tarix";
        pushed.backend().onJson("POST", "/auth/specialization/change", 200, teacher);
        pushed.tap("tarix");
        QTest::mouseClick(pushed.screen->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(pushed.closed);
        QCOMPARE(pushed.result, QVariant(true));
        QByteArray body;
        for (const auto &request : pushed.backend().requests()) {
            if (request.route == QLatin1String("/auth/specialization/change"))
                body = request.body;
        }
        QCOMPARE(shell::dump(Json::parse(body.toStdString())), shell::dump(Json{{"key", "tarix"}}));
        QCOMPARE(pushed.app.root->authState().teacher()->specializationKey, QStringLiteral("tarix"));
    }

    void backLeavesOnlyInChangeMode_data()
    {
        QTest::addColumn<bool>("isChange");
        QTest::newRow("change") << true;
        QTest::newRow("first choice") << false;
    }
    void backLeavesOnlyInChangeMode()
    {
        QFETCH(bool, isChange);
        SpecialisationScreenPushed pushed(isChange);
        QTest::keyClick(pushed.screen, Qt::Key_Escape);
        // For the first choice closed is expected to stay false, which the next check would accept
        // at once; draining first gives the key press its chance to act.
        drainEvents();
        QTRY_COMPARE_WITH_TIMEOUT(pushed.closed, isChange, 10000);
        QVERIFY(!pushed.result.isValid());
    }

    // The first choice reports success and the root leaves the main screen alone.
    void firstChoiceLeavesTheMainScreenAlone()
    {
        SpecialisationScreenPushed pushed(false);
        pushed.backend().onJson("PATCH", "/auth/specialization", 200, shell::sampleTeacher());
        pushed.tap("biologiya");
        QTest::mouseClick(pushed.screen->confirmButton(), Qt::LeftButton);
        // Depth 1 means the choice was popped and the main screen is alone again. Unlike change
        // mode, it closes without a value.
        QTRY_COMPARE(pushed.app.root->navigator()->depth(), 1);
        QVERIFY(pushed.app.waitForMain());
        QVERIFY(pushed.closed);
        QVERIFY(!pushed.result.isValid());
    }
};

TOVREL_REGISTER_TEST(SpecialisationScreenTest);
#include "specialisation_screen_test.moc"
