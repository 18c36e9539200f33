/*
 * Drives the group settings screen against a scripted fake backend and checks what it shows, what
 * it sends and what it copies or opens. A test usually registers replies through
 * groupSettingsRoutes, overrides the ones it cares about, opens the screen with openSettings and
 * then clicks widgets found by object name. The screen loads asynchronously, so checks wait for a
 * loading flag or widget first, and checks that nothing happened wait for the network to go idle.
 * The polling tests share a request counter with the backend handler and shorten the poll interval
 * through a static setting. That setting, the clipboard and the environment variables are
 * process-wide, while the backend belongs to each test's own Harness.
 */
#include "support/test_main.h"

#include "pupils_support.h"

#include "l10n/locale_controller.h"
#include "screens/jurnal/guruh_sozlamalari_screen.h"
#include "support/settled.h"
#include "widgets/app_bar.h"
#include "widgets/card_controls.h"
#include "widgets/form_controls.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <atomic>

using namespace journal;

namespace {

// 7-A: an app user and an offline pupil without a code; "Bo'sh": no pupils.
Json settingsGroups()
{
    Json data{{"createdAt", "2026-01-10T09:00:00.000"}};
    // The ids s1 and s2 tie the pupils to the parent-status routes below and to the tile object
    // names, so they have to change together.
    data["students"] = Json::array({pupil("s1", "Ali", "Valiyev", "2024-01-01T00:00:00.000Z", false, "U1"),
                                    pupil("s2", "Bobur", "Aliyev", "2025-03-05T10:00:00.000Z", true, "")});
    // g2 carries no "students" key at all, so it also covers data where the list is absent rather
    // than empty.
    return Json::array(
        {groupRow("g1", "7-A", data), groupRow("g2", "Bo'sh", Json{{"createdAt", "2026-01-10"}})});
}

// Registers the replies the screen needs to load either group. The status and subject arguments
// apply to g1 and g2 alike. A test that wants another reply registers the same method and path
// after this call, and the later registration is the one that answers.
void groupSettingsRoutes(FakeBackend &b,
                         Json status = J(R"({"groupCode": "AB12", "telegramGroupLinked": true})"),
                         Json subject = J(R"({"subjectText": "Fizika"})"))
{
    b.onJson("GET", "/contents/my/journal", 200, settingsGroups());
    b.onJson("GET", "/attendance-telegram/group-status/g1", 200, status);
    b.onJson("GET", "/attendance-telegram/group-status/g2", 200, status);
    b.onJson("GET", "/journal-payments/group/g1/warning-template", 200, subject);
    b.onJson("GET", "/journal-payments/group/g2/warning-template", 200, subject);
    // Ali has a parent name and phone but no link, while Bobur's empty object covers a reply with
    // every field missing.
    b.onJson(
        "GET", "/attendance-telegram/parent-status/s1", 200,
        J(R"({"parentTelegramLinked": false, "parentFullName": "Karim Valiyev", "parentPhone": "+99890"})"));
    b.onJson("GET", "/attendance-telegram/parent-status/s2", 200, J("{}"));
    echoPatches(b);
}

// Loads the groups store before the lookup, because the result of find is dereferenced at once;
// the id must therefore be one from settingsGroups. The screen's own requests may still be running
// on return, so callers wait before they check loaded values.
GuruhSozlamalariScreen *openSettings(Harness &h, const char *id = "g1")
{
    await(h.guruh->load());
    auto *screen = h.push(new GuruhSozlamalariScreen(*h.guruh->find(QString::fromLatin1(id))));
    return screen;
}

// Looks the tile up by object name, "parentTile_s1" for pupil s1. Gives null when the screen has
// no such tile.
ParentLinkTile *groupSettingsTileOf(QWidget *screen, const char *id)
{
    return screen->findChild<ParentLinkTile *>(QStringLiteral("parentTile_") + QLatin1String(id));
}

// Finds a descendant by object name. The default type suits click(), so buttons need no template
// argument, while labels, chips and plain widgets name theirs. A wrong name or a type that does
// not match gives null, and callers use the result without checking it.
template <typename T = QAbstractButton> T *in(QWidget *within, const char *name)
{
    return within->findChild<T *>(QString::fromLatin1(name));
}

// Fills the open sheet's fields in order and presses its "Saqlash".
void fillSheet(Harness &h, const QString &sheet, const QStringList &texts)
{
    // By default a failed check in a helper returns from the helper only, so the calling test goes
    // on and may report further failures that follow from this one.
    QTRY_VERIFY(layer(h, sheet));
    ModalLayer *open = layer(h, sheet);
    const QList<QLineEdit *> edits = open->findChildren<QLineEdit *>();
    // Keeps the indexing below in range and catches a sheet that gained or lost a field. The texts
    // must be listed in the order in which findChildren returns the fields.
    QCOMPARE(edits.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i)
        edits[i]->setText(texts[i]);
    click(in(open, "sheetSave"));
}

// Answers the parent status with "linked" from the `linkedAt`-th request on.
void countedStatus(FakeBackend &b, std::shared_ptr<std::atomic<int>> calls, int linkedAt)
{
    // Replaces the fixed s1 reply, so it has to be called after groupSettingsRoutes. Each request
    // counts, including the tile's first load: with linkedAt 4, requests 1 to 3 answer false and
    // the fourth answers true. A linkedAt of 0 never links. The handler holds its own share of the
    // counter, which therefore stays valid as long as the handler does.
    b.on("GET", "/attendance-telegram/parent-status/s1", [calls, linkedAt](const FakeBackend::Request &) {
        const int n = ++*calls;
        return FakeBackend::json(200, Json{{"parentTelegramLinked", linkedAt > 0 && n >= linkedAt}});
    });
}

// Shortens the poll interval for one test and sets it back to 0 on every way out, including the
// early return of a failed check. Declared before the Harness, it is destroyed after it, so the
// setting holds for as long as the Harness lives.
struct FastPoll {
    FastPoll() { GuruhSozlamalariScreen::setPollIntervalForTests(20); }
    ~FastPoll() { GuruhSozlamalariScreen::setPollIntervalForTests(0); }
};

} // namespace

