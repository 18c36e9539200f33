#pragma once

#include "async/task.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

// Images kept by the backend's book image upload, referred to by their key.

// Larger replies count as no picture.
inline constexpr qint64 kStoredImageMaxBytes = 8LL * 1024 * 1024;

// The backend base, "/book/image/" and the key; empty for no key or for an old row that holds a
// path on the device that made it (a key is one plain segment).
QString storedImageUrl(const QString &baseUrl, const std::optional<QString> &key);

// The picture at `url`, fetched on the picture client (never with the backend's credentials) and
// decoded off the window's thread at the size that covers `cover`; null when it cannot be had.
Task<QImage> loadStoredImage(QString url, QSize cover);
