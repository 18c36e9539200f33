#include "services/preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace {

const QString kValueSuffix = QStringLiteral(".value");
// A value file starts with the byte count of the text after it, so a file cut short is told apart.
constexpr char kHeaderEnd = '\n';
constexpr qsizetype kMaxHeader = 24;

} // namespace

Preferences::Preferences(const QString &filePath, const QString &cacheFolder)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat)),
      m_cacheFolder(cacheFolder.isEmpty() ? QFileInfo(filePath).absolutePath() + QStringLiteral("/cache")
                                          : cacheFolder)
{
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

bool Preferences::writeValueFile(const QString &path, const QString &value)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray bytes = value.toUtf8();
    // Written whole to a temporary file and renamed over the old one: a crash leaves either.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QByteArray::number(bytes.size()) + kHeaderEnd);
    file.write(bytes);
    return file.commit();
}

std::optional<QString> Preferences::readValueFile(const QString &path)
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
    const QByteArray bytes = file.read(length);
    if (bytes.size() != length)
        return std::nullopt;
    return QString::fromUtf8(bytes);
}

void Preferences::moveToFile(const QString &key, const QString &value) const
{
    if (!writeValueFile(fileOf(key), value))
        return; // stays where it is; the next read tries again
    m_settings->remove(key);
    m_settings->sync();
}

std::optional<QString> Preferences::valueFile(const QString &key) const
{
    const QVariant value = m_settings->value(key);
    if (value.isValid()) {
        const QString text = value.toString();
        if (text.size() <= kFileValueLength)
            return std::nullopt;
        moveToFile(key, text);
        if (m_settings->contains(key))
            return std::nullopt;
    }
    const QString path = fileOf(key);
    if (!QFile::exists(path))
        return std::nullopt;
    return path;
}

std::optional<QString> Preferences::getString(const QString &key) const
{
    const QVariant value = m_settings->value(key);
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
    if (value.size() > kFileValueLength && writeValueFile(fileOf(key), value)) {
        if (m_settings->contains(key)) {
            m_settings->remove(key);
            m_settings->sync();
        }
        return;
    }
    QFile::remove(fileOf(key));
    m_settings->setValue(key, value);
    m_settings->sync();
}

bool Preferences::contains(const QString &key) const
{
    return m_settings->contains(key) || QFile::exists(fileOf(key));
}

void Preferences::remove(const QString &key)
{
    QFile::remove(fileOf(key));
    m_settings->remove(key);
    m_settings->sync();
}

QStringList Preferences::keys() const
{
    QStringList result = m_settings->allKeys();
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
    m_settings->sync();
}

QString Preferences::filePath() const
{
    return m_settings->fileName();
}
