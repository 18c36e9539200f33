/*
 * Drives the advert form for a teaching centre or a school inside a running application shell with
 * a fake backend, and checks what the form accepts, shows and sends. CentreForm starts the shell,
 * pushes the screen and finds widgets by object name, so a test can type and click and then read
 * the requests the backend recorded. Each test run builds its own CentreForm, so nothing carries
 * over between runs. Where a test must act while a request is still unanswered, its route holds
 * the reply at a gate that the test opens later.
 */
#include <QtTest>

#include "support/held_reply.h"
#include "support/test_main.h"

#include "reklama_support.h"

#include "screens/reklama/ad_gallery.h"
#include "screens/reklama/markaz_reklama_screen.h"
#include "screens/rich/quill_rich_field.h"
#include "utils/price_formatter.h"
#include "widgets/app_bar.h"
#include "widgets/form_controls.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <atomic>

using namespace reklama_test;

namespace {

// Holds the shell and a plain pointer to the pushed screen. The pointer is not cleared when the
// page is popped, so a test that pops the form must watch the screen through a QPointer instead.
struct CentreForm {
    // The routes are copied into the lambda, so a temporary passed by the caller need not outlive
    // this call. The default is an empty function, which tests false and leaves just the base
    // routes.
    explicit CentreForm(bool school = false, const std::function<void(FakeBackend &)> &routes = {})
        : app(QStringLiteral("token-1"), QSize(1100, 900), std::nullopt, std::nullopt,
              [routes](FakeBackend &backend) {
                  // Base routes are registered first, then the test's own, so a test supplies only
                  // the routes it cares about.
                  baseRoutes(backend);
                  if (routes)
                      routes(backend);
              })
    {
        // The form is pushed on top of the main page, which must be there first. That is why a
        // navigator depth of 1 later on means the form has closed.
        app.waitForMain();
        screen = new MarkazReklamaScreen(school);
        app.root->navigator()->push(screen);
        // Audience badges and the payment message quote prices, so a test must not start before
        // the screen has its list.
        shell::waitUntil([this] { return !screen->prices().isEmpty(); }, 20000);
    }
    // The name must exist on the screen: findChild gives null for an unknown one, and click and
    // mainText use the result directly.
    QAbstractButton *button(const QString &name) const { return screen->findChild<QAbstractButton *>(name); }
    void click(const QString &name) const { QTest::mouseClick(button(name), Qt::LeftButton); }
    QLineEdit *edit(const QString &name) const { return screen->findChild<AppTextField *>(name)->edit(); }
    // Clears first because a field may start with text, as the Telegram one does with its prefix.
    // Real key events are sent, so the field's input filtering applies as it would for a user;
    // setText would go round a validator. An empty text just leaves the field cleared.
    void type(const QString &name, const QString &text) const
    {
        edit(name)->clear();
        QTest::keyClicks(edit(name), text);
    }
    // Replaces the whole description at once as plain text, so the asterisks in "**Matematika**"
    // go in as ordinary characters and line breaks need no key presses.
    void setDescription(const QString &text) const
    {
        screen->findChild<QuillRichField *>(QStringLiteral("markazDescriptionField"))
            ->editor()
            ->setPlainText(text);
    }
    // Works like type, but this field is looked up as a bare QLineEdit, not as an AppTextField
    // that wraps one.
    void typeDays(const QString &text) const
    {
        auto *days = screen->findChild<QLineEdit *>(QStringLiteral("markazDaysField"));
        days->clear();
        QTest::keyClicks(days, text);
    }
    // A hidden line reads as an empty string, so the test rows can use "" for no line at all.
    // isVisibleTo asks about the line relative to the screen, so the answer does not depend on the
    // window itself being shown.
    QString daysLine() const
    {
        auto *line = screen->findChild<QLabel *>(QStringLiteral("markazDaysLine"));
        return line->isVisibleTo(screen) ? line->text() : QString();
    }
    // Fills in what the rules require and leaves the Telegram and price fields alone. The spaces
    // round the name and address are deliberate: the saved record is expected without them.
    void fill(const QString &audience, const QString &days) const
    {
        type(QStringLiteral("markazNameField"), QStringLiteral("  Ilm markazi "));
        setDescription(QStringLiteral("**Matematika** va fizika"));
        type(QStringLiteral("markazAddressField"), QStringLiteral(" Toshkent, Chilonzor 5 "));
        type(QStringLiteral("markazPhoneField"), QStringLiteral("90 123 45 67"));
        // An empty audience picks none, "all" picks everyone, and any other text picks
        // subscribers.
        if (!audience.isEmpty())
            click(audience == QLatin1String("all") ? QStringLiteral("audienceAll")
                                                   : QStringLiteral("audienceSubscribers"));
        typeDays(days);
    }
    QString mainText() const { return button(QStringLiteral("adMainButton"))->text(); }
    // Reads the backend's recorded requests afresh on each call, so it can be polled inside
    // QTRY_COMPARE.
    QList<FakeBackend::Request> creates() const
    {
        return requestsTo(app.fixture.backend, QStringLiteral("POST"), QStringLiteral("/contents"));
    }
    QList<FakeBackend::Request> uploads() const
    {
        return requestsTo(app.fixture.backend, QStringLiteral("POST"), QStringLiteral("/book/upload-image"));
    }
    // Needs a form whose main button opens the save-type sheet, such as a valid one for
    // subscribers. With all users and valid days the button leads to payment and the sheet does
    // not come.
    void publishThroughTheSheet() const
    {
        click(QStringLiteral("adMainButton"));
        QTRY_VERIFY(layer(app, QStringLiteral("adSaveTypeSheet")));
        QTest::mouseClick(layer(app, QStringLiteral("adSaveTypeSheet"))
                              ->findChild<QAbstractButton *>(QStringLiteral("saveType_published")),
                          Qt::LeftButton);
    }

