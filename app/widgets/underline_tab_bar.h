#pragma once

#include <QTabBar>

// Tabs on the surface colour: labels in the secondary colour, the chosen one in the brand colour
// over a brand underline, all tabs sharing the width.
class UnderlineTabBar : public QTabBar {
    Q_OBJECT
public:
    static constexpr int kHeight = 46;
    static constexpr int kUnderline = 3;
    static constexpr int kInset = 24;
    static constexpr double kLabelSize = 14;

    explicit UnderlineTabBar(QWidget *parent = nullptr);

protected:
    QSize tabSizeHint(int index) const override;
    void paintEvent(QPaintEvent *event) override;
};
