/*
 * Drives the tab that lists the journal's groups against a fake backend, and checks both what the
 * user sees and what is sent. The tests register their replies through Harness before the stores
 * exist, push a JurnalScreen on the navigator, wait for the first load and then act by clicks,
 * keys and typed text. The results are read from the cards and labels, the group store, the
 * recorded requests and the snack bar. Sheets and dialogs are looked up in the window by name, and
 * a card's index follows the order of the groups in the reply.
 */
#include "support/test_main.h"

#include "journal_support.h"

#include "screens/jurnal/guruh_card.h"
#include "screens/jurnal/sinf_screen.h"
#include "widgets/form_controls.h"

#include <QLineEdit>

using namespace journal;

namespace {

// Keeps the order that cards() gives, so comparing the result checks order and filtering as well
// as the texts.
QStringList cardNames(const JurnalScreen *tab)
{
    QStringList names;
    for (GuruhCard *card : tab->cards())
        names << card->nameLabel()->text();
    return names;
}

// The tab on the harness's navigator once its first load has ended.
JurnalScreen *openTab(Harness &h)
{
    auto *tab = h.push(new JurnalScreen);
    // An idle check alone could pass before the load has been sent, so the groups request must be
    // seen first. An idle network still says nothing about the widgets, which is why the callers
    // go on to poll the view or the cards.
    shell::waitUntil([&h] {
        for (const FakeBackend::Request &request : h.fixture.backend.requests())
            if (request.route == QLatin1String("/contents/my/journal"))
                return true;
        return false;
    });
    networkIdle(*h.fixture.api);
    return tab;
}

void typeSearch(JurnalScreen *tab, const QString &text)
{
    // QLineEdit::setText emits textChanged but not textEdited, so the search has to react to
    // textChanged for the typed text to reach it.
    tab->searchField()->edit()->setText(text);
}

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data has added.
// Each run builds its own Harness, so groups, snacks and recorded requests do not pass from one
// row to the next.
class JurnalScreenTest : public QObject {
    Q_OBJECT
private slots:
    // The view follows the store's flags: a cached list, the reply of the first load, or neither.
    void views_data()
    {
        QTest::addColumn<QString>("cache");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("view");
        QTest::addColumn<bool>("notice");
        const QString groups = QString::fromStdString(sampleGroups().dump());
        QTest::newRow("no cache, no network: offline")
            << "" << 500 << "{}" << int(JurnalScreen::View::Offline) << false;
        QTest::newRow("confirmed empty") << "" << 200 << "[]" << int(JurnalScreen::View::Empty) << false;
        QTest::newRow("groups") << "" << 200 << groups << int(JurnalScreen::View::List) << false;
        // The cache holds the same JSON text that the backend would reply, here the dump of the
        // sample groups, so the list can show although the load ends with 500.
        QTest::newRow("cached groups, no network: stale notice")
            << groups << 500 << "{}" << int(JurnalScreen::View::List) << true;
        // A cached empty list does not prove that there are no groups: while the load fails, the
        // tab stays on Loading and shows neither Empty nor Offline.
        QTest::newRow("cached empty list, no network: still loading")
            << "[]" << 500 << "{}" << int(JurnalScreen::View::Loading) << false;
    }
    void views()
    {
        QFETCH(QString, cache);
        QFETCH(int, status);
        QFETCH(QString, reply);
        QFETCH(int, view);
        QFETCH(bool, notice);
        // A row without cache text becomes nullopt, and Harness then leaves the preference unset.
        // This keeps "never cached" apart from a cached empty list, which is the text [].
        Harness h(
            [&](FakeBackend &backend) {
                backend.onText("GET", "/contents/my/journal", status, reply.toUtf8(), "application/json");
            },
            cache.isEmpty() ? std::nullopt : std::optional<QString>(cache));
        auto *tab = h.push(new JurnalScreen);
        QTRY_COMPARE(h.fixture.backend.requestCount(), 2); // the homework and the groups
        QTRY_COMPARE(int(tab->view()), view);
        QVERIFY(networkIdle(*h.fixture.api));
        // Compared again once the network is idle, so a view that was only passed through on the
        // way does not count. In the Loading row the first comparison can pass before the reply is
        // in, so this second one decides that row.
        QCOMPARE(int(tab->view()), view);
        // isVisible() is true only when every parent up to the window is shown as well, so this
        // relies on Harness having shown the window.
        QCOMPARE(child(tab, "jurnalStaleNotice")->isVisible(), notice);
        QVERIFY(tab->newGroupButton()->isVisible());
    }

