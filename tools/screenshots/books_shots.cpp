// The PDF books: the import screen empty and with a document, the publish screen empty and
// filled, the sample-page and cover-source sheets, the save-type sheet, and the notice where
// pages cannot be drawn.
#include "shots.h"

#include "sample_data.h"
#include "shell/shell_support.h"

#include "screens/books/book_parts.h"
#include "screens/books/book_publish_screen.h"
#include "screens/books/pdf_import_screen.h"
#include "tovrel_engine.h"
#include "tovrel_plugins.h"
#include "utils/platform_channel.h"
#include "widgets/navigator.h"
#include "widgets/premium_controls.h"

#include <QBuffer>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

namespace {

using Json = nlohmann::ordered_json;

// Handed to ShellApp, which lets the library, ads and books answers be installed as part of
// building the app.
void booksRoutes(FakeBackend &backend)
{
    sample::installLibrary(backend);
    sample::installAds(backend);
    sample::installBooks(backend);
}

// A small book: a title page and pages of ruled exercises, each with its number.
QByteArray sampleBook()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dots per inch one unit is one point, so an A4 page measures 595 by 842, the numbers
    // used for the rectangles below. With zero margins the origin is the corner of the sheet.
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    for (int page = 1; page <= 12; ++page) {
        // The writer starts with its first page open; a call for page 1 would leave a blank sheet
        // in front.
        if (page > 1)
            writer.newPage();
        if (page == 1) {
            painter.fillRect(QRect(0, 0, 595, 842), QColor(0x6C, 0x63, 0xFF));
            painter.fillRect(QRect(0, 520, 595, 120), QColor(0xF5, 0x9E, 0x0B));
            painter.setPen(Qt::white);
            painter.setFont(QFont(QStringLiteral("Poppins"), 40, QFont::Bold));
            painter.drawText(QRect(40, 160, 515, 200), Qt::AlignLeft | Qt::TextWordWrap,
                             QStringLiteral("Kimyo test to'plami 2026"));
            // The title page ends here, without exercises or a page number.
            continue;
        }
        painter.setPen(QColor(0x33, 0x33, 0x33));
        painter.setFont(QFont(QStringLiteral("Poppins"), 22, QFont::Bold));
        painter.drawText(QRect(50, 50, 495, 40), Qt::AlignLeft,
                         QString::number(page) + QStringLiteral("-mavzu"));
        painter.setFont(QFont(QStringLiteral("Poppins"), 12));
        for (int line = 0; line < 16; ++line) {
            painter.drawText(QRect(50, 120 + line * 40, 495, 24), Qt::AlignLeft,
                             QString::number(line + 1) + QStringLiteral(". Reaksiya tenglamasini tenglang."));
            painter.setPen(QColor(0xDD, 0xDD, 0xDD));
            painter.drawLine(50, 148 + line * 40, 545, 148 + line * 40);
            // Back to the dark pen, or the next exercise and the page number would come out in the
            // light grey of the rule.
            painter.setPen(QColor(0x33, 0x33, 0x33));
        }
        painter.drawText(QRect(0, 800, 595, 24), Qt::AlignCenter, QString::number(page));
    }
    // Ending the painter finishes the PDF. Before this the buffer does not hold a complete
    // document.
    painter.end();
    return bytes;
}

// Stands in for the renderer's handler and answers every method with the same error, whatever its
// arguments.
void unsupported(const char *, const char *, TovrelMethodReplyRef reply, void *)
{
    TovrelMethodReplyError(reply, "unsupported: PDF rendering is not available on Windows");
}

// Finds the first visible widget with this name, or null. Hidden ones are passed over, so a closed
// sheet that still exists cannot be picked in place of the open one.
template <typename W = QAbstractButton> W *named(QWidget *window, const QString &name)
{
    for (W *found : window->findChildren<W *>(name)) {
        if (found->isVisible())
            return found;
    }
    return nullptr;
}

// Does nothing when no visible field has this name; the picture then shows the field missing.
void booksType(QWidget *window, const QString &field, const QString &text)
{
    if (auto *found = named<books::PlainField>(window, field))
        found->setText(text);
}

