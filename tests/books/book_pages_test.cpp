/*
 * Runs the publish form under simulated typing and clicks to check how preview pages and a cover
 * are picked from a PDF. The arguments of the Publish fixture choose the backend routes, the
 * renderer kind and the PDF bytes, and so decide which path a test takes. With a working renderer
 * a typed number passes through preview, pending page, add and save before it reaches the form's
 * previewPages(); without one it goes straight to add. Results that arrive through the event loop
 * are polled with the QTRY macros.
 */
#include <QtTest>

#include "support/test_main.h"

#include "publish_support.h"

using namespace books_test;

namespace {

// Reads the number out of the decoded JPEG, so a comparison proves which page was drawn, not
// merely which number the sheet remembers.
int previewNumber(const books::PreviewPagesSheet *sheet)
{
    return pageNumberOf(QImage::fromData(sheet->previewBytes(), "JPEG"));
}

QString summaryText(const Publish &form)
{
    return form.find(QStringLiteral("previewPagesSummary"))->text();
}

} // namespace

class BookPagesTest : public QObject {
    Q_OBJECT

private slots:
    // Numbers outside 1..12 are ignored without a word; 12 shows the last page.
    void sheetIgnoresPagesOutsideTheFile()
    {
        Publish form;
        books::PreviewPagesSheet *sheet = form.openSheet();
        QCOMPARE(sheet->findChild<books::PlainField *>(QStringLiteral("pageNumberField"))
                     ->line()
                     ->placeholderText(),
                 QStringLiteral("Bet raqami (1-12)"));
        // 0 and 13 are the nearest numbers outside 1..12, and the last two do not parse at all.
        // The check follows the click without a wait: no render may have started and no page may
        // be pending.
        for (const char *typed : {"0", "13", "-1", "abc", " "}) {
            Publish::type(sheet, QString::fromLatin1(typed));
            QTest::mouseClick(Publish::button(sheet, QStringLiteral("pagePreviewButton")), Qt::LeftButton);
            QVERIFY2(!sheet->isRendering() && !sheet->pendingPage(), typed);
        }
        QVERIFY(!Publish::button(sheet, QStringLiteral("pageAddButton"))->isVisible());
        QVERIFY(snackText(form.app).isEmpty());
        Publish::previewPage(sheet, 12);
        QCOMPARE(previewNumber(sheet), 12);
        QVERIFY(Publish::button(sheet, QStringLiteral("pageAddButton"))->isVisible());
        // The preview is twice the page's size.
        QCOMPARE(QImage::fromData(sheet->previewBytes(), "JPEG").size(), QSize(1190, 1684));
    }

