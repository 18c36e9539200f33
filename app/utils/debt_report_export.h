#pragma once

#include "utils/report_table.h"

#include "async/task.h"
#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

// One line of the debt report, in the order it is written: the pupil, what the last column
// shows (the valid-until date, or "Qarzdor") and whether the line is set in bold red.
struct DebtExportRow {
    QString studentName;
    QString validUntil;
    bool debtor = false;
};

struct DebtExport {
    QString groupName;
    QDate today; // the date in the title and the file name
    QList<DebtExportRow> rows;
};

// The red of debtor lines in both files.
inline const QColor kDebtorRed{0xDC, 0x26, 0x26};

// "№", "O'quvchi", "Chek amal qilish muddati" under "<group> — to'lov holati (<date> holatiga)".
ReportTable debtReportTable(const DebtExport &input);
// "tolovlar_" + the sanitised group name + "_" + today as year-month-day + the extension.
QString debtReportFileName(const QString &groupName, const QDate &today, const QString &extension);

// Write the workbook (sheet "Tolovlar") or the A4 portrait PDF into the export folder and, while
// `screen` is still shown, hand it on with "To'lov holati — " and the group's name. Throw
// ExportError when writing or sharing fails.
Task<> shareDebtReportExcel(QPointer<QWidget> screen, DebtExport input);
Task<> shareDebtReportPdf(QPointer<QWidget> screen, DebtExport input);
