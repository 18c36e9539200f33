#pragma once

#include "models/vazifa.h"

#include "async/task.h"
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class ApiService;

// The teacher's homework assignments for one subject. Loads itself once when made.
class VazifaState : public QObject {
    Q_OBJECT
public:
    VazifaState(ApiService &api, QString subjectKey, QObject *parent = nullptr);

    ApiService &api;
    const QString &subjectKey() const { return m_subjectKey; }
    const QList<Vazifa> &items() const { return m_items; }
    QList<Vazifa> forGuruh(const QString &guruhId) const;

    // Shown at once; taken out again when the backend refuses it.
    Task<std::optional<QString>> addVazifa(Vazifa vazifa, QString guruhName);
    // Put back at its place when the backend refuses the deletion.
    Task<std::optional<QString>> deleteVazifa(QString id);

signals:
    void changed();

private:
    Task<> load();

    QString m_subjectKey;
    QList<Vazifa> m_items;
    // Tells records apart that carry equal fields, so a reply finds the one it belongs to.
    QList<quint64> m_tags;
    quint64 m_nextTag = 0;
};
