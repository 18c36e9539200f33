#pragma once

#include "models/teacher_user.h"

#include "async/task.h"
#include <QObject>

#include <optional>

class ApiService;

// The sign-in session: restores it at start, signs in, registers, signs out.
class TeacherAuthState : public QObject {
    Q_OBJECT
public:
    explicit TeacherAuthState(ApiService &api, QObject *parent = nullptr);

    ApiService &api;
    const std::optional<TeacherUser> &teacher() const { return m_teacher; }
    bool isLoading() const { return m_isLoading; }

    Task<std::optional<QString>> login(QString phone, QString password);
    Task<std::optional<QString>> register_(QString firstName, QString lastName, QString password,
                                           QString phone, QString telegramCode);
    Task<> logout();
    Task<std::optional<QString>> setSpecialization(QString key);
    Task<std::optional<QString>> changeSpecialization(QString key);
    void updateLocalName(const QString &firstName, const QString &lastName);

signals:
    void changed();
    // After the teacher was signed out; forced when the backend refused the token. The root puts
    // the sign-in screen in place.
    void signedOut(bool forced);

private:
    enum class Failure { Login, Register, Other };

    Task<> restoreSession();
    void forceLogout();
    QString errorText(const std::exception_ptr &error, Failure kind) const;
    void setTeacher(std::optional<TeacherUser> teacher);

    std::optional<TeacherUser> m_teacher;
    bool m_isLoading = true;
};
