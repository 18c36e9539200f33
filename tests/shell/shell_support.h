#pragma once

#include "support/app_fixture.h"
#include "support/settled.h"

#include "l10n/locale_controller.h"
#include "root/tovrel_teacher_app.h"
#include "screens/main_screen.h"
#include "state/teacher_auth_state.h"
#include "theme/app_theme.h"

#include <QLabel>

#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>

namespace shell {

inline nlohmann::ordered_json sampleTeacher()
{
    return {{"id", "t-1"},
            {"firstName", "Aziza"},
            {"lastName", "Karimova"},
            {"phone", "+998901234567"},
            {"specializationKey", "math"},
            {"specializationTitle", "Matematika"}};
}

// Waits for `done` with a generous bound: on a loaded machine a sample load can take seconds,
// and a condition that holds ends the wait at once.
template <typename Predicate> bool waitUntil(Predicate done, int timeoutMs = 30000)
{
    return waitFor(done, timeoutMs);
}

// The whole application in a window of its own against a fake backend: the root as the module
// puts it into the engine's view.
struct ShellApp {
    explicit ShellApp(std::optional<QString> token, QSize size = QSize(1280, 800),
                      std::optional<QString> baseUrl = std::nullopt,
                      std::optional<QString> savedLocale = std::nullopt,
                      const std::function<void(FakeBackend &)> &routes = {})
        : fixture(token)
    {
        if (savedLocale)
            fixture.preferences.setString(QStringLiteral("app_locale"), *savedLocale);
        if (baseUrl) {
            // A backend that cannot be reached.
            fixture.api = std::make_unique<ApiService>(fixture.preferences,
                                                       std::make_unique<MemoryTokenVault>(token), *baseUrl);
            async::waitFor(fixture.api->loadToken());
        }
        fixture.backend.onJson(QStringLiteral("GET"), QStringLiteral("/auth/me"), 200, sampleTeacher());
        fixture.backend.onJson(QStringLiteral("GET"), QStringLiteral("/sales"), 200,
                               nlohmann::ordered_json::array());
        // A test's own replies, in place before the start asks for them.
        if (routes)
            routes(fixture.backend);
        LocaleController::instance().load(fixture.preferences);
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        root = new TovrelTeacherApp(fixture.preferences, *fixture.api, window.get());
        layout->addWidget(root);
        window->resize(size);
        window->show();
    }
    ~ShellApp()
    {
        window.reset();
        LocaleController::instance().forget(fixture.preferences);
        // Leaves the next test in the light theme it starts with.
        isDarkMode().setValue(false);
    }

    template <typename T> T *find() const { return root->findChild<T *>(); }
    MainScreen *waitForMain()
    {
        waitUntil([this] { return find<MainScreen>() && find<MainScreen>()->isVisible(); });
        return find<MainScreen>();
    }

    ApiFixture fixture;
    std::unique_ptr<QWidget> window;
    TovrelTeacherApp *root = nullptr;
};

inline int requestsTo(const FakeBackend &backend, const QString &route)
{
    int count = 0;
    for (const auto &request : backend.requests())
        count += request.route == route;
    return count;
}

// A body's text with its keys sorted, to compare bodies whatever the order of their keys.
inline QString dump(const nlohmann::ordered_json &value)
{
    return QString::fromStdString(nlohmann::json::parse(value.dump()).dump());
}

} // namespace shell