    // Offline until a pull-down succeeds; then the groups, and the notice goes with the failure.
    void retryBringsTheGroups()
    {
        Harness h([](FakeBackend &backend) { backend.onJson("GET", "/contents/my/journal", 500, J("{}")); });
        auto *tab = openTab(h);
        QTRY_COMPARE(int(tab->view()), int(JurnalScreen::View::Offline));
        QVERIFY(child(tab, "jurnalOffline")->isVisible());
        // Registering the route again replaces its reply, so the reload started by the button
        // finds the groups.
        h.fixture.backend.onJson("GET", "/contents/my/journal", 200, sampleGroups());
        click(tab->refreshButton());
        QTRY_COMPARE(int(tab->view()), int(JurnalScreen::View::List));
        QCOMPARE(cardNames(tab), (QStringList{"7-A", "ABC kimyo", "Fizika abc"}));
        QVERIFY(!child(tab, "jurnalStaleNotice")->isVisible());
        // With groups on the screen, a failed reload must not fall back to the offline view: the
        // three cards stay and the notice appears above the old data.
        h.fixture.backend.onJson("GET", "/contents/my/journal", 500, J("{}"));
        QTest::keyClick(tab, Qt::Key_F5);
        QTRY_VERIFY(child(tab, "jurnalStaleNotice")->isVisible());
        QCOMPARE(tab->cards().size(), 3);
    }

    void search_data()
    {
        // The count column is the whole label, whose wording changes with the filter: "guruh"
        // counts the full list, "natija" counts the results of a search.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("count");
        QTest::addColumn<bool>("clear");
        // " ABC " is trimmed and lowered to "abc", which matches at the start of "ABC kimyo" and
        // at the end of "Fizika abc", so neither case nor position matters.
        QTest::newRow("upper case between blanks")
            << " ABC " << QStringList{"ABC kimyo", "Fizika abc"} << "2 ta natija" << true;
        // Blanks alone trim to nothing, which counts as no search: all three groups show and there
        // is nothing to clear.
        QTest::newRow("blanks only") << "   " << QStringList{"7-A", "ABC kimyo", "Fizika abc"} << "3 ta guruh"
                                     << false;
        QTest::newRow("no match") << "zzz" << QStringList{} << "0 ta natija" << true;
        // The card of 7-A shows a date in 2025, so a search that also covered the date label would
        // find it.
        QTest::newRow("the date is not searched") << "2025" << QStringList{} << "0 ta natija" << true;
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        QFETCH(QString, count);
        QFETCH(bool, clear);
        Harness h(
            [](FakeBackend &backend) { backend.onJson("GET", "/contents/my/journal", 200, sampleGroups()); });
        auto *tab = openTab(h);
        QTRY_COMPARE(tab->cards().size(), 3);
        // No events are processed between the typing and the checks below, so the filter has to
        // work inside the change of text, without a timer.
        typeSearch(tab, text);
        QCOMPARE(cardNames(tab), shown);
        QCOMPARE(labelText(tab, "jurnalCount"), count);
        QCOMPARE(child(tab, "jurnalSearchClear")->isVisible(), clear);
        QCOMPARE(child(tab, "jurnalNoMatch")->isVisible(), shown.isEmpty());
        // The message quotes the query in its trimmed, lower-case form, not the text as it was
        // typed.
        if (shown.isEmpty())
            QCOMPARE(labelText(tab, "jurnalNoMatchText"), QLatin1Char('"') + text.trimmed().toLower() +
                                                              QStringLiteral("\" bo'yicha guruh topilmadi"));
        if (clear) {
            // Clearing has to empty the field and the stored query together. The count going back
            // to three groups shows that the list was filtered anew.
            click(child(tab, "jurnalSearchClear"));
            QCOMPARE(tab->searchField()->edit()->text(), QString());
            QCOMPARE(tab->query(), QString());
            QCOMPARE(labelText(tab, "jurnalCount"), QStringLiteral("3 ta guruh"));
        }
    }

