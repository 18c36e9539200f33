#pragma once

#include "practice_support.h"

#include "support/app_fixture.h"
#include "support/fake_backend.h"

#include "utils/pdf_save.h"
#include "widgets/app_bar.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"
#include "widgets/providers.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>

namespace olympiad_test {

using Json = nlohmann::ordered_json;

// The arithmetic screens over the application's stack, with the REST client under a provider
// nest, against the fake backend. `routes` runs before anything is pushed.
struct Harness {
    explicit Harness(std::function<void(FakeBackend &)> routes = {}, QSize size = QSize(1000, 800))
        : fixture(QStringLiteral("token-1"))
    {
        if (routes)
            routes(fixture.backend);
        window = std::make_unique<QWidget>();
        theme = new ThemeScope(window.get());
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        nest = new ProviderNest(window.get());
        nest->provide(fixture.api.get());
        navigator = new Navigator(window.get());
        layout->addWidget(navigator);
        // The screen under the tested ones, as the main screen is in the app.
        navigator->push(new QWidget);
        window->resize(size);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("window not exposed");
    }
    ~Harness()
    {
        pdfsave::setSavePathHandler({});
        window.reset();
    }

    template <typename Screen> Screen *push(Screen *screen)
    {
        navigator->push(screen);
        QCoreApplication::processEvents();
        return screen;
    }
    QWidget *top() const { return navigator->top(); }
    FakeBackend &backend() { return fixture.backend; }
    int count(const QString &method, const QString &route) const
    {
        int n = 0;
        for (const FakeBackend::Request &request : fixture.backend.requests())
            n += request.method == method && request.route == route;
        return n;
    }
    std::optional<FakeBackend::Request> last(const QString &method, const QString &route) const
    {
        std::optional<FakeBackend::Request> found;
        for (const FakeBackend::Request &request : fixture.backend.requests())
            if (request.method == method && request.route == route)
                found = request;
        return found;
    }
    // The text of the snack bar showing now; empty without one.
    QString snack() const
    {
        for (QLabel *bar : window->findChildren<QLabel *>(QStringLiteral("snackBar")))
            if (bar->isVisible())
                return bar->text();
        return {};
    }
    QColor snackColour() const
    {
        for (QLabel *bar : window->findChildren<QLabel *>(QStringLiteral("snackBar")))
            if (bar->isVisible())
                return bar->property("background").value<QColor>();
        return {};
    }
    void dropSnacks() const
    {
        for (QLabel *bar : window->findChildren<QLabel *>(QStringLiteral("snackBar")))
            bar->hide();
    }
    ModalLayer *layer() const
    {
        for (ModalLayer *candidate : window->findChildren<ModalLayer *>())
            if (!candidate->isClosed())
                return candidate;
        return nullptr;
    }

    ApiFixture fixture;
    std::unique_ptr<QWidget> window;
    ThemeScope *theme = nullptr;
    ProviderNest *nest = nullptr;
    Navigator *navigator = nullptr;
};

// A rebuilt page gets its sizes on the event loop's next layout pass, before anyone can see a
// control to press it; a press sooner lands on a control without a size and does nothing.
inline void click(QWidget *widget)
{
    QVERIFY2(widget, "nothing to click");
    QPointer<QWidget> target(widget);
    for (int pass = 0; pass < 4; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QTRY_VERIFY2(target && !target->rect().isEmpty(), "the control was never laid out");
    QVERIFY2(widget->isEnabled(), qPrintable(widget->objectName() + QStringLiteral(" is disabled")));
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

template <typename T = QWidget> T *named(const QWidget *within, const QString &name)
{
    for (T *found : within->findChildren<T *>(name))
        if (!found->property("leaving").toBool() && found->isVisibleTo(within->window()))
            return found;
    return nullptr;
}

inline QString textOf(const QWidget *within, const QString &name)
{
    auto *label = named<QLabel>(within, name);
    return label ? label->text() : QStringLiteral("<no %1>").arg(name);
}

// A JSON body as sent, for comparing with the key order kept.
inline QString bodyText(const FakeBackend::Request &request)
{
    return QString::fromStdString(request.json().dump());
}

} // namespace olympiad_test
