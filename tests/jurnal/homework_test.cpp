/*
 * Drives the homework page from the outside: widgets are found by object name and clicked, and the
 * results are read from labels, snack bars and the requests a scripted backend received. Tests
 * that need a window build their own app, whose start loads the contents and groups defined here,
 * and then push pages on the shared navigator. Sending is asynchronous, so a test waits until the
 * page has left the navigator or stopped submitting before it looks at the outcome. The tables and
 * the picker and shortcut tests also cover default deadlines, content filtering and dialogs that
 * are opened, cancelled and confirmed.
 */
#include "support/test_main.h"

#include "journal_support.h"
#include "pupils_support.h"
#include "support/content_rows.h"

#include "models/vazifa.h"
#include "screens/contents/contents_screen.h"
#include "screens/jurnal/sinf_screen.h"
#include "screens/jurnal/vazifa_berish_screen.h"
#include "screens/rich/quill_rich_field.h"
#include "state/course_state.h"
#include "state/vazifa_state.h"
#include "support/settled.h"
#include "utils/text_controller.h"
#include "widgets/form_controls.h"

#include <QCalendarWidget>
#include <QPlainTextEdit>
#include <QTimeEdit>

using namespace journal;
namespace rows = content_rows;

namespace {

// Fills only the two fields the rows here vary; the others keep the defaults of rows::Common.
rows::Common status(const char *s, const char *emoji = "")
{
    rows::Common c;
    c.status = s;
    c.emoji = emoji;
    return c;
}

// Two app users and an offline pupil in 7-A; only offline pupils in 8-B.
Json groups()
{
    // The pupil without a first name, s3, is deliberate: receivers() expects a "?" avatar for it.
    // Changing who is offline here changes the pupil counts and id lists expected below.
    Json first{{"createdAt", "2026-01-10T09:00:00.000"}};
    first["students"] = Json::array({pupil("s1", "Ali", "Valiyev", "2024-01-01T00:00:00.000Z", false, "U1"),
                                     pupil("s2", "Bobur", "Aliyev", "2024-01-01T00:00:00.000Z", true),
                                     pupil("s3", "", "Karimov", "2024-01-01T00:00:00.000Z", false, "U3")});
    Json second{{"createdAt", "2026-01-11T09:00:00.000"}};
    second["students"] = Json::array({pupil("s9", "Vali", "G'aniyev", "2024-02-01T00:00:00.000Z", true)});
    return Json::array({groupRow("g1", "7-A", first), groupRow("g2", "8-B", second)});
}

Json contents()
{
    // Each kind a test filters by has a row, except articles, which stay absent so that the empty
    // message can be checked. c3 is built without a status and t2 is scheduled; neither appears in
    // an expected list.
    return Json::array({rows::course("c1", "Algebra", status("published", "🧮")),
                        rows::course("c2", "Eski kurs", status("archived")), rows::course("c3", "Qoralama"),
                        rows::lesson("l1", "Kasrlar", status("published")),
                        rows::test("t1", "Nazorat", status("published")),
                        rows::test("t2", "Rejada", status("scheduled")),
                        rows::jonli("j1", "Jonli bellashuv", status("archived")),
                        rows::book("b1", "Masalalar to'plami", status("published"))});
}

// A running shell with scripted replies. The homework POST answers with the given status after
// delayMs: below 300 the body carries an id, otherwise a message, so App(400, 300) refuses the
// homework after 300 ms.
struct App {
    explicit App(int homeworkStatus = 201, int delayMs = 0)
        : app(QStringLiteral("token-1"), QSize(1280, 900), std::nullopt, std::nullopt, [=](FakeBackend &b) {
              b.onJson("GET", "/contents/my", 200, contents());
              b.onJson("GET", "/contents/my/journal", 200, groups());
              b.onJson("GET", "/homework", 200, Json::array());
              // Captures by value because the handler runs when a request arrives, long after the
              // constructor's parameters are gone.
              b.on("POST", "/homework", [=](const FakeBackend::Request &) {
                  auto r =
                      FakeBackend::json(homeworkStatus, homeworkStatus < 300 ? Json{{"id", "srv-1"}}
                                                                             : Json{{"message", "muddat"}});
                  r.delayMs = delayMs;
                  return r;
              });
          })
    {
        app.waitForMain();
        // Seeing both requests arrive shows only that loading has begun; the idle wait below lets
        // the replies come in before a test opens a page.
        shell::waitUntil([this] {
            return !requestsTo(backend(), "GET", "/contents/my").isEmpty() &&
                   !requestsTo(backend(), "GET", "/contents/my/journal").isEmpty();
        });
        networkIdle(*app.fixture.api);
    }
    FakeBackend &backend() { return app.fixture.backend; }
    Guruh group(int index) const
    {
        // Builds the Guruh from the same fixture the backend serves: the id and title sit on the
        // row, outside "data", so they are copied in before parsing. group(0) is 7-A and group(1)
        // is 8-B.
        Json data = groups()[index]["data"];
        data["id"] = groups()[index]["id"];
        data["name"] = groups()[index]["title"];
        return Guruh::fromJson(data);
    }
    VazifaBerish *open(VazifaBerish *page)
    {
        // The events are drained after the push so that the page is ready before the caller looks
        // up its children. The caller's pointer must not be dereferenced once the navigator has
        // dropped the page.
        Navigator::app()->push(page);
        drainEvents();
        return page;
    }
    // The newest snack bar showing now.
    std::optional<Snack> snack() const
    {
        // The loop runs on past the first match, so the last visible bar in child order wins.
        // Hidden bars and labels without a background are skipped, and nullopt means that none is
        // showing.
        std::optional<Snack> newest;
        for (QLabel *bar : app.window->findChildren<QLabel *>(QStringLiteral("snackBar")))
            if (bar->isVisible() && !bar->property("background").isNull())
                newest = Snack{bar->text(), bar->property("background").value<QColor>()};
        return newest;
    }
    Json lastHomework() const
    {
        // Gives the body of the latest POST, or a null Json when nothing was sent.
        const auto sent = requestsTo(app.fixture.backend, "POST", "/homework");
        return sent.isEmpty() ? Json() : sent.last().json();
    }
    shell::ShellApp app;
};

QStringList itemIds(const VazifaBerish *page)
{
    // Keeps the page's own order, so comparing with an expected list checks the order as well as
    // the members.
    QStringList ids;
    for (const VazifaBerish::Item &item : page->getContents())
        ids << item.id;
    return ids;
}

} // namespace

