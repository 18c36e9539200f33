#pragma once

#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

// The key-value preferences: an INI file in the per-user config folder. Writes are visible to
// every later read at once; `sync` puts them on disk.
class Preferences {
public:
    explicit Preferences(const QString &filePath);
    // The per-user file, or the folder named by TOVREL_CONFIG_DIR (tests, trying by hand).
    static std::unique_ptr<Preferences> open();
    static QString defaultFilePath();

    std::optional<QString> getString(const QString &key) const;
    void setString(const QString &key, const QString &value);
    bool contains(const QString &key) const;
    void remove(const QString &key);
    QStringList keys() const;
    void sync();
    QString filePath() const;

private:
    std::unique_ptr<QSettings> m_settings;
};
