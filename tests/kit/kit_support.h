/*
 * Supplies what the widget tests share: a window to put a control in, a replacement for the
 * platform's URL launcher, and functions that send mouse events straight to a widget. A test
 * usually puts its widget on a Stage, shows it and then taps or hovers.
 */
#pragma once

#include "support/animation_clock.h"

#include "theme/animation.h"
#include "theme/app_theme.h"
#include "tovrel_engine.h"
#include "utils/platform_channel.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QStringList>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace kit {

// An engine whose URL launcher records each link and answers with `canOpen`.
struct FakeLauncher {
    // The handler is given this object's address, so a FakeLauncher must stay where it was
    // created.
    FakeLauncher()
    {
        TovrelEngineProperties properties{};
        engine = TovrelEngineCreate(&properties);
        platform::setEngine(engine);
        TovrelPluginRegistrarSetMethodHandler(TovrelEngineGetPluginRegistrar(engine, "UrlLauncherPlugin"),
                                              "tovrel/url_launcher", &FakeLauncher::handle, this);
    }
    // The platform layer lets go of the engine first, so it never holds a destroyed one.
    ~FakeLauncher()
    {
        platform::setEngine(nullptr);
        TovrelEngineDestroy(engine);
    }
    // Records the link before answering, so refused links are counted too.
    static void handle(const char *, const char *arguments, TovrelMethodReplyRef reply, void *data)
    {
        auto *self = static_cast<FakeLauncher *>(data);
        const QJsonObject object = QJsonDocument::fromJson(QByteArray(arguments)).object();
        self->opened << object.value(QStringLiteral("url")).toString();
        TovrelMethodReplySuccess(reply, self->canOpen ? "true" : "false");
    }
    TovrelEngineRef engine = nullptr;
    QStringList opened;
    // Read at each call, so a test can change the answer between two clicks.
    bool canOpen = true;
};

// A shown window in the light theme holding one control.
struct Stage {
    Stage(QSize size = QSize(420, 300))
    {
        window = std::make_unique<QWidget>();
        theme = new ThemeScope(window.get());
        layout = new QVBoxLayout(window.get());
        // The margins leave 340 x 220 of the default 420 x 300 window.
        layout->setContentsMargins(40, 40, 40, 40);
        window->resize(size);
    }
    // The window becomes the widget's parent and deletes it with the stage.
    template <typename T> T *hold(T *widget)
    {
        layout->addWidget(widget);
        return widget;
    }
    void show()
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    std::unique_ptr<QWidget> window;
    ThemeScope *theme = nullptr;
    QVBoxLayout *layout = nullptr;
};

inline QPoint centreOf(const QWidget *widget)
{
    return widget->rect().center();
}

inline void hover(QWidget *widget)
{
    QEnterEvent enter(QPointF(centreOf(widget)), QPointF(widget->mapTo(widget->window(), centreOf(widget))),
                      QPointF(widget->mapToGlobal(centreOf(widget))));
    QApplication::sendEvent(widget, &enter);
}

inline void unhover(QWidget *widget)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget, &leave);
}

// A null point means the centre, so (0, 0) presses there as well.
inline void press(QWidget *widget, QPoint at = {})
{
    QTest::mousePress(widget, Qt::LeftButton, {}, at.isNull() ? centreOf(widget) : at);
}

inline void release(QWidget *widget, QPoint at = {})
{
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at.isNull() ? centreOf(widget) : at);
}

// A drag step: no button changes, but the left one is reported as held.
inline void moveTo(QWidget *widget, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(widget, &move);
}

inline void tap(QWidget *widget)
{
    press(widget);
    release(widget);
}

} // namespace kit
