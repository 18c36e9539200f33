// The engine's Windows side against a plain Win32 host window: the view is a real child window
// the host parents and moves, a hidden host still gets its first frame, the host's messages reach
// the engine, and the module is found beside the program.
#include "tovrel_engine.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <windows.h>

namespace {

constexpr UINT kClaimedMessage = WM_APP + 7;
constexpr UINT kOtherMessage = WM_APP + 8;

HWND createHostWindow()
{
    static const bool registered = [] {
        WNDCLASSW host = {};
        host.lpfnWndProc = DefWindowProcW;
        host.hInstance = GetModuleHandleW(nullptr);
        host.lpszClassName = L"EngineTestHost";
        return RegisterClassW(&host) != 0;
    }();
    if (!registered)
        return nullptr;
    return CreateWindowExW(0, L"EngineTestHost", L"host", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

// An engine with a view controller of a size; the module path is as given.
struct Embedded {
    explicit Embedded(const wchar_t *modulePath, int width = 400, int height = 300)
    {
        TovrelEngineProperties properties{};
        properties.assets_path = L"data\\assets";
        properties.icu_data_path = L"data\\icudtl.dat";
        properties.aot_library_path = modulePath;
        TovrelEngineRef engine = TovrelEngineCreate(&properties);
        controller = engine ? TovrelViewControllerCreate(width, height, engine) : nullptr;
    }
    ~Embedded() { TovrelViewControllerDestroy(controller); }
    HWND viewWindow() const
    {
        return static_cast<HWND>(TovrelViewGetNativeWindow(TovrelViewControllerGetView(controller)));
    }
    QWidget *view() const { return reinterpret_cast<QWidget *>(TovrelViewControllerGetView(controller)); }
    TovrelViewControllerRef controller = nullptr;
};

struct HostWindow {
    HostWindow() : handle(createHostWindow()) {}
    ~HostWindow()
    {
        if (handle)
            DestroyWindow(handle);
    }
    HWND handle;
};

// Claims one message sent to one window; notes the messages the view's own window received.
class Filter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *result) override
    {
        if (type != "windows_generic_MSG")
            return false;
        const MSG *native = static_cast<const MSG *>(message);
        if (native->hwnd == watched)
            seen.append(native->message);
        if (native->hwnd == host && native->message == kClaimedMessage) {
            *result = 4242;
            return true;
        }
        return false;
    }
    HWND host = nullptr;
    HWND watched = nullptr;
    QList<UINT> seen;
};

void countFrame(void *data)
{
    ++*static_cast<int *>(data);
}

} // namespace

class EngineWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void viewIsAChildWindowTheHostParentsAndMoves()
    {
        HostWindow host;
        Embedded embedded(L"data\\app.so");
        QVERIFY(embedded.controller);
        const HWND view = embedded.viewWindow();
        QVERIFY(IsWindow(view));
        QVERIFY(GetWindowLongPtrW(view, GWL_STYLE) & WS_CHILD);
        QCOMPARE(embedded.view()->size(), QSize(400, 300));

        SetParent(view, host.handle);
        MoveWindow(view, 0, 0, 320, 200, TRUE);
        QCOMPARE(GetParent(view), host.handle);
        QTRY_COMPARE(embedded.view()->size(), QSize(320, 200));
        RECT client = {};
        GetClientRect(view, &client);
        QCOMPARE(QSize(client.right, client.bottom), QSize(320, 200));

        ShowWindow(host.handle, SW_SHOWNORMAL);
        QTRY_VERIFY(IsWindowVisible(view));
        QTRY_VERIFY(embedded.view()->isVisible());
    }

    void firstFrameComesWhileTheHostIsHidden_data()
    {
        QTest::addColumn<bool>("covered");
        QTest::newRow("label in the view") << false;
        QTest::newRow("opaque page over the whole view") << true;
    }

    void firstFrameComesWhileTheHostIsHidden()
    {
        QFETCH(bool, covered);
        if (covered)
            qputenv("TOVREL_TEST_MODULE_COVER", "1");
        const auto uncover = qScopeGuard([] { qunsetenv("TOVREL_TEST_MODULE_COVER"); });
        HostWindow host;
        Embedded embedded(L"data\\app.so");
        QVERIFY(embedded.controller);
        SetParent(embedded.viewWindow(), host.handle);
        int frames = 0;
        TovrelEngineSetNextFrameCallback(TovrelViewControllerGetEngine(embedded.controller), countFrame,
                                         &frames);
        TovrelViewControllerForceRedraw(embedded.controller);
        QCOMPARE(frames, 0); // after the frame, not inside the redraw
        QTRY_COMPARE(frames, 1);
        QVERIFY(!IsWindowVisible(host.handle));
        // The callback runs once.
        TovrelViewControllerForceRedraw(embedded.controller);
        QTest::qWait(200);
        QCOMPARE(frames, 1);
    }

    void hostMessagesReachTheEngine()
    {
        HostWindow host;
        Embedded embedded(L"data\\app.so");
        QVERIFY(embedded.controller);
        SetParent(embedded.viewWindow(), host.handle);
        Filter filter;
        filter.host = host.handle;
        filter.watched = embedded.viewWindow();
        QCoreApplication::instance()->installNativeEventFilter(&filter);

        intptr_t result = 0;
        QVERIFY(TovrelViewControllerHandleTopLevelWindowProc(embedded.controller, host.handle,
                                                             kClaimedMessage, 0, 0, &result));
        QCOMPARE(result, intptr_t(4242));
        result = 7;
        QVERIFY(!TovrelViewControllerHandleTopLevelWindowProc(embedded.controller, host.handle, kOtherMessage,
                                                              0, 0, &result));
        QCOMPARE(result, intptr_t(7));
        // A system-wide notice to the host reaches the view, and the host still handles it.
        QVERIFY(!TovrelViewControllerHandleTopLevelWindowProc(embedded.controller, host.handle,
                                                              WM_SETTINGCHANGE, 0, 0, &result));
        QVERIFY(filter.seen.contains(WM_SETTINGCHANGE));
        QCoreApplication::instance()->removeNativeEventFilter(&filter);
    }

    void dpiIsTheMonitorsOwn()
    {
        HostWindow host;
        const unsigned int dpi =
            TovrelGetDpiForMonitor(MonitorFromWindow(host.handle, MONITOR_DEFAULTTONEAREST));
        QCOMPARE(dpi, static_cast<unsigned int>(QGuiApplication::primaryScreen()->logicalDotsPerInch()));
        QVERIFY(dpi >= 96);
    }

    void moduleIsFoundBesideTheProgram()
    {
        // A different current folder with a module of its own: never the one loaded.
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        QVERIFY(QDir(elsewhere.path()).mkpath(QStringLiteral("data")));
        const QString besideProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/data/app.so");
        QVERIFY(QFile::copy(besideProgram, elsewhere.filePath(QStringLiteral("data/app.so"))));
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        SetEnvironmentVariableW(L"TOVREL_TEST_MODULE_PATH", nullptr);
        {
            Embedded embedded(L"data\\app.so");
            QVERIFY(embedded.controller);
        }
        QDir::setCurrent(previous);
        // The module sets it through the system, past the C runtime's copy of the environment.
        wchar_t path[MAX_PATH] = {};
        GetEnvironmentVariableW(L"TOVREL_TEST_MODULE_PATH", path, MAX_PATH);
        const QString loaded = QDir::fromNativeSeparators(QString::fromWCharArray(path));
        QCOMPARE(loaded.toLower(), besideProgram.toLower());
    }

    void missingModuleGivesNoController()
    {
        Embedded embedded(L"data\\no_such_module.so");
        QVERIFY(!embedded.controller);
    }
};

QTEST_MAIN(EngineWindowsTest)
#include "engine_win_test.moc"
