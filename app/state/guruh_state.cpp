#include "state/guruh_state.h"

#include "services/api_service.h"
#include "state/row_reader.h"

#include <QPointer>

#include <algorithm>
#include <coroutine>
#include <vector>

using json::Json;

// One save of a group and the callers that wait for its result.
struct GuruhState::SaveRound {
    bool done = false;
    Saved result;
    std::vector<std::coroutine_handle<>> waiters;

    struct Wait {
        std::shared_ptr<SaveRound> round;
        bool await_ready() const noexcept { return round->done; }
        void await_suspend(std::coroutine_handle<> waiter) { round->waiters.push_back(waiter); }
        void await_resume() const noexcept {}
    };

    void finish(Saved value)
    {
        result = std::move(value);
        done = true;
        const std::vector<std::coroutine_handle<>> woken = std::move(waiters);
        waiters.clear();
        for (const std::coroutine_handle<> waiter : woken)
            waiter.resume();
    }
};

// A group whose save is in flight; `next` gathers the callers of the changes made meanwhile.
struct GuruhState::SaveLine {
    std::shared_ptr<SaveRound> next;
};

namespace {
const char *const kStoreClosed = "Exception: the journal was closed before the save";
}

GuruhState::GuruhState(ApiService &api, QString subjectKey, QObject *parent)
    : QObject(parent), api(api), m_subjectKey(std::move(subjectKey))
{
    m_constructing = true;
    loadFromCache();
    m_constructing = false;
}

GuruhState::~GuruhState()
{
    // Thousands of groups are taken apart on a worker, not in the event loop.
    records::release(std::move(m_items));
}

Task<> GuruhState::loadFromCache()
{
    QPointer<GuruhState> self(this);
    ApiService &client = api;
    std::optional<QList<Guruh>> groups;
    try {
        // A small cache is read at once; a big one arrives later, read on a worker.
        std::optional<Json> rows = co_await client.readJournalCache();
        if (rows && rows->is_array()) {
            // Named, job and task: this compiler destroys temporaries of a co_await expression twice.
            Task<QList<Guruh>> reading = records::read(std::move(*rows), &GuruhState::readGroups);
            groups = co_await std::move(reading);
        }
    } catch (...) {
        // A cache that cannot be read is as good as none.
    }
    if (!groups)
        co_return;
    // Too late once the store is gone, a load brought the groups or a group was made here (never
    // while it is still being made); the groups read, megabytes for a big journal, are let go of
    // on a worker.
    if (!self || m_loadedOnce || !m_items.isEmpty()) {
        records::release(std::move(*groups));
        co_return;
    }
    m_items = std::move(*groups);
    m_loadedFromCache = true;
    // A small cache is read while the store is made: it starts with the groups, with nobody to tell.
    if (!m_constructing)
        emit changed();
}

QList<Guruh> GuruhState::readGroups(const Json &rows)
{
    QList<Guruh> groups;
    for (const Json &row : rows) {
        const Json *type = json::find(row, "type");
        if (!type || *type != "journal_class")
            continue;
        const Json *id = json::find(row, "id");
        if (!id || !id->is_string())
            continue;
        const Json *data = json::find(row, "data");
        Json group = data && data->is_object() ? *data : Json::object();
        group["id"] = *id;
        // A null title or name counts as none.
        if (json::isPresent(row, "title"))
            group["name"] = row.at("title");
        else if (!json::isPresent(group, "name"))
            group["name"] = "";
        try {
            groups.append(Guruh::fromJson(group));
        } catch (...) {
            // An unreadable group is left out; the others stay.
        }
    }
    return groups;
}

void GuruhState::touch(const QString &guruhId)
{
    m_touched.insert(guruhId, m_loadSerial);
}

