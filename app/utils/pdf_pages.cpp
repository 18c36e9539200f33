/*
 * Renders PDF pages through a platform channel. open(), render() and close() each send one request
 * through call() and unpack the reply map; the document id from open() names the document in the
 * other two. renderPageOf() runs the whole sequence for a PDF held in memory, using a temporary
 * file that it removes afterwards.
 */
#include "utils/pdf_pages.h"
#include "async/awaiters.h"
#include "utils/export_file.h"
#include "utils/platform_channel.h"

#include <QFile>
#include <QUuid>
#include <QVariantMap>

namespace pdfpages {

namespace {

const QString kChannel = QStringLiteral("tovrel/pdf_renderer");

// The plug-in answers "unsupported" where it has no renderer.
Task<QVariant> call(QString method, QVariantMap arguments)
{
    try {
        co_return co_await platform::invoke(kChannel, std::move(method), std::move(arguments));
    } catch (const PlatformChannelError &error) {
        // Only this message prefix becomes Unavailable, so callers can tell a missing renderer
        // from a failed request; other channel errors pass on unchanged.
        if (error.message().startsWith(QLatin1String("unsupported")))
            throw Unavailable();
        throw;
    }
}

} // namespace

Task<Document> open(QString path)
{
    // Named: this compiler cannot keep an initializer list across a co_await.
    QVariantMap arguments;
    arguments.insert(QStringLiteral("path"), path);
    const QVariantMap reply = (co_await call(QStringLiteral("open"), arguments)).toMap();
    Document document;
    // A key absent from the reply gives an empty id, a count of 0 or no page sizes, not an
    // exception.
    document.id = reply.value(QStringLiteral("document")).toString();
    document.pageCount = reply.value(QStringLiteral("pageCount")).toInt();
    for (const QVariant &size : reply.value(QStringLiteral("pages")).toList()) {
        const QVariantMap page = size.toMap();
        document.pageSizes.append(QSizeF(page.value(QStringLiteral("width")).toDouble(),
                                         page.value(QStringLiteral("height")).toDouble()));
    }
    co_return document;
}

Task<RenderedPage> render(QString documentId, int pageIndex)
{
    QVariantMap arguments;
    arguments.insert(QStringLiteral("document"), documentId);
    arguments.insert(QStringLiteral("page"), pageIndex);
    const QVariantMap reply = (co_await call(QStringLiteral("render"), arguments)).toMap();
    RenderedPage page;
    // The image bytes arrive as Base64 text and are decoded here.
    page.jpeg = QByteArray::fromBase64(reply.value(QStringLiteral("bytes")).toString().toLatin1());
    page.width = reply.value(QStringLiteral("width")).toInt();
    page.height = reply.value(QStringLiteral("height")).toInt();
    co_return page;
}

Task<> close(QString documentId)
{
    QVariantMap arguments;
    arguments.insert(QStringLiteral("document"), documentId);
    co_await call(QStringLiteral("close"), arguments);
}

Task<RenderedPage> renderPageOf(QByteArray pdf, int pageIndex)
{
    // Named: this compiler destroys temporaries of a co_await expression twice.
    auto job = [pdf = std::move(pdf)] {
        // A fresh UUID as the name keeps renders that overlap from sharing, and deleting, one
        // another's file.
        return exportfile::write(exportfile::privateFolder(),
                                 QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".pdf"),
                                 pdf);
    };
    Task<QString> writing = async::onWorker(std::move(job));
    const QString path = co_await writing;
    // The destructor removes the temporary file on every way out, including when open() throws
    // before there is a document to close.
    struct Forget {
        QString path;
        ~Forget() { QFile::remove(path); }
    } forget{path};
    const Document document = co_await open(path);
    // C++ does not allow co_await inside a catch block, so the exception is kept here, the
    // document closed, and the exception rethrown afterwards.
    std::exception_ptr failure;
    RenderedPage page;
    try {
        page = co_await render(document.id, pageIndex);
    } catch (...) {
        failure = std::current_exception();
    }
    co_await close(document.id);
    if (failure)
        std::rethrow_exception(failure);
    co_return page;
}

} // namespace pdfpages
