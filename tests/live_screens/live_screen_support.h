#pragma once

#include "shell/home_support.h"
#include "shell/shell_support.h"

#include "screens/courses/live_monitor_parts.h"
#include "screens/courses/live_monitoring_screen.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include <memory>

namespace live_screens {

using Json = nlohmann::ordered_json;

inline JonliTest liveTest(const QString &mode = QStringLiteral("triggered"), qint64 ballMode = 1)
{
    JonliTest test;
    test.id = QStringLiteral("jt1");
    test.title = QStringLiteral("Kimyo jonli testi");
    test.status = QStringLiteral("published");
    test.startMode = mode;
    test.ballMode = ballMode;
    return test;
}

// A channel that goes nowhere, for tests of the REST side and of the screen's own parts.
inline LiveChannelOptions nowhere()
{
    LiveChannelOptions options;
    options.url = QUrl();
    options.socket.reconnection = false;
    return options;
}

inline Json pupil(const char *id, const char *status, int correct = 0, int seconds = 0, int answered = 0)
{
    return {{"studentId", id},           {"studentName", std::string("Pupil ") + id},
            {"status", status},          {"correctAnswers", correct},
            {"totalAnswered", answered}, {"totalTimeSeconds", seconds}};
}

// The find and load steps of a live session "ls1" for the test "jt1".
inline void sessionRoutes(FakeBackend &backend, const char *status = "waiting", Json monitor = Json::object())
{
    if (status)
        backend.onJson("GET", "/live-session/content/jt1", 200, {{"id", "ls1"}, {"status", status}});
    else
        backend.onJson("GET", "/live-session/content/jt1", 200, {{"id", "ls1"}});
    backend.onJson("GET", "/live-session/ls1/monitor", 200, monitor);
}

// The whole application with the monitor of "jt1" pushed over its main screen; time stands
// still until the test moves the clock and fires its ticks.
struct MonitorApp {
    explicit MonitorApp(const std::function<void(FakeBackend &)> &routes, QSize size = QSize(1280, 800))
        : app(QStringLiteral("token-1"), size, std::nullopt, std::nullopt, routes)
    {
        clock.time = DateTime::local(2025, 3, 5, 10, 0);
        app.waitForMain();
    }

    LiveMonitoringScreen *open(const JonliTest &test = liveTest(),
                               std::optional<LiveChannelOptions> channel = {}, ApiService *api = nullptr)
    {
        screen = new LiveMonitoringScreen(test, api ? *api : *app.fixture.api, nullptr,
                                          channel.value_or(nowhere()));
        Navigator::app()->push(screen);
        shell::waitUntil([this] { return !screen || !screen->isLoading(); });
        settle();
        built();
        return screen;
    }

    FakeBackend &backend() { return app.fixture.backend; }
    LiveMonitorModel &model() { return screen->monitor().model; }

    // Channel events as "name payload" lines, applied in order.
    void play(const QStringList &events)
    {
        for (const QString &line : events) {
            const qsizetype space = line.indexOf(QLatin1Char(' '));
            const QString name = space < 0 ? line : line.left(space);
            const Json payload = space < 0 ? Json() : Json::parse(line.mid(space + 1).toStdString());
            model().handleEvent(name, payload);
        }
        settle();
        built();
    }
    void event(const char *name, const Json &payload)
    {
        model().handleEvent(QString::fromLatin1(name), payload);
        settle();
        built();
    }
    // The screen rebuilds its lists once the loop turns after a batch of events.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); }
    // A class that arrived at once gets its rows a slice per turn of the loop.
    void built()
    {
        QVERIFY(shell::waitUntil([this] { return !screen || !screen->isBuilding(); }));
    }

    int count(const QString &method, const QString &route) const
    {
        int n = 0;
        for (const FakeBackend::Request &r : app.fixture.backend.requests())
            n += r.method == method && r.route == route;
        return n;
    }
    QString snack() const
    {
        for (QLabel *bar : app.window->findChildren<QLabel *>(QStringLiteral("snackBar")))
            if (bar->isVisible())
                return bar->text();
        return QString();
    }
    ModalLayer *openLayer() const
    {
        for (ModalLayer *layer : app.window->findChildren<ModalLayer *>())
            if (!layer->isClosed() && layer->isVisible())
                return layer;
        return nullptr;
    }
    int openLayers() const
    {
        int n = 0;
        for (ModalLayer *layer : app.window->findChildren<ModalLayer *>())
            n += !layer->isClosed() && layer->isVisible();
        return n;
    }
    // A visible button of the open layer with that text.
    QAbstractButton *layerButton(const QString &text) const
    {
        ModalLayer *layer = openLayer();
        if (!layer)
            return nullptr;
        for (QAbstractButton *b : layer->findChildren<QAbstractButton *>())
            if (b->isVisible() && b->text() == text)
                return b;
        return nullptr;
    }
    // Opens the end dialog from the app bar and answers it with the button of that text, or
    // with a click on the scrim when there is none.
    void answerEndDialog(const QString &answer)
    {
        auto *end = qobject_cast<QAbstractButton *>(screen->endAction());
        QVERIFY(end);
        end->click();
        QVERIFY(shell::waitUntil([this] { return openLayer() != nullptr; }));
        if (answer.isEmpty()) {
            QTest::mouseClick(openLayer(), Qt::LeftButton, {}, QPoint(5, 5));
        } else {
            QAbstractButton *button = layerButton(answer);
            QVERIFY2(button, qPrintable(answer));
            button->click();
        }
        QVERIFY(shell::waitUntil([this] { return openLayer() == nullptr; }));
    }
    QStringList cardIds() const
    {
        QStringList ids;
        for (live_monitor::ParticipantCard *card : screen->cards())
            ids << card->record().studentId;
        return ids;
    }
    live_monitor::ParticipantCard *card(const QString &id) const
    {
        for (live_monitor::ParticipantCard *card : screen->cards())
            if (card->record().studentId == id)
                return card;
        return nullptr;
    }

    shell::TestHomeClock clock;
    shell::ShellApp app;
    QPointer<LiveMonitoringScreen> screen;
};

// Until the screens' requests were answered and what they set off ran.
inline void settle(shell::ShellApp &app)
{
    networkIdle(*app.fixture.api);
}

} // namespace live_screens