QList<Guruh> GuruhState::merged(QList<Guruh> read, const LocalState &local)
{
    const auto changedSince = [&local](const QString &id) {
        const auto at = local.touched.constFind(id);
        return at != local.touched.cend() && at.value() >= local.serial;
    };
    const auto holds = [](const QList<Guruh> &list, const QString &id) {
        return std::any_of(list.cbegin(), list.cend(), [&id](const Guruh &g) { return g.id == id; });
    };
    const auto find = [&read](const QString &id) -> qsizetype {
        for (qsizetype i = 0; i < read.size(); ++i)
            if (read[i].id == id)
                return i;
        return -1;
    };
    // Deleted here meanwhile: the reply may still hold it.
    if (!local.touched.isEmpty())
        read.removeIf([&](const Guruh &g) { return changedSince(g.id) && !holds(local.items, g.id); });
    QList<Guruh> created;
    for (const Guruh &group : local.items) {
        if (!changedSince(group.id))
            continue;
        const qsizetype at = find(group.id);
        if (at >= 0)
            read[at] = group;
        else
            created.append(group);
    }
    if (!created.isEmpty())
        read = created + read;
    for (auto it = local.pendingMarks.cbegin(); it != local.pendingMarks.cend(); ++it) {
        const qsizetype index = find(it.key());
        if (index < 0)
            continue;
        Guruh group = read[index];
        for (const PendingMark &p : it.value()) {
            Guruh::Marks &marks = group.attendance[p.studentId];
            if (p.mark)
                marks.insert(p.date, *p.mark);
            else
                marks.remove(p.date);
            // A day the reply lost comes back with its marks.
            if (p.mark && !group.attendanceDates.contains(p.date)) {
                group.attendanceDates.append(p.date);
                std::sort(group.attendanceDates.begin(), group.attendanceDates.end());
            }
        }
        read[index] = group;
    }
    return read;
}

GuruhState::LocalState GuruhState::localState(quint64 loadSerial) const
{
    return {m_items, m_touched, m_pendingMarks, loadSerial};
}

bool GuruhState::LocalState::sameAs(const LocalState &other) const
{
    // A change here detaches the list from the copy taken before it.
    return items.constData() == other.items.constData() && items.size() == other.items.size() &&
           touched == other.touched && pendingMarks == other.pendingMarks;
}

Task<QList<Guruh>> GuruhState::mergeLocalChanges(QList<Guruh> read, quint64 loadSerial, bool heavy)
{
    QPointer<GuruhState> self(this);
    LocalState local = localState(loadSerial);
    const bool bigList = heavy || read.size() >= qsizetype(records::kWorkerRows) ||
                         local.items.size() >= qsizetype(records::kWorkerRows);
    // A few tries on a worker; a teacher changing groups all the while gets the merge here.
    for (int attempt = 0; bigList && attempt < 3; ++attempt) {
        auto job = [read, local] { return merged(read, local); };
        // Named, job and task: this compiler destroys temporaries of a co_await expression twice.
        Task<QList<Guruh>> merging = async::onWorker(this, std::move(job));
        QList<Guruh> result = co_await std::move(merging);
        if (!self)
            co_return QList<Guruh>();
        LocalState now = localState(loadSerial);
        if (now.sameAs(local)) {
            records::release(std::move(read));
            records::release(std::move(local.items));
            records::release(std::move(now.items));
            co_return result;
        }
        records::release(std::move(result));
        local = std::move(now);
    }
    co_return merged(std::move(read), local);
}

int GuruhState::indexOf(const QString &guruhId) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].id == guruhId)
            return i;
    return -1;
}

std::optional<Guruh> GuruhState::find(const QString &guruhId) const
{
    const int index = indexOf(guruhId);
    return index < 0 ? std::nullopt : std::optional<Guruh>(m_items[index]);
}

Task<> GuruhState::load()
{
    QPointer<GuruhState> self(this);
    ApiService &client = api;
    if (!client.token())
        co_return;
    const quint64 serial = ++m_loadSerial;
    emit changed();
    std::optional<Json> rows;
    try {
        rows = co_await client.getJournalClasses();
    } catch (...) {
    }
    // A load started later has the last word, whatever this one brought; what it brought is let
    // go of on a worker, since a journal can weigh megabytes.
    if (!self || serial != m_loadSerial) {
        if (rows)
            records::release(std::move(*rows));
        co_return;
    }
    if (rows) {
        const bool heavy = records::isHeavy(*rows);
        // Named, job and task: this compiler destroys temporaries of a co_await expression twice.
        Task<QList<Guruh>> reading = records::read(std::move(*rows), &GuruhState::readGroups);
        QList<Guruh> groups = co_await std::move(reading);
        if (!self || serial != m_loadSerial) {
            records::release(std::move(groups));
            co_return;
        }
        Task<QList<Guruh>> merging = mergeLocalChanges(std::move(groups), serial, heavy);
        groups = co_await std::move(merging);
        if (!self || serial != m_loadSerial) {
            records::release(std::move(groups));
            co_return;
        }
        records::release(std::exchange(m_items, std::move(groups)));
        m_touched.removeIf([serial](QHash<QString, quint64>::iterator it) { return it.value() < serial; });
        m_loadedOnce = true;
        m_hasError = false;
    } else {
        m_hasError = true;
    }
    emit changed();
}