// No state passes between slots: those that need a window create an App or a shell locally, and it
// is torn down when its scope ends.
class HomeworkTest : public QObject {
    Q_OBJECT

private slots:
    void deadlineDefaults_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QTime>("time");
        // The rows fit one rule: take the next hour with minutes 0, but no later than 23. So 9:15
        // gives 10:00, 0:00 gives 1:00, and 23:40 gives 23:00.
        QTest::newRow("morning") << QDateTime(QDate(2027, 1, 5), QTime(9, 15)) << QTime(10, 0);
        QTest::newRow("late evening stays on the day")
            << QDateTime(QDate(2027, 1, 5), QTime(23, 40)) << QTime(23, 0);
        QTest::newRow("midnight") << QDateTime(QDate(2027, 1, 5), QTime(0, 0)) << QTime(1, 0);
    }
    void deadlineDefaults()
    {
        QFETCH(QDateTime, now);
        QFETCH(QTime, time);
        const auto [date, hour] = VazifaBerish::defaultDeadline(now);
        // The date must not move: rolling 23:40 on to the next full hour would land on the
        // following day.
        QCOMPARE(date, now.date());
        QCOMPARE(hour, time);
        QCOMPARE(VazifaBerish::fmtDate(QDate(2027, 1, 5)), QStringLiteral("5 Yanvar 2027"));
        QCOMPARE(VazifaBerish::fmtDate(QDate(2026, 12, 31)), QStringLiteral("31 Dekabr 2026"));
        QCOMPARE(VazifaBerish::fmtTime(QTime(9, 5)), QStringLiteral("09:05"));
    }

    // Offline pupils are never offered; the chosen ones go in the order chosen.
    void receivers()
    {
        App a;
        VazifaBerish *page = a.open(new VazifaBerish(a.group(0)));
        // The group has three pupils, but the count covers the two app users only.
        QCOMPARE(labelText(child(page, "receiversAll"), "choiceSubtitle"), QStringLiteral("2 ta o'quvchi"));
        QCOMPARE(labelText(child(page, "receiversChosen"), "choiceSubtitle"),
                 QStringLiteral("O'quvchi tanlang"));
        click(child(page, "receiversChosen"));
        QVERIFY(child(page, "pupil_s1") && child(page, "pupil_s3"));
        QVERIFY(!child(page, "pupil_s2"));
        // The avatar does not fall back to the last name: s3 has only "Karimov" and still gets the
        // question mark.
        QCOMPARE(labelText(child(page, "pupil_s3"), "pupilAvatar"), QStringLiteral("?"));
        // Submitted with the chosen-pupils option on and nobody picked, so the pupil check must
        // stop it.
        page->submit();
        QCOMPARE(a.snack()->text, QStringLiteral("Kamida 1 ta o'quvchi tanlang"));
        // Clicked in the reverse of the group's order, so that a body sorted by the group's list
        // would fail the comparison of studentIds below.
        click(child(page, "pupil_s3"));
        click(child(page, "pupil_s1"));
        QCOMPARE(labelText(child(page, "receiversChosen"), "choiceSubtitle"),
                 QStringLiteral("2 ta tanlangan"));
        // All pupils and back: the earlier choice is gone.
        click(child(page, "receiversAll"));
        // The subtitle now counts zero instead of showing the first invitation to choose, and both
        // pupils must be clicked again.
        click(child(page, "receiversChosen"));
        QCOMPARE(labelText(child(page, "receiversChosen"), "choiceSubtitle"),
                 QStringLiteral("0 ta tanlangan"));
        click(child(page, "pupil_s3"));
        click(child(page, "pupil_s1"));
        // The pupil check comes first, then the content one.
        page->submit();
        QCOMPARE(a.snack()->text, QStringLiteral("Kontent tanlanmagan"));
        click(child(page, "content_c1"));
        // The outer blanks and the line break must be trimmed before sending, while the Markdown
        // stars inside stay.
        page->comment()->setText(QStringLiteral("  **Tez** bajaring \n"));
        page->submit();
        // A successful send closes the page, so its absence from the navigator is the signal that
        // the request has been answered. From here on only the backend and the snack bar are read.
        QVERIFY(shell::waitUntil([&] { return !Navigator::app()->contains(page); }));
        const Json body = a.lastHomework();
        PUPILS_COMPARE_JSON(body["studentIds"], Json::array({"s3", "s1"}));
        PUPILS_COMPARE_JSON(body["studentCount"], Json(2));
        PUPILS_COMPARE_JSON(body["contentType"], Json("kurs"));
        PUPILS_COMPARE_JSON(body["contentId"], Json("c1"));
        PUPILS_COMPARE_JSON(body["contentName"], Json("Algebra"));
        PUPILS_COMPARE_JSON(body["guruhName"], Json("7-A"));
        PUPILS_COMPARE_JSON(body["izoh"], Json("**Tez** bajaring"));
        // Only the end of the text is compared, which leaves open what stands before it.
        QVERIFY(a.snack()->text.endsWith(QStringLiteral("Vazifa muvaffaqiyatli yuborildi")));
        QCOMPARE(a.snack()->background, AppAccent::green);
    }

    void groupWithoutAppUsers()
    {
        App a;
        // The one pupil of 8-B is offline, so the page offers no choice of receivers at all.
        VazifaBerish *page = a.open(new VazifaBerish(a.group(1)));
        QCOMPARE(labelText(page, "vazifaNoAppPupilsText"),
                 QStringLiteral("Bu yerda ilovadan foydalanuvchilar uchun vazifa beriladi"));
        QVERIFY(!child(page, "receiversAll"));
        // The send button is still there and can be pressed; the pupil check stops it before a
        // request is made.
        click(child(page, "vazifaSend"));
        QCOMPARE(a.snack()->text, QStringLiteral("Kamida 1 ta o'quvchi tanlang"));
        QCOMPARE(requestsTo(a.backend(), "POST", "/homework").size(), 0);
    }

    // The list shows the kind's items in the chosen status only; drafts and scheduled never.
    void contentByKindAndStatus_data()
    {
        // The kind and status columns hold the suffixes of the object names to click, such as
        // kind_kurs and status_archived.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("published courses") << "kurs"
                                           << "published" << QStringList{"c1"};
        QTest::newRow("archived courses") << "kurs"
                                          << "archived" << QStringList{"c2"};
        QTest::newRow("lessons") << "dars"
                                 << "published" << QStringList{"l1"};
        QTest::newRow("tests, no scheduled") << "test"
                                             << "published" << QStringList{"t1"};
        QTest::newRow("live tests") << "jonli"
                                    << "archived" << QStringList{"j1"};
        QTest::newRow("books") << "kitob"
                               << "published" << QStringList{"b1"};
        QTest::newRow("no articles") << "maqola"
                                     << "published" << QStringList{};
    }
    void contentByKindAndStatus()
    {
        QFETCH(QString, kind);
        QFETCH(QString, status);
        QFETCH(QStringList, ids);
        App a;
        VazifaBerish *page = a.open(new VazifaBerish(a.group(0)));
        click(child(page, "kind_" + kind));
        click(child(page, "status_" + status));
        // Checks the page's data first and then the widgets, since an item could be in the list
        // without being drawn.
        QCOMPARE(itemIds(page), ids);
        for (const QString &id : ids)
            QVERIFY(child(page, "content_" + id));
        // Only the articles row gets here. The expected message is built from the page's own label
        // and emoji for the kind, so it follows a change of wording.
        if (ids.isEmpty()) {
            const VazifaBerish::Kind k = page->kind();
            QCOMPARE(labelText(page, "contentEmpty"),
                     VazifaBerish::kindLabel(k) + QStringLiteral(" mavjud emas"));
            QCOMPARE(labelText(page, "contentEmptyEmoji"), VazifaBerish::kindEmoji(k));
        }
        // The comment's hint follows the kind; the text typed stays.
        page->comment()->setText(QStringLiteral("matn"));
        // Reads the text back from the editor widget rather than the controller, so it proves that
        // the typed text is still on show after the change of kind.
        click(child(page, "kind_jonli"));
        QCOMPARE(page->commentField()->editor()->toPlainText(), QStringLiteral("matn"));
        QVERIFY(page->commentField()->findChild<QLabel *>() != nullptr);
    }

    void choiceIsClearedByKindAndStatus()
    {
        App a;
        VazifaBerish *page = a.open(new VazifaBerish(a.group(0)));
        // Works without choosing a kind or status first, as a new page starts on published
        // courses.
        click(child(page, "content_c1"));
        QCOMPARE(page->chosenItem()->id, QStringLiteral("c1"));
        // A second click on the chosen item takes the choice back.
        click(child(page, "content_c1"));
        QVERIFY(!page->chosenItem());
        click(child(page, "content_c1"));
        click(child(page, "status_archived"));
        QVERIFY(!page->chosenItem());
        // c1 is published, so the status must return to published before it can be clicked again
        // for the check on the kind.
        click(child(page, "status_published"));
        click(child(page, "content_c1"));
        click(child(page, "kind_dars"));
        QVERIFY(!page->chosenItem());
    }

    // Content from the library: shown as chosen and sent with its own key; an empty comment is left out.
    void preselectedContent()
    {
        App a;
        // The id m7 is not among the served contents, so the name and key on the page can come
        // only from these arguments. The last argument is the emoji; nullopt leads to the pin
        // checked below.
        VazifaBerish *page =
            a.open(new VazifaBerish(a.group(0), QStringLiteral("masala"), QStringLiteral("m7"),
                                    QStringLiteral("Geometriya masalalari"), std::nullopt));
        QVERIFY(child(page, "vazifaPreselected"));
        QVERIFY(!child(page, "kind_kurs"));
        QCOMPARE(labelText(page, "preselectedName"), QStringLiteral("Geometriya masalalari"));
        QCOMPARE(labelText(page, "emojiSquare"), QStringLiteral("📌"));
        // Blanks alone count as no comment: after trimming nothing is left, and the izoh key must
        // be absent, not an empty text.
        page->comment()->setText(QStringLiteral("   \n "));
        click(child(page, "vazifaSend"));
        QVERIFY(shell::waitUntil([&] { return !Navigator::app()->contains(page); }));
        const Json body = a.lastHomework();
        PUPILS_COMPARE_JSON(body["contentType"], Json("masala"));
        PUPILS_COMPARE_JSON(body["contentId"], Json("m7"));
        // With the receivers left untouched, all app users go in the group's order, and offline s2
        // is left out.
        PUPILS_COMPARE_JSON(body["studentIds"], Json::array({"s1", "s3"}));
        QVERIFY(!body.contains("izoh"));
        // The deadline is the page's date and time, local, seconds 0.
        const auto [date, time] = VazifaBerish::defaultDeadline(QDateTime::currentDateTime());
        // The first 16 characters reach as far as the minutes, as in 2027-01-05T10:00. Matching
        // them against local time shows that the deadline is not shifted to UTC.
        QCOMPARE(QString::fromStdString(body["deadline"].get<std::string>()).left(16),
                 QDateTime(date, time).toString(QStringLiteral("yyyy-MM-ddTHH:mm")));
    }

    // A refused creation leaves nothing behind: no record in the store or on the class screen,
    // the page stays with everything entered, and the error snack says why.
    void failedCreation()
    {
        // The 300 ms delay holds the reply back long enough to check the state while sending; with
        // an immediate refusal that state could be gone before the checks run.
        App a(400, 300);
        // The class screen lies under the homework page and shows the same group, so its tiles
        // reveal when the new record appears and when it is withdrawn.
        auto *sinf = new SinfScreen(a.group(0));
        Navigator::app()->push(sinf);
        VazifaBerish *page = a.open(new VazifaBerish(a.group(0)));
        click(child(page, "content_c1"));
        page->comment()->setText(QStringLiteral("izoh"));
        click(child(page, "vazifaSend"));
        QVERIFY(page->isSubmitting());
        QCOMPARE(child<GradientButton>(page, "vazifaSend")->text(), QStringLiteral("Yuborilmoqda..."));
        // The record is added before the server answers, which is why a refusal has to take it out
        // again.
        QCOMPARE(sinf->vazifaTiles().size(), 1); // shown at once
        click(child(page, "vazifaSend"));        // a second press while sending does nothing
        QVERIFY(shell::waitUntil([&] { return !page->isSubmitting(); }));
        // Counted only after sending has ended, so a request from the second press would have been
        // seen as well.
        QCOMPARE(requestsTo(a.backend(), "POST", "/homework").size(), 1);
        QCOMPARE(Navigator::app()->top(), page);
        // The text joins the status and the message from the scripted reply, "muddat".
        QCOMPARE(a.snack()->text, QStringLiteral("Xato: ApiException(400): muddat"));
        QCOMPARE(a.snack()->background, AppAccent::red);
        // The store and the tiles are checked separately: a record removed from the store could
        // still be drawn on the class screen.
        QCOMPARE(page->bound<VazifaState>()->items().size(), 0);
        QCOMPARE(sinf->vazifaTiles().size(), 0);
        QCOMPARE(page->chosenItem()->id, QStringLiteral("c1"));
        QCOMPARE(page->comment()->text(), QStringLiteral("izoh"));
        QCOMPARE(child<GradientButton>(page, "vazifaSend")->text(), QStringLiteral("Vazifani yuborish"));
    }

    void pickers()
    {
        App a;
        VazifaBerish *page = a.open(new VazifaBerish(a.group(0)));
        // The call returns while the dialog is still open. The test works the dialog first and
        // awaits the result afterwards; awaiting here would block, as nobody would press a button.
        auto date = page->pickDate();
        QTRY_VERIFY_WITH_TIMEOUT(
            a.app.window->findChild<QCalendarWidget *>(QStringLiteral("datePickerCalendar")), 10000);
        auto *calendar = a.app.window->findChild<QCalendarWidget *>(QStringLiteral("datePickerCalendar"));
        QVERIFY(calendar);
        QCOMPARE(calendar->minimumDate(), QDate::currentDate());
        // 31'536'000 seconds are 365 days of 86'400 seconds, so on 5 January 2027 the last date
        // offered is 5 January 2028.
        QCOMPARE(calendar->maximumDate(), QDateTime::currentDateTime().addSecs(31'536'000).date());
        calendar->setSelectedDate(QDate::currentDate().addDays(3));
        child<QAbstractButton>(a.app.window.get(), "datePickerConfirm")->click();
        await(std::move(date));
        QCOMPARE(page->deadlineDate(), QDate::currentDate().addDays(3));
        QCOMPARE(labelText(child(page, "pickDate"), "pickerValue"),
                 VazifaBerish::fmtDate(QDate::currentDate().addDays(3)));
        auto time = page->pickTime();
        QTRY_VERIFY_WITH_TIMEOUT(a.app.window->findChild<QTimeEdit *>(QStringLiteral("timePickerEdit")),
                                 10000);
        auto *edit = a.app.window->findChild<QTimeEdit *>(QStringLiteral("timePickerEdit"));
        QVERIFY(edit);
        edit->setTime(QTime(7, 45));
        // The time was changed before cancelling, so the page keeping its default proves that the
        // edit is discarded.
        child<QAbstractButton>(a.app.window.get(), "timePickerCancel")->click();
        await(std::move(time));
        QCOMPARE(page->deadlineTime(), VazifaBerish::defaultDeadline(QDateTime::currentDateTime()).second);
        // The cancelled dialog's editor may outlive the dialog for a while, so it is remembered in
        // order to tell the new one apart. A QPointer turns null when the editor is deleted, so a
        // new editor at the same address is not taken for the old one.
        const QPointer<QTimeEdit> previous = edit;
        time = page->pickTime();
        // Cleared because editShown() reports success as soon as edit is set; the old pointer
        // would end the wait at once.
        edit = nullptr;
        const auto editShown = [&] {
            for (QTimeEdit *e : a.app.window->findChildren<QTimeEdit *>(QStringLiteral("timePickerEdit")))
                if (e->isVisible() && e != previous)
                    edit = e;
            return edit != nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(editShown(), 10000);
        edit->setTime(QTime(7, 45));
        // Only a visible confirm button is pressed, since one from the cancelled dialog may still
        // be among the window's children.
        for (QAbstractButton *b :
             a.app.window->findChildren<QAbstractButton *>(QStringLiteral("timePickerConfirm")))
            if (b->isVisible())
                b->click();
        await(std::move(time));
        QCOMPARE(labelText(child(page, "pickTime"), "pickerValue"), QStringLiteral("07:45"));
    }

    // The library's shortcut: no groups, a dismissed sheet, and a picked group.
    void shortcut()
    {
        {
            // The inner scope destroys this shell before the next one is built, because both are
            // reached through the same Navigator::app().
            shell::ShellApp empty(
                QStringLiteral("token-1"), QSize(1280, 800), std::nullopt, std::nullopt,
                [](FakeBackend &b) { b.onJson("GET", "/contents/my/journal", 200, Json::array()); });
            empty.waitForMain();
            auto *library = new ContentsScreen;
            Navigator::app()->push(library);
            QVERIFY(networkIdle(*empty.fixture.api));
            const int depth = Navigator::app()->depth();
            // Can be awaited directly: without groups there is no sheet to answer, so the call
            // ends by itself with a snack bar and leaves the navigator's depth unchanged.
            await(showVazifaShortcut(library, QStringLiteral("📐"), QStringLiteral("m1"), QStringLiteral("X"),
                                     QStringLiteral("masala")));
            QCOMPARE(Navigator::app()->depth(), depth);
            bool shown = false;
            for (QLabel *bar : empty.window->findChildren<QLabel *>(QStringLiteral("snackBar")))
                shown |= bar->isVisible() &&
                         bar->text() == QStringLiteral("Avval Jurnal bo'limida guruh yarating");
            QVERIFY(shown);
        }
        App a;
        auto *library = new ContentsScreen;
        Navigator::app()->push(library);
        QVERIFY(networkIdle(*a.app.fixture.api));
        const int depth = Navigator::app()->depth();
        auto dismissed = showVazifaShortcut(library, QStringLiteral("📐"), QStringLiteral("m1"),
                                            QStringLiteral("Geometriya"), QStringLiteral("masala"));
        QWidget *sheet = nullptr;
        // Closed layers are passed over because a dismissed sheet can still be found by name. The
        // search also stores the open layer in sheet, which matters on the second use, when sheet
        // still points to the first one.
        const auto sheetShown = [&] {
            for (ModalLayer *l : a.app.window->findChildren<ModalLayer *>(QStringLiteral("homeworkSheet")))
                if (!l->isClosed())
                    return (sheet = l) != nullptr;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(sheetShown(), 10000);
        for (ModalLayer *l : a.app.window->findChildren<ModalLayer *>(QStringLiteral("homeworkSheet")))
            if (!l->isClosed())
                sheet = l;
        QVERIFY(sheet);
        QCOMPARE(labelText(sheet, "shortcutQuestion"), QStringLiteral("Qaysi guruhga beriladi?"));
        // This count includes offline pupils: the only pupil of 8-B is offline and the sheet still
        // says 1, unlike the receivers' count on the homework page.
        QCOMPARE(child(sheet, "shortcutGroup_g2")->accessibleName(), QStringLiteral("8-B, 1 ta o'quvchi"));
        // Escape closes the sheet without a choice; the pending call must then finish without
        // pushing a page.
        QTest::keyClick(sheet, Qt::Key_Escape);
        await(std::move(dismissed));
        QCOMPARE(Navigator::app()->depth(), depth);

        auto picked = showVazifaShortcut(library, QStringLiteral("📐"), QStringLiteral("m1"),
                                         QStringLiteral("Geometriya"), QStringLiteral("masala"));
        QTRY_VERIFY_WITH_TIMEOUT(sheetShown(), 10000);
        for (ModalLayer *l : a.app.window->findChildren<ModalLayer *>(QStringLiteral("homeworkSheet")))
            if (!l->isClosed())
                sheet = l;
        click(child(sheet, "shortcutGroup_g1"));
        await(std::move(picked));
        // The cast gives null if another kind of page is on top, and the check below then ends the
        // test before the pointer is used.
        auto *page = qobject_cast<VazifaBerish *>(Navigator::app()->top());
        QVERIFY(page);
        QVERIFY(page->isPreselected());
        QCOMPARE(page->guruh().id, QStringLiteral("g1"));
        QCOMPARE(labelText(page, "preselectedName"), QStringLiteral("Geometriya"));
        // The emoji handed to the shortcut travels on to the page and replaces the default pin.
        QCOMPARE(labelText(page, "emojiSquare"), QStringLiteral("📐"));
    }
};

TOVREL_REGISTER_TEST(HomeworkTest);
#include "homework_test.moc"
