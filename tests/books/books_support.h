/*
 * Lets tests run PDF screens and channel calls against a chosen renderer. RendererEngine installs
 * an engine for the platform channels and has to exist before a call goes through them.
 * numberedPdf draws pages whose grey encodes their number, and pageNumberOf reads that number back
 * from a rendered picture. within drives a coroutine to its end from ordinary test code and turns
 * its failure into an exception. The remaining helpers replace file choosers, serve the basic book
 * routes and look up snack bars, layers and recorded requests.
 */
#pragma once

#include "shell/shell_support.h"

#include "screens/books/book_parts.h"
#include "screens/books/book_publish_screen.h"
#include "screens/books/pdf_import_screen.h"
#include "tovrel_engine.h"
#include "tovrel_plugins.h"
#include "utils/export_file.h"
#include "utils/platform_channel.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <exception>
#include <memory>
#include <stdexcept>

namespace books_test {

using Json = nlohmann::ordered_json;

// The engine the app's channels go through, with the real PDF renderer plug-in or, for the
// system that cannot draw pages, a handler that answers as the Windows twin does.
struct RendererEngine {
    enum class Kind { Real, Unsupported, RenderFails };

    explicit RendererEngine(Kind kind = Kind::Real)
    {
        TovrelEngineProperties properties{};
        ref = TovrelEngineCreate(&properties);
        TovrelPluginRegistrarRef registrar = TovrelEngineGetPluginRegistrar(ref, "PdfRendererPlugin");
        PdfRendererPluginRegisterWithRegistrar(registrar);
        // Set after the plug-in has registered itself, so this handler is the one that answers on
        // the channel.
        if (kind == Kind::Unsupported)
            TovrelPluginRegistrarSetMethodHandler(registrar, "tovrel/pdf_renderer", &unsupported, nullptr);
        // The handler gets this object as its data, so a RendererEngine of this kind must stay at
        // the address where it was built.
        if (kind == Kind::RenderFails) {
            // Opens with the real plug-in, then every render fails.
            TovrelPluginRegistrarSetMethodHandler(registrar, "tovrel/pdf_renderer", &failingRender, this);
            // The forwarded calls need a second engine with the plug-in on it, since the first
            // engine's channel now leads to failingRender.
            PdfRendererPluginRegisterWithRegistrar(
                TovrelEngineGetPluginRegistrar(real(), "PdfRendererPlugin"));
        }
        platform::setEngine(ref);
    }
    ~RendererEngine()
    {
        // The channels let go of the engine before it is destroyed, so no call can reach a dead
        // one. The second engine goes last because the first one's handler forwards to it.
        platform::setEngine(nullptr);
        TovrelEngineDestroy(ref);
        if (m_real)
            TovrelEngineDestroy(m_real);
    }
    TovrelEngineRef real()
    {
        // Created on first use, so the Real and Unsupported kinds never pay for a second engine
        // and the destructor finds null for them.
        if (!m_real) {
            TovrelEngineProperties properties{};
            m_real = TovrelEngineCreate(&properties);
        }
        return m_real;
    }

    static void unsupported(const char *, const char *, TovrelMethodReplyRef reply, void *)
    {
        // The word "unsupported" at the start is what the client side turns into
        // pdfpages::Unavailable, as unsupportedRendererIsUnavailable expects.
        TovrelMethodReplyError(reply, "unsupported: PDF rendering is not available on Windows");
    }
    static void failingRender(const char *method, const char *arguments, TovrelMethodReplyRef reply,
                              void *data)
    {
        // Answered before anything is forwarded, so opening yields a genuine document and page
        // count while each picture fails.
        if (qstrcmp(method, "render") == 0)
            return TovrelMethodReplyError(reply, "render failed: page 0");
        auto *self = static_cast<RendererEngine *>(data);
        // A lambda passed as a plain C callback cannot capture, so the reply handle travels
        // through the void pointer in this small heap object.
        struct Pass {
            TovrelMethodReplyRef reply;
        };
        TovrelEngineInvokeMethod(
            self->real(), "tovrel/pdf_renderer", method, arguments,
            [](bool ok, const char *payload, void *pass) {
                // The callback owns the Pass: it hands on the payload unchanged, as success or
                // error, and then frees it.
                auto *held = static_cast<Pass *>(pass);
                if (ok)
                    TovrelMethodReplySuccess(held->reply, payload);
                else
                    TovrelMethodReplyError(held->reply, payload);
                delete held;
            },
            new Pass{reply});
    }

