#pragma once

#include "utils/report_table.h"

#include "async/task.h"
#include <QColor>
#include <QDate>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <optional>
#include <utility>

// The attendance mark: a presence code, "/", a task code. Either part may be empty.
namespace DavomatCodes {
inline const QString present = QStringLiteral("B");
inline const QString absent = QStringLiteral("Y");
inline const QString late = QStringLiteral("K");
inline const QString done = QStringLiteral("G");
inline const QString notDone = QStringLiteral("R");
inline const QString partly = QStringLiteral("S");
} // namespace DavomatCodes

struct DavomatChoice {
    QString code;
    QString label;
};
// "Bor", "Yo'q", "Kechikdi", in the order the picker offers them.
const QList<DavomatChoice> &davomatPresenceChoices();
// "Vazifa qilgan", "Vazifa qilmagan", "Vazifa to'liq emas".
const QList<DavomatChoice> &davomatTaskChoices();

// (presence, task) of a mark; the text is trimmed first and split at its first "/".
std::pair<QString, QString> parseDavomatMark(const QString &mark);
// presence + "/" + task, or the empty text when both are empty.
QString buildDavomatMark(const QString &presence, const QString &task);
// The colour of a task code (G, R, S), or none.
std::optional<QColor> davomatTaskColor(const QString &task);
// The presence followed by the task's export sign: B/G gives "B+", /R gives "−".
QString davomatMarkText(const QString &mark);
// "07.03" for 2025-03-07; a text that is no date stays as it is.
QString fmtDavomatDateHeader(const QString &day);

// The six counters of the exports, in the order of their columns.
inline const QStringList &davomatCounterCodes()
{
    static const QStringList codes{QStringLiteral("B"), QStringLiteral("Y"), QStringLiteral("K"),
                                   QStringLiteral("G"), QStringLiteral("R"), QStringLiteral("S")};
    return codes;
}
// "B", "Y", "K", "V+", "V−", "V±".
const QStringList &davomatCounterHeaders();
using DavomatCounts = std::array<int, 6>;
// The counts of the given marks: each part adds one to the counter of the code it equals.
DavomatCounts countDavomatMarks(const QStringList &marks);

// One pupil of an export, in the order of the rows.
struct DavomatPupil {
    QString id;
    QString firstName;
    QString lastName;
};

// What both attendance writers take.
struct DavomatExport {
    QHash<QString, QHash<QString, QString>> attendance; // pupil id → day → mark
    QStringList days;                                   // the columns, "YYYY-MM-DD"
    QDate firstDay;
    QDate lastDay;
    QString groupName;
    QString period;
    QList<DavomatPupil> pupils;
};

// The table both writers lay out: "№", "Ism Familiya", the days, the six counters.
ReportTable davomatTable(const DavomatExport &input);
// "davomat_" + the sanitised group name + "_" + first day + "_" + last day + the extension.
QString davomatFileName(const QString &groupName, const QDate &firstDay, const QDate &lastDay,
                        const QString &extension);

// Write the workbook or the PDF into the export folder and, while `screen` is still shown,
// hand it on with "Davomat — " and the period. Throw ExportError when writing or sharing fails.
Task<> shareDavomatExcel(QPointer<QWidget> screen, DavomatExport input);
Task<> shareDavomatPdf(QPointer<QWidget> screen, DavomatExport input);
