/*
 * Writes export files and hands them on to the user. write() puts bytes under their final name by
 * way of a ".part" file, and share() either calls the handler that was set or runs the desktop
 * steps: save dialog, copy, companions, clipboard, then the offer to open the folder. The desktop
 * copies go through write() too, so they meet the same checks. The folder override, the handler
 * and the texts sit in function-local statics that the setters overwrite. A failed read, write or
 * folder creation is thrown as ExportError.
 */
#include "utils/export_file.h"

#include "theme/app_theme.h"
#include "utils/pdf_save.h"
#include "widgets/dialogs.h"
#include "widgets/stock_language.h"

#include "async/awaiters.h"
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <filesystem>
#include <system_error>

namespace exportfile {

namespace {

constexpr double kDialogTextSize = 13;

// Returns a reference to the one static value, so setFolderForTests() assigns through it; while it
// holds nothing, folder() falls back to the temporary folder.
std::optional<QString> &folderOverride()
{
    static std::optional<QString> value;
    return value;
}

ShareHandler &shareHandler()
{
    static ShareHandler handler;
    return handler;
}

std::function<SavedTexts(const QWidget *)> &savedTexts()
{
    static std::function<SavedTexts(const QWidget *)> texts;
    return texts;
}

QByteArray readAll(const QString &path)
{
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        throw ExportError(QStringLiteral("cannot read ") + path);
    return source.readAll();
}

// The arguments are taken by value because the coroutine goes on after its caller's expressions
// are gone. The anchor can be destroyed during a wait, so it is tested again before it serves as
// parent for another dialog.
Task<> shareOnDesktop(QPointer<QWidget> anchor, QString path, QString text, QStringList companions)
{
    if (!anchor)
        co_return;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The dialog deletes itself on closing (WA_DeleteOnClose), so only a QPointer can tell after
    // the wait whether it still exists.
    QPointer<QFileDialog> dialog =
        newSaveDialog(anchor, stock::pick(QStringLiteral("Faylni saqlash"), QStringLiteral("Save file")),
                      QDir(documents).filePath(QFileInfo(path).fileName()), QFileInfo(path).suffix());
    dialog->open();
    const int result = co_await async::signal(dialog.data(), &QDialog::finished);
    // A cancelled dialog, a destroyed one and an empty selection all end as an empty target, which
    // the next test treats as a quiet stop.
    const QString target =
        dialog && result == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString();
    if (target.isEmpty() || !anchor)
        co_return;
    const QFileInfo info(target);
    // QFileDialog itself asks before an existing file is chosen for saving, so the main file needs
    // no confirmReplace() here; the companions, whose names the dialog never saw, do.
    write(info.absolutePath(), info.fileName(), readAll(path));
    for (const QString &companion : std::as_const(companions)) {
        const QString name = QFileInfo(companion).fileName();
        const QString beside = QDir(info.absolutePath()).filePath(name);
        // The user may have saved the main file under a companion's name; copying that companion
        // would then overwrite the file just saved.
        if (QFileInfo(beside) == info)
            continue;
        if (QFileInfo::exists(beside)) {
            const bool replace = co_await pdfsave::confirmReplace(anchor, name);
            if (!anchor)
                co_return;
            // A refusal skips this companion only, and the loop goes on with the next one.
            if (!replace)
                continue;
        }
        write(info.absolutePath(), name, readAll(companion));
    }
    QApplication::clipboard()->setText(text);
    // Calling an empty std::function throws, so the defaults of SavedTexts stand in when no
    // provider was set.
    const SavedTexts texts = savedTexts() ? savedTexts()(anchor) : SavedTexts();
    const bool open =
        co_await showConfirmDialog(anchor, texts.title, info.fileName() + QStringLiteral("\n") + text,
                                   texts.close, texts.openFolder, false);
    if (open)
        QDesktopServices::openUrl(QUrl::fromLocalFile(info.absolutePath()));
}

} // namespace

// Qt's own dialog rather than the system's, so that it speaks the program's language and wears
// its palette and typeface.
QFileDialog *newSaveDialog(QWidget *anchor, const QString &title, const QString &suggested,
                           const QString &suffix)
{
    // The anchor is dereferenced here and for the palette below, so it must not be null; callers
    // test it first.
    auto *dialog = new QFileDialog(anchor->window(), title, suggested);
    dialog->setObjectName(QStringLiteral("saveDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // With the suffix "pdf" the English filter reads "PDF files (*.pdf)".
    dialog->setNameFilter(
        stock::pick(QStringLiteral("%1 fayllar"), QStringLiteral("%1 files")).arg(suffix.toUpper()) +
        QStringLiteral(" (*.") + suffix + QLatin1Char(')'));
    dialog->setLocale(stock::locale());
    dialog->setLabelText(QFileDialog::LookIn,
                         stock::pick(QStringLiteral("Papka:"), QStringLiteral("Folder:")));
    dialog->setLabelText(QFileDialog::FileName,
                         stock::pick(QStringLiteral("Fayl nomi:"), QStringLiteral("File name:")));
    dialog->setLabelText(QFileDialog::FileType,
                         stock::pick(QStringLiteral("Fayl turi:"), QStringLiteral("File type:")));
    dialog->setLabelText(QFileDialog::Accept, stock::pick(QStringLiteral("Saqlash"), QStringLiteral("Save")));
    dialog->setLabelText(QFileDialog::Reject,
                         stock::pick(QStringLiteral("Bekor qilish"), QStringLiteral("Cancel")));
    dialog->setPalette(anchor->window()->palette());
    dialog->setFont(AppFonts::poppins(kDialogTextSize));
    return dialog;
}

QString privateFolder()
{
    // mkpath() also succeeds when the folder is already there, so repeated calls give the same
    // path.
    const QString path = QDir(folder()).filePath(QStringLiteral("tovrel-private"));
    if (!QDir().mkpath(path))
        throw ExportError(QStringLiteral("cannot create ") + path);
    // Readable by the user only, whatever the umask made of it.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// Characters outside the kept set are dropped, not replaced: "5-A №2" becomes "5-A 2", and a name
// written wholly in Cyrillic letters becomes empty.
QString sanitizeName(const QString &name)
{
    QString kept;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
            u == '-')
            kept += c;
        else if (c.isSpace())
            kept += QLatin1Char(' ');
    }
    // The second trim is needed because the cut can end on a blank: 59 letters, a blank and more
    // letters are cut to 60 characters, then trimmed to 59.
    return kept.trimmed().left(kMaxNameLength).trimmed();
}

QString folder()
{
    if (folderOverride())
        return *folderOverride();
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation);
}

void setFolderForTests(std::optional<QString> folder)
{
    folderOverride() = std::move(folder);
}

QString write(const QString &folder, const QString &fileName, const QByteArray &bytes)
{
    if (folder.trimmed().isEmpty())
        throw ExportError(QStringLiteral("no folder to write to"));
    const QFileInfo dir(folder);
    if (!dir.isDir() || !dir.isWritable())
        throw ExportError(QStringLiteral("folder not writable: ") + folder);
    // Both kinds of slash are refused on every platform, and so are "." and "..", so that the
    // joined path stays directly inside the folder.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\')) ||
        fileName == QLatin1String(".") || fileName == QLatin1String(".."))
        throw ExportError(QStringLiteral("bad file name"));
    const QString target = QDir(dir.absoluteFilePath()).filePath(fileName);
    // The partial file lies beside its target, which keeps the later rename within one folder;
    // until then an earlier file of that name stays whole.
    const QString partial = target + QStringLiteral(".part");
    // A ".part" file left by an interrupted run would make the NewOnly open below fail.
    QFile::remove(partial);
    QFile file(partial);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw ExportError(QStringLiteral("cannot create ") + partial);
    // QFile buffers its output, so a full disk may show only at flush(); both the byte count and
    // the flush must succeed.
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    if (!written) {
        QFile::remove(partial);
        throw ExportError(QStringLiteral("cannot write ") + partial);
    }
    // QFile::rename() refuses an existing target, while std::filesystem::rename() replaces it. The
    // error_code form reports failure without throwing, so the partial file can be removed first.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(partial.toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), error);
    if (error) {
        QFile::remove(partial);
        throw ExportError(QStringLiteral("cannot replace ") + target);
    }
    return target;
}

Task<> share(QPointer<QWidget> anchor, QString path, QString text, QStringList companions)
{
    // An empty handler tests false, which is how setShareHandler() with an empty function brings
    // back the desktop steps.
    if (const ShareHandler &handler = shareHandler())
        co_await handler(anchor, path, text);
    else
        co_await shareOnDesktop(anchor, path, text, std::move(companions));
}

void setSavedTexts(std::function<SavedTexts(const QWidget *)> texts)
{
    savedTexts() = std::move(texts);
}

void setShareHandler(ShareHandler handler)
{
    shareHandler() = std::move(handler);
}

} // namespace exportfile