    // Colour, initial, date and count of each card, and a name shown as plain text.
    void cards()
    {
        Json groups = sampleGroups();
        groups.push_back(
            groupRow("g4", "<b>bold</b>", Json{{"createdAt", "2026-03-01T09:07:00.000"}, {"color", "#FFF"}}));
        // Eight hex digits put the alpha first: #8010B981 is the green 10B981 with alpha 0x80,
        // about half transparent.
        groups.push_back(groupRow("g5", "", Json{{"color", "#8010B981"}}));
        Harness h([&](FakeBackend &backend) { backend.onJson("GET", "/contents/my/journal", 200, groups); });
        auto *tab = openTab(h);
        QTRY_COMPARE(tab->cards().size(), 5);
        const QList<GuruhCard *> cards = tab->cards();
        QCOMPARE(cards[0]->color(), QColor(0x10, 0xB9, 0x81));
        QCOMPARE(cards[0]->initialTile()->text(), QStringLiteral("7"));
        // The stored time has no zone mark and is shown as written, so 21:05 on 31 December stays
        // on that day whatever the zone of the machine.
        QCOMPARE(cards[0]->dateLabel()->text(), QStringLiteral("31 dek 2025, 21:05"));
        QCOMPARE(cards[0]->countChip()->text(), QStringLiteral("2 ta o'quvchi"));
        QCOMPARE(cards[1]->color(), QColor(0x6C, 0x63, 0xFF)); // no colour
        QCOMPARE(cards[1]->initialTile()->text(), QStringLiteral("A"));
        // The day drops its leading zero while the hour keeps it: 2026-03-01T09:07 becomes "1 mar
        // 2026, 09:07".
        QCOMPARE(cards[1]->dateLabel()->text(), QStringLiteral("1 mar 2026, 09:07"));
        QCOMPARE(cards[1]->countChip()->text(), QStringLiteral("0 ta o'quvchi"));
        QCOMPARE(cards[2]->color(), QColor(0x6C, 0x63, 0xFF)); // a word
        // QColor itself would read #FFF as white. The card has to be stricter and fall back to
        // 6C63FF, as it does for a missing colour.
        QCOMPARE(cards[3]->color(), QColor(0x6C, 0x63, 0xFF)); // short text
        // A QLabel left on its default AutoText would take the tags as markup and show the name in
        // bold. As plain text the name stays whole, and its first character, "<", becomes the
        // initial.
        QCOMPARE(cards[3]->nameLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(cards[3]->initialTile()->text(), QStringLiteral("<"));
        QCOMPARE(cards[4]->initialTile()->text(), QStringLiteral("G"));
        QCOMPARE(cards[4]->color().alpha(), 0x80);
    }

    // The available width decides one or two columns; narrow windows always have one.
    void columns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("wide, room for two") << 1280 << 2;
        QTest::newRow("wide, room for one") << 760 << 1;
        QTest::newRow("narrow") << 600 << 1;
    }
    void columns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        Harness h(
            [](FakeBackend &backend) { backend.onJson("GET", "/contents/my/journal", 200, sampleGroups()); },
            std::nullopt, QSize(width, 800));
        auto *tab = openTab(h);
        QTRY_COMPARE(tab->cards().size(), 3);
        QTRY_COMPARE(tab->columns(), columns);
        const QList<GuruhCard *> cards = tab->cards();
        // The cards are placed by the next layout pass, which a busy machine may not have run yet.
        QTRY_COMPARE(cards[1]->geometry().top() == cards[0]->geometry().top(), columns == 2);
        // QRect::right() is left + width - 1, hence the extra 1: a card covering 0 to 99 and a
        // next one starting at 116 would be 116 - 99 - 1 = 16 apart.
        if (columns == 2)
            QCOMPARE(cards[1]->geometry().left() - cards[0]->geometry().right() - 1, JurnalScreen::kGap);
    }