    TovrelEngineRef ref = nullptr;

private:
    TovrelEngineRef m_real = nullptr;
};

// Page n carries its number as the grey of a box over its top-left quarter.
inline int greyOf(int page)
{
    // Six grey levels per page leave room for JPEG loss. Page 1 is 244 and page 12 is 178; page
    // 41, at 4, is the last that gives a valid colour.
    return 250 - page * 6;
}

inline int pageNumberOf(const QImage &image)
{
    if (image.isNull())
        return -1;
    // A quarter in from the left and top is the middle of the numbered box, far from edges that
    // compression blurs.
    const int grey = qGray(image.pixel(image.width() / 4, image.height() / 4));
    // Rounding absorbs small errors: 178 gives 12 and so does 180 (11.67). Plain white, 255, gives
    // -1, the same answer as a null image.
    return qRound((250 - grey) / 6.0);
}

// A PDF of `pages` pages of A4 points; `odd` gives one page (from 1) a size of its own.
inline QByteArray numberedPdf(int pages, int oddPage = 0, QSizeF oddSize = {})
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dots per inch one painter unit is one point, so the page sizes below serve directly as
    // drawing coordinates.
    writer.setResolution(72);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // Pages count from 1, so the default oddPage of 0 matches none. With numberedPdf(4, 3, 300 x
    // 200) only page 3 departs from A4.
    auto sizeOf = [&](int page) { return page == oddPage ? oddSize : QSizeF(595, 842); };
    // The first page's size has to be in place before the painter begins, because beginning opens
    // that page.
    writer.setPageSize(QPageSize(sizeOf(1), QPageSize::Point));
    QPainter painter(&writer);
    for (int page = 1; page <= pages; ++page) {
        if (page > 1) {
            // A new size applies from the next page on, so it is set before newPage and not after.
            writer.setPageSize(QPageSize(sizeOf(page), QPageSize::Point));
            writer.newPage();
        }
        const QSizeF size = sizeOf(page);
        painter.fillRect(QRectF(0, 0, size.width() / 2, size.height() / 2),
                         QColor(greyOf(page), greyOf(page), greyOf(page)));
    }
    // Ending the painter writes the closing part of the PDF into the buffer; bytes returned
    // earlier would be an incomplete file.
    painter.end();
    return bytes;
}

inline QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    // The file is flushed and closed when this function returns, so the path can be read at once.
    // It lasts as long as the temporary directory does.
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// Waits for the task within a bound and gives its value, or rethrows its error.
template <typename T> T within(Task<T> &&task, int timeoutMs = 30000)
{
    // Result, error and flag are shared with the coroutine, which may still be running after a
    // timeout has ended this call. It takes them as parameters because a lambda's captures would
    // die with the temporary closure.
    auto value = std::make_shared<std::optional<T>>();
    auto error = std::make_shared<std::exception_ptr>();
    auto done = std::make_shared<bool>(false);
    (void)[](Task<T> task, std::shared_ptr<std::optional<T>> value, std::shared_ptr<std::exception_ptr> error,
             std::shared_ptr<bool> done)
        ->Task<>
    {
        // Nothing may escape the detached coroutine, so an exception is stored, and the flag is
        // raised last, when value or error is in place.
        try {
            *value = co_await std::move(task);
        } catch (...) {
            *error = std::current_exception();
        }
        *done = true;
    }
    (std::move(task), value, error, done);
    if (!shell::waitUntil([done] { return *done; }, timeoutMs))
        throw std::runtime_error("the task did not end in time");
    if (*error)
        std::rethrow_exception(*error);
    // Finished without an error means the optional is filled. Moving out of it also serves results
    // that cannot be copied.
    return std::move(**value);
}

