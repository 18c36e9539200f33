#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>

#include <optional>

// A picture fitted into the widget with a soft shadow, zoomed with the wheel (or + and -) between
// a lowest and a highest scale and panned by dragging.
class ZoomImageView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kWheelStep = 1.15;
    static constexpr int kShadow = 8;

    explicit ZoomImageView(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }
    void setScaleRange(double lowest, double highest);
    // 1 is the picture fitted into the widget.
    double scale() const { return m_scale; }
    void setScale(double scale);

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QRectF pictureRect() const;

    QImage m_image;
    double m_scale = 1;
    double m_lowest = 0.5;
    double m_highest = 4;
    QPointF m_offset;
    std::optional<QPointF> m_dragFrom;
};
