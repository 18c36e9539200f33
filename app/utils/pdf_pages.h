#pragma once

#include "services/errors.h"

#include "async/task.h"

#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <QString>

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

} // namespace pdfpages
