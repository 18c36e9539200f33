#include "peer_support.h"

#include "support/hold_meter.h"
#include "support/settled.h"
#include "support/test_main.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <limits>

using namespace live_screens;
using live_monitor::ParticipantCard;

namespace {

constexpr int kClass = 300;

// A working pupil of a big class with consistent figures.
Json classmate(int i, int answered, int correct, int seconds, const char *status = "active")
{
    const std::string id = "p" + std::to_string(i);
    Json record = pupil(id.c_str(), status, correct, seconds, answered);
    record["currentQuestion"] = answered;
    record["wrongAnswers"] = answered - correct;
    record["totalScore"] = 1.5 * correct;
    record["scorePercent"] = answered > 0 ? 100.0 * correct / answered : 0.0;
    return record;
}

// A whole class at work: pupil i has i right answers of 200, so p299 leads.
Json workingClass()
{
    Json everyone = Json::array();
    for (int i = 0; i < kClass; ++i)
        everyone.push_back(classmate(i, 200, i, 600));
    return everyone;
}

// The board as the backend ranks it: most points first, then the faster one.
Json ranked(const Json &participants)
{
    std::vector<Json> board;
    for (const Json &p : participants)
        if (p.value("totalAnswered", 0) > 0)
            board.push_back(p);
    std::stable_sort(board.begin(), board.end(), [](const Json &a, const Json &b) {
        if (a["totalScore"] != b["totalScore"])
            return a["totalScore"].get<double>() > b["totalScore"].get<double>();
        return a["totalTimeSeconds"].get<int>() < b["totalTimeSeconds"].get<int>();
    });
    return Json(board);
}

template <typename T> QHash<QString, QPointer<T>> byName(QWidget *root, const QString &prefix)
{
    QHash<QString, QPointer<T>> found;
    for (T *widget : root->findChildren<T *>())
        if (widget->objectName().startsWith(prefix))
            found.insert(widget->objectName().mid(prefix.size()), widget);
    return found;
}

// Keeps a window from drawing while it lives and draws it once after, so a hold meter counts
// the work in between and not the frame of whatever that work revealed.
class UndrawnWindow : public QObject {
public:
    explicit UndrawnWindow(QWidget *window) : m_window(window)
    {
        m_window->installEventFilter(this);
        m_window->windowHandle()->installEventFilter(this);
    }
    ~UndrawnWindow() override
    {
        m_window->windowHandle()->removeEventFilter(this);
        m_window->removeEventFilter(this);
        m_window->update();
    }
    bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::UpdateRequest; }

private:
    QWidget *m_window;
};

// The cards whose slots meet the viewport and the cards not parked, as pupil ids in slot order.
struct CardsInView {
    QStringList inView;
    QStringList awake;
    QStringList hidden;
};
CardsInView cardsInView(MonitorApp &m)
{
    auto *host = m.screen->findChild<QWidget *>(QStringLiteral("monitoringCards"));
    auto *scroll = qobject_cast<QScrollArea *>(host->parentWidget()->parentWidget());
    const QRect view(host->mapFrom(scroll->viewport(), QPoint(0, 0)), scroll->viewport()->size());
    CardsInView cards;
    for (ParticipantCard *card : m.screen->cards()) {
        if (view.intersects(card->geometry()))
            cards.inView << card->record().studentId;
        if (card->isHidden())
            cards.hidden << card->record().studentId;
        if (!card->isParked())
            cards.awake << card->record().studentId;
    }
    return cards;
}

// What is wrong with the cards: one hidden (focus and screen readers go through them all), one the
// view meets that is parked, or a tenth of the class or more awake at once. Empty when none.
QString wrongCards(MonitorApp &m)
{
    const CardsInView cards = cardsInView(m);
    if (!cards.hidden.isEmpty())
        return cards.hidden.first() + QStringLiteral(" is hidden");
    if (cards.inView.isEmpty())
        return QStringLiteral("no card in the view");
    for (const QString &id : cards.inView)
        if (!cards.awake.contains(id))
            return QStringLiteral("%1 is in the view but parked").arg(id);
    if (cards.awake.size() >= kClass / 10)
        return QStringLiteral("%1 cards awake for %2 in the view")
            .arg(cards.awake.size())
            .arg(cards.inView.size());
    return QString();
}

