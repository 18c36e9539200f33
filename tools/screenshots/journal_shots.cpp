// The journal tab in each of its views, the group action sheet, a class screen and the pupil
// picker.
#include "shots.h"

#include "shell/shell_support.h"

#include "screens/courses/guruh_student_picker_screen.h"
#include "screens/jurnal/guruh_card.h"
#include "screens/jurnal/jurnal_screen.h"
#include "screens/jurnal/sinf_screen.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>

#include <cstdio>

namespace {

using Json = nlohmann::ordered_json;

// An offline pupil is still a full record: s3 below passes an empty code, and the key is sent with
// an empty string instead of being left out.
Json journalPupil(const char *id, const char *first, const char *last, const char *joinedAt, bool offline,
                  const char *code)
{
    return Json{{"id", id},         {"userCode", code},     {"firstName", first},
                {"lastName", last}, {"joinedAt", joinedAt}, {"isOffline", offline}};
}

Json journalGroups()
{
    const auto row = [](const char *id, const char *name, const char *createdAt, const char *color,
                        Json students) {
        Json data{{"createdAt", createdAt}, {"students", std::move(students)}};
        // A null colour leaves the key out, as for g2, so that group shows how a class without a
        // stored colour looks. The check also matters because a JSON string must not be built from
        // a null pointer.
        if (color)
            data["color"] = color;
        return Json{{"id", id}, {"type", "journal_class"}, {"title", name}, {"data", data}};
    };
    // The rows differ on purpose: g1 has three pupils, one of them offline, g2 has one pupil and
    // no colour, g3 and g4 have none. Json::array() keeps an empty class a list, where a default
    // Json would be null.
    return Json::array({
        row("g1", "7-A sinf", "2026-01-12T09:30:00.000", "#10B981",
            Json::array({journalPupil("s1", "Ali", "Valiyev", "2026-01-12T10:00:00.000Z", false, "A1042"),
                         journalPupil("s2", "Malika", "Karimova", "2026-02-01T10:00:00.000Z", false, "M2210"),
                         journalPupil("s3", "Jasur", "Tursunov", "2026-02-20T10:00:00.000Z", true, "")})),
        row("g2", "9-B algebra", "2025-12-31T21:05:00.000", nullptr,
            Json::array(
                {journalPupil("s5", "Bekzod", "Azizov", "2025-12-31T10:00:00.000Z", false, "B0007")})),
        row("g3", "Olimpiada tayyorlov", "2026-02-05T09:07:00.000", "#F59E0B", Json::array()),
        row("g4", "Kimyo 10", "2026-03-01T16:40:00.000", "#EC4899", Json::array()),
    });
}

Json homework()
{
    // Both entries belong to g1 and name pupils from journalGroups(), so the ids must change
    // together. studentCount repeats the length of studentIds, 2 for h1 and 1 for h2, and h2 has
    // no izoh key.
    return Json::array({
        Json{{"id", "h1"},
             {"guruhId", "g1"},
             {"contentType", "test"},
             {"contentId", "t1"},
             {"contentName", "Kasrlar bo'yicha test"},
             {"deadline", "2026-03-20T18:00:00.000Z"},
             {"studentIds", Json::array({"s1", "s2"})},
             {"studentCount", 2},
             {"izoh", "Har bir savolga yechim yozing"},
             {"createdAt", "2026-03-10T09:00:00.000Z"}},
        Json{{"id", "h2"},
             {"guruhId", "g1"},
             {"contentType", "kurs"},
             {"contentId", "c1"},
             {"contentName", "Algebra asoslari: 3-bo'lim"},
             {"deadline", "2026-03-25T23:59:00.000Z"},
             {"studentIds", Json::array({"s1"})},
             {"studentCount", 1},
             {"createdAt", "2026-03-11T09:00:00.000Z"}},
    });
}

// The signed-in app on the journal tab, with the journal's replies set before the first loads go.
struct JournalShot {
    JournalShot(const ShotVariant &look, int status, const Json &reply, int delayMs = 0)
        : app(QStringLiteral("token-1"), look.size)
    {
        // The handler captures the status, reply and delay by value because it runs after the
        // constructor's arguments may be gone: journalGroups() is passed as a temporary.
        app.fixture.backend.on(QStringLiteral("GET"), QStringLiteral("/contents/my/journal"),
                               [status, reply, delayMs](const FakeBackend::Request &) {
                                   FakeBackend::Response response = FakeBackend::json(status, reply);
                                   response.delayMs = delayMs;
                                   return response;
                               });
        app.fixture.backend.onJson(QStringLiteral("GET"), QStringLiteral("/homework"), 200, homework());
        // Each finished app leaves the light theme behind it.
        isDarkMode().setValue(look.dark);
        LocaleController::instance().setLocale(look.language);
        // The routes, theme and language are set before this wait. If the main screen does not
        // come, main stays null, tab() returns null and the caller counts a failure.
        main = app.waitForMain();
        if (main)
            main->selectTab(MainScreen::Journal);
        // A condition that never holds turns the wait into a fixed pause, here 500 ms. The 5000 ms
        // delay of journal_loading is far longer, which is what lets that view be caught before
        // its reply.
        shell::waitUntil([] { return false; }, 500);
    }
    JurnalScreen *tab() const
    {
        // Null both when there is no main screen and when the page on the tab is of another type,
        // so callers test this one result.
        return main ? qobject_cast<JurnalScreen *>(main->tab(MainScreen::Journal)) : nullptr;
    }

