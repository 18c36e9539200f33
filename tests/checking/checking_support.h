/*
 * Runs screens in a real, shown window over a fake backend, so that a test can click through them
 * and read back what they display and what they sent. Harness sets the backend's routes first,
 * then the stores, providers and navigator, and by default waits for the groups to load. A test
 * pushes a screen, clicks in it and looks at labels, dialogs, the snack bar and the recorded
 * requests. Those lookups give the state of the moment, so a test polls them where a change takes
 * time.
 */
#pragma once

#include "support/app_fixture.h"
#include "support/await.h"
#include "support/settled.h"

#include "screens/courses/live_scan_screen.h"
#include "state/guruh_state.h"
#include "state/test_toplam_state.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"
#include "widgets/providers.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

namespace checking {

using Json = nlohmann::ordered_json;

inline Json pupil(const char *id, const char *first, const char *last)
{
    return Json{
        {"id", id}, {"firstName", first}, {"lastName", last}, {"joinedAt", "2026-01-10T09:00:00.000Z"}};
}

// One journal group, g1, whose pupils are stored out of name order.
inline Json journalRows()
{
    Json data{{"name", "7-A"}, {"createdAt", "2026-01-10T09:00:00.000"}};
    // By first name, ignoring case, the order is p2, p3, p4, p1; a case-sensitive sort would put
    // "aziz" last. By last name it is p3, p2, p1, p4. Neither matches the stored order, so a
    // missing sort shows.
    data["students"] = Json::array({pupil("p1", "Zarina", "Olimova"), pupil("p2", "aziz", "Karimov"),
                                    pupil("p3", "Bekzod", "Azizov"), pupil("p4", "Dilnoza", "Rahimova")});
    return Json::array({Json{{"id", "g1"}, {"type", "journal_class"}, {"title", "7-A"}, {"data", data}}});
}

// The stores the checking screens reach under a provider nest, a navigator to push them on, and
// the fake backend. `routes` runs before anything asks.
struct Harness {
    explicit Harness(const std::function<void(FakeBackend &)> &routes = {}, bool loadGroups = true)
        : fixture(QStringLiteral("token-1"))
    {
        fixture.backend.onJson(QStringLiteral("GET"), QStringLiteral("/contents/my/journal"), 200,
                               journalRows());
        if (routes)
            routes(fixture.backend);
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        nest = new ProviderNest(window.get());
        navigator = new Navigator(window.get());
        layout->addWidget(navigator);
        guruh = std::make_unique<GuruhState>(*fixture.api, QStringLiteral("default"));
        toplam = std::make_unique<TestToplamState>(*fixture.api, QStringLiteral("default"));
        nest->provide(fixture.api.get());
        nest->provide(guruh.get());
        nest->provide(toplam.get());
        // The screen under the tested ones, as the main screen is in the app.
        navigator->push(new QWidget);
        window->resize(1100, 800);
        window->show();
        if (loadGroups)
            await(guruh->load());
    }
    // The window goes first, with the screens in it. Left to member order, the stores, declared
    // after it, would be destroyed while screens that were given them still exist.
    ~Harness() { window.reset(); }

    FakeBackend &backend() { return fixture.backend; }
    QWidget *top() const { return navigator->top(); }
    template <typename Screen> Screen *push(Screen *screen)
    {
        navigator->push(screen);
        drainEvents();
        return screen;
    }
    // Requests of that method whose raw path starts with `path`.
    QList<FakeBackend::Request> requests(const QString &method, const QString &path) const
    {
        QList<FakeBackend::Request> found;
        // The prefix also takes in longer paths: "/teacher/answer-keys" counts
        // "/teacher/answer-keys/d/scan-results" too, and "/" counts every request of the method.
        for (const FakeBackend::Request &request : fixture.backend.requests())
            if (request.method == method && request.path.startsWith(path))
                found << request;
        return found;
    }
    ModalLayer *layer(const QString &name = {}) const
    {
        // A closed layer may still be among the window's children, so it is skipped. An empty name
        // accepts any open layer, and null means none is open.
        for (ModalLayer *candidate : window->findChildren<ModalLayer *>())
            if (!candidate->isClosed() && (name.isEmpty() || candidate->objectName() == name))
                return candidate;
        return nullptr;
    }
    // Presses the named button of the open dialog.
    void press(const QString &buttonName) const
    {
        ModalLayer *open = layer();
        QVERIFY2(open, "no dialog open");
        auto *button = open->findChild<QPushButton *>(buttonName);
        QVERIFY2(button, qPrintable(QStringLiteral("no button ") + buttonName));
        QTest::mouseClick(button, Qt::LeftButton);
        // Waits for the dialog to close, so that a following layer() call cannot pick up the same
        // one.
        QTRY_VERIFY(open->isClosed());
    }
    QString snack() const
    {
        for (QLabel *bar : window->findChildren<QLabel *>(QStringLiteral("snackBar")))
            if (bar->isVisible())
                return bar->text();
        return {};
    }
    LiveScanScreen *scanner() const { return qobject_cast<LiveScanScreen *>(navigator->top()); }

    // Declared first and so destroyed last, because both stores are built on its api.
    ApiFixture fixture;
    std::unique_ptr<QWidget> window;
    ProviderNest *nest = nullptr;
    Navigator *navigator = nullptr;
    std::unique_ptr<GuruhState> guruh;
    std::unique_ptr<TestToplamState> toplam;
};

inline void click(QWidget *widget)
{
    // Catches the null that a lookup gives for a missing widget, before rect() is called on it.
    QVERIFY2(widget, "nothing to click");
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

inline QString labelText(const QWidget *within, const char *name)
{
    auto *label = within->findChild<QLabel *>(QString::fromLatin1(name));
    // A missing label gives a text such as "<no keyDate>", so the caller's comparison fails and
    // names the label.
    return label ? label->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

// "title | line" of each row, the line left out where a row has none.
inline QStringList rowTexts(const QList<QAbstractButton *> &rows)
{
    QStringList texts;
    for (const QAbstractButton *row : rows) {
        QString text = labelText(row, "rowTitle");
        if (auto *line = row->findChild<QLabel *>(QStringLiteral("rowLine")))
            text += QStringLiteral(" | ") + line->text();
        texts << text;
    }
    return texts;
}

} // namespace checking