QScrollBar *cardsScrollBar(MonitorApp &m)
{
    auto *host = m.screen->findChild<QWidget *>(QStringLiteral("monitoringCards"));
    return qobject_cast<QScrollArea *>(host->parentWidget()->parentWidget())->verticalScrollBar();
}

} // namespace

// A class of 300 pupils answering: the monitor keeps every pupil's card and rows and changes
// only what a new record changes, so a round of answers costs little on the window's thread.
class LiveMonitorClassTest : public QObject {
    Q_OBJECT

private slots:
    void cardsAndReadyRowsStayWithTheirPupils()
    {
        MonitorApp m([](FakeBackend &b) {
            sessionRoutes(b, "active");
            b.onJson("GET", "/live-session/ls1/student/p10/detail", 200,
                     {{"participant", {{"studentId", "p10"}, {"studentName", "Pupil p10"}}}});
        });
        m.open(liveTest(QStringLiteral("open")));
        Json everyone = workingClass();
        for (const char *id : {"r0", "r1", "r2", "r3", "r4"})
            everyone.push_back(pupil(id, "ready"));
        m.event("snapshot", {{"participants", everyone}});
        QCOMPARE(m.cardIds().size(), kClass);
        QCOMPARE(m.cardIds().first(), QStringLiteral("p299"));
        const auto cards = byName<ParticipantCard>(m.screen, QStringLiteral("card_"));
        const auto readyRows = byName<QWidget>(m.screen, QStringLiteral("readyRow_"));
        QCOMPARE(cards.size(), kClass);
        QCOMPARE(readyRows.size(), 5);
        const QStringList untouched = m.card(QStringLiteral("p42"))->cellValues();

        // One pupil climbs to the top, one drops her line, one hands in, a ready one starts and a
        // newcomer joins: all in one rebuild.
        m.model().handleEvent(QStringLiteral("answer_submitted"), classmate(10, 400, 400, 900));
        m.model().handleEvent(QStringLiteral("student_status_changed"),
                              classmate(200, 200, 200, 600, "disconnected"));
        m.model().handleEvent(QStringLiteral("student_finished"), classmate(5, 400, 5, 600, "submitted"));
        m.model().handleEvent(QStringLiteral("student_status_changed"), pupil("r3", "active"));
        m.model().handleEvent(QStringLiteral("answer_submitted"), classmate(kClass, 1, 250, 5));
        MonitorApp::settle();

        QCOMPARE(m.cardIds().size(), kClass + 1);
        QCOMPARE(m.cardIds().first(), QStringLiteral("p10"));
        QCOMPARE(m.cardIds().indexOf(QStringLiteral("p300")), 300 - 250);
        QCOMPARE(m.cardIds().mid(kClass - 1), QStringList({"r3", "p0"}));
        for (auto it = cards.cbegin(); it != cards.cend(); ++it) {
            if (it.key() == QLatin1String("p5"))
                continue;
            QVERIFY2(it.value() && m.card(it.key()) == it.value().data(), qPrintable(it.key()));
        }
        QCOMPARE(m.card(QStringLiteral("p10"))->cellValues(),
                 QStringList({"401", "400", "0", "600.0", "15:00"}));
        QCOMPARE(m.card(QStringLiteral("p200"))->statusText(), QStringLiteral("🔴 Internet uzildi"));
        QCOMPARE(m.card(QStringLiteral("p42"))->cellValues(), untouched);
        QCOMPARE(m.card(QStringLiteral("p300"))->objectName(), QStringLiteral("card_p300"));
        QCOMPARE(m.card(QStringLiteral("p300"))->accessibleName(), QStringLiteral("Pupil p300"));
        QVERIFY(!m.card(QStringLiteral("p5")));
        QVERIFY(shell::waitUntil([&] { return cards.value(QStringLiteral("p5")).isNull(); }));

        QCOMPARE(m.screen->readyRows(), QStringList({"Pupil r0", "Pupil r1", "Pupil r2", "Pupil r4"}));
        for (const char *id : {"r0", "r1", "r2", "r4"})
            QCOMPARE(m.screen->findChild<QWidget *>(QStringLiteral("readyRow_") + QLatin1String(id)),
                     readyRows.value(QLatin1String(id)).data());
        QVERIFY(shell::waitUntil([&] { return readyRows.value(QStringLiteral("r3")).isNull(); }));

        // Every card reaches its slot, and a moved card still opens its own pupil.
        QVERIFY(shell::waitUntil([&] {
            const auto shown = m.screen->cards();
            for (int i = 0; i < shown.size(); ++i)
                if (shown[i]->y() != 12 + i * ParticipantCard::kSlot)
                    return false;
            return true;
        }));
        m.card(QStringLiteral("p10"))->click();
        QVERIFY(shell::waitUntil([&] { return m.screen->detailSheet() != nullptr; }));
        QCOMPARE(m.count("GET", "/live-session/ls1/student/p10/detail"), 1);
        QCOMPARE(m.screen->detailSheet()->findChild<QLabel *>(QStringLiteral("detailName"))->text(),
                 QStringLiteral("Pupil p10"));
    }

