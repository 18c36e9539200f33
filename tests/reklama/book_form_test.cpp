/*
 * Exercises the book advertisement form from typed input to the request that stores it, in a
 * running application over a fake backend. Form opens the screen and gives the tests short calls
 * for filling it in. Pressing the main button first checks the fields; then either a sheet asks
 * how to save, or, for the "all" audience with a day count, a draft is stored and the payment
 * dialog follows. The cover and PDF tests call the screen's pick methods directly and check which
 * upload result ends up in the record. Gates hold replies back so that overlapping actions happen
 * in a known order.
 */
#include <QtTest>

#include "support/test_main.h"

#include "reklama_support.h"
#include "support/animation_clock.h"
#include "support/held_reply.h"

#include "screens/rich/quill_rich_field.h"
#include "state/reklama_state.h"
#include "widgets/form_controls.h"
#include "widgets/premium_controls.h"

#include <QLineEdit>
#include <QPlainTextEdit>

using namespace reklama_test;

namespace {

// The form on top of the main screen, at navigator depth 2. The helpers act through the widgets,
// found by object name, so a renamed object gives a null pointer here rather than a failed
// comparison.
struct Form {
    explicit Form(const std::function<void(FakeBackend &)> &routes = {})
        : app(QStringLiteral("token-1"), QSize(1100, 900), std::nullopt, std::nullopt,
              [routes](FakeBackend &backend) {
                  baseRoutes(backend);
                  if (routes)
                      routes(backend);
              })
    {
        app.waitForMain();
        screen = new KitobReklamaScreen;
        app.root->navigator()->push(screen);
        // Badges and payment texts need the price table, so the tests start once it is in. The
        // result of the wait is not checked: when the table cannot load, prices() stays empty, the
        // wait runs to its limit and the test goes on, which badgeWaitsWithoutATable relies on.
        shell::waitUntil([this] { return !screen->prices().isEmpty(); }, 20000);
    }
    QAbstractButton *button(const QString &name) const { return screen->findChild<QAbstractButton *>(name); }
    void click(const QString &name) const { QTest::mouseClick(button(name), Qt::LeftButton); }
    void setName(const QString &text) const
    {
        screen->findChild<AppTextField *>(QStringLiteral("bookNameField"))->edit()->setText(text);
    }
    void setDescription(const QString &text) const
    {
        screen->findChild<QuillRichField *>(QStringLiteral("bookDescriptionField"))
            ->editor()
            ->setPlainText(text);
    }
    void setFree(bool free) const
    {
        // The switch is clicked only when its value differs, so asking twice for the same state
        // does not flip it back.
        auto *toggle = screen->findChild<PremiumSwitch *>(QStringLiteral("bookFreeSwitch"));
        if (toggle->value() != free)
            QTest::mouseClick(toggle, Qt::LeftButton);
    }
    void typePrice(const QString &text) const
    {
        // The price is typed key by key, as a teacher would, so it passes through the field's own
        // input handling, which setText would partly bypass. Clearing first keeps a second call
        // from appending to the old digits.
        QLineEdit *edit = screen->findChild<AppTextField *>(QStringLiteral("bookPriceField"))->edit();
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    // A whole form for the audience and days given.
    void fill(const QString &audience, std::optional<int> days) const
    {
        // The spaces around the name are deliberate: the stored title is expected to be "Algebra
        // asoslari".
        setName(QStringLiteral("  Algebra asoslari "));
        setDescription(QStringLiteral("**Yangi** nashr"));
        typePrice(QStringLiteral("15000"));
        // Any audience other than "all" chooses the subscribers card.
        click(audience == QLatin1String("all") ? QStringLiteral("audienceAll")
                                               : QStringLiteral("audienceSubscribers"));
        // Without a value no chip is pressed and the day count stays unset.
        if (days)
            click(QStringLiteral("dayChip_") + QString::number(*days));
    }
    QString mainText() const { return button(QStringLiteral("adMainButton"))->text(); }
    QList<FakeBackend::Request> creates() const
    {
        // Every save type and the paid draft go to this one route, so the size of this list is the
        // number of saves attempted.
        return requestsTo(app.fixture.backend, QStringLiteral("POST"), QStringLiteral("/contents"));
    }

    shell::ShellApp app;
    KitobReklamaScreen *screen = nullptr;
};

// JPEG moves a channel by a step or two.
bool looksLike(const QImage &image, const QColor &colour)
{
    // A missing cover counts as a mismatch; reading a pixel from a null image would be out of
    // range.
    if (image.isNull())
        return false;
    // The test pictures have a single colour, so one pixel is enough; it takes an image of at
    // least 6 by 6.
    const QColor c = image.pixelColor(5, 5);
    // A decoded red of (254, 0, 0) still matches (255, 0, 0), while pure green misses by 255 in
    // two channels, so the test colours cannot be taken for each other.
    return std::abs(c.red() - colour.red()) <= 16 && std::abs(c.green() - colour.green()) <= 16 &&
           std::abs(c.blue() - colour.blue()) <= 16;
}

QString allBadge(const KitobReklamaScreen *screen)
{
    return screen->findChild<reklama::AudienceCard *>(QStringLiteral("audienceAll"))->badge();
}

} // namespace

class BookFormTest : public QObject {
    Q_OBJECT

private slots:
    // The rules in the order the form is filled in; the first one broken is reported and nothing
    // is sent.
    void rulesReportTheFirstBrokenOne_data()
    {
        // An empty audience and 0 days mean that the control is left alone. Each row breaks one
        // rule after satisfying those before it: name, description, price unless the book is free,
        // audience, days.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("free");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("audience");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing") << ""
                                 << "" << false << ""
                                 << "" << 0 << "Kitob nomini kiriting";
        // The other fields would pass here, so the message can only come from the name, and spaces
        // alone do not count as one.
        QTest::newRow("blank name before the rest") << "   "
                                                    << "Tavsif" << true << ""
                                                    << "all" << 3 << "Kitob nomini kiriting";
        QTest::newRow("blank description") << "Kitob"
                                           << "  \n " << false << "9000"
                                           << "all" << 3 << "Kitob tavsifini yozing";
        QTest::newRow("no price") << "Kitob"
                                  << "Tavsif" << false << ""
                                  << "all" << 3 << "Kitob narxini kiriting";
        QTest::newRow("price 0") << "Kitob"
                                 << "Tavsif" << false << "0"
                                 << "all" << 3 << "Kitob narxini kiriting";
        // The price "0" would be refused for a paid book. With the switch on, the check moves on
        // to the audience, which is missing, and reports that instead.
        QTest::newRow("free skips the price") << "Kitob"
                                              << "Tavsif" << true << "0"
                                              << "" << 3 << "Kimlarga ko'rinishini tanlang";
        QTest::newRow("missing days") << "Kitob"
                                      << "Tavsif" << false << "9000"
                                      << "all" << 0 << "Reklama muddatini tanlang";
    }
    void rulesReportTheFirstBrokenOne()
    {
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(bool, free);
        QFETCH(QString, price);
        QFETCH(QString, audience);
        QFETCH(int, days);
        QFETCH(QString, message);
        Form form;
        form.setName(name);
        form.setDescription(description);
        // The price is typed before the switch is set, so a free book can still have a price left
        // in its field.
        form.typePrice(price);
        form.setFree(free);
        if (audience == QLatin1String("all"))
            form.click(QStringLiteral("audienceAll"));
        if (days > 0)
            form.click(QStringLiteral("dayChip_") + QString::number(days));
        // Without a day count the "all" audience still offers the save type, not the payment.
        if (days == 0)
            QCOMPARE(form.mainText(), QStringLiteral("Saqlash turi"));
        // The button is pressed in every row, whatever its text, since the rules are checked
        // before a sheet opens or a draft is stored.
        form.click(QStringLiteral("adMainButton"));
        QTRY_COMPARE(snackText(form.app), message);
        QVERIFY(!layer(form.app, QStringLiteral("adSaveTypeSheet")));
        QVERIFY(form.creates().isEmpty());
    }

