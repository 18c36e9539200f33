#pragma once

#include "models/date_time.h"
#include "services/json.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One registered answer key as the checking screens list it. The backend's map travels along
// whole, since the scanner is opened with it.
struct AnswerKeySummary {
    QString id;
    std::optional<QString> name;
    std::optional<qint64> questionCount;
    QString studentCount; // as the backend wrote the number; "0" when missing
    QString createdAt;    // the backend's text, read only for ordering and showing
    std::optional<QString> guruhId;
    std::optional<QStringList> studentIds;
    json::Json raw;

    // Lenient: keys the screens cannot read count as missing.
    static AnswerKeySummary fromJson(const json::Json &object);
    static QList<AnswerKeySummary> listFromJson(const json::Json &list);

    // The instant of `createdAt`, or nothing when it does not read as one.
    std::optional<DateTime> createdInstant() const;
    // "05.03.2026  14:07" in local time; a text that is not an instant comes back unchanged.
    static QString fmtDate(const QString &createdAt);
};

// Newest instant first, whatever offset each was written with; dates that cannot be read go
// last, in the order they came.
void sortNewestFirst(QList<AnswerKeySummary> &keys);

// One stored scan of a key's sheet.
struct StoredScanResult {
    std::optional<QString> studentId; // as text, whatever kind the backend sent
    std::optional<QString> studentName;
    std::optional<qint64> titleNumber;
    std::optional<qint64> correct;
    std::optional<qint64> gradable;

    static StoredScanResult fromJson(const json::Json &object);
    static QList<StoredScanResult> listFromJson(const json::Json &list);

    // The sheet number as shown, "-" when it is missing.
    QString titleText() const;
    // "7/10": missing counts are 0.
    QString scoreText() const;
};

// The results filed by pupil: of two results of one pupil, the later in the list wins.
QHash<QString, StoredScanResult> resultsByPupil(const QList<StoredScanResult> &results);
