/*
 * Drives the long-press actions of the subscribers screen: blocking, unblocking, removing, leaving
 * a group, and previewing an avatar. A test opens the screen on fixed rows and groups, picks an
 * entry from the sheet, answers the dialog, and then checks the snack, the tiles, the store and
 * the PATCH requests. The local change and its snack come at once while the group saves follow in
 * the background, so the tests wait for the network before they count requests.
 */
#include "support/held_reply.h"
#include "support/test_main.h"

#include "subs_support.h"

#include "screens/subscribers/subscriber_profile_screen.h"

#include <atomic>

using namespace subs;
using Filter = SubscribersScreen::Filter;

namespace {

// s1 in three groups, s2 in one, s3 in none.
Json rows()
{
    return Json::array({row("s1", "Ali", "Valiyev", "2026-03-01T10:00:00.000", "A100"),
                        row("s2", "Bobur", "Aliyev", "2026-03-02T10:00:00.000", "B200"),
                        row("s3", "Dilnoza", "Karimova", "2026-03-03T10:00:00.000", "D300")});
}

Json groups()
{
    // s9 has no subscriber row, which shows that saving a group keeps pupils the screen does not
    // list. The nameless g3 exercises the fallback badge, and the empty g4 must never be offered
    // or saved when a pupil leaves.
    return Json::array({group("g1", "7-A", {"s1", "s9"}), group("g2", "8-B", {"s1", "s2"}),
                        group("g3", "", {"s1"}), group("g4", "fizika", {})});
}

QStringList patchedIds(const FakeBackend::Request &request)
{
    return journal::patchedIds(request);
}

// Keeps the order in which the backend recorded the requests, which the blocking test relies on to
// check the sequence of saves.
QList<FakeBackend::Request> patches(const Harness &h)
{
    QList<FakeBackend::Request> found;
    for (const FakeBackend::Request &r : h.fixture.backend.requests())
        if (r.method == QLatin1String("PATCH"))
            found << r;
    return found;
}

// Opens the active sheet of the pupil by a long press (a right click) on its tile and picks one entry.
void chooseAction(Harness &h, SubscribersScreen *screen, const char *id, const char *entry)
{
    SubscriberTile *tile = screen->tileOf(QString::fromLatin1(id));
    QVERIFY(tile);
    click(tile, Qt::RightButton);
    ModalLayer *sheet = layer(h, "SubscriberActions");
    QVERIFY(sheet);
    // The entry is the tail of an object name: "block" finds the button action_block.
    click(inLayer(sheet, (QByteArray("action_") + entry).constData()));
    // The sheet must be gone once an entry is picked, so that the dialog or chooser that follows
    // is not stacked on top of it.
    QVERIFY(sheet->isClosed());
}

void confirm(Harness &h, const char *dialog, bool yes = true)
{
    ModalLayer *open = layer(h, dialog);
    QVERIFY2(open, dialog);
    click(inLayer(open, yes ? "dialogConfirm" : "dialogCancel"));
    QVERIFY(open->isClosed());
    // Lets queued events run, so that the caller sees the screen after the action and not in the
    // middle of it.
    drainEvents();
}

} // namespace