    // Save with a blank name does nothing; with a name it posts the group and opens it.
    void newGroup()
    {
        Harness h([](FakeBackend &backend) {
            backend.onJson("GET", "/contents/my/journal", 200, Json::array());
            backend.onJson("POST", "/contents", 201, J(R"({"id":"new1"})"));
        });
        auto *tab = openTab(h);
        QTRY_COMPARE(int(tab->view()), int(JurnalScreen::View::Empty));
        // The empty view has a create button of its own, which opens the same dialog as
        // newGroupButton.
        click(child<QAbstractButton>(tab, "jurnalCreateFirst"));
        ModalLayer *dialog = layer(h, "GuruhNameDialog");
        QVERIFY(dialog);
        auto *field = dialog->findChild<AppTextField *>("guruhNameField");
        // The focus may come only with a later event, so it is polled. The user can then type the
        // name without clicking the field first.
        QTRY_VERIFY(field->edit()->hasFocus());
        field->edit()->setText("   ");
        click(dialog->findChild<QAbstractButton *>("dialogSave"));
        QVERIFY(!dialog->isClosed());
        QTest::keyClick(field->edit(), Qt::Key_Return); // Enter does not save
        QVERIFY(!dialog->isClosed());
        field->edit()->setText("  9-V  ");
        // Forgets the loads made so far, so the count of one below stands for the POST alone. It
        // also means that opening the class screen has sent nothing by then.
        h.fixture.backend.clearRequests();
        click(dialog->findChild<QAbstractButton *>("dialogSave"));
        // The page opens only after the reply, as it needs the new group's id, so the top page is
        // polled until it has the right type.
        QTRY_VERIFY(qobject_cast<SinfScreen *>(h.top()));
        const QList<FakeBackend::Request> sent = h.fixture.backend.requests();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].method, QStringLiteral("POST"));
        // The JSON keeps its keys in the order of insertion, so comparing the dumps checks the
        // order of the fields too. The name appears twice, as title and inside data, trimmed in
        // both places.
        QCOMPARE(
            QString::fromStdString(sent[0].json().dump()),
            QStringLiteral(
                R"({"title":"9-V","type":"journal_class","status":"published","data":{"name":"9-V","subject":"default","students":[]}})"));
        QCOMPARE(static_cast<SinfScreen *>(h.top())->guruh().id, QStringLiteral("new1"));
        // The reply to the POST carries only an id, so the name in the store has to be the one
        // that was typed.
        QCOMPARE(h.groupNames(), QStringList{"9-V"});
        // The backend still answers the list request with [], so the card seen after going back
        // can come only from the store.
        h.navigator->pop();
        QTRY_COMPARE(cardNames(tab), QStringList{"9-V"});
    }

    void newGroupFails()
    {
        Harness h([](FakeBackend &backend) {
            backend.onJson("GET", "/contents/my/journal", 200, sampleGroups());
            backend.onJson("POST", "/contents", 400, J(R"({"message":"limit"})"));
        });
        auto *tab = openTab(h);
        QTRY_COMPARE(tab->cards().size(), 3);
        click(tab->newGroupButton());
        ModalLayer *dialog = layer(h, "GuruhNameDialog");
        QVERIFY(dialog);
        dialog->findChild<AppTextField *>("guruhNameField")->edit()->setText("9-V");
        click(dialog->findChild<QAbstractButton *>("dialogSave"));
        // snack() is empty until a coloured bar is visible, so it is polled before its value is
        // read below.
        QTRY_VERIFY(snack(h));
        QCOMPARE(snack(h)->text, QStringLiteral("Xato: ApiException(400): limit"));
        QCOMPARE(snack(h)->background, QColor(0xEF, 0x44, 0x44));
        // A refused group must leave no trace: no fourth card, and no class screen on top of the
        // tab.
        QCOMPARE(tab->cards().size(), 3);
        QCOMPARE(h.top(), tab);
    }

    // The sheet's rename goes to the list at once; a refused save keeps it and says so in red.
    void rename_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("saved") << 200;
        QTest::newRow("refused") << 500;
    }
    void rename()
    {
        QFETCH(int, status);
        Harness h([&](FakeBackend &backend) {
            backend.onJson("GET", "/contents/my/journal", 200, sampleGroups());
            echoPatches(backend, status);
        });
        auto *tab = openTab(h);
        QTRY_COMPARE(tab->cards().size(), 3);
        // A right click opens the sheet of actions. Index 1 is g2, "ABC kimyo", which the PATCH
        // route further down has to name.
        click(tab->cards()[1], Qt::RightButton);
        ModalLayer *sheet = layer(h, "GuruhActions");
        QVERIFY(sheet);
        QCOMPARE(labelText(sheet, "sheetGuruhName"), QStringLiteral("ABC kimyo"));
        click(sheet->findChild<QAbstractButton *>("guruhAction_rename"));
        QVERIFY(sheet->isClosed());
        ModalLayer *dialog = layer(h, "GuruhNameDialog");
        QVERIFY(dialog);
        QLineEdit *edit = dialog->findChild<AppTextField *>("guruhNameField")->edit();
        QCOMPARE(edit->text(), QStringLiteral("ABC kimyo"));
        edit->setText(" Kimyo 9 ");
        h.fixture.backend.clearRequests();
        click(dialog->findChild<QAbstractButton *>("dialogSave"));
        // Read without a wait: the card and the first snack have to change inside the click,
        // before the PATCH is answered.
        QCOMPARE(cardNames(tab)[1], QStringLiteral("Kimyo 9"));
        QVERIFY(snack(h));
        QCOMPARE(snack(h)->text, QStringLiteral("Guruh nomi yangilandi"));
        QCOMPARE(snack(h)->background, QColor(0x6C, 0x63, 0xFF));
        QVERIFY(h.fixture.backend.waitForRequests(1));
        QCOMPARE(h.fixture.backend.requests()[0].route, QStringLiteral("/contents/g2"));
        QCOMPARE(QString::fromStdString(h.fixture.backend.requests()[0].json()["title"].get<std::string>()),
                 QStringLiteral("Kimyo 9"));
        if (status == 200) {
            // value_or gives an empty text when no bar is up, so the poll can go on instead of
            // reading an empty optional.
            QTRY_COMPARE_WITH_TIMEOUT(snack(h).value_or(Snack{}).text,
                                      QStringLiteral("Guruh nomi yangilandi"), 10000);
        } else {
            QTRY_COMPARE(snack(h)->text, QStringLiteral("Xato: ApiException(500): down"));
            QCOMPARE(snack(h)->background, QColor(0xEF, 0x44, 0x44));
        }
        // The new name stays in both rows. Unlike a delete, a refused rename is not rolled back.
        QCOMPARE(cardNames(tab)[1], QStringLiteral("Kimyo 9"));
    }

    // The colour dialog opens on the group's colour, follows the taps and saves the chosen text.
    void recolour()
    {
        Harness h([](FakeBackend &backend) {
            backend.onJson("GET", "/contents/my/journal", 200, sampleGroups());
            echoPatches(backend);
        });
        auto *tab = openTab(h);
        QTRY_COMPARE(tab->cards().size(), 3);
        // Goes the whole way a user does, from the card through the sheet to the colour dialog,
        // and returns the dialog that is open.
        const auto openDialog = [&](int index) {
            click(tab->cards()[index], Qt::RightButton);
            ModalLayer *sheet = layer(h, "GuruhActions");
            click(sheet->findChild<QAbstractButton *>("guruhAction_color"));
            return layer(h, "GuruhColorDialog");
        };
        // Gathers all marked swatches rather than the first, so a tap that failed to unmark the
        // former one would show as a second name.
        const auto marked = [](ModalLayer *dialog) {
            QStringList names;
            for (QAbstractButton *swatch : dialog->findChildren<QAbstractButton *>())
                if (swatch->objectName().startsWith("swatch_") && swatch->property("marked").toBool())
                    names << swatch->objectName();
            return names;
        };
        // Without a colour the first swatch is chosen, and Save stores it.
        ModalLayer *dialog = openDialog(1);
        QVERIFY(dialog);
        QCOMPARE(marked(dialog), QStringList{"swatch_#6C63FF"});
        h.fixture.backend.clearRequests();
        click(dialog->findChild<QAbstractButton *>("colorSave"));
        QTRY_COMPARE(h.guruh->items()[1].color, std::optional<QString>("#6C63FF"));
        QVERIFY(h.fixture.backend.waitForRequests(1));
        QCOMPARE(QString::fromStdString(
                     h.fixture.backend.requests()[0].json()["data"]["color"].get<std::string>()),
                 QStringLiteral("#6C63FF"));
        // Taps then Cancel change nothing; taps then Save store the last one tapped.
        dialog = openDialog(0);
        click(dialog->findChild<QAbstractButton *>("swatch_#EF4444"));
        click(dialog->findChild<QAbstractButton *>("dialogCancel"));
        QCOMPARE(h.guruh->items()[0].color, std::optional<QString>("#10B981"));
        dialog = openDialog(0);
        // Opened again, the dialog starts from the stored colour and not from the swatch tapped
        // before Cancel.
        QCOMPARE(marked(dialog), QStringList{"swatch_#10B981"});
        click(dialog->findChild<QAbstractButton *>("swatch_#EF4444"));
        click(dialog->findChild<QAbstractButton *>("swatch_#3B82F6"));
        QCOMPARE(marked(dialog), QStringList{"swatch_#3B82F6"});
        click(dialog->findChild<QAbstractButton *>("colorSave"));
        QCOMPARE(h.guruh->items()[0].color, std::optional<QString>("#3B82F6"));
        // cards() is asked anew on each try, so this holds even if the update puts a new card in
        // the old one's place.
        QTRY_COMPARE(tab->cards()[0]->color(), QColor(0x3B, 0x82, 0xF6));
        // A colour outside the palette marks no swatch and is stored again unchanged.
        dialog = openDialog(2);
        // The card of g3 shows the same fallback colour as g2, yet its swatch is not marked here:
        // only a group with no colour at all starts on it. Saving without a tap therefore cannot
        // overwrite the unknown text.
        QCOMPARE(marked(dialog), QStringList{});
        click(dialog->findChild<QAbstractButton *>("colorSave"));
        QCOMPARE(h.guruh->items()[2].color, std::optional<QString>("not a colour"));
    }

    // The card goes at once with the snack; a refusal brings it back at its place, in red.
    void remove_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("deleted") << 200 << QStringList{"7-A", "Fizika abc"};
        QTest::newRow("refused") << 500 << QStringList{"7-A", "ABC kimyo", "Fizika abc"};
    }
    void remove()
    {
        QFETCH(int, status);
        QFETCH(QStringList, after);
        Harness h([&](FakeBackend &backend) {
            backend.onJson("GET", "/contents/my/journal", 200, sampleGroups());
            backend.onPrefix("DELETE", "/contents/", [status](const FakeBackend::Request &) {
                FakeBackend::Response response = FakeBackend::json(status, J(R"({"message":"busy"})"));
                // Holds the reply back for 200 ms, so the checks right after the click see the
                // list before the backend has answered.
                response.delayMs = 200;
                return response;
            });
        });
        auto *tab = openTab(h);
        QTRY_COMPARE(tab->cards().size(), 3);
        click(tab->cards()[1], Qt::RightButton);
        click(layer(h, "GuruhActions")->findChild<QAbstractButton *>("guruhAction_delete"));
        ModalLayer *confirm = layer(h, "GuruhDeleteDialog");
        QVERIFY(confirm);
        QCOMPARE(labelText(confirm, "dialogText"),
                 QStringLiteral("\"ABC kimyo\" guruhi va undagi barcha ma'lumotlar o'chiriladi."));
        click(confirm->findChild<QAbstractButton *>("deleteNo"));
        QCOMPARE(tab->cards().size(), 3);
        // The sheet and the dialog have to be opened afresh after "no". layer() passes over closed
        // layers that may still be in the window under the same name.
        click(tab->cards()[1], Qt::RightButton);
        click(layer(h, "GuruhActions")->findChild<QAbstractButton *>("guruhAction_delete"));
        click(layer(h, "GuruhDeleteDialog")->findChild<QAbstractButton *>("deleteYes"));
        QCOMPARE(cardNames(tab), (QStringList{"7-A", "Fizika abc"}));
        QCOMPARE(snack(h)->text, QStringLiteral("Guruh o'chirildi"));
        // Once the network is idle the DELETE has been answered. Without this the "deleted" row
        // would pass on the list as it stood before the reply.
        QVERIFY(networkIdle(*h.fixture.api));
        QTRY_COMPARE(cardNames(tab), after);
        if (status != 200) {
            QCOMPARE(snack(h)->text, QStringLiteral("Xato: ApiException(500): busy"));
            QCOMPARE(snack(h)->background, QColor(0xEF, 0x44, 0x44));
        }
    }

    // A tap opens the class screen of that group.
    void tapOpensClass()
    {
        Harness h(
            [](FakeBackend &backend) { backend.onJson("GET", "/contents/my/journal", 200, sampleGroups()); });
        auto *tab = openTab(h);
        QTRY_COMPARE(tab->cards().size(), 3);
        click(tab->cards()[2]);
        // Unlike after creating a group, no reply is needed here, so the page has to be on top
        // right after the click. The cast gives null for a page of another type, and QVERIFY stops
        // the test before it is used.
        auto *sinf = qobject_cast<SinfScreen *>(h.top());
        QVERIFY(sinf);
        QCOMPARE(sinf->guruh().id, QStringLiteral("g3"));
    }
};

// The .moc file included next is needed because a class with Q_OBJECT is defined in this source
// file. The generated code has to see the full class, so the include must stay below it.
TOVREL_REGISTER_TEST(JurnalScreenTest);
#include "jurnal_screen_test.moc"
