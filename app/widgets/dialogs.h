#pragma once

#include "async/task.h"
#include <QPushButton>
#include <QString>

#include <optional>

class QWidget;

// A flat text action of a dialog, in the brand colour or red for a destructive one.
class DialogAction : public QPushButton {
    Q_OBJECT
public:
    DialogAction(const QString &label, bool destructive, QWidget *parent = nullptr);
};

// The shared dialog look: a centred card with a title, a text and actions at its foot.
namespace DialogMetrics {
constexpr int kRadius = 24;
constexpr int kWidth = 400;
constexpr int kMargin = 24;
constexpr QMargins kPadding{24, 22, 16, 14};
constexpr int kSpacing = 12;
} // namespace DialogMetrics

class ModalLayer;

// A centred layer with the shared dialog card: radius, width, margin, padding and spacing.
ModalLayer *newDialogLayer(QWidget *anchor, int maxWidth = DialogMetrics::kWidth);

// A dialog with a title, a text and two actions; completes with true when confirmed.
// The system's dialog to open a file: its path, or none when the teacher cancels.
Task<std::optional<QString>> fileDialog(QWidget *anchor, QString title, QString filter);

Task<bool> showConfirmDialog(QWidget *anchor, QString title, QString text, QString cancelLabel,
                             QString confirmLabel, bool destructive);

// The same dialog telling the two answers apart from a dismissal: true for the confirming action,
// false for the other, none when it was closed otherwise (a tap outside, Escape).
Task<std::optional<bool>> askChoiceDialog(QWidget *anchor, QString title, QString text, QString cancelLabel,
                                          QString confirmLabel, bool destructive);

// A dialog with a title and one focused text field holding `text`: the field's trimmed text when
// confirmed (the action or Enter), none when cancelled or closed.
Task<std::optional<QString>> askTextDialog(QWidget *anchor, QString title, QString hint, QString text,
                                           QString cancelLabel, QString confirmLabel);
