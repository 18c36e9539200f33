#pragma once

#include "services/api_service.h"
#include "services/errors.h"
#include "services/json.h"
#include "state/row_reader.h"

#include "async/task.h"
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

// What every content store shares: the load from the cache and then the one "/contents/my"
// request, the three flags and the change signal.
//
// A store may be dropped (deleted later) while one of its requests is in flight, when a new
// per-subject set replaces its own. Every coroutine therefore holds a QPointer to its store and
// stops, touching nothing, once the store is gone.
class ContentState : public QObject {
    Q_OBJECT
public:
    using Json = json::Json;

    bool isLoading() const { return m_isLoading; }
    bool hasError() const { return m_hasError; }
    bool loadedOnce() const { return m_loadedOnce; }
    const QString &subjectKey() const { return m_subjectKey; }
    // The REST client the store sends with, which its screens hand to the editors they open.
    ApiService &api() const { return m_api; }

    // Cache first, then the network; without a stored token nothing happens.
    Task<> load();

signals:
    void changed();

protected:
    // Stories keep no flags: they show rows only when a step brought some, and stay silent on
    // failure.
    enum class LoadStyle { Flags, Quiet };

    ContentState(ApiService &api, QString subjectKey, LoadStyle style, QObject *parent);

    // Rebuilds the list from the rows of the store's kind; an unreadable row is skipped. A long
    // list is read on a worker, and the records replace the list in one step.
    virtual Task<> applyRows(records::SharedRows rows) = 0;

    // The error text a store operation gives for a failure.
    static QString errorText(const std::exception_ptr &error);

    // The row's "data" when it is an object, else an empty object.
    static Json rowData(const Json &row);
    // rowData with the row's id, and its status ("draft" when neither row nor data has one).
    static Json rowDataWithIdAndStatus(const Json &row);
    static bool hasType(const Json &row, const char *type);
    // The "subtype" of a test row: "item" when absent or null.
    static QString testSubtype(const Json &data);
    // The values of the row that win over those inside "data"; throws when one is unreadable.
    struct RowValues {
        QString id;
        QString status;
        qint64 likes = 0;
        double rating = 0;
        qint64 views = 0;
    };
    static RowValues rowValues(const Json &row);
    // A "test" row of the given subtype read into its record with the row's values; none for
    // another type or subtype.
    template <typename Record> static std::optional<Record> testRow(const Json &row, const char *subtype)
    {
        if (!hasType(row, "test"))
            return std::nullopt;
        const Json data = rowData(row);
        if (testSubtype(data) != QLatin1String(subtype))
            return std::nullopt;
        const Record read = Record::fromJson(data);
        const RowValues values = rowValues(row);
        return read.copyWith({.id = values.id,
                              .status = values.status,
                              .likes = values.likes,
                              .rating = values.rating,
                              .views = values.views});
    }
    // A copy of `data` with "subject" set to the store's key.
    Json withSubject(Json data) const;
    // The "price" of every update: a content turned free sends 0, since a row without the key
    // keeps its old price on the backend.
    static Json updatePrice(double price) { return price > 0 ? Json(price) : Json(0); }
    // Called once the backend accepted a change to the list: a list reply asked for before it
    // may be older than the change and is not shown.
    void noteWrite() { ++m_writes; }

    ApiService &m_api;
    const QString m_subjectKey;

private:
    Task<> loadList(bool withCache);

    const LoadStyle m_style;
    quint64 m_writes = 0;
    bool m_isLoading = false;
    bool m_hasError = false;
    bool m_loadedOnce = false;
};