// Each test builds its own harness, so marks and group changes from one never reach another.
class SubscriberActionsTest : public QObject {
    Q_OBJECT
private slots:
    // Blocking says so at once, lists the pupil under "Bloklangan" and saves the three groups
    // one after another, each without the pupil; nothing about the block itself is sent.
    void blockAPupilInThreeGroups()
    {
        Harness h(rows(), groups());
        SubscribersScreen *screen = h.open();
        chooseAction(h, screen, "s1", "block");
        QCOMPARE(
            labelText(layer(h, "BlockDialog"), "dialogText"),
            QStringLiteral("Ali Valiyev ni bloklamoqchimisiz?\n\nU barcha guruhlardan olib tashlanadi."));
        confirm(h, "BlockDialog");
        QVERIFY(snack(h));
        QCOMPARE(snackText(h), QStringLiteral("O'quvchi bloklandi"));
        QCOMPARE(snackColor(h), AppAccent::red);
        // The tile disappears from the default tab before any save has been waited for, so the
        // change is local first.
        QVERIFY(!screen->tileOf("s1"));
        // Two of the three subscribers remain, and of those only s2 is in a group. The last figure
        // rises to 1 with the block, while it stays 0 after a removal.
        QCOMPARE(screen->figures(), (QStringList{"2", "+0", "1", "1"}));
        // The saves run one after another, so counting them before the network is idle could miss
        // the later ones.
        QVERIFY(networkIdle(*h.fixture.api));
        const QList<FakeBackend::Request> saved = patches(h);
        QCOMPARE(saved.size(), 3);
        QCOMPARE(saved[0].route, QStringLiteral("/contents/g1"));
        QCOMPARE(saved[1].route, QStringLiteral("/contents/g2"));
        QCOMPARE(saved[2].route, QStringLiteral("/contents/g3"));
        QCOMPARE(patchedIds(saved[0]), QStringList{"s9"});
        QCOMPARE(patchedIds(saved[1]), QStringList{"s2"});
        // Ali was the only pupil of g3, and the group is still saved, with an empty list.
        QVERIFY(patchedIds(saved[2]).isEmpty());
        // The block is kept on this side only: no route may mention it, whatever the method.
        for (const FakeBackend::Request &r : h.fixture.backend.requests())
            QVERIFY2(!r.route.contains("block"), qPrintable(r.route));

        // Unblocking lists it again, in no group.
        screen->setFilter(Filter::Bloklangan);
        QCOMPARE(tileIds(screen), QStringList{"s1"});
        click(screen->tileOf("s1"), Qt::RightButton);
        ModalLayer *sheet = layer(h, "BlockedActions");
        QVERIFY(sheet);
        // The blocked sheet's avatar does nothing.
        click(inLayer(sheet, "sheetAvatar"));
        QVERIFY(!sheet->isClosed());
        // The active sheet's avatar does open this preview, so the two sheets must be told apart
        // here.
        QVERIFY(!layer(h, "AvatarPreview"));
        click(inLayer(sheet, "action_unblock"));
        confirm(h, "UnblockDialog");
        QCOMPARE(snackText(h), QStringLiteral("O'quvchi blokdan chiqarildi"));
        screen->setFilter(Filter::Barchasi);
        QVERIFY(screen->tileOf("s1"));
        QVERIFY(screen->tileOf("s1")->chips().isEmpty());
        // Still the three saves from the block: unblocking sends no PATCH, so the old memberships
        // are not restored.
        QCOMPARE(patches(h).size(), 3);
    }

    // A removed subscriber leaves every tab and count; the next good refresh brings it back,
    // without its groups. A failed refresh says so and keeps the marks.
    void removeAndRefresh()
    {
        // The reply handler holds a share of the flag and reads it on each request, so the test
        // can switch the backend between failing and working. It is atomic because the handler may
        // run on another thread.
        auto failing = std::make_shared<std::atomic<bool>>(false);
        Harness h(rows(), groups(), [failing](FakeBackend &b) {
            const Json list = rows();
            b.on("GET", "/teacher/subscribers", [failing, list](const FakeBackend::Request &) {
                return *failing ? FakeBackend::json(500, Json{{"message", "down"}})
                                : FakeBackend::json(200, list);
            });
        });
        SubscribersScreen *screen = h.open();
        chooseAction(h, screen, "s2", "remove");
        confirm(h, "RemoveDialog");
        QCOMPARE(snackText(h), QStringLiteral("O'quvchi obunachilardan chiqarildi"));
        QCOMPARE(snackColor(h), AppAccent::amber);
        // Two subscribers remain, of whom only Ali is in a group, and nobody is blocked.
        QCOMPARE(screen->figures(), (QStringList{"2", "+0", "1", "0"}));
        for (Filter f : {Filter::Barchasi, Filter::Oquvchilarim, Filter::Bloklangan}) {
            screen->setFilter(f);
            QVERIFY(!screen->tileOf("s2"));
        }
        QVERIFY(networkIdle(*h.fixture.api));
        // g2 held s1 and s2, so its save after the removal carries s1 alone.
        QCOMPARE(patchedIds(patches(h).value(0)), QStringList{"s1"});

        failing->store(true);
        QTest::keyClick(screen, Qt::Key_F5);
        QTRY_COMPARE(snackText(h), QStringLiteral("Yuklab bo'lmadi"));
        QCOMPARE(snackColor(h), AppAccent::red);
        // Only a successful refresh clears the removal marks; the failed one must not bring the
        // pupil back.
        QCOMPARE(h.teacher->removedIds(), QSet<QString>{"s2"});

        failing->store(false);
        // The failed load has to be over before the reload button is pressed, so that the next
        // snack belongs to the new request.
        QVERIFY(networkIdle(*h.fixture.api));
        click(screen->findChild<QAbstractButton *>("reloadButton"));
        QTRY_COMPARE(snackText(h), QStringLiteral("Ma'lumotlar yangilandi"));
        QCOMPARE(snackColor(h), AppAccent::violet);
        screen->setFilter(Filter::Barchasi);
        QVERIFY(screen->tileOf("s2"));
        // The pupil returns because the server still lists it, but g2 was already saved without
        // it, so no group chip comes back.
        QVERIFY(screen->tileOf("s2")->chips().isEmpty());
    }