    // The "all" badge follows the chosen day: its price, else the lowest with "dan"; a duplicate
    // row of the type replaces the earlier one.
    void badgeFollowsThePriceTable_data()
    {
        QTest::addColumn<Json>("rows");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("badge");
        const Json table = Json::array({Json{{"adType", "book"}, {"durationDays", 1}, {"price", 5000}},
                                        Json{{"adType", "book"}, {"durationDays", 3}, {"price", 12000}},
                                        Json{{"adType", "book"}, {"durationDays", 7}, {"price", 25000}}});
        QTest::newRow("no day") << table << 0 << QStringLiteral("5 000 so'mdan");
        QTest::newRow("3 days") << table << 3 << QStringLiteral("12 000 so'm");
        // The table has no row for 2 days, so the badge falls back to the lowest price, 5000, with
        // the "dan" ending, just as when no day is chosen.
        QTest::newRow("2 days") << table << 2 << QStringLiteral("5 000 so'mdan");
        Json twice = table;
        // This second row for 3 days comes later than the one with 12000, so the badge must read 9
        // 000.
        twice.push_back(Json{{"adType", "book"}, {"durationDays", 3}, {"price", 9000}});
        // A row of another type and another day count; it plays no part in the expected text.
        twice.push_back(Json{{"adType", "center"}, {"durationDays", 1}, {"price", 100}});
        QTest::newRow("last duplicate wins") << twice << 3 << QStringLiteral("9 000 so'm");
    }
    void badgeFollowsThePriceTable()
    {
        QFETCH(Json, rows);
        QFETCH(int, days);
        QFETCH(QString, badge);
        Form form([rows](FakeBackend &backend) {
            backend.onJson(QStringLiteral("GET"), QStringLiteral("/teacher/ad/pricing"), 200, rows);
        });
        if (days > 0)
            form.click(QStringLiteral("dayChip_") + QString::number(days));
        // No retry is needed: the table was loaded when Form was built, and the badge changes
        // within the click.
        QCOMPARE(allBadge(form.screen), badge);
    }

