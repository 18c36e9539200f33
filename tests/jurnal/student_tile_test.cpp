/*
 * Drives the pupil tiles of a class screen with real clicks and follows each action to its end:
 * renaming, messages, moving, removing and contact details. The usual path is a PupilHarness with
 * its routes, studentTileOpenSinf to load the store and show the class, studentTileTileOf to find
 * a tile, and studentTileChooseAction to tap an entry, after which layer() fetches the dialog it
 * opened. Outcomes are read from the store's pupil ids, from the request bodies the backend
 * recorded and from the snack bar. A SchemeLauncher takes the place of the outside apps and notes
 * the links handed to it. The last tests check the link and number helpers directly.
 */
#include "support/test_main.h"

#include "pupils_support.h"

#include "screens/jurnal/oflayn_oquvchi_qoshish_screen.h"
#include "screens/jurnal/sinf_screen.h"
#include "screens/jurnal/student_tile.h"
#include "support/settled.h"
#include "widgets/form_controls.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

using namespace journal;

namespace {

// The load must be finished first, because the result of find() is dereferenced right away. The id
// therefore has to be one the journal route returns.
SinfScreen *studentTileOpenSinf(Harness &h, const char *id = "g1")
{
    await(h.guruh->load());
    return h.push(new SinfScreen(*h.guruh->find(QString::fromLatin1(id))));
}

// Returns null when the class shows no such pupil, which the move test uses as an answer. Tiles
// are replaced when the store changes, so look a tile up again after a change instead of keeping
// the pointer.
StudentTile *studentTileTileOf(SinfScreen *sinf, const char *studentId)
{
    for (StudentTile *tile : sinf->studentTiles())
        if (tile->student().id == QLatin1String(studentId))
            return tile;
    return nullptr;
}

// Asks for the entries in a fixed order and skips those not found, so a missing entry shows up as
// a shorter list. The order of the labels is that of the keys, not that of the buttons in the
// sheet.
QStringList actionLabels(ModalLayer *sheet)
{
    QStringList labels;
    for (const char *key : {"edit", "message", "move", "remove"})
        if (auto *item = inLayer(sheet, (QByteArray("pupilAction_") + key).constData()))
            labels << item->text();
    return labels;
}

// Opens the tile's action sheet and taps one entry.
void studentTileChooseAction(Harness &h, StudentTile *tile, const char *key)
{
    // A failed QVERIFY leaves just this helper and the calling test runs on, so the callers check
    // for the dialog they expect themselves.
    click(tile->actionsButton());
    ModalLayer *sheet = layer(h, "PupilActions");
    QVERIFY(sheet);
    click(inLayer(sheet, (QByteArray("pupilAction_") + key).constData()));
    // Choosing an entry must close the sheet within the click itself. The object is deleted later,
    // so it can still be asked here.
    QVERIFY(sheet->isClosed());
}

// The journal plus saves handled by echoPatches. Tests that need a refused save, a delay or other
// groups register their own routes instead.
void studentTileRoutes(FakeBackend &backend)
{
    backend.onJson("GET", "/contents/my/journal", 200, pupilGroups());
    echoPatches(backend);
}

} // namespace