    // Leaving a group: none gives a note, one asks at once, two or more offer a choice first.
    void leaveAGroup_data()
    {
        // An empty `pick` means no chooser is expected, and an empty `saved` means no group is
        // saved at all. For s1 both name g3, the group chosen from three.
        QTest::addColumn<QString>("pupil");
        QTest::addColumn<QString>("pick");
        QTest::addColumn<QString>("saved");
        QTest::newRow("no group") << "s3"
                                  << ""
                                  << "";
        QTest::newRow("one group") << "s2"
                                   << ""
                                   << "g2";
        QTest::newRow("three groups") << "s1"
                                      << "g3"
                                      << "g3";
    }
    void leaveAGroup()
    {
        QFETCH(QString, pupil);
        QFETCH(QString, pick);
        QFETCH(QString, saved);
        Harness h(rows(), groups());
        SubscribersScreen *screen = h.open();
        chooseAction(h, screen, pupil.toLatin1().constData(), "leave");
        if (saved.isEmpty()) {
            QCOMPARE(snackText(h), QStringLiteral("O'quvchi hech qaysi guruhga qo'shilmagan"));
            QCOMPARE(snackColor(h), AppAccent::purple);
            QVERIFY(!layer(h, "LeaveGroupSheet") && !layer(h, "LeaveGroupDialog"));
            return;
        }
        if (!pick.isEmpty()) {
            ModalLayer *chooser = layer(h, "LeaveGroupSheet");
            QVERIFY(chooser);
            QStringList badges;
            for (QWidget *badge : chooser->findChildren<QWidget *>("groupBadge"))
                badges << badge->accessibleName();
            // Badges take the first character of the name: 7-A gives 7 and 8-B gives 8. The
            // nameless g3 falls back to G, and g4 is missing because Ali is not in it.
            QCOMPARE(badges, (QStringList{"7", "8", "G"}));
            click(inLayer(chooser, ("groupRow_" + pick).toLatin1().constData()));
            QVERIFY(chooser->isClosed());
        }
        // Choosing a group does not yet remove the pupil; the same confirmation follows as for a
        // pupil in a single group.
        QVERIFY(layer(h, "LeaveGroupDialog"));
        QVERIFY(labelText(layer(h, "LeaveGroupDialog"), "dialogText")
                    .contains(" guruhidan chiqarib yubormoqchimisiz?"));
        confirm(h, "LeaveGroupDialog");
        QCOMPARE(snackText(h), QStringLiteral("O'quvchi guruhdan chiqarildi"));
        QVERIFY(networkIdle(*h.fixture.api));
        const QList<FakeBackend::Request> sent = patches(h);
        // Exactly one save: for s1 the two groups that were not chosen must stay untouched.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].route, "/contents/" + saved);
        QVERIFY(!patchedIds(sent[0]).contains(pupil));
        // The request and the local store are checked separately, since either could be right
        // while the other still holds the pupil.
        QVERIFY(!journal::pupilIds(h, saved.toLatin1().constData()).contains(pupil));
        // Leaving a group touches membership only and must not mark the pupil as blocked or
        // removed.
        QVERIFY(h.teacher->blockedIds().isEmpty() && h.teacher->removedIds().isEmpty());
    }

