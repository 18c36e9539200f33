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

namespace {

Task<QString> writePrivateCopy(QByteArray pdf)
{
    Task<QString> writing = async::onWorker([pdf = std::move(pdf)] {
        return exportfile::write(exportfile::privateFolder(),
                                 QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".pdf"),
                                 pdf);
    });
    co_return co_await std::move(writing);
}

} // namespace

OpenedDocument::OpenedDocument(Document document, QString path)
    : m_document(std::move(document)), m_path(std::move(path))
{
}

OpenedDocument::~OpenedDocument()
{
    // The plug-in answers a close at once; a failure there leaves nothing to undo.
    if (platform::engine())
        (void)close(m_document.id);
    QFile::remove(m_path);
}

Task<RenderedPage> OpenedDocument::render(int pageIndex) const
{
    return pdfpages::render(m_document.id, pageIndex);
}

Task<std::shared_ptr<OpenedDocument>> openBytes(QByteArray pdf)
{
    Task<QString> writing = writePrivateCopy(std::move(pdf));
    const QString path = co_await std::move(writing);
    try {
        Task<Document> opening = open(path);
        Document document = co_await std::move(opening);
        co_return std::make_shared<OpenedDocument>(std::move(document), path);
    } catch (...) {
        QFile::remove(path);
        throw;
    }
}

Task<RenderedPage> renderPageOf(QByteArray pdf, int pageIndex)
{
    Task<QString> writing = writePrivateCopy(std::move(pdf));
    const QString path = co_await std::move(writing);
    struct Forget {
        QString path;
        ~Forget() { QFile::remove(path); }
    } forget{path};
    const Document document = co_await open(path);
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