    // Of a class of 300 only the cards in and about the view lay out and paint; the others are
    // parked and take their new figures without either. Every card the view meets is awake
    // wherever the teacher scrolls or a pupil climbs, with its figures as they are now.
    void onlyTheCardsAboutTheViewAreAwake()
    {
        MonitorApp m([](FakeBackend &b) { sessionRoutes(b, "active"); });
        m.open(liveTest(QStringLiteral("open")));
        Json everyone = workingClass();
        m.event("snapshot", {{"participants", everyone}});
        QCOMPARE(m.cardIds().size(), kClass);
        QVERIFY(shell::waitUntil([&] { return cardsInView(m).inView.contains(QStringLiteral("p299")); }));
        QVERIFY2(wrongCards(m).isEmpty(), qPrintable(wrongCards(m)));

        // Half a minute passes while the last pupils' cards are parked; scrolled to, they show it.
        m.clock.time = m.clock.time.plus(std::chrono::seconds(30));
        m.clock.fire(LiveMonitoringScreen::kTickMs);
        QScrollBar *bar = cardsScrollBar(m);
        bar->setValue(bar->maximum());
        drainEvents();
        QVERIFY2(wrongCards(m).isEmpty(), qPrintable(wrongCards(m)));
        QVERIFY(cardsInView(m).awake.contains(QStringLiteral("p0")));
        QVERIFY(m.card(QStringLiteral("p299"))->isParked());
        QCOMPARE(m.card(QStringLiteral("p0"))->timeText(), QStringLiteral("10:30"));
        bar->setValue(bar->maximum() / 2);
        drainEvents();
        QVERIFY2(wrongCards(m).isEmpty(), qPrintable(wrongCards(m)));

        // Back at the top, the last pupil climbs over the whole class into the view, and a pupil
        // seen there falls far below it.
        bar->setValue(0);
        drainEvents();
        m.model().handleEvent(QStringLiteral("answer_submitted"), classmate(0, 201, 400, 601));
        m.model().handleEvent(QStringLiteral("answer_submitted"), classmate(298, 201, 1, 601));
        MonitorApp::settle();
        QCOMPARE(m.cardIds().first(), QStringLiteral("p0"));
        QVERIFY(shell::waitUntil([&] { return m.card(QStringLiteral("p0"))->y() == 12; }));
        QVERIFY2(wrongCards(m).isEmpty(), qPrintable(wrongCards(m)));
        QCOMPARE(m.card(QStringLiteral("p0"))->cellValues().at(1), QStringLiteral("400"));
        QVERIFY(shell::waitUntil([&] { return m.card(QStringLiteral("p298"))->isParked(); }));
        QVERIFY2(wrongCards(m).isEmpty(), qPrintable(wrongCards(m)));
    }

