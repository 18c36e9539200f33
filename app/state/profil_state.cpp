/*
 * Keeps the teacher's profile in step between the fields here, text entries in the preferences and
 * the backend. Construction fills the fields from the preferences; a reload overwrites them from
 * the backend's reply and stores them again. Edits to names, photo, contact and bio are applied,
 * saved and announced before their request ends, and a failure comes back as an error text.
 * Coroutines that use the object after a suspension check a QPointer first. All stores share one
 * generation counter, which ends the writing of older stores once the profiles are cleared.
 */
#include "state/profil_state.h"

#include "services/api_service.h"
#include "services/preferences.h"

#include "async/awaiters.h"
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

using json::Json;

namespace {

// clearStoredProfiles finds entries by these names, so a field added to saveToPrefs must be added
// here too, or it outlives the sign-out.
const char *const kFieldKeys[] = {
    "p_firstName",    "p_lastName",  "p_subject",   "p_photoPath",      "p_profession",
    "p_achievements", "p_education", "p_workplace", "p_additionalInfo", "p_phone",
    "p_telegram",     "p_channel",   "p_instagram", "p_phoneVisible",   "p_telegramVisible",
};

// Bumped at every removal of the stored profiles: a store made before it never writes again,
// so a reply that lands after a sign-out cannot bring the previous teacher's profile back.
quint64 s_generation = 0;

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// The current generation is remembered here, so this store may write only until the next
// clearStoredProfiles.
ProfilState::ProfilState(Preferences &preferences, ApiService &api,
                         std::function<void(QString, QString)> onNameChanged, QString subjectKey,
                         QObject *parent)
    : QObject(parent), m_preferences(preferences), m_api(api), m_onNameChanged(std::move(onNameChanged)),
      m_subjectKey(std::move(subjectKey)), m_generation(s_generation)
{
    loadFromPrefs();
}

void ProfilState::clearStoredProfiles(Preferences &preferences)
{
    ++s_generation;
    const QStringList keys = preferences.keys();
    for (const QString &key : keys) {
        // Subject keys are not known here, so entries are matched by their ending: "math_p_phone"
        // ends with "_p_phone" and goes. Any other preference with such an ending would go as
        // well.
        for (const char *field : kFieldKeys) {
            if (key.endsWith(QLatin1Char('_') + QLatin1String(field))) {
                preferences.remove(key);
                break;
            }
        }
    }
}

QString ProfilState::keyOf(const char *field) const
{
    return m_subjectKey + QLatin1Char('_') + QLatin1String(field);
}

QString ProfilState::fullName() const
{
    // Trimming drops the joining space when either name is empty.
    return (m_firstName + QLatin1Char(' ') + m_lastName).trimmed();
}

void ProfilState::loadFromPrefs()
{
    auto text = [this](const char *field) {
        return m_preferences.getString(keyOf(field)).value_or(QString());
    };
    // Only the exact text "false" reads as false; a missing entry counts as visible.
    auto flag = [this](const char *field) {
        return m_preferences.getString(keyOf(field)).value_or(QStringLiteral("true")) !=
               QLatin1String("false");
    };
    m_firstName = text("p_firstName");
    m_lastName = text("p_lastName");
    m_subject = text("p_subject");
    m_photoUrl = m_preferences.getString(keyOf("p_photoPath"));
    m_profession = text("p_profession");
    m_achievements = text("p_achievements");
    m_education = text("p_education");
    m_workplace = text("p_workplace");
    m_additionalInfo = text("p_additionalInfo");
    m_phone = text("p_phone");
    m_telegram = text("p_telegram");
    m_channel = text("p_channel");
    m_instagram = text("p_instagram");
    m_phoneVisible = flag("p_phoneVisible");
    m_telegramVisible = flag("p_telegramVisible");
}

void ProfilState::saveToPrefs()
{
    // Only the writing stops for an outdated store; its fields in memory still change.
    if (m_generation != s_generation)
        return;
    auto put = [this](const char *field, const QString &value) {
        m_preferences.setString(keyOf(field), value);
    };
    put("p_firstName", m_firstName);
    put("p_lastName", m_lastName);
    put("p_subject", m_subject);
    // Without a photo the entry is removed, so the next load finds none instead of the old one.
    if (m_photoUrl)
        put("p_photoPath", *m_photoUrl);
    else
        m_preferences.remove(keyOf("p_photoPath"));
    put("p_profession", m_profession);
    put("p_achievements", m_achievements);
    put("p_education", m_education);
    put("p_workplace", m_workplace);
    put("p_additionalInfo", m_additionalInfo);
    put("p_phone", m_phone);
    put("p_telegram", m_telegram);
    put("p_channel", m_channel);
    put("p_instagram", m_instagram);
    put("p_phoneVisible", boolText(m_phoneVisible));
    put("p_telegramVisible", boolText(m_telegramVisible));
}

// Names, phone and the Telegram link pass their current value as the fallback for a missing entry;
// the other fields do not carry theirs over. The subject is not read from the reply and stays as
// the preferences gave it.
void ProfilState::applyFromJson(const Json &teacher)
{
    // In this order: a value of the wrong kind stops here, the fields before it stay applied.
    m_firstName = json::optionalText(teacher, "firstName", m_firstName);
    m_lastName = json::optionalText(teacher, "lastName", m_lastName);
    m_profession = json::optionalText(teacher, "profession");
    m_achievements = json::optionalText(teacher, "achievements");
    m_education = json::optionalText(teacher, "education");
    m_workplace = json::optionalText(teacher, "workplace");
    m_additionalInfo = json::optionalText(teacher, "additionalInfo");
    m_phone = json::optionalText(teacher, "phone", m_phone);
    m_telegram = json::optionalText(teacher, "telegram");
    m_channel = json::optionalText(teacher, "channel");
    m_instagram = json::optionalText(teacher, "instagram");
    m_photoUrl = json::nullableText(teacher, "photoUrl");
    m_telegramLinked = json::flag(teacher, "telegramLinked", m_telegramLinked);
    m_phoneVisible = json::flag(teacher, "phoneVisible", true);
    m_telegramVisible = json::flag(teacher, "telegramVisible", true);
}

Task<> ProfilState::reload()
{
    QPointer<ProfilState> self(this);
    ApiService &client = m_api;
    if (!client.token())
        co_return;
    try {
        const Json teacher = co_await client.getMe();
        if (!self)
            co_return;
        // If this throws, the save and the signal below are skipped, so a half-applied reply is
        // not stored by this call.
        applyFromJson(teacher);
        saveToPrefs();
        emit changed();
    } catch (...) {
        // The cached profile stays shown.
    }
    // Also runs after a failed request. It is not awaited, so reload can end before the views
    // arrive.
    if (self)
        loadTotalViews();
}

Task<> ProfilState::loadTotalViews()
{
    QPointer<ProfilState> self(this);
    ApiService &client = m_api;
    if (!client.token())
        co_return;
    try {
        co_await client.getMyTotalViews();
    } catch (...) {
        co_return;
    }
    if (self)
        emit self->changed();
}

QString ProfilState::photoFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/profile_photo");
}

