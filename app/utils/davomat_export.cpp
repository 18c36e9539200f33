/*
 * Turns a group's attendance marks into a report table and shares it as a workbook or a PDF. A
 * mark is one text such as "B/G"; parseDavomatMark splits it, and the cell text, the cell colour
 * and the counters all come from its two parts. The share functions build the table with
 * davomatTable, encode it and hand the bytes to writeAndShare, which writes the file before it
 * looks at the screen.
 */
#include "utils/davomat_export.h"

#include "utils/export_file.h"
#include "utils/pdf_report_writer.h"
#include "utils/xlsx_writer.h"

namespace {

QString isoDavomatDate(const QDate &date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

// An empty or unknown task code gives no sign, so the cell then shows the presence alone.
QString exportSign(const QString &task)
{
    if (task == DavomatCodes::done)
        return QStringLiteral("+");
    if (task == DavomatCodes::notDone)
        return QStringLiteral("\u2212");
    if (task == DavomatCodes::partly)
        return QStringLiteral("\u00B1");
    return {};
}

// `input` and `bytes` are references used by a coroutine that can suspend, so a caller has to keep
// both alive until the task ends; the two callers below do so by awaiting it directly.
Task<> writeAndShare(QPointer<QWidget> screen, const DavomatExport &input, const QByteArray &bytes,
                     const QString &extension)
{
    const QString path =
        exportfile::write(exportfile::folder(),
                          davomatFileName(input.groupName, input.firstDay, input.lastDay, extension), bytes);
    // The file has been written by now. Only the share needs the screen, and the QPointer turns
    // null once that widget is destroyed.
    if (!screen)
        co_return;
    co_await exportfile::share(screen, path, QStringLiteral("Davomat — ") + input.period);
}

} // namespace

const QList<DavomatChoice> &davomatPresenceChoices()
{
    static const QList<DavomatChoice> choices{{DavomatCodes::present, QStringLiteral("Bor")},
                                              {DavomatCodes::absent, QStringLiteral("Yo'q")},
                                              {DavomatCodes::late, QStringLiteral("Kechikdi")}};
    return choices;
}

const QList<DavomatChoice> &davomatTaskChoices()
{
    static const QList<DavomatChoice> choices{{DavomatCodes::done, QStringLiteral("Vazifa qilgan")},
                                              {DavomatCodes::notDone, QStringLiteral("Vazifa qilmagan")},
                                              {DavomatCodes::partly, QStringLiteral("Vazifa to'liq emas")}};
    return choices;
}

std::pair<QString, QString> parseDavomatMark(const QString &mark)
{
    const QString text = mark.trimmed();
    if (text.isEmpty())
        return {};
    // Only the first slash splits: "B/G" gives ("B", "G") and "/R" gives ("", "R"). A text without
    // a slash is all presence.
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return {text, QString()};
    return {text.left(slash), text.mid(slash + 1)};
}

QString buildDavomatMark(const QString &presence, const QString &task)
{
    // Without this check two empty parts would give "/", which is not an empty text. With one part
    // set the slash stays, so "B/" parses back to ("B", "").
    if (presence.isEmpty() && task.isEmpty())
        return {};
    return presence + QLatin1Char('/') + task;
}

std::optional<QColor> davomatTaskColor(const QString &task)
{
    if (task == DavomatCodes::done)
        return QColor(0x86, 0xEF, 0xAC);
    if (task == DavomatCodes::notDone)
        return QColor(0xFC, 0xA5, 0xA5);
    if (task == DavomatCodes::partly)
        return QColor(0xFD, 0xE6, 0x8A);
    return std::nullopt;
}

QString davomatMarkText(const QString &mark)
{
    const auto [presence, task] = parseDavomatMark(mark);
    return presence + exportSign(task);
}

QString fmtDavomatDateHeader(const QString &day)
{
    const QDate date = QDate::fromString(day, Qt::ISODate);
    if (!date.isValid())
        return day;
    return QStringLiteral("%1.%2")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'));
}

// Each header stands for the code at the same index in davomatCounterCodes(), so both lists must
// change together: "V+" at index 3 heads the count of "G".
const QStringList &davomatCounterHeaders()
{
    static const QStringList headers{QStringLiteral("B"),       QStringLiteral("Y"),
                                     QStringLiteral("K"),       QStringLiteral("V+"),
                                     QStringLiteral("V\u2212"), QStringLiteral("V\u00B1")};
    return headers;
}

DavomatCounts countDavomatMarks(const QStringList &marks)
{
    // The braces set all six counters to zero; a plain std::array<int, 6> would start with
    // indeterminate values.
    DavomatCounts counts{};
    const QStringList &codes = davomatCounterCodes();
    for (const QString &mark : marks) {
        const auto [presence, task] = parseDavomatMark(mark);
        // One list serves both parts because presence and task codes share no letter: "B/G" adds
        // one at index 0 and one at index 3. A code outside the list counts nowhere.
        for (const QString &part : {presence, task}) {
            if (part.isEmpty())
                continue;
            const qsizetype at = codes.indexOf(part);
            if (at >= 0)
                ++counts[size_t(at)];
        }
    }
    return counts;
}

ReportTable davomatTable(const DavomatExport &input)
{
    ReportTable table;
    table.sheetName = QStringLiteral("Davomat");
    table.title = input.groupName + QStringLiteral(" — ") + input.period;
    // Columns and headers are appended in pairs, and the rows below add their cells in the same
    // order: number, name, days, counters. With 3 days that makes 2 + 3 + 6 = 11 of each.
    table.columns.append(ReportColumn{ReportColumn::Width::Fixed, 24, false, true});
    table.columns.append(ReportColumn{ReportColumn::Width::Flex, 3, true, true});
    table.header.append(ReportCell(QStringLiteral("№"), true));
    table.header.append(ReportCell(QStringLiteral("Ism Familiya"), true));
    for (const QString &day : input.days) {
        table.columns.append(ReportColumn{});
        table.header.append(ReportCell(fmtDavomatDateHeader(day), true));
    }
    for (const QString &header : davomatCounterHeaders()) {
        table.columns.append(ReportColumn{});
        table.header.append(ReportCell(header, true));
    }
    qint64 position = 0;
    for (const DavomatPupil &pupil : input.pupils) {
        QList<ReportCell> row;
        row.append(ReportCell(++position));
        row.append(ReportCell(pupil.firstName + QLatin1Char(' ') + pupil.lastName));
        // A pupil without marks gets an empty hash here, and a missing day an empty text, so the
        // row keeps its full width and counts zeros.
        const QHash<QString, QString> marks = input.attendance.value(pupil.id);
        QStringList exported;
        for (const QString &day : input.days) {
            const QString mark = marks.value(day);
            // The raw mark is kept for counting, because the cell text has a sign in place of the
            // task code. Marks on days outside `input.days` are not counted.
            exported.append(mark);
            ReportCell cell(davomatMarkText(mark));
            cell.fill = davomatTaskColor(parseDavomatMark(mark).second);
            row.append(cell);
        }
        for (const int count : countDavomatMarks(exported)) {
            // Filled in place: copying a fresh number cell trips a false maybe-uninitialized
            // warning of the optimising MinGW compiler.
            row.append(ReportCell());
            row.last().value.emplace<qint64>(count);
        }
        table.rows.append(row);
    }
    return table;
}

QString davomatFileName(const QString &groupName, const QDate &firstDay, const QDate &lastDay,
                        const QString &extension)
{
    return QStringLiteral("davomat_") + exportfile::sanitizeName(groupName) + QLatin1Char('_') +
           isoDavomatDate(firstDay) + QLatin1Char('_') + isoDavomatDate(lastDay) + extension;
}

// The input is taken by value, so the coroutine's own frame holds it through every suspension.
Task<> shareDavomatExcel(QPointer<QWidget> screen, DavomatExport input)
{
    const QByteArray bytes = encodeXlsx(davomatTable(input));
    if (bytes.isEmpty())
        co_return;
    co_await writeAndShare(screen, input, bytes, QStringLiteral(".xlsx"));
}

Task<> shareDavomatPdf(QPointer<QWidget> screen, DavomatExport input)
{
    // The encoded bytes are a temporary that lives until the whole co_await expression ends, so
    // the reference in writeAndShare stays valid.
    co_await writeAndShare(screen, input, encodePdf(davomatTable(input)), QStringLiteral(".pdf"));
}
