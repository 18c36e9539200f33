/*
 * Follows one live test session: finds or creates it, loads its current state over HTTP, then
 * keeps it current from socket events. LiveMonitor owns the requests and the channel, while
 * LiveMonitorModel holds the pupils' table, counts, leaderboard and session status. JSON is read
 * in two ways: the HTTP replies strictly, where a wrong kind of value throws, and the socket
 * payloads leniently, where it counts as missing. The session id must be known before the first
 * load and before the channel opens.
 */
#include "state/live_monitor.h"

#include "services/api_service.h"
#include "services/errors.h"

#include <algorithm>
#include <climits>
#include <cmath>

// Traces of every live event, for a developer who turns them on (QT_LOGGING_RULES=tovrel.live.debug=true).
Q_LOGGING_CATEGORY(lcLiveMonitor, "tovrel.live", QtInfoMsg)

namespace {

using json::Json;

[[noreturn]] void wrongKind(const char *key)
{
    throw TypeError(QStringLiteral("unexpected kind of value for \"%1\"").arg(QLatin1String(key)));
}

// The value under key unless it is missing or null.
const Json *present(const Json &object, const char *key)
{
    const Json *value = json::find(object, key);
    return value && !value->is_null() ? value : nullptr;
}

// A missing or null value gives none in both readings. They differ only for a value of another
// kind, such as a number: Strict throws, Lenient gives none.
std::optional<QString> textOf(const Json &object, const char *key, Reading reading)
{
    const Json *value = present(object, key);
    if (!value)
        return std::nullopt;
    if (value->is_string())
        return json::qstr(value->get<std::string>());
    if (reading == Reading::Strict)
        wrongKind(key);
    return std::nullopt;
}

std::optional<double> realOf(const Json &object, const char *key, Reading reading)
{
    const Json *value = present(object, key);
    if (!value)
        return std::nullopt;
    if (value->is_number()) {
        const double real = value->get<double>();
        // An infinite or NaN number is treated like a value of the wrong kind, so callers only get
        // finite numbers.
        if (std::isfinite(real))
            return real;
    }
    if (reading == Reading::Strict)
        wrongKind(key);
    return std::nullopt;
}

// Truncated toward zero, then kept within int: a peer's 1e300 must not overflow the conversion.
std::optional<int> wholeOf(const Json &object, const char *key, Reading reading)
{
    const std::optional<double> real = realOf(object, key, reading);
    if (!real)
        return std::nullopt;
    // The clamp has to come before the cast, because casting a double outside int's range is
    // undefined. So -2.7 becomes -2 and 1e300 becomes INT_MAX.
    return int(std::clamp(std::trunc(*real), double(INT_MIN), double(INT_MAX)));
}

LiveAnswer readAnswer(const Json &object, int position)
{
    if (!object.is_object())
        throw TypeError(QStringLiteral("answer is not an object"));
    LiveAnswer answer;
    // An answer without its own index takes its place in the array: the third one gets 2.
    answer.questionIndex = wholeOf(object, "questionIndex", Reading::Strict).value_or(position);
    answer.selectedAnswer = textOf(object, "selectedAnswer", Reading::Strict);
    answer.correctAnswer = textOf(object, "correctAnswer", Reading::Strict);
    answer.isCorrect = json::flag(object, "isCorrect");
    answer.timeSpentSeconds = realOf(object, "timeSpentSeconds", Reading::Strict).value_or(0);
    return answer;
}

// Entries that are not objects are skipped and the sender's order is kept.
QList<LiveParticipant> readList(const Json &list)
{
    QList<LiveParticipant> records;
    for (const Json &entry : list) {
        if (entry.is_object())
            records.append(LiveParticipant::read(entry, Reading::Lenient));
    }
    return records;
}

bool isParticipantEvent(const QString &event)
{
    return event == QLatin1String("student_status_changed") || event == QLatin1String("answer_submitted") ||
           event == QLatin1String("student_ready") || event == QLatin1String("student_finished");
}

} // namespace

