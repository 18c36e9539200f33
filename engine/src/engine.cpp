// The UI engine over Qt Widgets: loads the application module, owns its view and carries the
// named message channels between the module and the native plug-ins.
#include "tovrel_engine.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QLayout>
#include <QLibrary>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include <windows.h>

#include <shellscalingapi.h>
#endif

#if defined(TOVREL_ENGINE_FONTCONFIG)
#include <fontconfig/fontconfig.h>
#endif

struct TovrelPluginRegistrarOpaque {
    TovrelEngineRef engine = nullptr;
    std::string name;
};

struct TovrelMethodReplyOpaque {
    TovrelMethodResultCallback callback = nullptr;
    void *userData = nullptr;
};

namespace {

struct Handler {
    TovrelMethodHandler handler = nullptr;
    void *userData = nullptr;
};

// Paints are the engine's frames: the first one after a request runs the next-frame callback.
class FrameWatcher : public QObject {
public:
    explicit FrameWatcher(TovrelEngineRef engine) : m_engine(engine) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TovrelEngineRef m_engine;
};

QString fromPathChars(const TovrelPathChar *path)
{
    if (!path)
        return {};
#if defined(_WIN32)
    return QString::fromWCharArray(path);
#else
    return QString::fromUtf8(path);
#endif
}

// The program's folder, known before the application is made.
QString programFolder()
{
#if defined(_WIN32)
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        if (length < buffer.size())
            return QFileInfo(QString::fromWCharArray(buffer.data(), static_cast<qsizetype>(length)))
                .absolutePath();
        buffer.resize(buffer.size() * 2);
    }
#else
    const QString program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    if (!program.isEmpty())
        return QFileInfo(program).absolutePath();
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
#endif
}

// Relative paths belong to the program's folder, never to the current directory.
QString resolvePath(const QString &path)
{
    QString clean = path;
    clean.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (clean.isEmpty() || QDir::isAbsolutePath(clean))
        return clean;
    const QString folder = programFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(clean);
}

// What the first frame needs and the window system does not: it runs on a thread of its own while
// the application connects to the display, and is done before the view loads the module.
class WarmUp {
public:
    explicit WarmUp(const QString &modulePath)
        : m_thread([modulePath] {
#if defined(TOVREL_ENGINE_FONTCONFIG)
              FcInit(); // reading the font configuration is the longest of it
#endif
              // Mapped and relocated here; the view's own load then finds it loaded. A module
              // that fails to load fails again there, with its reason.
              if (!modulePath.isEmpty())
                  QLibrary(modulePath).load();
          })
    {
    }
    WarmUp(const WarmUp &) = delete;
    WarmUp &operator=(const WarmUp &) = delete;
    ~WarmUp()
    {
        wait();
    }

    void wait()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::thread m_thread;
};

char g_programName[] = "tovrel_teacher_app";
#if defined(_WIN32)
// Qt's own FreeType draws the module's bundled faces the same as elsewhere; the GDI engine
// fails on some fallback faces.
char g_platformOption[] = "-platform";
char g_platform[] = "windows:fontengine=freetype";
int g_argc = 3;
char *g_argv[] = {g_programName, g_platformOption, g_platform, nullptr};
#else
int g_argc = 1;
char *g_argv[] = {g_programName, nullptr};
#endif

// The application the engine made, when the host had none; it goes with the engine.
std::unique_ptr<QApplication> g_ownedApp;

// Before the first regular expression is compiled. With this toolchain a thread that ran a
// JIT-compiled QRegularExpression crashes as it ends: Qt's thread-local JIT stack is destroyed
// after its storage is freed. The loader swallows the crash, but the thread-key lock it held
// stays taken, and the program then hangs as it exits. The interpreter needs no such stack.
void keepRegularExpressionsOffTheJit()
{
#if defined(_WIN32)
    qputenv("QT_ENABLE_REGEXP_JIT", "0");
#endif
}

void ensureApplication()
{
    keepRegularExpressionsOffTheJit();
    if (!QCoreApplication::instance())
        g_ownedApp = std::make_unique<QApplication>(g_argc, g_argv);
}

#if defined(_WIN32)
constexpr wchar_t kHolderClass[] = L"TovrelEngineViewHolder";