// The list of one record type and the create, save and delete steps on it.
template <typename Record> class ContentListState : public ContentState {
protected:
    using ContentState::ContentState;
    // Thousands of records are taken apart on a worker, not in the event loop.
    ~ContentListState() override { records::release(std::move(m_items)); }

    // Applies every row of the list that `read` turns into a record; `read` returns none for a
    // row of another kind and throws for an unreadable one.
    // One row's record, or none for a row of another kind; a row it cannot read throws and is left out.
    using RowReader = std::function<std::optional<Record>(const Json &row)>;
    virtual RowReader rowReader() const = 0;

    Task<> applyRows(records::SharedRows rows) final
    {
        QPointer<ContentState> self(this);
        auto readAll = [read = rowReader()](const Json &list) { return readList(list, read); };
        // Named, job and task: this compiler destroys temporaries of a co_await expression twice.
        Task<QList<Record>> reading = records::read(std::move(rows), std::move(readAll));
        QList<Record> items = co_await std::move(reading);
        if (self)
            records::release(std::exchange(m_items, std::move(items)));
    }

    static QList<Record> readList(const Json &rows, const RowReader &read)
    {
        QList<Record> items;
        if (!rows.is_array())
            return items;
        for (const Json &row : rows) {
            if (!row.is_object())
                continue;
            try {
                if (std::optional<Record> record = read(row))
                    items.append(std::move(*record));
            } catch (const std::exception &) {
                // One unreadable row never hides the others.
            }
        }
        return items;
    }

    static qsizetype indexOf(const QList<Record> &list, const QString &id)
    {
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list[i].id == id)
                return i;
        }
        return -1;
    }
    const Record *find(const QString &id) const
    {
        const qsizetype at = indexOf(m_items, id);
        return at < 0 ? nullptr : &m_items[at];
    }

    // Creates the content; once the backend accepted it, the record that `entry` makes from the
    // new id goes to the head of the list as it is at that moment.
    Task<std::optional<QString>> createEntry(QString title, QString type, QString status, Json data,
                                             std::optional<QString> description, std::optional<Json> price,
                                             std::function<Record(const QString &)> entry,
                                             std::function<void(const QString &)> created = {})
    {
        QPointer<ContentState> self(this);
        ApiService &api = m_api;
        QString id;
        std::exception_ptr unreadable;
        try {
            const Json row =
                co_await api.createContent(std::move(title), std::move(type), std::move(status),
                                           std::move(data), std::move(description), std::move(price));
            id = json::requiredText(row, "id");
        } catch (const TypeError &) {
            unreadable = std::current_exception();
        } catch (const FormatError &) {
            unreadable = std::current_exception();
        } catch (...) {
            co_return errorText(std::current_exception());
        }
        if (unreadable) {
            // The backend took the content but its reply names no id: a load shows the new row,
            // so that the teacher does not create it twice.
            if (self)
                self->load();
            co_return errorText(unreadable);
        }
        if (!self)
            co_return std::nullopt;
        noteWrite();
        try {
            m_items.prepend(entry(id));
        } catch (...) {
            co_return errorText(std::current_exception());
        }
        if (created)
            created(id);
        emit changed();
        co_return std::nullopt;
    }

    // Saves the fields; once accepted, `entry` replaces the record with its id, looked up when
    // the answer arrives (a load may have rebuilt the list meanwhile). `list` picks the list to
    // change; none leaves every list alone.
    using Place = std::function<QList<Record> *(const QString &id)>;
    Task<std::optional<QString>> saveEntry(QString id, Json fields, Record entry, Place place)
    {
        QPointer<ContentState> self(this);
        ApiService &api = m_api;
        try {
            co_await api.updateContent(id, std::move(fields));
        } catch (...) {
            co_return errorText(std::current_exception());
        }
        if (!self)
            co_return std::nullopt;
        noteWrite();
        if (QList<Record> *list = place(id)) {
            const qsizetype at = indexOf(*list, id);
            if (at >= 0)
                (*list)[at] = std::move(entry);
            else
                list->prepend(std::move(entry));
            emit changed();
        }
        co_return std::nullopt;
    }

    // The list to change when a save is accepted: the entry's own place, or the head of `list`.
    Place replaceOrPrepend()
    {
        return [this](const QString &) { return &m_items; };
    }
    // For saves that refuse unknown ids before sending: an entry removed meanwhile by a load is
    // not brought back; the next load shows the backend's copy.
    Place replaceOnly()
    {
        return [this](const QString &id) { return indexOf(m_items, id) >= 0 ? &m_items : nullptr; };
    }

    // Removes the entries at once; when the backend refuses, they return to their former places
    // (unless a load brought the row back meanwhile) and the result is the error text.
    Task<std::optional<QString>> deleteEntry(QString id)
    {
        QPointer<ContentState> self(this);
        ApiService &api = m_api;
        QList<std::pair<qsizetype, Record>> removed;
        for (qsizetype i = 0; i < m_items.size(); ++i) {
            if (m_items[i].id == id)
                removed.append({i, m_items[i]});
        }
        m_items.removeIf([&id](const Record &record) { return record.id == id; });
        emit changed();
        std::exception_ptr failure;
        try {
            co_await api.deleteContent(id);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure) {
            if (self)
                noteWrite();
            co_return std::nullopt;
        }
        if (self && !removed.isEmpty() && indexOf(m_items, id) < 0) {
            for (const std::pair<qsizetype, Record> &entry : removed)
                m_items.insert(std::min(entry.first, m_items.size()), entry.second);
            emit changed();
        }
        co_return errorText(failure);
    }

    QList<Record> m_items;
};
