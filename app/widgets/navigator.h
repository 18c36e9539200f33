#pragma once

#include "async/task.h"
#include <QPointer>
#include <QStackedWidget>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

// The application's stack of screens. A pushed screen may hand a result back to its opener.
class Navigator : public QStackedWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget *parent = nullptr);
    ~Navigator() override;

    // The navigator of the application; null before the root made it or after it is gone.
    static Navigator *app();
    static void setApp(Navigator *navigator);
    // The navigator that holds `widget`.
    static Navigator *of(const QWidget *widget);
    // Whether `screen` is still a route of its navigator: false from the moment it was popped,
    // although its deletion comes later.
    static bool holds(const QWidget *screen);

    void push(QWidget *screen);
    // Completes with what the screen's pop handed back, or an invalid value when it was removed.
    Task<QVariant> pushForResult(QWidget *screen);
    void pop(const QVariant &result = {});
    // Pops `screen` if it is the top; a no-op for a screen that is already gone.
    void popScreen(QWidget *screen, const QVariant &result = {});
    void replace(QWidget *screen);
    // Pops every route above the first one, e.g. when a wizard ends on the main screen.
    void popToFirst();
    // Removes every route and leaves `screen` alone on the stack.
    void replaceAll(QWidget *screen);

    QWidget *top() const;
    int depth() const;
    QList<QWidget *> routes() const;
    bool contains(const QWidget *screen) const;

    // Runs after the current frame: after pending events, once the screen has settled.
    static void afterFrame(QObject *context, std::function<void()> action);

signals:
    void routesChanged();

private:
    struct Route;
    void removeRoute(std::size_t index, const QVariant &result);

    std::vector<std::unique_ptr<Route>> m_routes;
};
