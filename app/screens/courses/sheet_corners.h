#pragma once

#include <QPointF>
#include <QRect>
#include <QtGlobal>

#include <array>
#include <optional>

// Finds the four dark corner marks of an answer sheet in a camera frame's luma plane. The work is
// bounded: four windows of 30 % × 30 % of the frame, and one sample in sixteen of each.
namespace sheetcorners {

// The share of a frame's width and height that a corner window takes.
inline constexpr double kWindowShare = 0.3;
// Every this many rows and columns one sample is taken.
inline constexpr int kSampleStep = 4;
// Fewer samples than this in a window tell nothing.
inline constexpr int kMinSamples = 15;
// The threshold is the sample at this share of the sorted samples.
inline constexpr double kThresholdShare = 0.12;
// The dark samples must be more than this share of the window.
inline constexpr double kMinDarkShare = 0.08;
// A threshold this bright or brighter is an empty corner.
inline constexpr int kBrightBound = 210;
// Markers this close to their window centres, summed, are plausible whatever their directions.
inline constexpr double kCentredSum = 0.06;
// Opposite markers may lean the same way only this much.
inline constexpr double kSameWayBound = 0.01;

// The luma plane of one frame: one byte a pixel, `bytesPerLine` bytes a row.
struct LumaPlane {
    const uchar *bits = nullptr;
    qsizetype size = 0;
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
};

// Top left, top right, bottom left, bottom right of the screen: each the centroid of that
// corner's dark mark in its window's unit square (x to the right, y down), or none.
using Corners = std::array<std::optional<QPointF>, 4>;
enum Corner { TopLeft = 0, TopRight = 1, BottomLeft = 2, BottomRight = 3 };

// The window of a corner: its first column and row, and its width and height.
QRect cornerWindow(int width, int height, Corner corner);
// The dark mark's centroid in one window, or none.
std::optional<QPointF> windowCentroid(const LumaPlane &plane, const QRect &window);
// The four corners of a frame. The desktop shows the preview unturned, so each window of the
// frame is the same corner of the screen.
Corners analyse(const LumaPlane &plane);
// Whether all four marks are there.
bool complete(const Corners &corners);
// Whether four marks sit as a sheet seen head-on puts them: opposite marks on opposite sides of
// their window centres, or all of them near the centres.
bool plausible(const Corners &corners);

} // namespace sheetcorners
