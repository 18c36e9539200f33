#pragma once

#include "async/task.h"
#include "screens/tests/question_entry.h"

#include <QImage>
#include <QSize>

// The composer's pictures, decoded once on a worker at the size their cards show them at and kept
// per picture: rebuilding the cards after an add or a removal decodes nothing again.
namespace composer_pictures {

// The widest a card shows a picture; a kept picture covers this width at its card's height.
inline constexpr int kMaxShownWidth = 1280;
// Larger files and pictures are not read.
inline constexpr qint64 kMaxBytes = 32 * 1024 * 1024;
inline constexpr int kMaxSide = 12000;

// The size a picture is kept at to fill a card of `height` (device pixels included).
QSize shownBounds(int height, qreal devicePixelRatio);
// The kept picture, or a null one when it was not decoded yet.
QImage kept(const EntryImage &image, QSize bounds);
// The picture at its shown size: kept, or decoded on a worker once for every caller meanwhile; a
// null picture when it cannot be read. The caller checks that its widget is still there.
Task<QImage> picture(EntryImage image, QSize bounds);
// How many decodes ran since start.
int decodeCount();

} // namespace composer_pictures