    void badgeWaitsWithoutATable()
    {
        Form form([](FakeBackend &backend) {
            backend.onJson(QStringLiteral("GET"), QStringLiteral("/teacher/ad/pricing"), 500, Json::object());
        });
        // Seeing the request first shows that the table was really asked for; the idle network
        // then shows that its failed reply has been dealt with. Only after both does the waiting
        // text mean a table that did not arrive.
        QTRY_VERIFY(!requestsTo(form.app.fixture.backend, QStringLiteral("GET"),
                                QStringLiteral("/teacher/ad/pricing"))
                         .isEmpty());
        QVERIFY(networkIdle(*form.app.fixture.api));
        QCOMPARE(allBadge(form.screen), QStringLiteral("Narx yuklanmoqda..."));
    }

    // The sheet's rows in order; each stores its status, "scheduled" without a date, with the 26
    // keys of the record in their order and the book's price.
    void saveTypeSheetStoresTheChosenStatus_data()
    {
        QTest::addColumn<QString>("status");
        QTest::newRow("published") << "published";
        QTest::newRow("scheduled") << "scheduled";
        QTest::newRow("archived") << "archived";
        QTest::newRow("draft") << "draft";
    }
    void saveTypeSheetStoresTheChosenStatus()
    {
        QFETCH(QString, status);
        Form form;
        // Subscribers with a day count lead to the sheet; the same day count with "all" would lead
        // to payment.
        form.fill(QStringLiteral("subscribers"), 3);
        QCOMPARE(form.mainText(), QStringLiteral("Saqlash turi"));
        form.click(QStringLiteral("adMainButton"));
        QTRY_VERIFY(layer(form.app, QStringLiteral("adSaveTypeSheet")));
        ModalLayer *sheet = layer(form.app, QStringLiteral("adSaveTypeSheet"));
        QStringList titles;
        // The buttons come in the order the sheet holds them, so titles checks the order of the
        // rows as well as their names. The prefix leaves out the sheet's other buttons.
        for (QAbstractButton *row : sheet->findChildren<QAbstractButton *>()) {
            if (row->objectName().startsWith(QLatin1String("saveType_")))
                titles << row->accessibleName();
        }
        QCOMPARE(titles, (QStringList{"Hoziroq nashr et", "Rejalashtirilgan", "Arxivlash", "Qoralama"}));
        QTest::mouseClick(sheet->findChild<QAbstractButton *>(QStringLiteral("saveType_") + status),
                          Qt::LeftButton);
        QTRY_COMPARE(form.creates().size(), 1);
        const Json body = form.creates().first().json();
        QCOMPARE(QString::fromStdString(body["status"].get<std::string>()), status);
        QCOMPARE(body["type"], "advertisement");
        QCOMPARE(body["title"], "Algebra asoslari");
        // The price is sent beside the record, at the top level of the body, as the number 15000
        // made from the typed digits.
        QCOMPARE(body["price"].get<double>(), 15000.0);
        const Json &data = body["data"];
        QStringList keys;
        for (auto it = data.begin(); it != data.end(); ++it)
            keys << QString::fromStdString(it.key());
        // Comparing lists makes both a missing key and a changed order fail.
        QCOMPARE(keys, reklamaKeys());
        // The date is null for each status, "scheduled" included. Unset values such as this and
        // the cover stay in the record as null instead of being left out, which keeps the number
        // of keys the same.
        QVERIFY(data["scheduledAt"].is_null());
        QVERIFY(data["bookImagePath"].is_null());
        QCOMPARE(data["reklamaType"], "kitob");
        QCOMPARE(data["emoji"], "📖");
        QCOMPARE(data["audience"], "subscribers");
        QCOMPARE(data["muddatKun"], 3);
        // The list of the centre's images is an empty array for a book, not null.
        QVERIFY(data["centerImageKeys"].is_array() && data["centerImageKeys"].empty());
        // The congratulation follows a successful save, so waiting for it also lets the save
        // finish before the application is torn down.
        QTRY_VERIFY(layer(form.app, QStringLiteral("adCongratsDialog")));
    }

