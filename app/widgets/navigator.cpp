#include "widgets/navigator.h"

#include "async/awaiters.h"

#include <QApplication>
#include <QTimer>

#include <utility>

namespace {

QPointer<Navigator> g_app;

// Emits once when its route leaves the stack.
class ResultSlot : public QObject {
    Q_OBJECT
public:
    QVariant result;
    bool done = false;
    void finish(const QVariant &value)
    {
        if (done)
            return;
        done = true;
        result = value;
        emit finished();
    }
signals:
    void finished();
};

} // namespace

struct Navigator::Route {
    QPointer<QWidget> screen;
    std::shared_ptr<ResultSlot> slot = std::make_shared<ResultSlot>();
};

Navigator::Navigator(QWidget *parent) : QStackedWidget(parent)
{
}

Navigator::~Navigator()
{
    // The routes leave the stack first: a coroutine that waited for its screen's result resumes
    // here and must find its screen gone, not on a stack that is being taken apart.
    const std::vector<std::unique_ptr<Route>> routes = std::exchange(m_routes, {});
    for (const auto &route : routes)
        route->slot->finish({});
}

Navigator *Navigator::app()
{
    return g_app.data();
}

void Navigator::setApp(Navigator *navigator)
{
    g_app = navigator;
}

Navigator *Navigator::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *navigator = qobject_cast<Navigator *>(const_cast<QWidget *>(w)))
            return navigator;
    }
    return app();
}

void Navigator::push(QWidget *screen)
{
    auto route = std::make_unique<Route>();
    route->screen = screen;
    addWidget(screen);
    setCurrentWidget(screen);
    m_routes.push_back(std::move(route));
    screen->setFocus();
    emit routesChanged();
}

Task<QVariant> Navigator::pushForResult(QWidget *screen)
{
    push(screen);
    std::shared_ptr<ResultSlot> slot = m_routes.back()->slot;
    if (!slot->done)
        co_await async::signal(slot.get(), &ResultSlot::finished);
    const QVariant result = slot->result;
    co_return result;
}

bool Navigator::holds(const QWidget *screen)
{
    const Navigator *navigator = screen ? of(screen) : nullptr;
    return navigator && navigator->contains(screen);
}

void Navigator::removeRoute(std::size_t index, const QVariant &result)
{
    std::unique_ptr<Route> route = std::move(m_routes[index]);
    m_routes.erase(m_routes.begin() + static_cast<std::ptrdiff_t>(index));
    if (route->screen) {
        // A screen on its way out is neither repainted nor re-enabled for painting: the stack
        // turns updates off and on over all its screens while it switches, which marked every
        // widget of a big screen dirty and then took each one off that list as it was hidden.
        route->screen->setUpdatesEnabled(false);
        // Hiding a screen that holds the focus makes Qt look for the next focusable widget
        // along the whole focus chain, a big screen's thousands of widgets included.
        QWidget *focus = QApplication::focusWidget();
        const bool hadFocus = focus && route->screen->isAncestorOf(focus);
        if (hadFocus)
            focus->clearFocus();
        removeWidget(route->screen);
        // The screen now on top takes the focus the leaving one had.
        if (QWidget *shown = currentWidget(); hadFocus && shown && shown != route->screen)
            shown->setFocus();
        route->screen->deleteLater();
    }
    route->slot->finish(result);
}

void Navigator::pop(const QVariant &result)
{
    if (m_routes.size() <= 1)
        return;
    removeRoute(m_routes.size() - 1, result);
    if (QWidget *screen = top())
        setCurrentWidget(screen);
    emit routesChanged();
}

void Navigator::popScreen(QWidget *screen, const QVariant &result)
{
    if (screen && top() == screen)
        pop(result);
}

void Navigator::popToFirst()
{
    while (depth() > 1)
        pop();
}

void Navigator::replace(QWidget *screen)
{
    if (m_routes.empty())
        return push(screen);
    const std::size_t last = m_routes.size() - 1;
    push(screen);
    removeRoute(last, {});
    emit routesChanged();
}

void Navigator::replaceAll(QWidget *screen)
{
    push(screen);
    while (m_routes.size() > 1)
        removeRoute(0, {});
    emit routesChanged();
}

QWidget *Navigator::top() const
{
    return m_routes.empty() ? nullptr : m_routes.back()->screen.data();
}

int Navigator::depth() const
{
    return static_cast<int>(m_routes.size());
}

QList<QWidget *> Navigator::routes() const
{
    QList<QWidget *> list;
    for (const auto &route : m_routes)
        list << route->screen.data();
    return list;
}

bool Navigator::contains(const QWidget *screen) const
{
    for (const auto &route : m_routes) {
        if (route->screen == screen)
            return true;
    }
    return false;
}

void Navigator::afterFrame(QObject *context, std::function<void()> action)
{
    QTimer::singleShot(0, context, std::move(action));
}

#include "navigator.moc"
