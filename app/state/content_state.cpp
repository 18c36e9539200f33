#include "state/content_state.h"

#include "services/errors.h"

ContentState::ContentState(ApiService &api, QString subjectKey, LoadStyle style, QObject *parent)
    : QObject(parent), m_api(api), m_subjectKey(std::move(subjectKey)), m_style(style)
{
}

Task<> ContentState::load()
{
    return loadList(true);
}

Task<> ContentState::loadList(bool withCache)
{
    if (!m_api.token())
        co_return;
    QPointer<ContentState> self(this);
    ApiService &api = m_api;
    const bool quiet = m_style == LoadStyle::Quiet;
    const quint64 writesBefore = m_writes;

    // Asked for first: a big cache is read on a worker meanwhile.
    Task<std::shared_ptr<const Json>> fetch = api.getMyContentsShared();
    std::shared_ptr<const Json> cached;
    if (withCache)
        cached = co_await api.readContentsCache();
    if (!self)
        co_return;
    const bool hadCache = cached != nullptr;
    if (cached)
        co_await applyRows(std::move(cached));
    else if (!quiet)
        m_isLoading = true;
    if (!self)
        co_return;
    if (hadCache || !quiet)
        emit changed();

    std::shared_ptr<const Json> rows;
    try {
        rows = co_await std::move(fetch);
    } catch (...) {
        // The cached rows, or what an earlier load left, stay shown.
    }
    // Dropped with its set while the request ran: the reply belongs to nobody now.
    if (!self)
        co_return;
    // A change the backend accepted meanwhile may be missing from the reply; showing it would undo
    // the change here, and the next save built on the list would undo it on the backend too.
    if (rows && m_writes != writesBefore) {
        co_await loadList(false);
        co_return;
    }
    if (quiet) {
        if (rows) {
            co_await applyRows(std::move(rows));
            if (self)
                emit changed();
        }
        co_return;
    }
    if (rows) {
        co_await applyRows(std::move(rows));
        if (!self)
            co_return;
        m_hasError = false;
        m_loadedOnce = true;
    } else {
        m_hasError = true;
    }
    m_isLoading = false;
    emit changed();
}

QString ContentState::errorText(const std::exception_ptr &error)
{
    return ::errorText(error);
}

ContentState::Json ContentState::rowData(const Json &row)
{
    const Json *data = json::find(row, "data");
    return data && data->is_object() ? *data : Json::object();
}

ContentState::Json ContentState::rowDataWithIdAndStatus(const Json &row)
{
    Json data = rowData(row);
    data["id"] = json::utf8(json::requiredText(row, "id"));
    if (json::isPresent(row, "status"))
        data["status"] = row.at("status");
    else if (!json::isPresent(data, "status"))
        data["status"] = "draft";
    return data;
}

bool ContentState::hasType(const Json &row, const char *type)
{
    const Json *value = json::find(row, "type");
    return value && value->is_string() && value->get_ref<const std::string &>() == type;
}

QString ContentState::testSubtype(const Json &data)
{
    return json::optionalText(data, "subtype", QStringLiteral("item"));
}

ContentState::RowValues ContentState::rowValues(const Json &row)
{
    RowValues values;
    values.id = json::requiredText(row, "id");
    values.status = json::optionalText(row, "status", QStringLiteral("draft"));
    values.likes = json::truncatedNumber(row, "likes");
    values.rating = json::optionalNumberAsReal(row, "rating").value_or(0);
    values.views = json::isPresent(row, "views") ? json::truncatedNumber(row, "views")
                                                 : json::truncatedNumber(row, "viewCount");
    return values;
}

ContentState::Json ContentState::withSubject(Json data) const
{
    data["subject"] = json::utf8(m_subjectKey);
    return data;
}