// Runs the book flow twice in one app: first with the PDF renderer plugin working, from import
// through publishing, then with its handler replaced by unsupported. The engine is created before
// the app and outlives its screens in the full run.
int renderBooks(const ShotVariant &look)
{
    int failures = 0;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kimyo.pdf"));
    {
        // The file is closed when this block ends, so all bytes are on disk before the import
        // screen opens the path.
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(sampleBook());
    }
    TovrelEngineProperties properties{};
    TovrelEngineRef engine = TovrelEngineCreate(&properties);
    // Kept for later as well: the second half replaces the plugin's method handler through this
    // same registrar.
    TovrelPluginRegistrarRef registrar = TovrelEngineGetPluginRegistrar(engine, "PdfRendererPlugin");
    PdfRendererPluginRegisterWithRegistrar(registrar);
    platform::setEngine(engine);
    // pdfChooser gives access to a shared setting, so the current one is copied and put back at
    // the end.
    const books::Chooser savedPdf = books::pdfChooser();
    // Answers with the file written above and opens no dialog, which a run without a user could
    // not get past.
    books::pdfChooser() = [path](QWidget *) -> Task<std::optional<QString>> { co_return path; };

    {
        shell::ShellApp app(QStringLiteral("token-1"), look.size, std::nullopt, std::nullopt, booksRoutes);
        LocaleController::instance().setLocale(look.language);
        if (!app.waitForMain()) {
            platform::setEngine(nullptr);
            TovrelEngineDestroy(engine);
            return 1;
        }
        QWidget *window = app.window.get();
        Navigator *navigator = app.root->navigator();

        auto *import = new PdfImportScreen;
        navigator->push(import);
        settle(600);
        failures += !look.save(window, QStringLiteral("books_import_empty"));

        clickNamed(import, QStringLiteral("pdfPickButton"));
        // Drawing is asynchronous. The wait is for the first drawn page, so the picture does not
        // show an empty viewer.
        shell::waitUntil([import] { return import->viewer()->drawnPages() >= 1; }, 15000);
        settle(800);
        failures += !look.save(window, QStringLiteral("books_import_document"));

        clickNamed(window, QStringLiteral("pdfPublishAction"));
        shell::waitUntil(
            [navigator] { return qobject_cast<BookPublishScreen *>(navigator->top()) != nullptr; });
        // Null if the publish screen did not appear in time; the steps that need it are then
        // skipped.
        auto *publish = qobject_cast<BookPublishScreen *>(navigator->top());
        settle(600);
        failures += !look.save(window, QStringLiteral("books_publish_empty"));

        if (publish) {
            clickNamed(publish, QStringLiteral("coverFromPicture"));
            settle(500);
            failures += !look.save(window, QStringLiteral("books_cover_source_sheet"));
            closeLayers(window);
            settle(400);

            clickNamed(publish, QStringLiteral("previewPagesSummary"));
            settle(500);
            // Previews four pages but adds only the first three inside the loop. Page 5 stays
            // pending, so the picture shows pages 1, 3 and 4 in the list beside a preview waiting
            // to be added.
            for (int page : {1, 3, 4, 5}) {
                booksType(window, QStringLiteral("pageNumberField"), QString::number(page));
                clickNamed(window, QStringLiteral("pagePreviewButton"));
                auto *sheet = qobject_cast<books::PreviewPagesSheet *>(
                    openLayer(window, QStringLiteral("previewPagesSheet")));
                shell::waitUntil(
                    [sheet, page] {
                        // The page number is checked too, since a finished preview of the page
                        // before would also count as not rendering. Without a sheet the wait ends
                        // at once.
                        return !sheet || (sheet->pendingPage() == page && !sheet->isRendering());
                    },
                    15000);
                if (page != 5)
                    clickNamed(window, QStringLiteral("pageAddButton"));
            }
            settle(600);
            failures += !look.save(window, QStringLiteral("books_pages_sheet"));
            // Adds page 5, left pending for the picture, before the selection is saved.
            clickNamed(window, QStringLiteral("pageAddButton"));
            clickNamed(window, QStringLiteral("pagesSaveButton"));
            settle(500);

            publish->titleField()->setText(QStringLiteral("Kimyo test to'plami 2026"));
            publish->descriptionField()->setText(
                QStringLiteral("9–11-sinflar uchun 300 ta test, javoblari va izohlari bilan."));
            clickNamed(publish, QStringLiteral("coverFromPage"));
            settle(400);
            booksType(window, QStringLiteral("coverPageField"), QStringLiteral("1"));
            clickNamed(window, QStringLiteral("coverPageConfirm"));
            // The cover is made from page 1, the coloured title page, and arrives later than the
            // click, so its bytes are awaited.
            shell::waitUntil([publish] { return !publish->coverBytes().isEmpty(); }, 15000);
            settle(400);
            failures += !look.save(window, QStringLiteral("books_publish_filled"));

            clickNamed(publish, QStringLiteral("bookMainButton"));
            settle(600);
            failures += !look.save(window, QStringLiteral("books_save_type_sheet"));
            // Closed without a choice, so the book is not saved and the same screen can go on to
            // the paid state.
            closeLayers(window);
            settle(300);

            // Calls the switch's callback directly with false to make the book paid, before the
            // price is filled in.
            if (publish->freeSwitch()->onChanged)
                publish->freeSwitch()->onChanged(false);
            publish->priceField()->setText(QStringLiteral("45000"));
            // Scrolled to the end to bring the lower part of the form, with the price, into the
            // picture.
            publish->scrollArea()->verticalScrollBar()->setValue(
                publish->scrollArea()->verticalScrollBar()->maximum());
            settle(400);
            failures += !look.save(window, QStringLiteral("books_publish_paid"));
        }

        // Where pages cannot be drawn: the notice, and the sheet that takes typed numbers.
        TovrelPluginRegistrarSetMethodHandler(registrar, "tovrel/pdf_renderer", &unsupported, nullptr);
        // Removes the screens that were opened while the renderer still worked, so the next one
        // starts with the failing handler.
        navigator->popToFirst();
        settle(300);
        // Built straight from the bytes, because the way through the import screen depends on
        // drawn pages.
        auto *typed = new BookPublishScreen(sampleBook());
        navigator->push(typed);
        // The screen learns of the missing renderer from the error reply, so the notice can appear
        // only after that reply has come.
        shell::waitUntil([typed] { return typed->renderingUnavailable(); }, 15000);
        settle(500);
        failures += !look.save(window, QStringLiteral("books_unavailable"));
        clickNamed(typed, QStringLiteral("previewPagesSummary"));
        settle(400);
        // No preview is asked for here: a typed number is added directly.
        for (int page : {2, 6, 9}) {
            booksType(window, QStringLiteral("pageNumberField"), QString::number(page));
            clickNamed(window, QStringLiteral("pageAddButton"));
        }
        settle(400);
        failures += !look.save(window, QStringLiteral("books_unavailable_sheet"));
        closeLayers(window);
        settle(200);
    }
    books::pdfChooser() = savedPdf;
    // The app was destroyed at the end of the block above, so no screen is left to use the engine
    // when it is detached and then destroyed.
    platform::setEngine(nullptr);
    TovrelEngineDestroy(engine);
    return failures;
}

} // namespace

TOVREL_REGISTER_SHOTS(books, renderBooks);
