#pragma once

#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

// The key-value preferences: an INI file in the per-user config folder. Writes are visible to
// every later read at once; `sync` puts them on disk.
//
// A value longer than `kFileValueLength` (the cached lists) lives in a file of its own in the cache
// folder instead, so the INI file that every start reads whole stays small. Callers see no
// difference; a file cut short or unreadable reads as no value.
class Preferences {
public:
    static constexpr qsizetype kFileValueLength = 16 * 1024;

    // The cache folder defaults to "cache" beside the file.
    explicit Preferences(const QString &filePath, const QString &cacheFolder = {});
    // The per-user file, or the folder named by TOVREL_CONFIG_DIR (tests, trying by hand).
    static std::unique_ptr<Preferences> open();
    static QString defaultFilePath();
    static QString defaultCacheFolder();

    std::optional<QString> getString(const QString &key) const;
    void setString(const QString &key, const QString &value);
    bool contains(const QString &key) const;
    void remove(const QString &key);
    QStringList keys() const;
    void sync();
    QString filePath() const;
    QString cacheFolder() const { return m_cacheFolder; }

    // The file holding the key's value, when it is kept in one; a big value still in the INI file
    // (an older build's) is moved to its file first.
    std::optional<QString> valueFile(const QString &key) const;
    // Reads a value file; none when it is missing, unreadable or cut short. Safe on any thread.
    static std::optional<QString> readValueFile(const QString &path);

private:
    QString fileOf(const QString &key) const;
    // Moves an older build's big value out of the INI file.
    void moveToFile(const QString &key, const QString &value) const;
    static bool writeValueFile(const QString &path, const QString &value);

    std::unique_ptr<QSettings> m_settings;
    QString m_cacheFolder;
};
