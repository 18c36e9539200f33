#include "state/guruh_state.h"

#include "services/api_service.h"

#include <QPointer>

#include <algorithm>

using json::Json;

GuruhState::GuruhState(ApiService &api, QString subjectKey, QObject *parent)
    : QObject(parent), api(api), m_subjectKey(std::move(subjectKey))
{
    loadFromCache();
}

void GuruhState::loadFromCache()
{
    try {
        const std::optional<Json> rows = api.getJournalFromCache();
        if (!rows || !rows->is_array())
            return;
        applyContents(*rows);
        m_loadedFromCache = true;
    } catch (...) {
        // A cache that cannot be read is as good as none.
    }
}

void GuruhState::applyContents(const Json &rows)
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
        if (const Json *title = json::find(row, "title"))
            group["name"] = *title;
        else if (!group.contains("name"))
            group["name"] = "";
        try {
            groups.append(Guruh::fromJson(group));
        } catch (...) {
            // An unreadable group is left out; the others stay.
        }
    }
    m_items = std::move(groups);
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
    emit changed();
    std::optional<Json> rows;
    try {
        rows = co_await client.getJournalClasses();
    } catch (...) {
    }
    if (!self)
        co_return;
    if (rows) {
        applyContents(*rows);
        m_loadedOnce = true;
        m_hasError = false;
    } else {
        m_hasError = true;
    }
    emit changed();
}

Task<> GuruhState::change(QString guruhId, std::function<std::optional<Guruh>(const Guruh &)> edit)
{
    const int index = indexOf(guruhId);
    if (index < 0)
        co_return;
    const std::optional<Guruh> changedGroup = edit(m_items[index]);
    if (!changedGroup)
        co_return;
    m_items[index] = *changedGroup;
    emit changed();
    co_await patchGuruh(*changedGroup);
}

Task<> GuruhState::patchGuruh(Guruh guruh)
{
    QPointer<GuruhState> self(this);
    ApiService &client = api;
    std::optional<Json> reply;
    try {
        reply = co_await client.updateJournalClass(guruh.id, guruh.toJson());
    } catch (...) {
        co_return; // the local change stays until the next load
    }
    if (!self || !reply)
        co_return;
    const Json *data = json::find(*reply, "data");
    Json group = data && data->is_object() ? *data : Json::object();
    const Json *id = json::find(*reply, "id");
    group["id"] = id && id->is_string() ? *id : Json(json::utf8(guruh.id));
    const Json *title = json::find(*reply, "title");
    if (title && title->is_string())
        group["name"] = *title;
    else if (!json::find(group, "name"))
        group["name"] = json::utf8(guruh.name);
    Guruh saved;
    try {
        saved = Guruh::fromJson(group);
    } catch (...) {
        co_return;
    }
    const int index = indexOf(guruh.id);
    // A newer local change of the group wins over this older reply; its own save follows.
    if (index < 0 || !(m_items[index] == guruh))
        co_return;
    m_items[index] = saved;
    emit changed();
}

Task<> GuruhState::renameGuruh(QString guruhId, QString name)
{
    return change(guruhId, [name](const Guruh &g) -> std::optional<Guruh> {
        Guruh::Changes changes;
        changes.name = name;
        return g.copyWith(changes);
    });
}

Task<> GuruhState::setGuruhColor(QString guruhId, QString color)
{
    return change(guruhId, [color](const Guruh &g) -> std::optional<Guruh> {
        Guruh::Changes changes;
        changes.color = std::optional<QString>(color);
        return g.copyWith(changes);
    });
}

Task<> GuruhState::addStudents(QString guruhId, QList<Subscriber> students)
{
    return change(guruhId, [students](const Guruh &g) -> std::optional<Guruh> {
        Guruh copy = g;
        for (const Subscriber &student : students)
            if (!copy.hasStudent(student.id))
                copy.students.append(student);
        return copy;
    });
}

Task<> GuruhState::removeStudentFromGuruh(QString guruhId, QString studentId)
{
    return change(guruhId, [studentId](const Guruh &g) -> std::optional<Guruh> {
        Guruh copy = g;
        copy.students.removeIf([&studentId](const Subscriber &s) { return s.id == studentId; });
        return copy;
    });
}

Task<> GuruhState::renameStudent(QString guruhId, QString studentId, QString firstName, QString lastName)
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

Task<> GuruhState::addAttendanceDate(QString guruhId, QString date)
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

void GuruhState::setAttendanceMark(const QString &guruhId, const QString &date, const QString &studentId,
                                   const std::optional<QString> &mark)
{
    const int index = indexOf(guruhId);
    if (index < 0)
        return;
    Guruh::Attendance attendance = m_items[index].attendance;
    QMap<QString, QString> &marks = attendance[date];
    if (mark && !mark->isEmpty())
        marks.insert(studentId, *mark);
    else
        marks.remove(studentId);
    Guruh::Changes changes;
    changes.attendance = std::move(attendance);
    m_items[index] = m_items[index].copyWith(changes);
    emit changed();
}

Task<> GuruhState::saveAttendance(QString guruhId)
{
    const int index = indexOf(guruhId);
    if (index < 0)
        co_return;
    co_await patchGuruh(m_items[index]);
}

Task<> GuruhState::moveStudentToGuruh(QString fromGuruhId, QString toGuruhId, Subscriber student)
{
    QPointer<GuruhState> self(this);
    bool moved = false;
    int index = indexOf(fromGuruhId);
    if (index >= 0) {
        Guruh source = m_items[index];
        source.students.removeIf([&student](const Subscriber &s) { return s.id == student.id; });
        m_items[index] = source;
        moved = true;
        co_await patchGuruh(source);
        if (!self)
            co_return;
    }
    index = indexOf(toGuruhId);
    if (index >= 0 && !m_items[index].hasStudent(student.id)) {
        Guruh target = m_items[index];
        target.students.append(student);
        m_items[index] = target;
        moved = true;
        co_await patchGuruh(target);
        if (!self)
            co_return;
    }
    if (moved)
        emit changed();
}

Task<> GuruhState::removeStudentFromAll(QString studentId)
{
    QPointer<GuruhState> self(this);
    bool removed = false;
    // The list may change while a save is awaited, so it is read afresh at every step.
    for (int i = 0; i < m_items.size(); ++i) {
        if (!m_items[i].hasStudent(studentId))
            continue;
        Guruh group = m_items[i];
        group.students.removeIf([&studentId](const Subscriber &s) { return s.id == studentId; });
        m_items[i] = group;
        removed = true;
        co_await patchGuruh(group);
        if (!self)
            co_return;
    }
    if (removed)
        emit changed();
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