// A hidden window that parents the view until the host makes it a child of its own window, so
// that the view's native window is a child window from the start.
HWND createHolder(int width, int height)
{
    static const bool registered = [] {
        WNDCLASSW holder = {};
        holder.lpfnWndProc = DefWindowProcW;
        holder.hInstance = GetModuleHandleW(nullptr);
        holder.lpszClassName = kHolderClass;
        return RegisterClassW(&holder) != 0;
    }();
    if (!registered)
        return nullptr;
    return CreateWindowExW(0, kHolderClass, L"", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

// System-wide notices reach top-level windows only; the view is a child, so it hears them from
// the host's window.
bool isBroadcastForView(unsigned int message)
{
    switch (message) {
    case WM_SETTINGCHANGE:
    case WM_THEMECHANGED:
    case WM_SYSCOLORCHANGE:
    case WM_DISPLAYCHANGE:
        return true;
    default:
        return false;
    }
}
#endif

} // namespace

struct TovrelEngineOpaque {
    QString assetsPath;
    QString modulePath;
    QString entryName;
    std::vector<std::string> arguments;
    QHash<QString, std::shared_ptr<TovrelPluginRegistrarOpaque>> registrars;
    QHash<QString, Handler> handlers;
    TovrelVoidCallback nextFrame = nullptr;
    void *nextFrameData = nullptr;
    QPointer<QWidget> view;
    std::unique_ptr<FrameWatcher> frameWatcher;
    std::unique_ptr<QLibrary> module;
    std::unique_ptr<WarmUp> warmUp;
};

struct TovrelViewControllerOpaque {
    TovrelEngineRef engine = nullptr;
    std::unique_ptr<QWidget> view;
#if defined(_WIN32)
    HWND holder = nullptr;
    std::unique_ptr<QWindow> holderWindow;
#endif
    // Before the engine goes: the application has to outlive every window.
    void releaseView()
    {
        view.reset();
#if defined(_WIN32)
        holderWindow.reset(); // after the view, whose window is its child
        if (holder)
            DestroyWindow(holder);
        holder = nullptr;
#endif
    }
};

namespace {

// Runs the next-frame callback once, after the frame, not inside its paint.
void frameDone(TovrelEngineRef engine)
{
    const TovrelVoidCallback callback = engine->nextFrame;
    if (!callback)
        return;
    void *data = engine->nextFrameData;
    engine->nextFrame = nullptr;
    engine->nextFrameData = nullptr;
    QTimer::singleShot(0, [callback, data] { callback(data); });
}

} // namespace

bool FrameWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint)
        frameDone(m_engine);
    return QObject::eventFilter(watched, event);
}

