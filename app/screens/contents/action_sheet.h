#pragma once

#include "async/task.h"
#include "screens/contents/library_model.h"

#include <optional>

class QWidget;

// A bottom sheet of action rows; a tap closes it first and then reports its row.
Task<std::optional<library::Action>> runActionSheet(QWidget *anchor, QString title,
                                                    QList<library::ActionRow> rows);
