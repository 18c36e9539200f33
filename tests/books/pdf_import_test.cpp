#include <QtTest>

#include "support/test_main.h"

#include "publish_support.h"

using namespace books_test;

namespace {

struct Import {
    explicit Import(RendererEngine::Kind kind = RendererEngine::Kind::Real)
        : engine(kind),
          app(QStringLiteral("token-1"), QSize(1100, 900), std::nullopt, std::nullopt, baseRoutes)
    {
        exportfile::setFolderForTests(dir.path());
        app.waitForMain();
        screen = new PdfImportScreen;
        app.root->navigator()->push(screen);
    }
    ~Import() { exportfile::setFolderForTests(std::nullopt); }
    void pick(std::optional<QString> path)
    {
        *choosers.pdf = std::move(path);
        // The empty state's button; with a book shown, the pick is started as the screen does.
        QAbstractButton *button = screen->findChild<QAbstractButton *>(QStringLiteral("pdfPickButton"));
        if (button && button->isVisible())
            QTest::mouseClick(button, Qt::LeftButton);
        else
            screen->pickPdf();
        QVERIFY(shell::waitUntil([this] { return !screen->isLoading(); }));
    }

    QTemporaryDir dir;
    RendererEngine engine;
    shell::ShellApp app;
    Choosers choosers;
    QPointer<PdfImportScreen> screen;
};

} // namespace

class PdfImportTest : public QObject {
    Q_OBJECT

private slots:
    // Empty at first; a cancelled dialog changes nothing, a file that cannot be read says so in
    // the empty state, and a PDF is shown page by page with the action to sell it.
    void pickingShowsTheBook()
    {
        Import import;
        QVERIFY(import.screen->findChild<QWidget *>(QStringLiteral("pdfEmptyState"))->isVisible());
        QVERIFY(!import.screen->publishAction()->isVisible());
        import.pick(std::nullopt);
        QVERIFY(import.screen->bytes().isEmpty());
        QVERIFY(!import.screen->error());

        import.pick(import.dir.filePath(QStringLiteral("missing.pdf")));
        QVERIFY(import.screen->error().has_value());
        QVERIFY(import.screen->error()->startsWith(QLatin1String("PDF ochilmadi: ")));
        QCOMPARE(import.screen->findChild<QLabel *>(QStringLiteral("pdfPickError"))->text(),
                 *import.screen->error());

        const QByteArray pdf = numberedPdf(5);
        import.pick(writeFile(import.dir, QStringLiteral("book.pdf"), pdf));
        QCOMPARE(import.screen->bytes(), pdf);
        QVERIFY(!import.screen->error());
        QVERIFY(import.screen->publishAction()->isVisible());
        QTRY_VERIFY(import.screen->viewer()->isReady());
        QCOMPARE(import.screen->viewer()->document()->pageCount(), 5);
        QTRY_VERIFY(import.screen->viewer()->drawnPages() >= 1);
        // A second pick that is cancelled keeps the shown book.
        import.pick(std::nullopt);
        QCOMPARE(import.screen->bytes(), pdf);
        QVERIFY(import.screen->viewer()->isReady());
    }

    // A file the renderer cannot read shows in the viewer's own error state; where pages cannot
    // be drawn at all the viewer says so, and the book can still be put on sale.
    void viewerStates_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("pdf");
        QTest::addColumn<QString>("error");
        QTest::newRow("broken file") << int(RendererEngine::Kind::Real) << QByteArray("%PDF-1.7 broken")
                                     << "PDF ochilmadi: PlatformException: open failed: ";
        QTest::newRow("unavailable") << int(RendererEngine::Kind::Unsupported) << numberedPdf(3)
                                     << "Bu tizimda PDF betlarini ko'rsatib bo'lmaydi";
    }
    void viewerStates()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, pdf);
        QFETCH(QString, error);
        Import import(static_cast<RendererEngine::Kind>(kind));
        import.pick(writeFile(import.dir, QStringLiteral("book.pdf"), pdf));
        QTRY_VERIFY2(import.screen->viewer()->errorText().startsWith(error),
                     qPrintable(import.screen->viewer()->errorText()));
        QVERIFY(!import.screen->error());
        QVERIFY(import.screen->publishAction()->isVisible());
    }

    // The publish screen takes the open document; back without saving shows the book again, and
    // it opens again with the same bytes.
    void backFromPublishingShowsTheBookAgain()
    {
        Import import;
        const QByteArray pdf = numberedPdf(6);
        import.pick(writeFile(import.dir, QStringLiteral("book.pdf"), pdf));
        QTRY_VERIFY(import.screen->viewer()->isReady());
        Navigator *navigator = import.app.root->navigator();
        for (int round = 0; round < 2; ++round) {
            QTest::mouseClick(import.screen->publishAction(), Qt::LeftButton);
            QTRY_VERIFY(qobject_cast<BookPublishScreen *>(navigator->top()));
            auto *publish = qobject_cast<BookPublishScreen *>(navigator->top());
            QVERIFY(publish->pagesReady());
            QCOMPARE(publish->pageCount(), 6);
            // A second press while the publish screen is open opens nothing more.
            import.screen->openPublish();
            QCOMPARE(navigator->depth(), 3);
            publish->goBack();
            QTRY_COMPARE(navigator->top(), import.screen.data());
            QTRY_VERIFY(import.screen->viewer()->isReady());
            QCOMPARE(import.screen->bytes(), pdf);
        }
    }
};

TOVREL_REGISTER_TEST(PdfImportTest);
#include "pdf_import_test.moc"