// Absent numbers become 0, while absent texts other than the id, and an absent rank, stay unset so
// that they can be told from real values. An absent studentId becomes an empty string, which
// insert refuses.
LiveParticipant LiveParticipant::read(const Json &object, Reading reading)
{
    LiveParticipant record;
    record.studentId = textOf(object, "studentId", reading).value_or(QString());
    record.studentName = textOf(object, "studentName", reading);
    record.studentPhoto = textOf(object, "studentPhoto", reading);
    record.status = textOf(object, "status", reading);
    record.currentQuestion = wholeOf(object, "currentQuestion", reading).value_or(0);
    record.totalAnswered = wholeOf(object, "totalAnswered", reading).value_or(0);
    record.correctAnswers = wholeOf(object, "correctAnswers", reading).value_or(0);
    record.wrongAnswers = wholeOf(object, "wrongAnswers", reading).value_or(0);
    record.scorePercent = realOf(object, "scorePercent", reading).value_or(0);
    record.totalScore = realOf(object, "totalScore", reading).value_or(0);
    record.totalTimeSeconds = wholeOf(object, "totalTimeSeconds", reading).value_or(0);
    record.readyAt = textOf(object, "readyAt", reading);
    record.rank = wholeOf(object, "rank", reading);
    return record;
}

LiveCounts LiveCounts::read(const Json &object, Reading reading)
{
    LiveCounts counts;
    counts.ready = wholeOf(object, "ready", reading).value_or(0);
    counts.active = wholeOf(object, "active", reading).value_or(0);
    counts.submitted = wholeOf(object, "submitted", reading).value_or(0);
    counts.joined = wholeOf(object, "joined", reading).value_or(0);
    return counts;
}

// Always strict. The participant is required, but missing or null answers just leave the list
// empty.
LiveStudentDetail LiveStudentDetail::read(const Json &object)
{
    const Json *participant = json::find(object, "participant");
    if (!participant || !participant->is_object())
        throw TypeError(QStringLiteral("pupil detail without a participant"));
    LiveStudentDetail detail;
    detail.participant = LiveParticipant::read(*participant, Reading::Strict);
    if (const Json *answers = present(object, "answers")) {
        if (!answers->is_array())
            wrongKind("answers");
        int position = 0;
        for (const Json &answer : *answers)
            detail.answers.append(readAnswer(answer, position++));
    }
    return detail;
}

LiveMonitorModel::LiveMonitorModel(QObject *parent) : QObject(parent)
{
}

QList<LiveParticipant> LiveMonitorModel::participants() const
{
    QList<LiveParticipant> records;
    records.reserve(m_order.size());
    // The hash has no useful order of its own, so the rows follow m_order, where pupils stand in
    // the order they first appeared.
    for (const QString &id : m_order)
        records.append(m_participants.value(id));
    return records;
}

// Points into the table: use it at once, since the next insert or clearTable can invalidate it.
// Null for an unknown pupil.
const LiveParticipant *LiveMonitorModel::participant(const QString &studentId) const
{
    const auto found = m_participants.constFind(studentId);
    return found == m_participants.constEnd() ? nullptr : &found.value();
}

std::optional<QDateTime> LiveMonitorModel::lastSeen(const QString &studentId) const
{
    const auto found = m_lastSeen.constFind(studentId);
    if (found == m_lastSeen.constEnd())
        return std::nullopt;
    return found.value();
}

// Both containers are emptied together because each id in m_order must have its record in
// m_participants. The last-seen times are kept, so lastSeen still answers for a pupil who is not
// in the new table.
void LiveMonitorModel::clearTable()
{
    m_order.clear();
    m_participants.clear();
}

