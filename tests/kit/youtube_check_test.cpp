/*
 * Runs validateYoutubeBeforeSave against a backend and checks both what the user sees while it
 * waits and what it returns: whole seconds after a success, an empty optional after a failure.
 * start() launches the coroutine and returns at once, so a test can look at the overlay or the
 * dialog before the Check is filled. The event loop then runs inside the QTRY macros until the
 * result arrives. Check, ApiService and window have to outlive the coroutine, and the tests see to
 * that by waiting for the result.
 */
#include "support/app_fixture.h"
#include "support/test_main.h"

#include "kit_support.h"

#include "screens/shared/youtube_check.h"
#include "support/settled.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"

#include <QAbstractButton>
#include <QLabel>

namespace {

using Json = nlohmann::ordered_json;

struct YoutubeCheckScreens {
    YoutubeCheckScreens()
    {
        window.resize(600, 500);
        auto *layout = new QVBoxLayout(&window);
        navigator = new Navigator(&window);
        layout->addWidget(navigator);
        // Two pages, so that the checked one can be popped while another stays below it.
        navigator->push(new QWidget);
        navigator->push(new QWidget);
        window.show();
    }
    // Looked up anew on every call, so a null result means the overlay has been deleted, not
    // merely hidden.
    QWidget *overlay() const { return window.findChild<QWidget *>(QStringLiteral("LoadingOverlay")); }
    ModalLayer *dialog() const
    {
        return window.findChild<ModalLayer *>(QStringLiteral("youtubeErrorDialog"));
    }
    QWidget window;
    Navigator *navigator = nullptr;
};

struct Check {
    // The outer optional tells whether the check has ended, the inner one is what it returned.
    // Unset means still running, set and holding 120 means a video of 120 seconds, set but empty
    // means the check failed.
    std::optional<std::optional<int>> result;
};

// The coroutine lambda captures nothing and takes all it needs as parameters: the lambda object is
// gone after this statement, while parameters live on in the coroutine's frame. `check` and `api`
// are references there, so they must stay alive until the result is set.
void start(Check &check, ApiService &api, QWidget *context, QString link)
{
    [](Check &check, ApiService &api, QWidget *context, QString link) -> Task<> {
        check.result = co_await validateYoutubeBeforeSave(api, context, link);
    }(check, api, context, link);
}

// The 150 ms delay leaves time to look at the overlay, or to close the screen, before the reply
// comes.
FakeBackend::Handler slowly(int status, Json body)
{
    return [status, body](const FakeBackend::Request &) {
        FakeBackend::Response response = FakeBackend::json(status, body);
        response.delayMs = 150;
        return response;
    };
}

} // namespace

