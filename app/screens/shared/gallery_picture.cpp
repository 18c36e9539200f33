/*
 * Encodes an image file again in memory, in the order read, decode, shrink, choose the format,
 * write; a failed open, decode or write throws. The off-thread variant runs the same function on a
 * worker, so both give the same bytes for the same arguments.
 */
#include "screens/shared/gallery_picture.h"

#include "widgets/web_image.h"

#include "async/awaiters.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>

#include <stdexcept>

namespace {

bool hasTransparentPixel(const QImage &picture)
{
    if (!picture.hasAlphaChannel())
        return false;
    // One known layout of 32 bits per pixel makes the cast of each scan line to QRgb valid,
    // whatever format the picture was decoded to.
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) < 255)
                return true;
        }
    }
    return false;
}

} // namespace

QByteArray reencodeGalleryPicture(const QString &path, int quality, QSize bounds, qint64 maxBytes,
                                  GalleryFormat format)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    // One byte beyond the limit is asked for, so that an oversized file can be told from one that
    // is exactly maxBytes long.
    const QByteArray bytes = file.read(maxBytes + 1);
    QImage picture = webimage::decodeLimited(bytes, maxBytes);
    if (picture.isNull())
        throw std::runtime_error("rasm o'qilmadi");
    // Either side being too long triggers the shrink, and the proportions stay: 4000x3000 within
    // 1600x1600 becomes 1600x1200.
    if (picture.width() > bounds.width() || picture.height() > bounds.height())
        picture = picture.scaled(bounds, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    // An alpha channel alone does not select PNG; a fully opaque picture still becomes JPEG.
    const bool png = format == GalleryFormat::PngWhenTransparent && hasTransparentPixel(picture);
    QImageWriter writer(&buffer, png ? "png" : "jpg");
    // -1 asks for Qt's default, as `quality` is meant for JPEG only.
    writer.setQuality(png ? -1 : quality);
    if (!writer.write(png ? picture.convertToFormat(QImage::Format_ARGB32)
                          : picture.convertToFormat(QImage::Format_RGB888)))
        throw std::runtime_error(writer.errorString().toStdString());
    return out;
}

Task<QByteArray> reencodeGalleryPictureOffThread(QString path, int quality, QSize bounds, qint64 maxBytes,
                                                 GalleryFormat format)
{
    auto job = [path, quality, bounds, maxBytes, format] {
        return reencodeGalleryPicture(path, quality, bounds, maxBytes, format);
    };
    // Named, job and task: this compiler destroys temporaries of a co_await expression twice.
    Task<QByteArray> encoding = async::onWorker(std::move(job));
    co_return co_await std::move(encoding);
}
