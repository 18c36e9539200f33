#include "plugin_support.h"
#include "tovrel_plugins.h"

#if defined(TOVREL_HAVE_QTPDF)

#include <QBuffer>
#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QPdfDocument>
#include <QThreadPool>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// A page is drawn at twice its size; an odd page size must not ask for a picture that fills the
// memory, so the longer side stays within this bound.
constexpr int kMaxSide = 4096;
constexpr int kJpegQuality = 100;

// One open document. Pdfium is not safe to enter from two threads at once, so every reach into
// the document goes through its lock; renders that overlap simply take turns.
struct OpenDocument {
    QMutex lock;
    std::unique_ptr<QPdfDocument> pdf;
};

using Documents = QHash<QString, std::shared_ptr<OpenDocument>>;

Documents &documents()
{
    static Documents open;
    return open;
}

// Answers on the UI thread, where the channel's caller waits.
void answerLater(TovrelMethodReplyRef reply, bool ok, QByteArray payload)
{
    QObject *home = QCoreApplication::instance();
    QMetaObject::invokeMethod(
        home,
        [reply, ok, payload = std::move(payload)] {
            if (ok)
                TovrelMethodReplySuccess(reply, payload.constData());
            else
                TovrelMethodReplyError(reply, payload.constData());
        },
        Qt::QueuedConnection);
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString loadError(QPdfDocument::Error error)
{
    switch (error) {
    case QPdfDocument::Error::FileNotFound:
        return QStringLiteral("file not found");
    case QPdfDocument::Error::InvalidFileFormat:
        return QStringLiteral("not a PDF file");
    case QPdfDocument::Error::IncorrectPassword:
    case QPdfDocument::Error::UnsupportedSecurityScheme:
        return QStringLiteral("the PDF is protected");
    default:
        return QStringLiteral("the PDF cannot be read");
    }
}

// Twice the page's size in whole pixels, shrunk to the bound with its proportions kept.
QSize renderSize(const QSizeF &points)
{
    double width = points.width() * 2;
    double height = points.height() * 2;
    const double longer = std::max(width, height);
    if (longer > kMaxSide) {
        width = width * kMaxSide / longer;
        height = height * kMaxSide / longer;
    }
    return QSize(std::max(1, static_cast<int>(width)), std::max(1, static_cast<int>(height)));
}

void open(const QJsonObject &arguments, TovrelMethodReplyRef reply)
{
    const QString path = arguments.value(QStringLiteral("path")).toString();
    if (path.isEmpty())
        return TovrelMethodReplyError(reply, "open failed: no path");
    QThreadPool::globalInstance()->start([path, reply] {
        auto document = std::make_shared<OpenDocument>();
        document->pdf = std::make_unique<QPdfDocument>();
        QJsonObject answer;
        {
            QMutexLocker locked(&document->lock);
            const QPdfDocument::Error error = document->pdf->load(path);
            if (error != QPdfDocument::Error::None || document->pdf->pageCount() <= 0) {
                const QString reason = error != QPdfDocument::Error::None
                                           ? loadError(error)
                                           : QStringLiteral("the PDF has no pages");
                return answerLater(reply, false, ("open failed: " + reason).toUtf8());
            }
            QJsonArray pages;
            for (int i = 0; i < document->pdf->pageCount(); ++i) {
                const QSizeF size = document->pdf->pagePointSize(i);
                pages.append(QJsonObject{{QStringLiteral("width"), size.width()},
                                         {QStringLiteral("height"), size.height()}});
            }
            answer.insert(QStringLiteral("pageCount"), document->pdf->pageCount());
            answer.insert(QStringLiteral("pages"), pages);
        }
        // The table of open documents belongs to the UI thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [document, answer, reply]() mutable {
                const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
                documents().insert(id, document);
                answer.insert(QStringLiteral("document"), id);
                TovrelMethodReplySuccess(reply, compact(answer).constData());
            },
            Qt::QueuedConnection);
    });
}

void render(const QJsonObject &arguments, TovrelMethodReplyRef reply)
{
    const std::shared_ptr<OpenDocument> document =
        documents().value(arguments.value(QStringLiteral("document")).toString());
    if (!document)
        return TovrelMethodReplyError(reply, "render failed: the document is not open");
    const int page = arguments.value(QStringLiteral("page")).toInt(-1);
    QThreadPool::globalInstance()->start([document, page, reply] {
        QImage drawn;
        {
            QMutexLocker locked(&document->lock);
            if (page < 0 || page >= document->pdf->pageCount())
                return answerLater(reply, false, "render failed: no page " + QByteArray::number(page));
            drawn = document->pdf->render(page, renderSize(document->pdf->pagePointSize(page)));
        }
        if (drawn.isNull())
            return answerLater(reply, false, "render failed: page " + QByteArray::number(page));
        // JPEG has no transparency: the page goes onto white paper first.
        QImage paper(drawn.size(), QImage::Format_RGB32);
        paper.fill(Qt::white);
        {
            QPainter painter(&paper);
            painter.drawImage(0, 0, drawn);
        }
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        if (!paper.save(&buffer, "JPEG", kJpegQuality))
            return answerLater(reply, false, "render failed: the picture cannot be written");
        answerLater(reply, true,
                    compact(QJsonObject{{QStringLiteral("bytes"), QString::fromLatin1(jpeg.toBase64())},
                                        {QStringLiteral("width"), paper.width()},
                                        {QStringLiteral("height"), paper.height()}}));
    });
}

void close(const QJsonObject &arguments, TovrelMethodReplyRef reply)
{
    // Renders still running keep their share of the document until they end.
    documents().remove(arguments.value(QStringLiteral("document")).toString());
    tovrel::plugin::replyJson(reply, true);
}

// "open" {path} → {document, pageCount, pages: [{width, height}] in points};
// "render" {document, page from 0} → {bytes: Base64 JPEG, width, height}; "close" {document}.
void handle(const char *method, const char *argumentsJson, TovrelMethodReplyRef reply, void *)
{
    const QJsonObject arguments = tovrel::plugin::arguments(argumentsJson);
    if (qstrcmp(method, "open") == 0)
        return open(arguments, reply);
    if (qstrcmp(method, "render") == 0)
        return render(arguments, reply);
    if (qstrcmp(method, "close") == 0)
        return close(arguments, reply);
    tovrel::plugin::replyUnsupported(reply, method);
}

} // namespace

#else

namespace {

// Built without QtPdf: every call answers that this system cannot draw pages.
void handle(const char *method, const char *, TovrelMethodReplyRef reply, void *)
{
    tovrel::plugin::replyUnsupported(reply, method);
}

} // namespace

#endif

void PdfRendererPluginRegisterWithRegistrar(TovrelPluginRegistrarRef registrar)
{
    TovrelPluginRegistrarSetMethodHandler(registrar, "tovrel/pdf_renderer", handle, nullptr);
}
