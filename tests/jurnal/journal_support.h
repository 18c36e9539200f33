#pragma once

#include "shell/shell_support.h"

#include "state/guruh_state.h"
#include "state/vazifa_state.h"
#include "widgets/providers.h"

#include "l10n/locale_controller.h"
#include "screens/jurnal/jurnal_screen.h"
#include "support/settled.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include <nlohmann/json.hpp>

namespace journal {

using Json = nlohmann::ordered_json;

inline Json J(const char *text)
{
    return Json::parse(text);
}

inline Json pupil(const char *id, const char *first, const char *last, const char *joinedAt,
                  bool offline = false, const char *code = "")
{
    return Json{{"id", id},         {"userCode", code},     {"firstName", first},
                {"lastName", last}, {"joinedAt", joinedAt}, {"isOffline", offline}};
}

inline Json groupRow(const char *id, const char *title, Json data = Json::object())
{
    Json row{{"id", id}, {"type", "journal_class"}, {"title", title}};
    row["data"] = std::move(data);
    return row;
}

// Three groups: 7-A with two pupils and a colour, "ABC kimyo" with none, "Fizika abc" without a date.
inline Json sampleGroups()
{
    Json first{{"createdAt", "2025-12-31T21:05:00.000"}, {"color", "#10B981"}};
    first["students"] = Json::array({pupil("s1", "Ali", "Valiyev", "2024-01-01T00:00:00.000Z", false, "U1"),
                                     pupil("s2", "Bobur", "Aliyev", "2025-03-05T10:00:00.000Z", true)});
    Json second{{"createdAt", "2026-03-01T09:07:00.000"}};
    Json third{{"createdAt", "2026-02-05T09:07:00.000"}, {"color", "not a colour"}};
    return Json::array({groupRow("g1", "7-A", first), groupRow("g2", "ABC kimyo", second),
                        groupRow("g3", "Fizika abc", third)});
}

// Answers every PATCH of a group with its data echoed back, or with `status` when it is not 200.
inline void echoPatches(FakeBackend &backend, int status = 200)
{
    backend.onPrefix(QStringLiteral("PATCH"), QStringLiteral("/contents/"),
                     [status](const FakeBackend::Request &request) {
                         if (status != 200)
                             return FakeBackend::json(status, Json{{"message", "down"}});
                         Json reply{{"type", "journal_class"}};
                         reply["id"] = request.route.mid(int(strlen("/contents/"))).toStdString();
                         reply["title"] = request.json()["title"];
                         reply["data"] = request.json()["data"];
                         return FakeBackend::json(200, reply);
                     });
}

inline QString labelText(const QWidget *within, const char *name)
{
    auto *label = within->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

template <typename T = QWidget> T *child(const QWidget *within, const QString &name)
{
    return within->findChild<T *>(name);
}

// The text and colour of the snack bar showing now.
struct Snack {
    QString text;
    QColor background;
};

inline void click(QWidget *widget, Qt::MouseButton button = Qt::LeftButton)
{
    QVERIFY2(widget, "nothing to click");
    QTest::mouseClick(widget, button, {}, widget->rect().center());
}

// The journal's stores under a provider nest, with a navigator to push pages on, against the
// fake backend. `routes` runs before the stores are made, so their first loads find their replies.
struct Harness {
    explicit Harness(std::function<void(FakeBackend &)> routes = {},
                     std::optional<QString> cache = std::nullopt, QSize size = QSize(1280, 800))
        : fixture(QStringLiteral("token-1"))
    {
        fixture.backend.onJson(QStringLiteral("GET"), QStringLiteral("/homework"), 200, Json::array());
        if (routes)
            routes(fixture.backend);
        if (cache)
            fixture.preferences.setString(QStringLiteral("cache_journal_classes"), *cache);
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        nest = new ProviderNest(window.get());
        navigator = new Navigator(window.get());
        layout->addWidget(navigator);
        guruh = std::make_unique<GuruhState>(*fixture.api, QStringLiteral("default"));
        vazifa = std::make_unique<VazifaState>(*fixture.api, QStringLiteral("default"));
        nest->provide(fixture.api.get());
        nest->provide(guruh.get());
        nest->provide(vazifa.get());
        // The screen under the tested ones, as the main screen is in the app: the last one never pops.
        navigator->push(new QWidget);
        window->resize(size);
        window->show();
    }
    ~Harness() { window.reset(); }

    template <typename Screen> Screen *push(Screen *screen)
    {
        navigator->push(screen);
        drainEvents();
        return screen;
    }
    QWidget *top() const { return navigator->top(); }
    QStringList groupNames() const
    {
        QStringList names;
        for (const Guruh &g : guruh->items())
            names << g.name;
        return names;
    }

    ApiFixture fixture;
    std::unique_ptr<QWidget> window;
    ProviderNest *nest = nullptr;
    Navigator *navigator = nullptr;
    std::unique_ptr<GuruhState> guruh;
    std::unique_ptr<VazifaState> vazifa;
};

inline std::optional<Snack> snack(const Harness &h)
{
    for (QLabel *bar : h.window->findChildren<QLabel *>(QStringLiteral("snackBar")))
        if (bar->isVisible() && !bar->property("background").isNull())
            return Snack{bar->text(), bar->property("background").value<QColor>()};
    return std::nullopt;
}

// English while in scope, told to the widgets as the root tells them; Uzbek again afterwards,
// also when a check failed on the way.
struct EnglishForAWhile {
    explicit EnglishForAWhile(QWidget *window) : window(window) { set(QStringLiteral("en")); }
    ~EnglishForAWhile() { set(QStringLiteral("uz")); }
    void set(const QString &code)
    {
        LocaleController::instance().setLocale(code);
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(window, &change);
    }
    QWidget *window;
};

inline ModalLayer *layer(const Harness &h, const QString &name)
{
    for (ModalLayer *candidate : h.window->findChildren<ModalLayer *>(name))
        if (!candidate->isClosed())
            return candidate;
    return nullptr;
}

} // namespace journal
