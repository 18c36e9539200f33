/*
 * Keeps one subject's homework list and shows each change before the backend has answered. m_items
 * and m_tags run in parallel, so an insertion or removal in one needs the same in the other. Each
 * request may outlast the object, so the coroutines check a QPointer after waiting and before
 * touching members. A refused change is undone and its error text returned; an empty result means
 * success.
 */
#include "state/vazifa_state.h"

#include "services/api_service.h"
#include "state/outcome.h"

#include <QPointer>

VazifaState::VazifaState(ApiService &api, QString subjectKey, QObject *parent)
    : QObject(parent), api(api), m_subjectKey(std::move(subjectKey))
{
    // Without a token at this moment the list starts empty, and load() is called from nowhere
    // else.
    if (api.token())
        load();
}

QList<Vazifa> VazifaState::forGuruh(const QString &guruhId) const
{
    QList<Vazifa> result;
    for (const Vazifa &v : m_items)
        if (v.guruhId == guruhId)
            result.append(v);
    return result;
}

Task<> VazifaState::load()
{
    QPointer<VazifaState> self(this);
    ApiService &client = api;
    if (!client.token())
        co_return;
    emit changed();
    // Stays empty when the request throws, so the old list is kept instead of being cleared.
    std::optional<json::Json> rows;
    try {
        rows = co_await client.getHomeworks();
    } catch (...) {
    }
    if (!self)
        co_return;
    if (rows) {
        m_items.clear();
        m_tags.clear();
        for (const json::Json &row : *rows) {
            if (!row.is_object())
                continue;
            // Only a row that names another subject is skipped; one with a missing, empty or
            // non-string subject is kept.
            const json::Json *subject = json::find(row, "subject");
            if (subject && subject->is_string() && !subject->get_ref<const std::string &>().empty() &&
                json::qstr(subject->get_ref<const std::string &>()) != m_subjectKey)
                continue;
            try {
                // If parsing throws, neither list has grown yet, so their indexes still match.
                m_items.append(Vazifa::fromJson(row));
                m_tags.append(m_nextTag++);
            } catch (...) {
                // An unreadable row is left out; the others stay.
            }
        }
    }
    emit changed();
}

Task<std::optional<QString>> VazifaState::addVazifa(Vazifa vazifa, QString guruhName)
{
    QPointer<VazifaState> self(this);
    ApiService &client = api;
    const quint64 tag = m_nextTag++;
    m_items.prepend(vazifa);
    m_tags.prepend(tag);
    emit changed();
    std::exception_ptr failure;
    try {
        const std::optional<QString> izoh =
            vazifa.izoh && !vazifa.izoh->isEmpty() ? vazifa.izoh : std::nullopt;
        const json::Json reply = co_await client.createHomework(
            vazifa.guruhId, guruhName, vazifa.contentId, vazifa.contentName, vazifa.contentType,
            vazifa.deadline.toQDateTime(), vazifa.studentIds, int(vazifa.studentCount), izoh);
        if (!self)
            co_return std::nullopt;
        const json::Json *id = json::find(reply, "id");
        // The position may have changed during the wait: a second add moves this record from 0 to
        // 1. After a reload the tag is gone, indexOf() gives -1 and the reply's id is ignored.
        const qsizetype index = m_tags.indexOf(tag);
        if (id && id->is_string() && index >= 0) {
            m_items[index] = m_items[index].withId(json::qstr(id->get_ref<const std::string &>()));
            emit changed();
        }
        co_return std::nullopt;
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        const qsizetype index = self->m_tags.indexOf(tag);
        if (index >= 0) {
            self->m_items.removeAt(index);
            self->m_tags.removeAt(index);
        }
        emit self->changed();
    }
    co_return errorText(failure);
}

Task<std::optional<QString>> VazifaState::deleteVazifa(QString id)
{
    QPointer<VazifaState> self(this);
    ApiService &client = api;
    qsizetype index = -1;
    for (qsizetype i = 0; i < m_items.size() && index < 0; ++i)
        if (m_items[i].id == id)
            index = i;
    std::optional<Vazifa> removed;
    quint64 tag = 0;
    if (index >= 0) {
        removed = m_items.takeAt(index);
        tag = m_tags.takeAt(index);
        emit changed();
    }
    std::exception_ptr failure;
    try {
        co_await client.deleteHomework(id);
        co_return std::nullopt;
    } catch (...) {
        failure = std::current_exception();
    }
    if (self && removed) {
        // The list may have shrunk meanwhile: a record taken from index 4 goes to the end, index
        // 2, if only two are left.
        const qsizetype at = std::min(index, self->m_items.size());
        self->m_items.insert(at, *removed);
        self->m_tags.insert(at, tag);
        emit self->changed();
    }
    co_return errorText(failure);
}
