// The profile tab (top and foot), each of its sheets, the avatar preview and the edit page with
// its photo options.
#include "shots.h"

#include "sample_data.h"
#include "shell/shell_support.h"

#include "screens/auth/pin_screen.h"
#include "screens/main_screen.h"
#include "screens/profil/edit_profil_screen.h"
#include "screens/profil/profil_screen.h"
#include "screens/profil/profil_sheets.h"
#include "screens/profil/security_sheet.h"
#include "services/app_lock_throttle.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"

#include "state/profil_state.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <cstdio>

namespace {

using Json = nlohmann::ordered_json;

// Builds one entry of the /promo/codes reply. Only the id, code, percentage and status differ
// between entries; the explicit Json::array keeps contentTypes a list even with a single element.
Json promo(const char *id, const char *code, int percent, const char *status)
{
    return {{"id", id},
            {"code", code},
            {"discountPercent", percent},
            {"contentTypes", Json::array({"course"})},
            {"createdAt", "2026-03-01T09:00:00Z"},
            {"status", status}};
}

// Handed to ShellApp as its last argument by renderProfile, so these replies decide what the tab
// and its sheets have to show.
void profileFill(FakeBackend &backend)
{
    sample::installProfile(backend);
    // A handler rather than a fixed reply: the teacher object is put together again on each
    // request. The profile fields are copied in last, so they win over a sample teacher key of the
    // same name.
    backend.on("GET", "/auth/me", [](const FakeBackend::Request &) {
        Json teacher = shell::sampleTeacher();
        teacher["shortCode"] = "1042";
        teacher["warnings"] = 2;
        // Held in a named object because items() refers to the object it is called on, which must
        // outlive the loop.
        const Json fields = sample::profileFields();
        for (const auto &[key, value] : fields.items())
            teacher[key] = value;
        return FakeBackend::json(200, teacher);
    });
    backend.onJson("GET", "/promo/codes", 200,
                   Json::array({promo("p1", "BAHOR20", 20, "active"), promo("p2", "KURS10", 10, "active"),
                                promo("p3", "ESKI5", 5, "used")}));
    // Ids count from 0 and last names from 1, so the first entry is s0 with last name "1" and the
    // last is s23 with "24".
    Json subscribers = Json::array();
    for (int i = 0; i < 24; ++i)
        subscribers.push_back({{"id", "s" + std::to_string(i)},
                               {"firstName", "O'quvchi"},
                               {"lastName", std::to_string(i + 1)}});
    backend.onJson("GET", "/teacher/subscribers", 200, subscribers);
}

// A made-up portrait: a face-like disc on a warm gradient, as the data URI an upload leaves.
QString samplePhoto()
{
    // A new QImage holds uninitialised pixels; the gradient fill below covers the whole rectangle,
    // so none of them reach the JPEG.
    QImage picture(256, 256, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient fill(0, 0, 256, 256);
    fill.setColorAt(0, QColor(0xF5, 0x9E, 0x0B));
    fill.setColorAt(1, QColor(0xEC, 0x48, 0x99));
    painter.fillRect(picture.rect(), fill);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFD, 0xE6, 0xD3));
    painter.drawEllipse(QRectF(78, 52, 100, 112));
    painter.setBrush(QColor(0x3B, 0x2F, 0x2F));
    // drawPie counts angles in sixteenths of a degree, so 180 * 16 is a half turn and draws the
    // upper half of the ellipse. Its centre is at y = 150 + 90 = 240, which gives shoulders from y
    // 150 to 240, drawn over the lower edge of the face that ends at y 164.
    painter.drawPie(QRectF(40, 150, 176, 180), 0, 180 * 16);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", 85);
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(bytes.toBase64());
}

// Sets the language, waits for the main screen and selects the Profile tab before looking for the
// screen. The result is null when the main screen does not appear or no profile screen is found,
// so callers must check it.
ProfilScreen *openProfile(shell::ShellApp &app, const ShotVariant &look)
{
    LocaleController::instance().setLocale(look.language);
    MainScreen *main = app.waitForMain();
    if (!main)
        return nullptr;
    main->selectTab(MainScreen::Profile);
    auto *profile = app.find<ProfilScreen>();
    settle(500);
    return profile;
}