    void dismissedSheetSavesNothing()
    {
        Form form;
        form.fill(QStringLiteral("subscribers"), 2);
        form.setFree(true);
        form.click(QStringLiteral("adMainButton"));
        QTRY_VERIFY(layer(form.app, QStringLiteral("adSaveTypeSheet")));
        // Closing the layer without choosing a row must leave the form usable: the same button
        // opens a new sheet further down.
        layer(form.app, QStringLiteral("adSaveTypeSheet"))->close();
        QVERIFY(networkIdle(*form.app.fixture.api));
        QVERIFY(form.creates().isEmpty());
        // Free: the typed price stays in its field but is not sent.
        form.click(QStringLiteral("adMainButton"));
        QTRY_VERIFY(layer(form.app, QStringLiteral("adSaveTypeSheet")));
        QTest::mouseClick(layer(form.app, QStringLiteral("adSaveTypeSheet"))
                              ->findChild<QAbstractButton *>(QStringLiteral("saveType_published")),
                          Qt::LeftButton);
        QTRY_COMPARE(form.creates().size(), 1);
        // A free book has no price key at all, neither 0 nor null.
        QVERIFY(!form.creates().first().json().contains("price"));
    }

    // The paid flow stores a draft, then names the inserted row to the administrator, whatever
    // already heads the list; a second press while it runs sends nothing more.
    void paidFlowStoresADraftAndNamesTheInsertedRow()
    {
        auto gate = std::make_shared<ReplyGate>();
        Form form([gate](FakeBackend &backend) {
            // The old advertisement is in the list before the save, so a dialog that named the
            // wrong row would show "ad-old".
            backend.onJson(QStringLiteral("GET"), QStringLiteral("/contents/my"), 200,
                           Json::array({Json{{"id", "ad-old"},
                                             {"title", "Eski"},
                                             {"type", "advertisement"},
                                             {"status", "published"},
                                             {"data", Json{{"name", "Eski"}}}}}));
            backend.on(QStringLiteral("POST"), QStringLiteral("/contents"),
                       [gate](const FakeBackend::Request &request) {
                           // The reply waits here, which keeps the save running while the button
                           // is pressed again. It then echoes the sent body with a new id added.
                           gate->wait();
                           Json row = request.json();
                           row["id"] = "ad-new";
                           return FakeBackend::json(201, row);
                       });
        });
        ReklamaState *store = form.screen->bound<ReklamaState>();
        // The old row must be loaded before the draft is stored, or the test would not cover a
        // list that already has a row in it.
        QTRY_VERIFY(!store->items().isEmpty());
        form.fill(QStringLiteral("all"), 3);
        QCOMPARE(form.mainText(), QStringLiteral("To'lov qilish"));
        form.click(QStringLiteral("adMainButton"));
        QTRY_COMPARE(form.creates().size(), 1);
        // The first request has arrived and is held, so both of these presses fall inside the
        // running save. Neither may send a second draft or open the sheet.
        form.click(QStringLiteral("adMainButton"));
        form.click(QStringLiteral("adMainButton"));
        QVERIFY(!layer(form.app, QStringLiteral("adSaveTypeSheet")));
        gate->open();
        QTRY_VERIFY(layer(form.app, QStringLiteral("paymentContactDialog")));
        // Counted again after the gate opened, so a press that was merely queued behind the save
        // would show up here.
        QCOMPARE(form.creates().size(), 1);
        const Json body = form.creates().first().json();
        QCOMPARE(body["status"], "draft");
        // The status is stored twice, in the body and inside the record, and the two must agree.
        QCOMPARE(body["data"]["status"], "draft");
        QCOMPARE(body["data"]["audience"], "all");
        auto *text = layer(form.app, QStringLiteral("paymentContactDialog"))
                         ->findChild<QLabel *>(QStringLiteral("paymentDescription"));
        // 12 000 is the price of advertising for 3 days, not the book's own price of 15000, and
        // the id is the one the backend gave the new row.
        QCOMPARE(text->text(), QStringLiteral("Reklama (book), 3 kun — 12 000 so'm\nReklama ID: ad-new"));
        QVERIFY(!layer(form.app, QStringLiteral("adCongratsDialog")));
        layer(form.app, QStringLiteral("paymentContactDialog"))->close();
        // Closing the payment dialog takes the teacher off the form as well, back to the first
        // route.
        QTRY_COMPARE(form.app.root->navigator()->depth(), 1);
    }

