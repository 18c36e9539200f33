/*
 * Holds the signed-in teacher and turns replies and failures of the account requests into state
 * and messages. The constructor hooks into the client's unauthorized callback and starts restoring
 * the session, during which isLoading() stays true. Requests that succeed yield a TeacherUser that
 * goes through setTeacher(), which notifies; those that fail yield a text from errorText(). Both
 * ways of signing out drop the local caches and stored profiles before the teacher is cleared and
 * signedOut() is emitted.
 */
#include "state/teacher_auth_state.h"

#include "services/api_service.h"
#include "services/push_service.h"
#include "state/profil_state.h"

#include <QPointer>

TeacherAuthState::TeacherAuthState(ApiService &api, QObject *parent) : QObject(parent), api(api)
{
    // The client may outlive this object, so the callback holds a QPointer and does nothing once
    // the object is gone.
    api.onUnauthorized = [self = QPointer<TeacherAuthState>(this)] {
        if (self)
            self->forceLogout();
    };
    // Not awaited: the constructor returns while the check may still be running, and changed()
    // tells when it has ended.
    restoreSession();
}

Task<> TeacherAuthState::restoreSession()
{
    QPointer<TeacherAuthState> self(this);
    if (api.token()) {
        // Only noted in the handler and acted on below, because C++ does not allow co_await inside
        // a catch block.
        bool failed = false;
        try {
            const auto reply = co_await api.getMe();
            if (!self)
                co_return;
            m_teacher = TeacherUser::fromJson(reply);
        } catch (const std::exception &) {
            failed = true;
        }
        if (failed) {
            if (!self)
                co_return;
            // Whoever signs in next must not see this session's lists.
            api.clearLocalCaches();
            ProfilState::clearStoredProfiles(api.preferences());
            co_await api.clearToken();
            if (!self)
                co_return;
        }
    }
    // Reached without a token, after a restored session and after a failed one alike, so waiting
    // for isLoading() to turn false ends in each of these cases.
    m_isLoading = false;
    emit changed();
}

QString TeacherAuthState::errorText(const std::exception_ptr &error, Failure kind) const
{
    // Rethrowing is how the type behind an exception_ptr is found. The kind then decides what a
    // status code means: 401 during login is a wrong phone or password, while 401 from
    // setSpecialization() falls through to the general server message. Anything but an
    // ApiException is reported as a failed connection.
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &exception) {
        if (kind == Failure::Login && exception.statusCode == 401)
            return QStringLiteral("Telefon raqam yoki parol noto'g'ri");
        if (kind == Failure::Register && exception.statusCode == 409)
            return QStringLiteral("Bu telefon allaqachon ro'yxatdan o'tgan");
        return QStringLiteral("Server xatosi: ") + exception.message();
    } catch (...) {
        return QStringLiteral("Serverga ulanib bo'lmadi. Backend URL: ") + api.baseUrl();
    }
}

void TeacherAuthState::setTeacher(std::optional<TeacherUser> teacher)
{
    m_teacher = std::move(teacher);
    emit changed();
}

Task<std::optional<QString>> TeacherAuthState::login(QString phone, QString password)
{
    QPointer<TeacherAuthState> self(this);
    std::exception_ptr failure;
    try {
        const auto object = co_await api.login(phone, password);
        const TeacherUser user = TeacherUser::fromJson(object);
        // The sign-in itself has succeeded even if nobody is left to hold the teacher, so the
        // result stays nullopt.
        if (self)
            self->setTeacher(user);
        co_return std::nullopt;
    } catch (...) {
        failure = std::current_exception();
    }
    // The message needs the object's client. Without the object an empty string is returned rather
    // than nullopt, which would mean success.
    co_return self ? self->errorText(failure, Failure::Login) : QString();
}

Task<std::optional<QString>> TeacherAuthState::register_(QString firstName, QString lastName,
                                                         QString password, QString phone,
                                                         QString telegramCode)
{
    QPointer<TeacherAuthState> self(this);
    std::exception_ptr failure;
    try {
        const auto object = co_await api.register_(firstName, lastName, password, phone, telegramCode);
        const TeacherUser user = TeacherUser::fromJson(object);
        if (self)
            self->setTeacher(user);
        co_return std::nullopt;
    } catch (...) {
        failure = std::current_exception();
    }
    co_return self ? self->errorText(failure, Failure::Register) : QString();
}

Task<std::optional<QString>> TeacherAuthState::setSpecialization(QString key)
{
    QPointer<TeacherAuthState> self(this);
    std::exception_ptr failure;
    try {
        const TeacherUser user = TeacherUser::fromJson(co_await api.setSpecialization(key));
        if (self)
            self->setTeacher(user);
        co_return std::nullopt;
    } catch (...) {
        failure = std::current_exception();
    }
    co_return self ? self->errorText(failure, Failure::Other) : QString();
}

Task<std::optional<QString>> TeacherAuthState::changeSpecialization(QString key)
{
    QPointer<TeacherAuthState> self(this);
    std::exception_ptr failure;
    try {
        const TeacherUser user = TeacherUser::fromJson(co_await api.changeSpecialization(key));
        if (self)
            self->setTeacher(user);
        co_return std::nullopt;
    } catch (...) {
        failure = std::current_exception();
    }
    co_return self ? self->errorText(failure, Failure::Other) : QString();
}

Task<> TeacherAuthState::logout()
{
    QPointer<TeacherAuthState> self(this);
    // Comes before clearToken(), so the device is unregistered while the session's token is still
    // held. A failure here does not stop the sign-out.
    if (const auto pushToken = PushService::instance().lastToken) {
        try {
            co_await api.unregisterPushToken(*pushToken);
        } catch (const std::exception &) {
            // The backend forgets stale devices on its own.
        }
        if (!self)
            co_return;
    }
    // Cleared before the next await, after which this object may no longer exist.
    api.clearLocalCaches();
    ProfilState::clearStoredProfiles(api.preferences());
    co_await api.clearToken();
    if (!self)
        co_return;
    // The teacher is cleared first, so whoever handles signedOut() already sees an empty
    // teacher().
    setTeacher(std::nullopt);
    emit signedOut(false);
}

void TeacherAuthState::forceLogout()
{
    api.clearLocalCaches();
    ProfilState::clearStoredProfiles(api.preferences());
    // Several requests may be refused at once. The first finds a teacher, clears it and emits
    // signedOut(true); the second stops here, so the sign-out is announced once. The caches are
    // cleared either way.
    if (!m_teacher)
        return;
    setTeacher(std::nullopt);
    emit signedOut(true);
}

void TeacherAuthState::updateLocalName(const QString &firstName, const QString &lastName)
{
    // Changes only the copy in memory and sends nothing; without a teacher there is no name to
    // change.
    if (!m_teacher)
        return;
    setTeacher(m_teacher->withNames(firstName, lastName));
}
