#pragma once

#include "services/json.h"
#include "state/outcome.h"

#include "async/task.h"
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class ApiService;
class Preferences;

// The teacher's public profile, cached per subject key in the preferences.
class ProfilState : public QObject {
    Q_OBJECT
public:
    ProfilState(Preferences &preferences, ApiService &api,
                std::function<void(QString, QString)> onNameChanged, QString subjectKey,
                QObject *parent = nullptr);

    // Removes the cached profile of every subject key; run at sign-out.
    static void clearStoredProfiles(Preferences &preferences);

    const QString &subjectKey() const { return m_subjectKey; }
    const QString &firstName() const { return m_firstName; }
    const QString &lastName() const { return m_lastName; }
    const QString &subject() const { return m_subject; }
    const std::optional<QString> &photoUrl() const { return m_photoUrl; }
    const QString &profession() const { return m_profession; }
    const QString &achievements() const { return m_achievements; }
    const QString &education() const { return m_education; }
    const QString &workplace() const { return m_workplace; }
    const QString &additionalInfo() const { return m_additionalInfo; }
    const QString &phone() const { return m_phone; }
    const QString &telegram() const { return m_telegram; }
    const QString &channel() const { return m_channel; }
    const QString &instagram() const { return m_instagram; }
    bool phoneVisible() const { return m_phoneVisible; }
    bool telegramVisible() const { return m_telegramVisible; }
    bool telegramLinked() const { return m_telegramLinked; }
    QString fullName() const;

    // Never fails.
    Task<> reload();
    // The folder the chosen profile picture is copied to; a local photo is read from nowhere else.
    static QString photoFolder();
    static bool isOwnPhotoFile(const QString &path);
    // Applied at once; completes when its requests end, with the first one's error text. Names the
    // backend refused are sent again with the next call.
    Task<std::optional<QString>> updateProfile(bool removePhoto, QString firstName, QString lastName,
                                               std::optional<QString> photo = std::nullopt);

    struct Contact {
        QString channel;
        QString instagram;
        QString phone;
        bool phoneVisible = true;
        QString telegram;
        bool telegramVisible = true;
    };
    // Applied at once; completes with the request's error text, the values staying either way.
    Task<std::optional<QString>> updateContact(Contact contact);

    struct Bio {
        QString achievements;
        QString additionalInfo;
        QString education;
        QString profession;
        QString workplace;
    };
    // Applied at once; completes with the request's error text, the values staying either way.
    Task<std::optional<QString>> updateBio(Bio bio);

    Task<> refreshTelegramStatus();
    // The backend's reply with the bot link, or the error text.
    Task<Outcome<json::Json>> requestTelegramLink();
    Task<std::optional<QString>> unlinkTelegram();

signals:
    void changed();

private:
    QString keyOf(const char *field) const;
    void loadFromPrefs();
    void saveToPrefs();
    void applyFromJson(const json::Json &teacher);
    Task<> loadTotalViews();
    Task<std::optional<QString>> convertAndSave(QString path);
    Task<std::optional<QString>> sendPhoto(QString photo);

    Preferences &m_preferences;
    ApiService &m_api;
    std::function<void(QString, QString)> m_onNameChanged;
    QString m_subjectKey;
    quint64 m_generation;

    QString m_firstName;
    QString m_lastName;
    QString m_subject;
    std::optional<QString> m_photoUrl;
    QString m_profession;
    QString m_achievements;
    QString m_education;
    QString m_workplace;
    QString m_additionalInfo;
    QString m_phone;
    QString m_telegram;
    QString m_channel;
    QString m_instagram;
    bool m_phoneVisible = true;
    bool m_telegramVisible = true;
    bool m_telegramLinked = false;
    bool m_namesUnsent = false;
};
