/*
 * Tests the engine's C interface and the platform functions built on it: loading a module,
 * painting a forced frame, carrying channel replies and errors, launching URLs and handing out
 * registrars. The channel tests create an Engine, which becomes the current one, attach a plug-in
 * or a fake handler to a registrar and then call through platform. The frame test instead loads a
 * small module into a view controller and counts the paints of its label. Callbacks get their
 * state through a void pointer, so that state must outlive the engine.
 */
#include "support/app_fixture.h"
#include "support/test_main.h"

#include "tovrel_engine.h"
#include "tovrel_plugins.h"
#include "utils/platform_channel.h"

#include "async/task.h"
#include "support/settled.h"
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {

struct Engine {
    // Making the engine current lets the platform functions find it, as they take no engine
    // argument.
    Engine()
    {
        TovrelEngineProperties properties{};
        properties.aot_library_path = "data/no_such_module.so";
        ref = TovrelEngineCreate(&properties);
        platform::setEngine(ref);
    }
    ~Engine()
    {
        // Cleared first, so that platform does not hold a pointer to a destroyed engine.
        platform::setEngine(nullptr);
        TovrelEngineDestroy(ref);
    }
    TovrelEngineRef ref;
};

// Global because the launcher is a plain function pointer; the rows share the list, so each one
// clears it first.
QStringList g_opened;

// Stands in for the URL launcher plug-in. data points to the test's canOpen flag, and each path
// replies exactly once, with a plain true or false as the text of a success.
void fakeLauncher(const char *method, const char *arguments, TovrelMethodReplyRef reply, void *data)
{
    const bool canOpen = *static_cast<bool *>(data);
    if (qstrcmp(method, "launch") != 0)
        return TovrelMethodReplyError(reply, "unknown");
    // Recorded before the answer is chosen, so a URL that the launcher refuses still counts as
    // having reached it.
    g_opened << QString::fromUtf8(arguments);
    TovrelMethodReplySuccess(reply, canOpen ? "true" : "false");
}

// Counts the paints of the test module's label: into a pixmap while hidden, or on screen.
class PaintCounter : public QObject {
public:
    int hidden = 0;
    int shown = 0;

protected:
    // Installed on the application, it sees the events of all widgets, hence the check of the
    // object name. Returning false lets each event go on to its receiver, so counting does not
    // change the painting.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("frameTestLabel"))
            ++(static_cast<QWidget *>(watched)->isVisible() ? shown : hidden);
        return false;
    }
};

// What a host does on the next frame: show its window.
struct Host {
    TovrelViewControllerRef controller = nullptr;
    int frames = 0;
};

void showOnFrame(void *data)
{
    auto *host = static_cast<Host *>(data);
    ++host->frames;
    TovrelViewShow(TovrelViewControllerGetView(host->controller));
}

} // namespace

class EngineTest : public QObject {
    Q_OBJECT
private slots:
    void moduleThatCannotLoadGivesNoController()
    {
        Engine engine;
        // The handle is copied because the member is cleared before the call; otherwise the
        // destructor would destroy the engine a second time.
        const TovrelEngineRef ref = engine.ref;
        engine.ref = nullptr; // the failed controller took the engine over and destroyed it
        QVERIFY(TovrelViewControllerCreate(100, 100, ref) == nullptr);
    }

    // A host shows its window on the next frame after a forced redraw.
    void forcedFrameIsPaintedOnce_data()
    {
        QTest::addColumn<bool>("shownBefore");
        QTest::newRow("hidden view, shown on the frame") << false;
        QTest::newRow("view already shown") << true;
    }

    void forcedFrameIsPaintedOnce()
    {
        QFETCH(bool, shownBefore);
        TovrelEngineProperties properties{};
        properties.aot_library_path = TOVREL_FRAME_TEST_MODULE;
        Host host;
        // The controller takes the engine over, so the test destroys only the controller.
        host.controller = TovrelViewControllerCreate(320, 200, TovrelEngineCreate(&properties));
        QVERIFY(host.controller);
        // A failing QVERIFY returns from the function, and the owner then still destroys the
        // controller. host is declared earlier and so outlives it, which keeps the callback's
        // pointer valid.
        const std::unique_ptr<TovrelViewControllerOpaque, void (*)(TovrelViewControllerRef)> owner(
            host.controller, TovrelViewControllerDestroy);
        auto *view =
            static_cast<QWidget *>(TovrelViewGetNativeWindow(TovrelViewControllerGetView(host.controller)));
        if (shownBefore) {
            view->show();
            QVERIFY(QTest::qWaitForWindowExposed(view));
            // Paints caused by the first show are worked off before counting starts, so the
            // counter sees only those of the forced redraw.
            drainEvents();
        }
        PaintCounter counter;
        qApp->installEventFilter(&counter);
        // Set before the redraw is forced, so that the frame cannot pass without the callback.
        TovrelEngineSetNextFrameCallback(TovrelViewControllerGetEngine(host.controller), showOnFrame, &host);
        TovrelViewControllerForceRedraw(host.controller);
        QTRY_COMPARE(host.frames, 1);
        QVERIFY(QTest::qWaitForWindowExposed(view));
        QTRY_VERIFY(counter.shown > 0);
        // Gives a second frame or a late paint the chance to arrive, so that the counts below are
        // final.
        drainEvents();
        qApp->removeEventFilter(&counter);
        // The frame is painted where it is seen, and not into a pixmap before.
        QCOMPARE(counter.hidden, 0);
        QCOMPARE(host.frames, 1);
    }