extern "C" {

TovrelEngineRef TovrelEngineCreate(const TovrelEngineProperties *properties)
{
    if (!properties)
        return nullptr;
    // The warm-up's module load may already run the module's code.
    keepRegularExpressionsOffTheJit();
    auto engine = std::make_unique<TovrelEngineOpaque>();
    engine->assetsPath = resolvePath(fromPathChars(properties->assets_path));
    engine->modulePath = resolvePath(fromPathChars(properties->aot_library_path));
    // Qt takes the first thread that asks for its thread data as the main one: this one asks
    // before the warm-up's thread can.
    (void)QThread::currentThread();
    engine->warmUp = std::make_unique<WarmUp>(engine->modulePath);
    ensureApplication();
    engine->entryName = QString::fromUtf8(properties->dart_entrypoint ? properties->dart_entrypoint : "");
    for (int i = 0; i < properties->dart_entrypoint_argc; ++i) {
        const char *argument =
            properties->dart_entrypoint_argv ? properties->dart_entrypoint_argv[i] : nullptr;
        engine->arguments.emplace_back(argument ? argument : "");
    }
    return engine.release();
}

bool TovrelEngineDestroy(TovrelEngineRef engine)
{
    if (!engine)
        return false;
    delete engine->view.data();
    // The module's objects live in the view and the application; unload only after both are gone.
    std::unique_ptr<QLibrary> module = std::move(engine->module);
    delete engine;
    g_ownedApp.reset();
    (void)module.release(); // unloading a Qt module with live statics is unsafe; the process ends soon
    return true;
}

TovrelPluginRegistrarRef TovrelEngineGetPluginRegistrar(TovrelEngineRef engine, const char *pluginName)
{
    if (!engine || !pluginName)
        return nullptr;
    const QString name = QString::fromUtf8(pluginName);
    auto &slot = engine->registrars[name];
    if (!slot) {
        slot = std::make_shared<TovrelPluginRegistrarOpaque>();
        slot->engine = engine;
        slot->name = pluginName;
    }
    return slot.get();
}

void TovrelEngineSetNextFrameCallback(TovrelEngineRef engine, TovrelVoidCallback callback, void *userData)
{
    if (!engine)
        return;
    engine->nextFrame = callback;
    engine->nextFrameData = userData;
}

void TovrelEngineReloadSystemFonts(TovrelEngineRef engine)
{
    if (!engine || !engine->view)
        return;
    QEvent change(QEvent::ApplicationFontChange);
    QCoreApplication::sendEvent(engine->view, &change);
    engine->view->update();
}

void TovrelEngineReattachOutputs(void)
{
    std::fflush(stdout);
    std::fflush(stderr);
}

int TovrelEngineRunLoop(TovrelEngineRef engine)
{
    if (!engine)
        return 1;
    return QApplication::exec();
}

TovrelViewRef TovrelEngineGetView(TovrelEngineRef engine)
{
    return engine ? reinterpret_cast<TovrelViewRef>(engine->view.data()) : nullptr;
}

TovrelViewControllerRef TovrelViewControllerCreate(int width, int height, TovrelEngineRef engine)
{
    if (!engine)
        return nullptr;
    auto controller = std::make_unique<TovrelViewControllerOpaque>();
    controller->engine = engine;
    controller->view = std::make_unique<QWidget>();
#if defined(_WIN32)
    controller->holder = createHolder(width, height);
    // Frameless, so that as a child it has no frame margins left over from being a window.
    controller->view->setWindowFlag(Qt::FramelessWindowHint);
    controller->view->setAttribute(Qt::WA_NativeWindow);
    (void)controller->view->winId();
    if (controller->holder && controller->view->windowHandle()) {
        controller->holderWindow.reset(QWindow::fromWinId(reinterpret_cast<WId>(controller->holder)));
        controller->view->windowHandle()->setParent(controller->holderWindow.get());
    }
    // The host speaks physical pixels, the widgets device-independent ones.
    const qreal ratio =
        controller->view->windowHandle() ? controller->view->windowHandle()->devicePixelRatio() : 1.0;
    controller->view->setGeometry(0, 0, qRound(width / ratio), qRound(height / ratio));
#else
    controller->view->resize(width, height);
#endif
    engine->view = controller->view.get();
    engine->frameWatcher = std::make_unique<FrameWatcher>(engine);
    controller->view->installEventFilter(engine->frameWatcher.get());

    engine->warmUp.reset();
    auto module = std::make_unique<QLibrary>(engine->modulePath);
    const QByteArray entryName =
        engine->entryName.isEmpty() ? QByteArray(TOVREL_MODULE_DEFAULT_ENTRY) : engine->entryName.toUtf8();
    auto entry = module->load() ? reinterpret_cast<TovrelModuleEntry>(module->resolve(entryName.constData()))
                                : nullptr;
    if (!entry) {
        std::fprintf(stderr, "engine: cannot load the module %s: %s\n", qPrintable(engine->modulePath),
                     qPrintable(module->errorString()));
        controller->releaseView();
        TovrelEngineDestroy(engine);
        return nullptr;
    }
    engine->module = std::move(module);
    std::vector<const char *> argv;
    for (const std::string &argument : engine->arguments)
        argv.push_back(argument.c_str());
    if (entry(engine, static_cast<int>(argv.size()), argv.data()) != 0) {
        controller->releaseView();
        TovrelEngineDestroy(engine);
        return nullptr;
    }
#if defined(_WIN32)
    // Shown inside the hidden holder; the host's window decides when it is seen.
    controller->view->show();
#endif
    return controller.release();
}

void TovrelViewControllerDestroy(TovrelViewControllerRef controller)
{
    if (!controller)
        return;
    controller->releaseView();
    TovrelEngineDestroy(controller->engine);
    delete controller;
}

TovrelEngineRef TovrelViewControllerGetEngine(TovrelViewControllerRef controller)
{
    return controller ? controller->engine : nullptr;
}

TovrelViewRef TovrelViewControllerGetView(TovrelViewControllerRef controller)
{
    return controller ? reinterpret_cast<TovrelViewRef>(controller->view.get()) : nullptr;
}

void TovrelViewControllerForceRedraw(TovrelViewControllerRef controller)
{
    if (!controller || !controller->view)
        return;
    // A view that is not on screen yet (hidden, or inside a hidden host window) paints nothing
    // until its host shows it, and the host shows it on this frame: the frame is done once the
    // view is laid out. Rendering it into a pixmap nobody sees would paint the first frame twice.
    const QWindow *window = controller->view->windowHandle();
    bool onScreen = controller->view->isVisible() && window && window->isExposed();
#if defined(_WIN32)
    // Qt may still count the view as exposed from its time in the holder; the system knows
    // whether the window and all its parents are shown.
    onScreen = onScreen && IsWindowVisible(reinterpret_cast<HWND>(window->winId()));
#endif
    if (onScreen) {
        controller->view->update();
        return;
    }
    controller->view->ensurePolished();
    if (QLayout *layout = controller->view->layout())
        layout->activate();
    frameDone(controller->engine);
}

bool TovrelViewControllerHandleTopLevelWindowProc(TovrelViewControllerRef controller, void *hwnd,
                                                  unsigned int message, uintptr_t wparam, intptr_t lparam,
                                                  intptr_t *result)
{
#if defined(_WIN32)
    if (!controller || !controller->view || !QCoreApplication::instance())
        return false;
    // The module's native event filters see the host's window messages as they see the view's.
    MSG native = {};
    native.hwnd = static_cast<HWND>(hwnd);
    native.message = message;
    native.wParam = wparam;
    native.lParam = lparam;
    native.time = static_cast<DWORD>(GetMessageTime());
    qintptr filtered = 0;
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher &&
        dispatcher->filterNativeEvent(QByteArrayLiteral("windows_generic_MSG"), &native, &filtered)) {
        if (result)
            *result = filtered;
        return true;
    }
    if (isBroadcastForView(message))
        SendMessageW(reinterpret_cast<HWND>(controller->view->winId()), message, wparam, lparam);
    return false;
#else
    (void)controller;
    (void)hwnd;
    (void)message;
    (void)wparam;
    (void)lparam;
    (void)result;
    return false; // no native window messages on this platform
#endif
}

