#pragma once

#include "async/task.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

// Saving a downloaded or generated PDF to a path the teacher chose, and files written beside it.
namespace pdfsave {

// The red snack for a chosen name that Windows keeps for a device.
inline const QString kReservedNameText = QStringLiteral("Bu nomdagi faylni saqlab bo'lmaydi");

// Appends ".pdf" unless the path already ends with it in any letter case.
QString withPdfSuffix(const QString &path);

// The separator of a chosen path: the later of its last "\" and its last "/". A path with
// neither has "/".
QChar separatorOf(const QString &path);
// The folder of a chosen path: the part up to (not including) its separator; empty without one.
QString folderOf(const QString &path);
// The folder, the separator and the name: the path of a file written beside `path`.
QString besidePath(const QString &path, const QString &fileName);

// Whether the file part of the path is a name Windows reserves for a device (CON, PRN, AUX,
// NUL, COM1-9, LPT1-9, with or without an extension, in any case). Such a file cannot be
// written there, and a copy of the folder would carry it to Windows.
bool isReservedDeviceName(const QString &path);

// The path without ".pdf" (in any case), " (", the epoch milliseconds and ").pdf".
QString timeStampedPath(const QString &path);

// Writes the bytes to the path, replacing a file there, flushed to disk, off the UI thread; the
// result is the path written. When that write fails (typically a file a PDF reader holds open),
// writes them instead to the path without ".pdf", " (", the epoch milliseconds and ").pdf", and
// returns that path. A failure of the second write throws ExportError.
Task<QString> writeSafely(QByteArray bytes, QString path);

// Writes the bytes to the path, replacing a file there, off the UI thread; throws ExportError.
Task<> writeFile(QByteArray bytes, QString path);

// Whether a file already stands at the path.
bool exists(const QString &path);

// The dialog "Fayl mavjud" before a companion file replaces one already there: true when the
// teacher chose "Almashtirish".
Task<bool> confirmReplace(QWidget *anchor, QString fileName);

// The save-file dialog for a PDF, modal to the window: the chosen path, or none when cancelled.
Task<std::optional<QString>> askSavePath(QPointer<QWidget> anchor, QString title, QString suggestedName);

// Replaces the save-file dialog, e.g. with a fixed answer under tests; an empty one restores it.
using SavePathHandler = std::function<Task<std::optional<QString>>(QPointer<QWidget> anchor, QString title,
                                                                   QString suggestedName)>;
void setSavePathHandler(SavePathHandler handler);

} // namespace pdfsave
