#include <QtTest>

#include "support/test_main.h"

#include "books_support.h"

#include <QDir>

using namespace books_test;

namespace {

QImage decoded(const pdfpages::RenderedPage &page)
{
    return QImage::fromData(page.jpeg, "JPEG");
}

QString privateCopy(const QTemporaryDir &dir, const QByteArray &pdf)
{
    return exportfile::write(dir.path(), QStringLiteral("book.pdf"), pdf);
}

} // namespace

class PdfRendererTest : public QObject {
    Q_OBJECT

private slots:
    void init() { m_engine = std::make_unique<RendererEngine>(); }
    void cleanup() { m_engine.reset(); }

    // The page count and each page's size in points, the odd one included.
    void openAnswersPagesAndSizes()
    {
        QTemporaryDir dir;
        const QString path = privateCopy(dir, numberedPdf(4, 3, QSizeF(300, 200)));
        const pdfpages::Document document = within(pdfpages::open(path));
        QVERIFY(!document.id.isEmpty());
        QCOMPARE(document.pageCount, 4);
        QCOMPARE(document.pageSizes.size(), 4);
        QCOMPARE(document.pageSizes.at(0).toSize(), QSize(595, 842));
        QCOMPARE(document.pageSizes.at(2).toSize(), QSize(300, 200));
        within(pdfpages::close(document.id));
    }

    // A page comes back as a JPEG at twice its size, on white, and it is the page asked for.
    void rendersThePageAskedFor_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QSize>("size");
        QTest::newRow("first") << 0 << QSize(1190, 1684);
        QTest::newRow("odd size") << 2 << QSize(600, 400);
        QTest::newRow("last") << 4 << QSize(1190, 1684);
    }
    void rendersThePageAskedFor()
    {
        QFETCH(int, index);
        QFETCH(QSize, size);
        QTemporaryDir dir;
        const pdfpages::Document document =
            within(pdfpages::open(privateCopy(dir, numberedPdf(5, 3, QSizeF(300, 200)))));
        const pdfpages::RenderedPage page = within(pdfpages::render(document.id, index));
        QVERIFY(page.jpeg.startsWith("\xFF\xD8"));
        const QImage image = decoded(page);
        QCOMPARE(image.size(), size);
        QCOMPARE(QSize(page.width, page.height), size);
        QCOMPARE(pageNumberOf(image), index + 1);
        // Outside the numbered box the page is white paper, not black.
        QVERIFY(qGray(image.pixel(image.width() * 3 / 4, image.height() * 3 / 4)) > 245);
        within(pdfpages::close(document.id));
    }

    // Renders that overlap on one document each answer with their own page.
    void overlappingRendersKeepTheirPages()
    {
        QTemporaryDir dir;
        const pdfpages::Document document = within(pdfpages::open(privateCopy(dir, numberedPdf(8))));
        std::vector<Task<pdfpages::RenderedPage>> running;
        const QList<int> asked{7, 0, 3, 3, 5, 1};
        for (int index : asked)
            running.push_back(pdfpages::render(document.id, index));
        for (int i = 0; i < asked.size(); ++i)
            QCOMPARE(pageNumberOf(decoded(within(std::move(running[std::size_t(i)])))), asked.at(i) + 1);
        within(pdfpages::close(document.id));
    }

    // An odd page size is bounded to 4096 px on its longer side, its proportions kept.
    void longerSideIsBounded()
    {
        QTemporaryDir dir;
        const pdfpages::Document document =
            within(pdfpages::open(privateCopy(dir, numberedPdf(2, 2, QSizeF(3000, 600)))));
        const pdfpages::RenderedPage page = within(pdfpages::render(document.id, 1));
        QCOMPARE(QSize(page.width, page.height), QSize(4096, 819));
        QCOMPARE(decoded(page).size(), QSize(4096, 819));
        within(pdfpages::close(document.id));
    }

    // A file that is no PDF, a missing file, a page outside the document and a closed document
    // each fail with the plug-in's reason.
    void failuresCarryTheirReason()
    {
        QTemporaryDir dir;
        const QString broken = writeFile(dir, QStringLiteral("broken.pdf"), "%PDF-1.4\nnot really a pdf");
        auto failure = [](auto task) -> QString {
            try {
                within(std::move(task));
            } catch (const pdfpages::Unavailable &) {
                return QStringLiteral("unavailable");
            } catch (const PlatformChannelError &error) {
                return error.message();
            }
            return QString();
        };
        QVERIFY(failure(pdfpages::open(broken)).startsWith(QLatin1String("open failed")));
        QVERIFY(failure(pdfpages::open(dir.filePath(QStringLiteral("none.pdf"))))
                    .startsWith(QLatin1String("open failed")));
        const pdfpages::Document document = within(pdfpages::open(privateCopy(dir, numberedPdf(2))));
        QVERIFY(failure(pdfpages::render(document.id, 2)).startsWith(QLatin1String("render failed")));
        within(pdfpages::close(document.id));
        QVERIFY(failure(pdfpages::render(document.id, 0)).startsWith(QLatin1String("render failed")));
    }

    // The shared document is opened from bytes once; the last holder closes it and removes the copy.
    void sharedDocumentForgetsItsCopy()
    {
        QTemporaryDir dir;
        exportfile::setFolderForTests(dir.path());
        std::shared_ptr<pdfpages::OpenedDocument> document = within(pdfpages::openBytes(numberedPdf(3)));
        QCOMPARE(document->pageCount(), 3);
        QCOMPARE(pageNumberOf(decoded(within(document->render(2)))), 3);
        const QString id = document->document().id;
        QCOMPARE(QDir(exportfile::privateFolder()).entryList({QStringLiteral("*.pdf")}).size(), 1);
        document.reset();
        QVERIFY(QDir(exportfile::privateFolder()).entryList({QStringLiteral("*.pdf")}).isEmpty());
        bool closed = false;
        try {
            within(pdfpages::render(id, 0));
        } catch (const PlatformChannelError &) {
            closed = true;
        }
        QVERIFY(closed);
        // A page of bytes needs no document of the caller's.
        QCOMPARE(pageNumberOf(decoded(within(pdfpages::renderPageOf(numberedPdf(4), 3)))), 4);
        exportfile::setFolderForTests(std::nullopt);
    }

    // Where the plug-in answers "unsupported", every call throws Unavailable with the notice, and
    // a copy written for it is removed again.
    void unsupportedRendererIsUnavailable()
    {
        m_engine.reset();
        m_engine = std::make_unique<RendererEngine>(RendererEngine::Kind::Unsupported);
        QTemporaryDir dir;
        exportfile::setFolderForTests(dir.path());
        QString text;
        try {
            within(pdfpages::openBytes(numberedPdf(2)));
        } catch (const pdfpages::Unavailable &error) {
            text = error.text();
        }
        QCOMPARE(text, QStringLiteral("Bu tizimda PDF betlarini ko'rsatib bo'lmaydi"));
        QVERIFY(QDir(exportfile::privateFolder()).entryList({QStringLiteral("*.pdf")}).isEmpty());
        bool unavailable = false;
        try {
            within(pdfpages::renderPageOf(numberedPdf(2), 0));
        } catch (const pdfpages::Unavailable &) {
            unavailable = true;
        }
        QVERIFY(unavailable);
        exportfile::setFolderForTests(std::nullopt);
    }

private:
    std::unique_ptr<RendererEngine> m_engine;
};

TOVREL_REGISTER_TEST(PdfRendererTest);
#include "pdf_renderer_test.moc"