    // Opening onto a class of 300 already at work, the monitor's reply or the channel's snapshot
    // brings every pupil at once. Building all their cards, ready rows and leaderboard rows in one
    // turn held the window for over 150 ms; a turn now builds a slice of them, and once all are
    // built every pupil has a card in place, shown and in the focus chain, and a row on the board.
    void aClassArrivingAtOnceIsBuiltOverSeveralTurns_data()
    {
        QTest::addColumn<bool>("bySnapshot");
        QTest::newRow("in the monitor's reply") << false;
        QTest::newRow("in the channel's snapshot") << true;
    }
    void aClassArrivingAtOnceIsBuiltOverSeveralTurns()
    {
        QFETCH(bool, bySnapshot);
        constexpr int kReady = 40;
        Json everyone = workingClass();
        for (int i = 0; i < kReady; ++i)
            everyone.push_back(pupil(("r" + std::to_string(i)).c_str(), "ready"));
        const Json reply = bySnapshot ? Json::object() : Json{{"participants", everyone}};
        MonitorApp m([&](FakeBackend &b) { sessionRoutes(b, "active", reply); });
        if (bySnapshot)
            m.open(liveTest(QStringLiteral("open")));

        // Every tick of a 0 ms timer is a turn of the loop: the rows built since the last one
        // were built in one turn, or in the posted rebuild and one slice.
        qsizetype before = 0;
        qsizetype most = 0;
        const auto rowsNow = [&] {
            return m.screen ? m.screen->cards().size() + m.screen->readyRows().size() +
                                  m.screen->leaderboardRows().size()
                            : 0;
        };
        QTimer turns;
        QObject::connect(&turns, &QTimer::timeout, [&] {
            const qsizetype now = rowsNow();
            most = std::max(most, now - before);
            before = now;
        });
        turns.start(0);
        if (bySnapshot) {
            m.model().handleEvent(QStringLiteral("snapshot"),
                                  {{"participants", everyone}, {"leaderboard", ranked(everyone)}});
        } else {
            m.screen = new LiveMonitoringScreen(liveTest(QStringLiteral("open")), *m.app.fixture.api, nullptr,
                                                nowhere());
            Navigator::app()->push(m.screen);
        }
        QVERIFY(
            shell::waitUntil([&] { return m.screen && !m.screen->isLoading() && !m.screen->isBuilding(); }));
        turns.stop();
        QCOMPARE(rowsNow(), 2 * kClass + kReady);
        qInfo("at most %lld rows were built in one turn", qint64(most));
        // Showing a card asks the display server where the pointer is: 60 rows in a turn held the
        // optimised program's window for 50 to 90 ms.
        QVERIFY2(most <= 30, qPrintable(QStringLiteral("%1 rows were built in one turn").arg(most)));

        QStringList ranking;
        for (int i = kClass - 1; i >= 0; --i)
            ranking << QStringLiteral("p%1").arg(i);
        QCOMPARE(m.cardIds(), ranking);
        const QList<ParticipantCard *> cards = m.screen->cards();
        for (int i = 0; i < cards.size(); ++i) {
            ParticipantCard *card = cards[i];
            QVERIFY2(card->isVisible() && card->y() == 12 + i * ParticipantCard::kSlot,
                     qPrintable(ranking[i]));
            QCOMPARE(card->accessibleName(), QStringLiteral("Pupil ") + ranking[i]);
        }
        QVERIFY2(wrongCards(m).isEmpty(), qPrintable(wrongCards(m)));
        // Tab goes through every card.
        QSet<QWidget *> reached;
        QWidget *step = cards.first();
        do {
            if (qobject_cast<ParticipantCard *>(step))
                reached.insert(step);
            step = step->nextInFocusChain();
        } while (step != cards.first());
        QCOMPARE(reached.size(), kClass);

        const QStringList ready = m.screen->readyRows();
        QCOMPARE(ready.first(), QStringLiteral("Pupil r0"));
        QCOMPARE(ready.last(), QStringLiteral("Pupil r%1").arg(kReady - 1));
        const QStringList board = m.screen->leaderboardRows();
        QVERIFY2(board[0].startsWith(QStringLiteral("🥇 | Pupil p299 | ")), qPrintable(board[0]));
        QVERIFY2(board[3].startsWith(QStringLiteral("4. | Pupil p296 | ")), qPrintable(board[3]));
        QVERIFY2(board.last().startsWith(QStringLiteral("300. | Pupil p0 | ")), qPrintable(board.last()));
    }