Task<GuruhState::Saved> GuruhState::change(QString guruhId,
                                           std::function<std::optional<Guruh>(const Guruh &)> edit)
{
    QPointer<GuruhState> self(this);
    const int index = indexOf(guruhId);
    if (index < 0)
        co_return std::nullopt;
    const std::optional<Guruh> changedGroup = edit(m_items[index]);
    if (!changedGroup)
        co_return std::nullopt;
    m_items[index] = *changedGroup;
    touch(guruhId);
    emit changed();
    if (!self)
        co_return std::nullopt;
    co_return co_await save(guruhId);
}

Task<GuruhState::Saved> GuruhState::save(QString guruhId)
{
    std::shared_ptr<SaveRound> round;
    if (const std::shared_ptr<SaveLine> line = m_saves.value(guruhId)) {
        if (!line->next)
            line->next = std::make_shared<SaveRound>();
        round = line->next;
    } else {
        auto started = std::make_shared<SaveLine>();
        m_saves.insert(guruhId, started);
        round = std::make_shared<SaveRound>();
        runSaves(guruhId, started, round);
    }
    // A named awaiter: this compiler destroys a temporary one twice across the suspension.
    SaveRound::Wait wait{round};
    co_await wait;
    // A copy for each caller: co_return moves from a non-const lvalue.
    Saved result = round->result;
    co_return result;
}

Task<> GuruhState::runSaves(QString guruhId, std::shared_ptr<SaveLine> line, std::shared_ptr<SaveRound> round)
{
    QPointer<GuruhState> self(this);
    while (round) {
        Saved result;
        // The group as it stands now, with every change made while the previous save ran.
        const int index = indexOf(guruhId);
        if (index >= 0)
            result = co_await patchGuruh(m_items[index]);
        // Its callers may change the group again (joining the next round) or drop the store.
        round->finish(result);
        if (!self) {
            if (line->next)
                line->next->finish(QString::fromLatin1(kStoreClosed));
            co_return;
        }
        round = std::move(line->next);
    }
    m_saves.remove(guruhId);
}

Task<GuruhState::Saved> GuruhState::patchGuruh(Guruh guruh)
{
    QPointer<GuruhState> self(this);
    ApiService &client = api;
    std::optional<Json> reply;
    try {
        reply = co_await client.updateJournalClass(guruh.id, guruh.toJson());
    } catch (...) {
        co_return errorText(std::current_exception()); // the local change stays until the next load
    }
    // From here on the backend has the group; a reply that cannot be read changes nothing here.
    if (!self || !reply)
        co_return std::nullopt;
    const Json *data = json::find(*reply, "data");
    Json group = data && data->is_object() ? *data : Json::object();
    const Json *id = json::find(*reply, "id");
    group["id"] = id && id->is_string() ? *id : Json(json::utf8(guruh.id));
    const Json *title = json::find(*reply, "title");
    if (title && title->is_string())
        group["name"] = *title;
    else if (!json::isPresent(group, "name"))
        group["name"] = json::utf8(guruh.name);
    Guruh saved;
    try {
        saved = Guruh::fromJson(group);
    } catch (...) {
        co_return std::nullopt;
    }
    const int index = indexOf(guruh.id);
    // A newer local change of the group wins over this older reply; its own save follows.
    if (index < 0 || !(m_items[index] == guruh))
        co_return std::nullopt;
    m_items[index] = saved;
    touch(guruh.id);
    emit changed();
    co_return std::nullopt;
}

Task<GuruhState::Saved> GuruhState::renameGuruh(QString guruhId, QString name)
{
    return change(guruhId, [name](const Guruh &g) -> std::optional<Guruh> {
        Guruh::Changes changes;
        changes.name = name;
        return g.copyWith(changes);
    });
}

