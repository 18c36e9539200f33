#pragma once

#include "async/task.h"
#include "models/jonli_test.h"
#include "services/json.h"
#include "services/socket/socket_io_client.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class ApiService;

// The monitor's diagnostics: one line per handled channel message, on the console only.
Q_DECLARE_LOGGING_CATEGORY(lcLiveMonitor)

// A value that tells its listeners synchronously whenever a different value is assigned. Texts,
// numbers and flags compare by value; records and lists are held by shared pointer and compare
// by identity, so every received one notifies.
class ObservableBase : public QObject {
    Q_OBJECT
signals:
    void changed();
};

template <typename T> class Observable : public ObservableBase {
public:
    explicit Observable(T initial = T()) : m_value(std::move(initial)) {}
    const T &value() const { return m_value; }
    void set(T value)
    {
        if (m_value == value)
            return;
        m_value = std::move(value);
        emit changed();
    }

private:
    T m_value;
};

// How strictly a record is read: a REST reply of the wrong shape stops its reading; a socket
// payload's value of the wrong kind reads as missing.
enum class Reading { Strict, Lenient };

// One pupil in a live session. Whole numbers are truncated toward zero and kept within int.
struct LiveParticipant {
    QString studentId; // empty when missing
    std::optional<QString> studentName;
    std::optional<QString> studentPhoto;
    std::optional<QString> status;
    int currentQuestion = 0;
    int totalAnswered = 0;
    int correctAnswers = 0;
    int wrongAnswers = 0;
    double scorePercent = 0;
    double totalScore = 0;
    int totalTimeSeconds = 0;
    std::optional<QString> readyAt;
    std::optional<int> rank;

    static LiveParticipant read(const json::Json &object, Reading reading);
    bool operator==(const LiveParticipant &) const = default;
};

struct LiveCounts {
    int ready = 0;
    int active = 0;
    int submitted = 0;
    int joined = 0;

    static LiveCounts read(const json::Json &object, Reading reading);
    bool operator==(const LiveCounts &) const = default;
};

struct LiveAnswer {
    int questionIndex = 0;
    std::optional<QString> selectedAnswer;
    std::optional<QString> correctAnswer;
    bool isCorrect = false;
    double timeSpentSeconds = 0;
};

// The detail step's reply: a participant (required) and the answers in order.
struct LiveStudentDetail {
    LiveParticipant participant;
    QList<LiveAnswer> answers;
    static LiveStudentDetail read(const json::Json &object);
};

using LiveCountsRef = std::shared_ptr<const LiveCounts>;
using LiveLeaderboardRef = std::shared_ptr<const QList<LiveParticipant>>;

// The monitor model: the participant table and the observables, with the algorithms that keep
// them in step with the load step and the channel's events.
class LiveMonitorModel : public QObject {
    Q_OBJECT
public:
    explicit LiveMonitorModel(QObject *parent = nullptr);

    std::optional<QString> sessionId;
    Observable<int> revision{0};
    Observable<LiveCountsRef> counts{std::make_shared<const LiveCounts>()};
    Observable<LiveLeaderboardRef> leaderboard{std::make_shared<const QList<LiveParticipant>>()};
    Observable<QString> sessionStatus{QStringLiteral("waiting")};
    Observable<bool> connected{false};

    // The local clock; tests fix it.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

    // In the order in which each pupil was first inserted since the table was last cleared.
    QList<LiveParticipant> participants() const;
    const LiveParticipant *participant(const QString &studentId) const;
    std::optional<QDateTime> lastSeen(const QString &studentId) const;

    // The load step's reply; stops silently at the first part of the wrong shape.
    void applyMonitorData(const json::Json &data);
    // A channel event from the backend; a payload of the wrong kind is ignored.
    void handleEvent(const QString &event, const json::Json &payload);
    void recomputeLeaderboardLocal();

private:
    void clearTable();
    bool insert(const LiveParticipant &record, const QDateTime &seen);
    void applySnapshot(const json::Json &snapshot);
    void upsert(const QString &event, const json::Json &payload);

    QStringList m_order;
    QHash<QString, LiveParticipant> m_participants;
    QHash<QString, QDateTime> m_lastSeen;
};

// Where the channel goes; tests shorten its times.
struct LiveChannelOptions {
    SocketIoOptions socket;
    // The socket endpoint; by default the REST client's origin.
    std::optional<QUrl> url;
};

// The controller of one live monitor: find or create the live session, load, open the channel,
// start, end, a pupil's detail. It lives as long as its screen; closing it closes the channel.
class LiveMonitor : public QObject {
    Q_OBJECT
public:
    LiveMonitor(ApiService &api, JonliTest test, LiveChannelOptions options = {}, QObject *parent = nullptr);
    ~LiveMonitor() override;

    LiveMonitorModel model;
    Observable<bool> loading{true};
    Observable<QString> startupError;

    // Find or create, initial load, then the channel. Run once.
    Task<> initSession();
    Task<> loadInitial();
    // An error text on failure, nothing on success.
    Task<std::optional<QString>> startSession();
    Task<std::optional<QString>> endSession();
    // Throws the failure (an empty id, a backend error, a reply of the wrong shape).
    Task<LiveStudentDetail> studentDetail(QString studentId);

    SocketIoClient *channel() const { return m_channel; }

private:
    void openChannel();

    ApiService &m_api;
    JonliTest m_test;
    LiveChannelOptions m_options;
    QPointer<SocketIoClient> m_channel;
};
