/*
 * Writes PDF bytes to disk on a worker and asks the user where they should go, with helpers that
 * take path strings apart and build new ones. Both writing tasks end in the same blocking
 * function; one of them retries under a time-stamped name, the other passes the first error on.
 * The path helpers look at text only and accept both kinds of slash on every system. A
 * process-wide handler, when set, answers in place of the file dialog.
 */
#include "utils/pdf_save.h"
#include "async/awaiters.h"
#include "utils/export_file.h"
#include "widgets/dialogs.h"

#include <QDateTime>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace pdfsave {

namespace {

SavePathHandler &savePathHandler()
{
    // Returned by reference so that the setter can replace it; an empty function means that the
    // real dialog is used.
    static SavePathHandler handler;
    return handler;
}

// Runs on a worker: the whole file, flushed, or an error.
void writeNow(const QByteArray &bytes, const QString &path)
{
    // Normally the bytes go to a temporary file that commit() renames over the target, so until
    // then the old file stays whole.
    QSaveFile file(path);
    // A held file cannot be renamed over on Windows; writing in place keeps the fallback meaningful.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        throw ExportError(QStringLiteral("cannot open ") + path + QStringLiteral(": ") + file.errorString());
    // After a short write the commit is skipped, so an incomplete temporary file does not replace
    // the target.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw ExportError(QStringLiteral("cannot write ") + path + QStringLiteral(": ") + file.errorString());
}

int lastSeparator(const QString &path)
{
    // A missing separator counts as -1, so the later one wins in a mixed path: "C:\a/b.pdf" has
    // them at 2 and 4 and gives 4. The result is -1 only when there is neither.
    return std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
}

} // namespace

QString withPdfSuffix(const QString &path)
{
    return path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? path : path + QStringLiteral(".pdf");
}

QChar separatorOf(const QString &path)
{
    const int at = lastSeparator(path);
    return at < 0 ? QLatin1Char('/') : path.at(at);
}

QString folderOf(const QString &path)
{
    const int at = lastSeparator(path);
    return at < 0 ? QString() : path.left(at);
}

QString besidePath(const QString &path, const QString &fileName)
{
    return folderOf(path) + separatorOf(path) + fileName;
}

bool isReservedDeviceName(const QString &path)
{
    static const QRegularExpression reserved(QStringLiteral("^(con|prn|aux|nul|com[1-9]|lpt[1-9])$"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Without a separator this is mid(0), the whole text.
    const QString name = path.mid(lastSeparator(path) + 1);
    // Windows ignores everything from the first dot, and trailing blanks, when it matches a device.
    const QString stem = name.section(QLatin1Char('.'), 0, 0).trimmed();
    // The pattern is anchored at both ends: "nul .tar.pdf" is reduced to "nul" and matches, while
    // "com10.pdf" gives "com10" and does not.
    return reserved.match(stem).hasMatch();
}

QString timeStampedPath(const QString &path)
{
    // Drops the old suffix in any case so that it is not doubled: at millisecond 5000, "a.PDF"
    // becomes "a (5000).pdf".
    const QString stem = path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? path.chopped(4) : path;
    return stem + QStringLiteral(" (") + QString::number(QDateTime::currentMSecsSinceEpoch()) +
           QStringLiteral(").pdf");
}

Task<QString> writeSafely(QByteArray bytes, QString path)
{
    // Named: this compiler destroys temporaries of a co_await expression twice, and the job holds
    // the bytes.
    auto job = [bytes = std::move(bytes), path = std::move(path)] {
        try {
            writeNow(bytes, path);
            return path;
        } catch (const ExportError &) {
            // Any ExportError of the first attempt leads here, a failed open as well as a failed
            // write. The second write has no handler around it, so its error leaves the job and
            // reaches whoever awaits the task.
            const QString fallback = timeStampedPath(path);
            writeNow(bytes, fallback);
            return fallback;
        }
    };
    Task<QString> work = async::onWorker(std::move(job));
    co_return co_await work;
}

Task<> writeFile(QByteArray bytes, QString path)
{
    // Named, job and task: this compiler destroys temporaries of a co_await expression twice.
    auto job = [bytes = std::move(bytes), path = std::move(path)] { writeNow(bytes, path); };
    // One attempt only: the file gets exactly this name or the awaiting caller gets the error.
    Task<> writing = async::onWorker(std::move(job));
    co_await std::move(writing);
}

bool exists(const QString &path)
{
    return QFileInfo::exists(path);
}

Task<bool> confirmReplace(QWidget *anchor, QString fileName)
{
    co_return co_await showConfirmDialog(anchor, QStringLiteral("Fayl mavjud"),
                                         fileName + QStringLiteral(" allaqachon bor. Almashtirilsinmi?"),
                                         QStringLiteral("Bekor qilish"), QStringLiteral("Almashtirish"),
                                         true);
}

Task<std::optional<QString>> askSavePath(QPointer<QWidget> anchor, QString title, QString suggestedName)
{
    // Checked before the anchor, so a handler also answers when the window is already gone.
    if (const SavePathHandler &handler = savePathHandler()) {
        // Named: this compiler destroys temporaries of a co_await expression twice.
        Task<std::optional<QString>> answering = handler(anchor, std::move(title), std::move(suggestedName));
        co_return co_await std::move(answering);
    }
    if (!anchor)
        co_return std::nullopt;
    // A guarded pointer, because the dialog may be destroyed while the coroutine waits; it is
    // tested again before the selection is read.
    QPointer<QFileDialog> dialog =
        exportfile::newSaveDialog(anchor, title, suggestedName, QStringLiteral("pdf"));
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->open();
    const int result = co_await async::signal(dialog.data(), &QDialog::finished);
    const QString chosen =
        dialog && result == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString();
    // A cancelled dialog, a destroyed one and an empty selection all end up here as "no path".
    if (chosen.isEmpty())
        co_return std::nullopt;
    co_return chosen;
}

void setSavePathHandler(SavePathHandler handler)
{
    savePathHandler() = std::move(handler);
}

} // namespace pdfsave
