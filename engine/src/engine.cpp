// The UI engine over Qt Widgets: loads the application module, owns its view and carries the
// named message channels between the module and the native plug-ins.
#include "tovrel_engine.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QLayout>
#include <QLibrary>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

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

// Relative paths belong to the program's folder, never to the current directory.
QString resolvePath(const QString &path)
{
    QString clean = path;
    clean.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (clean.isEmpty() || QDir::isAbsolutePath(clean))
        return clean;
    return QDir(QCoreApplication::applicationDirPath()).filePath(clean);
}

int g_argc = 1;
char g_programName[] = "tovrel_teacher_app";
char *g_argv[] = {g_programName, nullptr};

} // namespace

struct TovrelEngineOpaque {
    QString assetsPath;
    QString modulePath;
    QString entryName;
    std::vector<std::string> arguments;
    std::unique_ptr<QApplication> ownedApp;
    QHash<QString, std::shared_ptr<TovrelPluginRegistrarOpaque>> registrars;
    QHash<QString, Handler> handlers;
    TovrelVoidCallback nextFrame = nullptr;
    void *nextFrameData = nullptr;
    QPointer<QWidget> view;
    std::unique_ptr<FrameWatcher> frameWatcher;
    std::unique_ptr<QLibrary> module;
};

struct TovrelViewControllerOpaque {
    TovrelEngineRef engine = nullptr;
    std::unique_ptr<QWidget> view;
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
    auto engine = std::make_unique<TovrelEngineOpaque>();
    if (!QCoreApplication::instance())
        engine->ownedApp = std::make_unique<QApplication>(g_argc, g_argv);
    engine->assetsPath = resolvePath(fromPathChars(properties->assets_path));
    engine->modulePath = resolvePath(fromPathChars(properties->aot_library_path));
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
    std::unique_ptr<QApplication> app = std::move(engine->ownedApp);
    std::unique_ptr<QLibrary> module = std::move(engine->module);
    delete engine;
    app.reset();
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
    controller->view->resize(width, height);
    engine->view = controller->view.get();
    engine->frameWatcher = std::make_unique<FrameWatcher>(engine);
    controller->view->installEventFilter(engine->frameWatcher.get());

    auto module = std::make_unique<QLibrary>(engine->modulePath);
    const QByteArray entryName =
        engine->entryName.isEmpty() ? QByteArray(TOVREL_MODULE_DEFAULT_ENTRY) : engine->entryName.toUtf8();
    auto entry = module->load() ? reinterpret_cast<TovrelModuleEntry>(module->resolve(entryName.constData()))
                                : nullptr;
    if (!entry) {
        std::fprintf(stderr, "engine: cannot load the module %s: %s\n", qPrintable(engine->modulePath),
                     qPrintable(module->errorString()));
        controller->view.reset();
        TovrelEngineDestroy(engine);
        return nullptr;
    }
    engine->module = std::move(module);
    std::vector<const char *> argv;
    for (const std::string &argument : engine->arguments)
        argv.push_back(argument.c_str());
    if (entry(engine, static_cast<int>(argv.size()), argv.data()) != 0) {
        controller->view.reset();
        TovrelEngineDestroy(engine);
        return nullptr;
    }
    return controller.release();
}

void TovrelViewControllerDestroy(TovrelViewControllerRef controller)
{
    if (!controller)
        return;
    controller->view.reset();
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
    if (controller->view->isVisible()) {
        controller->view->update();
        return;
    }
    // A hidden view paints nothing until its host shows it, and the host shows it on this frame:
    // the frame is done once the view is laid out. Rendering it into a pixmap nobody sees would
    // paint the first frame twice.
    controller->view->ensurePolished();
    if (QLayout *layout = controller->view->layout())
        layout->activate();
    frameDone(controller->engine);
}

bool TovrelViewControllerHandleTopLevelWindowProc(TovrelViewControllerRef, void *, unsigned int, uintptr_t,
                                                  intptr_t, intptr_t *)
{
    return false; // no native window messages on this platform
}

void *TovrelViewGetNativeWindow(TovrelViewRef view)
{
    return view;
}

void TovrelViewShow(TovrelViewRef view)
{
    if (auto *widget = reinterpret_cast<QWidget *>(view))
        widget->show();
}

unsigned int TovrelGetDpiForMonitor(void *)
{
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
