#pragma once

#include "utils/report_table.h"

#include <QByteArray>

// The table as an XLSX workbook of one sheet: the title in A1, bold and merged across every
// column without a border, the header row under it and the body rows from row 3. Empty bytes when
// the table has no columns.
QByteArray encodeXlsx(const ReportTable &table);

// A zip archive of the given parts, stored without compression (every reader takes it).
QByteArray zipStored(const QList<std::pair<QString, QByteArray>> &parts);
