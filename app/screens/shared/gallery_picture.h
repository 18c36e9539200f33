#pragma once

#include "async/task.h"

#include <QByteArray>
#include <QSize>
#include <QString>

// What a re-encoded picture is written as: always JPEG, or PNG when it has transparent pixels
// (JPEG would turn them black) and JPEG otherwise.
enum class GalleryFormat { Jpeg, PngWhenTransparent };

// A picture picked from the gallery as the gallery would hand it over: read within `maxBytes`,
// shrunk to fit `bounds` (never enlarged) and written as JPEG of `quality`. Throws with a short
// reason when the file cannot be read or is no picture.
QByteArray reencodeGalleryPicture(const QString &path, int quality, QSize bounds, qint64 maxBytes,
                                  GalleryFormat format = GalleryFormat::Jpeg);
// The same on a worker, the window answering meanwhile; the error is thrown at the wait.
Task<QByteArray> reencodeGalleryPictureOffThread(QString path, int quality, QSize bounds, qint64 maxBytes,
                                                 GalleryFormat format = GalleryFormat::Jpeg);
