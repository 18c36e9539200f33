/*
 * Runs one test body over five journal actions against a fake backend that answers the group list
 * and the offline pupil's POST but fails the PATCH of a group with 500. A data row holds a
 * function that walks the screens up to the press that saves; it is stored in the row and called
 * later. The body builds a fresh harness, calls that function, waits for the PATCH to arrive, and
 * then checks the snack's wording and colour.
 */
#include "support/test_main.h"

#include "pupils_support.h"

#include "screens/jurnal/davomat_screen.h"
#include "screens/jurnal/obunachi_tanlash_screen.h"
#include "screens/jurnal/oflayn_oquvchi_qoshish_screen.h"
#include "screens/jurnal/sinf_screen.h"
#include "screens/jurnal/student_tile.h"
#include "widgets/form_controls.h"
#include "widgets/modal_layer.h"

#include <QCalendarWidget>
#include <QLineEdit>

using namespace journal;

namespace {

using Drive = std::function<void(PupilHarness &)>;

// Every save of 7-A is refused.
void refusingBackend(FakeBackend &backend)
{
    backend.onJson("GET", "/contents/my/journal", 200, pupilGroups());
    // This request succeeds, so the refusal shown for an added offline pupil can only come from
    // the PATCH of the group.
    backend.onJson(
        "POST", "/teacher/subscribers/offline", 201,
        Json{{"id", "n1"}, {"firstName", "Dilnoza"}, {"lastName", "Karimova"}, {"isOffline", true}});
    // The body looks for this message in the snack, so the screens must pass on the server's own
    // words and not just a general failure text.
    backend.onPrefix("PATCH", "/contents/", [](const FakeBackend::Request &) {
        return FakeBackend::json(500, Json{{"message", "Server xatosi"}});
    });
}

SinfScreen *refusedSavesOpenSinf(PupilHarness &h)
{
    // find() is dereferenced unchecked on the next line, so the groups have to be loaded first.
    await(h.guruh->load());
    return h.push(new SinfScreen(*h.guruh->find(QStringLiteral("g1"))));
}

StudentTile *refusedSavesTileOf(SinfScreen *sinf, const char *studentId)
{
    for (StudentTile *tile : sinf->studentTiles())
        if (tile->student().id == QLatin1String(studentId))
            return tile;
    // Null means that no tile shows the pupil; refusedSavesChooseAction turns that into a test
    // failure.
    return nullptr;
}

// A failed QVERIFY leaves this function alone, so the calling row still goes on to its own check
// of the dialog.
void refusedSavesChooseAction(PupilHarness &h, StudentTile *tile, const char *key)
{
    QVERIFY(tile);
    click(tile->actionsButton());
    ModalLayer *sheet = layer(h, "PupilActions");
    QVERIFY(sheet);
    click(inLayer(sheet, (QByteArray("pupilAction_") + key).constData()));
}

} // namespace

// Lets QTest carry the function in a data column, since addColumn and QFETCH go through Qt's
// meta-types. The macro specialises a Qt template and so has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Drive)

// A journal action whose save the backend refuses says so in red, never that it succeeded.
class RefusedSavesTest : public QObject {
    Q_OBJECT
private slots:
    void refusalIsShown_data()
    {
        QTest::addColumn<Drive>("drive");
        QTest::newRow("subscribers added from the picker") << Drive([](PupilHarness &h) {
            // Set before the screen opens, so that the picker has somebody to offer.
            h.teacher->setBackendSubscribers({Subscriber::fromJson(
                pupil("f1", "Zarina", "Olimova", "2025-01-01T00:00:00.000Z", false, "ZX7"))});
            SinfScreen *sinf = refusedSavesOpenSinf(h);
            click(child(sinf, "sinfAddSubscribers"));
            auto *picker = qobject_cast<ObunachiTanlashScreen *>(h.top());
            QVERIFY(picker);
            // Tiles may appear after the page does, and first() must not be called on an empty
            // list.
            QTRY_VERIFY(!picker->tiles().isEmpty());
            click(picker->tiles().first());
            click(picker->addButton());
        });
        QTest::newRow("a pupil renamed") << Drive([](PupilHarness &h) {
            SinfScreen *sinf = refusedSavesOpenSinf(h);
            refusedSavesChooseAction(h, refusedSavesTileOf(sinf, "s1"), "edit");
            ModalLayer *dialog = layer(h, "RenameDialog");
            QVERIFY(dialog);
            dialog->findChild<AppTextField *>("renameFirst")->edit()->setText("Alisher");
            click(inLayer(dialog, "dialogSave"));
        });
        QTest::newRow("a pupil taken out of the group") << Drive([](PupilHarness &h) {
            SinfScreen *sinf = refusedSavesOpenSinf(h);
            refusedSavesChooseAction(h, refusedSavesTileOf(sinf, "s1"), "remove");
            ModalLayer *dialog = layer(h, "RemoveDialog");
            QVERIFY(dialog);
            click(inLayer(dialog, "removeYes"));
        });
        QTest::newRow("an offline pupil added") << Drive([](PupilHarness &h) {
            await(h.guruh->load());
            auto *form = h.push(new OflaynOquvchiQoshishScreen("g1"));
            form->fields()[0]->setText("Dilnoza");
            form->fields()[1]->setText("Karimova");
            click(form->saveButton());
        });
        QTest::newRow("an attendance day added") << Drive([](PupilHarness &h) {
            await(h.guruh->load());
            auto *screen = h.push(new DavomatScreen(*h.guruh->find(QStringLiteral("g1"))));
            click(screen->findChild<QAbstractButton *>(QStringLiteral("davomatAddDate")));
            QTRY_VERIFY(layer(h, QStringLiteral("DatePicker")));
            // Looked up again, because the wait above tests its expression without keeping the
            // layer it found.
            ModalLayer *picker = layer(h, QStringLiteral("DatePicker"));
            // A fixed day keeps the chosen date independent of the day the test runs.
            picker->findChild<QCalendarWidget *>(QStringLiteral("datePickerCalendar"))
                ->setSelectedDate(QDate(2026, 3, 5));
            click(picker->findChild<QAbstractButton *>(QStringLiteral("datePickerConfirm")));
        });
    }

    void refusalIsShown()
    {
        QFETCH(Drive, drive);
        PupilHarness h(refusingBackend);
        drive(h);
        // A failed check inside the row's function returns from that function alone. Without this
        // test the body would carry on and wait out the timeout for a PATCH that was not sent.
        if (QTest::currentTestFailed())
            return;
        // Shows that the action got as far as the backend, so the snack below is judged as the
        // answer to a save.
        QTRY_VERIFY(!requestsTo(h.fixture.backend, "PATCH", "/contents/g1").isEmpty());
        // The pointer is tested first because there may be no snack yet on the early polls.
        QTRY_VERIFY(snack(h) && snack(h)->text.startsWith(QStringLiteral("Xato: ")));
        QCOMPARE(snack(h)->background, QColor(0xEF, 0x44, 0x44));
        QVERIFY2(snack(h)->text.contains(QStringLiteral("Server xatosi")), qPrintable(snack(h)->text));
    }
};

TOVREL_REGISTER_TEST(RefusedSavesTest);
#include "refused_saves_test.moc"
