#pragma once

#include "models/daromad.h"

#include "async/task.h"
#include <QList>
#include <QObject>
#include <QString>

class ApiService;

// The teacher's income: statistics of one period and the withdrawals.
class DaromadState : public QObject {
    Q_OBJECT
public:
    explicit DaromadState(ApiService &api, QObject *parent = nullptr);

    ApiService &api;
    const QList<Withdrawal> &withdrawals() const { return m_withdrawals; }
    const FinanceStats &stats() const { return m_stats; }
    const QString &period() const { return m_period; }

    // Never fail: a failed request keeps what was there.
    Task<> reload();
    // "today", "week", "month" or "year". Of overlapping requests (this or a reload) only the
    // latest one's reply is applied.
    Task<> loadStats(QString period);

signals:
    void changed();

private:
    QList<Withdrawal> m_withdrawals;
    FinanceStats m_stats;
    QString m_period = QStringLiteral("today");
    quint64 m_statsTicket = 0;
};
