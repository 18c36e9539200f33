#pragma once

#include <QPointer>
#include <QWidget>

// Whether a widget whose coroutine waited is still on a screen the teacher can see: alive, and
// its screen still a route of its navigator (a popped screen lingers until it is deleted).
bool isStillShown(const QPointer<QWidget> &widget);

// The same for a guard of a widget subclass.
template <typename W> bool isStillShown(const QPointer<W> &widget)
{
    return isStillShown(QPointer<QWidget>(widget.data()));
}
