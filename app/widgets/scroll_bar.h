#pragma once

#include <QScrollBar>

// The vertical scroll bar of pages: a thin handle in the divider colour on no track. Painted
// from the palette in force, so it follows theme changes without a style sheet.
class ThemedScrollBar : public QScrollBar {
    Q_OBJECT
public:
    static constexpr int kWidth = 8;
    static constexpr int kMargin = 2;
    static constexpr int kMinHandle = 32;

    explicit ThemedScrollBar(QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(kWidth, QScrollBar::sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent *event) override;
};