// Qt Test runs each private slot as a test and calls a matching _data slot first to fill its table
// of rows. Every test builds its own Harness, so routes and recorded requests do not carry over
// from one test or row to the next.
class GroupSettingsTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheGroupStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("botOff");
        QTest::newRow("linked, with a code") << 200 << R"({"groupCode": "AB12", "telegramGroupLinked": true})"
                                             << "Ulangan"
                                             << "AB12" << false;
        // Without telegramGroupLinked the group counts as not linked, and only an explicit
        // botEnabled of false brings up the bot-off line.
        QTest::newRow("not linked, bot off") << 200 << R"({"groupCode": "X9", "botEnabled": false})"
                                             << "Ulanmagan"
                                             << "X9" << true;
        // A missing botEnabled leaves the bot-off line hidden here. The parent link call treats
        // the same gap the other way, as the bot being off.
        QTest::newRow("no code") << 200 << "{}"
                                 << "Ulanmagan"
                                 << "—" << false;
        // A failed call and a reply of the wrong JSON type must both end in the same state as an
        // empty object, with the dash in place of a code.
        QTest::newRow("the call fails") << 500 << R"({"message": "down"})"
                                        << "Ulanmagan"
                                        << "—" << false;
        QTest::newRow("not an object") << 200 << "[]"
                                       << "Ulanmagan"
                                       << "—" << false;
    }
    void showsTheGroupStatus()
    {
        QFETCH(int, status);
        QFETCH(QString, reply);
        QFETCH(QString, chip);
        QFETCH(QString, code);
        QFETCH(bool, botOff);
        Harness h([&](FakeBackend &b) {
            groupSettingsRoutes(b);
            // Registered after the shared routes so that this row's reply is the one g1 gets.
            b.onJson("GET", "/attendance-telegram/group-status/g1", status, J(reply.toUtf8().constData()));
        });
        GuruhSozlamalariScreen *screen = openSettings(h);
        QTRY_VERIFY(!in<QWidget>(screen, "groupStatusLoading")->isVisible());
        QCOMPARE(in<StatusChip>(screen, "groupLinkChip")->text(), chip);
        QCOMPARE(in(screen, "groupCodeBox")->text(), code);
        // The command repeats whatever the code box shows, so without a code it ends in the dash.
        QCOMPARE(
            labelText(screen, "groupInstruction"),
            "1. Botni ota-onalar guruhingizga qo'shing va admin qiling.\n2. Guruhda shu buyruqni yozing:\n"
            "   /connect_group " +
                code);
        QCOMPARE(in<QWidget>(screen, "botOffLine")->isVisible(), botOff);
        // The text is there in every row; only the line's visibility depends on the bot state.
        QCOMPARE(labelText(screen, "botOffLine"), QStringLiteral("Telegram bot hozircha ishlamayapti"));
        // The button does not depend on the status reply and stays usable with the bot off or the
        // call failed.
        QVERIFY(in(screen, "openParentsBot")->isEnabled());
    }

    // Covers both states on one screen: first no code, where a click must leave no trace, then a
    // code that arrives through a reload.
    void copiesTheGroupCodeOnlyWhenThereIsOne()
    {
        Harness h([&](FakeBackend &b) { groupSettingsRoutes(b, J("{}")); });
        GuruhSozlamalariScreen *screen = openSettings(h);
        QTRY_VERIFY(!in<QWidget>(screen, "groupStatusLoading")->isVisible());
        // A known value tells "nothing was copied" apart from a click that copied the dash.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        click(in(screen, "groupCodeBox"));
        QVERIFY(networkIdle(*h.fixture.api));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        QVERIFY(!snack(h));

        // Swapped in before the rename, because the reload that the rename sets off must already
        // find the new code.
        h.fixture.backend.onJson("GET", "/attendance-telegram/group-status/g1", 200,
                                 J(R"({"groupCode": "K7"})"));
        // Every notice of the groups store loads the screen again.
        await(h.guruh->renameGuruh("g1", "7-A!"));
        QTRY_COMPARE(screen->groupCode(), std::optional<QString>(QStringLiteral("K7")));
        click(in(screen, "groupCodeBox"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("K7"));
        QTRY_VERIFY(snack(h));
        QCOMPARE(snack(h)->text, QStringLiteral("Kod nusxalandi"));
    }

    void opensTheParentsBot_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("snackShown");
        QTest::newRow("opened") << "open" << false;
        QTest::newRow("refused") << "refuse" << true;
        QTest::newRow("launcher error") << "fail" << true;
    }
    void opensTheParentsBot()
    {
        QFETCH(QString, answer);
        QFETCH(bool, snackShown);
        // Both variables are set before the screen is built, since the button text already
        // contains the handle.
        qputenv("TOVREL_PARENTS_BOT", "@ota_ona_test_bot");
        qputenv("TOVREL_TELEGRAM_LINK_PREFIX", "t.me");
        SchemeLauncher launcher;
        launcher.answers = {{"https", answer}};
        Harness h([&](FakeBackend &b) { groupSettingsRoutes(b, J(R"({"botEnabled": false})")); });
        GuruhSozlamalariScreen *screen = openSettings(h);
        QCOMPARE(in(screen, "openParentsBot")->text(), QStringLiteral("@ota_ona_test_bot ni ochish"));
        click(in(screen, "openParentsBot"));
        QTRY_COMPARE(launcher.opened, QStringList{"https://t.me/ota_ona_test_bot"});
        // In the "opened" row the next check expects no notice and would pass at once, so pending
        // events get their chance to raise one first.
        drainEvents();
        QTRY_COMPARE_WITH_TIMEOUT(bool(snack(h)), snackShown, 10000);
        if (snackShown)
            QCOMPARE(snack(h)->text, QStringLiteral("Telegram ochilmadi"));
        qunsetenv("TOVREL_PARENTS_BOT");
        qunsetenv("TOVREL_TELEGRAM_LINK_PREFIX");
    }

    // The slash and the question mark would change the meaning of the link, so the handle is
    // turned down before the launcher is asked. The user sees the same message as when the
    // launcher refuses.
    void aHandleTelegramCannotHaveOpensNothing()
    {
        qputenv("TOVREL_PARENTS_BOT", "bad/handle?x");
        SchemeLauncher launcher;
        Harness h([&](FakeBackend &b) { groupSettingsRoutes(b); });
        GuruhSozlamalariScreen *screen = openSettings(h);
        click(in(screen, "openParentsBot"));
        QTRY_VERIFY(snack(h));
        QCOMPARE(snack(h)->text, QStringLiteral("Telegram ochilmadi"));
        QVERIFY(launcher.opened.isEmpty());
        qunsetenv("TOVREL_PARENTS_BOT");
    }

    void showsAndSavesTheWarningSubject_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("sent");  // empty: nothing sent
        QTest::addColumn<QString>("shown"); // the bold part of the preview
        // Only the outer blanks go; the inner markup is sent unchanged, which lets the preview
        // check prove that it is escaped.
        QTest::newRow("trimmed") << "  Kimyo <b>1</b> " << 200 << "Kimyo <b>1</b>"
                                 << "Kimyo <b>1</b>";
        // Trims to nothing, so no request goes out and the old subject stays.
        QTest::newRow("blanks only") << "   " << 200 << ""
                                     << "Fizika";
        // The request does go out, but the 500 reply must leave the previous subject on the
        // screen.
        QTest::newRow("refused") << "Tarix" << 500 << "Tarix"
                                 << "Fizika";
    }
    // Follows one edit from the prefilled sheet through the PATCH to the preview. The shown value
    // has to match the outcome of the request and not simply the typed text.
    void showsAndSavesTheWarningSubject()
    {
        QFETCH(QString, typed);
        QFETCH(int, status);
        QFETCH(QString, sent);
        QFETCH(QString, shown);
        Harness h([&](FakeBackend &b) {
            groupSettingsRoutes(b);
            b.onJson("PATCH", "/journal-payments/group/g1/warning-template", status, J("{}"));
        });
        GuruhSozlamalariScreen *screen = openSettings(h);
        QTRY_COMPARE(screen->subjectText(), QStringLiteral("Fizika"));
        click(in(screen, "editSubject"));
        QTRY_VERIFY(layer(h, QStringLiteral("SubjectSheet")));
        QCOMPARE(layer(h, QStringLiteral("SubjectSheet"))->findChild<QLineEdit *>()->text(),
                 QStringLiteral("Fizika"));
        fillSheet(h, QStringLiteral("SubjectSheet"), {typed});
        // The "blanks only" row proves that something did not happen, so the requests are counted
        // only once the network is idle.
        QVERIFY(networkIdle(*h.fixture.api));
        const auto patches =
            requestsTo(h.fixture.backend, "PATCH", "/journal-payments/group/g1/warning-template");
        if (sent.isEmpty()) {
            QVERIFY(patches.isEmpty());
        } else {
            // Asks for the list anew on each retry, because the copy taken above would not grow.
            QTRY_COMPARE(
                requestsTo(h.fixture.backend, "PATCH", "/journal-payments/group/g1/warning-template").size(),
                1);
            const Json body =
                requestsTo(h.fixture.backend, "PATCH", "/journal-payments/group/g1/warning-template")[0]
                    .json();
            // Comparing the whole dumped body also catches an extra field, and a failure prints
            // both texts.
            QCOMPARE(QString::fromStdString(body.dump()),
                     QString::fromStdString(Json({{"subjectText", sent.toStdString()}}).dump()));
        }
        QTRY_COMPARE(screen->subjectText(), shown);
        // The text is shown as written, never as markup.
        QVERIFY(labelText(screen, "letterPreview").contains(shown.toHtmlEscaped()));
        if (status != 200) {
            QTRY_VERIFY(snack(h));
            QCOMPARE(snack(h)->text, QStringLiteral("Xatolik yuz berdi"));
            QCOMPARE(snack(h)->background, QColor(0xEF, 0x44, 0x44));
        }
    }

    // A null subject is handled like a missing one: the letter shows the placeholder, in bold,
    // where the subject would stand.
    void aMissingSubjectShowsThePlaceholder()
    {
        Harness h([&](FakeBackend &b) { groupSettingsRoutes(b, J("{}"), J(R"({"subjectText": null})")); });
        GuruhSozlamalariScreen *screen = openSettings(h);
        QTRY_VERIFY(!in<QWidget>(screen, "templateLoading")->isVisible());
        QVERIFY(
            labelText(screen, "letterPreview").contains(QStringLiteral("(fan nomi)</b> uchun qarzdorlik")));
    }

    void aGroupWithoutPupilsHasNoTiles()
    {
        Harness h([&](FakeBackend &b) { groupSettingsRoutes(b); });
        GuruhSozlamalariScreen *screen = openSettings(h, "g2");
        QCOMPARE(labelText(screen, "noPupils"), QStringLiteral("Bu guruhda o'quvchilar yo'q"));
        QVERIFY(screen->tiles().isEmpty());
        // The group's own status is still requested and finishes loading when there are no pupils.
        QTRY_VERIFY(!in<QWidget>(screen, "groupStatusLoading")->isVisible());
    }

    // Puts a tile with parent data next to one whose status reply was empty, to show that the
    // parent line appears only when there is a name.
    void tilesShowTheParentAndCopyTheId()
    {
        Harness h([&](FakeBackend &b) { groupSettingsRoutes(b); });
        GuruhSozlamalariScreen *screen = openSettings(h);
        ParentLinkTile *ali = groupSettingsTileOf(screen, "s1");
        ParentLinkTile *bobur = groupSettingsTileOf(screen, "s2");
        QTRY_VERIFY(!ali->isLoading() && !bobur->isLoading());
        QCOMPARE(labelText(ali, "tileParent"), QStringLiteral("Karim Valiyev"));
        QVERIFY(!in<QWidget>(bobur, "tileParent")->isVisible());
        QCOMPARE(in<StatusChip>(ali, "tileChip")->text(), QStringLiteral("Ulanmagan"));
        QCOMPARE(in(ali, "tileGenerate")->text(), QStringLiteral("Kod yaratish"));
        click(in(bobur, "tileCopyId"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
        QTRY_VERIFY(snack(h));
        QCOMPARE(snack(h)->text, QStringLiteral("ID nusxalandi: "));
    }

    // The first two rows each leave out one half of what is needed: a link without botEnabled,
    // then botEnabled without a link. Both count as the bot being unavailable, while a failed call
    // gives the general error.
    void aLinkCodeNeedsTheBotAndALink_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("no botEnabled") << 200 << "{\"deepLink\": \"https://t.me/b?start=1\"}"
                                       << "Telegram bot hozircha ishlamayapti";
        QTest::newRow("no link") << 200 << R"({"botEnabled": true})"
                                 << "Telegram bot hozircha ishlamayapti";
        QTest::newRow("the call fails") << 500 << R"({"message": "x"})"
                                        << "Xatolik yuz berdi";
    }
    // After any of these replies the tile must be back at rest, with no sheet open, no generating
    // state and no poll, so that the user can try again.
    void aLinkCodeNeedsTheBotAndALink()
    {
        QFETCH(int, status);
        QFETCH(QString, reply);
        QFETCH(QString, message);
        Harness h([&](FakeBackend &b) {
            groupSettingsRoutes(b);
            b.onJson("POST", "/attendance-telegram/parent-link-code", status, J(reply.toUtf8().constData()));
        });
        GuruhSozlamalariScreen *screen = openSettings(h);
        ParentLinkTile *ali = groupSettingsTileOf(screen, "s1");
        QTRY_VERIFY(!ali->isLoading());
        click(in(ali, "tileGenerate"));
        QTRY_VERIFY(snack(h));
        QCOMPARE(snack(h)->text, message);
        QVERIFY(!layer(h, QStringLiteral("ParentLinkSheet")));
        QVERIFY(!ali->isGenerating() && !ali->isPolling());
        QCOMPARE(QString::fromStdString(
                     requestsTo(h.fixture.backend, "POST", "/attendance-telegram/parent-link-code")[0]
                         .json()
                         .dump()),
                 QStringLiteral(R"({"guruhStudentId":"s1"})"));
    }

    // Follows a successful link from the code to the changed chip. The count of 4 includes the
    // load on opening: if that took one request, the polls are requests 2, 3 and 4, and the fourth
    // reports the link and ends the poll.
    void thePollStartsWhenTheSheetClosesAndStopsWhenLinked()
    {
        FastPoll fast;
        auto calls = std::make_shared<std::atomic<int>>(0);
        Harness h([&](FakeBackend &b) {
            groupSettingsRoutes(b);
            countedStatus(b, calls, 4);
            b.onJson("POST", "/attendance-telegram/parent-link-code", 200,
                     J("{\"deepLink\": \"https://t.me/ota_bot?start=abc\", \"botEnabled\": true}"));
        });
        GuruhSozlamalariScreen *screen = openSettings(h);
        ParentLinkTile *ali = groupSettingsTileOf(screen, "s1");
        QTRY_VERIFY(!ali->isLoading());
        // Taken after the tile has loaded, so that any later rise in the counter comes from
        // polling.
        const int loaded = *calls;
        click(in(ali, "tileGenerate"));
        QTRY_VERIFY(layer(h, QStringLiteral("ParentLinkSheet")));
        ModalLayer *sheet = layer(h, QStringLiteral("ParentLinkSheet"));
        QCOMPARE(
            labelText(sheet, "linkText"),
            QStringLiteral("Bu havolani Ali Valiyevning ota-onasiga yuboring. Ular o'z telefonida ochib, "
                           "\"Start\" tugmasini bosishi bilan ulanadi."));
        click(in(sheet, "linkBox"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("https://t.me/ota_bot?start=abc"));
        // Nothing is polled while the sheet is open.
        QVERIFY(networkIdle(*h.fixture.api));
        QCOMPARE(int(*calls), loaded);
        QVERIFY(!ali->isPolling());
        click(in(sheet, "linkClose"));
        QTRY_VERIFY(ali->parentLinked());
        QCOMPARE(int(*calls), 4);
        QTRY_VERIFY(!ali->isPolling());
        QCOMPARE(in<StatusChip>(ali, "tileChip")->text(), QStringLiteral("Ulangan"));
        QCOMPARE(in(ali, "tileGenerate")->text(), QStringLiteral("Qayta ulash"));
        // The poll has stopped by now, so an idle network must leave the count where the linking
        // reply put it.
        QVERIFY(networkIdle(*h.fixture.api));
        QCOMPARE(int(*calls), 4);
    }

    // Makes a second link while the first poll is still running and checks that the tile restarts
    // that poll instead of adding another. The backend never reports a link, so only the limit on
    // tries can end it.
    void thePollGivesUpAfterTwentyTriesAndNeverRunsTwice()
    {
        FastPoll fast;
        auto calls = std::make_shared<std::atomic<int>>(0);
        Harness h([&](FakeBackend &b) {
            groupSettingsRoutes(b);
            countedStatus(b, calls, 0);
            b.onJson("POST", "/attendance-telegram/parent-link-code", 200,
                     J("{\"deepLink\": \"https://t.me/ota_bot?start=abc\", \"botEnabled\": true}"));
        });
        // Overrides the 20 ms from FastPoll, leaving more room between polls to open and close the
        // second sheet before the first run is over. FastPoll still resets the interval at the
        // end.
        GuruhSozlamalariScreen::setPollIntervalForTests(60);
        GuruhSozlamalariScreen *screen = openSettings(h);
        ParentLinkTile *ali = groupSettingsTileOf(screen, "s1");
        QTRY_VERIFY(!ali->isLoading());
        const int loaded = *calls;
        for (int round = 0; round < 2; ++round) {
            click(in(ali, "tileGenerate"));
            QTRY_VERIFY(layer(h, QStringLiteral("ParentLinkSheet")));
            click(in(layer(h, QStringLiteral("ParentLinkSheet")), "linkClose"));
            QTRY_VERIFY(ali->isPolling());
            // At least one poll must belong to the first link, or the total below could not rise
            // above a single full run.
            QTRY_VERIFY_WITH_TIMEOUT(ali->pollsMade() >= 1, 10000);
        }
        // The second link gave the one poll its full count again: 20 polls after the last link, and
        // never the 40 of two polls side by side.
        QTRY_VERIFY_WITH_TIMEOUT(!ali->isPolling(), 10000);
        QVERIFY(networkIdle(*h.fixture.api));
        const int made = *calls - loaded;
        // Two polls before the restart, for example, give 2 + 20 = 22 requests, inside the allowed
        // 21 to 39. Exactly 20 would mean the count was not renewed, and 40 would mean two full
        // runs.
        QVERIFY2(made > GuruhSozlamalariScreen::kPollTries && made < 2 * GuruhSozlamalariScreen::kPollTries,
                 qPrintable(QString::number(made)));
        QCOMPARE(ali->pollsMade(), GuruhSozlamalariScreen::kPollTries);
        QCOMPARE(in<StatusChip>(ali, "tileChip")->text(), QStringLiteral("Ulanmagan"));
        // Giving up is silent: the tile stays unlinked and no notice appears.
        QVERIFY(!snack(h));
    }

    // Leaves the page in the middle of a poll that would otherwise go on, since the backend never
    // reports a link.
    void leavingThePageEndsThePoll()
    {
        FastPoll fast;
        auto calls = std::make_shared<std::atomic<int>>(0);
        Harness h([&](FakeBackend &b) {
            groupSettingsRoutes(b);
            countedStatus(b, calls, 0);
            b.onJson("POST", "/attendance-telegram/parent-link-code", 200,
                     J("{\"deepLink\": \"https://t.me/ota_bot?start=abc\", \"botEnabled\": true}"));
        });
        GuruhSozlamalariScreen::setPollIntervalForTests(40);
        GuruhSozlamalariScreen *screen = openSettings(h);
        ParentLinkTile *ali = groupSettingsTileOf(screen, "s1");
        QTRY_VERIFY(!ali->isLoading());
        click(in(ali, "tileGenerate"));
        QTRY_VERIFY(layer(h, QStringLiteral("ParentLinkSheet")));
        click(in(layer(h, QStringLiteral("ParentLinkSheet")), "linkClose"));
        QTRY_VERIFY(ali->pollsMade() >= 1);
        // The raw pointer dangles once the screen is destroyed; QPointer turns null instead, which
        // makes the deletion something the test can wait for.
        QPointer<ParentLinkTile> tile(ali);
        screen->goBack();
        QTRY_VERIFY(h.top() != screen);
        // The poll's timer is the tile's: with the tile gone and the last poll answered, none follows.
        QTRY_VERIFY_WITH_TIMEOUT(!tile, 10000);
        QVERIFY(networkIdle(*h.fixture.api));
        // Read only after the network is idle, so a request already on its way when the tile went
        // is not mistaken for a new poll.
        const int after = *calls;
        drainEvents();
        QCOMPARE(int(*calls), after);
    }

    void savesTheParentInfo_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("saved") << 200;
        QTest::newRow("refused") << 500;
    }
    // Checks that the tile takes over the new values only when the server accepts them.
    void savesTheParentInfo()
    {
        QFETCH(int, status);
        Harness h([&](FakeBackend &b) {
            groupSettingsRoutes(b);
            b.onJson("POST", "/attendance-telegram/parent-info", status, J("{}"));
        });
        GuruhSozlamalariScreen *screen = openSettings(h);
        ParentLinkTile *ali = groupSettingsTileOf(screen, "s1");
        QTRY_VERIFY(!ali->isLoading());
        click(in(ali, "tileEdit"));
        QTRY_VERIFY(layer(h, QStringLiteral("ParentInfoSheet")));
        const QList<QLineEdit *> edits =
            layer(h, QStringLiteral("ParentInfoSheet"))->findChildren<QLineEdit *>();
        QCOMPARE(edits[0]->text(), QStringLiteral("Karim Valiyev"));
        QCOMPARE(edits[1]->text(), QStringLiteral("+99890"));
        QVERIFY(edits[1]->inputMethodHints().testFlag(Qt::ImhDialableCharactersOnly));
        // A blank name is trimmed and sent as an empty string, which clears it, unlike a blank
        // subject, which is not sent. The phone loses its outer blanks and keeps the inner ones.
        fillSheet(h, QStringLiteral("ParentInfoSheet"), {"  ", " +998 90 111 "});
        QTRY_COMPARE(requestsTo(h.fixture.backend, "POST", "/attendance-telegram/parent-info").size(), 1);
        QCOMPARE(
            QString::fromStdString(
                requestsTo(h.fixture.backend, "POST", "/attendance-telegram/parent-info")[0].json().dump()),
            QStringLiteral(R"({"guruhStudentId":"s1","parentFullName":"","parentPhone":"+998 90 111"})"));
        if (status == 200) {
            QTRY_COMPARE(ali->parentPhone(), std::optional<QString>(QStringLiteral("+998 90 111")));
            // With the name cleared, the tile hides the parent line although a phone is still set.
            QVERIFY(!in<QWidget>(ali, "tileParent")->isVisible());
            QVERIFY(!snack(h));
        } else {
            QTRY_VERIFY(snack(h));
            QCOMPARE(snack(h)->text, QStringLiteral("Xatolik yuz berdi"));
            QCOMPARE(snack(h)->background, QColor(0xEF, 0x44, 0x44));
            // A refused save must leave the loaded name in place, not the one typed into the
            // sheet.
            QCOMPARE(ali->parentFullName(), std::optional<QString>(QStringLiteral("Karim Valiyev")));
        }
    }

    // Closing the sheet without its save button must not count as saving the prefilled values. The
    // idle check comes first so that a late request would still be seen.
    void aDismissedParentSheetSendsNothing()
    {
        Harness h([&](FakeBackend &b) { groupSettingsRoutes(b); });
        GuruhSozlamalariScreen *screen = openSettings(h);
        ParentLinkTile *ali = groupSettingsTileOf(screen, "s1");
        QTRY_VERIFY(!ali->isLoading());
        click(in(ali, "tileEdit"));
        QTRY_VERIFY(layer(h, QStringLiteral("ParentInfoSheet")));
        layer(h, QStringLiteral("ParentInfoSheet"))->close();
        QVERIFY(networkIdle(*h.fixture.api));
        QVERIFY(requestsTo(h.fixture.backend, "POST", "/attendance-telegram/parent-info").isEmpty());
    }

    // Changes the language while the screen is open, so the labels have to be set again on the
    // existing widgets.
    void relabelsOnALanguageChange()
    {
        Harness h([&](FakeBackend &b) { groupSettingsRoutes(b, J(R"({"botEnabled": false})")); });
        GuruhSozlamalariScreen *screen = openSettings(h);
        QCOMPARE(screen->appBar()->title()->text(), QStringLiteral("Guruh sozlamalari"));
        EnglishForAWhile english(h.window.get());
        QTRY_COMPARE(screen->appBar()->title()->text(), QStringLiteral("Group settings"));
        // Checked without waiting: once the title has changed, the status line must have changed
        // in the same pass.
        QCOMPARE(labelText(screen, "botOffLine"),
                 QStringLiteral("The Telegram bot is currently unavailable"));
    }
};

// The moc include that follows is needed because a Q_OBJECT class declared in a .cpp file has no
// header from which its meta-object code could be built.
TOVREL_REGISTER_TEST(GroupSettingsTest);
#include "group_settings_test.moc"
