#pragma once

#include "async/task.h"

#include <QByteArray>
#include <QSize>
#include <QString>

// A picture picked from the gallery as the gallery would hand it over: read within `maxBytes`,
// shrunk to fit `bounds` (never enlarged) and written as JPEG of `quality`. Throws with a short
// reason when the file cannot be read or is no picture.
QByteArray reencodeGalleryPicture(const QString &path, int quality, QSize bounds, qint64 maxBytes);
// The same on a worker, the window answering meanwhile; the error is thrown at the wait.
Task<QByteArray> reencodeGalleryPictureOffThread(QString path, int quality, QSize bounds, qint64 maxBytes);