    void failedSaveKeepsTheForm()
    {
        Form form([](FakeBackend &backend) {
            backend.onJson(QStringLiteral("POST"), QStringLiteral("/contents"), 500,
                           Json{{"message", "Server xatosi"}});
        });
        form.fill(QStringLiteral("all"), 1);
        form.click(QStringLiteral("adMainButton"));
        // The message has a fixed start and carries the backend's own text inside it.
        QTRY_VERIFY(snackText(form.app).startsWith(QLatin1String("Xato: ")));
        QVERIFY(snackText(form.app).contains(QLatin1String("Server xatosi")));
        QVERIFY(!layer(form.app, QStringLiteral("paymentContactDialog")));
        QCOMPARE(form.app.root->navigator()->top(), form.screen);
        // The busy state must end with the failure; while it lasts, further presses of the main
        // button are ignored.
        QVERIFY(!form.screen->isBusy());
    }

    // The congratulation closes by itself after four seconds on the animation clock, or earlier by
    // its button; either way the teacher lands on the first route once.
    void congratulationLeadsHomeOnce_data()
    {
        QTest::addColumn<bool>("early");
        QTest::newRow("by itself") << false;
        QTest::newRow("by its button") << true;
    }
    void congratulationLeadsHomeOnce()
    {
        QFETCH(bool, early);
        Form form;
        // Made before the dialog opens, so the dialog's four seconds pass through advance() and
        // not in real time.
        TestAnimationClock clock;
        form.fill(QStringLiteral("subscribers"), 5);
        form.click(QStringLiteral("adMainButton"));
        QTRY_VERIFY(layer(form.app, QStringLiteral("adSaveTypeSheet")));
        QTest::mouseClick(layer(form.app, QStringLiteral("adSaveTypeSheet"))
                              ->findChild<QAbstractButton *>(QStringLiteral("saveType_draft")),
                          Qt::LeftButton);
        QTRY_VERIFY(layer(form.app, QStringLiteral("adCongratsDialog")));
        ModalLayer *dialog = layer(form.app, QStringLiteral("adCongratsDialog"));
        QCOMPARE(reklama::AdCongratsDialog::ringEmoji().size(), 12);
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("adCongratsTitle"))->text(),
                 QStringLiteral("Tabriklaymiz!"));
        // A page above the form's opener shows how far back the teacher is taken.
        const int depth = form.app.root->navigator()->depth();
        // Two routes, the main screen and the form; the open dialog does not add to the depth.
        QCOMPARE(depth, 2);
        clock.advance(1000);
        QVERIFY(!dialog->isClosed());
        if (early) {
            QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("adCongratsContinue")),
                              Qt::LeftButton);
            // A second press straight after the first must not go back a second time.
            QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("adCongratsContinue")),
                              Qt::LeftButton);
        } else {
            // 1000 + 2900 = 3900 ms, just short of the four seconds; the next 200 make 4100 and
            // close the dialog.
            clock.advance(2900);
            QVERIFY(!dialog->isClosed());
            clock.advance(200);
        }
        QTRY_COMPARE(form.app.root->navigator()->depth(), 1);
        QVERIFY(form.app.find<MainScreen>());
        // Another full four seconds: after an early press, the closing that was due by itself must
        // not act on the navigator again.
        clock.advance(4000);
        QCOMPARE(form.app.root->navigator()->depth(), 1);
    }

    // A cover that fails leaves the last uploaded one in the box and in the record; of two picks
    // the later one counts even when the first answers last.
    void coverUploadsKeepTheLatestGoodOne()
    {
        QTemporaryDir dir;
        Choosers choosers;
        // The count is shared by the route handler, which raises it, and the test, which reads it
        // while the third call is held; hence atomic.
        auto calls = std::make_shared<std::atomic<int>>(0);
        auto firstGate = std::make_shared<ReplyGate>();
        Form form([calls, firstGate](FakeBackend &backend) {
            backend.on(QStringLiteral("POST"), QStringLiteral("/book/upload-image"),
                       [calls, firstGate](const FakeBackend::Request &) {
                           // Replies go by order of arrival: the first gives key-red, the second
                           // fails, the third is held and gives key-late, the fourth gives
                           // key-blue.
                           const int n = ++*calls;
                           if (n == 1)
                               return FakeBackend::json(200, Json{{"imageKey", "key-red"}});
                           if (n == 2)
                               return FakeBackend::json(500, Json{{"message", "yo'q"}});
                           if (n == 3) {
                               firstGate->wait();
                               return FakeBackend::json(200, Json{{"imageKey", "key-late"}});
                           }
                           return FakeBackend::json(200, Json{{"imageKey", "key-blue"}});
                       });
        });
        *choosers.picture = pictureFile(dir, QStringLiteral("qizil.png"), Qt::red);
        form.screen->pickImage();
        QTRY_COMPARE(form.screen->imageKey(), std::optional<QString>(QStringLiteral("key-red")));
        QVERIFY(!form.screen->isImageUploading());
        const QImage red = form.screen->shownCover();
        QVERIFY(looksLike(red, Qt::red));

        *choosers.picture = pictureFile(dir, QStringLiteral("yashil.png"), Qt::green);
        form.screen->pickImage();
        QTRY_VERIFY(snackText(form.app).startsWith(QLatin1String("Rasm yuklashda xatolik: ")));
        QTRY_VERIFY(!form.screen->isImageUploading());
        // The failed green cover changes neither the key nor the picture shown; both still belong
        // to the red one.
        QCOMPARE(form.screen->imageKey(), std::optional<QString>(QStringLiteral("key-red")));
        QVERIFY(looksLike(form.screen->shownCover(), Qt::red));

        // The third upload waits; the fourth answers first and is the one kept.
        *choosers.picture = pictureFile(dir, QStringLiteral("sariq.png"), Qt::yellow);
        form.screen->pickImage();
        // The third request must have reached the backend before the next pick. Otherwise the blue
        // cover could arrive third and be held in its place.
        QTRY_COMPARE(calls->load(), 3);
        *choosers.picture = dir.filePath(QStringLiteral("C:\\Rasmlar\\ko'k.png"));
        QImage blue(QSize(40, 30), QImage::Format_RGB32);
        blue.fill(Qt::blue);
        QVERIFY(blue.save(**choosers.picture, "PNG"));
        form.screen->pickImage();
        // The newer key is taken while the older upload is still waiting for its reply.
        QTRY_COMPARE(form.screen->imageKey(), std::optional<QString>(QStringLiteral("key-blue")));
        // Now key-late arrives last. The checks wait for the idle network, so they run after that
        // reply had its chance to replace key-blue.
        firstGate->open();
        QTRY_VERIFY(!form.screen->isImageUploading());
        QVERIFY(networkIdle(*form.app.fixture.api));
        QCOMPARE(form.screen->imageKey(), std::optional<QString>(QStringLiteral("key-blue")));
        QVERIFY(looksLike(form.screen->shownCover(), Qt::blue));
        const QList<FakeBackend::Request> uploads = requestsTo(
            form.app.fixture.backend, QStringLiteral("POST"), QStringLiteral("/book/upload-image"));
        // The failed upload and the outdated one are counted too.
        QCOMPARE(uploads.size(), 4);
        // The file name after the last separator; the bytes re-encoded as JPEG.
        QCOMPARE(uploads.last().part(QStringLiteral("file"))->fileName, QStringLiteral("ko'k.png"));
        // FF D8 are the first two bytes of a JPEG file, while the picked file was saved as PNG.
        QVERIFY(uploads.last().part(QStringLiteral("file"))->body.startsWith("\xFF\xD8"));
        QCOMPARE(form.screen->record(QStringLiteral("draft")).bookImagePath,
                 std::optional<QString>(QStringLiteral("key-blue")));
    }

    // Closing the form during an upload must neither store the key nor show a message on the
    // screen the teacher has returned to.
    void coverResultAfterTheFormClosedIsDropped()
    {
        QTemporaryDir dir;
        Choosers choosers;
        auto gate = std::make_shared<ReplyGate>();
        Form form([gate](FakeBackend &backend) {
            backend.on(QStringLiteral("POST"), QStringLiteral("/book/upload-image"),
                       heldReply(gate, 200, Json{{"imageKey", "k"}}));
        });
        *choosers.picture = pictureFile(dir, QStringLiteral("a.png"), Qt::red);
        form.screen->pickImage();
        // The form is closed only after the request has arrived; closing it earlier might mean
        // that there was no late reply to drop.
        QTRY_COMPARE(
            requestsTo(form.app.fixture.backend, QStringLiteral("POST"), QStringLiteral("/book/upload-image"))
                .size(),
            1);
        // The pointer turns null when the screen is deleted, so the check below holds whether the
        // screen is gone or merely still without a key.
        QPointer<KitobReklamaScreen> screen(form.screen);
        form.app.root->navigator()->pop();
        gate->open();
        QVERIFY(networkIdle(*form.app.fixture.api));
        QTRY_VERIFY(!screen || !screen->imageKey());
        QVERIFY(snackText(form.app).isEmpty());
    }

    // The sample PDF: refused above 150 MiB before any request; the last one uploaded is the one
    // saved.
    void samplePdfUploadsAndRefusesTooLarge()
    {
        QTemporaryDir dir;
        Choosers choosers;
        Form form([](FakeBackend &backend) {
            auto n = std::make_shared<std::atomic<int>>(0);
            backend.on(QStringLiteral("POST"), QStringLiteral("/book/upload-pdf"),
                       [n](const FakeBackend::Request &) {
                           // The elements of a braced list are evaluated from left to right, so
                           // the counter is raised before the page count reads it: the first reply
                           // is pdf-1 with 5 pages, the second pdf-2 with 6. The count is sent as
                           // a floating-point number, and the form must turn it into a whole one.
                           return FakeBackend::json(
                               200, Json{{"pdfKey", "pdf-" + std::to_string(++*n)}, {"pageCount", 4.0 + *n}});
                       });
        });
        *choosers.pdf = sparseFile(dir, QStringLiteral("katta.pdf"), KitobReklamaScreen::kMaxPdfBytes + 1);
        form.screen->pickPdf();
        QTRY_COMPARE(snackText(form.app), QStringLiteral("PDF hajmi 150 MB dan oshmasligi kerak"));
        QVERIFY(networkIdle(*form.app.fixture.api));
        QVERIFY(
            requestsTo(form.app.fixture.backend, QStringLiteral("POST"), QStringLiteral("/book/upload-pdf"))
                .isEmpty());

        QFile small(dir.filePath(QStringLiteral("namuna.pdf")));
        QVERIFY(small.open(QIODevice::WriteOnly));
        small.write("%PDF-1.4 sample");
        // Closed before the pick, so that the bytes are on disk when the upload reads them.
        small.close();
        *choosers.pdf = small.fileName();
        form.screen->pickPdf();
        QTRY_COMPARE(form.screen->pdfKey(), std::optional<QString>(QStringLiteral("pdf-1")));
        auto *text = form.screen->findChild<QLabel *>(QStringLiteral("pdfBoxText"));
        QCOMPARE(text->text(), QStringLiteral("5 sahifali namuna yuklandi"));
        // Removing the sample brings back the prompt, and picking the same file again uploads it
        // anew instead of reusing pdf-1.
        form.screen->removePdf();
        QCOMPARE(text->text(), QStringLiteral("PDF tanlash (ixtiyoriy)"));
        form.screen->pickPdf();
        QTRY_COMPARE(form.screen->pdfKey(), std::optional<QString>(QStringLiteral("pdf-2")));
        // The record is built without saving, which shows what a save would send: the key and the
        // page count both come from the second reply.
        const Reklama ad = form.screen->record(QStringLiteral("draft"));
        QCOMPARE(ad.bookPdfKey, std::optional<QString>(QStringLiteral("pdf-2")));
        QCOMPARE(ad.bookPdfPageCount, std::optional<qint64>(6));
    }
};

TOVREL_REGISTER_TEST(BookFormTest);
#include "book_form_test.moc"