    void leaderboardRowsStayWithTheirPupils()
    {
        MonitorApp m([](FakeBackend &b) { sessionRoutes(b, "active"); });
        m.open(liveTest(QStringLiteral("open")));
        Json board = Json::array();
        for (int i = 0; i < kClass; ++i)
            board.push_back(classmate(i, 300, 300 - i, 600));
        m.event("leaderboard_updated", board);
        QCOMPARE(m.screen->leaderboardRows().size(), kClass);
        const auto rows = byName<QWidget>(m.screen, QStringLiteral("boardRow_"));
        QCOMPARE(rows.size(), kClass);

        // The sixth takes the gold and the first falls to sixth; one pupil gains points in place,
        // the last leaves the board and a newcomer closes it.
        Json next = board;
        std::swap(next[0], next[5]);
        next[100] = classmate(100, 301, 201, 610);
        next.erase(next.size() - 1);
        next.push_back(classmate(kClass, 1, 0, 5));
        m.event("leaderboard_updated", next);
        const QStringList shown = m.screen->leaderboardRows();
        QCOMPARE(shown.size(), kClass);
        QVERIFY2(shown[0].startsWith(QStringLiteral("🥇 | Pupil p5 | ⏳ Davomda | 442.5 ball")),
                 qPrintable(shown[0]));
        QVERIFY2(shown[5].startsWith(QStringLiteral("6. | Pupil p0 | ")), qPrintable(shown[5]));
        QCOMPARE(
            shown[100],
            QStringLiteral("101. | Pupil p100 | ⏳ Davomda | 301.5 ball | 201 to'g'ri  •  67% | 10:10 vaqt"));
        QVERIFY2(shown.last().startsWith(QStringLiteral("300. | Pupil p300 | ")), qPrintable(shown.last()));
        for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
            if (it.key() == QLatin1String("p299"))
                continue;
            QCOMPARE(m.screen->findChild<QWidget *>(QStringLiteral("boardRow_") + it.key()),
                     it.value().data());
        }
        QVERIFY(shell::waitUntil([&] { return rows.value(QStringLiteral("p299")).isNull(); }));

        // A board that names a pupil twice, or one without an id, still shows a row per entry.
        Json odd = Json::array({classmate(1, 2, 2, 5), classmate(1, 2, 2, 5), pupil("", "active", 1, 9, 1),
                                classmate(2, 2, 1, 9)});
        odd[2].erase("studentId");
        odd[2].erase("studentName");
        m.event("leaderboard_updated", odd);
        QCOMPARE(m.screen->leaderboardRows().size(), 4);
        QVERIFY(m.screen->leaderboardRows()[1].startsWith(QStringLiteral("🥈 | Pupil p1 | ")));
        QVERIFY(m.screen->leaderboardRows()[2].startsWith(QStringLiteral("🥉 | Noma'lum | ")));

