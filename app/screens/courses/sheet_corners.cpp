/*
 * Looks for a dark mark in each corner window of a grey picture and judges whether the four
 * positions fit one sheet. analyse() places the windows and takes the centroid of the dark samples
 * in each; a window without a clear mark stays empty. Positions are fractions of their own window,
 * so plausible() can compare them whatever the picture size.
 */
#include "screens/courses/sheet_corners.h"

#include <QtMath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace sheetcorners {

namespace {

int roundHalfAway(double value)
{
    return int(std::round(value)); // std::round takes halves away from zero
}

} // namespace

// Right and bottom windows are placed by subtracting the rounded size, so they end exactly at the
// picture's edge.
QRect cornerWindow(int width, int height, Corner corner)
{
    const int wx = roundHalfAway(kWindowShare * width);
    const int wy = roundHalfAway(kWindowShare * height);
    const bool right = corner == TopRight || corner == BottomRight;
    const bool bottom = corner == BottomLeft || corner == BottomRight;
    return QRect(right ? width - wx : 0, bottom ? height - wy : 0, wx, wy);
}

std::optional<QPointF> windowCentroid(const LumaPlane &plane, const QRect &window)
{
    if (!plane.bits || window.width() <= 0 || window.height() <= 0)
        return std::nullopt;
    struct Sample {
        int value;
        int dx;
        int dy;
    };
    std::vector<Sample> samples;
    samples.reserve(std::size_t(window.width() / kSampleStep + 1) *
                    std::size_t(window.height() / kSampleStep + 1));
    for (int r = window.top(); r < window.top() + window.height(); r += kSampleStep) {
        for (int c = window.left(); c < window.left() + window.width(); c += kSampleStep) {
            // Computed in 64 bits so that a large stride times row cannot overflow; samples
            // outside the buffer are skipped.
            const qint64 index = qint64(plane.bytesPerLine) * r + c;
            if (index < 0 || index >= plane.size)
                continue;
            samples.push_back({plane.bits[index], c - window.left(), r - window.top()});
        }
    }
    const std::size_t count = samples.size();
    if (count < std::size_t(kMinSamples))
        return std::nullopt;
    std::vector<int> sorted;
    sorted.reserve(count);
    for (const Sample &s : samples)
        sorted.push_back(s.value);
    // The threshold is the value at this rank in sorted order, and nth_element finds it without a
    // full sort. kThresholdShare must stay below 1, or the rank would pass the last sample.
    const std::size_t at = std::size_t(std::floor(kThresholdShare * double(count)));
    std::nth_element(sorted.begin(), sorted.begin() + qsizetype(at), sorted.end());
    const int threshold = sorted[at];
    qint64 dark = 0;
    qint64 sumX = 0;
    qint64 sumY = 0;
    for (const Sample &s : samples) {
        // Strictly darker only: in an evenly coloured window the threshold equals every sample, so
        // none counts and no mark is found.
        if (s.value < threshold) {
            ++dark;
            sumX += s.dx;
            sumY += s.dy;
        }
    }
    // Testing for zero first also guards the divisions; a threshold that is too bright means the
    // window has nothing dark enough.
    if (dark == 0 || double(dark) / double(count) <= kMinDarkShare || threshold >= kBrightBound)
        return std::nullopt;
    return QPointF(double(sumX) / double(dark) / window.width(),
                   double(sumY) / double(dark) / window.height());
}

Corners analyse(const LumaPlane &plane)
{
    Corners corners;
    for (Corner corner : {TopLeft, TopRight, BottomLeft, BottomRight})
        corners[corner] = windowCentroid(plane, cornerWindow(plane.width, plane.height, corner));
    return corners;
}

bool complete(const Corners &corners)
{
    return std::all_of(corners.begin(), corners.end(), [](const auto &p) { return p.has_value(); });
}

bool plausible(const Corners &corners)
{
    if (!complete(corners))
        return false;
    std::array<QPointF, 4> offsets;
    double lengths = 0;
    for (int i = 0; i < 4; ++i) {
        offsets[std::size_t(i)] = *corners[std::size_t(i)] - QPointF(0.5, 0.5);
        lengths += std::hypot(offsets[std::size_t(i)].x(), offsets[std::size_t(i)].y());
    }
    // Marks this close to their window centres pass without the direction test below.
    if (lengths < kCentredSum)
        return true;
    // Opposite marks should not lean the same way: offsets (0.3, 0.3) and (-0.3, -0.3) give -0.18,
    // while two of (0.3, 0.3) give 0.18, refused if above kSameWayBound.
    const double mainDiagonal = QPointF::dotProduct(offsets[TopLeft], offsets[BottomRight]);
    const double crossDiagonal = QPointF::dotProduct(offsets[TopRight], offsets[BottomLeft]);
    return mainDiagonal <= kSameWayBound && crossDiagonal <= kSameWayBound;
}

} // namespace sheetcorners