// Adds or replaces a whole record and notes when it came. A known pupil keeps their place: a, b,
// then a again leaves the order a, b with a's newer record. Returns false, changing nothing, when
// the id is empty.
bool LiveMonitorModel::insert(const LiveParticipant &record, const QDateTime &seen)
{
    if (record.studentId.isEmpty())
        return false;
    if (!m_participants.contains(record.studentId))
        m_order.append(record.studentId);
    m_participants.insert(record.studentId, record);
    m_lastSeen.insert(record.studentId, seen);
    return true;
}

// Replaces the table with the HTTP reply. A reply that is not an object is ignored before anything
// is cleared; after that, reading stops at the first wrong value.
void LiveMonitorModel::applyMonitorData(const Json &data)
{
    try {
        if (!data.is_object())
            return;
        clearTable();
        // One time is taken for the whole batch, so all its pupils share the same last-seen
        // moment.
        const QDateTime now = clock();
        if (const Json *list = present(data, "participants")) {
            if (!list->is_array())
                wrongKind("participants");
            for (const Json &entry : *list) {
                if (!entry.is_object())
                    throw TypeError(QStringLiteral("participant is not an object"));
                insert(LiveParticipant::read(entry, Reading::Strict), now);
            }
        }
        if (const Json *counted = json::find(data, "counts"); counted && counted->is_object())
            counts.set(std::make_shared<const LiveCounts>(LiveCounts::read(*counted, Reading::Strict)));
        if (const Json *session = json::find(data, "session")) {
            if (const std::optional<QString> status = textOf(*session, "status", Reading::Strict))
                sessionStatus.set(*status);
        }
        // No leaderboard is read from this reply, so it is ranked here, once the whole table is
        // filled.
        recomputeLeaderboardLocal();
        revision.set(revision.value() + 1);
    } catch (const AppError &) {
        // What was applied stays; the channel's snapshot follows.
    }
}

// Ranks the pupils who have answered something, by higher score and then by shorter time. Scores
// and seconds of 80/120, 80/90 and 95/200 come out as 95/200, 80/90, 80/120. The stable sort
// leaves full ties in table order.
void LiveMonitorModel::recomputeLeaderboardLocal()
{
    QList<LiveParticipant> ranked;
    for (const QString &id : std::as_const(m_order)) {
        const LiveParticipant &record = m_participants[id];
        if (record.totalAnswered > 0)
            ranked.append(record);
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const LiveParticipant &a, const LiveParticipant &b) {
        if (a.totalScore != b.totalScore)
            return a.totalScore > b.totalScore;
        return a.totalTimeSeconds < b.totalTimeSeconds;
    });
    leaderboard.set(std::make_shared<const QList<LiveParticipant>>(std::move(ranked)));
}

// The table is replaced outright, so a snapshot without a participants list empties it. Counts,
// leaderboard and status keep their earlier values when the snapshot lacks them.
void LiveMonitorModel::applySnapshot(const Json &snapshot)
{
    clearTable();
    const QDateTime now = clock();
    qsizetype entries = 0;
    if (const Json *list = json::find(snapshot, "participants"); list && list->is_array()) {
        // Counts the entries as received, including those skipped below; it is used only in the
        // trace.
        entries = qsizetype(list->size());
        for (const Json &entry : *list) {
            if (entry.is_object())
                insert(LiveParticipant::read(entry, Reading::Lenient), now);
        }
    }
    if (const Json *counted = json::find(snapshot, "counts"); counted && counted->is_object())
        counts.set(std::make_shared<const LiveCounts>(LiveCounts::read(*counted, Reading::Lenient)));
    // Taken in the order sent, with no ranking done here.
    if (const Json *list = json::find(snapshot, "leaderboard"); list && list->is_array())
        leaderboard.set(std::make_shared<const QList<LiveParticipant>>(readList(*list)));
    if (const std::optional<QString> status = textOf(snapshot, "status", Reading::Lenient))
        sessionStatus.set(*status);
    revision.set(revision.value() + 1);
    qCDebug(lcLiveMonitor).noquote()
        << QStringLiteral("[WS RECEIVED] snapshot n=%1  [UI UPDATED]").arg(entries);
}

