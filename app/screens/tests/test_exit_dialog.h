#pragma once

#include "async/task.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// Stores an unfinished test under "draft" or "archive": the store's error text, or none; an empty
// text when the screen was busy with another save and started none.
using TestDraftSave = std::function<Task<std::optional<QString>>(QString choice)>;

// Asks whether to keep what was entered on `screen` and where. "Yo'q" closes the screen; a place
// saves through `onSave`, and only a save the store took confirms and closes the screen; a failed
// one shows the store's text and leaves the teacher where they were.
Task<> handleTestBackPress(QWidget *screen, TestDraftSave onSave);
