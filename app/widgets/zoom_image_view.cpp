/*
 * Draws an image scaled to fit the widget, times a zoom factor, and shifted by a pan offset. Wheel
 * and keys go through setScale(), which keeps the factor in range, while dragging adds to the
 * offset directly. Each change only stores state and asks for a repaint; pictureRect() works out
 * the geometry afresh from that state and the current widget size.
 */
#include "widgets/zoom_image_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

ZoomImageView::ZoomImageView(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::OpenHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ZoomImageView::setImage(const QImage &image)
{
    m_image = image;
    m_scale = 1;
    m_offset = {};
    update();
}

void ZoomImageView::setScaleRange(double lowest, double highest)
{
    m_lowest = lowest;
    m_highest = highest;
    // Pulls the current scale into the new range. The lowest must not exceed the highest, since
    // std::clamp is undefined otherwise.
    setScale(m_scale);
}

void ZoomImageView::setScale(double scale)
{
    m_scale = std::clamp(scale, m_lowest, m_highest);
    // At fitted size or smaller the pan is dropped, which centres the picture again.
    if (m_scale <= 1)
        m_offset = {};
    update();
}

QRectF ZoomImageView::pictureRect() const
{
    if (m_image.isNull())
        return {};
    // Leaves 8 pixels on each side for the shadow: a 416x316 widget fits an 800x600 image into
    // 400x300, and scale 2 then makes it 800x600.
    const QSizeF room = QSizeF(size()) - QSizeF(2 * kShadow, 2 * kShadow);
    QSizeF fitted = QSizeF(m_image.size()).scaled(room, Qt::KeepAspectRatio) * m_scale;
    QRectF box(QPointF(), fitted);
    box.moveCenter(QRectF(rect()).center() + m_offset);
    return box;
}

void ZoomImageView::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = pictureRect();
    // Faint rectangles are stacked from the widest inwards; their overlap is densest next to the
    // picture, which gives the soft falloff. The shift of 2 drops the shadow slightly.
    for (int i = kShadow; i > 0; --i) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 6));
        painter.drawRoundedRect(box.adjusted(-i, -i + 2, i, i + 2), i, i);
    }
    painter.drawImage(box, m_image);
}

void ZoomImageView::wheelEvent(QWheelEvent *event)
{
    // One usual wheel notch is 120 units; finer devices send fractions, so 60 gives half a step
    // and a factor of about 1.07.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        setScale(m_scale * std::pow(kWheelStep, steps));
    event->accept();
}

void ZoomImageView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragFrom = event->position();
        setCursor(Qt::ClosedHandCursor);
    }
}

void ZoomImageView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragFrom)
        return;
    // Adds only the movement since the last event, so the start point must advance each time or
    // the distance would be counted twice.
    m_offset += event->position() - *m_dragFrom;
    m_dragFrom = event->position();
    update();
}

void ZoomImageView::mouseReleaseEvent(QMouseEvent *)
{
    m_dragFrom.reset();
    setCursor(Qt::OpenHandCursor);
}

void ZoomImageView::keyPressEvent(QKeyEvent *event)
{
    // Equal counts as plus because many keyboards need Shift to type +.
    if (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal)
        setScale(m_scale * kWheelStep);
    else if (event->key() == Qt::Key_Minus)
        setScale(m_scale / kWheelStep);
    else
        QWidget::keyPressEvent(event);
}
