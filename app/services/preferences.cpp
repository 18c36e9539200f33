#include "services/preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

const QString kValueSuffix = QStringLiteral(".value");
// A value file starts with the byte count of the text after it, so a file cut short is told apart.
constexpr char kHeaderEnd = '\n';
constexpr qsizetype kMaxHeader = 24;

// A value file on its way out keeps this suffix and a serial until the flush thread deletes it.
const QString kGoneSuffix = QStringLiteral(".gone-");

} // namespace

// The INI file's changes that the flush thread has yet to write, in order; none for a removal.
struct Preferences::IniChanges {
    QMutex mutex;
    QList<std::pair<QString, std::optional<QVariant>>> changes;
};

// The newest write of each value file; a file is renamed into place only by the newest one.
struct Preferences::FileWrites {
    QMutex mutex;
    QHash<QString, quint64> latest; // path → serial of the newest write or removal
    quint64 next = 0;
    std::function<void(const QString &path)> watch;
    std::function<void()> flushWatch;
};

Preferences::Preferences(const QString &filePath, const QString &cacheFolder)
    : m_path(filePath),
      m_cacheFolder(cacheFolder.isEmpty() ? QFileInfo(filePath).absolutePath() + QStringLiteral("/cache")
                                          : cacheFolder),
      m_writes(std::make_shared<FileWrites>()), m_ini(std::make_shared<IniChanges>())
{
    // Read once, here. QSettings objects of one file share a lock, which its writer holds while
    // the disk syncs the file; so from now on only the flush thread opens it.
    {
        const QSettings settings(filePath, QSettings::IniFormat);
        const QStringList keys = settings.allKeys();
        for (const QString &key : keys)
            m_values.insert(key, settings.value(key));
    }
    m_flusher.setMaxThreadCount(1);
    // What a run that stopped early left of its removed values.
    m_flusher.start([folder = m_cacheFolder] {
        const QStringList gone = QDir(folder).entryList(
            {QLatin1Char('*') + kValueSuffix + kGoneSuffix + QLatin1Char('*')}, QDir::Files);
        for (const QString &name : gone)
            QFile::remove(folder + QLatin1Char('/') + name);
    });
}

void Preferences::changeIni(const QString &key, std::optional<QVariant> value) const
{
    if (value)
        m_values.insert(key, *value);
    else
        m_values.remove(key);
    {
        const QMutexLocker lock(&m_ini->mutex);
        m_ini->changes.append({key, std::move(value)});
    }
    flushLater();
}

void Preferences::flushLater() const
{
    if (m_flushQueued.exchange(true))
        return;
    m_flusher.start([this, path = m_path, ini = m_ini] {
        // A change made while this one writes queues the next.
        m_flushQueued = false;
        QList<std::pair<QString, std::optional<QVariant>>> changes;
        {
            const QMutexLocker lock(&ini->mutex);
            changes = std::exchange(ini->changes, {});
        }
        if (!changes.isEmpty()) {
            QSettings settings(path, QSettings::IniFormat);
            for (const auto &[key, value] : std::as_const(changes)) {
                if (value)
                    settings.setValue(key, *value);
                else
                    settings.remove(key);
            }
            settings.sync();
        }
        QMutexLocker lock(&m_writes->mutex);
        const std::function<void()> watch = m_writes->flushWatch;
        lock.unlock();
        if (watch)
            watch();
    });
}

void Preferences::watchFlushes(std::function<void()> watch)
{
    const QMutexLocker lock(&m_writes->mutex);
    m_writes->flushWatch = std::move(watch);
}

QString Preferences::defaultFilePath()
{
    QString folder = qEnvironmentVariable("TOVREL_CONFIG_DIR");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                 QStringLiteral("/tovrel_teacher");
    QDir().mkpath(folder);
    return folder + QStringLiteral("/preferences.ini");
}

QString Preferences::defaultCacheFolder()
{
    // A folder given for trying by hand or a test keeps its caches inside it.
    const QString folder = qEnvironmentVariable("TOVREL_CONFIG_DIR");
    if (!folder.isEmpty())
        return folder + QStringLiteral("/cache");
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/tovrel_teacher");
}

std::unique_ptr<Preferences> Preferences::open()
{
    return std::make_unique<Preferences>(defaultFilePath(), defaultCacheFolder());
}

QString Preferences::fileOf(const QString &key) const
{
    // Percent-encoded, dots too, so no key can name a path outside the folder or a hidden file.
    return m_cacheFolder + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(key, {}, ".")) +
           kValueSuffix;
}

quint64 Preferences::claimFile(const QString &path) const
{
    const QMutexLocker lock(&m_writes->mutex);
    const quint64 serial = ++m_writes->next;
    m_writes->latest.insert(path, serial);
    return serial;
}

void Preferences::removeFile(const QString &path) const
{
    QString gone;
    {
        const QMutexLocker lock(&m_writes->mutex);
        // A write still running for the old value must not bring its file back.
        m_writes->latest.insert(path, ++m_writes->next);
        // Only renamed here: freeing a big file's blocks can take the disk long, and this is the
        // window's thread. The flush thread deletes it.
        gone = path + kGoneSuffix + QString::number(m_writes->next);
        if (!QFile::exists(path) || !QFile::rename(path, gone))
            return;
    }
    m_flusher.start([gone] { QFile::remove(gone); });
}