namespace {

// A picture copied by the edit page is small; anything larger is no copy of ours.
constexpr qint64 kMaxPhotoBytes = 4 * 1024 * 1024;

} // namespace

// Only a file inside the photo folder is read: a path from the preferences may name anything.
bool ProfilState::isOwnPhotoFile(const QString &path)
{
    // Network-style paths are turned away before QFileInfo looks them up, as resolving one can
    // reach out to a share.
    if (path.startsWith(QLatin1String("//")) || path.startsWith(QLatin1String("\\\\")))
        return false;
    // canonicalFilePath resolves links and ".." and gives an empty text for something that does
    // not exist, so a missing folder or file is refused below.
    const QString root = QFileInfo(photoFolder()).canonicalFilePath();
    const QString real = QFileInfo(path).canonicalFilePath();
    // The added slash matters: without it a sibling folder such as "profile_photo_old" would pass
    // as being inside "profile_photo".
    return !root.isEmpty() && !real.isEmpty() && real.startsWith(root + QLatin1Char('/'));
}

// Turns the request's exception into an error text, so updateProfile can await it without a try of
// its own.
Task<std::optional<QString>> ProfilState::sendPhoto(QString photo)
{
    ApiService &client = m_api;
    try {
        co_await client.updatePhoto(photo);
    } catch (...) {
        co_return errorText(std::current_exception());
    }
    co_return std::nullopt;
}