Task<GuruhState::Saved> GuruhState::setGuruhColor(QString guruhId, QString color)
{
    return change(guruhId, [color](const Guruh &g) -> std::optional<Guruh> {
        Guruh::Changes changes;
        changes.color = std::optional<QString>(color);
        return g.copyWith(changes);
    });
}

Task<GuruhState::Saved> GuruhState::addStudents(QString guruhId, QList<Subscriber> students)
{
    return change(guruhId, [students](const Guruh &g) -> std::optional<Guruh> {
        Guruh copy = g;
        for (const Subscriber &student : students)
            if (!copy.hasStudent(student.id))
                copy.students.append(student);
        return copy;
    });
}

Task<GuruhState::Saved> GuruhState::removeStudentFromGuruh(QString guruhId, QString studentId)
{
    return change(guruhId, [studentId](const Guruh &g) -> std::optional<Guruh> {
        Guruh copy = g;
        copy.students.removeIf([&studentId](const Subscriber &s) { return s.id == studentId; });
        return copy;
    });
}

Task<GuruhState::Saved> GuruhState::renameStudent(QString guruhId, QString studentId, QString firstName,
                                                  QString lastName)
{
    return change(guruhId, [studentId, firstName, lastName](const Guruh &g) -> std::optional<Guruh> {
        Guruh copy = g;
        for (Subscriber &student : copy.students) {
            if (student.id == studentId) {
                student.firstName = firstName;
                student.lastName = lastName;
            }
        }
        return copy;
    });
}

Task<GuruhState::Saved> GuruhState::addAttendanceDate(QString guruhId, QString date)
{
    return change(guruhId, [date](const Guruh &g) -> std::optional<Guruh> {
        if (g.attendanceDates.contains(date))
            return std::nullopt;
        Guruh copy = g;
        copy.attendanceDates.append(date);
        std::sort(copy.attendanceDates.begin(), copy.attendanceDates.end());
        return copy;
    });
}

void GuruhState::setAttendanceMark(const QString &guruhId, const QString &studentId, const QString &date,
                                   const std::optional<QString> &mark)
{
    const int index = indexOf(guruhId);
    if (index < 0)
        return;
    Guruh::Attendance attendance = m_items[index].attendance;
    // The pupil's map stays, empty perhaps, when its last mark goes.
    Guruh::Marks &marks = attendance[studentId];
    if (mark && !mark->isEmpty())
        marks.insert(date, *mark);
    else
        marks.remove(date);
    Guruh::Changes changes;
    changes.attendance = std::move(attendance);
    m_items[index] = m_items[index].copyWith(changes);
    QList<PendingMark> &pending = m_pendingMarks[guruhId];
    pending.removeIf([&](const PendingMark &p) { return p.date == date && p.studentId == studentId; });
    pending.append({date, studentId, mark && !mark->isEmpty() ? mark : std::nullopt});
    touch(guruhId);
    emit changed();
}

Task<GuruhState::Saved> GuruhState::saveAttendance(QString guruhId)
{
    QPointer<GuruhState> self(this);
    if (indexOf(guruhId) < 0)
        co_return std::nullopt;
    const QList<PendingMark> sent = m_pendingMarks.value(guruhId);
    Saved result = co_await save(guruhId);
    // Marks set while the save ran stay pending; so do all of them when it failed.
    if (self && !result) {
        auto at = m_pendingMarks.find(guruhId);
        if (at != m_pendingMarks.end()) {
            at->removeIf([&sent](const PendingMark &p) { return sent.contains(p); });
            if (at->isEmpty())
                m_pendingMarks.erase(at);
        }
    }
    co_return result;
}

