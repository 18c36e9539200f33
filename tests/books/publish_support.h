/*
 * Puts the publish screen on top of a running application and drives it as a user would. Publish
 * builds the renderer and the app with its routes, pushes the screen and waits for the document to
 * open, fail or prove impossible to draw. Its methods then press controls, work the preview page
 * sheet and read the recorded requests. Tests inspect the screen and its bound PdfBookState
 * through the two guarded pointers.
 */
#pragma once

#include "books_support.h"

#include "state/pdf_book_state.h"
#include "widgets/form_controls.h"
#include "widgets/premium_controls.h"

#include <QCalendarWidget>
#include <QLineEdit>

namespace books_test {

// The application with the publish screen of `pdf` on top, its document opened (or failed).
struct Publish {
    explicit Publish(const std::function<void(FakeBackend &)> &routes = {},
                     RendererEngine::Kind kind = RendererEngine::Kind::Real, QByteArray pdf = numberedPdf(12))
        : engine(kind), app(QStringLiteral("token-1"), QSize(1100, 900), std::nullopt, std::nullopt,
                            [routes](FakeBackend &backend) {
                                // The basic routes come first, so a test's own routes are
                                // registered on top of them.
                                baseRoutes(backend);
                                if (routes)
                                    routes(backend);
                            }),
          pdf(pdf)
    {
        // Exports are directed into the temporary directory before the screen exists, since
        // opening a book from bytes writes a copy there.
        exportfile::setFolderForTests(dir.path());
        app.waitForMain();
        screen = new BookPublishScreen(pdf);
        app.root->navigator()->push(screen);
        // Any of the three outcomes ends the wait, so tests of a failing or missing renderer do
        // not sit through the timeout.
        shell::waitUntil([this] {
            return screen->pagesReady() || screen->renderingUnavailable() || screen->loadError().has_value();
        });
        shell::waitUntil([this] { return screen->bound<PdfBookState>() != nullptr; });
        store = screen->bound<PdfBookState>();
    }
    // The folder setting is global; it is cleared while the directory still exists, so the next
    // test does not inherit it.
    ~Publish() { exportfile::setFolderForTests(std::nullopt); }

    template <typename W = QAbstractButton> W *find(const QString &name) const
    {
        // Several widgets can share an object name, so hidden ones are passed over; null means
        // that none is visible.
        for (W *found : app.window->findChildren<W *>(name)) {
            if (found->isVisible())
                return found;
        }
        return nullptr;
    }
    void click(const QString &name) const
    {
        QAbstractButton *button = find(name);
        // A missing button marks the test as failed and leaves only this helper; the caller's next
        // lines still run.
        QVERIFY2(button, qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void setFree(bool free) const
    {
        // A click flips the switch, so it is made only when the value differs. Calling
        // setFree(true) twice leaves it on.
        if (screen->freeSwitch()->value() != free)
            QTest::mouseClick(screen->freeSwitch(), Qt::LeftButton);
    }
    // Setting the text from code makes QLineEdit emit textChanged but not textEdited.
    void setPrice(const QString &text) const { screen->priceField()->line()->setText(text); }
    books::PreviewPagesSheet *openSheet() const
    {
        QTest::mouseClick(find(QStringLiteral("previewPagesSummary")), Qt::LeftButton);
        // The wait's condition also stores the sheet it finds, so the pointer stays null if none
        // opens in time.
        books::PreviewPagesSheet *sheet = nullptr;
        shell::waitUntil([&] {
            return (sheet = layer<books::PreviewPagesSheet>(app, QStringLiteral("previewPagesSheet")));
        });
        return sheet;
    }
    static void type(books::PreviewPagesSheet *sheet, const QString &text)
    {
        sheet->findChild<books::PlainField *>(QStringLiteral("pageNumberField"))->line()->setText(text);
    }
    static QAbstractButton *button(books::PreviewPagesSheet *sheet, const QString &name)
    {
        return sheet->findChild<QAbstractButton *>(name);
    }
    // Looks at page n in the sheet and waits for its picture.
    static void previewPage(books::PreviewPagesSheet *sheet, int page)
    {
        type(sheet, QString::number(page));
        QTest::mouseClick(button(sheet, QStringLiteral("pagePreviewButton")), Qt::LeftButton);
        // Both conditions matter: a sheet at rest may still hold the previous page, and the right
        // page may still be rendering.
        QVERIFY(shell::waitUntil([&] { return sheet->pendingPage() == page && !sheet->isRendering(); }));
    }
    // Adds the pages through the sheet as a teacher does: look, add; then saves it.
    void addPages(const QList<int> &pages) const
    {
        books::PreviewPagesSheet *sheet = openSheet();
        for (int page : pages) {
            // Without a renderer there is no picture to wait for, so the typed number is added
            // directly.
            if (screen->renderingUnavailable()) {
                type(sheet, QString::number(page));
            } else {
                previewPage(sheet, page);
            }
            QTest::mouseClick(button(sheet, QStringLiteral("pageAddButton")), Qt::LeftButton);
        }
        // Pages are collected in the sheet and saved once, after the loop; the wait then keeps the
        // caller from acting while the sheet is still open.
        QTest::mouseClick(button(sheet, QStringLiteral("pagesSaveButton")), Qt::LeftButton);
        QVERIFY(shell::waitUntil([sheet] { return sheet->isClosed(); }));
    }
    ModalLayer *saveTypeSheet() const { return layer(app, QStringLiteral("bookSaveTypeSheet")); }
    QCalendarWidget *calendar() const { return find<QCalendarWidget>(QStringLiteral("datePickerCalendar")); }
    QList<FakeBackend::Request> creates() const
    {
        return requestsTo(app.fixture.backend, QStringLiteral("POST"), QStringLiteral("/contents"));
    }
    QList<FakeBackend::Request> uploads(const QString &what) const
    {
        // The argument completes the route: "pdf" counts calls to /book/upload-pdf and "image"
        // those to /book/upload-image.
        return requestsTo(app.fixture.backend, QStringLiteral("POST"),
                          QStringLiteral("/book/upload-") + what);
    }

    // Members are destroyed from the bottom up, so the app goes before the engine its channels
    // use, and the directory goes last. The same order installs the engine before the app starts.
    QTemporaryDir dir;
    RendererEngine engine;
    shell::ShellApp app;
    QByteArray pdf;
    // Guarded pointers turn null when the screen or its state is deleted, for instance after the
    // screen has left the navigator.
    QPointer<BookPublishScreen> screen;
    QPointer<PdfBookState> store;
};

} // namespace books_test
