#include "state/daromad_state.h"

#include "services/api_service.h"

#include <QPointer>

DaromadState::DaromadState(ApiService &api, QObject *parent) : QObject(parent), api(api)
{
}

Task<> DaromadState::reload()
{
    QPointer<DaromadState> self(this);
    ApiService &client = api;
    if (!client.token())
        co_return;
    const quint64 ticket = ++m_statsTicket;
    emit changed();
    // The three requests run side by side; every one is awaited so none outlives its frame.
    auto balanceTask = client.getBalance();
    auto withdrawalsTask = client.getFinanceWithdrawals();
    auto statsTask = client.getFinanceStatistics(m_period);
    std::optional<json::Json> balance, withdrawals, stats;
    try {
        balance = co_await std::move(balanceTask);
    } catch (...) {
    }
    try {
        withdrawals = co_await std::move(withdrawalsTask);
    } catch (...) {
    }
    try {
        stats = co_await std::move(statsTask);
    } catch (...) {
    }
    if (!self)
        co_return;
    if (balance && withdrawals && stats) {
        try {
            json::optionalNumberAsReal(*balance, "balance"); // checked, not kept
            m_withdrawals.clear();
            for (const json::Json &row : *withdrawals)
                m_withdrawals.append(Withdrawal::fromJson(row));
            // Statistics asked for after these took their place.
            if (ticket == m_statsTicket)
                m_stats = FinanceStats::fromJson(*stats);
        } catch (...) {
            // What was read before the unreadable part stays.
        }
    }
    emit changed();
}

Task<> DaromadState::loadStats(QString period)
{
    QPointer<DaromadState> self(this);
    ApiService &client = api;
    if (!client.token())
        co_return;
    m_period = period;
    const quint64 ticket = ++m_statsTicket;
    emit changed();
    std::optional<FinanceStats> stats;
    try {
        stats = FinanceStats::fromJson(co_await client.getFinanceStatistics(period));
    } catch (...) {
    }
    // Only the answer to the latest request counts, so the figures are those of the last period
    // asked for, whichever reply comes last.
    if (!self || ticket != self->m_statsTicket || !stats)
        co_return;
    m_stats = *stats;
    emit changed();
}
