#pragma once

#include "async/task.h"
#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QFileDialog;

#include <functional>
#include <optional>
#include <stdexcept>

// A failure to write or hand on an export; its text is for the log, the teacher sees a snack bar.
class ExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    explicit ExportError(const QString &what) : std::runtime_error(what.toStdString()) {}
};

namespace exportfile {

// The longest group name a file name carries, in characters.
constexpr int kMaxNameLength = 60;

// Keeps ASCII letters and digits, "_", "-" and white space (each white-space character becomes
// one blank), trims both ends and caps the length. Nothing left can leave the folder.
QString sanitizeName(const QString &name);

// The folder exports are written to: the system's temporary folder, or the one set for tests.
QString folder();
void setFolderForTests(std::optional<QString> folder);

// A folder of our own inside that one, readable by the user only, for copies that nobody else
// should read (documents before they are handed on, pictures before an upload). Throws
// ExportError when it cannot be made.
QString privateFolder();

// Writes the bytes to `fileName` in `folder` through a partial file that then replaces any
// earlier file of that name, readable by the user only. Throws ExportError when the folder is
// empty, missing or not writable, when the name would leave it, or when the write fails.
QString write(const QString &folder, const QString &fileName, const QByteArray &bytes);

// Hands a written file on with a short text. The desktop has no share sheet: the teacher picks
// where to save a copy (the documents folder first), the text goes to the clipboard and the
// folder may be opened. Each companion file is copied into the same folder under its own name,
// replacing a file there only when the teacher agrees. Throws ExportError when a copy fails; a
// cancelled choice is no failure.
Task<> share(QPointer<QWidget> anchor, QString path, QString text, QStringList companions = {});

// The save-file dialog, Qt's own in the program's language: title, suggested path, one suffix.
QFileDialog *newSaveDialog(QWidget *anchor, const QString &title, const QString &suggested,
                           const QString &suffix);

// The confirmation after a copy was saved: its title and its two buttons.
struct SavedTexts {
    QString title = QStringLiteral("Saqlandi");
    QString close = QStringLiteral("Yopish");
    QString openFolder = QStringLiteral("Papkani ochish");
};
// The shell gives the texts in the language in force at `anchor`; without it they are Uzbek.
void setSavedTexts(std::function<SavedTexts(const QWidget *anchor)> texts);

// Replaces the share step, e.g. with a recorder under tests; an empty handler restores it. The
// handler sees the main file only.
using ShareHandler = std::function<Task<>(QPointer<QWidget> anchor, QString path, QString text)>;
void setShareHandler(ShareHandler handler);

} // namespace exportfile
