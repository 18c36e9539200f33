#include "services/preferences.h"

#include <QDir>
#include <QStandardPaths>

Preferences::Preferences(const QString &filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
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

std::unique_ptr<Preferences> Preferences::open()
{
    return std::make_unique<Preferences>(defaultFilePath());
}

std::optional<QString> Preferences::getString(const QString &key) const
{
    const QVariant value = m_settings->value(key);
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

void Preferences::setString(const QString &key, const QString &value)
{
    m_settings->setValue(key, value);
    m_settings->sync();
}

bool Preferences::contains(const QString &key) const
{
    return m_settings->contains(key);
}

void Preferences::remove(const QString &key)
{
    m_settings->remove(key);
    m_settings->sync();
}

QStringList Preferences::keys() const
{
    return m_settings->allKeys();
}

void Preferences::sync()
{
    m_settings->sync();
}

QString Preferences::filePath() const
{
    return m_settings->fileName();
}
