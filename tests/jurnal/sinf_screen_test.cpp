/*
 * Checks the class screen: the order of its pupils, its tool buttons, how it follows changes to
 * its group, and its homework tiles with their deletion. Sorting and the reading of mode names are
 * tested as plain functions. The other tests script a fake backend in the harness constructor,
 * open the screen through sinfScreenOpenSinf, then click and compare what the widgets show. Where
 * homework matters, they first wait until the store holds it.
 */
#include "support/test_main.h"

#include "journal_support.h"

#include "screens/jurnal/davomat_screen.h"
#include "screens/jurnal/guruh_sozlamalari_screen.h"
#include "screens/jurnal/guruh_statistika_screen.h"
#include "screens/jurnal/obunachi_tanlash_screen.h"
#include "screens/jurnal/oflayn_oquvchi_qoshish_screen.h"
#include "screens/jurnal/sinf_screen.h"
#include "screens/jurnal/student_tile.h"
#include "screens/jurnal/test_natijasi_screen.h"
#include "screens/jurnal/tolovlar_screen.h"
#include "screens/jurnal/vazifa_berish_screen.h"
#include "screens/jurnal/vazifa_statistika_screen.h"
#include "services/api_service.h"
#include "widgets/app_bar.h"

#include <QMenu>
#include <QPushButton>

using namespace journal;

namespace {

// Built through fromJson, so the joining date passes through the same parsing as backend data
// before the date orders use it.
Subscriber makePupil(const char *id, const char *first, const char *last, const char *joinedAt)
{
    return Subscriber::fromJson(pupil(id, first, last, joinedAt));
}

// Reduced to ids, a comparison covers membership and order together, and a failure names the id
// that differs.
QStringList ids(const QList<Subscriber> &students)
{
    QStringList result;
    for (const Subscriber &s : students)
        result << s.id;
    return result;
}

QStringList tileIds(const SinfScreen *screen)
{
    QStringList result;
    for (StudentTile *tile : screen->studentTiles())
        result << tile->student().id;
    return result;
}

// The tiles are plain widgets here, so the homework's name is read from the accessible name; the
// screen has to keep setting it.
QStringList vazifaNames(const SinfScreen *screen)
{
    QStringList result;
    for (QWidget *tile : screen->vazifaTiles())
        result << tile->accessibleName();
    return result;
}

Json homework(const char *id, const char *guruhId, const char *name, const char *type, const char *deadline,
              std::optional<const char *> izoh = std::nullopt)
{
    // The list holds one pupil while the count says 3, so a tile that shows 3 must have taken it
    // from studentCount.
    Json row{{"id", id},
             {"guruhId", guruhId},
             {"contentType", type},
             {"contentId", "c1"},
             {"contentName", name},
             {"deadline", deadline},
             {"studentIds", Json::array({"s1"})},
             {"studentCount", 3},
             {"createdAt", "2026-03-01T09:00:00.000Z"}};
    // Without a note the key is left out altogether, which differs from passing "": homeworkTiles
    // expects a line even for an empty note.
    if (izoh)
        row["izoh"] = *izoh;
    return row;
}

// A class screen for 7-A of the sample groups, with the store loaded.
SinfScreen *sinfScreenOpenSinf(Harness &h, const char *id = "g1")
{
    // Has to finish before find(), whose result is dereferenced unchecked.
    await(h.guruh->load());
    return h.push(new SinfScreen(*h.guruh->find(QString::fromLatin1(id))));
}

} // namespace