Task<std::optional<QString>> ProfilState::updateProfile(bool removePhoto, QString firstName, QString lastName,
                                                        std::optional<QString> photo)
{
    QPointer<ProfilState> self(this);
    ApiService &client = m_api;
    // Compared before the fields are overwritten. An empty name means "leave as it is" and never
    // counts as a change.
    const bool namesChanged =
        (!firstName.isEmpty() && firstName != m_firstName) || (!lastName.isEmpty() && lastName != m_lastName);
    if (!firstName.isEmpty())
        m_firstName = firstName;
    if (!lastName.isEmpty())
        m_lastName = lastName;
    // Names refused earlier go out again even if this call does not change them; the callback
    // below runs only for a real change.
    const bool sendNames = namesChanged || m_namesUnsent;
    if (namesChanged && m_onNameChanged)
        m_onNameChanged(m_firstName, m_lastName);
    // Copied before changed() is emitted, so a listener that edits the profile cannot alter what
    // this call sends.
    const QString sentFirst = m_firstName;
    const QString sentLast = m_lastName;

    std::optional<QString> error;
    // Holds the photo's task while the names are sent; it is awaited at the end.
    std::optional<Task<std::optional<QString>>> photoStep;
    if (removePhoto) {
        m_photoUrl.reset();
        saveToPrefs();
        emit changed();
        photoStep.emplace(sendPhoto(QString()));
    } else if (!photo) {
        saveToPrefs();
        emit changed();
    } else if (photo->startsWith(QLatin1String("data:")) || photo->startsWith(QLatin1String("http"))) {
        // A data or http address is kept and sent as it is; anything else is taken as a local path
        // and goes to convertAndSave.
        m_photoUrl = *photo;
        saveToPrefs();
        emit changed();
        photoStep.emplace(sendPhoto(*photo));
    } else {
        // Stores the names now; convertAndSave sets and saves the photo itself.
        saveToPrefs();
        emit changed();
        photoStep.emplace(convertAndSave(*photo));
    }

    if (sendNames) {
        ApiService::ProfileFields fields;
        fields.firstName = sentFirst;
        fields.lastName = sentLast;
        try {
            // The unsent mark lives in memory only, so a retry is remembered just as long as this
            // store exists.
            co_await client.updateProfile(fields);
            if (self)
                self->m_namesUnsent = false;
        } catch (...) {
            error = errorText(std::current_exception());
            if (self)
                self->m_namesUnsent = true;
        }
    }
    if (photoStep) {
        const std::optional<QString> photoError = co_await std::move(*photoStep);
        // The names' error wins: if both requests fail, the photo's text is dropped.
        if (!error)
            error = photoError;
    }
    co_return error;
}