    shell::ShellApp app;
    MarkazReklamaScreen *screen = nullptr;
};

// Uploads answer with keys in turn; the call numbers in `failing` are refused.
void galleryRoutes(FakeBackend &backend, std::shared_ptr<std::atomic<int>> calls, QList<int> failing)
{
    // The counter is shared because the handler lives on after this function returns and the test
    // may keep its own handle. Being atomic, it counts correctly whichever thread answers.
    backend.on(QStringLiteral("POST"), QStringLiteral("/book/upload-image"),
               [calls, failing](const FakeBackend::Request &) {
                   // Counting starts at 1 and a refused call uses up its number too: with {2}
                   // refused, the calls give g1, an error, g3 and then g4.
                   const int n = ++*calls;
                   if (failing.contains(n))
                       return FakeBackend::json(500, Json{{"message", "yo'q"}});
                   return FakeBackend::json(200, Json{{"imageKey", "g" + std::to_string(n)}});
               });
    // Every key gets the same picture, so tests tell the pictures apart by the requested route and
    // not by their content.
    backend.onPrefix(QStringLiteral("GET"), QStringLiteral("/book/image/"), [](const FakeBackend::Request &) {
        FakeBackend::Response reply;
        reply.body = pngBytes(Qt::darkCyan);
        reply.contentType = "image/png";
        return reply;
    });
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data only fills the table for its
// namesake, which then runs once per row.
class CentreFormTest : public QObject {
    Q_OBJECT

private slots:
    // The rules in order, the first broken one reported and nothing sent. Days count from 1 to 30
    // as typed; anything else reads as none, shows the red line and keeps the save-type label.
    void rulesReportTheFirstBrokenOne_data()
    {
        // The values in each row below are streamed in this column order, and the test fetches
        // them by these names and types, so a new column has to be added in all three places.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("audience");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("message");
        const QString red = QStringLiteral("1 dan 30 gacha raqam kiriting");
        // The only row that breaks several rules at once; the name has to win. An empty days field
        // shows no line, not the red one.
        QTest::newRow("nothing") << ""
                                 << ""
                                 << ""
                                 << ""
                                 << ""
                                 << ""
                                 << ""
                                 << "O'quv markaz/maktab nomini kiriting";
        // From here on each row breaks a single rule, so the message can come from that rule
        // alone. Three spaces count as no name.
        QTest::newRow("blank name before the rest") << "   "
                                                    << "Tavsif"
                                                    << "Manzil"
                                                    << "90"
                                                    << "all"
                                                    << "3"
                                                    << "Reklama 3 kun davomida ko'rinadi"
                                                    << "O'quv markaz/maktab nomini kiriting";
        // A line break between spaces is still blank, so the description needs some visible text.
        QTest::newRow("blank description") << "Markaz"
                                           << " \n "
                                           << "Manzil"
                                           << "90"
                                           << "all"
                                           << "3"
                                           << "Reklama 3 kun davomida ko'rinadi"
                                           << "Muassasa haqida qisqacha yozing";
        QTest::newRow("no address") << "Markaz"
                                    << "Tavsif"
                                    << "  "
                                    << "90"
                                    << "all"
                                    << "3"
                                    << "Reklama 3 kun davomida ko'rinadi"
                                    << "Manzilni kiriting";
        QTest::newRow("phone of blanks") << "Markaz"
                                         << "Tavsif"
                                         << "Manzil"
                                         << "   "
                                         << "all"
                                         << "3"
                                         << "Reklama 3 kun davomida ko'rinadi"
                                         << "Telefon raqamni kiriting";
        // With an empty audience the test clicks neither card, which shows that the form starts
        // with none chosen.
        QTest::newRow("no audience") << "Markaz"
                                     << "Tavsif"
                                     << "Manzil"
                                     << "90"
                                     << ""
                                     << "3"
                                     << "Reklama 3 kun davomida ko'rinadi"
                                     << "Kimlarga ko'rinishini tanlang";
        // 0 and 31 in the next row sit just outside the range of 1 to 30 on either side.
        QTest::newRow("0 days") << "Markaz"
                                << "Tavsif"
                                << "Manzil"
                                << "90"
                                << "all"
                                << "0" << red << "Reklama muddatini tanlang";
        QTest::newRow("31 days") << "Markaz"
                                 << "Tavsif"
                                 << "Manzil"
                                 << "90"
                                 << "all"
                                 << "31" << red << "Reklama muddatini tanlang";
        // This many nines overflow even a 64-bit integer. The text must read as no days at all and
        // not wrap round to some number within the range.
        QTest::newRow("too long to read") << "Markaz"
                                          << "Tavsif"
                                          << "Manzil"
                                          << "90"
                                          << "all"
                                          << "99999999999999999999" << red << "Reklama muddatini tanlang";
        // An empty field gets the same message as a wrong number, but without the red line.
        QTest::newRow("no days") << "Markaz"
                                 << "Tavsif"
                                 << "Manzil"
                                 << "90"
                                 << "all"
                                 << ""
                                 << ""
                                 << "Reklama muddatini tanlang";
    }
    void rulesReportTheFirstBrokenOne()
    {
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(QString, address);
        QFETCH(QString, phone);
        QFETCH(QString, audience);
        QFETCH(QString, days);
        QFETCH(QString, line);
        QFETCH(QString, message);
        CentreForm form;
        form.type(QStringLiteral("markazNameField"), name);
        form.setDescription(description);
        form.type(QStringLiteral("markazAddressField"), address);
        form.type(QStringLiteral("markazPhoneField"), phone);
        if (audience == QLatin1String("all"))
            form.click(QStringLiteral("audienceAll"));
        form.typeDays(days);
        QCOMPARE(form.daysLine(), line);
        // Without valid days the label stays on the save type even when all users are chosen; the
        // payment label needs both.
        if (!form.screen->days())
            QCOMPARE(form.mainText(), QStringLiteral("Saqlash turi"));
        form.click(QStringLiteral("adMainButton"));
        QTRY_COMPARE(snackText(form.app), message);
        QVERIFY(!layer(form.app, QStringLiteral("adSaveTypeSheet")));
        // A request could still be on its way when the message appears, so the network must be
        // idle before an empty list of creates proves anything.
        QVERIFY(networkIdle(*form.app.fixture.api));
        QVERIFY(form.creates().isEmpty());
    }

    // Only digits reach the days field, and 007 reads as 7; the phone field drops what a phone
    // number cannot hold.
    void fieldsKeepWhatTheyMayHold()
    {
        CentreForm form;
        // The letter and the dash are dropped on the way in: "0a0-7" leaves "007", which keeps its
        // zeros on screen and counts as 7.
        form.typeDays(QStringLiteral("0a0-7"));
        QCOMPARE(form.screen->findChild<QLineEdit *>(QStringLiteral("markazDaysField"))->text(),
                 QStringLiteral("007"));
        QCOMPARE(form.screen->days(), std::optional<int>(7));
        QCOMPARE(form.daysLine(), QStringLiteral("Reklama 7 kun davomida ko'rinadi"));
        form.click(QStringLiteral("audienceAll"));
        QCOMPARE(form.mainText(), QStringLiteral("To'lov qilish"));
        // The badge follows the typed days: their price, else the lowest with "dan".
        auto *all = form.screen->findChild<reklama::AudienceCard *>(QStringLiteral("audienceAll"));
        // Seven days have a price of their own, so the badge shows it exactly. Twelve days have
        // none and fall back to the lowest price, which is also 40 000, so only the ending "dan"
        // tells the two cases apart.
        QCOMPARE(all->badge(), QStringLiteral("40 000 so'm"));
        form.typeDays(QStringLiteral("12"));
        QCOMPARE(all->badge(), QStringLiteral("40 000 so'mdan"));
        // The letter and the underscore disappear, while the plus, brackets, spaces and dash stay:
        // "12a3-45_67" becomes "123-4567".
        form.type(QStringLiteral("markazPhoneField"), QStringLiteral("+998 (90) 12a3-45_67"));
        QCOMPARE(form.edit(QStringLiteral("markazPhoneField"))->text(), QStringLiteral("+998 (90) 123-4567"));
    }

    // The 26 keys in order for a centre and a school; what differs between them is the title, the
    // price texts and the kind. The phone is saved as typed, the Telegram link as typed unless it
    // is the bare prefix, and the price as the content row's price.
    void savedRecordHasItsKeysInOrder_data()
    {
        QTest::addColumn<bool>("school");
        QTest::addColumn<QString>("telegram");
        // The expected link is a Json value, not a string, so that a row can ask for null.
        QTest::addColumn<Json>("savedTelegram");
        QTest::addColumn<QString>("price");
        // The bare prefix holds no name, so null is saved, the same as for the emptied field in
        // the next row.
        QTest::newRow("centre, bare prefix") << false << "https://t.me/" << Json() << "350000";
        QTest::newRow("centre, emptied") << false << "" << Json() << "";
        // The outer spaces are trimmed, but no prefix is put in front of a lone name.
        QTest::newRow("school, a name without the prefix")
            << true << "  zukko_maktab " << Json("zukko_maktab") << "1200000";
        // A price of "0" is treated like an empty one: the saved row has no price key.
        QTest::newRow("school, a whole link")
            << true << "https://t.me/zukko" << Json("https://t.me/zukko") << "0";
    }
    void savedRecordHasItsKeysInOrder()
    {
        QFETCH(bool, school);
        QFETCH(QString, telegram);
        QFETCH(Json, savedTelegram);
        QFETCH(QString, price);
        CentreForm form(school);
        QCOMPARE(form.screen->appBar()->title()->text(),
                 school ? QStringLiteral("Maktab reklamasi") : QStringLiteral("O'quv markaz reklamasi"));
        QCOMPARE(form.edit(QStringLiteral("markazPriceField"))->placeholderText(),
                 school ? QStringLiteral("Oylik to'lovni kiriting (so'm)")
                        : QStringLiteral("Kurs narxini kiriting (so'm)"));
        QCOMPARE(form.edit(QStringLiteral("markazTelegramField"))->text(), QStringLiteral("https://t.me/"));
        // Subscribers lead to the save-type sheet, which publishThroughTheSheet needs. 30 is the
        // highest number of days allowed.
        form.fill(QStringLiteral("subscribers"), QStringLiteral("30"));
        // Must come after fill, which types another number into this field. The leading space is
        // trimmed from the saved value, while the brackets and inner spaces remain.
        form.type(QStringLiteral("markazPhoneField"), QStringLiteral(" +998 (90) 123 45 67"));
        form.type(QStringLiteral("markazTelegramField"), telegram);
        form.type(QStringLiteral("markazPriceField"), price);
        form.publishThroughTheSheet();
        QTRY_COMPARE(form.creates().size(), 1);
        const Json body = form.creates().first().json();
        QCOMPARE(body["title"], "Ilm markazi");
        QCOMPARE(body["status"], "published");
        // Only a price above zero is sent. Otherwise the key is left out altogether, not sent as
        // null.
        if (parsePrice(price) > 0)
            QCOMPARE(body["price"].get<double>(), parsePrice(price));
        else
            QVERIFY(!body.contains("price"));
        const Json &data = body["data"];
        QCOMPARE(keysOf(data), reklamaKeys());
        QCOMPARE(data["reklamaType"], school ? "maktab" : "markaz");
        QCOMPARE(data["emoji"], "🏫");
        QCOMPARE(data["address"], "Toshkent, Chilonzor 5");
        QCOMPARE(data["phone"], "+998 (90) 123 45 67");
        QCOMPARE(data["telegram"], savedTelegram);
        QCOMPARE(data["muddatKun"], 30);
        QCOMPARE(data["subtitle"], "**Matematika** va fizika");
        // The book keys belong to the fixed set, so they are present but null in a centre's
        // record.
        QVERIFY(data["bookImagePath"].is_null());
        QVERIFY(data["bookVideoUrl"].is_null());
        // An empty gallery is saved as an empty array, unlike the missing video link, which is
        // null.
        QVERIFY(data["centerImageKeys"].is_array() && data["centerImageKeys"].empty());
        QVERIFY(data["centerVideoUrl"].is_null());
        QCOMPARE(data["centerVideoIsUploadedFile"], false);
        QTRY_VERIFY(layer(form.app, QStringLiteral("adCongratsDialog")));
    }

    // A school for all users: a draft whose payment message names the type "center"; presses
    // while the save runs send nothing more.
    void schoolForAllUsersPaysAsACentre()
    {
        auto gate = std::make_shared<ReplyGate>();
        CentreForm form(true, [gate](FakeBackend &backend) {
            backend.on(QStringLiteral("POST"), QStringLiteral("/contents"),
                       [gate](const FakeBackend::Request &request) {
                           // The create is already recorded while its reply waits here, so the
                           // test can count it and press again before the save ends.
                           gate->wait();
                           // Echoes the sent record with an id added; the payment message is
                           // expected to quote that id.
                           Json row = request.json();
                           row["id"] = "ad-school";
                           return FakeBackend::json(201, row);
                       });
        });
        form.fill(QStringLiteral("all"), QStringLiteral("007"));
        QCOMPARE(form.mainText(), QStringLiteral("To'lov qilish"));
        form.click(QStringLiteral("adMainButton"));
        // Waits until the create has reached the backend, so the two presses below surely fall
        // within the running save.
        QTRY_COMPARE(form.creates().size(), 1);
        form.click(QStringLiteral("adMainButton"));
        form.click(QStringLiteral("adMainButton"));
        QVERIFY(!layer(form.app, QStringLiteral("adSaveTypeSheet")));
        gate->open();
        QTRY_VERIFY(layer(form.app, QStringLiteral("paymentContactDialog")));
        QCOMPARE(form.creates().size(), 1);
        const Json body = form.creates().first().json();
        QCOMPARE(body["status"], "draft");
        QCOMPARE(body["data"]["reklamaType"], "maktab");
        QCOMPARE(body["data"]["audience"], "all");
        QCOMPARE(body["data"]["muddatKun"], 7);
        auto *text = layer(form.app, QStringLiteral("paymentContactDialog"))
                         ->findChild<QLabel *>(QStringLiteral("paymentDescription"));
        // The text joins the type, the days and the price for those days: "007" was typed, so it
        // says 7 days and 40 000. The record itself still says "maktab".
        QCOMPARE(text->text(),
                 QStringLiteral("Reklama (center), 7 kun — 40 000 so'm\nReklama ID: ad-school"));
        QVERIFY(!layer(form.app, QStringLiteral("adCongratsDialog")));
        // Closing the payment dialog also closes the form, which leaves the main page alone on the
        // navigator.
        layer(form.app, QStringLiteral("paymentContactDialog"))->close();
        QTRY_COMPARE(form.app.root->navigator()->depth(), 1);
    }

    // Three pictures of which the second is refused: the first and third are kept and shown from
    // the backend, one error is reported, the names are the text after the last separator and
    // the bytes are re-encoded. The add tile does nothing while uploads run.
    void galleryKeepsTheUploadsThatSucceeded()
    {
        QTemporaryDir dir;
        // Stands in for the file picker: the test sets the paths it hands back and reads how often
        // it was asked.
        Choosers choosers;
        auto calls = std::make_shared<std::atomic<int>>(0);
        CentreForm form(false, [calls](FakeBackend &backend) { galleryRoutes(backend, calls, {2}); });
        // Where only a slash separates folders, this is a single file with backslashes in its own
        // name. The upload must still cut the name down to "uch.png".
        const QString third = dir.filePath(QStringLiteral("C:\\Rasmlar\\uch.png"));
        QVERIFY(QImage(pictureFile(dir, QStringLiteral("x.png"), Qt::blue)).save(third, "PNG"));
        *choosers.gallery = {pictureFile(dir, QStringLiteral("bir.png"), Qt::red),
                             pictureFile(dir, QStringLiteral("ikki.png"), Qt::green), third};
        form.screen->pickGalleryImages();
        // The pick returns while the uploads are still running, so the click on the add tile below
        // lands in the middle of them.
        QVERIFY(form.screen->isUploading());
        form.click(QStringLiteral("galleryAdd"));
        QTRY_VERIFY(!form.screen->isUploading());
        // One request to the picker in total: the click during the uploads did not open it again.
        QCOMPARE(*choosers.galleryAsked, 1);
        QCOMPARE(form.screen->galleryKeys(), (QStringList{"g1", "g3"}));
        QCOMPARE(snackText(form.app),
                 QStringLiteral("Rasm yuklashda xatolik: Exception: Rasm yuklashda xatolik (500)"));
        const QList<FakeBackend::Request> sent = form.uploads();
        // All three files were sent, so the refusal of the second did not stop the third.
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent.at(0).part(QStringLiteral("file"))->fileName, QStringLiteral("bir.png"));
        QCOMPARE(sent.at(2).part(QStringLiteral("file"))->fileName, QStringLiteral("uch.png"));
        // These two bytes open a JPEG. The file was saved as PNG, so they can only come from
        // re-encoding before the upload.
        QVERIFY(sent.at(2).part(QStringLiteral("file"))->body.startsWith("\xFF\xD8"));
        auto *gallery = form.screen->findChild<reklama::AdGallery *>();
        QCOMPARE(gallery->tiles().size(), 2);
        QTRY_VERIFY(gallery->tiles().at(0)->hasPicture() && gallery->tiles().at(1)->hasPicture());
        const QStringList fetched = [&] {
            QStringList routes;
            for (const FakeBackend::Request &request : form.app.fixture.backend.requests())
                if (request.route.startsWith(QLatin1String("/book/image/")))
                    routes << request.route;
            return routes;
        }();
        // One fetch for each kept key, in gallery order, and none for the refused picture.
        QCOMPARE(fetched, (QStringList{"/book/image/g1", "/book/image/g3"}));
        // A second pick appends; removing takes out the tile's own key.
        *choosers.gallery = {pictureFile(dir, QStringLiteral("tort.png"), Qt::yellow)};
        form.screen->pickGalleryImages();
        QTRY_COMPARE(form.screen->galleryKeys(), (QStringList{"g1", "g3", "g4"}));
        // The tile at index 1 belongs to g3, so g1 and g4 remain. Removing by position in the
        // original pick would go wrong here, because the second file never got a tile.
        QTest::mouseClick(gallery->tiles().at(1)->removeButton(), Qt::LeftButton);
        QCOMPARE(form.screen->galleryKeys(), (QStringList{"g1", "g4"}));
        // Choosing nothing changes nothing.
        choosers.gallery->clear();
        form.screen->pickGalleryImages();
        QVERIFY(networkIdle(*form.app.fixture.api));
        QVERIFY(!form.screen->isUploading());
        // Three uploads from the first pick and one from the second; the empty pick added none.
        QCOMPARE(form.uploads().size(), 4);
        QCOMPARE(form.screen->record(QStringLiteral("draft")).centerImageKeys, (QStringList{"g1", "g4"}));
    }

    // Closes the form while the first of two uploads is held, then lets that upload fail. The late
    // reply must neither touch the gallery nor show a message.
    void uploadAfterTheFormClosedIsDropped()
    {
        QTemporaryDir dir;
        Choosers choosers;
        auto gate = std::make_shared<ReplyGate>();
        CentreForm form(false, [gate](FakeBackend &backend) {
            backend.on(QStringLiteral("POST"), QStringLiteral("/book/upload-image"),
                       heldReply(gate, 500, Json{{"message", "kech"}}));
        });
        *choosers.gallery = {pictureFile(dir, QStringLiteral("a.png"), Qt::red),
                             pictureFile(dir, QStringLiteral("b.png"), Qt::blue)};
        form.screen->pickGalleryImages();
        // Files go up one after another, so exactly one request is waiting at the gate and the
        // second file has not started.
        QTRY_COMPARE(form.uploads().size(), 1);
        QPointer<MarkazReklamaScreen> screen(form.screen);
        form.app.root->navigator()->pop();
        gate->open();
        QVERIFY(networkIdle(*form.app.fixture.api));
        // Passes if the screen is already destroyed, when the QPointer reads null, or if it is
        // still alive with no keys added.
        QTRY_VERIFY(!screen || screen->galleryKeys().isEmpty());
        // The failure of the first file is not reported and the second is not tried.
        QVERIFY(snackText(form.app).isEmpty());
        QCOMPARE(form.uploads().size(), 1);
    }
};

// The moc file is included below because a Q_OBJECT class declared in a .cpp file needs its
// generated code in the same translation unit.
TOVREL_REGISTER_TEST(CentreFormTest);
#include "centre_form_test.moc"
