#pragma once

#include <QColor>
#include <QWidget>

// A bar with curved ends, filled to a share (held within 0..1) in a colour on the divider colour.
class ProgressLine : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 5;
    explicit ProgressLine(QWidget *parent = nullptr, int height = kHeight);
    void set(double fraction, const QColor &color);
    double fraction() const { return m_fraction; }
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_fraction = 0;
    QColor m_color;
};