Task<std::optional<QString>> ProfilState::convertAndSave(QString path)
{
    QPointer<ProfilState> self(this);
    ApiService &client = m_api;
    std::optional<QString> error;
    if (!isOwnPhotoFile(path)) {
        error = QStringLiteral("rasm topilmadi");
    } else {
        // Captures the path by value and nothing of this object, which may be destroyed while the
        // worker reads. A file that cannot be opened or exceeds 4,194,304 bytes gives empty bytes,
        // just like an empty file; exactly that size is still read.
        auto read = [path]() -> QByteArray {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPhotoBytes)
                return QByteArray();
            return file.readAll();
        };
        // Named, job and task: this compiler destroys temporaries of a co_await expression twice.
        Task<QByteArray> reading = async::onWorker(std::move(read));
        const QByteArray bytes = co_await std::move(reading);
        // With the object gone before the upload, nothing is sent and no error is reported.
        if (!self)
            co_return std::nullopt;
        if (bytes.isEmpty()) {
            error = QStringLiteral("rasm o'qilmadi");
        } else {
            // Base64 makes 4 characters of every 3 bytes, so the largest accepted file becomes
            // 5,592,408 characters plus the prefix. The same text goes to the preferences and to
            // the backend.
            const QString url =
                QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(bytes.toBase64());
            m_photoUrl = url;
            saveToPrefs();
            emit changed();
            try {
                co_await client.updatePhoto(url);
            } catch (...) {
                error = errorText(std::current_exception());
            }
            // Only the local path is used from here, so the copy is removed even if the object
            // went away during the upload.
            if (!error) {
                // The backend holds the picture now; the copy is no longer needed.
                QFile::remove(path);
                co_return std::nullopt;
            }
        }
    }
    // Reached only after a failure: a path outside the folder, unreadable bytes or a refused
    // upload. The error is therefore set in each case.
    if (!self)
        co_return error;
    // Kept as the path, so the next save tries the upload again.
    m_photoUrl = path;
    saveToPrefs();
    emit changed();
    co_return error;
}

Task<std::optional<QString>> ProfilState::updateContact(Contact contact)
{
    // No QPointer is needed, as nothing after the request touches this object; the contact is a
    // by-value parameter and lives as long as the coroutine.
    ApiService &client = m_api;
    m_phone = contact.phone;
    m_telegram = contact.telegram;
    m_channel = contact.channel;
    m_instagram = contact.instagram;
    m_phoneVisible = contact.phoneVisible;
    m_telegramVisible = contact.telegramVisible;
    saveToPrefs();
    emit changed();
    try {
        co_await client.updateContact(contact.phone, contact.telegram, contact.channel, contact.instagram,
                                      contact.phoneVisible, contact.telegramVisible);
    } catch (...) {
        // Kept here; the next reload brings the backend's values.
        co_return errorText(std::current_exception());
    }
    co_return std::nullopt;
}

Task<std::optional<QString>> ProfilState::updateBio(Bio bio)
{
    ApiService &client = m_api;
    m_profession = bio.profession;
    m_achievements = bio.achievements;
    m_education = bio.education;
    m_workplace = bio.workplace;
    m_additionalInfo = bio.additionalInfo;
    saveToPrefs();
    emit changed();
    // Only the bio fields are filled in; the names are left unset, as updateProfile sends those.
    ApiService::ProfileFields fields;
    fields.profession = bio.profession;
    fields.achievements = bio.achievements;
    fields.education = bio.education;
    fields.workplace = bio.workplace;
    fields.additionalInfo = bio.additionalInfo;
    try {
        co_await client.updateProfile(fields);
    } catch (...) {
        co_return errorText(std::current_exception());
    }
    co_return std::nullopt;
}

Task<> ProfilState::refreshTelegramStatus()
{
    QPointer<ProfilState> self(this);
    ApiService &client = m_api;
    try {
        const Json reply = co_await client.telegramStatus();
        if (!self)
            co_return;
        // A reply without the flag keeps the current state. The link state is not stored in the
        // preferences, so a new store starts with false until a reply tells otherwise.
        m_telegramLinked = json::flag(reply, "linked", m_telegramLinked);
        emit changed();
    } catch (...) {
    }
}

// Changes nothing in the profile. Either the value or the error is set, so callers must check ok()
// before using the value.
Task<Outcome<Json>> ProfilState::requestTelegramLink()
{
    ApiService &client = m_api;
    Outcome<Json> outcome;
    try {
        outcome.value = co_await client.telegramLink();
    } catch (...) {
        outcome.error = errorText(std::current_exception());
    }
    co_return outcome;
}

Task<std::optional<QString>> ProfilState::unlinkTelegram()
{
    QPointer<ProfilState> self(this);
    ApiService &client = m_api;
    try {
        co_await client.telegramUnlink();
    } catch (...) {
        co_return errorText(std::current_exception());
    }
    // Unlike contact and bio, this is applied only after the backend has agreed, so a refusal
    // leaves the link shown.
    if (self) {
        m_telegramLinked = false;
        emit changed();
    }
    co_return std::nullopt;
}
