#pragma once

#include "services/errors.h"

#include "async/task.h"

#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <QString>

#include <memory>

// Pages of a PDF drawn as pictures by the "tovrel/pdf_renderer" plug-in.
namespace pdfpages {

// What the screens say where this system cannot draw PDF pages.
inline const QString kUnavailableText = QStringLiteral("Bu tizimda PDF betlarini ko'rsatib bo'lmaydi");

// Thrown where the plug-in cannot draw pages at all (on Windows); any other failure, a broken
// file say, throws PlatformChannelError.
class Unavailable : public AppError {
public:
    Unavailable() : AppError(kUnavailableText) {}
    QString text() const override { return message(); }
};

struct Document {
    QString id;
    int pageCount = 0;
    // Each page's size in points.
    QList<QSizeF> pageSizes;
};

struct RenderedPage {
    QByteArray jpeg;
    int width = 0;
    int height = 0;
};

// Opens the file at `path`, a private copy written by exportfile::write.
Task<Document> open(QString path);
// Draws one page (from 0) at twice its size, bounded to 4096 px on the longer side, as JPEG.
// Several renders may run at once on one document.
Task<RenderedPage> render(QString documentId, int pageIndex);
Task<> close(QString documentId);

// Writes the bytes to a private copy, draws one page and forgets the copy again.
Task<RenderedPage> renderPageOf(QByteArray pdf, int pageIndex);

// A document opened once from bytes and shared by the screens that show it: the last holder to
// let go closes it and removes its private copy.
class OpenedDocument {
public:
    OpenedDocument(Document document, QString path);
    ~OpenedDocument();
    OpenedDocument(const OpenedDocument &) = delete;
    OpenedDocument &operator=(const OpenedDocument &) = delete;

    const Document &document() const { return m_document; }
    int pageCount() const { return m_document.pageCount; }
    // Page from 0, as render().
    Task<RenderedPage> render(int pageIndex) const;

private:
    Document m_document;
    QString m_path;
};

// Writes the bytes to a private copy (off the UI thread) and opens it.
Task<std::shared_ptr<OpenedDocument>> openBytes(QByteArray pdf);

} // namespace pdfpages
