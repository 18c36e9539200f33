#pragma once

#include "shell/shell_support.h"
#include "support/content_rows.h"

#include "screens/contents/content_cards.h"
#include "screens/contents/contents_screen.h"
#include "state/course_state.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

// Test data rows carry a category.
Q_DECLARE_METATYPE(library::Cat)

namespace library_test {

using Json = nlohmann::ordered_json;
using namespace content_rows;

inline Common st(const char *status, bool isFree = true, double price = 0)
{
    Common c;
    c.status = status;
    c.isFree = isFree;
    c.price = price;
    return c;
}

// The whole application with the library pushed over its main screen.
struct LibraryApp {
    // What a step waits for at most; a loaded machine can take seconds, and a wait ends as soon as
    // its condition holds.
    static constexpr int kWaitMs = 20000;

    explicit LibraryApp(Json rows, QSize size = QSize(1280, 800), bool waitForLoad = true,
                        FakeBackend::Handler contents = {})
        // The library's replies are in place before the start: a start that asked for the list
        // before they were found nothing there, and under load the list then never loaded.
        : app(QStringLiteral("token-1"), size, std::nullopt, std::nullopt,
              [&rows, &contents](FakeBackend &b) {
                  if (contents)
                      b.on(QStringLiteral("GET"), QStringLiteral("/contents/my"), contents);
                  else
                      b.onJson(QStringLiteral("GET"), QStringLiteral("/contents/my"), 200, rows);
                  b.onJson(QStringLiteral("GET"), QStringLiteral("/content-folders"), 200, Json::array());
                  b.onJson(QStringLiteral("GET"), QStringLiteral("/teacher/test-share/shared-with-me"), 200,
                           Json::array());
              })
    {
        app.waitForMain();
        screen = new ContentsScreen;
        Navigator::app()->push(screen);
        if (waitForLoad) {
            const bool loaded = shell::waitUntil([this] {
                auto *courses = screen->bound<CourseState>();
                return courses && courses->loadedOnce() && !courses->isLoading();
            });
            // A test that goes on without the list fails later; this says why.
            if (!loaded)
                qWarning("the courses' list did not load within the wait: %s", loadState().constData());
            if (!settle())
                qWarning("the library's requests were still running after the wait");
        }
    }

    // Until the screens' requests were answered and what they set off ran.
    bool settle() const { return networkIdle(*app.fixture.api, kWaitMs); }

    QByteArray loadState() const
    {
        const auto *courses = screen->bound<CourseState>();
        if (!courses)
            return "no courses' store";
        return QByteArrayLiteral("loaded once ") + (courses->loadedOnce() ? "yes" : "no") +
               QByteArrayLiteral(", loading ") + (courses->isLoading() ? "yes" : "no");
    }

    FakeBackend &backend() { return app.fixture.backend; }
    QWidget *window() { return app.window.get(); }

    QStringList titles() const
    {
        QStringList out;
        for (library::ContentCard *card : screen->cards())
            out << card->data().title;
        return out;
    }
    library::ContentCard *card(const QString &id) const
    {
        for (library::ContentCard *card : screen->cards())
            if (card->property("contentId").toString() == id)
                return card;
        return nullptr;
    }

    int count(const QString &method, const QString &route) const
    {
        int n = 0;
        for (const FakeBackend::Request &r : app.fixture.backend.requests())
            n += r.method == method && r.route == route;
        return n;
    }
    // Requests of a route made after the last request of another.
    int countAfter(const QString &method, const QString &route, const QString &afterMethod,
                   const QString &afterRoute) const
    {
        const QList<FakeBackend::Request> all = app.fixture.backend.requests();
        int start = -1;
        for (int i = 0; i < all.size(); ++i)
            if (all[i].method == afterMethod && all[i].route == afterRoute)
                start = i;
        int n = 0;
        for (int i = start + 1; start >= 0 && i < all.size(); ++i)
            n += all[i].method == method && all[i].route == route;
        return n;
    }
    std::optional<FakeBackend::Request> last(const QString &method, const QString &route) const
    {
        std::optional<FakeBackend::Request> found;
        for (const FakeBackend::Request &r : app.fixture.backend.requests())
            if (r.method == method && r.route == route)
                found = r;
        return found;
    }

    // A visible button of an open layer with that text (or accessible name).
    QAbstractButton *button(const QString &text) const
    {
        for (QAbstractButton *b : app.window->findChildren<QAbstractButton *>()) {
            if (!b->isVisible())
                continue;
            if (b->text() == text || b->accessibleName() == text)
                return b;
        }
        return nullptr;
    }
    bool click(const QString &text, int timeoutMs = kWaitMs) const
    {
        QAbstractButton *found = nullptr;
        shell::waitUntil([&] { return (found = button(text)) != nullptr; }, timeoutMs);
        if (!found)
            return false;
        found->click();
        settle();
        return true;
    }
    ModalLayer *openLayer(const QString &name = {}) const
    {
        for (ModalLayer *layer : app.window->findChildren<ModalLayer *>())
            if (!layer->isClosed() && layer->isVisible() && (name.isEmpty() || layer->objectName() == name))
                return layer;
        return nullptr;
    }
    ModalLayer *waitLayer(const QString &name = {}) const
    {
        ModalLayer *layer = nullptr;
        shell::waitUntil([&] { return (layer = openLayer(name)) != nullptr; }, kWaitMs);
        return layer;
    }
    QStringList layerTexts(ModalLayer *layer) const
    {
        QStringList out;
        for (QLabel *label : layer->findChildren<QLabel *>())
            out << label->text();
        return out;
    }
    QString snack() const
    {
        QLabel *bar = nullptr;
        for (QLabel *label : app.window->findChildren<QLabel *>(QStringLiteral("snackBar")))
            bar = label;
        return bar ? bar->text() : QString();
    }
    bool waitSnack(const QString &piece) const
    {
        return shell::waitUntil([&] { return snack().contains(piece); }, kWaitMs);
    }

    shell::ShellApp app;
    ContentsScreen *screen = nullptr;
};

} // namespace library_test