// Holds no fields: the tests that need a screen build their own harness, so renames, moves and
// removals do not reach the next case.
class StudentTileTest : public QObject {
    Q_OBJECT
private slots:
    // The sheet's four entries follow the pupil's kind; a tap on the tile opens the details of an
    // offline pupil only, and a tap on the avatar the preview of either kind.
    void entriesAndTaps_data()
    {
        QTest::addColumn<QString>("student");
        QTest::addColumn<QStringList>("labels");
        // Holds the name of the layer a tap on the tile should open; the app user's row leaves it
        // empty because nothing should open.
        QTest::addColumn<QString>("tapOpens");
        // For an app user the first entry changes the name alone and the second sends a
        // notification. The offline pupil below gets a full edit form and an SMS instead.
        QTest::newRow("app user") << "s1"
                                  << QStringList{"Ism familiyani o'zgartirish",
                                                 "Matnli bildirishnoma yuborish", "Guruhini o'zgartirish",
                                                 "Guruhdan chiqarish"}
                                  << "";
        QTest::newRow("offline pupil")
            << "s2"
            << QStringList{"Tahrirlash", "SMS xabar yuborish", "Guruhini o'zgartirish", "Guruhdan chiqarish"}
            << "OfflineDetails";
    }
    void entriesAndTaps()
    {
        QFETCH(QString, student);
        QFETCH(QStringList, labels);
        QFETCH(QString, tapOpens);
        PupilHarness h(studentTileRoutes);
        SinfScreen *sinf = studentTileOpenSinf(h);
        StudentTile *tile = studentTileTileOf(sinf, student.toLatin1().constData());
        QVERIFY(tile);
        click(tile->actionsButton());
        ModalLayer *sheet = layer(h, "PupilActions");
        QCOMPARE(actionLabels(sheet), labels);
        // An app user is marked by the user code after a hash sign, so "U1" becomes "#U1"; an
        // offline pupil has the word for offline in its place.
        QCOMPARE(labelText(sheet, "sheetPupilMark"), student == "s1" ? QStringLiteral("#U1") : "Oflayn");
        // The sheet has to be gone before the next tap, which is meant for the tile beneath it.
        sheet->close();
        drainEvents();

        // The middle of the tile stands for a tap that hits neither the avatar nor the actions
        // button.
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(tile->width() / 2, tile->height() / 2));
        if (tapOpens.isEmpty())
            QVERIFY(!layer(h, "OfflineDetails") && !layer(h, "PupilActions"));
        else
            QVERIFY(layer(h, tapOpens));
        // The details would lie over the tile during the avatar tap, so they are closed first.
        if (ModalLayer *open = layer(h, tapOpens))
            open->close();
        drainEvents();

        // The avatar opens the preview; a tap on its card, not only on "Yopish", closes it.
        QTest::mouseClick(tile, Qt::LeftButton, {}, tile->avatar()->geometry().center());
        ModalLayer *preview = layer(h, "AvatarPreview");
        QVERIFY(preview);
        QCOMPARE(labelText(preview, "previewName"), tile->student().fullName());
        // The name label has no action of its own, so the tap has to count for the preview as a
        // whole.
        click(preview->findChild<QLabel *>("previewName"));
        QVERIFY(preview->isClosed());

