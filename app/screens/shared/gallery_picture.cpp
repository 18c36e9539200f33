#include "screens/shared/gallery_picture.h"

#include "widgets/web_image.h"

#include "async/awaiters.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>

#include <stdexcept>

QByteArray reencodeGalleryPicture(const QString &path, int quality, QSize bounds, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    const QByteArray bytes = file.read(maxBytes + 1);
    QImage picture = webimage::decodeLimited(bytes, maxBytes);
    if (picture.isNull())
        throw std::runtime_error("rasm o'qilmadi");
    if (picture.width() > bounds.width() || picture.height() > bounds.height())
        picture = picture.scaled(bounds, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(quality);
    if (!writer.write(picture.convertToFormat(QImage::Format_RGB888)))
        throw std::runtime_error(writer.errorString().toStdString());
    return out;
}

Task<QByteArray> reencodeGalleryPictureOffThread(QString path, int quality, QSize bounds, qint64 maxBytes)
{
    auto job = [path, quality, bounds, maxBytes] {
        return reencodeGalleryPicture(path, quality, bounds, maxBytes);
    };
    // Named, job and task: this compiler destroys temporaries of a co_await expression twice.
    Task<QByteArray> encoding = async::onWorker(std::move(job));
    co_return co_await std::move(encoding);
}