Task<GuruhState::Saved> GuruhState::moveStudentToGuruh(QString fromGuruhId, QString toGuruhId,
                                                       Subscriber student)
{
    QPointer<GuruhState> self(this);
    const auto samePupil = [id = student.id](const Subscriber &s) { return s.id == id; };
    bool moved = false;
    // Where the pupil was in the source, to put it back there when the move fails.
    qsizetype place = -1;
    Subscriber original = student;
    int index = indexOf(fromGuruhId);
    if (index >= 0) {
        Guruh source = m_items[index];
        place = std::find_if(source.students.cbegin(), source.students.cend(), samePupil) -
                source.students.cbegin();
        if (place == source.students.size())
            place = -1;
        else
            original = source.students[place];
        source.students.removeIf(samePupil);
        m_items[index] = source;
        touch(fromGuruhId);
        moved = true;
    }
    const auto putBack = [this, &fromGuruhId, &place, &original] {
        const int at = indexOf(fromGuruhId);
        if (place < 0 || at < 0 || m_items[at].hasStudent(original.id))
            return;
        m_items[at].students.insert(std::min(place, m_items[at].students.size()), original);
        touch(fromGuruhId);
    };
    if (index >= 0) {
        const Saved failed = co_await save(fromGuruhId);
        if (!self)
            co_return failed;
        if (failed) {
            // The backend still holds the pupil in the source.
            putBack();
            emit changed();
            co_return failed;
        }
    }
    index = indexOf(toGuruhId);
    if (index >= 0 && !m_items[index].hasStudent(student.id)) {
        m_items[index].students.append(student);
        touch(toGuruhId);
        moved = true;
        const Saved failed = co_await save(toGuruhId);
        if (!self)
            co_return failed;
        if (failed) {
            // The backend has the pupil in neither group now: the source takes it back.
            const int target = indexOf(toGuruhId);
            if (target >= 0)
                m_items[target].students.removeIf(samePupil);
            touch(toGuruhId);
            putBack();
            emit changed();
            if (place >= 0 && indexOf(fromGuruhId) >= 0)
                co_await save(fromGuruhId);
            co_return failed;
        }
    }
    if (moved)
        emit changed();
    co_return std::nullopt;
}

Task<GuruhState::Saved> GuruhState::removeStudentFromAll(QString studentId)
{
    QPointer<GuruhState> self(this);
    bool removed = false;
    Saved firstError;
    // The list may change while a save is awaited, so it is read afresh at every step.
    for (int i = 0; i < m_items.size(); ++i) {
        if (!m_items[i].hasStudent(studentId))
            continue;
        Guruh group = m_items[i];
        group.students.removeIf([&studentId](const Subscriber &s) { return s.id == studentId; });
        m_items[i] = group;
        touch(group.id);
        removed = true;
        const Saved failed = co_await save(group.id);
        if (!self)
            co_return firstError ? firstError : failed;
        if (failed && !firstError)
            firstError = failed;
    }
    if (removed)
        emit changed();
    co_return firstError;
}

Task<Outcome<Guruh>> GuruhState::addGuruh(QString name)
{
    QPointer<GuruhState> self(this);
    ApiService &client = api;
    const QString subject = m_subjectKey;
    Outcome<Guruh> outcome;
    try {
        const Json reply = co_await client.createJournalClass(name, subject);
        Guruh group;
        group.id = json::requiredText(reply, "id");
        group.name = name;
        group.createdAt = DateTime::now();
        group.subject = subject;
        outcome.value = group;
    } catch (...) {
        outcome.error = errorText(std::current_exception());
        co_return outcome;
    }
    if (self) {
        self->m_items.prepend(*outcome.value);
        self->touch(outcome.value->id);
        emit self->changed();
    }
    co_return outcome;
}

Task<std::optional<QString>> GuruhState::deleteGuruh(QString guruhId)
{
    QPointer<GuruhState> self(this);
    ApiService &client = api;
    QList<std::pair<qsizetype, Guruh>> removed;
    for (qsizetype i = 0; i < m_items.size(); ++i)
        if (m_items[i].id == guruhId)
            removed.append({i, m_items[i]});
    m_items.removeIf([&guruhId](const Guruh &g) { return g.id == guruhId; });
    touch(guruhId);
    emit changed();
    std::exception_ptr failure;
    try {
        co_await client.deleteContent(guruhId);
        co_return std::nullopt;
    } catch (...) {
        failure = std::current_exception();
    }
    // A load meanwhile may have brought it back already.
    if (self && !removed.isEmpty() && self->indexOf(guruhId) < 0) {
        for (const auto &[index, group] : removed)
            self->m_items.insert(std::min(index, self->m_items.size()), group);
        self->touch(guruhId);
        emit self->changed();
    }
    co_return errorText(failure);
}

Task<std::optional<QString>> GuruhState::sendNotification(QString guruhId, QString message, QString studentId,
                                                          QString studentName)
{
    ApiService &client = api;
    try {
        co_await client.sendStudentMessage(studentId, studentName, guruhId, message);
    } catch (...) {
        co_return errorText(std::current_exception());
    }
    co_return std::nullopt;
}
