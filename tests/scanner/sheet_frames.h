#pragma once

// Camera frames of a printed answer sheet lying on a desk, drawn with the sheet painter: the
// lens darkens towards the frame's corners, as real lenses do, and the sheet may be turned,
// smaller, dimmer, noisy or partly covered.
#include "screens/courses/paper/answer_sheet.h"
#include "screens/courses/sheet_corners.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QRectF>
#include <QSize>

#include <algorithm>
#include <cmath>

struct FrameLook {
    QSize size{600, 800};
    // The sheet's height as a share of the frame's.
    double scale = 0.86;
    double angle = 0;
    // The whole picture's brightness.
    double dim = 1;
    // Each pixel moves by up to this much, at random.
    int noise = 0;
    // The lens's darkening at the very corners, 0 for none.
    double vignette = 0.45;
    // An object over part of the frame, in frame pixels, of one grey.
    QRectF cover = {};
    int coverGrey = 235;
    // Small marks of black inside the cover, in frame pixels.
    QRectF coverMark = {};
};

// The frame as an 8-bit grey picture, its bytes the luma a camera gives.
inline QImage sheetFrame(const FrameLook &look)
{
    QImage colour(look.size, QImage::Format_RGB32);
    colour.fill(QColor(96, 84, 72)); // a wooden desk
    {
        QPainter painter(&colour);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(look.size.width() / 2.0, look.size.height() / 2.0);
        painter.rotate(look.angle);
        const double scale = look.scale * look.size.height() / answersheet::kA4Height;
        painter.scale(scale, scale);
        painter.translate(-answersheet::kPageWidth / 2, -answersheet::kA4Height / 2);
        painter.fillRect(QRectF(0, 0, answersheet::kPageWidth, answersheet::kA4Height), Qt::white);
        AnswerSheet sheet;
        sheet.questionCount = 20;
        sheet.optionCount = 4;
        sheet.paint(painter);
    }
    QImage grey = colour.convertToFormat(QImage::Format_Grayscale8);
    QRandomGenerator random(2026);
    const double cx = look.size.width() / 2.0;
    const double cy = look.size.height() / 2.0;
    const double reach = std::hypot(cx, cy);
    for (int y = 0; y < grey.height(); ++y) {
        uchar *line = grey.scanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            double value = line[x];
            const double r = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / reach;
            value *= (1 - look.vignette * r * r) * look.dim;
            if (look.noise > 0)
                value += random.bounded(-look.noise, look.noise + 1);
            // What covers the lens is lit evenly.
            if (look.cover.contains(QPointF(x + 0.5, y + 0.5)))
                value = look.coverMark.contains(QPointF(x + 0.5, y + 0.5)) ? 0 : look.coverGrey;
            line[x] = uchar(std::clamp(int(std::lround(value)), 0, 255));
        }
    }
    return grey;
}

// Four dark blocks, each at the same place of its corner window: all marks there, but skewed.
inline QImage skewedFrame()
{
    QImage grey(600, 800, QImage::Format_Grayscale8);
    for (int y = 0; y < 800; ++y)
        for (int x = 0; x < 600; ++x)
            grey.scanLine(y)[x] = uchar(150 + (x * 7 + y * 13) % 40);
    for (sheetcorners::Corner corner : {sheetcorners::TopLeft, sheetcorners::TopRight,
                                        sheetcorners::BottomLeft, sheetcorners::BottomRight}) {
        const QRect window = sheetcorners::cornerWindow(600, 800, corner);
        const QRect block(window.left() + window.width() * 7 / 10, window.top() + window.height() / 4,
                          window.width() / 5, window.height() / 2);
        for (int y = block.top(); y <= block.bottom(); ++y)
            for (int x = block.left(); x <= block.right(); ++x)
                grey.scanLine(y)[x] = 20;
    }
    return grey;
}