    shell::ShellApp app;
    MainScreen *main = nullptr;
};

int renderJournal(const ShotVariant &look)
{
    isDarkMode().setValue(look.dark);
    int failures = 0;
    // The view follows from the reply alone: a late answer, a 500, or a 200 with an empty list.
    const struct {
        const char *name;
        int status;
        Json reply;
        int delayMs;
    } views[] = {
        {"journal_loading", 200, Json::array(), 5000},
        {"journal_offline", 500, Json::object(), 0},
        {"journal_empty", 200, Json::array(), 0},
    };
    for (const auto &view : views) {
        // The shot lives for one pass of the loop, so the next view starts with a new app and none
        // of the earlier replies.
        JournalShot shot(look, view.status, view.reply, view.delayMs);
        // A view adds at most one failure. Without a tab the save is not tried, so no picture is
        // written under that name.
        failures += !shot.tab() || !look.save(shot.app.window.get(), QString::fromLatin1(view.name));
    }

    JournalShot shot(look, 200, journalGroups());
    JurnalScreen *tab = shot.tab();
    // The classes come from the backend; on a busy machine they can take longer than the pause.
    shell::waitUntil([tab] { return tab && !tab->cards().isEmpty(); }, 20000);
    // The pictures below act on the first card, so the run stops here. With one failed view before
    // it, the result is 1 + 1 = 2.
    if (!tab || tab->cards().isEmpty()) {
        std::printf("FAILED: no journal cards for %s\n", qPrintable(look.suffix));
        return failures + 1;
    }
    failures += !look.save(shot.app.window.get(), QStringLiteral("journal_list"));

    // Sends a full click straight to the widget. The button is among the held buttons on the press
    // and no longer on the release, as Qt reports a real click. sendEvent returns after delivery,
    // so the events can live on the stack.
    const auto press = [](QWidget *widget, Qt::MouseButton button) {
        const QPointF at = QRectF(widget->rect()).center();
        QMouseEvent down(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), button, button,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), button, Qt::NoButton,
                       Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &up);
    };
    press(tab->cards().first(), Qt::RightButton);
    shell::waitUntil([] { return false; }, 300);
    failures += !look.save(shot.app.window.get(), QStringLiteral("journal_sheet"));
    // The sheet is closed and given 200 ms to go, or it would still lie over the class screen in
    // the next picture.
    for (ModalLayer *sheet : shot.app.window->findChildren<ModalLayer *>())
        sheet->close();
    shell::waitUntil([] { return false; }, 200);

    press(tab->cards().first(), Qt::LeftButton);
    shell::waitUntil([] { return false; }, 300);
    failures += !look.save(shot.app.window.get(), QStringLiteral("journal_class"));
    // Takes the class screen off again, so that the picker is pushed over the journal tab.
    Navigator::app()->pop();

    auto *picker = new GuruhStudentPickerScreen;
    Navigator::app()->push(picker);
    shell::waitUntil([] { return false; }, 200);
    failures += !look.save(shot.app.window.get(), QStringLiteral("journal_picker_groups"));
    // first() must not be called on an empty list, so without groups the pupils' picture is left
    // out. The toggled s2 is a pupil of g1 in journalGroups().
    if (!picker->guruhCards().isEmpty()) {
        picker->openGuruhAt(picker->guruhCards().first()->guruh());
        picker->toggle(QStringLiteral("s2"));
        shell::waitUntil([] { return false; }, 200);
        failures += !look.save(shot.app.window.get(), QStringLiteral("journal_picker_pupils"));
    }
    Navigator::app()->pop();
    return failures;
}

} // namespace

TOVREL_REGISTER_SHOTS(journal, renderJournal);
