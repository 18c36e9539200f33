#pragma once

#include "services/errors.h"
#include "services/json.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

class Preferences;
class TokenVault;
class QHttpMultiPart;
class QHttpPart;
class QIODevice;
class QNetworkAccessManager;

// The one client of the REST backend. Operations raise AppError subclasses; see errors.h.
class ApiService : public QObject {
    Q_OBJECT
public:
    using Json = json::Json;
    using Progress = std::function<void(double)>;

    // A reply as the transport delivered it.
    struct Reply {
        int status = 0;
        QByteArray contentType;
        QByteArray body;
    };

    ApiService(Preferences &preferences, std::unique_ptr<TokenVault> vault, QString baseUrl,
               QObject *parent = nullptr);
    ~ApiService() override;

    // Reads the stored token once, before the first request.
    QCoro::Task<> loadToken();

    Preferences &preferences() const { return m_preferences; }
    const QString &baseUrl() const { return m_baseUrl; }

    std::optional<QString> token() const { return m_token; }
    QCoro::Task<> saveToken(QString token);
    // The removal is visible at once; the task completes when it is written.
    QCoro::Task<> clearToken();

    // Run after a 401 to a request made while a token was stored; set by the session store.
    std::function<void()> onUnauthorized;

    static const QString currentPlatformName;

    // Sign-in and the signed-in teacher.
    QCoro::Task<Json> login(QString phone, QString password);
    QCoro::Task<Json> register_(QString firstName, QString lastName, QString password, QString phone,
                                QString telegramCode);
    QCoro::Task<Json> getMe();
    QCoro::Task<> updateSubject(QString subjectKey);
    QCoro::Task<Json> setSpecialization(QString key);
    QCoro::Task<Json> changeSpecialization(QString key);
    QCoro::Task<> registerPushToken(QString token);
    QCoro::Task<> unregisterPushToken(QString token);

    // A caller's value as one path segment: percent-encoded, so "/", "?", "#" or ".." in an id
    // cannot retarget the request; plain ids go out unchanged.
    static QString segment(const QString &value);
    // "?k=v&…" from the pairs, values percent-encoded; pairs with an unset value are left out.
    static QString query(std::initializer_list<std::pair<const char *, std::optional<QString>>> pairs);
    // The multipart file name: the text after the last "\" or "/".
    static QString fileNameOf(const QString &path);

    // The body text in the reply's character set.
    static QString decodeBody(const Reply &reply);
    // The message of a failed reply: its "message" when the body is an object that holds one.
    static QString errorMessage(const Reply &reply);

protected:
    QHash<QString, QString> headers() const;
    QCoro::Task<std::optional<Json>> get(QString path);
    QCoro::Task<std::optional<Json>> post(QString path, Json body);
    QCoro::Task<std::optional<Json>> patch(QString path, Json body);
    QCoro::Task<> del(QString path);
    std::optional<Json> parse(const Reply &reply);

    // Shape checks of what parse gave.
    static Json expectObject(std::optional<Json> value, const char *what);
    static Json expectList(std::optional<Json> value, const char *what);

    // Sends one request and reads the whole reply; transport failures throw TransportError.
    QCoro::Task<Reply> send(QByteArray verb, QString path, std::optional<QByteArray> body);
    // A multipart POST carrying only the Authorization header.
    QCoro::Task<Reply> sendMultipart(QString path, QHttpMultiPart *parts);

    // Multipart pieces.
    static QHttpPart filePart(const QString &field, const QString &fileName, const QString &mediaType);
    static QHttpPart textPart(const QString &field, const QString &value);
    // A file read from disk chunk by chunk; progress gets bytes read / length after every chunk.
    static QIODevice *progressFile(const QString &path, Progress progress, QObject *parent);

private:
    QCoro::Task<std::optional<Json>> request(QByteArray verb, QString path, std::optional<Json> body);
    QCoro::Task<Json> signIn(QString path, Json body);

    Preferences &m_preferences;
    std::unique_ptr<TokenVault> m_vault;
    QString m_baseUrl;
    std::optional<QString> m_token;
    std::unique_ptr<QNetworkAccessManager> m_network;
};