class SinfScreenTest : public QObject {
    Q_OBJECT
private slots:
    void order_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("none keeps the stored order")
            << int(StudentSortMode::none) << QStringList{"a", "b", "c", "d"};
        // By first name with case ignored: aziz, Bobur, zafar, then Шамсиддин. A comparison that
        // respected case would put Bobur ahead of aziz, and one by last name would start with Ali,
        // which is b.
        QTest::newRow("alphabetical ignores case, Cyrillic after Latin")
            << int(StudentSortMode::alphabetical) << QStringList{"d", "c", "a", "b"};
        // The joining dates run c 2026, a 2025, d 2024, b 2023. They follow neither the stored nor
        // the alphabetical order, so a mode mixed up with another fails.
        QTest::newRow("newest first") << int(StudentSortMode::newestFirst) << QStringList{"c", "a", "d", "b"};
        QTest::newRow("oldest first") << int(StudentSortMode::oldestFirst) << QStringList{"b", "d", "a", "c"};
    }
    void order()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, order);
        const QList<Subscriber> stored{makePupil("a", "zafar", "Karimov", "2025-05-01T00:00:00.000Z"),
                                       makePupil("b", "Шамсиддин", "Ali", "2023-01-01T00:00:00.000Z"),
                                       makePupil("c", "Bobur", "Zokirov", "2026-01-01T00:00:00.000Z"),
                                       makePupil("d", "aziz", "Bek", "2024-06-01T00:00:00.000Z")};
        QCOMPARE(ids(SinfScreen::sorted(stored, StudentSortMode(mode))), order);
        // sorted() gives back a new list; the stored order must survive, because mode none shows
        // it.
        QCOMPARE(ids(stored), (QStringList{"a", "b", "c", "d"}));
    }

    void modeNames_data()
    {
        QTest::addColumn<QString>("stored");
        // Tells an absent preference from one that holds text. When false, the stored column is
        // ignored and nullopt is passed.
        QTest::addColumn<bool>("present");
        QTest::addColumn<int>("mode");
        QTest::newRow("missing") << "" << false << int(StudentSortMode::none);
        QTest::newRow("newestFirst") << "newestFirst" << true << int(StudentSortMode::newestFirst);
        QTest::newRow("alphabetical") << "alphabetical" << true << int(StudentSortMode::alphabetical);
        // An unknown name falls back to none and is not an error.
        QTest::newRow("names no mode") << "sideways" << true << int(StudentSortMode::none);
        // Names are matched with case: "OldestFirst" is not oldestFirst.
        QTest::newRow("wrong case") << "OldestFirst" << true << int(StudentSortMode::none);
    }
    void modeNames()
    {
        QFETCH(QString, stored);
        QFETCH(bool, present);
        QFETCH(int, mode);
        QCOMPARE(int(SinfScreen::sortModeFromName(present ? std::optional<QString>(stored) : std::nullopt)),
                 mode);
    }

    // The order chosen in the sheet shows at once, is written, and a class screen made later —
    // of any group, after a restart too — opens in it.
    void sortPreferenceSurvivesRestart()
    {
        Json groups = sampleGroups();
        Harness h([&](FakeBackend &backend) { backend.onJson("GET", "/contents/my/journal", 200, groups); });
        SinfScreen *sinf = sinfScreenOpenSinf(h);
        QCOMPARE(int(sinf->sortMode()), int(StudentSortMode::none));
        // The sample group's stored order. s2 joined later than s1, so newestFirst turns the two
        // around below.
        QCOMPARE(tileIds(sinf), (QStringList{"s1", "s2"}));
        click(child(sinf, "sinfFilter"));
        ModalLayer *sheet = layer(h, "SortMenu");
        QVERIFY(sheet);
        click(sheet->findChild<QAbstractButton *>("sort_newestFirst"));
        QVERIFY(sheet->isClosed());
        // Compared without waiting, since the choice must reorder the tiles before the click
        // returns.
        QCOMPARE(tileIds(sinf), (QStringList{"s2", "s1"}));
        // Puts the choice on disk; the second Preferences below reads the file, not this object's
        // memory.
        h.fixture.preferences.sync();
        const QString file = h.fixture.preferences.filePath();
        h.navigator->pop();

        // Stands for a restart: a separate object that knows nothing but the file.
        Preferences restarted(file);
        QCOMPARE(restarted.getString(QString::fromLatin1(SinfScreen::kSortModeKey)),
                 std::optional<QString>("newestFirst"));
        // The preference has no group in its key, so a new screen picks it up when it is built.
        auto *again = h.push(new SinfScreen(*h.guruh->find("g1")));
        QCOMPARE(int(again->sortMode()), int(StudentSortMode::newestFirst));
        QCOMPARE(tileIds(again), (QStringList{"s2", "s1"}));
        // Written past the sheet, which could not produce such a name. A screen built afterwards
        // must open in the stored order.
        h.fixture.preferences.setString(QString::fromLatin1(SinfScreen::kSortModeKey), "sideways");
        auto *fallback = h.push(new SinfScreen(*h.guruh->find("g1")));
        QCOMPARE(int(fallback->sortMode()), int(StudentSortMode::none));
    }

    // Empty group: both empty cards, no hint row, both counts 0.
    void emptyGroup()
    {
        Harness h(
            [](FakeBackend &backend) { backend.onJson("GET", "/contents/my/journal", 200, sampleGroups()); });
        SinfScreen *sinf = sinfScreenOpenSinf(h, "g2");
        // isVisible() is true only when the parents are shown as well, so this also proves that
        // the page is on display.
        QVERIFY(child(sinf, "sinfStudentsEmpty")->isVisible());
        QVERIFY(!child(sinf, "sinfHintRow")->isVisible());
        QVERIFY(child(sinf, "sinfVazifaEmpty")->isVisible());
        QCOMPARE(labelText(sinf, "sinfStudentsCount"), QStringLiteral("0"));
        QCOMPARE(labelText(sinf, "sinfVazifaCount"), QStringLiteral("0"));
    }

    // The group is looked up by id at every notification; once gone, the opened one stands in.
    void liveLookup()
    {
        // Both kinds of write get an answer: PATCH for the rename and the removal, DELETE so that
        // awaiting deleteGuruh can finish.
        Harness h([](FakeBackend &backend) {
            backend.onJson("GET", "/contents/my/journal", 200, sampleGroups());
            echoPatches(backend);
            backend.onPrefix("DELETE", "/contents/",
                             [](const FakeBackend::Request &) { return FakeBackend::json(200, J("{}")); });
        });
        SinfScreen *sinf = sinfScreenOpenSinf(h);
        QCOMPARE(sinf->appBar()->title()->text(), QStringLiteral("7-A"));
        // Group names are typed by people, so the title must show markup as it was typed; the
        // rename below puts tags in the name to prove it.
        QCOMPARE(sinf->appBar()->title()->textFormat(), Qt::PlainText);
        h.guruh->renameGuruh("g1", "<i>7-B</i>");
        // Read straight after the call, with no waiting, so the title has to follow the local
        // change and not the backend's reply.
        QCOMPARE(sinf->appBar()->title()->text(), QStringLiteral("<i>7-B</i>"));
        h.guruh->removeStudentFromGuruh("g1", "s1");
        QCOMPARE(tileIds(sinf), QStringList{"s2"});
        await(h.guruh->deleteGuruh("g1"));
        // With g1 gone from the store, the screen falls back to the group it was opened with. That
        // one dates from before the rename and the removal, hence the old title and both pupils
        // again.
        QCOMPARE(sinf->appBar()->title()->text(), QStringLiteral("7-A"));
        QCOMPARE(tileIds(sinf), (QStringList{"s1", "s2"}));
    }

    // Each tool button opens its page with the group shown now.
    void tools_data()
    {
        // A row pairs a button's object name with that of the page it opens. A new tool needs a
        // row here and a branch in tools(), or it ends in the failure at the end of the chain.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("page");
        QTest::newRow("settings") << "sinfSettings"
                                  << "GuruhSozlamalariScreen";
        QTest::newRow("assign") << "sinfVazifaBerish"
                                << "VazifaBerish";
        QTest::newRow("statistics") << "sinfStatistika"
                                    << "GuruhStatistikaScreen";
        QTest::newRow("attendance") << "sinfDavomat"
                                    << "DavomatScreen";
        QTest::newRow("payments") << "sinfTolovlar"
                                  << "TolovlarScreen";
        QTest::newRow("results") << "sinfTestNatijasi"
                                 << "TestNatijasiScreen";
        QTest::newRow("subscribers") << "sinfAddSubscribers"
                                     << "ObunachiTanlashScreen";
        QTest::newRow("offline pupil") << "sinfAddOffline"
                                       << "OflaynOquvchiQoshishScreen";
    }
    void tools()
    {
        QFETCH(QString, button);
        QFETCH(QString, page);
        Harness h([](FakeBackend &backend) {
            backend.onJson("GET", "/contents/my/journal", 200, sampleGroups());
            echoPatches(backend);
        });
        SinfScreen *sinf = sinfScreenOpenSinf(h);
        // A page built from the group the screen was opened with would carry the name 7-A and fail
        // the check.
        h.guruh->renameGuruh("g1", "7-B"); // the page gets the group as it is now
        click(child(sinf, button));
        QWidget *top = h.top();
        QCOMPARE(top->objectName(), page);
        const auto check = [](const Guruh &g) {
            return g.id == QLatin1String("g1") && g.name == QLatin1String("7-B");
        };
        // The cast selects the check that fits the page. Those that receive a whole group are
        // tested for id and name; the two pages for adding pupils know the group by id. The extra
        // flags make sure that a page opened from here starts in its plain mode: nothing
        // preselected, no titul mode, no pupil being edited.
        if (auto *p = qobject_cast<GuruhSozlamalariScreen *>(top))
            QVERIFY(check(p->guruh()));
        else if (auto *p = qobject_cast<VazifaBerish *>(top))
            QVERIFY(check(p->guruh()) && !p->isPreselected());
        else if (auto *p = qobject_cast<GuruhStatistikaScreen *>(top))
            QVERIFY(check(p->guruh()));
        else if (auto *p = qobject_cast<DavomatScreen *>(top))
            QVERIFY(check(p->guruh()));
        else if (auto *p = qobject_cast<TolovlarScreen *>(top))
            QVERIFY(check(p->guruh()));
        else if (auto *p = qobject_cast<TestNatijasiScreen *>(top))
            QVERIFY(!p->isTitulMode() && check(*p->args().guruh));
        else if (auto *p = qobject_cast<ObunachiTanlashScreen *>(top))
            QVERIFY(p->guruhId() == QLatin1String("g1") &&
                    ids(p->existingStudents()) == (QStringList{"s1", "s2"}));
        else if (auto *p = qobject_cast<OflaynOquvchiQoshishScreen *>(top))
            QVERIFY(p->guruhId() == QLatin1String("g1") && !p->isEditing());
        else
            QFAIL("unexpected page");
        // Going back must uncover the same screen object, which shows that the page was pushed on
        // top and did not replace it.
        static_cast<Page *>(top)->goBack();
        QCOMPARE(h.top(), sinf);
    }

    // The group's homework in store order, with kind, count, deadline in its own zone and note.
    void homeworkTiles()
    {
        Harness h([](FakeBackend &backend) {
            backend.onJson("GET", "/contents/my/journal", 200, sampleGroups());
            // h2 belongs to the other group, so it must be missing from the tiles and from the
            // count even though the store holds it between the other two.
            backend.onJson(
                "GET", "/homework", 200,
                Json::array({homework("h1", "g1", "Kasrlar", "test", "2026-03-05T23:59:00.000Z", "<b>x</b>"),
                             homework("h2", "g2", "Boshqa", "kurs", "2026-03-05T10:00:00.000Z"),
                             homework("h3", "g1", "Algebra", "masala", "2026-06-07T08:05:00.000Z", "")}));
        });
        // Nothing in this test asks for the homework, so it waits until all three rows are in the
        // store before opening the screen.
        QTRY_COMPARE(h.vazifa->items().size(), 3);
        SinfScreen *sinf = sinfScreenOpenSinf(h);
        QCOMPARE(vazifaNames(sinf), (QStringList{"Kasrlar", "Algebra"}));
        QCOMPARE(labelText(sinf, "sinfVazifaCount"), QStringLiteral("2"));
        QWidget *first = sinf->vazifaTiles()[0];
        QCOMPARE(labelText(first, "vazifaKind"), QStringLiteral("Test"));
        QCOMPARE(labelText(first, "vazifaCount"), QStringLiteral("3 o'quvchi"));
        // The deadline was given as 23:59 UTC and must read 23:59 on any machine. Converted to a
        // zone five hours ahead, it would become 6 Mar, 04:59.
        QCOMPARE(labelText(first, "vazifaDeadline"), QStringLiteral("Muddat: 5 Mar, 23:59"));
        QCOMPARE(labelText(first, "vazifaIzoh"), QStringLiteral("<b>x</b>"));
        // The note is free text, so its tags must show as characters.
        QCOMPARE(child<QLabel>(first, "vazifaIzoh")->textFormat(), Qt::PlainText);
        QWidget *second = sinf->vazifaTiles()[1];
        // The label is not the raw type: "masala" has wording of its own.
        QCOMPARE(labelText(second, "vazifaKind"), QStringLiteral("Testlar ishlanishi"));
        // The day has no leading zero, while hours and minutes are padded to two digits.
        QCOMPARE(labelText(second, "vazifaDeadline"), QStringLiteral("Muddat: 7 Iyn, 08:05"));
        QVERIFY(child(second, "vazifaIzoh")); // an empty note is still a line
        // Pressed on the second tile, so a button wired to the first homework would open h1 and
        // fail.
        click(child(second, "vazifaStats"));
        auto *stats = qobject_cast<VazifaStatistikaScreen *>(h.top());
        QVERIFY(stats);
        QCOMPARE(stats->vazifa().id, QStringLiteral("h3"));
    }

    // Confirmed deletions: gone with a green snack, or back at their place with a red one.
    // A notification while the deletion question is open rebuilds every homework tile; "Ha"
    // still deletes that homework, by its id.
    void aRebuildWhileTheQuestionIsOpenStillDeletes()
    {
        Harness h([&](FakeBackend &backend) {
            backend.onJson("GET", "/contents/my/journal", 200, sampleGroups());
            backend.onJson(
                "GET", "/homework", 200,
                Json::array({homework("h1", "g1", "Kasrlar", "test", "2026-03-05T23:59:00.000Z"),
                             homework("h3", "g1", "Algebra", "dars", "2026-06-07T08:05:00.000Z")}));
            backend.onPrefix("DELETE", "/homework/",
                             [](const FakeBackend::Request &) { return FakeBackend::json(200, J("{}")); });
        });
        QTRY_COMPARE(h.vazifa->items().size(), 2);
        SinfScreen *sinf = sinfScreenOpenSinf(h);
        // A QPointer turns null when its widget is destroyed, which lets the test see that the
        // tile is really gone.
        QPointer<QWidget> tile = sinf->vazifaTiles()[0];
        // The right button brings up the deletion question directly, without the menu.
        click(tile, Qt::RightButton);
        ModalLayer *dialog = layer(h, "ModalLayer");
        QVERIFY(dialog);
        // Sent by hand while the question is open, as a reload of the store would do.
        emit h.vazifa->changed();
        // Deferred deletions wait for the event loop, which has not run since the signal, so they
        // are carried out here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Without this check the test could pass with the old tile still alive and prove nothing
        // about the rebuild.
        QVERIFY(!tile);
        // The buttons are told apart by their label, so a changed wording leaves this null.
        QPushButton *yes = nullptr;
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            if (button->text() == QLatin1String("Ha"))
                yes = button;
        click(yes);
        QTRY_COMPARE(vazifaNames(sinf), QStringList{"Algebra"});
        QTRY_VERIFY(snack(h));
        QCOMPARE(snack(h)->text, QStringLiteral("Vazifa o'chirildi"));
        // Each comparison adds 0 or 1, so the sum counts the requests that delete h1. It must be
        // exactly one: a rebuild may neither lose the deletion nor send it twice.
        int deletes = 0;
        for (const FakeBackend::Request &r : h.fixture.backend.requests())
            deletes += r.method == QLatin1String("DELETE") && r.route == QLatin1String("/homework/h1");
        QCOMPARE(deletes, 1);
    }

    void homeworkDeletion_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("byMenu");
        // The tiles once the reply is in. After a refusal Kasrlar must be first again, at its old
        // place and not appended behind Algebra.
        QTest::addColumn<QStringList>("after");
        QTest::newRow("deleted from the menu") << 200 << true << QStringList{"Algebra"};
        QTest::newRow("refused, by long press") << 500 << false << QStringList{"Kasrlar", "Algebra"};
    }
    void homeworkDeletion()
    {
        QFETCH(int, status);
        QFETCH(bool, byMenu);
        QFETCH(QStringList, after);
        Harness h([&](FakeBackend &backend) {
            backend.onJson("GET", "/contents/my/journal", 200, sampleGroups());
            backend.onJson(
                "GET", "/homework", 200,
                Json::array({homework("h1", "g1", "Kasrlar", "test", "2026-03-05T23:59:00.000Z"),
                             homework("h3", "g1", "Algebra", "dars", "2026-06-07T08:05:00.000Z")}));
            backend.onPrefix("DELETE", "/homework/", [status](const FakeBackend::Request &) {
                FakeBackend::Response response = FakeBackend::json(status, J(R"({"message":"locked"})"));
                // Keeps the reply back long enough for the test to see the tile gone. Without the
                // delay a refused deletion could put the tile back before the first comparison
                // looked.
                response.delayMs = 150;
                return response;
            });
        });
        QTRY_COMPARE(h.vazifa->items().size(), 2);
        SinfScreen *sinf = sinfScreenOpenSinf(h);
        QWidget *tile = sinf->vazifaTiles()[0];
        if (byMenu) {
            click(child(tile, "vazifaMenu"));
            auto *menu = tile->findChild<QMenu *>("vazifaMenuPopup");
            QVERIFY(menu);
            // Triggering the action from code does not close the popup, so it is closed by hand
            // before the dialog is used.
            menu->actions().first()->trigger();
            menu->close();
        } else {
            click(tile, Qt::RightButton);
        }
        ModalLayer *dialog = layer(h, "ModalLayer");
        QVERIFY(dialog);
        // Checked for both ways in, so the menu and the direct press must lead to the same
        // question, with the homework's name in it.
        QCOMPARE(labelText(dialog, "dialogTitle"), QString::fromUtf8("🗑️ Vazifa o'chirilsinmi?"));
        QCOMPARE(labelText(dialog, "dialogText"),
                 QString::fromUtf8("«Kasrlar» vazifasi butunlay o'chiriladi. Bu amalni qaytarib bo'lmaydi."));
        QPushButton *yes = nullptr;
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            if (button->text() == QLatin1String("Ha"))
                yes = button;
        click(yes);
        QTRY_COMPARE(vazifaNames(sinf), QStringList{"Algebra"}); // at once
        // The snack marks the arrival of the reply; the tiles are compared with the final list
        // after it.
        QTRY_VERIFY(snack(h));
        QTRY_COMPARE(vazifaNames(sinf), after);
        if (status == 200) {
            QCOMPARE(snack(h)->text, QStringLiteral("Vazifa o'chirildi"));
            QCOMPARE(snack(h)->background, QColor(0x10, 0xB9, 0x81));
        } else {
            // The text joins the screen's own prefix, the status code and the server's message, so
            // a reply with another status or message would read differently.
            QCOMPARE(snack(h)->text, QStringLiteral("O'chirishda xato: ApiException(500): locked"));
            QCOMPARE(snack(h)->background, QColor(0xEF, 0x44, 0x44));
        }
    }
};

TOVREL_REGISTER_TEST(SinfScreenTest);
#include "sinf_screen_test.moc"