// The payload is read as a complete record: fields it lacks get their defaults, not the values
// held before. Without a pupil id nothing changes and revision stays put.
void LiveMonitorModel::upsert(const QString &event, const Json &payload)
{
    const LiveParticipant record = LiveParticipant::read(payload, Reading::Lenient);
    if (!insert(record, clock()))
        return;
    revision.set(revision.value() + 1);
    qCDebug(lcLiveMonitor).noquote() << QStringLiteral("[WS RECEIVED] %1 student=%2  [UI UPDATED] rev=%3")
                                            .arg(event, record.studentId)
                                            .arg(revision.value());
}

// Routes one channel event to the model. Unknown names and payloads of the wrong shape are
// ignored. The start and end events count by name alone, whatever their payload.
void LiveMonitorModel::handleEvent(const QString &event, const Json &payload)
{
    if (event == QLatin1String("snapshot")) {
        if (payload.is_object())
            applySnapshot(payload);
    } else if (isParticipantEvent(event)) {
        if (payload.is_object())
            upsert(event, payload);
    } else if (event == QLatin1String("overview_updated")) {
        if (payload.is_object())
            counts.set(std::make_shared<const LiveCounts>(LiveCounts::read(payload, Reading::Lenient)));
    } else if (event == QLatin1String("leaderboard_updated")) {
        if (payload.is_array()) {
            leaderboard.set(std::make_shared<const QList<LiveParticipant>>(readList(payload)));
            qCDebug(lcLiveMonitor).noquote()
                << QStringLiteral("[WS RECEIVED] leaderboard_updated n=%1  [UI UPDATED]").arg(payload.size());
        }
    } else if (event == QLatin1String("test_started")) {
        sessionStatus.set(QStringLiteral("active"));
    } else if (event == QLatin1String("session_ended")) {
        sessionStatus.set(QStringLiteral("ended"));
    }
}

LiveMonitor::LiveMonitor(ApiService &api, JonliTest test, LiveChannelOptions options, QObject *parent)
    : QObject(parent), m_api(api), m_test(std::move(test)), m_options(std::move(options))
{
}

LiveMonitor::~LiveMonitor()
{
    // Closing the monitor leaves the live session as it is; only the channel goes. Its last
    // "disconnect" reaches no listener: the screen around us is going too.
    model.connected.blockSignals(true);
    // The channel is a child object, deleted only after the members here are gone. Closing it now
    // means a handler run by the close still finds the model.
    if (m_channel)
        m_channel->close();
}

// Reuses the session that exists for this test or creates one with its start mode. A failure in
// that step sets startupError and ends the start-up with no channel opened.
Task<> LiveMonitor::initSession()
{
    // Turns null if the monitor is destroyed during a wait, so it is checked after each wait
    // before any member is touched.
    const QPointer<LiveMonitor> self(this);
    ApiService &api = m_api;
    const QString contentId = m_test.id;
    const QString mode = m_test.startMode;
    try {
        std::optional<Json> reference = co_await api.getLiveSessionByContent(contentId);
        if (!self)
            co_return;
        if (!reference) {
            reference = co_await api.createLiveSession(contentId, mode);
            if (!self)
                co_return;
        }
        const Json *id = json::find(*reference, "id");
        // Later requests and the join message all use this id, so a missing or empty one stops the
        // start-up here.
        if (!id || !id->is_string() || id->get_ref<const std::string &>().empty())
            throw TypeError(QStringLiteral("live session reference without a text id"));
        model.sessionId = json::qstr(id->get<std::string>());
        const Json *status = json::find(*reference, "status");
        model.sessionStatus.set(status && status->is_string() ? json::qstr(status->get<std::string>())
                                                              : QStringLiteral("waiting"));
    } catch (...) {
        if (!self)
            co_return;
        startupError.set(errorText(std::current_exception()));
        loading.set(false);
        co_return;
    }
    // Loaded before the channel opens, so this older state cannot overwrite a newer snapshot. A
    // failed load returns normally and the channel is opened all the same.
    co_await loadInitial();
    if (!self)
        co_return;
    loading.set(false);
    openChannel();
}