bool Preferences::writeValueFile(FileWrites &writes, const QString &path, quint64 serial,
                                 const QByteArray &utf8)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Written whole to a temporary file and renamed over the old one: a crash leaves either.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QByteArray::number(utf8.size()) + kHeaderEnd);
    file.write(utf8);
    // Synced before the lock is taken: the commit's own sync then finds nothing left to do, and the
    // UI thread, which takes the lock for every change of a key, never waits on the disk.
    file.flush();
#ifdef Q_OS_UNIX
    (void)::fsync(file.handle());
#endif
    QMutexLocker lock(&writes.mutex);
    if (writes.latest.value(path) != serial) {
        lock.unlock();
        file.cancelWriting();
        file.commit();
        return false;
    }
    // The file it replaces keeps a second name until the lock is let go, so that the rename does
    // not free its blocks while the window's thread may wait for the lock.
    QString replaced;
#ifdef Q_OS_UNIX
    replaced = path + kGoneSuffix + QString::number(serial);
    if (::link(QFile::encodeName(path).constData(), QFile::encodeName(replaced).constData()) != 0)
        replaced.clear();
#endif
    const bool written = file.commit();
    const std::function<void(const QString &)> watch = writes.watch;
    lock.unlock();
    if (!replaced.isEmpty())
        QFile::remove(replaced);
    if (written && watch)
        watch(path);
    return written;
}

void Preferences::watchWrites(std::function<void(const QString &path)> watch)
{
    const QMutexLocker lock(&m_writes->mutex);
    m_writes->watch = std::move(watch);
}

bool ValueFileWrite::operator()(const QByteArray &utf8) const
{
    const std::shared_ptr<Preferences::FileWrites> writes = m_writes.lock();
    return writes && Preferences::writeValueFile(*writes, m_path, m_serial, utf8);
}

ValueFileWrite Preferences::writeLater(const QString &key)
{
    // From now on the INI file holds nothing of the key, so no older value there hides the file.
    if (m_values.contains(key))
        changeIni(key, std::nullopt);
    const QString path = fileOf(key);
    return ValueFileWrite(m_writes, path, claimFile(path));
}

std::optional<QString> Preferences::readValueFile(const QString &path)
{
    const std::optional<QByteArray> bytes = readValueBytes(path);
    if (!bytes)
        return std::nullopt;
    return QString::fromUtf8(*bytes);
}

std::optional<QByteArray> Preferences::readValueBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray header = file.readLine(kMaxHeader);
    if (!header.endsWith(kHeaderEnd))
        return std::nullopt;
    bool ok = false;
    const qint64 length = header.chopped(1).toLongLong(&ok);
    if (!ok || length < 0 || file.size() - file.pos() != length)
        return std::nullopt;
    QByteArray bytes = file.read(length);
    if (bytes.size() != length)
        return std::nullopt;
    return bytes;
}

void Preferences::moveToFile(const QString &key, const QString &value) const
{
    const QString path = fileOf(key);
    if (!writeValueFile(*m_writes, path, claimFile(path), value.toUtf8()))
        return; // stays where it is; the next read tries again
    changeIni(key, std::nullopt);
}

std::optional<QString> Preferences::valueFile(const QString &key) const
{
    const QVariant value = m_values.value(key);
    if (value.isValid()) {
        const QString text = value.toString();
        if (text.size() <= kFileValueLength)
            return std::nullopt;
        moveToFile(key, text);
        if (m_values.contains(key))
            return std::nullopt;
    }
    const QString path = fileOf(key);
    if (!QFile::exists(path))
        return std::nullopt;
    return path;
}

std::optional<QString> Preferences::getString(const QString &key) const
{
    const QVariant value = m_values.value(key);
    if (value.isValid()) {
        QString text = value.toString();
        if (text.size() > kFileValueLength)
            moveToFile(key, text);
        return text;
    }
    return readValueFile(fileOf(key));
}

void Preferences::setString(const QString &key, const QString &value)
{
    const QString path = fileOf(key);
    if (value.size() > kFileValueLength && writeValueFile(*m_writes, path, claimFile(path), value.toUtf8())) {
        if (m_values.contains(key))
            changeIni(key, std::nullopt);
        return;
    }
    removeFile(path);
    changeIni(key, value);
}

bool Preferences::contains(const QString &key) const
{
    return m_values.contains(key) || QFile::exists(fileOf(key));
}

void Preferences::remove(const QString &key)
{
    removeFile(fileOf(key));
    changeIni(key, std::nullopt);
}

QStringList Preferences::keys() const
{
    QStringList result = m_values.keys();
    result.sort();
    const QStringList files =
        QDir(m_cacheFolder).entryList({QLatin1Char('*') + kValueSuffix}, QDir::Files, QDir::Name);
    for (const QString &name : files) {
        const QString key = QUrl::fromPercentEncoding(name.chopped(kValueSuffix.size()).toLatin1());
        if (!result.contains(key))
            result.append(key);
    }
    return result;
}

void Preferences::sync()
{
    flushLater();
    m_flusher.waitForDone();
}

QString Preferences::filePath() const
{
    return m_path;
}
