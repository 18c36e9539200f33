/*
 * Copies an 8-bit grey picture into a mapped video frame row by row, since the two sides may pad
 * their rows differently, and sets all colour bytes to 128, the neutral value.
 */
#pragma once

// A grey picture as the camera's frames would carry it: YUV 4:2:0 planar, NV12, NV21 or packed
// YUYV, with neutral colour.
#include <QImage>
#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <cstring>

inline QVideoFrame videoFrameOf(const QImage &grey, QVideoFrameFormat::PixelFormat pixels)
{
    QVideoFrame frame(QVideoFrameFormat(grey.size(), pixels));
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    const int width = grey.width();
    const int height = grey.height();
    if (pixels == QVideoFrameFormat::Format_YUYV) {
        for (int y = 0; y < height; ++y) {
            const uchar *from = grey.constScanLine(y);
            uchar *to = frame.bits(0) + qsizetype(frame.bytesPerLine(0)) * y;
            // Two bytes per pixel, luma then colour: pixel 3 goes to bytes 6 and 7.
            for (int x = 0; x < width; ++x) {
                to[2 * x] = from[x];
                to[2 * x + 1] = 128;
            }
        }
    } else {
        // Any format but YUYV lands here, so it must keep 8-bit luma in plane 0.
        for (int y = 0; y < height; ++y)
            std::memcpy(frame.bits(0) + qsizetype(frame.bytesPerLine(0)) * y, grey.constScanLine(y),
                        size_t(width));
        for (int plane = 1; plane < frame.planeCount(); ++plane)
            std::memset(frame.bits(plane), 128, size_t(frame.mappedBytes(plane)));
    }
    frame.unmap();
    return frame;
}