    // "Bekor qilish" and a tap beside a dialog change nothing and show no snack.
    void cancelChangesNothing_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<bool>("outside");
        QTest::newRow("block") << "block"
                               << "BlockDialog" << false;
        QTest::newRow("remove") << "remove"
                                << "RemoveDialog" << false;
        QTest::newRow("leave, tap outside") << "leave"
                                            << "LeaveGroupDialog" << true;
    }
    void cancelChangesNothing()
    {
        QFETCH(QString, entry);
        QFETCH(QString, dialog);
        QFETCH(bool, outside);
        Harness h(rows(), groups());
        SubscribersScreen *screen = h.open();
        // s2 is in exactly one group, so "leave" goes straight to its dialog without the chooser,
        // and all rows can share the same steps.
        chooseAction(h, screen, "s2", entry.toLatin1().constData());
        ModalLayer *open = layer(h, dialog);
        QVERIFY(open);
        // The layer covers more than the dialog box, so a point 3 pixels from its corner lands
        // beside the box.
        if (outside)
            QTest::mouseClick(open, Qt::LeftButton, {}, QPoint(3, 3));
        else
            click(inLayer(open, "dialogCancel"));
        QVERIFY(open->isClosed());
        // Waiting first gives a wrongly sent request time to be recorded; otherwise the empty list
        // below would prove little.
        QVERIFY(networkIdle(*h.fixture.api));
        QVERIFY(!snack(h));
        QVERIFY(patches(h).isEmpty());
        QVERIFY(h.teacher->blockedIds().isEmpty() && h.teacher->removedIds().isEmpty());
        QVERIFY(screen->tileOf("s2"));
    }

    // A group save the backend refuses: the success snack at once, the red error once it fails.
    void aFailingGroupSave()
    {
        // Holds back the 500 reply until the test opens the gate, so the success snack can be seen
        // before the failure replaces it.
        auto gate = std::make_shared<ReplyGate>();
        Harness h(rows(), groups(), [gate](FakeBackend &b) {
            b.onPrefix("PATCH", "/contents/", heldReply(gate, 500, Json{{"message", "down"}}));
        });
        SubscribersScreen *screen = h.open();
        chooseAction(h, screen, "s2", "leave");
        confirm(h, "LeaveGroupDialog");
        QCOMPARE(snackText(h), QStringLiteral("O'quvchi guruhdan chiqarildi"));
        // Confirms that the save has reached the backend and is being held, so the error that
        // follows comes from this request.
        QTRY_COMPARE(requestsTo(h.fixture.backend, "PATCH", "/contents/g2").size(), 1);
        gate->open();
        QTRY_VERIFY(snackText(h).startsWith("Xato: "));
        QCOMPARE(snackColor(h), AppAccent::red);
        // The local change stays.
        QVERIFY(!journal::pupilIds(h, "g2").contains("s2"));
    }

    // The avatar of a tile and that of the active sheet's header open the preview.
    void avatarPreview()
    {
        Harness h(rows(), groups());
        SubscribersScreen *screen = h.open();
        // The avatar lies inside the tile, whose own tap opens the profile. The checks below make
        // sure that a tap on the avatar opens neither the profile nor the action sheet.
        click(screen->tileOf("s1")->avatar());
        ModalLayer *preview = layer(h, "AvatarPreview");
        QVERIFY(preview);
        QCOMPARE(labelText(preview, "previewName"), QStringLiteral("Ali Valiyev"));
        QCOMPARE(labelText(preview, "previewCode"), QStringLiteral("A100"));
        click(inLayer(preview, "previewClose"));
        QVERIFY(preview->isClosed());
        QVERIFY(!layer(h, "SubscriberActions"));
        QCOMPARE(h.top(), screen);

        click(screen->tileOf("s1"), Qt::RightButton);
        ModalLayer *sheet = layer(h, "SubscriberActions");
        click(inLayer(sheet, "sheetAvatar"));
        QVERIFY(sheet->isClosed());
        QVERIFY(layer(h, "AvatarPreview"));
        // The preview has to be closed and its events handled before the next tap, so that the
        // tile can receive it.
        layer(h, "AvatarPreview")->close();
        drainEvents();

        // A tap anywhere else on the tile opens the profile of that subscriber.
        click(screen->tileOf("s2"));
        // The cast gives null if any other screen is on top, so the check after it also proves
        // which screen was opened.
        auto *profile = qobject_cast<SubscriberProfileScreen *>(h.top());
        QVERIFY(profile);
        QCOMPARE(profile->subscriber().id, QStringLiteral("s2"));
    }
};

TOVREL_REGISTER_TEST(SubscriberActionsTest);
#include "subscriber_actions_test.moc"