    // Added pages are sorted, a page is added once, the field clears only on an add; the summary
    // then lists them.
    void pagesAreSortedAndKeptOnce()
    {
        Publish form;
        QCOMPARE(summaryText(form), QStringLiteral("Betlar qo'shish"));
        books::PreviewPagesSheet *sheet = form.openSheet();
        // Neither rising nor falling, so 2, 5, 9 can come out only from a sort.
        for (int page : {9, 2, 5}) {
            Publish::previewPage(sheet, page);
            QTest::mouseClick(Publish::button(sheet, QStringLiteral("pageAddButton")), Qt::LeftButton);
        }
        QCOMPARE(sheet->pages(), QList<int>({2, 5, 9}));
        // Sorted pages() do not prove that the chips are sorted, so the widgets are read in layout
        // order. Each layout item has to be a widget: a spacer would give a null widget() here.
        QStringList chips;
        QLayout *row = sheet->findChild<QWidget *>(QStringLiteral("chosenPages"))->layout();
        for (int i = 0; i < row->count(); ++i)
            chips << row->itemAt(i)->widget()->objectName();
        QCOMPARE(chips, QStringList({"pageChip_2", "pageChip_5", "pageChip_9"}));
        QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("chosenPagesHeading"))->text(),
                 QStringLiteral("Tanlangan betlar (3/20)"));
        // Page 5 is already chosen: the list stays at three and 5 stays pending, because a refused
        // add does not clear it.
        Publish::previewPage(sheet, 5);
        QTest::mouseClick(Publish::button(sheet, QStringLiteral("pageAddButton")), Qt::LeftButton);
        QCOMPARE(sheet->pages(), QList<int>({2, 5, 9}));
        QCOMPARE(sheet->pendingPage(), std::optional<int>(5));
        QTest::mouseClick(Publish::button(sheet, QStringLiteral("pagesSaveButton")), Qt::LeftButton);
        QTRY_VERIFY(sheet->isClosed());
        QCOMPARE(summaryText(form), QStringLiteral("3 ta bet tanlandi: 2, 5, 9"));
    }

    // Twenty pages disable "Qo'shish" until a chip goes; fewer than three keep the sheet open.
    void sheetLimits()
    {
        // 24 pages leave page 21 to preview once the limit of 20 is reached; a 12-page file could
        // not get there.
        Publish form({}, RendererEngine::Kind::Real, numberedPdf(24));
        books::PreviewPagesSheet *sheet = form.openSheet();
        for (int page = 1; page <= 20; ++page) {
            Publish::previewPage(sheet, page);
            QTest::mouseClick(Publish::button(sheet, QStringLiteral("pageAddButton")), Qt::LeftButton);
        }
        QCOMPARE(sheet->pages().size(), 20);
        Publish::previewPage(sheet, 21);
        QVERIFY(!Publish::button(sheet, QStringLiteral("pageAddButton"))->isEnabled());
        // A direct call gets past the disabled button, so this checks that addPending() holds the
        // limit of 20 by itself.
        sheet->addPending();
        QCOMPARE(sheet->pages().size(), 20);
        // Page 21 is still pending while chip 7 goes. The count falls to 19, the button comes back
        // without a new preview, and the next click adds 21.
        QTest::mouseClick(sheet->findChild<QAbstractButton *>(QStringLiteral("pageChipRemove_7")),
                          Qt::LeftButton);
        QVERIFY(Publish::button(sheet, QStringLiteral("pageAddButton"))->isEnabled());
        QTest::mouseClick(Publish::button(sheet, QStringLiteral("pageAddButton")), Qt::LeftButton);
        QVERIFY(sheet->pages().contains(21));
        QVERIFY(!sheet->pages().contains(7));
        // Closed without a save, so the twenty pages are dropped; the count of 2 expected below
        // depends on that.
        sheet->close();

        sheet = form.openSheet();
        for (int page : {1, 2}) {
            Publish::previewPage(sheet, page);
            QTest::mouseClick(Publish::button(sheet, QStringLiteral("pageAddButton")), Qt::LeftButton);
        }
        QCOMPARE(Publish::button(sheet, QStringLiteral("pagesSaveButton"))->text(),
                 QStringLiteral("Saqlash (2)"));
        QTest::mouseClick(Publish::button(sheet, QStringLiteral("pagesSaveButton")), Qt::LeftButton);
        QTRY_COMPARE(snackText(form.app), QStringLiteral("Kamida 3 ta bet tanlang (hozir 2 ta)"));
        QVERIFY(!sheet->isClosed());
        QVERIFY(form.screen->previewPages().isEmpty());
    }

    // A sheet closed without its save leaves the saved pages as they were.
    void dismissedSheetKeepsTheSavedPages()
    {
        Publish form;
        form.addPages({1, 3, 5, 7, 9});
        books::PreviewPagesSheet *sheet = form.openSheet();
        // The sheet starts with the form's saved pages but edits a list of its own, which reaches
        // the form on save. Removing 1, 5 and 9 leaves {3, 7} here while the form keeps five.
        QCOMPARE(sheet->pages().size(), 5);
        for (int page : {1, 5, 9})
            QTest::mouseClick(sheet->findChild<QAbstractButton *>(QStringLiteral("pageChipRemove_") +
                                                                  QString::number(page)),
                              Qt::LeftButton);
        QCOMPARE(sheet->pages(), QList<int>({3, 7}));
        QTest::keyClick(sheet, Qt::Key_Escape);
        if (!sheet->isClosed())
            sheet->close();
        QTRY_VERIFY(sheet->isClosed());
        QCOMPARE(form.screen->previewPages(), QList<int>({1, 3, 5, 7, 9}));
    }

    // The cover dialog names the range; " 3 " makes page 3 the cover, others change nothing.
    void coverFromAPage()
    {
        Publish form({}, RendererEngine::Kind::Real, numberedPdf(40));
        // Goes once through the dialog and waits until it is gone, so the calls cannot overlap.
        // The field has to be empty at each opening: text from an earlier try is not kept.
        auto ask = [&form](const QString &typed, const QString &button) {
            form.click(QStringLiteral("coverFromPage"));
            QTRY_VERIFY(layer(form.app, QStringLiteral("coverPageDialog")));
            auto *field = form.find<books::PlainField>(QStringLiteral("coverPageField"));
            QCOMPARE(field->line()->placeholderText(), QStringLiteral("1 - 40"));
            QVERIFY(field->text().isEmpty());
            field->line()->setText(typed);
            form.click(button);
            QTRY_VERIFY(!layer(form.app, QStringLiteral("coverPageDialog")));
        };
        // A valid number with cancel, then two bad ones with confirm: 41 is one past the last
        // page. The empty cover afterwards answers for the three tries together.
        ask(QStringLiteral("3"), QStringLiteral("coverPageCancel"));
        ask(QStringLiteral("41"), QStringLiteral("coverPageConfirm"));
        ask(QStringLiteral("abc"), QStringLiteral("coverPageConfirm"));
        QVERIFY(form.screen->coverBytes().isEmpty());
        ask(QStringLiteral("  3  "), QStringLiteral("coverPageConfirm"));
        QTRY_VERIFY(!form.screen->coverBytes().isEmpty());
        const QImage cover = QImage::fromData(form.screen->coverBytes(), "JPEG");
        QCOMPARE(pageNumberOf(cover), 3);
        QCOMPARE(cover.size(), QSize(1190, 1684));
    }

    // A render that fails ends the ring and says why; nothing can be added from it.
    void failedRenderEndsItsSpinner()
    {
        // This renderer opens the file, so the pages count as ready, and fails on drawing. That
        // sets the case apart from a file that cannot be read.
        Publish form({}, RendererEngine::Kind::RenderFails);
        QVERIFY(form.screen->pagesReady());
        books::PreviewPagesSheet *sheet = form.openSheet();
        Publish::type(sheet, QStringLiteral("4"));
        QTest::mouseClick(Publish::button(sheet, QStringLiteral("pagePreviewButton")), Qt::LeftButton);
        QTRY_COMPARE(snackText(form.app),
                     QStringLiteral("Xatolik: PlatformException: render failed: page 0"));
        QVERIFY(!sheet->isRendering());
        QVERIFY(!sheet->pendingPage());
        QVERIFY(!Publish::button(sheet, QStringLiteral("pageAddButton"))->isVisible());
    }

    // A file the renderer cannot read: the page controls stay off, the picture cover still works.
    void unreadableFileDisablesThePageControls()
    {
        Publish form({}, RendererEngine::Kind::Real, QByteArray("%PDF-1.4 broken"));
        QTRY_VERIFY(form.screen->loadError().has_value());
        QVERIFY(form.screen->loadError()->startsWith(QLatin1String("PDF sahifalarini o'qib bo'lmadi: ")));
        QVERIFY(form.find<QLabel>(QStringLiteral("pdfLoadError")));
        QVERIFY(!form.find(QStringLiteral("coverFromPage"))->isEnabled());
        QVERIFY(!form.find(QStringLiteral("previewPagesSummary"))->isEnabled());
        // Called directly, since the disabled summary cannot be clicked: the method has to refuse
        // by itself.
        form.screen->openPreviewPagesDialog();
        QVERIFY(!layer(form.app, QStringLiteral("previewPagesSheet")));
        QVERIFY(form.find(QStringLiteral("coverFromPicture"))->isEnabled());
        form.screen->titleField()->setText(QStringLiteral("Kitob"));
        form.click(QStringLiteral("bookMainButton"));
        QTRY_COMPARE(snackText(form.app), QStringLiteral("Kamida 3 ta namuna bet tanlang"));
    }

    // Where pages cannot be drawn, typed numbers are taken as they are, the cover comes from a
    // picture only, and numbers beyond the uploaded file's pages are dropped before the book is made.
    void unavailableRendererTakesTypedPages_data()
    {
        QTest::addColumn<QList<int>>("typed");
        QTest::addColumn<QList<int>>("kept");
        QTest::addColumn<QString>("dropped");
        // The uploaded file counts 12 pages, and 12 itself is kept: {1, 2, 5, 12, 13, 40} loses 13
        // and 40. The second row falls to two pages, under the minimum of three, so its save has
        // to stop. An empty dropped text means that no message is awaited.
        QTest::newRow("leaving four")
            << QList<int>{1, 2, 5, 12, 13, 40} << QList<int>{1, 2, 5, 12} << "13, 40";
        QTest::newRow("leaving two") << QList<int>{3, 7, 14} << QList<int>{3, 7} << "14";
        QTest::newRow("nothing to drop") << QList<int>{1, 2, 3} << QList<int>{1, 2, 3} << "";
    }
    void unavailableRendererTakesTypedPages()
    {
        QFETCH(QList<int>, typed);
        QFETCH(QList<int>, kept);
        QFETCH(QString, dropped);
        Publish form(
            [](FakeBackend &backend) {
                backend.on(QStringLiteral("POST"), QStringLiteral("/contents"),
                           [](const FakeBackend::Request &request) {
                               Json row = request.json();
                               row["id"] = "book-new";
                               FakeBackend::Response response = FakeBackend::json(201, row);
                               // Long enough to read the dropped pages before the screens close.
                               response.delayMs = 600;
                               return response;
                           });
            },
            RendererEngine::Kind::Unsupported);
        QVERIFY(form.screen->renderingUnavailable());
        QVERIFY(form.find<QLabel>(QStringLiteral("pdfUnavailableNotice")));
        QCOMPARE(form.find<QLabel>(QStringLiteral("pdfUnavailableNotice"))->text(),
                 QStringLiteral("Bu tizimda PDF betlarini ko'rsatib bo'lmaydi"));
        QVERIFY(!form.find(QStringLiteral("coverFromPage"))->isEnabled());
        QVERIFY(form.find(QStringLiteral("coverFromPicture"))->isEnabled());

        books::PreviewPagesSheet *sheet = form.openSheet();
        QVERIFY(!Publish::button(sheet, QStringLiteral("pagePreviewButton")));
        // Without a page count there is no upper bound to test, so what is refused here is text
        // that is no number and values under 1. 13 and 40 are accepted below and dropped after the
        // upload.
        for (const char *ignored : {"0", "-2", "abc"}) {
            Publish::type(sheet, QString::fromLatin1(ignored));
            QTest::mouseClick(Publish::button(sheet, QStringLiteral("pageAddButton")), Qt::LeftButton);
        }
        QVERIFY(sheet->pages().isEmpty());
        sheet->close();
        form.addPages(typed);
        QCOMPARE(form.screen->previewPages(), typed);

        form.screen->titleField()->setText(QStringLiteral("Kitob"));
        form.click(QStringLiteral("bookMainButton"));
        QTRY_VERIFY(form.saveTypeSheet());
        // The form is free unless told otherwise, so the main button has opened the save-type
        // sheet; this card starts the save.
        form.click(QStringLiteral("bookSaveType_published"));
        // The page count is known after the upload, so the minimum is tested a second time, on
        // what is left. {3, 7, 14} becomes {3, 7}: nothing is created, and the form stays open
        // with the two pages, its title and no save running.
        if (kept.size() < books::kFewestPages) {
            QTRY_COMPARE(snackText(form.app), QStringLiteral("Kamida 3 ta namuna bet tanlang"));
            QVERIFY(form.creates().isEmpty());
            QVERIFY(form.screen);
            QCOMPARE(form.screen->previewPages(), kept);
            QCOMPARE(form.screen->titleField()->text(), QStringLiteral("Kitob"));
            QVERIFY(!form.screen->isSaving());
            return;
        }
        if (!dropped.isEmpty())
            QTRY_COMPARE(snackText(form.app),
                         QStringLiteral("Faylda yo'q betlar olib tashlandi: ") + dropped);
        QTRY_COMPARE(form.creates().size(), 1);
        Json pages = Json::array();
        for (int page : kept)
            pages.push_back(page);
        // The numbers go out as typed, counted from 1, although the key speaks of indexes: typing
        // 1, 2, 3 sends [1, 2, 3].
        QCOMPARE(form.creates().first().json()["data"]["previewPageIndexes"], pages);
        QTRY_COMPARE(form.app.root->navigator()->depth(), 1);
    }
};

TOVREL_REGISTER_TEST(BookPagesTest);
#include "book_pages_test.moc"
