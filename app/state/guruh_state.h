#pragma once

#include "models/guruh.h"
#include "state/outcome.h"

#include "async/task.h"
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ApiService;

// The teacher's journal groups for one subject. Every change is shown at once and then the whole
// group is written back.
class GuruhState : public QObject {
    Q_OBJECT
public:
    // Shows the cached journal list; the network load is started by the caller.
    GuruhState(ApiService &api, QString subjectKey, QObject *parent = nullptr);
    ~GuruhState() override;

    ApiService &api;
    const QString &subjectKey() const { return m_subjectKey; }
    const QList<Guruh> &items() const { return m_items; }
    bool loadedOnce() const { return m_loadedOnce; }
    bool hasError() const { return m_hasError; }
    bool loadedFromCache() const { return m_loadedFromCache; }
    bool isConfirmedEmpty() const { return m_loadedOnce && m_items.isEmpty(); }
    std::optional<Guruh> find(const QString &guruhId) const;

    // Only the reply of the load started last is applied, and a group changed here while that
    // load was on its way keeps its local state.
    Task<> load();

    // Each change is shown at once; the result is the error text of the save that carried it, or
    // none. A failed save keeps the local change. Saves of one group go out one after another.
    using Saved = std::optional<QString>;
    Task<Saved> renameGuruh(QString guruhId, QString name);
    Task<Saved> setGuruhColor(QString guruhId, QString color);
    Task<Saved> addStudents(QString guruhId, QList<Subscriber> students);
    Task<Saved> removeStudentFromGuruh(QString guruhId, QString studentId);
    Task<Saved> renameStudent(QString guruhId, QString studentId, QString firstName, QString lastName);
    Task<Saved> addAttendanceDate(QString guruhId, QString date);
    // Local only; saveAttendance sends the marks. Until it succeeds a reload keeps them on top of
    // what it brings.
    void setAttendanceMark(const QString &guruhId, const QString &studentId, const QString &date,
                           const std::optional<QString> &mark);
    Task<Saved> saveAttendance(QString guruhId);
    // When the target's save fails the pupil goes back into the source, which is saved again.
    Task<Saved> moveStudentToGuruh(QString fromGuruhId, QString toGuruhId, Subscriber student);
    // The first error of the groups' saves; the other groups are still saved.
    Task<Saved> removeStudentFromAll(QString studentId);

    Task<Outcome<Guruh>> addGuruh(QString name);
    // Put back at its place when the backend refuses the deletion.
    Task<std::optional<QString>> deleteGuruh(QString guruhId);
    Task<std::optional<QString>> sendNotification(QString guruhId, QString message, QString studentId,
                                                  QString studentName);

signals:
    void changed();

private:
    struct SaveRound;
    struct SaveLine;

    Task<> loadFromCache();
    static QList<Guruh> readGroups(const json::Json &rows);
    // Remembers that a group changed here, so a load already on its way does not undo it.
    void touch(const QString &guruhId);
    int indexOf(const QString &guruhId) const;
    // Replaces the group in place, notifies and saves it.
    Task<Saved> change(QString guruhId, std::function<std::optional<Guruh>(const Guruh &)> edit);
    // Saves the group as it stands when its turn comes: after the save in flight, if any, with
    // every change made meanwhile.
    Task<Saved> save(QString guruhId);
    Task<> runSaves(QString guruhId, std::shared_ptr<SaveLine> line, std::shared_ptr<SaveRound> round);
    Task<Saved> patchGuruh(Guruh guruh);

    // A mark set here and not yet sent by saveAttendance.
    struct PendingMark {
        QString date;
        QString studentId;
        std::optional<QString> mark;
        bool operator==(const PendingMark &) const = default;
    };
    // What a load's reply is merged with: the groups as shown, the ones changed here since the
    // load started, and the marks not sent yet.
    struct LocalState {
        QList<Guruh> items;
        QHash<QString, quint64> touched;
        QHash<QString, QList<PendingMark>> pendingMarks;
        quint64 serial = 0;
        bool sameAs(const LocalState &other) const;
    };
    LocalState localState(quint64 loadSerial) const;
    // The reply's groups with the local changes and pending marks kept on top; touches nothing
    // of the store, so it runs on a worker.
    static QList<Guruh> merged(QList<Guruh> read, const LocalState &local);
    // A long list is merged on a worker, again when the groups changed here meanwhile.
    Task<QList<Guruh>> mergeLocalChanges(QList<Guruh> read, quint64 loadSerial, bool heavy);

    QHash<QString, QList<PendingMark>> m_pendingMarks; // group id → marks in the order set
    QHash<QString, std::shared_ptr<SaveLine>> m_saves; // groups with a save in flight
    quint64 m_loadSerial = 0;                          // of the load started last
    QHash<QString, quint64> m_touched;                 // group id → m_loadSerial at its change
    QString m_subjectKey;
    QList<Guruh> m_items;
    bool m_loadedOnce = false;
    bool m_hasError = false;
    bool m_loadedFromCache = false;
    bool m_constructing = false;
};