    void channelsCarryResultsAndErrors()
    {
        Engine engine;
        // Nothing is registered on this channel, so the call must end in an error and not wait for
        // a reply.
        QVERIFY_EXCEPTION_THROWN(await(platform::invoke("tovrel/nothing", "x")), PlatformChannelError);
        SharePluginRegisterWithRegistrar(TovrelEngineGetPluginRegistrar(engine.ref, "SharePlugin"));
        try {
            await(platform::invoke("tovrel/share", "open", QVariantMap{{"text", "a"}}));
            // Reached only if the call did not throw, as QFAIL itself throws nothing that the
            // catch would take.
            QFAIL("expected an error");
        } catch (const PlatformChannelError &error) {
            QCOMPARE(error.message(), QStringLiteral("unsupported method: open"));
        }
        // Without a share sheet the shared text lands on the clipboard.
        await(platform::share(QStringLiteral("Mening profilim"), QStringLiteral("Tovrel profilim")));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Mening profilim"));
    }

    void launcherOnlyOpensAllowedSchemes_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("canOpen");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<bool>("reachesLauncher");
        QTest::newRow("telegram https") << "https://t.me/tovrel_bot?start=abc" << true << true << true;
        QTest::newRow("tg scheme") << "tg://resolve?domain=tovrel_bot" << true << true << true;
        // The scheme is allowed, so the URL reaches the launcher, and the false result is the
        // launcher's own answer.
        QTest::newRow("launcher refuses") << "https://t.me/x" << false << false << true;
        QTest::newRow("plain http") << "http://t.me/x" << true << true << true;
        QTest::newRow("scheme in capitals") << "HTTPS://t.me/x" << true << true << true;
        // canOpen is true here, so the refusal can only come from the scheme check, before the
        // launcher is asked.
        QTest::newRow("mailto refused") << "mailto:a@b.uz" << true << false << false;
        QTest::newRow("file refused") << "file:///etc/passwd" << true << false << false;
        QTest::newRow("javascript refused") << "javascript:alert(1)" << true << false << false;
        QTest::newRow("no scheme") << "t.me/x" << true << false << false;
    }

    void launcherOnlyOpensAllowedSchemes()
    {
        QFETCH(QString, url);
        QFETCH(bool, canOpen);
        QFETCH(bool, expected);
        QFETCH(bool, reachesLauncher);
        Engine engine;
        // canOpen is declared before the engine and so outlives it, as the handler keeps its
        // address.
        TovrelPluginRegistrarSetMethodHandler(TovrelEngineGetPluginRegistrar(engine.ref, "UrlLauncherPlugin"),
                                              "tovrel/url_launcher", fakeLauncher, &canOpen);
        g_opened.clear();
        QCOMPARE(await(platform::launchUrl(url)), expected);
        QCOMPARE(g_opened.size(), reachesLauncher ? 1 : 0);
    }

    // Asking twice for one name gives the same registrar, so a handler set through it is not lost
    // on the next request. The engine is not made current, because only the C interface is used.
    void registrarsArePerName()
    {
        TovrelEngineProperties properties{};
        TovrelEngineRef engine = TovrelEngineCreate(&properties);
        QVERIFY(TovrelEngineGetPluginRegistrar(engine, "A") == TovrelEngineGetPluginRegistrar(engine, "A"));
        QVERIFY(TovrelEngineGetPluginRegistrar(engine, "A") != TovrelEngineGetPluginRegistrar(engine, "B"));
        QCOMPARE(TovrelPluginRegistrarGetEngine(TovrelEngineGetPluginRegistrar(engine, "A")), engine);
        TovrelEngineDestroy(engine);
    }
};

TOVREL_REGISTER_TEST(EngineTest);
#include "engine_test.moc"
