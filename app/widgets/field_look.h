#pragma once

class QWidget;

// The kit's field look for a stock input (a line edit or a combo box) that sits where a full
// AppTextField does not fit: the soft accent fill, a rounded divider border, the brand border
// while focused and the red one while in error. It follows the theme.
void applyFieldLook(QWidget *input);
// Shows the input's border in red while `error` holds.
void markFieldError(QWidget *input, bool error);
bool hasFieldError(const QWidget *input);