        // A right click is the desktop's long press.
        click(tile, Qt::RightButton);
        QVERIFY(layer(h, "PupilActions"));
    }

    // Saving trims both names, refuses a blank first name, accepts an empty last name, and keeps
    // every other field of the pupil in the group's saved copy.
    void rename()
    {
        PupilHarness h(studentTileRoutes);
        SinfScreen *sinf = studentTileOpenSinf(h);
        studentTileChooseAction(h, studentTileTileOf(sinf, "s2"),
                                "edit"); // an offline pupil's edit is the form
        // For an offline pupil the entry leads to another screen instead of a dialog, so the test
        // looks at the top of the navigation and not at a layer.
        auto *form = qobject_cast<OflaynOquvchiQoshishScreen *>(h.top());
        QVERIFY(form && form->isEditing());
        form->goBack();
        // Going back may take a moment, so the class is waited for before the next tile is tapped.
        QTRY_COMPARE(h.top(), sinf);

        studentTileChooseAction(h, studentTileTileOf(sinf, "s1"), "edit");
        ModalLayer *dialog = layer(h, "RenameDialog");
        QVERIFY(dialog);
        QLineEdit *first = dialog->findChild<AppTextField *>("renameFirst")->edit();
        QLineEdit *last = dialog->findChild<AppTextField *>("renameLast")->edit();
        // The field shows the stored name as it is, with its small first letter.
        QCOMPARE(first->text(), QStringLiteral("ali"));
        QCOMPARE(last->text(), QStringLiteral("Valiyev"));
        // A first name of blanks is empty once trimmed. The dialog must stay open and no save may
        // go out.
        first->setText("   ");
        click(inLayer(dialog, "dialogSave"));
        QVERIFY(!dialog->isClosed());
        QCOMPARE(requestsTo(h.fixture.backend, "PATCH", "/contents/g1").size(), 0);

        first->setText("  Alisher ");
        last->setText("  ");
        click(inLayer(dialog, "dialogSave"));
        QVERIFY(dialog->isClosed());
        // The snack may come after the dialog has closed, so it is waited for.
        QTRY_VERIFY(snack(h));
        QCOMPARE(snack(h)->text, QStringLiteral("Ism yangilandi"));
        QCOMPARE(snack(h)->background, QColor(0x8B, 0x5C, 0xF6));
        // The tile joins first and last name with a blank, and an empty last name leaves that
        // blank at the end.
        QCOMPARE(studentTileTileOf(sinf, "s1")->nameLabel()->text(), QStringLiteral("Alisher "));
        // The save runs in the background. Waiting for it here also makes sure there is an entry
        // to read at index 0 below.
        QTRY_COMPARE(requestsTo(h.fixture.backend, "PATCH", "/contents/g1").size(), 1);
        // The PATCH carries the group's data with its pupils, not just the changed one. A field
        // lost during the rename would thus be lost in the saved copy too, which the last three
        // comparisons rule out.
        const Json saved =
            requestsTo(h.fixture.backend, "PATCH", "/contents/g1")[0].json()["data"]["students"][0];
        PUPILS_COMPARE_JSON(saved["firstName"], Json("Alisher"));
        PUPILS_COMPARE_JSON(saved["lastName"], Json(""));
        PUPILS_COMPARE_JSON(saved["userCode"], Json("U1"));
        PUPILS_COMPARE_JSON(saved["isOffline"], Json(false));
        PUPILS_COMPARE_JSON(saved["joinedAt"], Json("2024-01-01T00:00:00.000Z"));
    }

    // A number with blanks, brackets and dashes goes out as "+" and digits; "smsto:" is tried
    // only when "sms:" did not open, and the snack shows only when neither did.
    void smsLinks_data()
    {
        // The first two columns tell the launcher how to answer each scheme: "open", "refuse" or
        // "fail". The third lists the links it was given, including those it turned down.
        QTest::addColumn<QString>("sms");
        QTest::addColumn<QString>("smsto");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<bool>("snack");
        const QString a = QStringLiteral("sms:+998901234567");
        const QString b = QStringLiteral("smsto:+998901234567");
        QTest::newRow("sms opens") << "open"
                                   << "open" << QStringList{a} << false;
        QTest::newRow("sms refused, smsto opens") << "refuse"
                                                  << "open" << QStringList{a, b} << false;
        // A launcher that fails is treated like one that refuses: both lead on to the second
        // scheme.
        QTest::newRow("sms fails, smsto opens") << "fail"
                                                << "open" << QStringList{a, b} << false;
        QTest::newRow("neither opens") << "refuse"
                                       << "fail" << QStringList{a, b} << true;
    }
    void smsLinks()
    {
        QFETCH(QString, sms);
        QFETCH(QString, smsto);
        QFETCH(QStringList, opened);
        QFETCH(bool, snack);
        // Declared before the harness so that it is still there when the screens are taken down.
        SchemeLauncher launcher;
        launcher.answers = {{"sms", sms}, {"smsto", smsto}};
        PupilHarness h(studentTileRoutes);
        SinfScreen *sinf = studentTileOpenSinf(h);
        studentTileChooseAction(h, studentTileTileOf(sinf, "s2"), "message");
        ModalLayer *sheet = layer(h, "SmsSheet");
        QVERIFY(sheet);
        QVERIFY(inLayer(sheet, "smsRow_phone"));
        click(inLayer(sheet, "smsRow_phone"));
        // The second link is tried after the answer to the first has come back, so the list may
        // grow over several turns of the event loop.
        QTRY_COMPARE(launcher.opened, opened);
        drainEvents();
        // The sheet stays open even after a link opened, so another number can be chosen.
        QVERIFY(!sheet->isClosed());
        // The bool fetched from the table hides the snack() function of the same name, hence the
        // journal:: in front. The wait matters for the row where neither link opens.
        QTRY_COMPARE_WITH_TIMEOUT(journal::snack(h).has_value(), snack, 10000);
        if (snack)
            QCOMPARE(journal::snack(h)->text, QStringLiteral("SMS ilovasini ochib bo'lmadi"));
    }

    // Which number rows the sheet lists, with a divider after the pupil's own and the father's.
    void smsRows_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("father");
        QTest::addColumn<QString>("mother");
        QTest::addColumn<QStringList>("rows");
        // The pupil's own row and the father's add one divider each, the mother's adds none. All
        // three give 2, and the pupil's own alone still gives 1.
        QTest::addColumn<int>("dividers");
        QTest::newRow("mother's only") << ""
                                       << ""
                                       << "+998 91" << QStringList{"smsRow_mother"} << 0;
        QTest::newRow("own only") << "901234567"
                                  << ""
                                  << "" << QStringList{"smsRow_phone"} << 1;
        QTest::newRow("all three") << "1"
                                   << "2"
                                   << "3" << QStringList{"smsRow_phone", "smsRow_father", "smsRow_mother"}
                                   << 2;
        // Without a number there are no rows and no dividers, and the text for an empty sheet
        // appears.
        QTest::newRow("none") << ""
                              << ""
                              << "" << QStringList{} << 0;
    }
    void smsRows()
    {
        QFETCH(QString, phone);
        QFETCH(QString, father);
        QFETCH(QString, mother);
        QFETCH(QStringList, rows);
        QFETCH(int, dividers);
        Json groups = pupilGroups();
        // Index 1 is the offline pupil s2. The columns go in as plain strings, so an empty phone
        // is present in the data but must count as no number.
        groups[0]["data"]["students"][1] = contactPupil("s2", "Bobur", "Aliyev",
                                                        Json{{"phone", phone.toStdString()},
                                                             {"fatherPhone", father.toStdString()},
                                                             {"motherPhone", mother.toStdString()}});
        PupilHarness h(
            [&](FakeBackend &backend) { backend.onJson("GET", "/contents/my/journal", 200, groups); });
        SinfScreen *sinf = studentTileOpenSinf(h);
        studentTileChooseAction(h, studentTileTileOf(sinf, "s2"), "message");
        ModalLayer *sheet = layer(h, "SmsSheet");
        QStringList shown;
        // The sheet may hold other buttons, so the rows are picked by the start of their name.
        // Comparing the list also checks their order: pupil, father, mother.
        for (QAbstractButton *row : sheet->findChildren<QAbstractButton *>())
            if (row->objectName().startsWith("smsRow_"))
                shown << row->objectName();
        QCOMPARE(shown, rows);
        QCOMPARE(sheet->findChildren<QWidget *>("divider").size(), dividers);
        // The text for an empty sheet must be there exactly when no row is.
        QCOMPARE(bool(sheet->findChild<QLabel *>("smsEmpty")), rows.isEmpty());
    }

    // A blank message is not sent; a failed send keeps the dialog and its text; a second send
    // posts the four fields, reloads the notifications and closes with the blue snack.
    void message()
    {
        // The handler holds a reference to this value, so changing it later turns the same route
        // from failing to succeeding. It is declared before the harness so that it outlives the
        // handler.
        int status = 500;
        PupilHarness h([&](FakeBackend &backend) {
            studentTileRoutes(backend);
            backend.onJson("GET", "/notifications", 200, Json::array());
            backend.on("POST", "/student-messages", [&status](const FakeBackend::Request &) {
                FakeBackend::Response response = FakeBackend::json(status, J(R"({"message":"down"})"));
                // The delay keeps the request under way long enough to see the busy state of the
                // dialog.
                response.delayMs = 60;
                return response;
            });
        });
        SinfScreen *sinf = studentTileOpenSinf(h);
        studentTileChooseAction(h, studentTileTileOf(sinf, "s1"), "message");
        // Closing deletes the layer later; a plain pointer would read freed memory meanwhile.
        QPointer<ModalLayer> dialog = layer(h, "MessageDialog");
        QVERIFY(dialog);
        auto *text = dialog->findChild<QPlainTextEdit *>("messageText");
        auto *send = inLayer(dialog, "messageSend");
        // Blanks and a line break count as an empty message.
        text->setPlainText("  \n ");
        click(send);
        QVERIFY(networkIdle(*h.fixture.api));
        QCOMPARE(requestsTo(h.fixture.backend, "POST", "/student-messages").size(), 0);

        text->setPlainText("  Ertaga dars bor \n");
        click(send);
        // Checked straight after the click with no wait, so the button must change within the
        // click and not when the request starts.
        QCOMPARE(send->text(), QStringLiteral("Yuklanmoqda..."));
        // With both buttons off, the message cannot be sent twice and the dialog cannot be
        // cancelled while the answer is pending.
        QVERIFY(!send->isEnabled() && !inLayer(dialog, "dialogCancel")->isEnabled());
        QTRY_VERIFY(journal::snack(h));
        QCOMPARE(journal::snack(h)->text, QStringLiteral("Yuborishda xatolik yuz berdi"));
        QCOMPARE(journal::snack(h)->background, QColor(0xEF, 0x44, 0x44));
        QVERIFY(!dialog->isClosed());
        // The text keeps its blanks and its line break, because trimming is applied to what is
        // sent and not to the field.
        QCOMPARE(text->toPlainText(), QStringLiteral("  Ertaga dars bor \n"));
        QVERIFY(send->isEnabled());
        QCOMPARE(send->text(), QStringLiteral("Yuborish"));

        status = 200;
        // Notifications may have been loaded before, so the test compares with the count from just
        // before the second send.
        const int notificationsBefore = requestsTo(h.fixture.backend, "GET", "/notifications").size();
        click(send);
        // The layer may already be deleted by the time it is looked at, and the QPointer is null
        // then.
        QTRY_VERIFY(!dialog || dialog->isClosed());
        // The red snack of the first try may still be up, so the new text is waited for.
        QTRY_COMPARE(journal::snack(h)->text, QStringLiteral("Bildirishnoma yuborildi"));
        QCOMPARE(journal::snack(h)->background, QColor(0x0E, 0xA5, 0xE9));
        const QList<FakeBackend::Request> posts = requestsTo(h.fixture.backend, "POST", "/student-messages");
        QCOMPARE(posts.size(), 2);
        // The second request is compared as a whole, so a renamed field would show. The name is
        // first and last joined, and the message has lost its outer blanks and its line break.
        PUPILS_COMPARE_JSON(posts[1].json(),
                            J(R"({"studentId":"s1","studentName":"ali Valiyev","guruhId":"g1",
                                        "message":"Ertaga dars bor"})"));
        QTRY_COMPARE(requestsTo(h.fixture.backend, "GET", "/notifications").size(), notificationsBefore + 1);
    }

    // The green snack shows at once; a target save that fails puts the pupil back into the
    // source, which is saved again, and a red snack follows.
    void move_data()
    {
        QTest::addColumn<int>("targetStatus");
        // The two lists are the ids expected in g1 and g2 once everything has come to rest.
        QTest::addColumn<QStringList>("source");
        QTest::addColumn<QStringList>("target");
        // The moved pupil goes to the end of the target group, after s9.
        QTest::newRow("saved") << 200 << QStringList{"s2"} << QStringList{"s9", "s1"};
        // After the failure s1 stands before s2 again, so the pupil returns to the old place and
        // is not added at the end.
        QTest::newRow("target refuses") << 500 << QStringList{"s1", "s2"} << QStringList{"s9"};
    }
    void move()
    {
        QFETCH(int, targetStatus);
        QFETCH(QStringList, source);
        QFETCH(QStringList, target);
        PupilHarness h([&](FakeBackend &backend) {
            backend.onJson("GET", "/contents/my/journal", 200, pupilGroups());
            // One handler serves both groups, and only the save of g2 can be refused; saving g1
            // succeeds in both rows.
            backend.onPrefix("PATCH", "/contents/", [targetStatus](const FakeBackend::Request &request) {
                const bool isTarget = request.route == QLatin1String("/contents/g2");
                // A successful save answers with the group as it was sent. "/contents/" is 10
                // characters long, so mid(10) of "/contents/g2" leaves "g2".
                FakeBackend::Response response =
                    isTarget && targetStatus != 200
                        ? FakeBackend::json(targetStatus, J(R"({"message":"full"})"))
                        : FakeBackend::json(200, Json{{"id", request.route.mid(10).toStdString()},
                                                      {"type", "journal_class"},
                                                      {"title", request.json()["title"]},
                                                      {"data", request.json()["data"]}});
                // The delay leaves a gap between the tap and the first answer, in which the checks
                // for the immediate change run.
                response.delayMs = 40;
                return response;
            });
        });
        SinfScreen *sinf = studentTileOpenSinf(h);
        studentTileChooseAction(h, studentTileTileOf(sinf, "s1"), "move");
        ModalLayer *sheet = layer(h, "ChangeGroupSheet");
        QVERIFY(sheet);
        QCOMPARE(labelText(sheet, "moveLine"), QStringLiteral("ali Valiyev ni boshqa guruhga o'tkazing"));
        // The group the pupil is already in is not offered as a target.
        QVERIFY(!inLayer(sheet, "moveTo_g1"));
        QVERIFY(inLayer(sheet, "moveTo_g3"));
        click(inLayer(sheet, "moveTo_g2"));
        QVERIFY(sheet->isClosed());
        // No wait here: the success snack and the shorter source list must be there before the
        // backend has answered.
        QCOMPARE(journal::snack(h)->text, QString::fromUtf8("✓  O'quvchi guruhi o'zgartirildi"));
        QCOMPARE(journal::snack(h)->background, QColor(0x10, 0xB9, 0x81));
        QCOMPARE(pupilIds(h, "g1"), QStringList{"s2"}); // at once
        if (targetStatus == 200) {
            QTRY_COMPARE(pupilIds(h, "g2"), target);
            // With no request left under way, a late failure would have shown by now, so the snack
            // must still be green.
            QVERIFY(networkIdle(*h.fixture.api));
            QCOMPARE(journal::snack(h)->background, QColor(0x10, 0xB9, 0x81));
        } else {
            // The red snack replaces the green one already on the screen, so the test waits for
            // the colour to change.
            QTRY_COMPARE(journal::snack(h)->background, QColor(0xEF, 0x44, 0x44));
            QCOMPARE(journal::snack(h)->text, QStringLiteral("Xato: ApiException(500): full"));
            // The first save of g1 went out without s1, and the second takes the change back. Its
            // body must hold both pupils again; otherwise the store and the backend would differ
            // after the failure.
            QTRY_COMPARE(requestsTo(h.fixture.backend, "PATCH", "/contents/g1").size(), 2);
            QCOMPARE(patchedIds(requestsTo(h.fixture.backend, "PATCH", "/contents/g1")[1]), source);
        }
        QCOMPARE(pupilIds(h, "g1"), source);
        QCOMPARE(pupilIds(h, "g2"), target);
        // The tiles may follow the store a little later. The pupil has a tile in this class
        // exactly when the move failed.
        QTRY_COMPARE(studentTileTileOf(sinf, "s1") != nullptr, targetStatus != 200);
    }

    // With the current group alone there is nothing to choose.
    void moveWithoutCandidates()
    {
        // array() makes a list with the one group inside; the journal route has to answer with a
        // list even then.
        Json groups = Json::array({pupilGroups()[0]});
        PupilHarness h(
            [&](FakeBackend &backend) { backend.onJson("GET", "/contents/my/journal", 200, groups); });
        SinfScreen *sinf = studentTileOpenSinf(h);
        studentTileChooseAction(h, studentTileTileOf(sinf, "s1"), "move");
        ModalLayer *sheet = layer(h, "ChangeGroupSheet");
        QCOMPARE(labelText(sheet, "moveEmptyText"), QStringLiteral("Hozircha boshqa guruh mavjud emas"));
        // With no other group there is nothing to tap, so the sheet must hold no button at all.
        QVERIFY(sheet->findChildren<QAbstractButton *>().isEmpty());
    }

    // Cancel keeps the pupil; "Ha, chiqarish" takes the pupil out of this group only.
    void remove_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("cancelled") << false;
        QTest::newRow("confirmed") << true;
    }
    void remove()
    {
        QFETCH(bool, confirm);
        Json groups = pupilGroups();
        // The same pupil is put into g2 as well, so a removal that went by id through all groups
        // would be noticed.
        groups[1]["data"]["students"].push_back(
            pupil("s1", "ali", "Valiyev", "2024-01-01T00:00:00.000Z", false, "U1"));
        PupilHarness h([&](FakeBackend &backend) {
            backend.onJson("GET", "/contents/my/journal", 200, groups);
            echoPatches(backend);
        });
        SinfScreen *sinf = studentTileOpenSinf(h);
        studentTileChooseAction(h, studentTileTileOf(sinf, "s1"), "remove");
        ModalLayer *dialog = layer(h, "RemoveDialog");
        QCOMPARE(labelText(dialog, "dialogText"),
                 QStringLiteral("ali Valiyev ni bu guruhdan chiqarib yubormoqchimisiz?"));
        click(inLayer(dialog, confirm ? "removeYes" : "removeNo"));
        QVERIFY(dialog->isClosed());
        if (!confirm) {
            // Waiting for the network to be quiet gives an unwanted save the chance to be recorded
            // before the count of 0 is checked.
            QVERIFY(networkIdle(*h.fixture.api));
            QCOMPARE(pupilIds(h, "g1"), (QStringList{"s1", "s2"}));
            QCOMPARE(requestsTo(h.fixture.backend, "PATCH", "/contents/g1").size(), 0);
            return;
        }
        QTRY_VERIFY(journal::snack(h));
        QCOMPARE(journal::snack(h)->text, QString::fromUtf8("✓  O'quvchi guruhdan chiqarildi"));
        QCOMPARE(journal::snack(h)->background, QColor(0xF5, 0x9E, 0x0B));
        QCOMPARE(pupilIds(h, "g1"), QStringList{"s2"});
        // The other group keeps the pupil, and the count of 0 below shows that it was not even
        // saved again.
        QCOMPARE(pupilIds(h, "g2"), (QStringList{"s9", "s1"}));
        QTRY_COMPARE(requestsTo(h.fixture.backend, "PATCH", "/contents/g1").size(), 1);
        QCOMPARE(requestsTo(h.fixture.backend, "PATCH", "/contents/g2").size(), 0);
    }

    // A store notification while the sheet is open rebuilds every tile; the chosen entry still
    // acts on that pupil, whom the store names by id.
    void anEntryChosenAfterARebuildActsOnThePupil()
    {
        Json groups = pupilGroups();
        // With the pupil in two groups, an id alone does not say which copy is meant; the removal
        // must hit the class that is open.
        groups[1]["data"]["students"].push_back(
            pupil("s1", "ali", "Valiyev", "2024-01-01T00:00:00.000Z", false, "U1"));
        PupilHarness h([&](FakeBackend &backend) {
            backend.onJson("GET", "/contents/my/journal", 200, groups);
            echoPatches(backend);
        });
        SinfScreen *sinf = studentTileOpenSinf(h);
        // The QPointer turns null when the tile is deleted, which is how the test proves below
        // that the rebuild took place.
        QPointer<StudentTile> tile = studentTileTileOf(sinf, "s1");
        click(tile->actionsButton());
        ModalLayer *sheet = layer(h, "PupilActions");
        QVERIFY(sheet);
        emit h.guruh->changed();
        // Deletions asked for with deleteLater wait for the event loop. Sending them now makes
        // sure the old tile is gone before the entry is tapped.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!tile);
        QVERIFY(studentTileTileOf(sinf, "s1"));
        // The sheet has outlived the tile that opened it. An action that still used the old tile
        // would read freed memory here, so the pupil has to be found again by id.
        click(inLayer(sheet, "pupilAction_remove"));
        ModalLayer *dialog = layer(h, "RemoveDialog");
        QVERIFY(dialog);
        QCOMPARE(labelText(dialog, "dialogText"),
                 QStringLiteral("ali Valiyev ni bu guruhdan chiqarib yubormoqchimisiz?"));
        // And once more while the question is open.
        emit h.guruh->changed();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The tile that took over after the first rebuild has been replaced as well, so the answer
        // cannot depend on it either.
        click(inLayer(dialog, "removeYes"));
        QTRY_COMPARE(requestsTo(h.fixture.backend, "PATCH", "/contents/g1").size(), 1);
        // One save and one pupil left show that the removal ran once, in spite of the two
        // rebuilds.
        QCOMPARE(pupilIds(h, "g1"), QStringList{"s2"});
    }

    // The details list a section per person with a number or a user name; only Telegram lines
    // can be tapped, and they open the chat with the name encoded.
    void offlineDetails()
    {
        SchemeLauncher launcher;
        PupilHarness h(studentTileRoutes);
        SinfScreen *sinf = studentTileOpenSinf(h);
        StudentTile *tile = studentTileTileOf(sinf, "s2");
        // Called directly, since entriesAndTaps already covers the tap that leads here.
        tile->showOfflineDetails();
        ModalLayer *sheet = layer(h, "OfflineDetails");
        QVERIFY(sheet);
        // The pupil has a phone number and the father a user name. One of the two is enough for a
        // section, and the mother, with neither, gets none.
        QVERIFY(sheet->findChild<QLabel *>("section_student"));
        QVERIFY(sheet->findChild<QLabel *>("section_father"));
        QVERIFY(!sheet->findChild<QLabel *>("section_mother"));
        QVERIFY(sheet->findChild<QWidget *>("phoneLine_student"));
        // A phone line is shown as plain text: it exists, but it is not a button.
        QVERIFY(!qobject_cast<QAbstractButton *>(sheet->findChild<QWidget *>("phoneLine_student")));
        QVERIFY(!sheet->findChild<QWidget *>("phoneLine_father"));
        QVERIFY(!sheet->findChild<QWidget *>("telegramLine_student"));
        auto *telegram = inLayer(sheet, "telegramLine_father");
        // The label shows both at signs, while the link opened below has none.
        QCOMPARE(telegram->text(), QStringLiteral("@@otasi_b"));
        click(telegram);
        QTRY_COMPARE(launcher.opened, QStringList{"https://t.me/otasi_b"});
        // The details stay open after the chat was opened, as the SMS sheet does.
        QVERIFY(!sheet->isClosed());
    }

    // A pupil without contact fields gets one line of text in place of the sections.
    void noContacts()
    {
        Json groups = pupilGroups();
        groups[0]["data"]["students"][1] = contactPupil("s2", "Bobur", "Aliyev", Json::object());
        PupilHarness h(
            [&](FakeBackend &backend) { backend.onJson("GET", "/contents/my/journal", 200, groups); });
        SinfScreen *sinf = studentTileOpenSinf(h);
        studentTileTileOf(sinf, "s2")->showOfflineDetails();
        QCOMPARE(labelText(layer(h, "OfflineDetails"), "detailsEmpty"),
                 QStringLiteral("Hech qanday kontakt ma'lumoti kiritilmagan"));
    }

    // The user name is free text that becomes part of a link, so characters with a meaning in
    // addresses must lose it. The rows go from a plain name to ones that would otherwise change
    // the path, the query or the host.
    void telegramUrl_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("url");
        QTest::newRow("plain") << "ali_v"
                               << "https://t.me/ali_v";
        QTest::newRow("leading @ dropped") << "@ali_v"
                                           << "https://t.me/ali_v";
        // The slash, the question mark and the hash become %2F, %3F and %23, so the whole name
        // stays one piece of the path.
        QTest::newRow("path and query encoded") << "a/b?c#d"
                                                << "https://t.me/a%2Fb%3Fc%23d";
        // The blank in front is dropped and the one inside becomes %20. The at sign becomes %40,
        // so the text after it is not taken for a host.
        QTest::newRow("blanks and a host change encoded") << " x y@evil.com"
                                                          << "https://t.me/x%20y%40evil.com";
    }
    void telegramUrl()
    {
        QFETCH(QString, username);
        QFETCH(QString, url);
        const QUrl built = StudentTile::telegramChatUrl(username);
        // The fully encoded form is compared, because the default text form of a QUrl may show
        // some of these characters decoded.
        QCOMPARE(built.toString(QUrl::FullyEncoded), url);
        QCOMPARE(built.host(), QStringLiteral("t.me"));
    }

    // The digits stay, and a plus stays only when it stands in front of them; the rest is dropped.
    void smsNumber_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("sent");
        QTest::newRow("blanks, brackets, dashes") << " +998 (90) 123-45-67 "
                                                  << "+998901234567";
        // The plus in the middle goes, and so does ";body=x", so stored text cannot add a message
        // to the SMS link. Left are 90 and 12, joined to 9012.
        QTest::newRow("plus only in front") << "90+12;body=x"
                                            << "9012";
        // A plus may be all that is left. This helper returns it as it is, and launchSms turns
        // such a number down in the next test.
        QTest::newRow("no digits") << "+ ( )"
                                   << "+";
    }
    void smsNumber()
    {
        QFETCH(QString, stored);
        QFETCH(QString, sent);
        QCOMPARE(platform::smsNumber(stored), sent);
    }

    // Only the two SMS schemes, and only with digits, reach the launcher.
    void smsGuard()
    {
        SchemeLauncher launcher;
        // The number is fine here; the scheme alone is the reason for the refusal.
        QVERIFY(!await(platform::launchSms("tel", "123")));
        // The scheme is allowed, but the number comes down to a bare plus without a digit.
        QVERIFY(!await(platform::launchSms("sms", " + ")));
        QVERIFY(await(platform::launchSms("smsto", "+1 2")));
        // The list holds just the third call, cleaned from "+1 2" to "+12", so the two refused
        // calls were stopped before the launcher and not by it.
        QCOMPARE(launcher.opened, QStringList{"smsto:+12"});
    }
};

TOVREL_REGISTER_TEST(StudentTileTest);
#include "student_tile_test.moc"
