#pragma once

#include "services/json.h"

#include <QList>
#include <QString>

#include <optional>

// What the olympiad monitor and the assign screen read of the backend's replies. Every key may be
// missing or of another kind: such a key counts as missing, so one odd field never blanks the
// monitor of a running olympiad.

// One pupil of the monitor's ranking.
struct ArifmetikaMonitorStudent {
    QString studentName = QStringLiteral("O'quvchi");
    // "completed", "in_progress"; anything else means not started.
    QString status = QStringLiteral("not_started");
    qint64 chainsDone = 0;
    qint64 totalChains = 0;
    std::optional<qint64> correct;
    qint64 errors = 0;

    static ArifmetikaMonitorStudent fromJson(const json::Json &object);
};

// The olympiad's state as the monitor last received it.
struct ArifmetikaMonitor {
    static constexpr qint64 kDefaultMaxParticipants = 500;

    std::optional<QString> title;
    bool started = false;
    bool finished = false;
    std::optional<QString> setId;
    qint64 readyCount = 0;
    std::optional<qint64> totalStudents;
    std::optional<qint64> finishedCount;
    std::optional<qint64> totalChains;
    qint64 maxParticipants = kDefaultMaxParticipants;
    QList<ArifmetikaMonitorStudent> students;

    static ArifmetikaMonitor fromJson(const json::Json &object);
};

namespace olympiad {

inline const QString kDefaultTitle = QStringLiteral("Olimpiada");
inline const QString kInvitationTitle = QStringLiteral("Mental arifmetika Olimpiadasi");

// The link pupils join by: base URL, "/go/olympiad/", the assignment id and, with a set id,
// "?setId=" and that id. Both ids are percent-encoded, so an id can neither leave the path nor
// add query keys.
QString joinLink(const QString &baseUrl, const QString &assignmentId, const std::optional<QString> &setId);
// "🏆 \"<title>\" Mental arifmetika Olimpiadasiga qo'shiling!", a line break and the link.
QString invitationText(const std::optional<QString> &title, const QString &link);
// The results file offered in the save dialog: the title kept to ASCII letters, digits, "_", "-"
// and blanks, trimmed, then "-natijalar.pdf".
QString resultsFileName(const std::optional<QString> &title);

} // namespace olympiad

// A group the teacher can give the set to.
struct ArifmetikaGroupRow {
    QString id;
    QString title;

    // The rows of GET /contents/my/journal; elements that are not objects are skipped.
    static QList<ArifmetikaGroupRow> listFromJson(const json::Json &list);
};

// A pupil of the chosen group.
struct ArifmetikaPupilRow {
    QString studentId;
    QString fullName;

    // The "students" of a group's statistics; an empty list when missing.
    static QList<ArifmetikaPupilRow> listFromStatistics(const json::Json &statistics);
};
