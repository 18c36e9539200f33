/*
 * Keeps the promo codes in memory and edits them before the backend has answered. Cancelling and
 * deleting change m_items first, emit changed(), then await the request; a failure undoes just
 * that edit, provided the object still exists and the list has not moved on. Reloading swaps in a
 * whole new list instead. Each coroutine takes a QPointer to the object and a local reference to
 * the client, since the object may be gone once an await resumes.
 */
#include "state/promo_state.h"

#include "services/api_service.h"
#include "state/outcome.h"

#include <QPointer>

PromoState::PromoState(ApiService &api, QObject *parent) : QObject(parent), api(api)
{
}

namespace {
QList<PromoCode> withStatus(const QList<PromoCode> &items, const char *status)
{
    QList<PromoCode> result;
    for (const PromoCode &code : items)
        if (code.status == QLatin1String(status))
            result.append(code);
    return result;
}
} // namespace

bool PromoState::contains(const QString &id) const
{
    return std::any_of(m_items.begin(), m_items.end(),
                       [&id](const PromoCode &code) { return code.id == id; });
}

QList<PromoCode> PromoState::activeItems() const
{
    return withStatus(m_items, "active");
}

QList<PromoCode> PromoState::usedItems() const
{
    return withStatus(m_items, "used");
}

QList<PromoCode> PromoState::expiredItems() const
{
    return withStatus(m_items, "expired");
}

Task<> PromoState::reload()
{
    QPointer<PromoState> self(this);
    ApiService &client = api;
    if (!client.token())
        co_return;
    json::Json rows;
    try {
        // Without a token the request is not made, and a failed request leaves both the list and
        // its listeners untouched.
        rows = co_await client.getPromoCodes();
    } catch (...) {
        co_return;
    }
    if (!self)
        co_return;
    // Filled aside, so m_items keeps its old content until the whole reply has been read.
    QList<PromoCode> codes;
    for (const json::Json &row : rows) {
        try {
            codes.append(PromoCode::fromJson(row));
        } catch (...) {
            // One unreadable row never hides the others.
        }
    }
    m_items = std::move(codes);
    emit changed();
}

Task<std::optional<QString>> PromoState::cancel(QString id)
{
    QPointer<PromoState> self(this);
    ApiService &client = api;
    std::optional<PromoCode> before;
    for (PromoCode &code : m_items) {
        if (code.id == id) {
            // The untouched copy is what a refusal restores; it stays empty when no code has this
            // id, and then nothing is undone.
            before = code;
            code = code.withStatus(QStringLiteral("cancelled"));
            emit changed();
            break;
        }
    }
    json::Json body = json::Json::object();
    body["status"] = "cancelled";
    std::exception_ptr failure;
    try {
        co_await client.updatePromoCode(id, std::move(body));
        co_return std::nullopt;
    } catch (...) {
        failure = std::current_exception();
    }
    // Only the copy this call made goes back: a reload meanwhile brought the backend's own.
    if (self && before) {
        const PromoCode cancelled = before->withStatus(QStringLiteral("cancelled"));
        for (PromoCode &code : self->m_items) {
            if (code.id == id && code == cancelled) {
                code = *before;
                emit self->changed();
                break;
            }
        }
    }
    co_return errorText(failure);
}

Task<std::optional<QString>> PromoState::delete_(QString id)
{
    QPointer<PromoState> self(this);
    ApiService &client = api;
    QList<std::pair<qsizetype, PromoCode>> removed;
    // Positions are noted in ascending order before anything is removed, which lets the undo
    // insert them one after another. With A, X, B, X the entries are 1 and 3: A, B becomes A, X, B
    // and then A, X, B, X.
    for (qsizetype i = 0; i < m_items.size(); ++i)
        if (m_items[i].id == id)
            removed.append({i, m_items[i]});
    m_items.removeIf([&id](const PromoCode &code) { return code.id == id; });
    emit changed();
    std::exception_ptr failure;
    try {
        co_await client.deletePromoCode(id);
        co_return std::nullopt;
    } catch (...) {
        failure = std::current_exception();
    }
    // A reload meanwhile may have brought it back already.
    if (self && !removed.isEmpty() && !self->contains(id)) {
        // A list that became shorter meanwhile caps the index at its size, so the code is appended
        // at the end.
        for (const auto &[index, code] : removed)
            self->m_items.insert(std::min(index, self->m_items.size()), code);
        emit self->changed();
    }
    co_return errorText(failure);
}
