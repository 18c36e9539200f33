#pragma once

#include <QString>

// The face of the printed test pages, "Times New Roman". Away from Windows the bundled Liberation
// Serif (the same metrics) is registered and the family is aliased to it, so pages lay out as a
// Windows print does.
namespace printfonts {
// Registers the bundled face once; later calls do nothing. Safe on any thread.
void load();
// The family to ask for; loads the face first.
const QString &family();
} // namespace printfonts