// The overload for tasks without a value; only an error or the end itself has to be carried back.
inline void within(Task<> &&task, int timeoutMs = 30000)
{
    auto error = std::make_shared<std::exception_ptr>();
    auto done = std::make_shared<bool>(false);
    (void)[](Task<> task, std::shared_ptr<std::exception_ptr> error, std::shared_ptr<bool> done)->Task<>
    {
        try {
            co_await std::move(task);
        } catch (...) {
            *error = std::current_exception();
        }
        *done = true;
    }
    (std::move(task), error, done);
    if (!shell::waitUntil([done] { return *done; }, timeoutMs))
        throw std::runtime_error("the task did not end in time");
    if (*error)
        std::rethrow_exception(*error);
}

inline QString snackText(const shell::ShellApp &app)
{
    // The message is read from the accessible name, not from the label's text. An empty string
    // stands for no snack bar.
    auto *snack = app.window->findChild<QLabel *>(QStringLiteral("snackBar"));
    return snack ? snack->accessibleName() : QString();
}

// The open layer of that name in the window, or none.
template <typename Layer = ModalLayer> Layer *layer(const shell::ShellApp &app, const QString &name)
{
    // A closed layer may still be among the window's children under the same name, so the search
    // goes on past it.
    for (Layer *found : app.root->window()->findChildren<Layer *>(name)) {
        if (!found->isClosed())
            return found;
    }
    return nullptr;
}

inline QList<FakeBackend::Request> requestsTo(const FakeBackend &backend, const QString &method,
                                              const QString &route)
{
    QList<FakeBackend::Request> found;
    for (const FakeBackend::Request &request : backend.requests()) {
        if (request.method == method && request.route == route)
            found << request;
    }
    return found;
}

// Every chooser answers with the next path the test set, or nothing.
struct Choosers {
    Choosers()
    {
        // The chooser holds the shared pointer and reads it at each call, so a test can change the
        // path after installation. The path stays set for later picks until it is replaced.
        auto make = [](std::shared_ptr<std::optional<QString>> next) {
            return [next](QWidget *) -> Task<std::optional<QString>> { co_return *next; };
        };
        // The real choosers are kept before being overwritten; the destructor restores them by
        // this order, 0 to 2.
        saved = {books::pdfChooser(), books::galleryChooser(), books::imageFileChooser()};
        books::pdfChooser() = make(pdf);
        books::galleryChooser() = make(gallery);
        books::imageFileChooser() = make(file);
    }
    ~Choosers()
    {
        books::pdfChooser() = saved[0];
        books::galleryChooser() = saved[1];
        books::imageFileChooser() = saved[2];
    }
    std::shared_ptr<std::optional<QString>> pdf = std::make_shared<std::optional<QString>>();
    std::shared_ptr<std::optional<QString>> gallery = std::make_shared<std::optional<QString>>();
    std::shared_ptr<std::optional<QString>> file = std::make_shared<std::optional<QString>>();
    QList<books::Chooser> saved;
};

// The application with an empty library; a created content gets the id "book-new".
inline void baseRoutes(FakeBackend &backend)
{
    backend.onJson(QStringLiteral("GET"), QStringLiteral("/contents/my"), 200, Json::array());
    backend.on(QStringLiteral("POST"), QStringLiteral("/book/upload-pdf"), [](const FakeBackend::Request &) {
        // The count is fixed whatever was uploaded, and 12 agrees with the default book of
        // Publish.
        return FakeBackend::json(200, Json{{"pdfKey", "pdf-key-1"}, {"pageCount", 12}});
    });
    backend.on(QStringLiteral("POST"), QStringLiteral("/book/upload-image"),
               [](const FakeBackend::Request &) {
                   return FakeBackend::json(200, Json{{"imageKey", "cover-key-1"}});
               });
    backend.on(QStringLiteral("POST"), QStringLiteral("/contents"), [](const FakeBackend::Request &request) {
        // The new content echoes the fields that were posted, with the id added.
        Json row = request.json();
        row["id"] = "book-new";
        return FakeBackend::json(201, row);
    });
}

} // namespace books_test
