// The assistant tab against the fake backend: sending, the conversation id, replies with their
// actions, the failure texts, the time-out, and a reply that comes after the screen went.
#include "support/held_reply.h"
#include "support/settled.h"
#include "support/test_main.h"

#include "stories_support.h"

#include "screens/assistant/assistant_screen.h"
#include "services/request_timeouts.h"

#include <QPlainTextEdit>
#include <QTextDocument>

#include <atomic>

using stories_test::Json;

namespace {

// The screen's own wording, compared letter by letter, so a change of the text there has to be
// made here too.
const QString kRefused =
    QStringLiteral("Assistent hozircha sozlanmagan. Birozdan so'ng qayta urinib ko'ring.");
const QString kFailure =
    QStringLiteral("Xatolik yuz berdi. Internet aloqasini tekshirib, qayta urinib ko'ring.");

// Starts the whole app with a token and opens the assistant tab. The app owns the screen, so the
// screen pointer is valid only while the app's window exists.
struct AssistantApp {
    explicit AssistantApp(const std::function<void(FakeBackend &)> &routes)
        : app(QStringLiteral("token-1"), QSize(1280, 800), std::nullopt, std::nullopt, routes)
    {
        MainScreen *main = app.waitForMain();
        main->selectTab(MainScreen::Assistant);
        screen = qobject_cast<AssistantScreen *>(main->tab(MainScreen::Assistant));
    }
    // The bodies of the chat requests, in the order they were recorded. Other requests of the app
    // are left out, so the size is the number of messages sent.
    QList<Json> chats() const
    {
        QList<Json> bodies;
        for (const FakeBackend::Request &request : app.fixture.backend.requests())
            if (request.route == QLatin1String("/teacher/assistant/chat"))
                bodies << request.json();
        return bodies;
    }
    // The count covers both sides, so one exchange adds 2: the teacher's message and the reply or
    // failure text. Waiting for isSending() to end as well makes it possible to send again right
    // after.
    bool replied(int count) const
    {
        return waitFor([&] { return screen->messages().size() == count && !screen->isSending(); });
    }
    shell::ShellApp app;
    AssistantScreen *screen = nullptr;
};

// Replies in turn from a list; each a status and a body.
FakeBackend::Handler scripted(std::shared_ptr<std::vector<std::pair<int, Json>>> replies)
{
    // Shared, because the handler may be copied and the copies must go on with one count.
    auto turn = std::make_shared<std::atomic<int>>(0);
    return [replies, turn](const FakeBackend::Request &) {
        const std::size_t n = std::size_t((*turn)++);
        // After the end of the list the last reply repeats: with 5 replies, the sixth call has n =
        // 5 and takes index 4. The list must not be empty, as at() would then throw.
        const auto &[status, body] = replies->at(std::min(n, replies->size() - 1));
        return FakeBackend::json(status, body);
    };
}

} // namespace

