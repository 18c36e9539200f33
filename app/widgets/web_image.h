#pragma once

#include "async/task.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

class QNetworkReply;

// Pictures from the web, kept away from the backend: fetched on a network client of their own
// (no cookies, no cache, never the backend's headers, not even after a redirect), within a size
// limit, and decoded within an allocation limit.
namespace webimage {

// Pictures wider or higher than this are not decoded.
inline constexpr int kMaxSide = 4096;
// A fetch that takes longer is given up.
inline constexpr int kFetchTimeoutMs = 30000;
// What one decode may allocate, in MiB.
inline constexpr int kAllocationLimitMb = 64;

// True for an address of the http or https scheme with a host.
bool isWebAddress(const QString &address);
// The picture in `bytes` when it is at most `maxBytes` long and within the limits above; null
// otherwise.
QImage decodeLimited(const QByteArray &bytes, qint64 maxBytes);
// The same, read straight at the size that covers `cover` (never enlarged), so a phone photo is
// never held at full size; pictures up to `maxSide` on a side are read. Safe on any thread.
QImage decodeScaled(const QByteArray &bytes, qint64 maxBytes, QSize cover, int maxSide = kMaxSide);
// Base64 of the standard alphabet with padding, or nothing for any other text.
std::optional<QByteArray> decodeBase64(const QString &text);

// Starts a plain GET of `address` on the picture client. Only web addresses are fetched; a reply
// larger than `maxBytes` is cut off.
QNetworkReply *startFetch(const QString &address, qint64 maxBytes);
// The body of a GET that ended with status 200 within `maxBytes`; nothing for any other outcome.
Task<std::optional<QByteArray>> fetch(QString address, qint64 maxBytes);

} // namespace webimage
