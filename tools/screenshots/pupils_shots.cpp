// A class screen's pupil tiles, their action sheet and its sheets and dialogs, the offline
// pupil form and the subscriber picker.
#include "shots.h"

#include "shell/shell_support.h"

#include "screens/jurnal/guruh_card.h"
#include "screens/jurnal/jurnal_screen.h"
#include "screens/jurnal/obunachi_tanlash_screen.h"
#include "screens/jurnal/oflayn_oquvchi_qoshish_screen.h"
#include "screens/jurnal/sinf_screen.h"
#include "screens/jurnal/student_tile.h"
#include "widgets/form_controls.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>

#include <cstdio>

namespace {

using Json = nlohmann::ordered_json;

// Shared by the class lists and the subscriber list, so a pupil has the same shape in both. The
// offline pupil is given an empty code.
Json pupilsPupil(const char *id, const char *first, const char *last, const char *joinedAt, bool offline,
                 const char *code)
{
    return Json{{"id", id},         {"userCode", code},     {"firstName", first},
                {"lastName", last}, {"joinedAt", joinedAt}, {"isOffline", offline}};
}

// Three classes that differ on purpose: g1 has three pupils with the offline one last, g2 has no
// colour, g3 has no pupils. renderPupils addresses the pupils of g1 by position, so reordering
// them changes what its shots show.
Json pupilsGroups()
{
    // Only this pupil has contact data. The details, SMS and edit form shots all use it, at index
    // 2 of g1.
    Json offline = pupilsPupil("s3", "Jasur", "Tursunov", "2026-02-20T10:00:00.000Z", true, "");
    offline["phone"] = "+998 90 111 22 33";
    offline["telegramUsername"] = "jasur_t";
    offline["motherPhone"] = "+998 93 555 44 33";
    offline["fatherTelegramUsername"] = "tursunov_ota";
    const auto row = [](const char *id, const char *name, const char *color, Json students) {
        Json data{{"createdAt", "2026-01-12T09:30:00.000"}, {"students", std::move(students)}};
        // A null colour leaves the key out altogether; building a JSON string from a null pointer
        // would be undefined behaviour.
        if (color)
            data["color"] = color;
        return Json{{"id", id}, {"type", "journal_class"}, {"title", name}, {"data", data}};
    };
    return Json::array({
        row("g1", "7-A sinf", "#10B981",
            Json::array({pupilsPupil("s1", "Ali", "Valiyev", "2026-01-12T10:00:00.000Z", false, "A1042"),
                         pupilsPupil("s2", "Malika", "Karimova", "2026-02-01T10:00:00.000Z", false, "M2210"),
                         offline})),
        row("g2", "9-B algebra", nullptr,
            Json::array({pupilsPupil("s5", "Bekzod", "Azizov", "2025-12-31T10:00:00.000Z", false, "B0007")})),
        row("g3", "Olimpiada tayyorlov", "#F59E0B", Json::array()),
    });
}

// s1 is also a pupil of g1, while f1 to f5 belong to no sample class, so the picker receives one
// subscriber who is already in the class.
Json subscribers()
{
    return Json::array(
        {pupilsPupil("s1", "Ali", "Valiyev", "2026-01-12T10:00:00.000Z", false, "A1042"),
         pupilsPupil("f1", "Nodira", "Yusupova", "2026-03-03T08:00:00.000Z", false, "N4410"),
         pupilsPupil("f2", "Otabek", "Qodirov", "2026-03-04T08:00:00.000Z", false, "O7781"),
         pupilsPupil("f3", "Kamola", "Saidova", "2026-03-05T08:00:00.000Z", false, "K1203"),
         pupilsPupil("f4", "Aziz", "Nematov", "2026-03-06T08:00:00.000Z", false, "A9090"),
         pupilsPupil("f5", "Shahzoda", "Ismoilova", "2026-03-07T08:00:00.000Z", false, "S3344")});
}

// Opens the first class and takes every shot from there, returning the number that failed to save.
// A missing screen or too few tiles ends the run early and counts as one more failure.
int renderPupils(const ShotVariant &look)
{
    isDarkMode().setValue(look.dark);
    shell::ShellApp app(QStringLiteral("token-1"), look.size);
    // The replies are in place before the Journal tab is selected.
    app.fixture.backend.onJson(QStringLiteral("GET"), QStringLiteral("/contents/my/journal"), 200,
                               pupilsGroups());
    app.fixture.backend.onJson(QStringLiteral("GET"), QStringLiteral("/homework"), 200, Json::array());
    app.fixture.backend.onJson(QStringLiteral("GET"), QStringLiteral("/teacher/subscribers"), 200,
                               subscribers());
    // Set both before and after ShellApp is built, so the look holds whatever construction does to
    // the setting.
    isDarkMode().setValue(look.dark);
    LocaleController::instance().setLocale(look.language);
    MainScreen *main = app.waitForMain();
    if (!main) {
        std::printf("FAILED: no main screen for %s\n", qPrintable(look.suffix));
        return 1;
    }
    main->selectTab(MainScreen::Journal);
    settle(500);
    // The cast gives null if the tab is of another type; the wait and the check below both allow
    // for that.
    auto *tab = qobject_cast<JurnalScreen *>(main->tab(MainScreen::Journal));
    // The classes come from the backend; on a busy machine they can take longer than a pause.
    shell::waitUntil([tab] { return tab && !tab->cards().isEmpty(); }, 10000);
    // Checked again because the wait can also end by running out of time, and first() below needs
    // a non-empty list.
    if (!tab || tab->cards().isEmpty()) {
        std::printf("FAILED: no journal cards for %s\n", qPrintable(look.suffix));
        return 1;
    }
    QWidget *window = app.window.get();
    int failures = 0;
    auto *sinf = new SinfScreen(tab->cards().first()->guruh());
    Navigator::app()->push(sinf);
    settle();
    // The table below uses tile indexes up to 2, and so does the edit form, so fewer than three
    // tiles would read past the end of the list.
    if (sinf->studentTiles().size() < 3) {
        std::printf("FAILED: no pupil tiles for %s\n", qPrintable(look.suffix));
        return failures + 1;
    }
    failures += !look.save(window, QStringLiteral("pupils_class"));

    // Each row gives the picture's name, the tile to use and the method that opens the view. A new
    // view needs only a new row, with a tile index the check above covers.
    const struct {
        const char *name;
        int tile;
        void (StudentTile::*open)();
    } views[] = {
        {"pupils_actions", 0, &StudentTile::showActions},
        {"pupils_actions_offline", 2, &StudentTile::showActions},
        {"pupils_rename", 0, &StudentTile::showRenameDialog},
        {"pupils_message", 0, &StudentTile::showSendNotifDialog},
        {"pupils_sms", 2, &StudentTile::showSmsSheet},
        {"pupils_move", 0, &StudentTile::showChangeGroupSheet},
        {"pupils_remove", 0, &StudentTile::showRemoveConfirm},
        {"pupils_avatar", 1, &StudentTile::showAvatarPreview},
        {"pupils_details", 2, &StudentTile::showOfflineDetails},
    };
    // The tiles are asked for again on each pass, so a tile pointer is not kept across the views.
    // The inner parentheses are needed because a call binds tighter than ->*.
    for (const auto &view : views) {
        (sinf->studentTiles()[view.tile]->*view.open)();
        settle();
        // Only the message dialog gets text typed in; the field is found by its object name, so
        // renaming it would leave the shot with an empty message.
        if (QString::fromLatin1(view.name) == QLatin1String("pupils_message"))
            if (auto *text = window->findChild<QPlainTextEdit *>(QStringLiteral("messageText")))
                text->setPlainText(QStringLiteral("Ertaga soat 9:00 da nazorat ishi bo'ladi."));
        settle(100);
        failures += !look.save(window, QString::fromLatin1(view.name));
        closeLayers(window);
    }

    // With only a class id the form starts empty, to add a pupil; further down a student is passed
    // as well, to edit one.
    auto *form = new OflaynOquvchiQoshishScreen(QStringLiteral("g1"));
    Navigator::app()->push(form);
    settle();
    failures += !look.save(window, QStringLiteral("pupils_form_empty"));
    // Fields are addressed by position: 0, 1 and 2 take first name, last name and phone, and 4 is
    // filled on the second tab. Changing their order in the form would put these texts in the
    // wrong places.
    form->fields()[0]->setText(QStringLiteral("Dilnoza"));
    form->fields()[1]->setText(QStringLiteral("Karimova"));
    form->fields()[2]->setText(QStringLiteral("+998 90 123 45 67"));
    settle(100);
    failures += !look.save(window, QStringLiteral("pupils_form_add"));
    form->tabBar()->setCurrentIndex(1);
    form->fields()[4]->setText(QStringLiteral("+998 91 765 43 21"));
    settle(200);
    failures += !look.save(window, QStringLiteral("pupils_form_parents"));
    form->tabBar()->setCurrentIndex(0);
    form->pickJoinedAt();
    settle();
    failures += !look.save(window, QStringLiteral("pupils_form_date"));
    // The date layer is closed before the form is popped, so the class screen comes back
    // uncovered.
    closeLayers(window);
    Navigator::app()->pop();
    settle(200);

    Navigator::app()->push(
        new OflaynOquvchiQoshishScreen(QStringLiteral("g1"), sinf->studentTiles()[2]->student()));
    settle();
    failures += !look.save(window, QStringLiteral("pupils_form_edit"));
    Navigator::app()->pop();
    settle(200);

    // Takes the pupils from the class screen itself, so the picker works with the same list the
    // tiles show.
    auto *picker = new ObunachiTanlashScreen(QStringLiteral("g1"), sinf->guruh().students);
    Navigator::app()->push(picker);
    settle();
    failures += !look.save(window, QStringLiteral("pupils_subscribers_none_selected"));
    // These ids must exist in subscribers(); f2 and f4 are not in the class.
    picker->toggle(QStringLiteral("f2"));
    picker->toggle(QStringLiteral("f4"));
    settle(200);
    failures += !look.save(window, QStringLiteral("pupils_subscribers"));
    // No sample name or code contains "zzz", so the search finds nothing.
    picker->searchField()->edit()->setText(QStringLiteral("zzz"));
    settle(200);
    failures += !look.save(window, QStringLiteral("pupils_subscribers_empty"));
    // The first pop removes the picker and the second the class screen pushed at the start.
    Navigator::app()->pop();
    Navigator::app()->pop();
    return failures;
}

} // namespace

TOVREL_REGISTER_SHOTS(pupils, renderPupils);
