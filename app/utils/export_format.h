#pragma once

#include "async/task.h"
#include <QPointer>
#include <QWidget>

#include <optional>

enum class ExportFileFormat { excel, pdf };

// The sheet "Formatni tanlang" over `anchor`: "Excel (.xlsx)" or "PDF"; none when dismissed.
Task<std::optional<ExportFileFormat>> pickExportFormat(QPointer<QWidget> anchor);