void *TovrelViewGetNativeWindow(TovrelViewRef view)
{
#if defined(_WIN32)
    auto *widget = reinterpret_cast<QWidget *>(view);
    return widget ? reinterpret_cast<void *>(widget->winId()) : nullptr;
#else
    return view;
#endif
}

void TovrelViewShow(TovrelViewRef view)
{
    auto *widget = reinterpret_cast<QWidget *>(view);
    if (!widget)
        return;
#if defined(_WIN32)
    // Out of its holder: a window of its own.
    if (QWindow *window = widget->windowHandle())
        window->setParent(nullptr);
#endif
    widget->show();
}

unsigned int TovrelGetDpiForMonitor(void *monitor)
{
    // Qt makes the process aware of each monitor's DPI as it starts; asked before that, the
    // system would answer for an unaware process.
    ensureApplication();
#if defined(_WIN32)
    UINT dpiX = 0;
    UINT dpiY = 0;
    if (monitor &&
        SUCCEEDED(GetDpiForMonitor(static_cast<HMONITOR>(monitor), MDT_EFFECTIVE_DPI, &dpiX, &dpiY)) &&
        dpiY > 0)
        return dpiY;
#else
    (void)monitor;
#endif
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? static_cast<unsigned int>(screen->logicalDotsPerInch()) : 96;
}

TovrelEngineRef TovrelPluginRegistrarGetEngine(TovrelPluginRegistrarRef registrar)
{
    return registrar ? registrar->engine : nullptr;
}

void TovrelPluginRegistrarSetMethodHandler(TovrelPluginRegistrarRef registrar, const char *channel,
                                           TovrelMethodHandler handler, void *userData)
{
    if (!registrar || !channel)
        return;
    const QString name = QString::fromUtf8(channel);
    if (handler)
        registrar->engine->handlers.insert(name, Handler{handler, userData});
    else
        registrar->engine->handlers.remove(name);
}

void TovrelMethodReplySuccess(TovrelMethodReplyRef reply, const char *resultJson)
{
    if (!reply)
        return;
    if (reply->callback)
        reply->callback(true, resultJson ? resultJson : "null", reply->userData);
    delete reply;
}

void TovrelMethodReplyError(TovrelMethodReplyRef reply, const char *error)
{
    if (!reply)
        return;
    if (reply->callback)
        reply->callback(false, error ? error : "", reply->userData);
    delete reply;
}

void TovrelEngineInvokeMethod(TovrelEngineRef engine, const char *channel, const char *method,
                              const char *argumentsJson, TovrelMethodResultCallback callback, void *userData)
{
    if (!engine || !channel || !method) {
        if (callback)
            callback(false, "invalid channel call", userData);
        return;
    }
    const auto found = engine->handlers.constFind(QString::fromUtf8(channel));
    if (found == engine->handlers.constEnd()) {
        if (callback) {
            const std::string message = std::string("no handler on channel ") + channel;
            callback(false, message.c_str(), userData);
        }
        return;
    }
    auto *reply = new TovrelMethodReplyOpaque{callback, userData};
    found->handler(method, argumentsJson ? argumentsJson : "null", reply, found->userData);
}

} // extern "C"