        // Kept rows show what rows built afresh show.
        LiveMonitoringScreen *kept = m.screen;
        m.event("leaderboard_updated", next);
        m.open(liveTest(QStringLiteral("open")));
        m.event("leaderboard_updated", next);
        QCOMPARE(kept->leaderboardRows(), m.screen->leaderboardRows());
    }

    // The channel's JSON is read off the window's thread; what follows a big text still lands
    // after it, whatever its size.
    void framesAreHandledInTheOrderTheyCame()
    {
        NodePeer peer;
        QVERIFY(peer.started());
        peer.command({{"cmd", "session"}, {"contentId", "jt1"}, {"mode", "open"}, {"status", "active"}});
        PeerClient client(peer.baseUrl());
        MonitorApp m({});
        m.open(liveTest(QStringLiteral("open")), quickReconnect(), &client.api);
        QVERIFY(shell::waitUntil([&] { return m.screen->isConnectedDotGreen(); }));
        QVERIFY(peer.waitFor("join", {}));
        Json everyone = Json::array();
        for (int i = 0; i < kClass; ++i)
            everyone.push_back(classmate(i, 10, 5, 60));
        const Json events = Json::array(
            {{{"event", "snapshot"},
              {"payload", {{"participants", everyone}, {"leaderboard", ranked(everyone)}}}},
             {{"event", "answer_submitted"}, {"payload", classmate(7, 11, 6, 70)}},
             {{"event", "leaderboard_updated"}, {"payload", Json::array({classmate(7, 11, 6, 70)})}},
             {{"event", "session_ended"}, {"payload", nullptr}}});
        peer.command({{"cmd", "emits"}, {"room", "ls_1"}, {"events", events}});
        QVERIFY(shell::waitUntil([&] { return m.screen->showsEndedBanner(); }));
        m.built();
        drainEvents();
        QCOMPARE(m.cardIds().size(), kClass);
        QCOMPARE(m.card(QStringLiteral("p7"))->cellValues().at(1), QStringLiteral("6"));
        QCOMPARE(m.screen->leaderboardRows().size(), 1);
        QVERIFY(m.screen->leaderboardRows().first().contains(QLatin1String("Pupil p7")));
    }

    // Leaving a class of 300 working pupils, 300 ready ones and a leaderboard of 300 hands the
    // window back at once. Before, every pupil's widgets went one at a time within the pop, and
    // then the pop itself marked all 12,000 of them for painting and took each off that list
    // again as it hid them. The frame of the page below is left out: it is drawn whatever left.
    void leavingABigClassHoldsTheWindowBriefly()
    {
        MonitorApp m([](FakeBackend &b) { sessionRoutes(b, "active"); });
        m.open(liveTest(QStringLiteral("open")));
        Json everyone = workingClass();
        for (int i = 0; i < kClass; ++i)
            everyone.push_back(pupil(("r" + std::to_string(i)).c_str(), "ready"));
        m.event("snapshot", {{"participants", everyone}, {"leaderboard", ranked(everyone)}});
        m.model().handleEvent(QStringLiteral("leaderboard_updated"), ranked(everyone));
        QVERIFY(shell::waitUntil([&] { return m.screen->leaderboardRows().size() == kClass; }));
        QCOMPARE(m.cardIds().size(), kClass);
        QCOMPARE(m.screen->readyRows().size(), kClass);
        m.screen->selectTab(LiveMonitoringScreen::Reyting);
        drainEvents();

        const QPointer<LiveMonitoringScreen> screen = m.screen;
        const QPointer<ParticipantCard> card = m.card(QStringLiteral("p7"));
        QVERIFY(card);
        // Left from within the loop, as the back arrow's click is.
        const UndrawnWindow undrawn(m.app.window.get());
        QTimer::singleShot(0, Navigator::app(), [] { Navigator::app()->pop(); });
        const qint64 longest = longestHoldWhile([&] { return screen.isNull() && card.isNull(); });
        QVERIFY(!screen && !card);
        qInfo("leaving the class held the window for at most %lld ms", longest);
        QVERIFY2(longest < 50, qPrintable(QStringLiteral("the window was held for %1 ms").arg(longest)));
    }

    // Each round of a class of 300 on a 400-question test brings the window about 180 answers
    // and a leaderboard of 300. Rebuilding the rows and reading the channel's JSON on the
    // window's thread held it for up to 180 ms in this build.
    void aRoundOfAnswersHoldsTheWindowBriefly_data()
    {
        QTest::addColumn<int>("tab");
        QTest::newRow("watching the cards") << int(LiveMonitoringScreen::Monitoring);
        QTest::newRow("watching the leaderboard") << int(LiveMonitoringScreen::Reyting);
    }
    void aRoundOfAnswersHoldsTheWindowBriefly()
    {
        QFETCH(int, tab);
        NodePeer peer;
        QVERIFY(peer.started());
        Json participants = Json::array();
        for (int i = 0; i < kClass; ++i)
            participants.push_back(classmate(i, 200, 100 + i % 90, 1200 + i));
        peer.command({{"cmd", "session"},
                      {"contentId", "jt1"},
                      {"mode", "open"},
                      {"status", "active"},
                      {"participants", participants}});
        PeerClient client(peer.baseUrl());
        MonitorApp m({});
        m.open(liveTest(QStringLiteral("open")), quickReconnect(), &client.api);
        QCOMPARE(m.cardIds().size(), kClass);
        QVERIFY(shell::waitUntil([&] { return m.screen->isConnectedDotGreen(); }));
        QVERIFY(peer.waitFor("join", {}));
        m.screen->selectTab(LiveMonitoringScreen::Tab(tab));
        peer.command(roomEvent("leaderboard_updated", ranked(participants)));
        QVERIFY(shell::waitUntil([&] { return m.screen->leaderboardRows().size() == kClass; }));
        drainEvents();

        // Three rounds in which three pupils in five answer and one of them climbs to the top of
        // both lists. The best round counts: a loaded machine's other work can slow one round's
        // thread even in CPU time (a shared core), but not all three.
        qint64 best = std::numeric_limits<qint64>::max();
        for (int round = 0; round < 3; ++round) {
            Json events = Json::array();
            for (int i = 0; i < kClass; ++i) {
                if (i % 5 > 2)
                    continue;
                Json &p = participants[i];
                const int answered = p["totalAnswered"].get<int>() + 1;
                const int correct = p["correctAnswers"].get<int>() + (i == round ? 150 * (round + 1) : i % 2);
                p = classmate(i, answered, correct, p["totalTimeSeconds"].get<int>() + 7);
                events.push_back({{"event", "answer_submitted"}, {"payload", p}});
            }
            events.push_back({{"event", "leaderboard_updated"}, {"payload", ranked(participants)}});
            const QString climber = QStringLiteral("p%1").arg(round);
            LoopHoldMeter meter;
            meter.start();
            peer.command({{"cmd", "emits"}, {"room", "ls_1"}, {"events", events}});
            const bool shown = shell::waitUntil([&] {
                return m.cardIds().value(0) == climber &&
                       m.screen->leaderboardRows().value(0).contains(QLatin1String("Pupil ") + climber);
            });
            drainEvents();
            meter.stop();
            QVERIFY(shown);
            best = std::min(best, meter.worst());
        }
        QCOMPARE(m.card(QStringLiteral("p2"))->cellValues().at(0), QStringLiteral("204"));
        qInfo("a round of answers held the window for %lld ms", best);
        QVERIFY2(best < 50, qPrintable(QStringLiteral("the window was held for %1 ms").arg(best)));

        // The second that follows moves the time on every working pupil's card.
        m.clock.time = m.clock.time.plus(std::chrono::seconds(1));
        const qint64 before = threadCpuMs();
        m.clock.fire(LiveMonitoringScreen::kTickMs);
        drainEvents();
        const qint64 tick = threadCpuMs() - before;
        QCOMPARE(m.card(QStringLiteral("p2"))->timeText(), QStringLiteral("20:24"));
        QVERIFY2(tick < 50, qPrintable(QStringLiteral("a tick held the window for %1 ms").arg(tick)));
    }
};

TOVREL_REGISTER_TEST(LiveMonitorClassTest);
#include "monitor_class_test.moc"
