#pragma once

#include "support/settled.h"

#include "formula/math_controller.h"
#include "screens/formula/formula_editor_screen.h"
#include "screens/formula/formula_keyboard.h"
#include "theme/animation.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace editor {

template <typename Predicate> bool waitUntil(Predicate done, int timeoutMs = 5000)
{
    return waitFor(done, timeoutMs);
}

// A shown, themed window of a given size holding one widget that fills it.
struct Stage {
    explicit Stage(QSize size = QSize(480, 760))
    {
        setAnimationsEnabled(false);
        window = std::make_unique<QWidget>();
        theme = new ThemeScope(window.get());
        layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        window->resize(size);
    }
    template <typename T> T *hold(T *widget)
    {
        layout->addWidget(widget);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("window not exposed");
        return widget;
    }
    std::unique_ptr<QWidget> window;
    ThemeScope *theme = nullptr;
    QVBoxLayout *layout = nullptr;
};

// A mouse event on `widget` at a point in its own coordinates, as the windowing system sends it
// while the key holds the grab (the point may lie outside the widget).
inline void mouse(QWidget *widget, QEvent::Type type, QPointF local)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, widget->mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline QPointF centre(const QWidget *widget)
{
    return QRectF(widget->rect()).center();
}

} // namespace editor
