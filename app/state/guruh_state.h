#pragma once

#include "models/guruh.h"
#include "state/outcome.h"

#include "async/task.h"
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class ApiService;

// The teacher's journal groups for one subject. Every change is shown at once and then the whole
// group is written back.
class GuruhState : public QObject {
    Q_OBJECT
public:
    // Shows the cached journal list; the network load is started by the caller.
    GuruhState(ApiService &api, QString subjectKey, QObject *parent = nullptr);

    ApiService &api;
    const QString &subjectKey() const { return m_subjectKey; }
    const QList<Guruh> &items() const { return m_items; }
    bool loadedOnce() const { return m_loadedOnce; }
    bool hasError() const { return m_hasError; }
    bool loadedFromCache() const { return m_loadedFromCache; }
    bool isConfirmedEmpty() const { return m_loadedOnce && m_items.isEmpty(); }
    std::optional<Guruh> find(const QString &guruhId) const;

    Task<> load();

    // Saves run in the background; a failed save keeps the local change.
    Task<> renameGuruh(QString guruhId, QString name);
    Task<> setGuruhColor(QString guruhId, QString color);
    Task<> addStudents(QString guruhId, QList<Subscriber> students);
    Task<> removeStudentFromGuruh(QString guruhId, QString studentId);
    Task<> renameStudent(QString guruhId, QString studentId, QString firstName, QString lastName);
    Task<> addAttendanceDate(QString guruhId, QString date);
    // Local only; saveAttendance sends the marks.
    void setAttendanceMark(const QString &guruhId, const QString &date, const QString &studentId,
                           const std::optional<QString> &mark);
    Task<> saveAttendance(QString guruhId);
    Task<> moveStudentToGuruh(QString fromGuruhId, QString toGuruhId, Subscriber student);
    Task<> removeStudentFromAll(QString studentId);

    Task<Outcome<Guruh>> addGuruh(QString name);
    // Put back at its place when the backend refuses the deletion.
    Task<std::optional<QString>> deleteGuruh(QString guruhId);
    Task<std::optional<QString>> sendNotification(QString guruhId, QString message, QString studentId,
                                                  QString studentName);

signals:
    void changed();

private:
    void loadFromCache();
    void applyContents(const json::Json &rows);
    int indexOf(const QString &guruhId) const;
    // Replaces the group in place, notifies and saves it.
    Task<> change(QString guruhId, std::function<std::optional<Guruh>(const Guruh &)> edit);
    Task<> patchGuruh(Guruh guruh);

    QString m_subjectKey;
    QList<Guruh> m_items;
    bool m_loadedOnce = false;
    bool m_hasError = false;
    bool m_loadedFromCache = false;
};
