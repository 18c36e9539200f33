/*
 * Climbs from a widget to its nearest navigator and asks whether the child on that path is still
 * contained; with no navigator above, being alive is enough.
 */
#include "screens/shared/screen_presence.h"

#include "widgets/navigator.h"

bool isStillShown(const QPointer<QWidget> &widget)
{
    if (!widget)
        return false;
    for (QWidget *w = widget.data(); w && w->parentWidget(); w = w->parentWidget()) {
        if (auto *navigator = qobject_cast<Navigator *>(w->parentWidget()))
            return navigator->contains(w);
    }
    return true;
}
