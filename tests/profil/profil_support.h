#pragma once

#include "shell/shell_support.h"

#include "screens/auth/pin_screen.h"
#include "screens/home/home_widgets.h"
#include "screens/main_screen.h"
#include "screens/profil/profil_screen.h"
#include "screens/profil/security_sheet.h"
#include "state/profil_state.h"
#include "widgets/modal_layer.h"

#include <QLabel>
#include <QtTest>

#include <mutex>

namespace profiltest {

using Json = nlohmann::ordered_json;

// The whole application on the profile tab, against a fake backend with the given routes.
struct ProfileApp {
    explicit ProfileApp(const std::function<void(FakeBackend &)> &routes = {},
                        Json teacher = shell::sampleTeacher())
        : app(QStringLiteral("token-1"), QSize(1280, 800), std::nullopt, std::nullopt,
              [&routes, &teacher](FakeBackend &backend) {
                  backend.onJson(QStringLiteral("GET"), QStringLiteral("/auth/me"), 200, teacher);
                  if (routes)
                      routes(backend);
              })
    {
        MainScreen *main = app.waitForMain();
        if (!main)
            return;
        main->selectTab(MainScreen::Profile);
        profile = app.find<ProfilScreen>();
        // The start's loads are done, so a test counts only its own requests.
        networkIdle(*app.fixture.api);
    }

    ProfilState *store() const { return profile->bound<ProfilState>(); }
    FakeBackend &backend() { return app.fixture.backend; }
    QList<FakeBackend::Request> requestsTo(const QString &method, const QString &route) const
    {
        QList<FakeBackend::Request> found;
        for (const FakeBackend::Request &request : app.fixture.backend.requests())
            if (request.method == method && request.route == route)
                found << request;
        return found;
    }
    // The snack bar shown now, or none.
    QLabel *snack() const { return app.window->findChild<QLabel *>(QStringLiteral("snackBar")); }

    shell::ShellApp app;
    ProfilScreen *profile = nullptr;
};

// The layer's scrim, pressed outside its card.
inline void pressScrim(ModalLayer *layer)
{
    QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(4, 4));
}

inline void typeCode(PinScreen *pin, const QString &code)
{
    for (const QChar digit : code)
        QTest::mouseClick(pin->key(digit.digitValue()), Qt::LeftButton);
}

// A held reply: the handler waits until the test opens the gate.
struct HeldReply {
    std::shared_ptr<ReplyGate> gate = std::make_shared<ReplyGate>();
    FakeBackend::Handler handler(int status, Json body) const
    {
        auto held = gate;
        return [held, status, body](const FakeBackend::Request &) {
            held->wait();
            return FakeBackend::json(status, body);
        };
    }
};

inline bool isGreen(const QLabel *snack)
{
    return snack && snack->property("background").value<QColor>() == AppAccent::green;
}

inline SecuritySheet *openSheet(ProfileApp &f)
{
    QTest::mouseClick(f.profile->securityRow(), Qt::LeftButton);
    return f.app.root->findChild<SecuritySheet *>();
}

} // namespace profiltest