Task<> LiveMonitor::loadInitial()
{
    if (!model.sessionId)
        co_return;
    const QPointer<LiveMonitor> self(this);
    Json data;
    try {
        data = co_await m_api.getLiveMonitorData(*model.sessionId);
    } catch (...) {
        // Not reported: the table just stays as it was until the channel brings data.
        co_return;
    }
    if (self)
        model.applyMonitorData(data);
}

void LiveMonitor::openChannel()
{
    // Makes a second call harmless, as there is one channel per monitor, and keeps it from opening
    // without a session to join.
    if (m_channel || !model.sessionId)
        return;
    const QUrl url = m_options.url.value_or(socketIoUrl(m_api.baseUrl()));
    auto *channel = new SocketIoClient(url, m_options.socket, this);
    m_channel = channel;
    // The join is sent from the handler, so the session is joined anew each time the channel
    // reports a connection.
    channel->on(QStringLiteral("connect"), [this](const Json &) {
        model.connected.set(true);
        const QString id = model.sessionId.value_or(QString());
        m_channel->emitEvent(QStringLiteral("join_monitor"), json::object({{"sessionId", json::utf8(id)}}));
        qCDebug(lcLiveMonitor).noquote()
            << QStringLiteral("[WS RECEIVED] connected → join_monitor sent session=") + id;
    });
    channel->on(QStringLiteral("disconnect"), [this](const Json &) {
        model.connected.set(false);
        qCDebug(lcLiveMonitor).noquote() << QStringLiteral("[WS RECEIVED] disconnected");
    });
    // An event needs its name both here and in handleEvent; with only one of the two it has no
    // effect.
    for (const char *event :
         {"snapshot", "student_status_changed", "answer_submitted", "student_ready", "student_finished",
          "overview_updated", "leaderboard_updated", "test_started", "session_ended"}) {
        const QString name = QString::fromLatin1(event);
        channel->on(name, [this, name](const Json &payload) { model.handleEvent(name, payload); });
    }
    // Comes last so that the handlers are in place before the first event can arrive.
    channel->connect();
}

// The status turns "active" as soon as the request succeeds, without waiting for the test_started
// event, which sets the same value. On failure it stays unchanged and the error text is returned.
Task<std::optional<QString>> LiveMonitor::startSession()
{
    const QPointer<LiveMonitor> self(this);
    try {
        co_await m_api.startLiveSession(model.sessionId.value_or(QString()));
    } catch (...) {
        co_return errorText(std::current_exception());
    }
    if (self)
        model.sessionStatus.set(QStringLiteral("active"));
    co_return std::nullopt;
}

Task<std::optional<QString>> LiveMonitor::endSession()
{
    const QPointer<LiveMonitor> self(this);
    try {
        co_await m_api.endLiveSession(model.sessionId.value_or(QString()));
    } catch (...) {
        co_return errorText(std::current_exception());
    }
    // The request may outlive the monitor; its result is still returned, but the model is left
    // alone then.
    if (self)
        model.sessionStatus.set(QStringLiteral("ended"));
    co_return std::nullopt;
}

// Nothing is caught here, unlike in startSession and endSession: a failed request or an unreadable
// reply reaches the caller as an exception.
Task<LiveStudentDetail> LiveMonitor::studentDetail(QString studentId)
{
    const Json reply = co_await m_api.getLiveStudentDetail(model.sessionId.value_or(QString()), studentId);
    co_return LiveStudentDetail::read(reply);
}
