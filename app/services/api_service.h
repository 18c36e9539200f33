#pragma once

#include "services/errors.h"
#include "services/json.h"

#include "async/task.h"
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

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
    Task<> loadToken();

    Preferences &preferences() const { return m_preferences; }
    const QString &baseUrl() const { return m_baseUrl; }

    std::optional<QString> token() const { return m_token; }
    Task<> saveToken(QString token);
    // The removal is visible at once; the task completes when it is written.
    Task<> clearToken();

    // Run after a 401 to a request made while a token was stored; set by the session store.
    std::function<void()> onUnauthorized;

    static const QString currentPlatformName;

    // Sign-in and the signed-in teacher.
    Task<Json> login(QString phone, QString password);
    Task<Json> register_(QString firstName, QString lastName, QString password, QString phone,
                         QString telegramCode);
    Task<Json> getMe();
    Task<> updateSubject(QString subjectKey);
    Task<Json> setSpecialization(QString key);
    Task<Json> changeSpecialization(QString key);
    Task<> registerPushToken(QString token);
    Task<> unregisterPushToken(QString token);

    // Profile fields; only the ones given are sent.
    struct ProfileFields {
        std::optional<QString> firstName;
        std::optional<QString> lastName;
        std::optional<QString> profession;
        std::optional<QString> achievements;
        std::optional<QString> education;
        std::optional<QString> workplace;
        std::optional<QString> additionalInfo;
    };

    // A pupil the teacher adds by hand; the names are required, the rest may be empty.
    struct OfflineSubscriberFields {
        QString firstName;
        QString lastName;
        QString phone;
        QString telegramUsername;
        QString fatherPhone;
        QString fatherTelegramUsername;
        QString motherPhone;
        QString motherTelegramUsername;
        QString joinedAt;
    };

    // What the backend keeps of an uploaded video.
    struct UploadedVideo {
        QString url;
        std::optional<QString> coverUrl;
        std::optional<qint64> durationSeconds;
        std::optional<QString> videoKey;
    };

    // Account: profile, warnings, sessions, devices, Telegram.
    Task<Json> updateProfile(ProfileFields fields);
    Task<Json> updatePhoto(QString photoBase64);
    Task<Json> updateContact(QString phone, QString telegram, QString channel, QString instagram,
                             bool phoneVisible, bool telegramVisible);
    Task<Json> getMyWarnings();
    Task<Json> getSessions();
    Task<> revokeSession(QString platform);
    Task<Json> getMyDevices();
    Task<> revokeDevice(QString deviceId);
    Task<Json> initTelegramRegisterCode(QString phone);
    Task<Json> getTelegramRegisterStatus(QString code);
    Task<bool> verifyTelegramRegisterOtp(QString code, QString otp);
    Task<Json> getTelegramResetLink();
    Task<Json> telegramStatus();
    Task<Json> telegramLink();
    Task<> telegramUnlink();

    // Contents collection, journal groups, folders, order and sharing.
    Task<Json> createContent(QString title, QString type, QString status, Json data,
                             std::optional<QString> description = std::nullopt,
                             std::optional<Json> price = std::nullopt);
    Task<Json> updateContent(QString id, Json fields);
    Task<> deleteContent(QString id);
    // One request for every caller that asks while it is in flight.
    Task<Json> getMyContents();
    // The same list, shared by every caller instead of copied for each.
    Task<std::shared_ptr<const Json>> getMyContentsShared();
    std::optional<Json> getContentsFromCache() const;
    // The same, read on a worker when the cache is big, once for every caller meanwhile; done at
    // once when it is small. None for no cache.
    Task<std::shared_ptr<const Json>> readContentsCache();
    Task<Json> createJournalClass(QString name, QString subjectKey);
    Task<std::optional<Json>> updateJournalClass(QString id, Json group);
    Task<Json> getJournalClasses();
    std::optional<Json> getJournalFromCache() const;
    Task<std::optional<Json>> readJournalCache();
    std::optional<QDateTime> getJournalCacheAt() const;
    Task<Json> getContentFolders(QString category, QString status);
    Task<Json> createContentFolder(QString name, QString category, QString status);
    Task<> renameContentFolder(QString folderId, QString name);
    Task<> deleteContentFolder(QString folderId);
    Task<> moveContentToFolder(QString contentId, std::optional<QString> folderId);
    Task<> reorderPublishedContents(QStringList orderedIds);
    Task<Json> shareTest(QString contentId, QString targetShortCode);
    Task<> unshareTest(QString shareId);
    Task<Json> getSharedTests();
    // Drops the contents and journal caches (pupils' and parents' phones among them) at sign-out,
    // and detaches a contents request still in flight so the next teacher never joins it.
    void clearLocalCaches();

    // Audience: subscribers, announcements, notifications, income, promo codes, sales, assistant.
    Task<Json> getSubscribers();
    Task<Json> getSubscriberDetail(QString id);
    Task<Json> createOfflineSubscriber(OfflineSubscriberFields fields);
    Task<Json> updateOfflineSubscriber(QString id, OfflineSubscriberFields fields);
    Task<Json> getAnnouncements();
    Task<Json> getNotifications();
    Task<> markNotificationRead(QString id);
    Task<> markAllNotificationsRead();
    Task<> deleteNotification(QString id);
    Task<Json> getFinanceStatistics(QString period);
    Task<Json> getFinanceWithdrawals();
    Task<Json> getBalance();
    Task<Json> getSalesHistory();
    Task<qint64> getMyTotalViews();
    Task<Json> getStoryViewers(QString id);
    Task<Json> getVideoWatchers(QString contentId);
    Task<Json> getPromoCodes();
    Task<Json> updatePromoCode(QString id, Json fields);
    Task<> deletePromoCode(QString id);
    Task<Json> sellContent(QString contentId, QString studentShortCode);
    Task<Json> getContentBuyers(QString contentId);
    Task<QStringList> getSoldContentIds();
    Task<Json> getAdPricing();
    Task<Json> sendAssistantMessage(QString message, std::optional<QString> sessionId = std::nullopt);

    // Journal: homework, payments, reminders, attendance, parents, messages, results.
    Task<Json> createHomework(QString guruhId, QString guruhName, QString contentId, QString contentName,
                              QString contentType, QDateTime deadline, QStringList studentIds,
                              int studentCount, std::optional<QString> izoh = std::nullopt);
    Task<Json> getHomeworks();
    Task<> deleteHomework(QString id);
    Task<Json> getHomeworkStats(QString id);
    Task<Json> giveAssignmentStar(QString homeworkId, QString studentId);
    Task<Json> warnAssignmentStudent(QString homeworkId, QString studentId, QString message);
    // Dates are the caller's year-month-day texts; empty subject name and note are left out.
    Task<Json> createJournalPayment(QString groupId, QString guruhStudentId, QString subjectName,
                                    double amount, QString paidDate, QString validFrom, QString validUntil,
                                    QString note);
    Task<Json> getJournalPayments(QString groupId);
    Task<Json> getJournalPaymentsDebtReport(QString groupId);
    Task<Json> warnDebtors(QString groupId, QStringList guruhStudentIds, bool sendToGroup, bool sendToParent);
    Task<bool> getAutoReminderEnabled(QString groupId);
    Task<> setAutoReminderEnabled(QString groupId, bool enabled);
    Task<QString> getWarningTemplate(QString groupId);
    Task<> setWarningTemplate(QString groupId, QString subjectText);
    Task<Json> getAttendanceArchives(QString groupId);
    Task<Json> getAttendanceArchiveDetail(QString archiveId);
    Task<> notifyAttendance(QString groupId, QStringList dates);
    Task<Json> createParentLinkCode(QString guruhStudentId);
    Task<> setParentInfo(QString guruhStudentId, QString parentFullName, QString parentPhone);
    Task<Json> getParentTelegramStatus(QString guruhStudentId);
    Task<Json> getGroupTelegramStatus(QString groupId);
    Task<> sendStudentMessage(QString studentId, QString studentName, QString guruhId, QString message);
    Task<> sendTestResults(QString groupId, Json subjects, Json results);
    Task<Json> getGroupStatistics(QString groupId);

    // Live sessions, problem search, YouTube check and media uploads.
    Task<Json> createLiveSession(QString contentId, QString mode);
    // None when there is no session, and on any failure.
    Task<std::optional<Json>> getLiveSessionByContent(QString contentId);
    Task<Json> startLiveSession(QString sessionId);
    Task<Json> endLiveSession(QString sessionId);
    Task<Json> getLiveMonitorData(QString sessionId);
    Task<Json> getLiveStudentDetail(QString sessionId, QString studentId);
    Task<Json> getLiveResultsByContent(QString contentId);
    Task<Json> checkSimilarMasala(QString text);
    Task<Json> getForeignMasalaContent(QString contentId);
    Task<Json> validateYoutubeUrl(QString youtubeUrl);
    Task<UploadedVideo> uploadVideoFile(QString filePath, Progress progress = {});
    Task<QString> getCoverAtTime(QString videoKey, int seconds);
    Task<Json> parseTestDocument(QString filePath, Progress progress = {});
    Task<QString> uploadBookImage(QByteArray bytes, std::optional<QString> fileName = std::nullopt);
    Task<Json> uploadBookPdfBytes(QByteArray bytes);

    // Mental arithmetic: exercise sets, assignments and olympiads, the workbook.
    Task<Json> createArifmetikaSet(QString title, Json formulaUnits, QString operationType, Json xona,
                                   int qator, int chainCount, double tezlik, bool showAnswerAtEnd,
                                   std::optional<QString> numberPattern, QString difficulty,
                                   std::optional<int> pdfColumns = std::nullopt,
                                   std::optional<int> pdfFontSize = std::nullopt);
    Task<QByteArray> downloadArifmetikaSetPdf(QString setId, bool withAnswers = false,
                                              bool showNumbers = true, bool combined = false);
    Task<Json> createArifmetikaAssignment(QStringList setIds, QString title, QString outputType,
                                          bool isOlympiad, std::optional<QString> groupId = std::nullopt,
                                          std::optional<QStringList> studentIds = std::nullopt,
                                          std::optional<QDateTime> dueAt = std::nullopt);
    Task<Json> getArifmetikaAssignments();
    Task<> deleteArifmetikaAssignment(QString id);
    Task<Json> startArifmetikaOlympiad(QString id);
    Task<Json> finishArifmetikaOlympiad(QString id);
    Task<Json> getArifmetikaMonitor(QString id);
    Task<QByteArray> downloadArifmetikaResultsPdf(QString id);
    Task<qint64> estimateArifmetikaBookPages(std::optional<double> bindingCm, bool combinedAnswers,
                                             QString title, Json topics);
    Task<QByteArray> downloadArifmetikaBookPdf(std::optional<double> bindingCm, bool combinedAnswers,
                                               QString title, Json topics);
    Task<QByteArray> downloadArifmetikaBookAnswersPdf(std::optional<double> bindingCm, QString title,
                                                      Json topics);
    Task<Json> getArifmetikaBookTemplates();
    Task<Json> getArifmetikaBookTemplate(QString id);
    Task<Json> saveArifmetikaBookTemplate(QString name, Json payload);
    Task<> deleteArifmetikaBookTemplate(QString id);

    // Answer keys of paper tests and sheet scanning.
    Task<QString> uploadAnswerKey(QString name, int questionCount, int optionCount, Json variants,
                                  std::optional<QString> guruhId = std::nullopt,
                                  std::optional<QStringList> studentIds = std::nullopt);
    Task<Json> fetchAnswerKeys();
    Task<> deleteAnswerKey(QString keyId);
    Task<Json> scanAnswerSheet(QString keyId, QString imagePath,
                               std::optional<QString> guruhId = std::nullopt,
                               std::optional<QString> studentId = std::nullopt,
                               std::optional<QString> studentName = std::nullopt);
    Task<Json> getScanResults(QString keyId);
    Task<> deleteScanResult(QString keyId, QString resultId);

    // The ISO-8601 text of a date and time: local without a zone designator, UTC with "Z".
    static QString isoDateTime(const QDateTime &value);

    // A caller's value as one path segment: percent-encoded, so "/", "?", "#" or ".." in an id
    // cannot retarget the request; plain ids go out unchanged. "." and ".." throw ArgumentError.
    static QString segment(const QString &value);
    // The same for an id that must be there: an empty one throws ArgumentError too.
    static QString idSegment(const QString &value);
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
    Task<std::optional<Json>> get(QString path);
    Task<std::optional<Json>> post(QString path, Json body);
    Task<std::optional<Json>> patch(QString path, Json body);
    Task<> del(QString path);
    std::optional<Json> parse(const Reply &reply);
    // The JSON of a 2xx reply; none for an empty body.
    static std::optional<Json> parseBody(const Reply &reply);
    // From this size on, a reply is read on a worker thread.
    static constexpr qsizetype kWorkerReplyBytes = 256 * 1024;

    // Shape checks of what parse gave.
    static Json expectObject(std::optional<Json> value, const char *what);
    static Json expectList(std::optional<Json> value, const char *what);

    // Sends one request and reads the whole reply; transport failures throw TransportError. A
    // transfer time-out above 0 ends a request that received nothing for that many milliseconds.
    Task<Reply> send(QByteArray verb, QString path, std::optional<QByteArray> body,
                     int transferTimeoutMs = 0);
    // A multipart POST carrying only the Authorization header.
    Task<Reply> sendMultipart(QString path, QHttpMultiPart *parts);

    // An empty reply counts as an empty list; every item must be an object.
    static Json expectObjectList(std::optional<Json> value, const char *what);
    // The JSON of a 2xx reply read by the operation itself: no empty-body rule.
    static Json decodeJson(const Reply &reply);

    // Multipart pieces.
    static QHttpPart filePart(const QString &field, const QString &fileName, const QString &mediaType);
    static QHttpPart textPart(const QString &field, const QString &value);
    // A file read from disk chunk by chunk; progress gets bytes read / length after every chunk.
    static QIODevice *progressFile(const QString &path, Progress progress, QObject *parent);

    // The largest document a download keeps, and whether a body is a PDF within it.
    static constexpr qsizetype kMaxPdfBytes = 200 * 1024 * 1024;
    static bool looksLikePdf(const QByteArray &body);

private:
    Task<std::optional<Json>> request(QByteArray verb, QString path, std::optional<Json> body,
                                      int transferTimeoutMs = 0);
    Task<Json> signIn(QString path, Json body);

    struct SharedContents;
    Task<> runContentsFetch(std::shared_ptr<SharedContents> shared);
    Task<> runContentsCacheRead(std::shared_ptr<SharedContents> shared);
    Task<std::optional<Json>> readCachedList(QString key);
    Task<> saveCachedList(QString key, const Json &list);
    Task<QByteArray> downloadPdf(QString path, QString failure);
    Task<QByteArray> postForPdf(QString path, Json body, QString failure);

    Preferences &m_preferences;
    std::unique_ptr<TokenVault> m_vault;
    QString m_baseUrl;
    std::optional<QString> m_token;
    std::unique_ptr<QNetworkAccessManager> m_network;
    // The "/contents/my" request in flight, shared by every caller that asks meanwhile.
    std::shared_ptr<SharedContents> m_pendingContents;
    std::shared_ptr<SharedContents> m_pendingContentsCache;
    // Bumped at every cache removal, so a reply that was in flight then is not cached.
    quint64 m_cacheGeneration = 0;
};
