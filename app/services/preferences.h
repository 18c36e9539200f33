#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QThreadPool>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class ValueFileWrite;

// The key-value preferences: an INI file in the per-user config folder. Writes are visible to
// every later read at once and reach the disk soon after, written and synced on a thread of
// their own; `sync` puts them on disk before it returns.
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
    static std::optional<QByteArray> readValueBytes(const QString &path);

    // A big value of the key to be written to its file on another thread, for a text too long to
    // convert and write without holding the event loop. Reads see the key's previous file until
    // the write lands; a later set or removal of the key wins over a write still running.
    ValueFileWrite writeLater(const QString &key);
    // Runs on the thread that wrote, after each value file is written and synced to disk; shows
    // where the writes run.
    void watchWrites(std::function<void(const QString &path)> watch);
    // Runs on the flush thread after each write of the INI file.
    void watchFlushes(std::function<void()> watch);

private:
    friend class ValueFileWrite;
    struct FileWrites;
    struct IniChanges;

    QString fileOf(const QString &key) const;
    // Moves an older build's big value out of the INI file.
    void moveToFile(const QString &key, const QString &value) const;
    // Takes a number for the key's next write; writes with an older number are dropped.
    quint64 claimFile(const QString &path) const;
    void removeFile(const QString &path) const;
    static bool writeValueFile(FileWrites &writes, const QString &path, quint64 serial,
                               const QByteArray &utf8);

    // Sets (or, with none, removes) the key here at once and queues it for the INI file.
    void changeIni(const QString &key, std::optional<QVariant> value) const;
    // A disk sync takes tens of milliseconds, so changes are written out on the flush thread.
    void flushLater() const;

    QString m_path;
    // The INI file's keys as this process has them; the flush thread alone reads and writes the file.
    mutable QHash<QString, QVariant> m_values;
    QString m_cacheFolder;
    std::shared_ptr<FileWrites> m_writes;
    std::shared_ptr<IniChanges> m_ini;
    mutable std::atomic<bool> m_flushQueued{false};
    // Last, so that it is gone, its flush finished, before the settings it flushes.
    mutable QThreadPool m_flusher;
};

// One write prepared by `Preferences::writeLater`; safe to run on any thread, even after the
// preferences are gone (it then writes nothing).
class ValueFileWrite {
public:
    // False when the file could not be written or a later change of the key came first.
    bool operator()(const QByteArray &utf8) const;

private:
    friend class Preferences;
    ValueFileWrite(std::shared_ptr<Preferences::FileWrites> writes, QString path, quint64 serial)
        : m_writes(std::move(writes)), m_path(std::move(path)), m_serial(serial)
    {
    }
    std::weak_ptr<Preferences::FileWrites> m_writes;
    QString m_path;
    quint64 m_serial;
};