// Walks one app through a fixed series of states and returns how many shots failed to save. The
// order matters: the Telegram link and the photo change the stored state and stay, so the shots
// without them come first.
int renderProfile(const ShotVariant &look)
{
    shell::ShellApp app(QStringLiteral("token-1"), look.size, std::nullopt, std::nullopt, profileFill);
    ProfilScreen *profile = openProfile(app, look);
    if (!profile) {
        std::printf("FAILED: no profile tab for %s\n", qPrintable(look.suffix));
        return 1;
    }
    QWidget *window = app.window.get();
    int failures = 0;
    failures += !look.save(window, QStringLiteral("profile_tab"));
    QScrollBar *bar = profile->scrollArea()->verticalScrollBar();
    // Half of the scroll range, not half of the page height: with a maximum of 900 the view starts
    // at 450.
    bar->setValue(bar->maximum() / 2);
    settle(200);
    failures += !look.save(window, QStringLiteral("profile_tab_middle"));
    bar->setValue(bar->maximum());
    settle(200);
    failures += !look.save(window, QStringLiteral("profile_tab_end"));
    // Back to the top, so the sheets open over the header and the later photo shot has the header
    // in view.
    bar->setValue(0);

    profile->showBioSheet();
    settle(300);
    failures += !look.save(window, QStringLiteral("profile_bio_sheet"));
    // Each sheet is closed before the next one opens; otherwise the layers would pile up in the
    // following shots.
    closeLayers(window);
    profile->showContactSheet();
    settle(300);
    failures += !look.save(window, QStringLiteral("profile_contact_sheet"));
    closeLayers(window);
    // The cast is needed to reach isLoading() and holds only as long as showWarningSheet() returns
    // a WarningSheet.
    auto *warnings = static_cast<WarningSheet *>(profile->showWarningSheet());
    shell::waitUntil([warnings] { return !warnings->isLoading(); });
    settle(300);
    failures += !look.save(window, QStringLiteral("profile_warnings_sheet"));
    closeLayers(window);
    profile::showDocsSheet(profile);
    settle(300);
    failures += !look.save(window, QStringLiteral("profile_docs_sheet"));
    closeLayers(window);
    profile::showBlockedSheet(profile);
    settle(300);
    failures += !look.save(window, QStringLiteral("profile_blocked_sheet"));
    closeLayers(window);
    profile->showAvatarPreview();
    settle(300);
    failures += !look.save(window, QStringLiteral("profile_avatar_preview"));
    closeLayers(window);

    // The security sheet, before and after the Telegram link, with the sample sessions and devices.
    auto waitSheet = [](SecuritySheet *sheet) {
        // Both lists must have finished loading, since either one could still show its loading
        // state in the shot.
        shell::waitUntil(
            [sheet] { return !sheet->sessions()->isLoading() && !sheet->devices()->isLoading(); });
    };
    SecuritySheet *security = profile->showSecuritySheet();
    waitSheet(security);
    settle(300);
    failures += !look.save(window, QStringLiteral("profile_security_sheet"));
    closeLayers(window);
    if (auto *store = profile->bound<ProfilState>()) {
        // The reply changes only after the unlinked sheet has been saved. The store must then
        // fetch the status again, and the wait ends once it reports the link, before the sheet is
        // reopened.
        app.fixture.backend.onJson("GET", "/telegram/teacher/status", 200, Json{{"linked", true}});
        store->refreshTelegramStatus();
        shell::waitUntil([store] { return store->telegramLinked(); });
    }
    security = profile->showSecuritySheet();
    waitSheet(security);
    settle(300);
    failures += !look.save(window, QStringLiteral("profile_security_sheet_linked"));
    // Scrolls the sheet to its end, because the shot above shows only its top.
    if (auto *area = security->findChild<QScrollArea *>()) {
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        settle(200);
        failures += !look.save(window, QStringLiteral("profile_security_sheet_sessions"));
    }
    closeLayers(window);

    // The lock screen during a pause after five wrong codes.
    Preferences &preferences = app.fixture.preferences;
    // The failures are counted straight into the preferences, with no codes typed, and before the
    // PinScreen is built on those same preferences.
    PinScreen::setPin(preferences, QStringLiteral("1234"));
    for (int i = 0; i < app_lock::kFreeTries; ++i)
        app_lock::countFailure(preferences);
    auto *lock = new PinScreen(preferences, PinScreenMode::enter);
    Navigator::of(profile)->push(lock);
    settle(400);
    failures += !look.save(window, QStringLiteral("profile_lock_paused"));
    // The lock screen goes first, then the failure count and the PIN, so the remaining shots start
    // without a lock.
    Navigator::of(profile)->popScreen(lock);
    app_lock::clearFailures(preferences);
    PinScreen::removePin(preferences);
    settle(300);

    // With a photo: the header, the preview and the edit page show the picture.
    if (auto *store = profile->bound<ProfilState>())
        store->updateProfile(false, {}, {}, samplePhoto());
    settle(400);
    failures += !look.save(window, QStringLiteral("profile_tab_photo"));
    profile->showAvatarPreview();
    settle(300);
    failures += !look.save(window, QStringLiteral("profile_avatar_preview_photo"));
    closeLayers(window);

    // Goes through the real button, so the edit page is opened by the screen's own handler and has
    // to be looked up afterwards.
    profile->editButton()->click();
    settle(400);
    auto *edit = app.find<EditProfilScreen>();
    if (!edit) {
        std::printf("FAILED: no edit page for %s\n", qPrintable(look.suffix));
        return failures + 1;
    }
    failures += !look.save(window, QStringLiteral("profile_edit"));
    edit->showPhotoOptions();
    settle(300);
    failures += !look.save(window, QStringLiteral("profile_edit_photo_options"));
    closeLayers(window);
    return failures;
}

} // namespace

TOVREL_REGISTER_SHOTS(profile, renderProfile);