class AssistantTest : public QObject {
    Q_OBJECT
private slots:
    // QTest calls this after each test function, also after one that failed, so the short time-out
    // of heldReplyTimesOut() can't leak into the tests after it.
    void cleanup() { request_timeouts::assistantChatMs = 120'000; }

    // Blank text sends nothing and stays; while a reply is pending, Enter does nothing and the
    // typed text stays; the welcome shows only before the first message.
    void oneMessageInFlight()
    {
        // The reply is held until the gate opens, which keeps the screen in its sending state for
        // as long as the checks below need.
        auto gate = std::make_shared<ReplyGate>();
        AssistantApp fixture([gate](FakeBackend &backend) {
            backend.on(QStringLiteral("POST"), QStringLiteral("/teacher/assistant/chat"),
                       heldReply(gate, 200, Json{{"reply", "Ha"}}));
        });
        AssistantScreen *screen = fixture.screen;
        QVERIFY(screen->findChild<QWidget *>(QStringLiteral("assistantWelcome"))->isVisible());
        QTest::keyClicks(screen->input(), QStringLiteral("   "));
        QTest::keyClick(screen->input(), Qt::Key_Return);
        QVERIFY(screen->messages().isEmpty());
        QCOMPARE(screen->input()->toPlainText(), QStringLiteral("   "));

        // The spaces around the word are cut before sending: the bubble and the request body both
        // hold "Salom".
        screen->input()->setPlainText(QStringLiteral("  Salom  "));
        QTest::keyClick(screen->input(), Qt::Key_Return);
        QCOMPARE(screen->messageTexts(), QStringList{"Salom"});
        QVERIFY(screen->isSending());
        QVERIFY(screen->input()->toPlainText().isEmpty());
        QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("assistantWelcome"))->isVisible());
        QVERIFY(screen->findChild<QWidget *>(QStringLiteral("thinking")));
        QTest::keyClicks(screen->input(), QStringLiteral("Yana"));
        QTest::keyClick(screen->input(), Qt::Key_Return);
        // The button has to be blocked like the Enter key, since either could start a second
        // request.
        QTest::mouseClick(screen->sendButton(), Qt::LeftButton);
        QCOMPARE(screen->messageTexts(), QStringList{"Salom"});
        QCOMPARE(screen->input()->toPlainText(), QStringLiteral("Yana"));
        gate->open();
        QVERIFY(fixture.replied(2));
        QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("thinking")));
        // Three presses of Enter and one click lead to a single request: the blank one and the two
        // tries during the wait sent nothing.
        QCOMPARE(fixture.chats().size(), 1);
        // The whole body is compared, so an extra key, such as an empty sessionId, would fail here
        // too.
        QVERIFY(fixture.chats()[0] == (Json{{"message", "Salom"}}));
    }

    // A suggestion sends its own text and clears what was typed.
    void suggestionsReplaceTheText()
    {
        AssistantApp fixture([](FakeBackend &backend) {
            backend.onJson(QStringLiteral("POST"), QStringLiteral("/teacher/assistant/chat"), 200,
                           Json{{"reply", "ok"}});
        });
        QCOMPARE(fixture.screen->suggestions().size(), 3);
        // This typed text must be neither sent nor kept; the request below holds only the
        // suggestion's text.
        fixture.screen->input()->setPlainText(QStringLiteral("yozilgan"));
        QTest::mouseClick(fixture.screen->suggestions()[1], Qt::LeftButton);
        QCOMPARE(fixture.screen->messageTexts().value(0), QStringLiteral("Yangi Story yaratib, nashr qil"));
        QVERIFY(fixture.screen->input()->toPlainText().isEmpty());
        QVERIFY(fixture.replied(2));
        QVERIFY(fixture.chats()[0]["message"] == "Yangi Story yaratib, nashr qil");
    }

    // The conversation id goes out only once a reply gave one; a failure keeps it, and a reply
    // whose actions are unreadable still sets it before the failure text.
    void conversationId()
    {
        // One reply for each of the five messages. The second has a numeric id and a string where
        // the list of actions belongs, so it sets the id but shows the failure text; the last has
        // no id.
        auto replies = std::make_shared<std::vector<std::pair<int, Json>>>(std::vector<std::pair<int, Json>>{
            {200, Json{{"actions", Json::array({"Kurs yaratildi"})}}},
            {200, Json{{"sessionId", 42}, {"reply", "**bir**"}, {"actions", "emas ro'yxat"}}},
            {500, Json{{"message", "x"}}},
            {200, Json{{"sessionId", "s-2"}, {"reply", "uch"}}},
            {200, Json{{"reply", "to'rt"}}},
        });
        AssistantApp fixture([replies](FakeBackend &backend) {
            backend.on(QStringLiteral("POST"), QStringLiteral("/teacher/assistant/chat"), scripted(replies));
        });
        AssistantScreen *screen = fixture.screen;
        for (int i = 0; i < 5; ++i) {
            screen->send(QStringLiteral("m%1").arg(i));
            // Each exchange must end before the next send. Message i stands at index 2i and its
            // reply at 2i + 1, so after i = 2 there are 6 messages and the reply to the third is
            // messages[5].
            QVERIFY(fixture.replied(2 * (i + 1)));
        }
        const QList<Json> sent = fixture.chats();
        QVERIFY(!sent[0].contains("sessionId"));
        QVERIFY(!sent[1].contains("sessionId"));
        // The id 42 came as a number and goes back as the string "42". It is sent again after the
        // 500, until "s-2" replaces it.
        QVERIFY(sent[2]["sessionId"] == "42");
        QVERIFY(sent[3]["sessionId"] == "42");
        QVERIFY(sent[4]["sessionId"] == "s-2");
        // A missing reply is an empty bubble with its actions; failures carry none.
        const QList<AssistantScreen::Message> &messages = screen->messages();
        QCOMPARE(messages[1].text, QString());
        QCOMPARE(messages[1].actions, QStringList{"Kurs yaratildi"});
        // The second reply had the readable text "**bir**", yet the failure text takes its place:
        // unreadable actions spoil the whole reply.
        QCOMPARE(messages[3].text, kFailure);
        QVERIFY(messages[3].actions.isEmpty());
        QCOMPARE(messages[5].text, kFailure);
        // Looks at the labels on the whole screen, so an action drawn for one of the failed
        // replies would show up as a second entry.
        QCOMPARE(stories_test::labelTexts(screen, QStringLiteral("assistantActionText")),
                 QStringList{"Kurs yaratildi"});
    }

    void failureTexts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        // Only 503 has its own text; the other rows expect the general one.
        QTest::newRow("not set up") << 503 << kRefused;
        QTest::newRow("server error") << 500 << kFailure;
        QTest::newRow("not found") << 404 << kFailure;
        QTest::newRow("unreadable") << 200 << kFailure;
    }
    void failureTexts()
    {
        QFETCH(int, status);
        QFETCH(QString, text);
        AssistantApp fixture([status](FakeBackend &backend) {
            // Status 200 stands for the unreadable case: the body is JSON that breaks off inside
            // an array, so the request succeeds but parsing fails.
            if (status == 200)
                backend.onText(QStringLiteral("POST"), QStringLiteral("/teacher/assistant/chat"), 200,
                               "[1, 2", "application/json");
            else
                backend.onJson(QStringLiteral("POST"), QStringLiteral("/teacher/assistant/chat"), status,
                               Json{{"message", "no"}});
        });
        fixture.screen->send(QStringLiteral("Salom"));
        QVERIFY(fixture.replied(2));
        QCOMPARE(fixture.screen->messages()[1].text, text);
        // A failure is shown as a message from the assistant's side, not as one of the teacher's.
        QVERIFY(!fixture.screen->messages()[1].fromTeacher);
    }

    // A reply that never comes ends at the time-out with the general text, and the chat can
    // send again.
    void heldReplyTimesOut()
    {
        // Set before the message goes out, so the test waits 300 ms instead of two minutes;
        // cleanup() puts the value back.
        request_timeouts::assistantChatMs = 300;
        auto gate = std::make_shared<ReplyGate>();
        // The handler holds this by reference. It is declared before the fixture, so it is
        // destroyed after the backend that uses it.
        std::atomic<int> calls{0};
        AssistantApp fixture([gate, &calls](FakeBackend &backend) {
            backend.on(QStringLiteral("POST"), QStringLiteral("/teacher/assistant/chat"),
                       [gate, &calls](const FakeBackend::Request &) {
                           // Only the first call waits: calls++ gives 0 for it and 1 for the
                           // second, which is answered at once.
                           if (calls++ == 0)
                               gate->wait();
                           return FakeBackend::json(200, Json{{"reply", "keyin"}});
                       });
        });
        fixture.screen->send(QStringLiteral("Kutyapman"));
        // The gate is still shut here, so this second message can only come from the time-out.
        QVERIFY(fixture.replied(2));
        QCOMPARE(fixture.screen->messages()[1].text, kFailure);
        // Lets the handler of the first call finish; it would otherwise stay blocked in wait().
        gate->open();
        fixture.screen->send(QStringLiteral("Yana"));
        QVERIFY(fixture.replied(4));
        QCOMPARE(fixture.screen->messages()[3].text, QStringLiteral("keyin"));
    }

    // Every bubble shows its whole text: its height holds the text at its width, and an
    // outsized reply is cut.
    void wholeTextShows()
    {
        QString reply;
        for (int i = 0; i < 30; ++i)
            reply += QStringLiteral("%1. **Qator** uzun matn bilan, bir necha so'z va yana so'zlar.\n\n")
                         .arg(i + 1);
        // The first reply is long through its many paragraphs. The second is a single word of
        // 30,000 letters, which gives no space to break a line at and is over the length limit.
        auto replies = std::make_shared<std::vector<std::pair<int, Json>>>(std::vector<std::pair<int, Json>>{
            {200, Json{{"reply", reply.toStdString()}}},
            {200, Json{{"reply", std::string(30'000, 'z')}}},
        });
        AssistantApp fixture([replies](FakeBackend &backend) {
            backend.on(QStringLiteral("POST"), QStringLiteral("/teacher/assistant/chat"), scripted(replies));
        });
        fixture.screen->send(QStringLiteral("Birinchi qator\nikkinchi qator\nuchinchi qator"));
        QVERIFY(fixture.replied(2));
        fixture.screen->send(QStringLiteral("Katta"));
        QVERIFY(fixture.replied(4));
        // The text is cut to the limit and one ellipsis character is added, hence the + 1.
        QCOMPARE(fixture.screen->messages()[3].text.size(), AssistantScreen::kMaxReplyChars + 1);
        QVERIFY(fixture.screen->messages()[3].text.endsWith(QChar(0x2026)));
        drainEvents();
        const QList<QWidget *> bubbles = fixture.screen->findChildren<QWidget *>();
        int checked = 0;
        for (QWidget *bubble : bubbles) {
            // The two kinds of bubble have different object names, so the loop goes through all
            // widgets and picks them out by name.
            if (bubble->objectName() != QLatin1String("assistantBubble") &&
                bubble->objectName() != QLatin1String("teacherBubble"))
                continue;
            // The height needed depends on the width, and the layout may take a few more turns of
            // the event loop to settle, so this waits instead of checking once.
            QVERIFY(
                waitFor([bubble] { return bubble->height() >= bubble->heightForWidth(bubble->width()); }));
            QVERIFY(bubble->width() <= int(AssistantScreen::kMaxWidth * AssistantScreen::kBubbleShare));
            ++checked;
        }
        // Two messages and two replies. Without this count the loop would also pass if it found no
        // bubble at all.
        QCOMPARE(checked, 4);
        QVERIFY(fixture.screen->findChildren<QWidget *>(QStringLiteral("teacherBubble"))[0]
                    ->accessibleName()
                    .contains(QStringLiteral("uchinchi qator")));
    }

    // A reply that arrives after the main screen went is dropped without harm.
    void replyAfterTheScreenWent()
    {
        auto gate = std::make_shared<ReplyGate>();
        // Held by pointer, so that the handler and the gate are set up first and the parts of the
        // app can be taken down one by one.
        auto fixture = std::make_unique<AssistantApp>([gate](FakeBackend &backend) {
            backend.on(QStringLiteral("POST"), QStringLiteral("/teacher/assistant/chat"),
                       heldReply(gate, 200, Json{{"reply", "kech"}, {"sessionId", "s"}}));
        });
        fixture->screen->send(QStringLiteral("Salom"));
        QVERIFY(fixture->app.fixture.backend.waitForRequests(1));
        // The wait before this one counts requests of any route, so it may be met by another one;
        // this one makes sure that the chat request itself has arrived.
        QVERIFY(waitFor([&] { return !fixture->chats().isEmpty(); }));
        // Destroys the window and the screens in it, so fixture->screen must not be used from here
        // on. The backend and the API client stay alive, and the held reply still reaches the
        // client.
        fixture->app.window.reset();
        gate->open();
        QVERIFY(networkIdle(*fixture->app.fixture.api));
    }
};

// The class has Q_OBJECT in a .cpp file, so the .moc file must be included below it, where the
// class is complete.
TOVREL_REGISTER_TEST(AssistantTest);

#include "assistant_test.moc"