class YoutubeCheckTest : public QObject {
    Q_OBJECT
private slots:
    void replyShapes_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("seconds");
        QTest::newRow("whole seconds") << R"({"durationSeconds":120})" << 120;
        QTest::newRow("fraction cut") << R"({"durationSeconds":95.7})" << 95;
        QTest::newRow("no duration, still a success") << R"({"ok":true})" << 0;
        // Digits inside a JSON string aren't converted: "95" gives 0 and not 95.
        QTest::newRow("duration not a number") << R"({"durationSeconds":"95"})" << 0;
    }

    void replyShapes()
    {
        QFETCH(QString, reply);
        QFETCH(int, seconds);
        ApiFixture fixture(QStringLiteral("token"));
        fixture.backend.on("POST", "/youtube/validate", slowly(200, Json::parse(reply.toStdString())));
        YoutubeCheckScreens screens;
        Check check;
        start(check, *fixture.api, screens.navigator->top(), QStringLiteral("https://youtu.be/abc"));
        // Checked without waiting: the overlay has to be up by the time start() returns.
        QVERIFY(screens.overlay() && screens.overlay()->isVisible());
        QTRY_VERIFY(check.result.has_value());
        // Compares the inner optional, so in the rows that expect 0 an empty result, which stands
        // for failure, would not pass.
        QCOMPARE(*check.result, std::optional<int>(seconds));
        QVERIFY(!screens.overlay());
        QVERIFY(!screens.dialog());
        QVERIFY(fixture.backend.requests().first().json() == Json({{"youtubeUrl", "https://youtu.be/abc"}}));
    }

    void failureShowsTheMessageUntilClosed_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused link") << 400 << R"({"message":"Video topilmadi"})"
                                      << "Video topilmadi";
        // The status is a success but the body is an array, so the failure comes from reading it.
        // The empty message column makes the test look for the error's prefix instead of a full
        // text.
        QTest::newRow("a reply of another shape") << 200 << R"([1,2])"
                                                  << "";
    }

    void failureShowsTheMessageUntilClosed()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, message);
        ApiFixture fixture(QStringLiteral("token"));
        fixture.backend.onJson("POST", "/youtube/validate", status, Json::parse(body.toStdString()));
        YoutubeCheckScreens screens;
        Check check;
        start(check, *fixture.api, screens.navigator->top(), QStringLiteral("https://youtu.be/x"));
        QTRY_VERIFY(screens.dialog());
        QVERIFY(!screens.overlay());
        ModalLayer *dialog = screens.dialog();
        const QString shown = dialog->findChild<QLabel *>(QStringLiteral("dialogText"))->text();
        if (message.isEmpty())
            QVERIFY(shown.startsWith(QStringLiteral("TypeError: ")));
        else
            QCOMPARE(shown, message);
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("dialogTitle"))->text(),
                 QStringLiteral("YouTube xatosi"));
        // With the network idle, a result that is still unset can't be put down to a reply on its
        // way; the coroutine is held up by the open dialog.
        QVERIFY(networkIdle(*fixture.api));
        QVERIFY(!check.result.has_value()); // waits for the dialog
        auto *ok = dialog->findChild<QAbstractButton *>(QStringLiteral("okAction"));
        QCOMPARE(ok->text(), QStringLiteral("Tushunarli"));
        QTest::mouseClick(ok, Qt::LeftButton);
        QTRY_VERIFY(check.result.has_value());
        QCOMPARE(*check.result, std::optional<int>());
    }

    void unreachableBackendEndsInTheDialog()
    {
        ApiFixture fixture(QStringLiteral("token"));
        // The fixture's own service reaches the fake backend, so a second one is built on an
        // address where no server is expected; the fixture still lends its preferences.
        auto api = std::make_unique<ApiService>(fixture.preferences,
                                                std::make_unique<MemoryTokenVault>(QStringLiteral("t")),
                                                QStringLiteral("http://127.0.0.1:1"));
        YoutubeCheckScreens screens;
        Check check;
        start(check, *api, screens.navigator->top(), QStringLiteral("https://youtu.be/x"));
        QTRY_VERIFY(screens.dialog());
        QVERIFY(screens.dialog()
                    ->findChild<QLabel *>(QStringLiteral("dialogText"))
                    ->text()
                    .startsWith(QStringLiteral("ClientException")));
        // Closing the dialog without its button has to end the wait as well.
        screens.dialog()->close();
        QTRY_VERIFY(check.result.has_value());
    }

    void screenClosedWhileChecking()
    {
        ApiFixture fixture(QStringLiteral("token"));
        fixture.backend.on("POST", "/youtube/validate", slowly(400, Json({{"message", "Video topilmadi"}})));
        YoutubeCheckScreens screens;
        Check check;
        start(check, *fixture.api, screens.navigator->top(), QStringLiteral("https://youtu.be/x"));
        QVERIFY(screens.overlay());
        // The page serving as the check's context goes away within the 150 ms before the refusal
        // arrives.
        screens.navigator->pop();
        QTRY_VERIFY(!screens.overlay()); // the overlay goes with its screen
        QTRY_VERIFY(check.result.has_value());
        // The check still ends and returns the empty result, but the refusal opens no dialog, as
        // its screen is gone.
        QCOMPARE(*check.result, std::optional<int>());
        QVERIFY(!screens.dialog());
    }
};

TOVREL_REGISTER_TEST(YoutubeCheckTest);
#include "youtube_check_test.moc"
