/*
 * Takes the publish form through saving a book against a fake backend and checks both sides: the
 * requests sent and what the user sees. A save first tests the form's rules; a paid book then goes
 * on directly, while a free one waits for a choice on the save-type sheet. The PDF and a chosen
 * cover are uploaded before the creation request, which carries the keys from their replies. The
 * tests therefore wait for the creation and read the recorded uploads after it. On success the
 * book is in the store and the screens close; on failure the form stays filled.
 */
#include <QtTest>

#include "support/test_main.h"

#include "publish_support.h"

using namespace books_test;

namespace {

// Reads ISO text with milliseconds and keeps the zone or offset written in it. Text that does not
// parse gives an invalid date, which fails the comparison at the caller.
QDateTime parsedIso(const Json &value)
{
    return QDateTime::fromString(QString::fromStdString(value.get<std::string>()), Qt::ISODateWithMs);
}

} // namespace

class BookPublishTest : public QObject {
    Q_OBJECT

private slots:
    // The rules in the order of the form; the first broken one is reported and nothing is sent.
    void rulesReportTheFirstBrokenOne_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("pages");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("message");
        const QString price = QStringLiteral("Narxni kiriting yoki \"Bepul\"ni tanlang");
        // The first row breaks all three rules and the second the last two, so the message shows
        // which rule is tested first. The blank title also shows that spaces do not count as a
        // name.
        QTest::newRow("blank title before the rest") << "   " << false << ""
                                                     << "Kitob nomini kiriting";
        QTest::newRow("pages before the price") << "Kitob" << false << ""
                                                << "Kamida 3 ta namuna bet tanlang";
        QTest::newRow("price 0") << "Kitob" << true << "0" << price;
        QTest::newRow("price -5") << "Kitob" << true << "-5" << price;
        QTest::newRow("price abc") << "Kitob" << true << "abc" << price;
        // The group space is not removed: 15 000 is refused, not read as 15 or 15000.
        QTest::newRow("grouped price") << "Kitob" << true << "15 000" << price;
        // The text nan parses as a double, and comparing it with 0 gives false, so a price <= 0
        // test by itself would let it through.
        QTest::newRow("not a number") << "Kitob" << true << "nan" << price;
    }
    void rulesReportTheFirstBrokenOne()
    {
        QFETCH(QString, title);
        QFETCH(bool, pages);
        QFETCH(QString, price);
        QFETCH(QString, message);
        Publish form;
        form.screen->titleField()->setText(title);
        if (pages)
            form.addPages({1, 2, 3});
        form.setFree(false);
        form.setPrice(price);
        form.click(QStringLiteral("bookMainButton"));
        QTRY_COMPARE(snackText(form.app), message);
        QVERIFY(!form.saveTypeSheet());
        QVERIFY(form.uploads(QStringLiteral("pdf")).isEmpty());
    }

    // A paid book goes straight to "published": the PDF as "book.pdf", the price as a real number,
    // the server's page count, no cover; then both screens close and the main screen says so.
    void paidBookIsPublishedAtOnce()
    {
        // 30 differs from the 12 pages of the fixture's file, so the pageCount sent later can only
        // be the server's.
        Publish form([](FakeBackend &backend) {
            backend.on(QStringLiteral("POST"), QStringLiteral("/book/upload-pdf"),
                       [](const FakeBackend::Request &) {
                           return FakeBackend::json(200, Json{{"pdfKey", "pdf-key-9"}, {"pageCount", 30}});
                       });
        });
        QCOMPARE(form.screen->mainButton()->text(), QStringLiteral("Saqlash turi"));
        // Outer spaces are cut from the title, the description and the price, while the markup
        // inside the description is sent as typed.
        form.screen->titleField()->setText(QStringLiteral("  Kimyo test to'plami  "));
        form.screen->descriptionField()->setText(QStringLiteral(" <b>Qisqa</b> tavsif "));
        form.addPages({9, 2, 5});
        form.setFree(false);
        QCOMPARE(form.screen->mainButton()->text(), QStringLiteral("Sotuvga qo'yish"));
        form.setPrice(QStringLiteral(" 15000 "));
        form.click(QStringLiteral("bookMainButton"));
        QVERIFY(!form.saveTypeSheet());
        // The creation follows the uploads, so once it has arrived their records are complete and
        // the checks below need no wait.
        QTRY_COMPARE(form.creates().size(), 1);

        const QList<FakeBackend::Request> pdfs = form.uploads(QStringLiteral("pdf"));
        QCOMPARE(pdfs.size(), 1);
        const FakeBackend::Part *file = pdfs.first().part(QStringLiteral("file"));
        QVERIFY(file);
        QCOMPARE(file->fileName, QStringLiteral("book.pdf"));
        QCOMPARE(file->contentType, QStringLiteral("application/pdf"));
        QCOMPARE(file->body, form.pdf);
        QVERIFY(form.uploads(QStringLiteral("image")).isEmpty());

        const Json body = form.creates().first().json();
        QCOMPARE(body["title"], Json("Kimyo test to'plami"));
        QCOMPARE(body["type"], Json("book"));
        QCOMPARE(body["status"], Json("published"));
        QCOMPARE(body["description"], Json("<b>Qisqa</b> tavsif"));
        // Reading the value as a double would convert an integer too, so the type is tested apart:
        // the price has to be written as 15000.0, not 15000.
        QVERIFY(body["price"].is_number_float());
        QCOMPARE(body["price"].get<double>(), 15000.0);
        const Json &data = body["data"];
        QCOMPARE(data["pdfKey"], Json("pdf-key-9"));
        QCOMPARE(data["pageCount"], Json(30));
        // coverKey and scheduledAt are sent with an explicit null, not left out. data is const, so
        // [] cannot add a missing key, and one that is absent breaks its precondition.
        QVERIFY(data["coverKey"].is_null());
        QCOMPARE(data["previewPageIndexes"], Json::array({2, 5, 9}));
        QVERIFY(data["scheduledAt"].is_null());

        QTRY_COMPARE(snackText(form.app), QStringLiteral("Kitob saqlandi ✅"));
        QTRY_COMPARE(form.app.root->navigator()->depth(), 1);
        QVERIFY(form.store);
        QCOMPARE(form.store->items().first().id, QStringLiteral("book-new"));
        QCOMPARE(form.store->items().first().title, QStringLiteral("Kimyo test to'plami"));
    }

    // A free book asks how it is kept: the date picker's cancel keeps the sheet, a picked day is
    // saved as "scheduled" from that day's midnight; the other two cards carry no day.
    void freeBookSaveTypes_data()
    {
        QTest::addColumn<QString>("status");
        QTest::newRow("published") << "published";
        QTest::newRow("scheduled") << "scheduled";
        QTest::newRow("archived") << "archived";
    }
    void freeBookSaveTypes()
    {
        QFETCH(QString, status);
        Publish form;
        form.screen->titleField()->setText(QStringLiteral("Kitob"));
        form.addPages({1, 2, 3});
        form.click(QStringLiteral("bookMainButton"));
        QTRY_VERIFY(form.saveTypeSheet());
        QStringList cards;
        for (QAbstractButton *card : form.saveTypeSheet()->findChildren<QAbstractButton *>())
            if (card->objectName().startsWith(QLatin1String("bookSaveType_")))
                cards << card->accessibleName();
        QCOMPARE(cards, QStringList({"Nashr qilish", "Rejalashtirish", "Arxivlash"}));
        form.click(QStringLiteral("bookSaveType_") + status);
        if (status == QLatin1String("scheduled")) {
            QTRY_VERIFY(form.calendar());
            const QDate today = QDate::currentDate();
            QCOMPARE(form.calendar()->selectedDate(), today.addDays(1));
            QCOMPARE(form.calendar()->minimumDate(), today);
            QCOMPARE(form.calendar()->maximumDate(), today.addDays(365));
            // Cancelling the date drops the choice of card as well: nothing is uploaded, and the
            // card has to be pressed again to return to the calendar.
            form.click(QStringLiteral("datePickerCancel"));
            QTRY_VERIFY(!form.calendar());
            QVERIFY(form.saveTypeSheet());
            QVERIFY(form.uploads(QStringLiteral("pdf")).isEmpty());
            form.click(QStringLiteral("bookSaveType_scheduled"));
            QTRY_VERIFY(form.calendar());
            form.calendar()->setSelectedDate(today.addDays(10));
            form.click(QStringLiteral("datePickerConfirm"));
        }
        QTRY_COMPARE(form.creates().size(), 1);
        const Json body = form.creates().first().json();
        QCOMPARE(body["status"], Json(status.toStdString()));
        // A free book has no price key at all, neither 0 nor null.
        QVERIFY(!body.contains("price"));
        if (status == QLatin1String("scheduled")) {
            // Converted to local time first, so the zone used in the request does not matter. At
            // UTC+5, local midnight may arrive as 19:00 UTC of the day before and still compares
            // equal.
            QCOMPARE(parsedIso(body["data"]["scheduledAt"]).toLocalTime(),
                     QDateTime(QDate::currentDate().addDays(10), QTime(0, 0)));
        } else {
            QVERIFY(body["data"]["scheduledAt"].is_null());
        }
        QTRY_COMPARE(form.app.root->navigator()->depth(), 1);
    }

    // A picture cover goes up as "cover.jpg" re-encoded to JPEG, whatever the file held.
    void pictureCoverIsUploadedAsJpeg()
    {
        Publish form;
        // *choosers.file holds the path that the files source returns, so it has to be set before
        // that source is pressed.
        Choosers choosers;
        QImage picture(QSize(60, 80), QImage::Format_ARGB32);
        picture.fill(QColor(0x22, 0x99, 0x44));
        const QString png = form.dir.filePath(QStringLiteral("cover.png"));
        QVERIFY(picture.save(png, "PNG"));
        *choosers.file = png;
        form.click(QStringLiteral("coverFromPicture"));
        QTRY_VERIFY(layer(form.app, QStringLiteral("coverSourceSheet")));
        form.click(QStringLiteral("coverSource_files"));
        QTRY_VERIFY(!form.screen->coverBytes().isEmpty());
        // FF D8 opens a JPEG stream, while the PNG on disk starts with other bytes, so the picture
        // was re-encoded when picked, not at upload.
        QVERIFY(form.screen->coverBytes().startsWith("\xFF\xD8"));
        QVERIFY(!form.find<books::CoverThumb>(QStringLiteral("coverThumb"))->image().isNull());

        // Copied before the save, because the screen closes once the book is created. The upload
        // has to match these bytes, so the cover may not be encoded a second time with another
        // result.
        const QByteArray chosen = form.screen->coverBytes();
        form.screen->titleField()->setText(QStringLiteral("Kitob"));
        form.addPages({1, 2, 3});
        form.setFree(false);
        form.setPrice(QStringLiteral("9000"));
        form.click(QStringLiteral("bookMainButton"));
        // Waiting for the creation makes sure the image upload is recorded; first() on an empty
        // list would be invalid.
        QTRY_COMPARE(form.creates().size(), 1);
        const FakeBackend::Part *cover =
            form.uploads(QStringLiteral("image")).first().part(QStringLiteral("file"));
        QVERIFY(cover);
        QCOMPARE(cover->fileName, QStringLiteral("cover.jpg"));
        QCOMPARE(cover->contentType, QStringLiteral("image/jpg"));
        QCOMPARE(cover->body, chosen);
        QVERIFY(cover->body.startsWith("\xFF\xD8"));
        QCOMPARE(form.creates().first().json()["data"]["coverKey"], Json("cover-key-1"));
    }

    // A cancelled source sheet or picker, and a file that is no picture, change nothing.
    void failedCoverPicksChangeNothing()
    {
        Publish form;
        Choosers choosers;
        form.click(QStringLiteral("coverFromPicture"));
        QTRY_VERIFY(layer(form.app, QStringLiteral("coverSourceSheet")));
        layer(form.app, QStringLiteral("coverSourceSheet"))->close();
        form.click(QStringLiteral("coverFromPicture"));
        QTRY_VERIFY(layer(form.app, QStringLiteral("coverSourceSheet")));
        // No path has been set in *choosers.gallery yet, so this pick comes back empty, like a
        // picker the user cancels.
        form.click(QStringLiteral("coverSource_gallery"));
        QTRY_VERIFY(!layer(form.app, QStringLiteral("coverSourceSheet")));
        *choosers.gallery = writeFile(form.dir, QStringLiteral("x.jpg"), "not a picture");
        form.click(QStringLiteral("coverFromPicture"));
        QTRY_VERIFY(layer(form.app, QStringLiteral("coverSourceSheet")));
        form.click(QStringLiteral("coverSource_gallery"));
        // The third try ends in an error message, and waiting for it shows that the file was
        // handled before the cover is checked as empty.
        QTRY_VERIFY(snackText(form.app).startsWith(QLatin1String("Xatolik: ")));
        QVERIFY(form.screen->coverBytes().isEmpty());
    }

    // A refused upload and a refused creation each leave the form as it was, and a new save may start.
    void failuresKeepTheForm_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("PDF too large")
            << "/book/upload-pdf" << 413 << "Xatolik: Exception: PDF yuklashda xatolik (413)";
        // A reply with status 200 is still a failure when pdfKey is missing: the save has to stop
        // before the creation.
        QTest::newRow("reply without a key")
            << "/book/upload-pdf" << 200 << "Xatolik: TypeError: PDF javobida pdfKey yoki pageCount yo'q";
        // The creation error shows the server's message, while the failed upload above shows the
        // status code and leaves the message out.
        QTest::newRow("creation refused") << "/contents" << 500 << "ApiException(500): Server band";
    }
    void failuresKeepTheForm()
    {
        QFETCH(QString, route);
        QFETCH(int, status);
        QFETCH(QString, message);
        Publish form([route, status](FakeBackend &backend) {
            backend.onJson(QStringLiteral("POST"), route, status,
                           status == 200 ? Json{{"pageCount", 3}} : Json{{"message", "Server band"}});
        });
        form.screen->titleField()->setText(QStringLiteral("Kitob"));
        form.screen->descriptionField()->setText(QStringLiteral("Tavsif"));
        form.addPages({4, 5, 6});
        form.setFree(false);
        form.setPrice(QStringLiteral("9000"));
        form.click(QStringLiteral("bookMainButton"));
        QTRY_COMPARE(snackText(form.app), message);
        // form.screen turns null once the screen is gone, so this both shows that the form is open
        // and guards the calls below.
        QVERIFY(form.screen);
        QVERIFY(!form.screen->isSaving());
        QVERIFY(!form.screen->isBusy());
        QCOMPARE(form.screen->titleField()->text(), QStringLiteral("Kitob"));
        QCOMPARE(form.screen->descriptionField()->text(), QStringLiteral("Tavsif"));
        QCOMPARE(form.screen->priceField()->text(), QStringLiteral("9000"));
        QCOMPARE(form.screen->previewPages(), QList<int>({4, 5, 6}));
        QVERIFY(form.store->items().isEmpty());
        if (route == QLatin1String("/book/upload-pdf"))
            QVERIFY(form.creates().isEmpty());
        // A new attempt uploads again.
        const qsizetype before = form.uploads(QStringLiteral("pdf")).size();
        // The PDF goes up again even in the third row, where the first upload had succeeded and
        // the creation was refused, so the count goes from 1 to 2.
        form.click(QStringLiteral("bookMainButton"));
        QTRY_COMPARE(form.uploads(QStringLiteral("pdf")).size(), before + 1);
    }

    // While a save runs, a second press starts nothing and the form takes no input.
    void secondSaveWhileOneRunsDoesNothing()
    {
        Publish form([](FakeBackend &backend) {
            backend.on(QStringLiteral("POST"), QStringLiteral("/book/upload-pdf"),
                       [](const FakeBackend::Request &) {
                           FakeBackend::Response response =
                               FakeBackend::json(200, Json{{"pdfKey", "pdf-key-1"}, {"pageCount", 12}});
                           // The reply is held back for 1.5 seconds, which leaves the save running
                           // while the second press is made.
                           response.delayMs = 1500;
                           return response;
                       });
        });
        form.screen->titleField()->setText(QStringLiteral("Kitob"));
        form.addPages({1, 2, 3});
        form.setFree(false);
        form.setPrice(QStringLiteral("9000"));
        form.click(QStringLiteral("bookMainButton"));
        QTRY_VERIFY(form.screen->isSaving());
        QVERIFY(!form.screen->titleField()->isEnabled() ||
                !form.screen->titleField()->parentWidget()->isEnabled());
        // Two ways to start a second save: the button, which may be disabled, and save() called
        // directly, which has to notice by itself that one is running.
        QTest::mouseClick(form.screen->mainButton(), Qt::LeftButton);
        form.screen->save();
        QTRY_COMPARE(form.creates().size(), 1);
        QTRY_COMPARE(form.app.root->navigator()->depth(), 1);
        QCOMPARE(form.uploads(QStringLiteral("pdf")).size(), 1);
    }

    // Leaving during a save: the book is still created and stored, but nothing is shown or popped.
    void saveEndingAfterTheScreenClosedShowsNothing()
    {
        Publish form([](FakeBackend &backend) {
            backend.on(QStringLiteral("POST"), QStringLiteral("/book/upload-pdf"),
                       [](const FakeBackend::Request &) {
                           FakeBackend::Response response =
                               FakeBackend::json(200, Json{{"pdfKey", "pdf-key-1"}, {"pageCount", 12}});
                           response.delayMs = 1500;
                           return response;
                       });
        });
        Navigator *navigator = form.app.root->navigator();
        form.screen->titleField()->setText(QStringLiteral("Kitob"));
        form.addPages({1, 2, 3});
        form.setFree(false);
        form.setPrice(QStringLiteral("9000"));
        form.click(QStringLiteral("bookMainButton"));
        QTRY_VERIFY(form.screen->isSaving());
        // Something else is on top by the time the save ends: it must stay.
        form.screen->goBack();
        // Waits until the screen object is gone, so the upload reply arrives with no form left to
        // work on.
        QTRY_VERIFY(!form.screen);
        auto *other = new QWidget;
        other->setObjectName(QStringLiteral("otherScreen"));
        navigator->push(other);
        QTRY_COMPARE(form.creates().size(), 1);
        // The store is filled after the creation reply. Waiting for it puts the two checks below
        // after that point; made sooner, they would pass without proving anything.
        QTRY_COMPARE(form.store->items().size(), 1);
        QCOMPARE(navigator->top(), other);
        QVERIFY(snackText(form.app) != QStringLiteral("Kitob saqlandi ✅"));
    }
};

TOVREL_REGISTER_TEST(BookPublishTest);
#include "book_publish_test.moc"
